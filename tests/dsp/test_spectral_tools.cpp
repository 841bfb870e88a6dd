// Transfer-function estimate, Gaussian smoothing, interpolation and mel-axis smoothing.
#include "DspReference.h"
#include "capture/VXKPA.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<VXKPA> estimatorAt(float rate)
{
    auto k = std::make_unique<VXKPA>();
    EXPECT_TRUE(k->init(rate));
    return k;
}

TEST(TfEstimate, DoubledOutputGivesTwoAtEveryBinAndTheBinFrequencies)
{
    auto k = estimatorAt(48000.0f);
    dspref::Noise noise(2);
    const auto x = noise.block(30000);
    std::vector<float> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = 2.0f * x[i];
    std::vector<float> mag(1025), freq(1025);
    k->tfestimate(x.data(), y.data(), 30000, 6000, 2048, 1025, mag.data(), freq.data());
    for (int b = 0; b < 1025; ++b) {
        ASSERT_NEAR(mag[b], 2.0f, 1e-5) << b;
        ASSERT_FLOAT_EQ(freq[b], b * 48000.0f / 2048.0f) << b;
    }
}

TEST(TfEstimate, MatchesTheAnalyticResponseOfAFilter)
{
    // y = x through a 3-tap FIR; over 10 s of noise the H1 estimate approaches |H(f)|.
    auto k = estimatorAt(48000.0f);
    dspref::Noise noise(4);
    const auto x = noise.block(480000);
    const std::vector<float> h { 0.5f, 0.3f, -0.2f };
    const auto yd = dspref::directConvolution(x, h);
    const std::vector<float> y(yd.begin(), yd.end());
    std::vector<float> mag(1025), freq(1025);
    k->tfestimate(x.data(), y.data(), 480000, 6000, 2048, 1025, mag.data(), freq.data());
    for (int b = 0; b < 1025; b += 8) {
        const double w = 2.0 * M_PI * b / 2048.0;
        const std::complex<double> H = 0.5 + 0.3 * std::polar(1.0, -w) - 0.2 * std::polar(1.0, -2.0 * w);
        EXPECT_NEAR(mag[b], std::abs(H), 0.03) << b;
    }
}

TEST(TfEstimate, FirstAndLastSegmentsCoverTheEnds)
{
    // Signal of 2.2 windows with energy only at its very start or its very end: the estimate
    // exists (is 2, not 0) only if a segment starts at 0 and one ends at the last sample.
    auto k = estimatorAt(8000.0f);
    const int L = 1000, S = 2200;
    dspref::Noise noise(6);
    for (int where : { 0, S - 100 }) {
        std::vector<float> x(S, 0.0f), y(S, 0.0f);
        for (int i = where; i < where + 100; ++i) {
            x[i] = noise.next();
            y[i] = 2.0f * x[i];
        }
        std::vector<float> mag(129), freq(129);
        k->tfestimate(x.data(), y.data(), S, L, 256, 129, mag.data(), freq.data());
        EXPECT_NEAR(mag[20], 2.0f, 1e-3) << where;
    }
    // One window exactly: one segment, the estimate of that segment.
    std::vector<float> x = noise.block(L), y(L);
    for (int i = 0; i < L; ++i)
        y[i] = -3.0f * x[i];
    std::vector<float> mag(129), freq(129);
    k->tfestimate(x.data(), y.data(), L, L, 256, 129, mag.data(), freq.data());
    EXPECT_NEAR(mag[40], 3.0f, 1e-4);
}

TEST(TfEstimate, WindowShorterThanTheTransformIsZeroPadded)
{
    // L = 200 on a 256-point transform: the segment is padded, not wrapped; a 2-tap FIR's response
    // is still found (its impulse response fits well inside the window).
    auto k = estimatorAt(8000.0f);
    dspref::Noise noise(12);
    const auto x = noise.block(200000);
    const auto yd = dspref::directConvolution(x, { 1.0f, 0.5f });
    const std::vector<float> y(yd.begin(), yd.end());
    std::vector<float> mag(129), freq(129);
    k->tfestimate(x.data(), y.data(), 200000, 200, 256, 129, mag.data(), freq.data());
    for (int b = 0; b < 129; b += 4) {
        const double w = 2.0 * M_PI * b / 256.0;
        EXPECT_NEAR(mag[b], std::abs(1.0 + 0.5 * std::polar(1.0, -w)), 0.03) << b;
    }
    EXPECT_FLOAT_EQ(freq[128], 4000.0f);
}

