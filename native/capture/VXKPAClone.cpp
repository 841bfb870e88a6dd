// The capture fit: from the test signal and the model's response to it, both 70 s at fs, to the
// capture. Step by step on segments of the test signal: the waveshaper from the level ramp, the
// two impulse responses from transfer estimates over three broadband segments and the refinement
// passes, and a last correction of the post-IR and the gain on the periodic segment.
#include "capture/VXKPA.h"

#include "capture/SampleRateConversion.h"
#include "capture/dsp/EmphasisFilters.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSilentRms = 1e-5; // -100 dBFS
constexpr float kRatioGuard = 1.1920929e-7f; // 2^-23

bool allFinite(const float* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(p[i]))
            return false;
    return true;
}

bool allFinite(const std::vector<float>& v)
{
    return allFinite(v.data(), v.size());
}

// The sum is kept in double precision because a 20 s segment at 96000 Hz has 1920000 samples. An
// empty segment gives 0 and so counts as silent.
double rms(const float* x, int64_t n)
{
    double e = 0.0;
    for (int64_t i = 0; i < n; ++i)
        e += static_cast<double>(x[i]) * static_cast<double>(x[i]);
    return n > 0 ? std::sqrt(e / static_cast<double>(n)) : 0.0;
}

// The library's converter for the capture's responses.
std::vector<float> resampleWithLibrary(const std::vector<float>& samples, float fromRate, float toRate)
{
    juce::AudioBuffer<float> source(1, static_cast<int>(samples.size()));
    std::copy(samples.begin(), samples.end(), source.getWritePointer(0));
    const auto result = convertSampleRate(source, fromRate, toRate);
    // An empty vector makes assembleCapture refuse the whole record.
    if (!result || result->getNumChannels() < 1)
        return {};
    return std::vector<float>(result->getReadPointer(0), result->getReadPointer(0) + result->getNumSamples());
}

} // namespace

const char* VXKPA::outcomeName(CloneOutcome outcome)
{
    switch (outcome) {
    case CloneOutcome::notRun: return "not run";
    case CloneOutcome::captured: return "captured";
    case CloneOutcome::notLoaded: return "signals not loaded";
    case CloneOutcome::unsupportedRate: return "unsupported rate";
    case CloneOutcome::silentInput: return "silent test signal";
    case CloneOutcome::silentOutput: return "silent output";
    case CloneOutcome::notFinite: return "not finite";
    case CloneOutcome::stopped: return "stopped";
    }
    return "";
}

// Returns the empty capture itself, so startClone can leave with one statement while the report
// keeps the latency and iterations gathered so far.
std::vector<uint8_t> VXKPA::refuse(CloneOutcome outcome, const char* step)
{
    report.outcome = outcome;
    report.step = step;
    return {};
}

void VXKPA::conditionOutput()
{
    float* y = outputSignal.get();
    const int64_t L = signalLength;
    if (y == nullptr || L < 2)
        return;
    double sum = 0.0;
    for (int64_t i = 0; i < L; ++i)
        sum += y[i];
    const float mean = static_cast<float>(sum / static_cast<double>(L));
    for (int64_t i = 0; i < L; ++i)
        y[i] -= mean;

    // The least-squares line over x = 1 .. L, in double precision about the middle of x: single
    // precision sums of x and x^2 over millions of samples keep too few digits for a slope.
    const double xMean = (static_cast<double>(L) + 1.0) / 2.0;
    // Because xc sums to zero, the slope is simply sxy / sxx. For the values -2, -1, 0, 1, 2 both
    // sums are 10, so the slope is 1, the intercept 0 - 3 = -3, and the line removes everything. A
    // single sample would make sxx zero, which is why shorter signals return early.
    double sxy = 0.0, sxx = 0.0, sy = 0.0;
    for (int64_t i = 0; i < L; ++i) {
        const double xc = static_cast<double>(i + 1) - xMean;
        sxy += xc * y[i];
        sxx += xc * xc;
        sy += y[i];
    }
    const double slope = sxy / sxx;
    const double intercept = sy / static_cast<double>(L) - slope * xMean;
    for (int64_t i = 0; i < L; ++i)
        y[i] -= static_cast<float>(intercept + slope * static_cast<double>(i + 1));
}

int VXKPA::findLatency() const
{
    // At 48000 Hz the search starts at sample 288000. The result never exceeds 600, so a segment
    // that ends at 70 s and is shifted by it still ends inside the buffer, at sample 3360600 at
    // the latest.
    const int64_t start = 6 * static_cast<int64_t>(fs);
    if (!outputSignal || start + kSignalGuard > signalLength)
        return kSignalGuard;
    for (int k = 0; k < kSignalGuard; ++k)
        if (std::fabs(static_cast<double>(outputSignal[start + k])) > 0.01)
            return k;
    return kSignalGuard;
}

