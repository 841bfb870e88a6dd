/*
 * Prepares the estimator, loads the first 70 s of its two signals and runs the model's filter
 * chain over a stretch of samples. init has to succeed first: it allocates the signal buffers, and
 * loadSignal refuses until the initialised flag is set. A model run then works in place, through
 * the pre-filter, an optional pre-IR, the oversampled waveshaper and the post-filter. Biquads and
 * resamplers begin each run from zero, but their states and blockBuffer are members, so one
 * estimator can carry only one run at a time.
 */
#include "capture/VXKPA.h"

#include "VXWavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

double numLC_profile[3] = { 1.0, 0.0, 0.0 };
double denLC_profile[2] = { 0.0, 0.0 };

namespace {

// Both start responses are unit impulses.
std::unique_ptr<float[]> unitImpulse(int length)
{
    // A failed allocation gives null instead of an exception, and init turns that into false. The
    // length must be at least 1, since the first sample is written without a test.
    std::unique_ptr<float[]> p(new (std::nothrow) float[static_cast<size_t>(length)]);
    if (p) {
        std::fill(p.get(), p.get() + length, 0.0f);
        p[0] = 1.0f;
    }
    return p;
}

} // namespace

// The three numerator terms sum to zero, so a constant input is removed. At 48000 Hz, fs2 is
// 2.304e9 and d about 2.31255e9, which gives b0 = b2 = 0.99630 and b1 = -1.99261. biquad subtracts
// the terms a1 and a2.
void vxHighPass40(float fs, double out[5])
{
    const float fs2 = fs * fs;
    const float d = fs2 + 177.7158f * fs + 15791.452f;
    out[0] = fs2 / d;
    out[1] = -2.0f * fs2 / d;
    out[2] = fs2 / d;
    out[3] = (31582.904f - 2.0f * fs2) / d;
    out[4] = (fs2 - 177.7158f * fs + 15791.452f) / d;
}

VXKPA::VXKPA() = default;

VXKPA::~VXKPA()
{
    convolverFree(&preIrConvolver);
    convolverFree(&postIrConvolver);
    initialised = 0;
}

bool VXKPA::init(float rate)
{
    postIrLengthSelector = 0;
    // The rate counts only until a first call succeeds. Later calls skip this block: signals,
    // impulse responses and waveshaper stay as they are, and only the biquads, the filter states
    // and the convolvers are put back.
    if (!initialised) {
        // The mel values are accumulated in double precision: the grid is meant to end on the mel
        // value of 10 kHz (3073.2214), which a float sum misses by 0.008 mel, and grid[510] is
        // then 9945.31 Hz instead of 9945.23 Hz.
        double mel = 121.95607;
        evaluationGrid[0] = 80.0f;
        for (int k = 1; k < kGridSize - 1; ++k) {
            mel += 5.7754703;
            evaluationGrid[k] = static_cast<float>(700.0 * (std::pow(10.0, mel / 2595.0) - 1.0));
        }
        evaluationGrid[kGridSize - 1] = 10000.0f;

        fs = rate;
        halfRate = rate / 2.0f;
        inverseHalfRate = 1.0f / halfRate;
        binCount = kBinCount;
        fftSize = kFftSize;
        preIrLength = kPreIrLength;
        postIrLength = kPostIrLength;
        analysisWindowLength = static_cast<int32_t>(0.125f * rate + 0.5f);

        preIr = unitImpulse(preIrLength);
        postIr = unitImpulse(postIrLength);
        std::fill(waveshaper, waveshaper + 4, 1.0f);

        // At 48000 Hz this is 70 * 48000 + 600 = 3360600 samples. A negative or NaN count becomes
        // length 0 instead of being cast, and the rate test below then refuses it.
        const float count = static_cast<float>(kSignalSeconds) * rate + static_cast<float>(kSignalGuard);
        signalLength = count > 0.0f ? static_cast<int64_t>(count) : 0;
        inputSignal.reset(new (std::nothrow) float[static_cast<size_t>(signalLength)]);
        outputSignal.reset(new (std::nothrow) float[static_cast<size_t>(signalLength)]);
        inputLoaded = outputLoaded = false;
        if (!preIr || !postIr || !inputSignal || !outputSignal || !(rate > 0.0f))
            return false;
        if (!convolverInit(&preIrConvolver, preIr.get(), preIrLength)
            || !convolverInit(&postIrConvolver, postIr.get(), postIrLength))
            return false;

        vxHighPass40(rate, highPass40Set);
        std::copy(highPass40Set, highPass40Set + 3, numLC_profile);
        std::copy(highPass40Set + 3, highPass40Set + 5, denLC_profile);
        initialised = 1;
    }
    std::copy(identitySet, identitySet + 5, preBiquad);
    std::copy(highPass40Set, highPass40Set + 5, postBiquad);
    resetFilters();
    convolverReset(&preIrConvolver);
    convolverReset(&postIrConvolver);
    return true;
}

