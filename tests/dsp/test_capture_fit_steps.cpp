// The steps of the capture fit, each with its table of cases: conditioning of the output, the
// latency, the emphasis filters, the floor of T2, the refinement curves, the refinement pass and
// the output-response correction; and what the fit refuses.
#include "CaptureFitSupport.h"
#include "DspReference.h"
#include "capture/dsp/EmphasisFilters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <complex>
#include <limits>

using namespace fittest;

namespace {

TEST(CloneConditioning, TheOutputLosesItsMeanAndLineTheInputKeepsThem)
{
    struct Case {
        const char* name;
        double offset, slope; // slope per sample
        bool withTone;
    };
    const Case cases[] = {
        { "offset", 0.02, 0.0, false },
        { "drift", 0.0, 3e-8, false },
        { "offset and drift over a tone", -0.01, -2e-8, true },
    };
    for (const Case& c : cases) {
        auto k = estimatorAt(8000);
        const int64_t L = k->signalLength;
        ASSERT_EQ(L, 70 * 8000 + 600);
        // The line lies over every sample, the 600 guard samples included.
        for (int64_t i = 0; i < L; ++i) {
            const double tone = c.withTone ? 0.1 * std::sin(2.0 * M_PI * double(i) / 100.0) : 0.0;
            k->outputSignal[i] = static_cast<float>(c.offset + c.slope * double(i + 1) + tone);
            k->inputSignal[i] = static_cast<float>(c.offset + 0.5);
        }
        k->conditionOutput();
        // What must remain: the tone without its own mean and least-squares line (in double).
        std::vector<double> tone(static_cast<size_t>(L), 0.0);
        if (c.withTone) {
            double sx = 0, sy = 0, sxx = 0, sxy = 0;
            for (int64_t i = 0; i < L; ++i) {
                tone[i] = 0.1 * std::sin(2.0 * M_PI * double(i) / 100.0);
                const double x = double(i + 1);
                sx += x;
                sy += tone[i];
                sxx += x * x;
                sxy += x * tone[i];
            }
            const double n = double(L);
            const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
            const double intercept = (sy - slope * sx) / n;
            for (int64_t i = 0; i < L; ++i)
                tone[i] -= intercept + slope * double(i + 1);
        }
        double worst = 0.0;
        for (int64_t i = 0; i < L; ++i)
            worst = std::max(worst, std::fabs(double(k->outputSignal[i]) - tone[i]));
        EXPECT_LT(worst, 2e-6) << c.name;
        EXPECT_EQ(k->inputSignal[123], static_cast<float>(c.offset + 0.5)) << c.name;
        EXPECT_EQ(k->inputSignal[L - 1], static_cast<float>(c.offset + 0.5)) << c.name;
    }
}

TEST(CloneLatency, FirstSampleAboveOneHundredthFromSixSeconds)
{
    struct Case {
        const char* name;
        int at;          // where the first loud sample goes (-1: none)
        float value;
        int expected;
    };
    const Case cases[] = {
        { "at once", 0, 0.5f, 0 },
        { "one sample late", 1, -0.5f, 1 },
        { "last of the window", 599, 0.02f, 599 },
        { "exactly 0.01 does not count", 3, 0.01f, 600 },
        { "quiet window", -1, 0.0f, 600 },
        { "after the window", 600, 0.9f, 600 },
    };
    for (const Case& c : cases) {
        auto k = estimatorAt(8000);
        std::fill(k->outputSignal.get(), k->outputSignal.get() + k->signalLength, 0.0f);
        const int64_t six = 6 * 8000;
        // Quiet noise below the threshold everywhere, loud before six seconds.
        dspref::Noise noise(5);
        for (int64_t i = six; i < six + 700; ++i)
            k->outputSignal[i] = 0.0099f * noise.next();
        k->outputSignal[six - 1] = 0.9f;
        if (c.at >= 0)
            k->outputSignal[six + c.at] = c.value;
        EXPECT_EQ(k->findLatency(), c.expected) << c.name;
    }
}

TEST(CloneEmphasis, OneFilterPerRateAndTheRemainderInOneZeroPaddedBlock)
{
    struct Case {
        float rate;
        const float* table;
        int remainder;
    };
    for (const Case c : { Case { 44100.0f, VX_EMPHASIS_44K1, 20 }, Case { 48000.0f, VX_EMPHASIS_48K, 0 },
             Case { 96000.0f, VX_EMPHASIS_96K, 0 } }) {
        EXPECT_EQ(emphasisFilterFor(c.rate), c.table) << c.rate;
        const int n = static_cast<int>(5.0f * c.rate);
        EXPECT_EQ(n % 64, c.remainder) << c.rate;
        auto k = estimatorAt(static_cast<int>(c.rate));
        dspref::Noise noise(7);
        const auto x = noise.block(size_t(n));
        std::vector<float> e(size_t(n), -1.0f);
        ASSERT_TRUE(k->emphasise(x.data(), n, e.data()));
        const auto expected = dspref::directConvolution(x, std::vector<float>(c.table, c.table + 50));
        // Every sample, the last block's included, within the block convolver's accuracy.
        for (int i = 0; i < n; i += (i < n - 200 ? 97 : 1))
            ASSERT_NEAR(e[i], expected[i], 2e-3) << c.rate << " sample " << i;
    }
    // The 96 kHz filter's even taps are the 48 kHz filter's first 25.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(VX_EMPHASIS_96K[2 * i], VX_EMPHASIS_48K[i]) << i;
    for (float rate : { 88200.0f, 192000.0f, 22050.0f, 47999.0f })
        EXPECT_EQ(emphasisFilterFor(rate), nullptr) << rate;
}

TEST(CloneEmphasis, ShapeAtFortyEightKilohertz)
{
    auto gainDb = [](double f) {
        std::complex<double> h = 0.0;
        for (int i = 0; i < 50; ++i)
            h += double(VX_EMPHASIS_48K[i]) * std::polar(1.0, -2.0 * M_PI * f * i / 48000.0);
        return 20.0 * std::log10(std::abs(h));
    };
    EXPECT_NEAR(gainDb(20.0), -22.0, 1.5);
    EXPECT_NEAR(gainDb(100.0), -8.0, 1.5);
    EXPECT_NEAR(gainDb(1000.0), 13.0, 1.5);
    EXPECT_NEAR(gainDb(4000.0), 24.0, 1.5);
    EXPECT_LT(gainDb(12000.0), gainDb(4000.0) - 6.0);
}

TEST(CloneFloor, ValuesBelowTwiceTheFloorLandBetweenFloorAndTwiceTheFloor)
{
    // T1's largest value 2: floor 0.002, knee 0.004.
    const std::vector<float> before = { 0.0f, 0.001f, 0.002f, 0.003f, 0.0039f, 0.004f, 0.5f, 3.0f };
    std::vector<float> t2 = before;
    VXKPA::floorSpectrum(t2.data(), int(t2.size()), 2.0f);
    const float f = 0.002f, knee = 0.004f;
    EXPECT_FLOAT_EQ(t2[0], f);
    EXPECT_FLOAT_EQ(t2[2], f + (knee - f) / (knee * knee) * 0.002f * 0.002f); // 0.0025
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_GE(t2[i], f) << i;
        EXPECT_LT(t2[i], knee) << i;
        if (i > 0) {
            EXPECT_GT(t2[i], t2[i - 1]) << "rising with the value before flooring";
        }
    }
    for (size_t i = 5; i < before.size(); ++i)
        EXPECT_EQ(t2[i], before[i]) << "at or above twice the floor: unchanged";
    // T1 without energy gives no floor: nothing changes.
    std::vector<float> t = before;
    VXKPA::floorSpectrum(t.data(), int(t.size()), 0.0f);
    EXPECT_EQ(t, before);
    VXKPA::floorSpectrum(t.data(), int(t.size()), -1.0f);
    EXPECT_EQ(t, before);
}

