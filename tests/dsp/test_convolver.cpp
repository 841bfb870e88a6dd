// The partitioned convolver against direct convolution.
#include "DspReference.h"
#include "capture/dsp/Convolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The instance is too big for comfort on a test's stack frame next to gtest's own.
std::unique_ptr<kqr_ir_instance_f32> makeConvolver()
{
    // make_unique value-initialises the object, so a plain struct starts out zeroed rather than
    // with stray pointers and flags.
    return std::make_unique<kqr_ir_instance_f32>();
}

// Filters a copy of x in place, one block per call, while the instance carries its history from
// block to block. The length of x must be a multiple of kConvBlock, or the last call would run
// past the end of the vector.
std::vector<float> runBlocks(kqr_ir_instance_f32* c, const std::vector<float>& x)
{
    std::vector<float> y(x);
    for (size_t off = 0; off < y.size(); off += kConvBlock)
        convolverProcessMono(c, y.data() + off);
    return y;
}

class ConvolverMatchesDirectConvolution : public ::testing::TestWithParam<int> {};

TEST_P(ConvolverMatchesDirectConvolution, OverFortyEightBlocksOfNoise)
{
    const int length = GetParam();
    // Seeding with the length gives each parameter its own noise, the same on each run.
    dspref::Noise noise(static_cast<uint64_t>(length));
    std::vector<float> h = noise.block(static_cast<size_t>(length));
    // A decaying response, as real ones are, plus its full-scale first tap.
    for (int i = 0; i < length; ++i)
        h[i] *= static_cast<float>(std::exp(-3.0 * i / length));
    // The longest response has 32 partitions, so 48 blocks are enough for each partition to meet
    // real input history.
    const auto x = noise.block(48 * kConvBlock);

    auto c = makeConvolver();
    ASSERT_TRUE(convolverInit(c.get(), h.data(), length));
    // Rounds up to whole partitions of 64: 64 taps give 127 / 64 = 1, 65 give 128 / 64 = 2, and
    // 2047 and 2048 both give 32.
    EXPECT_EQ(c->partitionCount, (length + 63) / 64);
    const auto y = runBlocks(c.get(), x);
    const auto ref = dspref::directConvolution(x, h);

    double energy = 0.0;
    for (float v : h)
        energy += double(v) * v;
    // Single precision with Q15 twiddles: error grows with the response's energy.
    const double tol = 4e-5 * std::sqrt(energy * 64.0) + 1e-5;
    double worst = 0.0;
    for (size_t n = 0; n < x.size(); ++n)
        worst = std::max(worst, std::abs(y[n] - ref[n]));
    EXPECT_LT(worst, tol) << "length " << length;
    convolverFree(c.get());
    // Freeing releases what the instance holds, not the instance itself, which the unique_ptr
    // still owns; its fields stay readable.
    EXPECT_EQ(c->prepared, 0);
}

// The values sit on and beside the partition edge at 64 and at the 2048-tap maximum, where a
// rounding error in the partition count would show.
INSTANTIATE_TEST_SUITE_P(ImpulseLengths, ConvolverMatchesDirectConvolution,
    ::testing::Values(1, 50, 63, 64, 65, 128, 2047, 2048));

TEST(Convolver, UnitImpulseOfAnyLengthPassesBlocksThrough)
{
    // One, two and 32 partitions, with nothing but zeros after the first tap. Output sample n must
    // match input sample n, so the block scheme may add no delay.
    for (int length : { 1, 128, 2048 }) {
        std::vector<float> h(static_cast<size_t>(length), 0.0f);
        h[0] = 1.0f;
        auto c = makeConvolver();
        ASSERT_TRUE(convolverInit(c.get(), h.data(), length));
        dspref::Noise noise(1);
        const auto x = noise.block(40 * kConvBlock);
        const auto y = runBlocks(c.get(), x);
        for (size_t n = 0; n < x.size(); ++n)
            ASSERT_NEAR(y[n], x[n], 2e-4) << "length " << length << " sample " << n;
        convolverFree(c.get());
    }
}

// Leakage of the Q15 twiddles sits near 1e-5 of the signal, so "silent" means below 1e-4.
TEST(Convolver, SixtyFiveTapsSpillOneSampleIntoTheNextBlock)
{
    std::vector<float> h(65);
    // The taps rise from 1/65 to 1, all different, so a tap at the wrong position changes the
    // result.
    for (int i = 0; i < 65; ++i)
        h[i] = static_cast<float>(i + 1) / 65.0f;
    auto c = makeConvolver();
    ASSERT_TRUE(convolverInit(c.get(), h.data(), 65));
    EXPECT_EQ(c->partitionCount, 2);
    std::vector<float> block(64, 0.0f);
    block[0] = 1.0f;
    convolverProcessMono(c.get(), block.data());
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(block[i], h[i], 1e-4) << i;
    // With silent input, anything in this block comes from the history kept by the previous call:
    // tap 64, which is 1.0, lands on sample 0.
    std::vector<float> next(64, 0.0f);
    convolverProcessMono(c.get(), next.data());
    EXPECT_NEAR(next[0], h[64], 1e-4);
    for (int i = 1; i < 64; ++i)
        EXPECT_NEAR(next[i], 0.0f, 1e-4) << i;
    convolverFree(c.get());
}