bool VXKPA::emphasise(const float* input, int n, float* out)
{
    const float* taps = emphasisFilterFor(fs);
    if (taps == nullptr || input == nullptr || out == nullptr || n < 0)
        return false;
    // Copied first because convolveWith works in place and later steps still need the test signal
    // unchanged.
    std::copy(input, input + n, out);
    return convolveWith(taps, kEmphasisTaps, out, n);
}

void VXKPA::floorSpectrum(float* spectrum, int count, float largestOfT1)
{
    const float m = std::max(largestOfT1, 0.0f);
    const float f = static_cast<float>(static_cast<double>(m) * 0.001);
    const float knee = 2.0f * f;
    if (!(knee > 0.0f))
        return;
    // Chosen so the parabola meets the knee. With a largest value of 2, f is 0.002, the knee 0.004
    // and c 125: a value of 0 becomes 0.002, 0.002 becomes 0.0025, and 0.004 would stay 0.004. A
    // largest value of zero or below has already returned with the spectrum untouched.
    const float c = (knee - f) / (knee * knee);
    for (int k = 0; k < count; ++k)
        if (spectrum[k] < knee)
            spectrum[k] = f + c * spectrum[k] * spectrum[k];
}

bool VXKPA::makeRefinementCurves()
{
    const int K = kBinCount;
    // At 48000 Hz, 80 * 2 / 48000 * 1025 = 3.42 gives bin 3. Bin 0 has to be refused, since the
    // loop below starts writing at k80 - 1.
    const int k80 = static_cast<int>(std::floor(80.0f * (2.0f / fs) * static_cast<float>(K)));
    if (k80 < 1 || k80 >= K)
        return false;
    initialCorrectionCurve.reset(new float[K]);
    exponentCurve.reset(new float[K]);
    std::fill(initialCorrectionCurve.get(), initialCorrectionCurve.get() + K, 1.0f);
    std::copy(initialCorrectionCurve.get(), initialCorrectionCurve.get() + K, exponentCurve.get());
    const int n = K - k80;
    const float step = 0.5f / static_cast<float>(n);
    float value = 1.0f;
    // With k80 = 3 this writes bins 2 to 1023 in steps of 0.5 / 1022, from 1 down to about 0.5005.
    // The last bin is set on its own, so it is exactly 0.5 in spite of rounding.
    for (int j = 0; j < n; ++j) {
        exponentCurve[k80 - 1 + j] = value;
        value -= step;
    }
    exponentCurve[K - 1] = 0.5f;
    return true;
}