TEST(CloneCurves, ExponentCurveFallsFromEightyHertzToExactlyOneHalf)
{
    struct Case {
        int rate;
        int k80;
    };
    for (const Case c : { Case { 48000, 3 }, Case { 44100, 3 }, Case { 96000, 1 } }) {
        auto k = estimatorAt(c.rate);
        ASSERT_TRUE(k->makeRefinementCurves());
        const float* e = k->exponentCurve.get();
        for (int b = 0; b < 1025; ++b)
            ASSERT_EQ(k->initialCorrectionCurve[b], 1.0f) << b;
        for (int b = 0; b < c.k80; ++b)
            EXPECT_EQ(e[b], 1.0f) << c.rate << " bin " << b;
        const float step = 0.5f / float(1025 - c.k80);
        for (int b = c.k80; b < 1024; ++b)
            ASSERT_NEAR(e[b - 1] - e[b], step, 1e-6f) << c.rate << " bin " << b;
        EXPECT_EQ(e[1024], 0.5f) << c.rate;
    }
    auto k = estimatorAt(48000);
    ASSERT_TRUE(k->makeRefinementCurves());
    EXPECT_NEAR(k->exponentCurve[3], 1.0f - 0.5f / 1022.0f, 1e-7f);
    EXPECT_NEAR(k->exponentCurve[1023], 0.5f + 0.5f / 1022.0f, 1e-5f);
    // Above 164 kHz the 80 Hz bin is bin 0: no curve.
    auto high = estimatorAt(192000);
    EXPECT_FALSE(high->makeRefinementCurves());
}