TEST(Convolver, LastTapOfAFullResponseArrivesInTheThirtySecondBlock)
{
    std::vector<float> h(2048, 0.0f);
    // 2047 = 31 * 64 + 63, the last sample of the thirty-second block. The run is one block longer
    // to show that nothing follows the last tap.
    h[2047] = 0.5f;
    auto c = makeConvolver();
    ASSERT_TRUE(convolverInit(c.get(), h.data(), 2048));
    EXPECT_EQ(c->partitionCount, 32);
    std::vector<float> x(33 * 64, 0.0f);
    x[0] = 1.0f;
    const auto y = runBlocks(c.get(), x);
    for (size_t n = 0; n < y.size(); ++n)
        EXPECT_NEAR(y[n], n == 2047 ? 0.5f : 0.0f, 1e-4) << n;
    convolverFree(c.get());
}

TEST(Convolver, ResetAndReinitRestartFromSilence)
{
    dspref::Noise noise(9);
    const auto h = noise.block(300);
    const auto x = noise.block(20 * 64);
    auto c = makeConvolver();
    ASSERT_TRUE(convolverInit(c.get(), h.data(), 300));
    const auto first = runBlocks(c.get(), x);
    convolverReset(c.get());
    // Exact equality is fair here: the same operations from the same cleared state give the same
    // floats. It also shows that a reset keeps the impulse and drops just the history.
    EXPECT_EQ(runBlocks(c.get(), x), first);

    // A new impulse drops the old tail: the next block is the new response alone.
    std::vector<float> unit(10, 0.0f);
    unit[0] = 1.0f;
    // Called without a free or a reset in between, while the instance still holds history from the
    // noise run. Were that history kept, the silent block would not come out as exact zeros.
    ASSERT_TRUE(convolverInit(c.get(), unit.data(), 10));
    std::vector<float> silence(64, 0.0f);
    convolverProcessMono(c.get(), silence.data());
    for (float v : silence)
        EXPECT_EQ(v, 0.0f);
    convolverFree(c.get());
}

TEST(Convolver, ImpulseIsCopiedSoTheCallerMayChangeIt)
{
    std::vector<float> h { 0.5f, 0.25f };
    auto c = makeConvolver();
    ASSERT_TRUE(convolverInit(c.get(), h.data(), 2));
    // Changed after init and before the first block, so a convolver that kept the caller's pointer
    // would answer with 100.
    h.assign(2, 100.0f);
    std::vector<float> block(64, 0.0f);
    block[0] = 1.0f;
    convolverProcessMono(c.get(), block.data());
    EXPECT_NEAR(block[0], 0.5f, 1e-5);
    EXPECT_NEAR(block[1], 0.25f, 1e-5);
    convolverFree(c.get());
}

TEST(Convolver, RefusesLengthsThatDoNotFitAndStaysSilent)
{
    // One tap more than the 2048 that fit, with the vector really holding 2049 values.
    std::vector<float> h(2049, 1.0f);
    for (int length : { 0, -5, 2049 }) {
        auto c = makeConvolver();
        EXPECT_FALSE(convolverInit(c.get(), h.data(), length)) << length;
        EXPECT_EQ(c->prepared, 0);
        std::vector<float> block(64, 1.0f);
        // An instance that was refused overwrites the block of ones with zeros; it does not pass
        // the input through.
        convolverProcessMono(c.get(), block.data());
        for (float v : block)
            EXPECT_EQ(v, 0.0f);
        convolverFree(c.get());
    }
    // Here the length is acceptable and the null pointer alone is the reason to refuse.
    auto c = makeConvolver();
    EXPECT_FALSE(convolverInit(c.get(), nullptr, 10));
}

TEST(Convolver, FreeTwiceAndReinitAfterFreeAreHarmless)
{
    std::vector<float> h { 1.0f, -1.0f };
    auto c = makeConvolver();
    ASSERT_TRUE(convolverInit(c.get(), h.data(), 2));
    ASSERT_TRUE(convolverInit(c.get(), h.data(), 2)); // releases the first FFT arrays
    convolverFree(c.get());
    // The second free must find nothing left to release, and the init after it must work from that
    // freed state.
    convolverFree(c.get());
    ASSERT_TRUE(convolverInit(c.get(), h.data(), 2));
    convolverFree(c.get());
}

} // namespace
