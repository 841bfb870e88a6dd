// The model engine: hand-computed outputs, the double-precision reference, causality, block
// invariance, settling on silence, activations and the loader's refusals.
#include "NamTestModels.h"
#include "capture/nam/NamDsp.h"
#include "support/FileCost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

using namespace namtest;

namespace {

// The model goes through its JSON text, so each model built in memory passes the same parser and
// checks that the refusal tests below exercise.
std::unique_ptr<nam::DSP> load(const nlohmann::json& j)
{
    return nam::loadDsp(j.dump());
}

// Cuts the input into consecutive calls of `block` samples and keeps the model's state between
// them. It does not reset the model, so callers choose the starting state. `block` must be above
// zero, or the loop would not advance.
std::vector<float> run(nam::DSP& dsp, const std::vector<float>& in, int block)
{
    std::vector<float> out(in.size());
    for (size_t start = 0; start < in.size(); start += size_t(block)) {
        // The last call takes what is left: 10000 samples in blocks of 1024 make nine full calls
        // and one of 784.
        const int n = int(std::min(in.size() - start, size_t(block)));
        dsp.process(in.data() + start, out.data() + start, n);
    }
    return out;
}

// The largest absolute difference between two renders. The length of `a` sets the range, so `b`
// must be at least as long; two empty vectors give 0.
double maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double m = 0;
    for (size_t i = 0; i < a.size(); ++i)
        m = std::max(m, std::fabs(double(a[i]) - double(b[i])));
    return m;
}

// This overload keeps the reference in double, so the result is the model's own error, without a
// second rounding of the reference to float.
double maxDifference(const std::vector<float>& a, const std::vector<double>& reference)
{
    double m = 0;
    for (size_t i = 0; i < a.size(); ++i)
        m = std::max(m, std::fabs(double(a[i]) - reference[i]));
    return m;
}

// Guards the comparisons: two outputs near zero would agree within the tolerance and prove
// nothing, so tests also ask for a minimum level. The vector must not be empty, since the sum is
// divided by its size.
double rms(const std::vector<float>& v)
{
    double s = 0;
    for (float x : v)
        s += double(x) * double(x);
    return std::sqrt(s / double(v.size()));
}

// ---- hand-computed outputs ----

TEST(HandComputed, LinearTapsAndBias)
{
    // y[t] = 0.25 + 0.5 x[t-2] - 1 x[t-1] + 2 x[t]
    auto dsp = load(linearJson(3, true, { 0.5f, -1.0f, 2.0f, 0.25f }));
    dsp->Reset(48000, 1024);
    // Weights run from the oldest tap to the newest, with the bias last. At t = 2 that is 0.25 +
    // 0.5*1 - 1*2 + 2*3 = 4.75. The trailing zeros let the taps run out until the bias alone,
    // 0.25, remains. These values are exact in binary, so the comparison can be exact too.
    const std::vector<float> in { 1, 2, 3, 0, 0, 0 };
    EXPECT_EQ(run(*dsp, in, 1024), (std::vector<float> { 2.25f, 3.25f, 4.75f, -1.75f, 1.75f, 0.25f }));
    // Without a bias the two weights are y[t] = 3 x[t-1] + x[t], so a single 1 comes out as 1, 3,
    // 0. Calls of one sample make the 3 depend on history kept from the previous call.
    auto plain = load(linearJson(2, false, { 3.0f, 1.0f }));
    plain->Reset(44100, 1);
    EXPECT_EQ(run(*plain, { 1, 0, 0 }, 1), (std::vector<float> { 1.0f, 3.0f, 0.0f }));
}

// One channel, kernel 2, dilation 2: z(t) = w0 r u(t-2) + w1 r u(t) + bias + m u(t).
TEST(HandComputed, OneChannelWaveNetKernelTwoDilationTwo)
{
    const float r = 0.8f, w0 = 0.5f, w1 = -0.3f, bias = 0.1f, m = 0.2f, h = 1.5f, hb = -0.05f, s = 0.7f;
    // The two 9.0 weights belong to the 1x1 after the only layer. Its result feeds no further
    // layer and the head reads the activation instead, so the expected formula has no 9; a leak of
    // that path into the output would show at once.
    ArraySpec a { 1, 1, 1, 1, 2, { 2 }, "Tanh", false, true };
    // rechannel; conv taps k0, k1; conv bias; mixin; 1x1 and its bias; head; head bias; scale
    auto dsp = load(waveNetJson({ a }, { r, w0, w1, bias, m, 9.0f, 9.0f, h, hb, s }));
    // One layer reaches (kernel - 1) * dilation samples back: 1 + (2 - 1) * 2 = 3.
    EXPECT_EQ(dsp->receptiveField(), 3);
    dsp->Reset(48000, 1024);
    const std::vector<float> u { 1.0f, -0.5f, 0.25f, 2.0f };
    const auto y = run(*dsp, u, 1024);
    // Samples before the first count as silence, matching the state that Reset leaves. The bias
    // still acts on that silence, so the first outputs are not zero-based.
    auto at = [&](int t) { return t < 0 ? 0.0 : double(u[size_t(t)]); };
    for (int t = 0; t < 4; ++t) {
        // At t = 2, with u(0) = 1 and u(2) = 0.25: 0.4 - 0.06 + 0.1 + 0.05 = 0.49, which then goes
        // through tanh, head and scale.
        const double z = w0 * r * at(t - 2) + w1 * r * at(t) + bias + m * at(t);
        EXPECT_NEAR(y[size_t(t)], s * (h * std::tanh(z) + hb), 1e-6) << t;
    }
}