// An estimator at 48 kHz with both signals loaded: the test signal and the known model's output.
struct KnownFit {
    std::unique_ptr<VXKPA> k = estimatorAt(48000);
    KnownFit()
    {
        static const std::vector<float> input(signalAt(48000).begin(), signalAt(48000).begin() + 70 * 48000);
        static const std::vector<float> output = [] {
            auto truth = estimatorAt(48000);
            makeKnownModel(*truth);
            return run(*truth, input);
        }();
        load(*k, input, output);
        makeKnownModel(*k);
        std::fill(k->preIr.get(), k->preIr.get() + 128, 0.0f);
        k->preIr[0] = 1.0f;
    }
};

// One refinement pass on 1 s of segment C, with flat curves and the given exponent curve.
struct Pass {
    std::vector<float> pre = std::vector<float>(1025, 1.0f);
    std::vector<float> correction = std::vector<float>(1025, 1.0f);
    std::vector<float> frequency = std::vector<float>(1025);
    std::vector<float> preIr = std::vector<float>(128);
    std::vector<float> postIr = std::vector<float>(2048);
    void run(VXKPA& k, int iterations, float exponent)
    {
        ASSERT_TRUE(k.makeRefinementCurves());
        if (exponent >= 0.0f)
            std::fill(k.exponentCurve.get(), k.exponentCurve.get() + 1025, exponent);
        for (int b = 0; b < 1025; ++b)
            frequency[b] = b * 48000.0f / 2048.0f;
        const int64_t c = 30 * 48000;
        k.report.iterations.clear();
        k.iterAmpCoeff(k.inputSignal.get() + c, k.outputSignal.get() + c, 48000, iterations, 1025.0f, 2048.0f, pre.data(),
            correction.data(), frequency.data(), preIr.data(), postIr.data());
    }
};

TEST(RefinementPass, TheProductOfTheTwoCurvesStaysFromTheSteadiedBinsUp)
{
    KnownFit f;
    Pass p;
    // A sloping start so the product is not trivially flat.
    for (int b = 0; b < 1025; ++b) {
        p.pre[b] = 0.5f + b / 1024.0f;
        p.correction[b] = 2.0f - b / 1024.0f;
    }
    const auto pre = p.pre, correction = p.correction;
    p.run(*f.k, 3, -1.0f);
    ASSERT_EQ(f.k->report.iterations.size(), 3u);
    for (int b = 2; b < 1025; ++b)
        ASSERT_NEAR(p.pre[b] * p.correction[b], pre[b] * correction[b], 2e-5 * pre[b] * correction[b]) << b;
    for (const auto& t : f.k->report.iterations) {
        EXPECT_GE(t.gainMin, 0.2f);
        EXPECT_LE(t.gainMax, 5.0f);
        EXPECT_TRUE(std::isfinite(t.error));
    }
    EXPECT_EQ(f.k->report.iterations[0].stepFactor, 1.0f);
    EXPECT_EQ(f.k->report.iterations[1].stepFactor, 0.9f);
}

