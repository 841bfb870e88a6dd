// The 128-point transform against a double-precision direct DFT.
#include "DspReference.h"
#include "capture/dsp/RealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks a 128-point real transform against a double-precision direct DFT and against cases whose
// answers are known in closed form. The fixture pairs a forward and an inverse state, set up on
// construction and released on destruction, so a test only passes vectors through. Spectra are
// interleaved real and imaginary floats, 256 for all 128 bins, and the inverse returns 128 real
// samples. The table and set-up tests look at the integer sine and the bit-reversal order
// directly.
struct Fft {
    rfft_state_f32 fwd {}, inv {};
    Fft()
    {
        // EXPECT rather than ASSERT, because a constructor cannot return early; a failed set-up
        // marks the test failed but lets it run on.
        EXPECT_TRUE(arm_rfft_init_f32(&fwd, 0));
        EXPECT_TRUE(arm_rfft_init_f32(&inv, 1));
    }
    ~Fft()
    {
        rfftRelease(&fwd);
        rfftRelease(&inv);
    }
    std::vector<float> forward(const std::vector<float>& x)
    {
        std::vector<float> out(256);
        arm_rfft_f32(&fwd, x.data(), out.data());
        return out;
    }
    std::vector<float> inverse(const std::vector<float>& spectrum)
    {
        std::vector<float> out(128);
        arm_rfft_f32(&inv, spectrum.data(), out.data());
        return out;
    }
};

TEST(RealFft, SineTableIsTheQ15SineWithItsFixedEntries)
{
    EXPECT_EQ(g_nSinTable[0], 0);
    EXPECT_EQ(g_nSinTable[1], 402);
    EXPECT_EQ(g_nSinTable[128], 32767);
    EXPECT_EQ(g_nSinTable[256], 0);
    EXPECT_EQ(g_nSinTable[384], -32768);
    EXPECT_EQ(g_nSinTable[512], 0);
    EXPECT_EQ(g_nSinTable[513], 402);
    for (int k = 0; k < 512; ++k) {
        // The peak would round to 32768, one more than a signed 16-bit value holds, so it is
        // stored as 32767 and checked above. The trough at 384 fits as -32768 and stays in the
        // loop.
        if (k == 128)
            continue;
        EXPECT_EQ(g_nSinTable[k], static_cast<int>(std::lround(32768.0 * std::sin(2.0 * M_PI * k / 512.0)))) << k;
    }
}

TEST(RealFft, InitFillsBitReversalAndLengths)
{
    rfft_state_f32 s {};
    ASSERT_TRUE(arm_rfft_init_f32(&s, 0));
    EXPECT_EQ(s.fftLen, 128);
    EXPECT_EQ(s.passCount, 7);
    EXPECT_EQ(s.wrapperLen, 128);
    // Indices with their seven bits reversed: 1 (0000001) becomes 64 (1000000), 3 becomes 96.
    const int expected[] = { 0, 64, 32, 96, 16, 80, 48, 112 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s.bitRev[i], expected[i]);
    EXPECT_EQ(s.bitRev[127], 127);
    // A quarter turn of 128 points is not exactly 1: it carries the table's clipped peak.
    EXPECT_FLOAT_EQ(s.twiddle[32], 32767.0f / 32768.0f);
    rfftRelease(&s);
    rfftRelease(&s); // a second release is harmless
}

TEST(RealFft, ImpulseGivesOneInEveryBin)
{
    Fft f;
    std::vector<float> x(128, 0.0f);
    x[0] = 1.0f;
    const auto X = f.forward(x);
    for (int k = 0; k < 128; ++k) {
        EXPECT_FLOAT_EQ(X[2 * k], 1.0f) << k;
        EXPECT_FLOAT_EQ(X[2 * k + 1], 0.0f) << k;
    }
}