TEST(HandComputed, GatedOneChannelWaveNet)
{
    // out = 2: rows 0 (activation) and 1 (gate), each with taps k0, k1.
    ArraySpec a { 1, 1, 1, 1, 2, { 2 }, "Tanh", true, false };
    // Gating doubles the rows of the convolution, its bias and the mixin, while the 1x1 and head
    // still see one channel. The last flag is false, so no head bias stands between the head
    // weight and the scale. The 7.0 values are again a 1x1 that must not reach the output.
    const std::vector<float> w { 1.0f, /*conv*/ 0.5f, -0.3f, 0.4f, 0.9f, /*bias*/ 0.1f, -0.2f, /*mixin*/ 0.2f, 0.3f,
        /*1x1*/ 7.0f, 7.0f, /*head*/ 2.0f, /*scale*/ 0.5f };
    auto dsp = load(waveNetJson({ a }, w));
    // The model is prepared for blocks of 7 but gets calls of 2, so the dilated tap two samples
    // back always falls in an earlier call, and the last call holds one sample.
    dsp->Reset(48000, 7);
    const std::vector<float> u { 0.5f, 1.0f, -1.0f, 0.25f, 0.0f };
    const auto y = run(*dsp, u, 2);
    auto at = [&](int t) { return t < 0 ? 0.0 : double(u[size_t(t)]); };
    for (int t = 0; t < 5; ++t) {
        const double z0 = 0.5 * at(t - 2) - 0.3 * at(t) + 0.1 + 0.2 * at(t);
        const double z1 = 0.4 * at(t - 2) + 0.9 * at(t) - 0.2 + 0.3 * at(t);
        // Head scale 0.5 times head weight 2.0 times tanh of row 0 times the sigmoid of row 1.
        // Swapping the two rows would give other numbers, so this also pins their order.
        EXPECT_NEAR(y[size_t(t)], 0.5 * 2.0 * std::tanh(z0) / (1.0 + std::exp(-z1)), 1e-6) << t;
    }
}

TEST(HandComputed, OneUnitLstm)
{
    // Gates i, f, g, o; each row [W_ih, W_hh]; then the summed bias, initial h and c, head.
    const double wx[4] = { 0.5, -0.4, 0.9, 0.3 }, wh[4] = { 0.2, 0.1, -0.6, 0.7 }, b[4] = { 0.1, 0.8, -0.1, 0.2 };
    std::vector<float> w;
    for (int g = 0; g < 4; ++g) {
        w.push_back(float(wx[g]));
        w.push_back(float(wh[g]));
    }
    for (double v : b)
        w.push_back(float(v));
    w.push_back(0.3f); // initial h (silence before the first sample settles it away)
    w.push_back(-0.2f); // initial c
    w.push_back(1.25f); // head weight
    w.push_back(0.05f); // head bias
    auto dsp = load(lstmJson(1, 1, w));
    dsp->Reset(48000, 1024);

    // The state silence settles on, then three input samples, all by hand.
    double h = 0.3, c = -0.2;
    // One step of the cell by hand. The four gates read the h of the previous step, so they are
    // computed before c and h change, and c is updated before h because h uses the new c.
    auto step = [&](double x) {
        auto sg = [](double v) { return 1.0 / (1.0 + std::exp(-v)); };
        const double i = sg(wx[0] * x + wh[0] * h + b[0]);
        const double f = sg(wx[1] * x + wh[1] * h + b[1]);
        const double g = std::tanh(wx[2] * x + wh[2] * h + b[2]);
        const double o = sg(wx[3] * x + wh[3] * h + b[3]);
        c = f * c + i * g;
        h = o * std::tanh(c);
        return 1.25 * h + 0.05;
    };
    // Reset runs the model on silence until it settles, so the hand computation must do the same
    // before its first sample. Starting straight from 0.3 and -0.2 would compare two different
    // states.
    for (int k = 0; k < 5000; ++k)
        step(0.0);
    const std::vector<float> u { 1.0f, -1.0f, 0.5f };
    const auto y = run(*dsp, u, 1);
    // `step` carries h and c from call to call, so it must be called once per sample and in time
    // order.
    for (size_t t = 0; t < u.size(); ++t)
        EXPECT_NEAR(y[t], step(u[t]), 1e-6) << t;
}

// y = act(u): the first of C channels carries the input through a kernel of 1 and alone reaches
// the head. One channel takes the plain matrix path, four and eight the fused per-column kernel
// (eight its wide copy where the processor runs it).
nlohmann::json activationModel(const std::string& name, int channels)
{
    // Field order is input size, condition size, head size, channels, kernel size, dilations,
    // activation, gated, head bias.
    ArraySpec a { 1, 1, 1, channels, 1, { 1 }, name, false, false };
    std::vector<float> w;
    for (int c = 0; c < channels; ++c)
        w.push_back(c == 0 ? 1.0f : 0.0f); // rechannel
    // An identity matrix keeps the channels apart: channel 0 holds the input and the others hold
    // zero, so activation(0) in those channels is dropped by their zero head weights.
    for (int o = 0; o < channels; ++o)
        for (int i = 0; i < channels; ++i)
            w.push_back(o == i ? 1.0f : 0.0f); // conv, kernel 1
    // The zero runs must match the layer's weight count exactly, or the loader refuses the file.
    // With 4 channels the whole list is 4 + 16 + 8 + 20 + 4 + 1 = 53 weights.
    w.insert(w.end(), size_t(channels) * 2, 0.0f); // conv bias, mixin
    w.insert(w.end(), size_t(channels * channels + channels), 0.0f); // 1x1
    for (int c = 0; c < channels; ++c)
        w.push_back(c == 0 ? 1.0f : 0.0f); // head
    w.push_back(1.0f); // head scale
    return waveNetJson({ a }, w);
}