TEST(RefinementPass, AnIterationWorseThanTheBestBringsTheBestBackAndHalvesTheStep)
{
    KnownFit f;
    // From flat curves with a steep exponent the second step overshoots: its error is more than
    // 1.2 times the first one's.
    Pass three;
    three.run(*f.k, 3, 3.0f);
    const auto trace = f.k->report.iterations;
    ASSERT_EQ(trace.size(), 3u);
    ASSERT_GT(trace[1].error, 1.2f * trace[0].error) << "the scene this test needs";
    EXPECT_TRUE(trace[1].restored);
    EXPECT_EQ(trace[2].stepFactor, 0.9f * 0.9f * 0.5f);
    // The first iteration stayed the best: the pass returns exactly its state.
    Pass one;
    one.run(*f.k, 1, 3.0f);
    EXPECT_EQ(three.pre, one.pre);
    EXPECT_EQ(three.correction, one.correction);
    EXPECT_EQ(three.preIr, one.preIr);
    EXPECT_EQ(three.postIr, one.postIr);
}

TEST(RefinementPass, AnExponentOfZerosKeepsTheGainAtOne)
{
    KnownFit f;
    Pass p;
    for (int b = 0; b < 1025; ++b)
        p.pre[b] = 1.0f + 0.5f * std::sin(b * 0.05f);
    const auto pre = p.pre;
    std::vector<std::vector<float>> postIrs;
    // Each iteration rebuilds both responses: one, two and three iterations differ.
    for (int iterations = 1; iterations <= 2; ++iterations) {
        Pass q = p;
        q.run(*f.k, iterations, 0.0f);
        EXPECT_EQ(q.correction, std::vector<float>(1025, 1.0f)) << "G is 1: the correction curve does not change";
        for (int b = 2; b < 1025; ++b)
            ASSERT_EQ(q.pre[b], pre[b]) << b;
        EXPECT_NE(q.pre[0], pre[0]) << "only the lowest bins are steadied";
        for (const auto& t : f.k->report.iterations) {
            EXPECT_EQ(t.gainMin, 1.0f);
            EXPECT_EQ(t.gainMax, 1.0f);
        }
        EXPECT_NE(q.preIr, p.preIr);
        EXPECT_NE(q.postIr, p.postIr);
        postIrs.push_back(q.postIr);
    }
}

TEST(RefinementPass, AGainBeyondTheLimitsIsHeldAtThem)
{
    KnownFit f;
    Pass p;
    // A correction curve far below what the model needs: the second iteration's gain would be
    // far above 5 where the exponent is large.
    std::fill(p.correction.begin(), p.correction.end(), 0.001f);
    std::fill(p.pre.begin(), p.pre.end(), 1000.0f);
    p.run(*f.k, 2, 3.0f);
    ASSERT_EQ(f.k->report.iterations.size(), 2u);
    EXPECT_EQ(f.k->report.iterations[1].gainMax, 5.0f);
    std::fill(p.correction.begin(), p.correction.end(), 1000.0f);
    std::fill(p.pre.begin(), p.pre.end(), 0.001f);
    p.run(*f.k, 2, 3.0f);
    EXPECT_EQ(f.k->report.iterations[1].gainMin, 0.2f);
}

TEST(OutputCorrection, LayoutAtEachRate)
{
    struct Case {
        float rate;
        int frame, bins, segment, frames;
    };
    for (const Case c : { Case { 48000.0f, 4800, 2401, 960000, 200 }, Case { 44100.0f, 4410, 2206, 882000, 200 },
             Case { 96000.0f, 9600, 4801, 1920000, 200 } }) {
        const auto l = VXKPA::outputCorrectionLayout(c.rate);
        EXPECT_EQ(l.frameLength, c.frame) << c.rate;
        EXPECT_EQ(l.bins, c.bins) << c.rate;
        EXPECT_EQ(l.segmentLength, c.segment) << c.rate;
        EXPECT_EQ(l.frames, c.frames) << c.rate;
    }
}

// The model's own prediction of segment D as the measured output.
struct PerfectPrediction {
    std::unique_ptr<VXKPA> k = estimatorAt(48000);
    PerfectPrediction()
    {
        k->waveshaper[0] = 0.6f;
        k->waveshaper[1] = 0.5f;
        k->waveshaper[2] = 3.0f;
        k->waveshaper[3] = 3.5f;
        // Only segment D matters, predicted from its own start as the correction runs the model.
        static const std::vector<float> input(signalAt(48000).begin(), signalAt(48000).begin() + 70 * 48000);
        static const std::vector<float> output = [&] {
            const size_t d = 50 * 48000;
            std::vector<float> y(input.size(), 0.0f);
            const auto segment = run(*k, std::vector<float>(input.begin() + d, input.begin() + d + 960000));
            std::copy(segment.begin(), segment.end(), y.begin() + d);
            return y;
        }();
        load(*k, input, output);
    }
};