void VXKPA::resetFilters()
{
    resetResamplers();
    std::fill(preBiquadState, preBiquadState + 3, 0.0);
    std::fill(postBiquadState, postBiquadState + 3, 0.0);
}

void VXKPA::resetResamplers()
{
    std::fill(std::begin(oversamplingBlock), std::end(oversamplingBlock), 0.0f);
    std::copy(VX_NUM_STAGES_UP_IIR, VX_NUM_STAGES_UP_IIR + kUpRows, upCounts);
    std::copy(VX_COEFFS_UP_IIR, VX_COEFFS_UP_IIR + kUpRows * kUpRowWidth, upCoeffs);
    std::fill(std::begin(upState), std::end(upState), 0.0f);
    std::copy(VX_NUM_STAGES_DOWN_IIR, VX_NUM_STAGES_DOWN_IIR + kDownRows, downCounts);
    std::copy(VX_COEFFS_DOWN_IIR, VX_COEFFS_DOWN_IIR + kDownRows * kDownRowWidth, downCoeffs);
    std::fill(std::begin(downState), std::end(downState), 0.0f);
}

void VXKPA::setInputSignalPath(juce::String path)
{
    loadSignal(path, inputSignal.get(), inputLoaded);
}

void VXKPA::setOutputSignalPath(juce::String path)
{
    loadSignal(path, outputSignal.get(), outputLoaded);
}

bool VXKPA::loadSignal(const juce::String& path, float* target, bool& loadedFlag)
{
    if (!initialised || target == nullptr || path.isEmpty())
        return false;
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    std::unique_ptr<juce::AudioFormatReader> reader(vxwav::openReader(file));
    if (!reader || reader->numChannels < 1 || !(reader->sampleRate > 0.0))
        return false;
    const float seconds = static_cast<float>(reader->lengthInSamples) / static_cast<float>(reader->sampleRate);
    if (seconds < static_cast<float>(kSignalSeconds) || reader->sampleRate != static_cast<double>(fs))
        return false;
    // Only the first channel's first 70 s are used, so only they are read: a long or many-channel
    // file costs no more memory than a fitting one.
    const int needed = static_cast<int>(static_cast<float>(kSignalSeconds) * fs);
    if (reader->lengthInSamples < needed || needed + kSignalGuard > signalLength)
        return false;
    juce::AudioBuffer<float> buffer(1, needed);
    if (!vxwav::readFirstChannel(*reader, buffer, needed))
        return false;
    // Target and flag are written only once the samples have been read, so a failed load leaves
    // both as they were. The 600 samples behind the signal start at zero and give room for reads
    // shifted by the latency.
    std::fill(target, target + signalLength, 0.0f);
    std::copy(buffer.getReadPointer(0), buffer.getReadPointer(0) + needed, target);
    loadedFlag = true;
    return true;
}

// Both branches meet at 0. With all four parameters at 1, as init sets them, an input of 1 gives 1
// - exp(-1) = 0.632 and an input of -1 gives -0.632.
float VXKPA::shape(float x) const
{
    if (x > 0.0f)
        return waveshaper[0] * (1.0f - std::exp(-waveshaper[2] * x));
    return -waveshaper[1] * (1.0f - std::exp(waveshaper[3] * x));
}

void VXKPA::biquad(float* signal, int n, const double* c, double* state) const
{
    // Direct form II on a signal scaled by 1000, so the state of quiet signals stays well above
    // the denormal range; the output is scaled back.
    double w1 = 0.0, w2 = 0.0;
    for (int k = 0; k < n; ++k) {
        const double w = 1000.0 * static_cast<double>(signal[k]) - c[3] * w1 - c[4] * w2;
        const float bracket = static_cast<float>(c[0] * w + c[1] * w1 + c[2] * w2);
        signal[k] = static_cast<float>(0.001 * static_cast<double>(bracket));
        w2 = w1;
        w1 = w;
    }
    // The state is written here but not read at the start, so every call filters from zero. After
    // the last shift the newest value and the once-delayed one are equal, hence w1 twice.
    state[0] = w1;
    state[1] = w1;
    state[2] = w2;
}