TEST(Activations, EachMatchesItsDefinitionAndTanhStaysWithinOneMillionth)
{
    std::vector<float> u;
    // Steps of 0.0005 from -20 to 20, which is 80001 points and runs well past the flat ends of
    // the curves.
    for (int i = -40000; i <= 40000; ++i)
        u.push_back(float(i) * 0.0005f);
    // Extra points where an approximation is most likely to slip: next to zero, on both sides of
    // the edge at 8 where the fitted range of the fast tanh ends, and far out where the result
    // must stay at its limit.
    for (float v : { 1e-8f, -1e-8f, 7.99f, 8.0f, 8.01f, -8.0f, 30.0f, -30.0f, 1e6f, -1e6f })
        u.push_back(v);
    for (const char* name : { "Tanh", "ReLU", "Sigmoid", "Hardtanh" }) {
        for (int channels : { 1, 4, 8 }) {
            for (bool fast : { false, true }) {
                if (fast)
                    nam::enable_fast_tanh();
                auto dsp = load(activationModel(name, channels));
                // The model runs here without a Reset, so a freshly loaded one has to take blocks
                // of 1024 as it stands. With a kernel of 1 no past sample enters the result, and
                // each output can be checked against its own input.
                const auto y = run(*dsp, u, 1024);
                double worst = 0;
                for (size_t i = 0; i < u.size(); ++i)
                    worst = std::max(worst, std::fabs(double(y[i]) - refActivation(name, double(u[i]))));
                EXPECT_LE(worst, 1e-6) << name << ", " << channels << " channels" << (fast ? ", fast" : "");
            }
        }
    }
    EXPECT_TRUE(nam::fastTanhEnabled());
}

// ---- against the double-precision reference ----

// Runs `body` with the wide kernels allowed (the default) and again with the build's own only.
template <typename Body>
void withEachKernelWidth(Body body)
{
    // The setting is changed before `body` runs, so a body that loads its models inside has both
    // loading and processing under the same setting. The trace names the setting in a failure
    // message.
    for (bool wide : { true, false }) {
        SCOPED_TRACE(wide ? "widest kernels" : "the build's own kernels");
        nam::allowWideKernels(wide);
        body();
    }
    // Restores the default for the tests that follow. A failed ASSERT inside `body` returns from
    // the body alone, so this line is still reached.
    nam::allowWideKernels(true);
}

TEST(Reference, RandomStandardWaveNetsMatchWithinOneHundredThousandth)
{
    nam::enable_fast_tanh();
    const auto spec = standardWaveNet();
    // A fatal check, because the count is written out again below when the random weights are
    // drawn; a different layout would make the loader refuse them.
    ASSERT_EQ(waveNetWeights(spec), 13802u);
    withEachKernelWidth([&] {
        for (uint32_t seed : { 1u, 2u }) {
            auto w = randomWeights(13802, seed, 0.2f);
            // The scale is the last weight in the file and multiplies the whole output. A fixed
            // 0.5 replaces the random value, which could lie close to zero and hide differences.
            w.back() = 0.5f; // head scale
            auto dsp = load(waveNetJson(spec, w));
            EXPECT_EQ(dsp->receptiveField(), 4093);
            dsp->Reset(48000, 1024);
            const auto in = noise(10000, seed + 10, 0.5f);
            const auto y = run(*dsp, in, 1024);
            // The last argument is the receptive field less one, 4093 - 1 = 4092: the number of
            // past samples that can still reach an output.
            const auto ref = referenceWaveNet(spec, w, in, 4092);
            const double worst = maxDifference(y, ref);
            EXPECT_LE(worst, 1e-5) << seed;
            EXPECT_GT(rms(y), 0.05) << "the model must do something for the comparison to mean anything";
        }
    });
}

TEST(Reference, GatedAndOtherActivationsMatch)
{
    nam::enable_fast_tanh();
    const std::vector<int> d { 1, 3, 9, 27 };
    // Stacked arrays must chain: the input size of an array equals the channels of the one before
    // it, and the head size of an array equals the channels of the next. In the first model those
    // are 6 and 4. The last array must have a head of 1.
    const std::vector<std::vector<ArraySpec>> specs {
        { { 1, 1, 4, 6, 3, d, "Tanh", true, true }, { 6, 1, 1, 4, 2, d, "Sigmoid", true, false } },
        { { 1, 1, 1, 8, 3, d, "Tanh", true, true } },
        { { 1, 1, 1, 5, 4, d, "ReLU", false, true } },
        { { 1, 1, 3, 4, 3, d, "Hardtanh", false, false }, { 4, 1, 2, 3, 3, { 2, 4 }, "Tanh", false, false },
            { 3, 1, 1, 2, 2, { 1 }, "Tanh", true, true } },
    };
    withEachKernelWidth([&] {
        // The seed starts inside the body, so both kernel settings get the same weights and input.
        // It is raised once per model, and the noise below reuses the raised value.
        uint32_t seed = 40;
        for (const auto& spec : specs) {
            auto w = randomWeights(waveNetWeights(spec), ++seed, 0.4f);
            auto dsp = load(waveNetJson(spec, w));
            dsp->Reset(44100, 256);
            const auto in = noise(3000, seed, 0.8f);
            const auto y = run(*dsp, in, 100);
            // The eight-channel model has a kernel of 3 over dilations 1, 3, 9 and 27, so its
            // field is 1 + 2 * 40 = 81 and the reference gets 80.
            const auto ref = referenceWaveNet(spec, w, in, size_t(dsp->receptiveField() - 1));
            const double worst = maxDifference(y, ref);
            EXPECT_LE(worst, 1e-5) << seed;
            EXPECT_GT(rms(y), 1e-3) << seed;
        }
    });
}