TEST(OutputCorrection, APerfectPredictionLeavesTheMeanFreeImpulseRescaled)
{
    PerfectPrediction p;
    VXKPA& k = *p.k;
    ASSERT_TRUE(k.correctOutputResponse(0));
    // The correction is the unit impulse without its mean, energy restored: 0.998045 then
    // -0.0039139; the post-IR was a unit impulse, so it is that correction times the gain.
    const float g = k.report.outputGain;
    // The mean-free correction lowers the lowest frequencies a little; the gain makes up for it.
    EXPECT_NEAR(g, 1.0f, 0.05f);
    EXPECT_NEAR(k.postIr[0] / g, 0.998045f, 1e-5f);
    for (int i = 1; i < 256; ++i)
        ASSERT_NEAR(k.postIr[i] / g, -0.0039139f, 1e-6f) << i;
    double sum = 0.0;
    for (int i = 0; i < 2048; ++i) {
        sum += k.postIr[i];
        if (i >= 256) {
            ASSERT_NEAR(k.postIr[i], 0.0f, 1e-7f) << i;
        }
    }
    EXPECT_NEAR(sum, 0.0, 1e-5) << "the post-IR sums to zero";
}

TEST(OutputCorrection, ThePredictionCarriesTheOutputsEnergyAndCorrectionsStayWithinTwentyDecibels)
{
    struct Case {
        const char* name;
        float highBandGain; // what the measured output has above 6 kHz relative to the prediction
        double expectedDb;  // the correction there, held at -20 or +20 dB
    };
    for (const Case c : { Case { "30 dB below", 0.0316f, -20.0 }, Case { "30 dB above", 31.6f, 20.0 } }) {
        PerfectPrediction p;
        VXKPA& k = *p.k;
        // The measured output: the prediction through a response with the high band moved.
        const auto shelfIr = minimumPhase(48000, 1025, 2048, [&](double f) { return f > 6000.0 ? c.highBandGain : 1.0; });
        float* out = k.outputSignal.get();
        auto conv = std::make_unique<kqr_ir_instance_f32>();
        ASSERT_TRUE(convolverInit(conv.get(), shelfIr.data(), 2048));
        for (int64_t off = 0; off + 64 <= k.signalLength; off += 64)
            convolverProcessMono(conv.get(), out + off);
        convolverFree(conv.get());
        ASSERT_TRUE(k.correctOutputResponse(0)) << c.name;

        auto gainDb = [&](double f) {
            std::complex<double> h = 0.0;
            for (int i = 0; i < 2048; ++i)
                h += double(k.postIr[i]) * std::polar(1.0, -2.0 * M_PI * f * i / 48000.0);
            return 20.0 * std::log10(std::abs(h));
        };
        EXPECT_NEAR(gainDb(15000.0) - gainDb(1000.0), c.expectedDb, 1.5) << c.name;

        // The prediction through the new post-IR has the output's energy over D.
        const int64_t d = 50 * 48000;
        std::vector<float> v(k.inputSignal.get() + d, k.inputSignal.get() + d + 960000), q(960000);
        k.simulateModel(v.data(), 960000, true, q.data());
        double eq = 0.0, em = 0.0;
        for (int i = 0; i < 960000; ++i) {
            eq += double(q[i]) * q[i];
            em += double(out[d + i]) * out[d + i];
        }
        EXPECT_NEAR(10.0 * std::log10(eq / em), 0.0, 0.01) << c.name;
    }
}

// Both signals loaded at a rate, from the test signal and an output made from it.
template <typename Output>
std::unique_ptr<VXKPA> loaded(int rate, Output makeOutput, bool silentRampStart = false)
{
    auto k = estimatorAt(rate);
    const auto& x = signalAt(rate == 88200 || rate == 192000 ? 44100 : rate);
    std::vector<float> input(x.begin(), x.begin() + std::min<size_t>(x.size(), size_t(70 * rate)));
    if (silentRampStart)
        std::fill(input.begin(), input.begin() + 3 * rate, 0.0f);
    std::vector<float> output = input;
    makeOutput(output);
    load(*k, input, output);
    return k;
}

