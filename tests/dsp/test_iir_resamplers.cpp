// The two-times allpass resamplers: constants, branch split, and half-band behaviour measured
// with a double-precision DFT of the output.
#include "DspReference.h"
#include "capture/dsp/IIRResamplers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Row {
    bool up;
    int row;
    int count() const { return up ? VX_NUM_STAGES_UP_IIR[row] : VX_NUM_STAGES_DOWN_IIR[row]; }
    const float* coeffs() const { return up ? VX_COEFFS_UP_IIR + row * kUpRowWidth : VX_COEFFS_DOWN_IIR + row * kDownRowWidth; }
};

// Amplitude of the component at `cycles` cycles per `n` samples, by a direct double DFT bin.
double amplitudeAt(const std::vector<float>& x, size_t start, size_t n, double cycles)
{
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * cycles * static_cast<double>(i) / static_cast<double>(n);
        re += x[start + i] * std::cos(a);
        im -= x[start + i] * std::sin(a);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(n);
}

TEST(IirResamplers, TablesHoldTheDesignedRows)
{
    EXPECT_EQ((std::vector<int>(VX_NUM_STAGES_UP_IIR, VX_NUM_STAGES_UP_IIR + 4)), (std::vector<int> { 7, 5, 4, 4 }));
    EXPECT_EQ((std::vector<int>(VX_NUM_STAGES_DOWN_IIR, VX_NUM_STAGES_DOWN_IIR + 4)), (std::vector<int> { 6, 4, 3, 3 }));
    EXPECT_EQ(VX_COEFFS_UP_IIR[0], 0.045728147f);
    EXPECT_EQ(VX_COEFFS_UP_IIR[6], 0.80378085f);
    EXPECT_EQ(VX_COEFFS_UP_IIR[7], 0.05423078f);
    EXPECT_EQ(VX_COEFFS_UP_IIR[12], 0.0f);
    EXPECT_EQ(VX_COEFFS_DOWN_IIR[5], 0.9142937f);
    EXPECT_EQ(VX_COEFFS_DOWN_IIR[6], 0.07076595f);
    EXPECT_EQ(VX_COEFFS_DOWN_IIR[9], 0.81731737f);
}

TEST(IirResamplers, ConstantSettlesToTheSameConstant)
{
    const Row rows[] = { { true, 0 }, { true, 1 }, { true, 2 }, { false, 0 }, { false, 1 }, { false, 2 } };
    for (const Row& r : rows) {
        float state[8] = {};
        float delayed = 0.0f;
        std::vector<float> in(4000, 0.7f), out(8000);
        if (r.up) {
            _VX_IIRUpX2(in.data(), 4000, out.data(), r.count(), r.coeffs(), state);
            EXPECT_NEAR(out[7998], 0.7f, 1e-5) << "up row " << r.row;
            EXPECT_NEAR(out[7999], 0.7f, 1e-5) << "up row " << r.row;
        } else {
            _VX_IIRDownX2(in.data(), out.data(), 2000, r.count(), r.coeffs(), state, &delayed);
            EXPECT_NEAR(out[1999], 0.7f, 1e-5) << "down row " << r.row;
        }
    }
}

TEST(IirResamplers, OddCountGivesChainAOneSectionMore)
{
    // An impulse into the even phase of up row 0 meets chain A (4 sections), the odd phase
    // meets chain B (3). Each allpass section's first output sample is its coefficient, so the
    // first samples are the products of the chains' coefficients.
    float state[7] = {};
    const float x = 1.0f;
    float out[2];
    _VX_IIRUpX2(&x, 1, out, 7, VX_COEFFS_UP_IIR, state);
    const float* c = VX_COEFFS_UP_IIR;
    EXPECT_FLOAT_EQ(out[0], c[0] * c[1] * c[2] * c[3]);
    EXPECT_FLOAT_EQ(out[1], c[4] * c[5] * c[6]);
}

TEST(IirResamplers, DoublingPassesLowTonesAndSuppressesTheirImage)
{
    // A tone at 1/48 of the low rate: after doubling it sits at 1/96 of the high rate; its image
    // at (1/2 - 1/96) of the high rate must be far below.
    const int n = 9600;
    std::vector<float> in(n), out(2 * n);
    for (int i = 0; i < n; ++i)
        in[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * i / 48.0));
    float state[7] = {};
    _VX_IIRUpX2(in.data(), n, out.data(), 7, VX_COEFFS_UP_IIR, state);
    const size_t start = 2 * n - 9600; // settled part, a whole number of periods
    EXPECT_NEAR(amplitudeAt(out, start, 9600, 100.0), 0.5, 0.005);
    EXPECT_LT(amplitudeAt(out, start, 9600, 4700.0), 0.5 * 1e-4); // below -80 dB
}

TEST(IirResamplers, HalvingRemovesWhatWouldAlias)
{
    // A tone at 0.45 of the high rate would fold to 0.05 of the low rate; the half-band filter
    // keeps it far below a passband tone of the same level.
    const int n = 19200;
    for (double cycles : { 0.45, 0.02 }) {
        std::vector<float> in(n), out(n / 2);
        for (int i = 0; i < n; ++i)
            in[i] = static_cast<float>(std::sin(2.0 * M_PI * cycles * i));
        float state[6] = {};
        float delayed = 0.0f;
        _VX_IIRDownX2(in.data(), out.data(), n / 2, 6, VX_COEFFS_DOWN_IIR, state, &delayed);
        const double lowCycles = cycles < 0.25 ? 2.0 * cycles : 1.0 - 2.0 * cycles;
        const double a = amplitudeAt(out, 4800, 4800, lowCycles * 4800.0);
        if (cycles < 0.25)
            EXPECT_NEAR(a, 1.0, 0.01);
        else
            EXPECT_LT(a, 1e-3) << "aliased tone at " << a;
    }
}

TEST(IirResamplers, FourTimesChainReturnsALowToneAtUnitGain)
{
    // Up row 0, up row 1, down row 1, down row 0, one sample at a time as the capture model runs.
    float upState[14] = {}, downState[12] = {};
    float delayed0 = 0.0f, delayed1 = 0.0f;
    const int n = 9600;
    std::vector<float> out(n);
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(0.8 * std::sin(2.0 * M_PI * i / 96.0));
        float two[2], four[4], back[2];
        _VX_IIRUpX2(&x, 1, two, 7, VX_COEFFS_UP_IIR, upState);
        _VX_IIRUpX2(two, 2, four, 5, VX_COEFFS_UP_IIR + 7, upState + 7);
        _VX_IIRDownX2(four, back, 2, 4, VX_COEFFS_DOWN_IIR + 6, downState + 6, &delayed1);
        _VX_IIRDownX2(back, &out[i], 1, 6, VX_COEFFS_DOWN_IIR, downState, &delayed0);
    }
    EXPECT_NEAR(amplitudeAt(out, 4800, 4800, 50.0), 0.8, 0.005);
}

} // namespace