TEST(Reference, RandomLstmsMatchWithinOneHundredThousandth)
{
    nam::enable_fast_tanh();
    for (auto [layers, hidden] : { std::pair { 1, 24 }, std::pair { 2, 16 } }) {
        // The seed follows from the shape, 124 for 1x24 and 216 for 2x16, so a failing case can be
        // repeated alone with the same weights.
        const auto w = randomWeights(lstmWeights(layers, hidden), uint32_t(layers * 100 + hidden), 0.3f);
        auto dsp = load(lstmJson(layers, hidden, w));
        dsp->Reset(48000, 1024);
        const auto in = noise(10000, 7, 0.8f);
        const auto y = run(*dsp, in, 1024);
        const auto ref = referenceLstm(layers, hidden, w, in);
        const double worst = maxDifference(y, ref);
        EXPECT_LE(worst, 1e-5) << layers << "x" << hidden;
        EXPECT_GT(rms(y), 1e-3);
    }
}

// The recurrent kernels: the build's own, the AVX2 copy and the widest this processor runs, on
// random weights of several shapes, each against the double-precision reference and against the
// build's own. The AVX2 and AVX-512 copies make the same operations in every lane, so they agree
// exactly. Widths that do not fill whole SIMD packets (3, 5, 12, 24 and 40 in 16-float packets) run with
// padded lanes; large weights drive the gates far into their curves, and a loud input past the
// range where the fast tanh is fitted (+-8).
TEST(Reference, LstmKernelsMatchEachOtherAndTheReferenceWithinOneMillionth)
{
    nam::enable_fast_tanh();
    struct Shape {
        int layers, hidden;
        float weights, input; // the largest weight and input sample
    };
    for (const Shape s : { Shape { 1, 8, 0.4f, 0.8f }, Shape { 1, 24, 0.3f, 0.8f }, Shape { 2, 16, 0.3f, 0.8f },
             Shape { 3, 12, 0.4f, 0.8f }, Shape { 1, 3, 0.6f, 0.8f }, Shape { 2, 5, 0.5f, 0.8f }, Shape { 1, 40, 0.2f, 0.8f },
             Shape { 1, 16, 1.0f, 0.8f }, Shape { 2, 8, 1.2f, 0.8f }, Shape { 1, 8, 0.5f, 40.0f }, Shape { 2, 6, 0.5f, 40.0f } }) {
        std::ostringstream name;
        name << s.layers << "x" << s.hidden << ", weights within " << s.weights << ", input within " << s.input;
        const std::string shape = name.str();
        // The two 1x8 shapes share seed 1108 and differ in the scale of weights and input. The
        // same `w` and `in` serve the reference and the three renders below, so differences come
        // from the kernels.
        const auto w = randomWeights(lstmWeights(s.layers, s.hidden), uint32_t(1000 + 100 * s.layers + s.hidden), s.weights);
        const auto in = noise(8000, uint32_t(s.hidden), s.input);
        const auto ref = referenceLstm(s.layers, s.hidden, w, in);
        // Loads a new model for each render, so the kernel setting made just before covers
        // loading, settling and processing, and no state passes from one kernel to the next.
        auto render = [&] {
            auto dsp = load(lstmJson(s.layers, s.hidden, w));
            dsp->Reset(48000, 1024);
            return run(*dsp, in, 1024);
        };
        // Each setting stays in force until the next call, so the order of these lines decides
        // which kernel a render gets. The allowWideKernels(true) comes last because it also leaves
        // the default for later tests.
        nam::allowWideKernels(false);
        const auto own = render();
        nam::limitWideKernels(8);
        const auto avx2 = render();
        nam::allowWideKernels(true);
        const auto widest = render();
        EXPECT_LE(maxDifference(own, ref), 1e-6) << shape << ", the build's own kernel";
        EXPECT_LE(maxDifference(avx2, ref), 1e-6) << shape << ", the AVX2 kernel";
        EXPECT_LE(maxDifference(widest, ref), 1e-6) << shape << ", the widest kernel";
        // The build's own kernel may round differently from the wide ones, so this pair is held to
        // a tolerance, while the two wide renders below must match bit for bit in value.
        EXPECT_LE(maxDifference(own, widest), 1e-6) << shape;
        EXPECT_EQ(avx2, widest) << shape;
        EXPECT_GT(rms(widest), 1e-2) << shape << ": the model must do something for the comparison to mean anything";
    }
}

// ---- structure of the processing ----

