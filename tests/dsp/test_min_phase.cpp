// Minimum-phase responses checked against double-precision DFTs of known responses.
#include "DspReference.h"
#include "capture/VXKPA.h"
#include "capture/dsp/MinPhase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// |DFT| of h (zero-padded to n points), bins 0..n/2, in double precision.
std::vector<float> magnitudeOf(const std::vector<double>& h, int n)
{
    std::vector<double> re(static_cast<size_t>(n), 0.0), im(static_cast<size_t>(n), 0.0);
    std::copy(h.begin(), h.end(), re.begin());
    const auto X = dspref::directDft(re, im, false);
    std::vector<float> mag(static_cast<size_t>(n / 2 + 1));
    for (int k = 0; k <= n / 2; ++k)
        mag[k] = static_cast<float>(std::abs(X[k]));
    return mag;
}

double energy(const std::vector<float>& v)
{
    double e = 0.0;
    for (float x : v)
        e += double(x) * x;
    return e;
}

TEST(SinCosTable, LengthEightGivesTheEighthTurns)
{
    float s[8], c[8];
    computeSinCosTable(8, s, c);
    const double r = std::sqrt(0.5);
    const double es[8] = { 0, r, 1, r, 0, -r, -1, -r };
    const double ec[8] = { 1, r, 0, -r, -1, -r, 0, r };
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(s[k], es[k], 1e-6) << k;
        EXPECT_NEAR(c[k], ec[k], 1e-6) << k;
    }
}

TEST(MinPhase, FlatMagnitudeGivesTheMeanFreeImpulseOfUnitEnergy)
{
    // 256 bins, 256 samples: the correction the output-response step makes for a perfect prediction.
    std::vector<float> flat(256, 1.0f), out(256);
    VXKPA::minPhaseIR(flat.data(), 256, 256, out.data());
    EXPECT_NEAR(out[0], 0.998045, 2e-5);
    for (int n = 1; n < 256; ++n)
        ASSERT_NEAR(out[n], -0.0039139, 2e-6) << n;
    EXPECT_NEAR(energy(out), 1.0, 1e-4);
    double sum = 0.0;
    for (float v : out)
        sum += v;
    EXPECT_NEAR(sum, 0.0, 1e-4);
}

TEST(MinPhase, MaximumPhaseInputComesBackAsItsMinimumPhaseTwin)
{
    // [-0.5, 1] has its zero outside the unit circle; [1, -0.5] has the same magnitude inside.
    const int K = 65, N = 128;
    const auto mag = magnitudeOf({ -0.5, 1.0 }, N);
    std::vector<float> out(N);
    VXKPA::minPhaseIR(mag.data(), K, N, out.data());
    // Expected: the twin with its mean over N removed and its energy (1.25) restored.
    std::vector<double> twin(N, 0.0);
    twin[0] = 1.0;
    twin[1] = -0.5;
    const double mean = 0.5 / N;
    double e = 0.0;
    for (double& v : twin) {
        v -= mean;
        e += v * v;
    }
    const double g = std::sqrt(1.25 / e);
    for (int n = 0; n < N; ++n)
        EXPECT_NEAR(out[n], twin[n] * g, 1e-4) << n;
    EXPECT_NEAR(out[0], 1.0, 0.01);
    EXPECT_NEAR(out[1], -0.5, 0.01);
    EXPECT_NEAR(out[2], 0.0, 0.01);
}

TEST(MinPhase, KeepsMagnitudeAndEnergyAndFrontLoadsTheEnergy)
{
    // A mixed-phase response of 40 taps with a small DC share, analysed on 256 points.
    const int K = 129, N = 256;
    dspref::Noise noise(21);
    std::vector<double> h(40);
    double dc = 0.0;
    for (int i = 0; i < 40; ++i) {
        h[i] = noise.next() * std::exp(-0.05 * std::abs(i - 15));
        dc += h[i];
    }
    for (double& v : h)
        v -= dc / 40.0; // no DC, so removing the mean costs nothing
    const auto mag = magnitudeOf(h, N);
    std::vector<float> out(N);
    VXKPA::minPhaseIR(mag.data(), K, N, out.data());

    double eh = 0.0;
    for (double v : h)
        eh += v * v;
    EXPECT_NEAR(energy(out), eh, 1e-3 * eh);

    const auto outMag = magnitudeOf(std::vector<double>(out.begin(), out.end()), N);
    float peak = 0.0f;
    for (float m : mag)
        peak = std::max(peak, m);
    for (int k = 1; k < K; ++k)
        EXPECT_NEAR(outMag[k], mag[k], 2e-3 * peak) << k;

    // Among responses of one magnitude, the minimum-phase one has the most energy up to every
    // sample. The cepstrum on 256 points aliases the long tail that zeros near the unit circle
    // give, so the comparison stops short of the original's end.
    double partialOut = 0.0, partialH = 0.0;
    for (int n = 0; n < 32; ++n) {
        partialOut += double(out[n]) * out[n];
        partialH += h[n] * h[n];
        EXPECT_GE(partialOut, partialH - 1e-3 * eh) << n;
    }
}

TEST(MinPhase, NotchesAndZeroBinsStayFinite)
{
    std::vector<float> mag(129, 1.0f);
    mag[10] = 0.0f;
    mag[11] = 1e-9f;
    mag[0] = 0.0f;
    std::vector<float> out(128);
    VXKPA::minPhaseIR(mag.data(), 129, 128, out.data());
    for (float v : out)
        ASSERT_TRUE(std::isfinite(v));
    // All zeros: no peak to floor against, but still finite (the log guard).
    std::vector<float> zeros(129, 0.0f);
    VXKPA::minPhaseIR(zeros.data(), 129, 128, out.data());
    for (float v : out)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(MinPhase, ArgumentsOutsideTheDefinedRangeWriteNothing)
{
    std::vector<float> mag(10, 1.0f);
    struct Case {
        int K, outLength;
    };
    for (const Case c : { Case { 2, 2 }, Case { 10, 1 }, Case { 10, 19 }, Case { 0, 4 } }) {
        std::vector<float> out(32, 7.0f);
        VXKPA::minPhaseIR(mag.data(), c.K, c.outLength, out.data());
        for (float v : out)
            EXPECT_EQ(v, 7.0f) << c.K << " " << c.outLength;
    }
}

} // namespace