TEST(TfEstimate, WrongBinCountOrLengthsWriteNothing)
{
    auto k = estimatorAt(48000.0f);
    std::vector<float> x(8000, 0.5f), mag(1025, 7.0f), freq(1025, 7.0f);
    k->tfestimate(x.data(), x.data(), 8000, 6000, 2048, 1024, mag.data(), freq.data());
    k->tfestimate(x.data(), x.data(), 5000, 6000, 2048, 1025, mag.data(), freq.data());
    k->tfestimate(x.data(), x.data(), 8000, 1, 2048, 1025, mag.data(), freq.data());
    for (int b = 0; b < 1025; ++b) {
        ASSERT_EQ(mag[b], 7.0f);
        ASSERT_EQ(freq[b], 7.0f);
    }
}

// The Gaussian weight of offset o for a window of `width` points (standard deviation width/5),
// written from the definition rather than from the routine's kernel layout.
double gaussian(int o, int width)
{
    const double t = o * 5.0 / width;
    return std::exp(-0.5 * t * t);
}

TEST(SmoothData, ConstantStaysConstantEndsIncluded)
{
    for (int width : { 1, 2, 5, 10, 102 }) {
        std::vector<float> src(1025, 3.25f), dst(1025);
        VXKPA::smoothdata(src.data(), dst.data(), 1025, width);
        for (int i = 0; i < 1025; ++i)
            ASSERT_NEAR(dst[i], 3.25f, 1e-5) << "width " << width << " at " << i;
    }
}

TEST(SmoothData, SpikeGivesTheNormalisedGaussianCutAtTheEnds)
{
    struct Case {
        int width, lo, hi; // offsets the window covers
    };
    for (const Case c : { Case { 5, -2, 2 }, Case { 4, -2, 1 }, Case { 9, -4, 4 } }) {
        double sum = 0.0;
        for (int o = c.lo; o <= c.hi; ++o)
            sum += gaussian(o, c.width);
        // Interior spike at 50: output at 50 + d holds the weight of offset -d.
        std::vector<float> src(100, 0.0f), dst(100);
        src[50] = 1.0f;
        VXKPA::smoothdata(src.data(), dst.data(), 100, c.width);
        for (int d = -6; d <= 6; ++d) {
            const int o = -d;
            const double expected = (o >= c.lo && o <= c.hi) ? gaussian(o, c.width) / sum : 0.0;
            EXPECT_NEAR(dst[50 + d], expected, 1e-6) << "width " << c.width << " d " << d;
        }
    }
    // Spike at the first sample, width 5: at 0 the window is offsets 0..2, renormalised.
    std::vector<float> src(20, 0.0f), dst(20);
    src[0] = 1.0f;
    VXKPA::smoothdata(src.data(), dst.data(), 20, 5);
    const double w0 = gaussian(0, 5), w1 = gaussian(1, 5), w2 = gaussian(2, 5);
    EXPECT_NEAR(dst[0], w0 / (w0 + w1 + w2), 1e-6);
    EXPECT_NEAR(dst[1], w1 / (w1 + w0 + w1 + w2), 1e-6);
}

TEST(SmoothData, WidthOneCopiesAndWidthZeroIsTreatedAsOne)
{
    dspref::Noise noise(8);
    const auto src = noise.block(50);
    for (int width : { 1, 0 }) {
        std::vector<float> dst(50);
        VXKPA::smoothdata(src.data(), dst.data(), 50, width);
        EXPECT_EQ(dst, src) << width;
    }
}