std::vector<std::unique_ptr<nam::DSP>> variedModels()
{
    // One model for each kind of state the engine keeps: a long convolution history, a short gated
    // one (1 + 2 * 31 = 63 samples), recurrent cells, and a plain filter of 300 taps plus a bias.
    // The caller owns them, and each call builds them afresh.
    std::vector<std::unique_ptr<nam::DSP>> models;
    auto w = randomWeights(13802, 5, 0.2f);
    w.back() = 0.5f;
    models.push_back(load(waveNetJson(standardWaveNet(), w)));
    const std::vector<ArraySpec> gated { { 1, 1, 1, 3, 3, { 1, 5, 25 }, "Tanh", true, true } };
    models.push_back(load(waveNetJson(gated, randomWeights(waveNetWeights(gated), 6, 0.5f))));
    models.push_back(load(lstmJson(2, 8, randomWeights(lstmWeights(2, 8), 7, 0.4f))));
    models.push_back(load(linearJson(300, true, randomWeights(301, 8, 0.1f))));
    return models;
}

TEST(Processing, LaterInputNeverChangesEarlierOutput)
{
    nam::enable_fast_tanh();
    withEachKernelWidth([&] {
        for (auto& dsp : variedModels()) {
            const auto in = noise(6000, 11, 0.5f);
            dsp->Reset(48000, 1024);
            const auto a = run(*dsp, in, 1024);
            // With blocks of 1024 these are the very first sample, one inside the second block,
            // the last of the fourth block, and the last of the final short block. A model that
            // looked ahead within a block would be caught by the ones that are not at a block's
            // start.
            for (size_t changeAt : { size_t(0), size_t(1500), size_t(4095), size_t(5999) }) {
                auto changed = in;
                changed[changeAt] += 0.3f;
                // Both runs must begin from the same settled state, or the exact comparison below
                // would fail on leftovers of the previous run.
                dsp->Reset(48000, 1024);
                const auto b = run(*dsp, changed, 1024);
                for (size_t t = 0; t < changeAt; ++t)
                    ASSERT_EQ(a[t], b[t]) << "sample " << t << " changed by input at " << changeAt;
                // The change must show in its own sample. Without this a model that ignored its
                // input would pass, and so would one that added a delay.
                EXPECT_NE(a[changeAt], b[changeAt]);
            }
        }
    });
}

TEST(Processing, BlockSizesAgreeWithinOneMillionth)
{
    nam::enable_fast_tanh();
    withEachKernelWidth([&] {
        for (auto& dsp : variedModels()) {
            const auto in = noise(10000, 12, 0.5f);
            dsp->Reset(48000, 4096);
            const auto whole = run(*dsp, in, 4096);
            // Calls of 1 put all history across call borders, and calls of 7 do not divide 10000,
            // leaving a last call of 4.
            for (int block : { 1, 7, 1024 }) {
                dsp->Reset(48000, 4096);
                EXPECT_LE(maxDifference(whole, run(*dsp, in, block)), 1e-6) << block;
            }
            // Calls longer than the block the model was prepared for are cut inside.
            dsp->Reset(48000, 1024);
            EXPECT_LE(maxDifference(whole, run(*dsp, in, 10000)), 1e-6);
            // In place.
            dsp->Reset(48000, 1024);
            // Input and output share one buffer, so a model that wrote a sample before it had
            // finished reading the input would spoil its own later input. `run` uses separate
            // buffers, hence the direct call.
            auto inPlace = in;
            dsp->process(inPlace.data(), inPlace.data(), int(inPlace.size()));
            EXPECT_LE(maxDifference(whole, inPlace), 1e-6);
        }
    });
}

TEST(Processing, ResetSettlesOnSilence)
{
    nam::enable_fast_tanh();
    for (auto& dsp : variedModels()) {
        dsp->Reset(48000, 1024);
        // 12000 silent samples are more than the longest receptive field here, 4093, so by the end
        // nothing from before the run can remain in a convolution. If the first samples already
        // equal the last, Reset had settled the model. The level need not be zero, since biases
        // act on silence.
        const auto y = run(*dsp, std::vector<float>(12000, 0.0f), 1024);
        for (size_t t = 0; t < y.size(); ++t)
            ASSERT_NEAR(y[t], y.back(), 1e-6) << t;
        // A reset after a loud signal forgets it.
        run(*dsp, noise(5000, 3, 0.9f), 512);
        dsp->Reset(48000, 1024);
        EXPECT_LE(maxDifference(run(*dsp, std::vector<float>(100, 0.0f), 100), std::vector<float>(100, y.back())), 1e-6);
    }
}

TEST(Processing, SampleRateOfTheFile)
{
    EXPECT_EQ(load(linearJson(1, false, { 1 }, 44100.0))->GetExpectedSampleRate(), 44100.0);
    // A missing rate, zero, a negative number and null all load and report a value of zero or
    // less, which stands for an unknown rate. Callers should test for that and not for one
    // particular number. A rate given as text is refused, as the table below shows.
    EXPECT_LE(load(linearJson(1, false, { 1 }, std::nullopt))->GetExpectedSampleRate(), 0.0);
    EXPECT_LE(load(linearJson(1, false, { 1 }, 0.0))->GetExpectedSampleRate(), 0.0);
    EXPECT_LE(load(linearJson(1, false, { 1 }, -5.0))->GetExpectedSampleRate(), 0.0);
    auto j = linearJson(1, false, { 1 });
    j["sample_rate"] = nullptr;
    EXPECT_LE(load(j)->GetExpectedSampleRate(), 0.0);
}

// ---- the loader's refusals ----

struct BadFile {
    const char* name;
    // A function and not a finished string, so the text is built only when its row runs, inside
    // that row's try block.
    std::function<std::string()> text;
    nam::LoadErrorKind kind;
};