TEST(RealFft, ConstantGoesToBinZeroOnly)
{
    Fft f;
    const auto X = f.forward(std::vector<float>(128, 0.25f));
    // The forward transform is unscaled: 128 samples of 0.25 add up to 32.
    EXPECT_NEAR(X[0], 32.0f, 1e-5);
    EXPECT_NEAR(X[1], 0.0f, 1e-6);
    for (int k = 1; k < 128; ++k) {
        EXPECT_NEAR(X[2 * k], 0.0f, 1e-5) << k;
        EXPECT_NEAR(X[2 * k + 1], 0.0f, 1e-5) << k;
    }
}

TEST(RealFft, ForwardMatchesDirectDftForManySignals)
{
    Fft f;
    dspref::Noise noise(7);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<float> x = noise.block(128);
        if (trial == 1) // a pure tone at an off-bin frequency
            for (int n = 0; n < 128; ++n)
                x[n] = static_cast<float>(std::cos(2.0 * M_PI * 10.3 * n / 128.0));
        const auto X = f.forward(x);
        const auto ref = dspref::directDft(std::vector<double>(x.begin(), x.end()), std::vector<double>(128, 0.0), false);
        for (int k = 0; k < 128; ++k) {
            EXPECT_NEAR(X[2 * k], ref[k].real(), 1e-3) << "trial " << trial << " bin " << k;
            EXPECT_NEAR(X[2 * k + 1], ref[k].imag(), 1e-3) << "trial " << trial << " bin " << k;
        }
        // Bins 65..127 mirror bins 63..1.
        for (int k = 1; k < 64; ++k) {
            // Bins 0 and 64 are their own mirrors, so k runs from 1 to 63. Real parts must match
            // exactly, while imaginary parts change sign and are allowed rounding.
            EXPECT_EQ(X[2 * (128 - k)], X[2 * k]);
            EXPECT_NEAR(X[2 * (128 - k) + 1], -X[2 * k + 1], 1e-4);
        }
    }
}

TEST(RealFft, InverseMatchesDirectInverseDftOfAComplexSpectrum)
{
    Fft f;
    dspref::Noise noise(11);
    // Not conjugate-symmetric: the imaginary part of the result is dropped, the real part is exact.
    const auto spectrum = noise.block(256);
    const auto x = f.inverse(spectrum);
    std::vector<double> re(128), im(128);
    for (int k = 0; k < 128; ++k) {
        re[k] = spectrum[2 * k];
        im[k] = spectrum[2 * k + 1];
    }
    const auto ref = dspref::directDft(re, im, true);
    for (int n = 0; n < 128; ++n)
        EXPECT_NEAR(x[n], ref[n].real(), 2e-5) << n;
}

TEST(RealFft, RoundTripReturnsTheInput)
{
    Fft f;
    dspref::Noise noise(3);
    for (int trial = 0; trial < 20; ++trial) {
        const auto x = noise.block(128);
        auto X = f.forward(x);
        // The inverse must carry the 1/128 factor, since the forward applies none.
        const auto y = f.inverse(X);
        for (int n = 0; n < 128; ++n)
            EXPECT_NEAR(y[n], x[n], 2e-4) << n;
    }
}

TEST(RealFft, SourceAndDestinationMayBeTheSameArray)
{
    Fft f;
    dspref::Noise noise(5);
    const auto x = noise.block(128);
    const auto X = f.forward(x);
    // Sized for the spectrum, not the signal: the forward reads 128 floats but writes 256.
    std::vector<float> inPlace(256, 0.0f);
    std::copy(x.begin(), x.end(), inPlace.begin());
    arm_rfft_f32(&f.fwd, inPlace.data(), inPlace.data());
    EXPECT_EQ(inPlace, X);
    arm_rfft_f32(&f.inv, inPlace.data(), inPlace.data());
    // Only the first 128 floats are samples after the inverse. X was kept in its own array, so it
    // still holds the spectrum for the separate-array run.
    EXPECT_EQ(std::vector<float>(inPlace.begin(), inPlace.begin() + 128), f.inverse(X));
}

} // namespace