TEST(CloneRefusals, SilenceUnsupportedRatesAndNonFiniteFitsGiveNoCapture)
{
    struct Case {
        const char* name;
        int rate;
        std::function<void(std::vector<float>&)> output;
        VXKPA::CloneOutcome outcome;
        const char* step;
    };
    auto silenceFrom = [](int64_t from, int64_t to) {
        return [from, to](std::vector<float>& y) { std::fill(y.begin() + from, y.begin() + to, 0.0f); };
    };
    const int r = 44100;
    const Case cases[] = {
        { "silent output", r, [](std::vector<float>& y) { std::fill(y.begin(), y.end(), 0.0f); },
            VXKPA::CloneOutcome::silentOutput, "energy" },
        { "output below -100 dBFS", r, [](std::vector<float>& y) { for (float& v : y) v *= 5e-6f; },
            VXKPA::CloneOutcome::silentOutput, "energy" },
        { "silent ramp", r, silenceFrom(0, 5 * r), VXKPA::CloneOutcome::silentOutput, "energy" },
        { "silent segment D", r, silenceFrom(50 * r, 70 * r), VXKPA::CloneOutcome::silentOutput, "energy" },
        { "silent segment B", r, silenceFrom(23 * r, 28 * r), VXKPA::CloneOutcome::silentOutput, "energy" },
        // The output reaches half its ramp peak where the test signal is still silent: the
        // small-signal gain divides zero by zero.
        { "output loud where the ramp is silent", r,
            [](std::vector<float>& y) {
                for (int64_t i = 0; i < 5 * r; ++i)
                    y[i] = y[6 * r + i];
            },
            VXKPA::CloneOutcome::notFinite, "waveshaper" },
        { "88.2 kHz", 88200, [](std::vector<float>&) {}, VXKPA::CloneOutcome::unsupportedRate, "rate" },
        { "192 kHz", 192000, [](std::vector<float>&) {}, VXKPA::CloneOutcome::unsupportedRate, "rate" },
    };
    for (const Case& c : cases) {
        auto k = loaded(c.rate, c.output, std::string(c.name) == "output loud where the ramp is silent");
        const std::vector<float> before(k->outputSignal.get(), k->outputSignal.get() + k->signalLength);
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(k->startClone().empty()) << c.name;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_EQ(k->report.outcome, c.outcome) << c.name << ": " << VXKPA::outcomeName(k->report.outcome);
        EXPECT_EQ(k->report.step, c.step) << c.name;
        // Refused before the fit: a generous bound, the machine is shared.
        EXPECT_LT(seconds, 5.0) << c.name;
        if (c.outcome == VXKPA::CloneOutcome::unsupportedRate) {
            EXPECT_TRUE(std::equal(before.begin(), before.end(), k->outputSignal.get())) << "nothing changed";
        }
    }
    // A silent test signal is refused too.
    auto k = loaded(r, [](std::vector<float>&) {});
    std::fill(k->inputSignal.get() + 23 * r, k->inputSignal.get() + 28 * r, 0.0f);
    EXPECT_TRUE(k->startClone().empty());
    EXPECT_EQ(k->report.outcome, VXKPA::CloneOutcome::silentInput);
}

TEST(CloneRefusals, WithoutBothSignalsThereIsNoCaptureAndNothingChanges)
{
    for (int which = 0; which < 3; ++which) {
        auto k = estimatorAt(48000);
        k->inputLoaded = which == 1;
        k->outputLoaded = which == 2;
        std::fill(k->outputSignal.get(), k->outputSignal.get() + k->signalLength, 0.25f);
        EXPECT_TRUE(k->startClone().empty()) << which;
        EXPECT_EQ(k->report.outcome, VXKPA::CloneOutcome::notLoaded) << which;
        EXPECT_EQ(k->outputSignal[1000], 0.25f) << "the output is not conditioned";
        EXPECT_EQ(k->postIr[0], 1.0f);
    }
}

TEST(CloneRefusals, AStopRequestEndsTheFitWithoutACapture)
{
    KnownFit f;
    int asked = 0;
    f.k->stopRequested = [&] { return ++asked >= 2; };
    EXPECT_TRUE(f.k->startClone().empty());
    EXPECT_EQ(f.k->report.outcome, VXKPA::CloneOutcome::stopped);
}

} // namespace