TEST(Interp1, HitsTheTableExtrapolatesAboveAndRefusesBelow)
{
    const float x[] = { 1.0f, 2.0f, 4.0f, 8.0f };
    const float y[] = { 10.0f, 20.0f, 0.0f, 4.0f };
    const float q[] = { 1.0f, 2.0f, 4.0f, 8.0f, 3.0f, 10.0f, 0.0f, 1.5f };
    float r[8];
    VXKPA::interp1(x, 4, y, q, 8, r);
    EXPECT_NEAR(r[0], 10.0f, 1e-5);
    EXPECT_NEAR(r[1], 20.0f, 1e-5);
    EXPECT_NEAR(r[2], 0.0f, 1e-5);
    EXPECT_NEAR(r[3], 4.0f, 1e-5);
    EXPECT_NEAR(r[4], 10.0f, 1e-5);
    EXPECT_NEAR(r[5], 6.0f, 1e-5); // the last segment's line continued
    EXPECT_EQ(r[6], FLT_MAX);
    EXPECT_NEAR(r[7], 15.0f, 1e-5);
    float none[2];
    VXKPA::interp1(x, 0, y, q, 2, none);
    EXPECT_EQ(none[0], FLT_MAX);
    EXPECT_EQ(none[1], FLT_MAX);
}

// The output grid is built by repeated float addition, so it drifts by a few hundredths of a Hz.
TEST(DownSampleSmoothFreq, FlatMagnitudeStaysFlatOnTheEvenOutputGrid)
{
    std::vector<float> mag(1025, 0.37f), freq(1025);
    for (int i = 0; i < 1025; ++i)
        freq[i] = i * 48000.0f / 2048.0f;
    for (int M : { 128, 256, 1025 }) {
        std::vector<float> outMag(M), outFreq(M);
        VXKPA::downSampleSmoothFreq(mag.data(), freq.data(), 1025, M, outMag.data(), outFreq.data());
        EXPECT_EQ(outFreq[0], 0.0f);
        EXPECT_EQ(outFreq[M - 1], 24000.0f);
        for (int i = 0; i < M; ++i) {
            ASSERT_NEAR(outMag[i], 0.37f, 1e-4) << M << " " << i;
            ASSERT_NEAR(outFreq[i], i * 24000.0f / (M - 1), 0.1f) << M << " " << i;
        }
    }
}

TEST(DownSampleSmoothFreq, OneArrayMayServeAsInputAndOutputGrid)
{
    std::vector<float> mag(1025), freq(1025), copy(1025);
    for (int i = 0; i < 1025; ++i) {
        freq[i] = i * 48000.0f / 2048.0f;
        mag[i] = 1.0f + 0.5f * std::sin(i / 100.0f);
    }
    std::vector<float> separateMag(1025), separateFreq(1025), sharedMag(1025);
    VXKPA::downSampleSmoothFreq(mag.data(), freq.data(), 1025, 1025, separateMag.data(), separateFreq.data());
    VXKPA::downSampleSmoothFreq(mag.data(), freq.data(), 1025, 1025, sharedMag.data(), freq.data());
    for (int i = 0; i < 1025; ++i) {
        EXPECT_NEAR(freq[i], separateFreq[i], 0.02f);
        EXPECT_NEAR(sharedMag[i], separateMag[i], 1e-4) << i;
    }
}

TEST(DownSampleSmoothFreq, SlowTiltSurvivesSmoothingAndResampling)
{
    // A response that changes slowly in dB over frequency is kept (away from the ends, where the
    // shrinking windows of the smoothing lean inwards).
    std::vector<float> mag(1025), freq(1025);
    auto tiltDb = [](float f) { return -6.0f * f / 24000.0f; };
    for (int i = 0; i < 1025; ++i) {
        freq[i] = i * 48000.0f / 2048.0f;
        mag[i] = std::pow(10.0f, tiltDb(freq[i]) / 20.0f);
    }
    std::vector<float> outMag(128), outFreq(128);
    VXKPA::downSampleSmoothFreq(mag.data(), freq.data(), 1025, 128, outMag.data(), outFreq.data());
    for (int i = 4; i < 124; ++i)
        EXPECT_NEAR(20.0f * std::log10(outMag[i]), tiltDb(outFreq[i]), 0.05f) << i;
}

} // namespace