std::vector<uint8_t> VXKPA::startClone(const IrResampler& resample)
{
    report = {};
    if (!inputLoaded || !outputLoaded || !inputSignal || !outputSignal)
        return refuse(CloneOutcome::notLoaded, "signals");
    // The emphasis filters exist for these three rates only, and the exponent curve needs an
    // 80 Hz bin: any other rate is refused before anything changes.
    if (emphasisFilterFor(fs) == nullptr)
        return refuse(CloneOutcome::unsupportedRate, "rate");

    const int64_t rate = static_cast<int64_t>(fs);
    const float* in = inputSignal.get();
    const float* out = outputSignal.get();
    auto at = [rate](int seconds) { return static_cast<int64_t>(seconds) * rate; };

    // The offset and drift have to go before the latency is measured: an offset above 0.01 would
    // pass findLatency's threshold at its first sample.
    conditionOutput();
    const int d = findLatency();
    report.latency = d;

    // A silent segment leaves the fit dividing zero by zero: such signals give no capture.
    struct Span {
        int from, to;
    };
    // The output is measured d samples later than the input, as in the estimates below, so both
    // sides of each pair cover the same part of the test signal.
    for (const Span s : { Span { 0, 5 }, Span { 6, 21 }, Span { 23, 28 }, Span { 30, 50 }, Span { 50, 70 } }) {
        if (rms(in + at(s.from), at(s.to) - at(s.from)) < kSilentRms)
            return refuse(CloneOutcome::silentInput, "energy");
        if (rms(out + at(s.from) + d, at(s.to) - at(s.from)) < kSilentRms)
            return refuse(CloneOutcome::silentOutput, "energy");
    }

    // Puts back the starting filters and a unit post-IR, so a repeated fit does not begin from the
    // scaled response the last one left behind.
    postIrLengthSelector = 0;
    postIrLength = kPostIrLength;
    std::copy(identitySet, identitySet + 5, preBiquad);
    std::copy(highPass40Set, highPass40Set + 5, postBiquad);
    std::fill(postIr.get(), postIr.get() + postIrLength, 0.0f);
    postIr[0] = 1.0f;
    convolverInit(&postIrConvolver, postIr.get(), postIrLength);

    if (!fitWaveshaper(d))
        return refuse(CloneOutcome::notFinite, "waveshaper");
    if (stopping())
        return refuse(CloneOutcome::stopped, "waveshaper");

    const int K = kBinCount;
    const int window = analysisWindowLength;
    std::vector<float> T1(K), T2(K), F(K), R(K), scratch(K);
    {
        const int length = static_cast<int>(at(15));
        // simulateModel overwrites its argument, so it gets a copy of the segment. It runs without
        // impulse responses, which leaves in T1 what still separates the filtered and shaped
        // signal from the measured output.
        std::vector<float> m1(in + at(6), in + at(6) + length);
        simulateModel(m1.data(), length, false);
        tfestimate(m1.data(), out + at(6) + d, length, window, kFftSize, K, T1.data(), scratch.data());
    }
    {
        const int length = static_cast<int>(at(5));
        std::vector<float> e(static_cast<size_t>(length));
        if (!emphasise(in + at(23), length, e.data()))
            return refuse(CloneOutcome::unsupportedRate, "emphasis");
        simulateModel(e.data(), length, false);
        tfestimate(e.data(), out + at(23) + d, length, window, kFftSize, K, T2.data(), F.data());
    }
    // For 1025 bins the widths come out as 1 and 5. The first call therefore only copies T2 into
    // scratch, which the second needs because source and destination must not overlap.
    smoothdata(T2.data(), scratch.data(), K, static_cast<int>(K * 0.001));
    smoothdata(scratch.data(), T2.data(), K, static_cast<int>(K * 0.005));
    floorSpectrum(T2.data(), K, *std::max_element(T1.begin(), T1.end()));
    // The factor 1e6 makes the guard negligible, like adding about 1.2e-13 to T2, yet the
    // denominator cannot reach zero. T1 = 0.5 over T2 = 0.25 gives 2.
    for (int k = 0; k < K; ++k)
        R[k] = static_cast<float>(static_cast<double>(T1[k]) * 1e6
            / (static_cast<double>(T2[k]) * 1e6 + static_cast<double>(kRatioGuard)));
    if (!allFinite(T1) || !allFinite(T2) || !allFinite(F) || !allFinite(R))
        return refuse(CloneOutcome::notFinite, "transfer estimates");

    if (!makeRefinementCurves())
        return refuse(CloneOutcome::unsupportedRate, "curves");
    struct Pass {
        int from, seconds, iterations;
    };
    // Start second, length and iterations of each pass. Every pass goes on from the curves and
    // responses the one before it left in R, T2, preIr and postIr, so their order affects the
    // result, and a value that is not finite ends the fit before the next pass can use it.
    for (const Pass p : { Pass { 23, 5, 3 }, Pass { 6, 15, 2 }, Pass { 30, 20, 5 } }) {
        if (stopping())
            return refuse(CloneOutcome::stopped, "refinement");
        iterAmpCoeff(in + at(p.from), out + at(p.from) + d, static_cast<int>(at(p.seconds)), p.iterations,
            static_cast<float>(K), static_cast<float>(kFftSize), R.data(), T2.data(), F.data(), preIr.get(), postIr.get());
        bool finite = allFinite(R) && allFinite(T2) && allFinite(preIr.get(), static_cast<size_t>(preIrLength))
            && allFinite(postIr.get(), static_cast<size_t>(postIrLength));
        for (const auto& t : report.iterations)
            finite = finite && std::isfinite(t.error);
        if (!finite)
            return refuse(CloneOutcome::notFinite, "refinement");
    }
    initialCorrectionCurve.reset();
    exponentCurve.reset();

    if (stopping())
        return refuse(CloneOutcome::stopped, "output response");
    if (!correctOutputResponse(d))
        return refuse(CloneOutcome::notFinite, "output response");

    convolverInit(&preIrConvolver, preIr.get(), preIrLength);
    convolverInit(&postIrConvolver, postIr.get(), postIrLength);
    // The factor of 4, about 12 dB, goes in just before packing: the capture carries it, while the
    // steps above worked on the unscaled response.
    for (int i = 0; i < postIrLength; ++i)
        postIr[i] *= 4.0f;

    std::vector<uint8_t> capture = assembleCapture(resample ? resample : IrResampler(&resampleWithLibrary));
    // Any empty capture is reported as not finite, also when the resampler returned no samples.
    if (capture.empty())
        return refuse(CloneOutcome::notFinite, "capture");
    report.outcome = CloneOutcome::captured;
    return capture;
}
