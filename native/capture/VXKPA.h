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
#include <string>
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

    // The fit: from the two loaded signals to the 8840-byte capture (empty when there is none).
    // Refuses signals that are not both loaded, rates other than 44100, 48000 and 96000 Hz, a
    // test signal or a rendered output that is silent on the ramp or on any of the segments A to
    // D, and every fit in which a value stops being finite. `report` says how it ended. Without a
    // resampler the library's converter brings the responses to 44100 Hz.
    std::vector<uint8_t> startClone(const IrResampler& resample = {});

    // The steps of the fit, in the order startClone runs them.
    // The output (never the input) loses its mean and then its least-squares line.
    void conditionOutput();
    // Samples from 6 s to the output's first sample above 0.01 in magnitude, within 600; else 600.
    int findLatency() const;
    // `input` (n samples) through the emphasis filter of the rate into `out`, in blocks of 64 with
    // the remainder in one zero-padded block. False at a rate without a filter.
    bool emphasise(const float* input, int n, float* out);
    // Values below twice the floor (0.001 of T1's largest value) are lifted onto a parabola from
    // the floor (at 0) to twice the floor (where it meets the values left as they were).
    static void floorSpectrum(float* spectrum, int count, float largestOfT1);
    // The refinement passes' curves: the initial correction curve (all 1) and the exponent curve
    // (1 up to about 80 Hz, then falling evenly to exactly 0.5 at the last bin). False for a rate
    // whose 80 Hz bin is 0 (above 164 kHz).
    bool makeRefinementCurves();
    // One refinement pass: moves spectral shaping between the pre-filter curve and the correction
    // curve, rebuilds the pre-IR from the one and fits the post-IR to what is still missing, and
    // keeps the best of `iterations` tries (the mean log deviation from the target, 80 Hz to
    // 10 kHz). K and F are passed as floats, as the pipeline holds them.
    void iterAmpCoeff(const float* input, const float* target, int length, int iterations, float K, float F,
        float* preCurve, float* correction, float* frequency, float* preIrOut, float* postIrOut);
    // The output-response correction on segment D, given the latency: folds the smoothed ratio of
    // the measured to the predicted periodic response into the post-IR and scales the post-IR so
    // the prediction carries the output's energy. False when a result is not finite.
    bool correctOutputResponse(int latency);
    // Its sizes at a rate: samples per 0.1 s frame, spectrum bins up to fs/2, samples of segment D
    // and whole frames in it (4800, 2401, 960000 and 200 at 48 kHz).
    struct FrameLayout {
        int frameLength = 0;
        int bins = 0;
        int segmentLength = 0;
        int frames = 0;
    };
    static FrameLayout outputCorrectionLayout(float rate);

    // How the last startClone ended, for the conversion's log and for tests.
    enum class CloneOutcome { notRun, captured, notLoaded, unsupportedRate, silentInput, silentOutput, notFinite, stopped };
    struct IterationTrace {
        float error = 0.0f;      // mean absolute log deviation, 80 Hz to 10 kHz
        float stepFactor = 0.0f; // the step factor the iteration started with
        float gainMin = 0.0f;    // the stepped gain's range, before smoothing
        float gainMax = 0.0f;
        bool restored = false;   // worse than 1.2 times the best: the best state came back
    };
    struct CloneReport {
        CloneOutcome outcome = CloneOutcome::notRun;
        std::string step;                     // the step that refused
        int latency = -1;
        std::vector<IterationTrace> iterations; // the three passes' iterations in order
        float outputGain = 0.0f;              // the output-response correction's gain
    };
    CloneReport report;
    static const char* outcomeName(CloneOutcome outcome);
    // Asked between the steps of the fit; when it answers true, startClone gives up.
    std::function<bool()> stopRequested;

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

private:
    bool loadSignal(const juce::String& path, float* target, bool& loadedFlag);
    // The reset of init: resamplers, oversampling block and both biquad states.
    void resetFilters();
    // The oversampling block and the up- and down-samplers only (each run of the model).
    void resetResamplers();
    void biquad(float* signal, int n, const double* coeffs, double* state) const;
    void convolveInBlocks(kqr_ir_instance_f32* c, const float* in, float* out, int n);
    // `signal` through a convolver of its own prepared with `ir` (in place). False when the
    // convolver cannot be prepared.
    bool convolveWith(const float* ir, int irLength, float* signal, int n);
    // The waveshaper at four times the rate, one sample at a time, from freshly reset resamplers.
    void waveshapeOversampled(float* signal, int n);
    // Pre-filter biquad, `preIrSamples`, waveshaper, post-filter biquad, in place.
    void runModelFront(float* signal, int n, const float* preIrSamples);
    bool stopping() const { return stopRequested && stopRequested(); }
    std::vector<uint8_t> refuse(CloneOutcome outcome, const char* step);
};

// The 40 Hz Butterworth high-pass that the post-filter starts from, designed for fs in single
// precision by the bilinear transform without pre-warping: b0, b1, b2, a1, a2.
void vxHighPass40(float fs, double out[5]);

// Library-wide copies of the last 40 Hz set that an estimator designed.
extern double numLC_profile[3];
extern double denLC_profile[2];