nlohmann::json goodWaveNet()
{
    // A small model that loads, used as the base for the edits below. If it stopped loading, rows
    // could be refused for a reason other than their own.
    const std::vector<ArraySpec> spec { { 1, 1, 1, 2, 3, { 1, 2 }, "Tanh", false, true } };
    return waveNetJson(spec, std::vector<float>(waveNetWeights(spec), 0.1f));
}

// Applies one edit to a private copy and returns the text. The default model is built anew for
// each call, so edits do not pile up between rows.
std::string edited(const std::function<void(nlohmann::json&)>& edit, nlohmann::json j = goodWaveNet())
{
    edit(j);
    return j.dump();
}

TEST(Loader, RefusesEachBadFileByName)
{
    using K = nam::LoadErrorKind;
    // The explicit reference return type is needed: with plain `auto` the lambda would return a
    // copy, and edits would never reach the document.
    auto layer = [](nlohmann::json& j) -> nlohmann::json& { return j["config"]["layers"][0]; };
    const std::vector<BadFile> rows {
        { "empty text", [] { return std::string(); }, K::notJson },
        { "cut JSON", [] { return goodWaveNet().dump().substr(0, 50); }, K::notJson },
        { "a list at the root", [] { return std::string("[1, 2]"); }, K::notJson },
        { "no version", [] { return edited([](auto& j) { j.erase("version"); }); }, K::missingKey },
        { "no weights", [] { return edited([](auto& j) { j.erase("weights"); }); }, K::missingKey },
        { "no config", [] { return edited([](auto& j) { j.erase("config"); }); }, K::missingKey },
        { "no architecture", [] { return edited([](auto& j) { j.erase("architecture"); }); }, K::missingKey },
        { "no layers", [] { return edited([](auto& j) { j["config"].erase("layers"); }); }, K::missingKey },
        { "no dilations", [&] { return edited([&](auto& j) { layer(j).erase("dilations"); }); }, K::missingKey },
        { "no hidden size", [] { return edited([](auto& j) { j["config"].erase("hidden_size"); }, lstmJson(1, 2, std::vector<float>(lstmWeights(1, 2)))); }, K::missingKey },
        { "version 0.6.0", [] { return edited([](auto& j) { j["version"] = "0.6.0"; }); }, K::unsupportedVersion },
        { "version 0.5", [] { return edited([](auto& j) { j["version"] = "0.5"; }); }, K::unsupportedVersion },
        { "version 0.5.x1", [] { return edited([](auto& j) { j["version"] = "0.5.1a"; }); }, K::unsupportedVersion },
        { "version as a number", [] { return edited([](auto& j) { j["version"] = 0.5; }); }, K::unsupportedVersion },
        { "ConvNet", [] { return edited([](auto& j) { j["architecture"] = "ConvNet"; }); }, K::unsupportedArchitecture },
        { "an unknown architecture", [] { return edited([](auto& j) { j["architecture"] = "Transformer"; }); }, K::unsupportedArchitecture },
        { "activation Softsign", [&] { return edited([&](auto& j) { layer(j)["activation"] = "Softsign"; }); }, K::unsupportedActivation },
        { "activation in lower case", [&] { return edited([&](auto& j) { layer(j)["activation"] = "tanh"; }); }, K::unsupportedActivation },
        { "a head", [] { return edited([](auto& j) { j["config"]["head"] = nlohmann::json::object(); }); }, K::unsupportedConfig },
        { "an unknown layer key", [&] { return edited([&](auto& j) { layer(j)["groups"] = 2; }); }, K::unsupportedConfig },
        { "an unknown config key", [] { return edited([](auto& j) { j["config"]["condition_dsp"] = 1; }); }, K::unsupportedConfig },
        { "a condition of two", [&] { return edited([&](auto& j) { layer(j)["condition_size"] = 2; }); }, K::unsupportedConfig },
        { "a stereo input", [&] { return edited([&](auto& j) { layer(j)["input_size"] = 2; }); }, K::unsupportedConfig },
        { "a head of two at the end", [&] { return edited([&](auto& j) { layer(j)["head_size"] = 2; }); }, K::unsupportedConfig },
        { "arrays that do not chain", [] {
             // The first array hands on a head of 3 while the next has 4 channels. The weights are
             // counted from this same spec, so the mismatch between arrays is the fault and not
             // the length of the list.
             std::vector<ArraySpec> s { { 1, 1, 3, 2, 2, { 1 }, "Tanh", false, false }, { 2, 1, 1, 4, 2, { 1 }, "Tanh", false, false } };
             return waveNetJson(s, std::vector<float>(waveNetWeights(s))).dump();
         }, K::unsupportedConfig },
        { "an LSTM with two inputs", [] { return edited([](auto& j) { j["config"]["input_size"] = 2; }, lstmJson(1, 2, std::vector<float>(lstmWeights(1, 2)))); }, K::unsupportedConfig },
        { "a weight too few", [] { return edited([](auto& j) { j["weights"].erase(j["weights"].size() - 1); }); }, K::weightCount },
        { "a weight too many", [] { return edited([](auto& j) { j["weights"].push_back(0.5); }); }, K::weightCount },
        { "an LSTM weight too few", [] { return lstmJson(1, 3, std::vector<float>(lstmWeights(1, 3) - 1)).dump(); }, K::weightCount },
        { "a Linear weight too many", [] { return linearJson(4, false, std::vector<float>(5)).dump(); }, K::weightCount },
        { "channels 0", [&] { return edited([&](auto& j) { layer(j)["channels"] = 0; }); }, K::badSize },
        { "kernel -1", [&] { return edited([&](auto& j) { layer(j)["kernel_size"] = -1; }); }, K::badSize },
        { "dilation 0", [&] { return edited([&](auto& j) { layer(j)["dilations"] = { 1, 0 }; }); }, K::badSize },
        { "no dilation at all", [&] { return edited([&](auto& j) { layer(j)["dilations"] = nlohmann::json::array(); }); }, K::badSize },
        { "no layer array", [] { return edited([](auto& j) { j["config"]["layers"] = nlohmann::json::array(); }); }, K::badSize },
        { "receptive field 0", [] { return linearJson(0, true, { 1.0f }).dump(); }, K::badSize },
        { "an LSTM of no layers", [] { return edited([](auto& j) { j["config"]["num_layers"] = 0; }, lstmJson(1, 2, std::vector<float>(lstmWeights(1, 2)))); }, K::badSize },
        { "channels as text", [&] { return edited([&](auto& j) { layer(j)["channels"] = "16"; }); }, K::badValue },
        { "channels 2.5", [&] { return edited([&](auto& j) { layer(j)["channels"] = 2.5; }); }, K::badValue },
        { "gated as a number", [&] { return edited([&](auto& j) { layer(j)["gated"] = 0; }); }, K::badValue },
        { "sample rate as text", [] { return edited([](auto& j) { j["sample_rate"] = "48k"; }); }, K::badValue },
        { "a weight as text", [] { return edited([](auto& j) { j["weights"][3] = "0.1"; }); }, K::badValue },
        { "a weight beyond float", [] { return edited([](auto& j) { j["weights"][3] = 1e39; }); }, K::badValue },
        { "weights not a list", [] { return edited([](auto& j) { j["weights"] = 5; }); }, K::badValue },
        { "config not an object", [] { return edited([](auto& j) { j["config"] = nlohmann::json::array(); }); }, K::badValue },
        { "a huge dilation", [&] { return edited([&](auto& j) { layer(j)["dilations"] = { 1, 1 << 20 }; }); }, K::stateTooLarge },
        { "huge channels", [&] { return edited([&](auto& j) { layer(j)["channels"] = 1 << 30; }); }, K::stateTooLarge },
        { "channels beyond 64 bits", [&] { return edited([&](auto& j) { layer(j)["channels"] = 18446744073709551615ull; }); }, K::stateTooLarge },
        { "state beyond the limit", [&] {
             return edited([&](auto& j) {
                 // Each layer would keep 63 * 65536 past frames of 1024 channels, about 4.2
                 // billion values, and there are 100 layers. The weights still fit the small
                 // model, so this row also requires the state limit to be judged before the weight
                 // count.
                 layer(j)["channels"] = 1024;
                 layer(j)["kernel_size"] = 64;
                 layer(j)["dilations"] = std::vector<int>(100, 65536);
             });
         }, K::stateTooLarge },
        { "an LSTM of huge width", [] { return edited([](auto& j) { j["config"]["hidden_size"] = 100000; }, lstmJson(1, 2, std::vector<float>(lstmWeights(1, 2)))); }, K::stateTooLarge },
    };
    for (const auto& row : rows) {
        // A LoadError must carry the kind the row names. Another standard exception, such as one
        // escaping from the JSON library, is a failure even though the file was not loaded.
        try {
            nam::loadDsp(row.text());
            ADD_FAILURE() << row.name << ": loaded";
        } catch (const nam::LoadError& e) {
            EXPECT_EQ(e.kind(), row.kind) << row.name << ": " << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << row.name << ": " << e.what();
        }
    }
}