void VXKPA::convolveInBlocks(kqr_ir_instance_f32* c, const float* in, float* out, int n)
{
    int off = 0;
    for (; off + kConvBlock <= n; off += kConvBlock) {
        std::copy(in + off, in + off + kConvBlock, blockBuffer);
        convolverProcessMono(c, blockBuffer);
        std::copy(blockBuffer, blockBuffer + kConvBlock, out + off);
    }
    // With blocks of 64, 150 samples make two full blocks and a rest of 22, padded with 42 zeros.
    // The convolver has then taken in the padding, so a signal must be passed whole and not
    // continued in a second call.
    if (off < n) {
        const int rest = n - off;
        std::fill(blockBuffer, blockBuffer + kConvBlock, 0.0f);
        std::copy(in + off, in + n, blockBuffer);
        convolverProcessMono(c, blockBuffer);
        std::copy(blockBuffer, blockBuffer + rest, out + off);
    }
}

void VXKPA::simulateModel(float* signal, int n, bool withImpulseResponses, float* afterPostIr)
{
    if (signal == nullptr || n <= 0)
        return;
    biquad(signal, n, preBiquad, preBiquadState);
    if (withImpulseResponses) {
        // Prepared again on each run, because the fit rewrites the samples in preIr between runs.
        convolverInit(&preIrConvolver, preIr.get(), preIrLength);
        convolveInBlocks(&preIrConvolver, signal, signal, n);
    }

    waveshapeOversampled(signal, n);
    biquad(signal, n, postBiquad, postBiquadState);
    if (withImpulseResponses && afterPostIr != nullptr) {
        convolverInit(&postIrConvolver, postIr.get(), postIrLength);
        convolveInBlocks(&postIrConvolver, signal, afterPostIr, n);
    }
}

void VXKPA::waveshapeOversampled(float* signal, int n)
{
    // Only the oversampling block and the two resamplers start afresh: the pre-filter's state
    // just written stays for whoever reads it after the run.
    resetResamplers();
    float* upRow1 = upCoeffs + kUpRowWidth;
    float* downRow1 = downCoeffs + kDownRowWidth;
    // Each sample becomes two values, then four, passes the curve and is brought back the same
    // way. The higher rate leaves room for the harmonics that saturation adds, which would
    // otherwise fold back as aliases. Row 0 of each table serves the step between one and two
    // values, row 1 the step between two and four.
    for (int i = 0; i < n; ++i) {
        float two[2];
        float back[2];
        _VX_IIRUpX2(&signal[i], 1, two, upCounts[0], upCoeffs, upState);
        _VX_IIRUpX2(two, 2, oversamplingBlock, upCounts[1], upRow1, upState + kUpRowWidth);
        for (int j = 0; j < 4; ++j)
            oversamplingBlock[j] = shape(oversamplingBlock[j]);
        // Each down-sampling step has a delayed value of its own behind the per-coefficient
        // states: offset 1 for row 1, offset 0 for row 0.
        _VX_IIRDownX2(oversamplingBlock, back, 2, downCounts[1], downRow1, downState + kDownRowWidth,
            &downState[kDownRows * kDownRowWidth + 1]);
        _VX_IIRDownX2(back, &signal[i], 1, downCounts[0], downCoeffs, downState, &downState[kDownRows * kDownRowWidth]);
    }
}

bool VXKPA::convolveWith(const float* ir, int irLength, float* signal, int n)
{
    // A convolver is large (about 66 kB): it lives on the heap, not on the worker's stack.
    auto c = std::make_unique<kqr_ir_instance_f32>();
    if (!convolverInit(c.get(), ir, irLength))
        return false;
    convolveInBlocks(c.get(), signal, signal, n);
    convolverFree(c.get());
    return true;
}

// The pre-IR is an argument, so a trial response can run without touching preIr or its convolver.
// It must hold preIrLength samples. Both biquad states are overwritten.
void VXKPA::runModelFront(float* signal, int n, const float* preIrSamples)
{
    biquad(signal, n, preBiquad, preBiquadState);
    convolveWith(preIrSamples, preIrLength, signal, n);
    waveshapeOversampled(signal, n);
    biquad(signal, n, postBiquad, postBiquadState);
}
