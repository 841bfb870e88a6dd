#pragma once
// The capture estimator: the two signals of one conversion, the capture model's parameters while
// they are fitted, and the working state of the model's filters.
//
// The capture model is a Wiener-Hammerstein chain at the rate fs: pre-filter biquad, 128-sample
// pre-IR, a saturating waveshaper run at four times the rate, post-filter biquad, 2048-sample
// post-IR. The capture stores exactly these five elements.
#include "capture/dsp/Convolver.h"
#include "capture/dsp/IIRResamplers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class VXKPA {
public:
    static constexpr int kPreIrLength = 128;
    static constexpr int kPostIrLength = 2048;
    static constexpr int kFftSize = 2048;
    static constexpr int kBinCount = 1025;
    static constexpr int kGridSize = 512;
    static constexpr int kSignalSeconds = 70;
    static constexpr int kSignalGuard = 600;

    // Resamples one impulse response from one rate to another; the capture stores its responses
    // at 44100 Hz. The conversion passes the library's whole-buffer sample-rate converter.
    using IrResampler = std::function<std::vector<float>(const std::vector<float>& samples, float fromRate, float toRate)>;

    VXKPA();
    ~VXKPA();
    VXKPA(const VXKPA&) = delete;
    VXKPA& operator=(const VXKPA&) = delete;

    // Prepares the estimator for the rate fs (first call, once). False when the two 70 s signal
    // buffers or the convolvers could not be allocated; the estimator then stays uninitialised.
    bool init(float rate);

    // Load the test signal (input) or the model's response (output): at least 70 s at exactly fs.
    // On failure the loaded flag stays clear and nothing is reported.
    void setInputSignalPath(juce::String path);
    void setOutputSignalPath(juce::String path);

    // The capture model on n samples, in place through the post-filter biquad. With the impulse
    // responses the pre-IR is applied after the pre-filter, and the post-IR output is written to
    // `afterPostIr` (n samples, a separate array) so the biquad's output stays in `signal`.
    void simulateModel(float* signal, int n, bool withImpulseResponses, float* afterPostIr = nullptr);

    // The waveshaper curve with the current parameters.
    float shape(float x) const;

    // Fits the four waveshaper parameters on the 5 s level ramp, pairing input sample i with
    // output sample i + latency. False when a parameter comes out non-finite (a silent output or a
    // silent start of the ramp): such a fit must not become a capture.
    bool fitWaveshaper(int latency);

    // Packs the model into an 8840-byte capture with magic "RKSI". Refuses (empty result) when
    // any coefficient, waveshaper parameter or impulse-response sample is not finite.
    std::vector<uint8_t> assembleCapture(const IrResampler& resample) const;

    // Magnitude of the transfer function from x to y (Welch, H1), K = F/2 + 1 bins and their
    // frequencies. Writes nothing when K is not F/2 + 1 or the lengths do not fit.
    void tfestimate(const float* x, const float* y, int S, int L, int F, int K, float* magnitude, float* frequency) const;

    // Gaussian moving average of `width` points with shrinking end windows (source and
    // destination must not overlap); width 1 copies, width 0 is treated as 1.
    static void smoothdata(const float* source, float* destination, int count, int width);

    // Piecewise-linear interpolation of (x[i], y[i]), x ascending, at Q queries; continues the
    // last segment above x[P-1] and gives the largest float below x[0].
    static void interp1(const float* x, int P, const float* y, const float* query, int Q, float* result);

    // Smooths a linear magnitude in decibels on a mel-warped axis and resamples it to M points
    // evenly spaced in Hz from frequency[0] to frequency[P-1].
    static void downSampleSmoothFreq(const float* magnitude, const float* frequency, int P, int M, float* outMagnitude,
        float* outFrequency);

    // Minimum-phase impulse response of `outLength` samples for K one-sided magnitudes (spectrum of
    // N = 2K - 2 points), mean removed and the whole response's energy restored. Writes nothing
    // unless K >= 3 and 2 <= outLength <= N.
    static void minPhaseIR(const float* magnitude, int K, int outLength, float* output);

    // The record's fields, in the order the estimator keeps them.
    int32_t postIrLengthSelector = 0;
    double preBiquadState[3] = { 0.0, 0.0, 0.0 };
    kqr_ir_instance_f32 preIrConvolver {};
    kqr_ir_instance_f32 postIrConvolver {};
    double postBiquadState[3] = { 0.0, 0.0, 0.0 };
    float oversamplingBlock[16] = {};
    int32_t upCounts[kUpRows] = {};
    float upCoeffs[kUpRows * kUpRowWidth] = {};
    float upState[kUpRows * kUpRowWidth] = {};
    int32_t downCounts[kDownRows] = {};
    float downCoeffs[kDownRows * kDownRowWidth] = {};
    float downState[kDownRows * kDownRowWidth + kDownRows] = {}; // per coefficient, then delayed values
    float fs = 0.0f;
    float halfRate = 0.0f;
    float inverseHalfRate = 0.0f;
    int32_t binCount = 0;
    int32_t fftSize = 0;
    int32_t preIrLength = 0;
    int32_t postIrLength = 0;
    int32_t analysisWindowLength = 0;
    double preBiquad[5] = { 1.0, 0.0, 0.0, 0.0, 0.0 };  // b0, b1, b2, a1, a2
    double postBiquad[5] = { 1.0, 0.0, 0.0, 0.0, 0.0 };
    float evaluationGrid[kGridSize] = {};
    std::unique_ptr<float[]> initialCorrectionCurve;
    std::unique_ptr<float[]> exponentCurve;
    double identitySet[5] = { 1.0, 0.0, 0.0, 0.0, 0.0 };
    double highPass40Set[5] = { 0.0, 0.0, 0.0, 0.0, 0.0 };
    bool inputLoaded = false;
    bool outputLoaded = false;
    std::unique_ptr<float[]> inputSignal;
    std::unique_ptr<float[]> outputSignal;
    int64_t signalLength = 0; // 70 * fs + 600 samples per signal
    float waveshaper[4] = { 0.0f, 0.0f, 0.0f, 0.0f }; // positive limit, negative limit, positive slope, negative slope
    std::unique_ptr<float[]> preIr;
    std::unique_ptr<float[]> postIr;
    float blockBuffer[kConvBlock] = {};
    int32_t initialised = 0;
    juce::AudioFormatManager formatManager;

private:
    bool loadSignal(const juce::String& path, float* target, bool& loadedFlag);
    void resetFilters();
    void biquad(float* signal, int n, const double* coeffs, double* state) const;
    void convolveInBlocks(kqr_ir_instance_f32* c, const float* in, float* out, int n);
};

// The 40 Hz Butterworth high-pass that the post-filter starts from, designed for fs in single
// precision by the bilinear transform without pre-warping: b0, b1, b2, a1, a2.
void vxHighPass40(float fs, double out[5]);

// Library-wide copies of the last 40 Hz set that an estimator designed.
extern double numLC_profile[3];
extern double denLC_profile[2];