TEST(Loader, RefusesMissingFoldersAndOversizeFilesBeforeReading)
{
    vxtest::TempDir dir;
    auto kindOf = [](const std::filesystem::path& p) {
        try {
            nam::get_dsp(p);
        } catch (const nam::LoadError& e) {
            return e.kind();
        }
        // Reached when the file loads. None of the three checks below expects badValue, so an
        // unexpected load shows up as a mismatch.
        return nam::LoadErrorKind::badValue;
    };
    EXPECT_EQ(kindOf(dir.path() / "none.nam"), nam::LoadErrorKind::missingFile);
    EXPECT_EQ(kindOf(dir.path()), nam::LoadErrorKind::isFolder);
    const auto big = dir.path() / "big.nam";
    { std::ofstream(big) << "{"; }
    // One byte is written and the file is then stretched to one past the cap. Its content is not
    // valid JSON either, so getting tooLarge and not notJson shows that the size is judged first.
    std::filesystem::resize_file(big, nam::kMaxModelFileBytes + 1);
    EXPECT_EQ(kindOf(big), nam::LoadErrorKind::tooLarge);
    const auto good = dir.path() / "good.nam";
    writeText(good, goodWaveNet().dump());
    EXPECT_NE(nam::get_dsp(good), nullptr);
}

// Hostile model files up to the 32 MiB cap, read from disk as the conversion reads them: each is
// refused by name or loaded within the bounds of a file read.
TEST(Loader, AnyFileUpToTheCapIsRefusedOrLoadedWithinBounds)
{
    using K = nam::LoadErrorKind;
    constexpr size_t kCap = nam::kMaxModelFileBytes;
    // A good model whose "metadata" holds `item` repeated until the file reaches the cap.
    auto filled = [](const std::string& item) {
        // Drops the closing brace of the good model, opens a metadata list in its place and closes
        // both at the end.
        const std::string model = goodWaveNet().dump();
        std::string s = model.substr(0, model.size() - 1) + ",\"metadata\":[";
        s.reserve(kCap);
        // The 2 keeps room for the closing "]}", so the result never passes the cap. With the
        // two-byte item "0," the list grows to more than 16 million elements.
        while (s.size() + item.size() + 2 <= kCap)
            s += item;
        // A trailing comma would be a syntax error, and the file would be refused as broken JSON
        // instead of for its number of elements.
        if (s.back() == ',')
            s.pop_back();
        return s + "]}";
    };
    auto withMetadata = [](const nlohmann::json& metadata) {
        auto j = goodWaveNet();
        j["metadata"] = metadata;
        return j.dump();
    };
    // Wraps the number 1 in `depth` lists. The root object counts as one level more, so 63 lists
    // make 64 levels, the deepest that loads, and 64 lists make 65.
    auto nestedLists = [](int depth) {
        nlohmann::json v = 1;
        for (int i = 0; i < depth; ++i)
            v = nlohmann::json::array({ v });
        return v;
    };
    // Weights as a model trainer writes them: doubles with 17 significant digits.
    auto withWeights = [](size_t count) {
        std::string text = goodWaveNet().dump();
        std::string weights = "\"weights\":[";
        // The longest number here takes 24 characters with its comma, as in values below 0.0001
        // written with an exponent. A million weights thus stay under 24 million bytes, below the
        // cap, and must be refused for their number and not for the file's size.
        weights.reserve(count * 24);
        char number[32];
        for (size_t i = 0; i < count; ++i) {
            std::snprintf(number, sizeof number, "%.17g,", -0.0123456789 * double(i % 997 + 1) / 997.0);
            weights += number;
        }
        // Turns the last comma into the closing bracket, which needs a count of at least one.
        weights.back() = ']';
        const auto at = text.find("\"weights\":[");
        // The weights are a flat list, so the first closing bracket after the key is the end of
        // the list. The replacement covers the key and both brackets.
        const auto end = text.find(']', at);
        return text.replace(at, end - at + 1, weights);
    };
    struct Row {
        const char* name;
        std::function<std::string()> text;
        std::optional<K> kind; // none: it loads
    };
    const std::vector<Row> rows {
        { "32 MiB of [", [] { return std::string(kCap, '['); }, K::tooComplex },
        { "metadata nested to 64 levels in all", [&] { return withMetadata(nestedLists(63)); }, std::nullopt },
        { "metadata nested to 65 levels in all", [&] { return withMetadata(nestedLists(64)); }, K::tooComplex },
        { "a list of zeros to the cap", [&] { return filled("0,"); }, K::tooComplex },
        { "a list of empty objects to the cap", [&] { return filled("{},"); }, K::tooComplex },
        { "a list of short texts to the cap", [&] { return filled("\"abcdefghijklmnopq\","); }, K::tooComplex },
        { "half a million weights", [&] { return withWeights(500000); }, K::weightCount },
        { "a million weights", [&] { return withWeights(1000000); }, K::tooComplex },
        { "a text of 32 MiB", [&] { return withMetadata(std::string(kCap - 2000, 'x')); }, K::tooComplex },
        { "a number of 32 MiB", [] { return "{\"version\": " + std::string(kCap - 20, '7') + "}"; }, K::tooComplex },
        { "32 MiB of white space before the model", [] {
              // Spaces before a valid model, adding up to exactly the cap. The text is legal JSON
              // and its size is allowed, so the refusal has to come from the limits on reading.
              const std::string model = goodWaveNet().dump();
              return std::string(kCap - model.size(), ' ') + model;
          }, K::tooComplex },
        { "one byte past the cap", [] {
              // The model without its last brace, then spaces, then the brace: (n - 1) + (cap - n
              // + 1) + 1 = cap + 1. It is valid JSON, so the one extra byte is the only reason to
              // refuse it.
              const std::string model = goodWaveNet().dump();
              return model.substr(0, model.size() - 1) + std::string(kCap - model.size() + 1, ' ') + "}";
          }, K::tooLarge },
    };
    vxtest::TempDir dir;
    const auto path = dir.path() / "hostile.nam";
    for (const auto& row : rows) {
        writeText(path, row.text());
        // Checks the test's own file: it may reach the cap but not pass it, except for the row
        // that expects tooLarge, which gets one byte more. Otherwise a row could be refused for
        // its size without testing its own limit.
        ASSERT_LE(std::filesystem::file_size(path), kCap + (row.kind == K::tooLarge ? 1 : 0)) << row.name;
        std::optional<K> kind;
        std::string what;
        // The text is built and written before this point, so the measurement covers the loading
        // alone. `kind` stays empty when the model loads, which is what a row with no kind
        // expects.
        const auto cost = vxtest::measureFileCost([&] {
            try {
                nam::get_dsp(path);
            } catch (const nam::LoadError& e) {
                kind = e.kind();
                what = e.what();
            }
        });
        EXPECT_EQ(kind, row.kind) << row.name << ": " << what;
        EXPECT_FILE_COST_BOUNDED(cost) << row.name;
    }
    // After all the refusals an ordinary model must still load from the same path, so a refused
    // file leaves nothing behind that blocks the next one.
    writeText(path, goodWaveNet().dump());
    EXPECT_NE(nam::get_dsp(path), nullptr);
}

} // namespace
