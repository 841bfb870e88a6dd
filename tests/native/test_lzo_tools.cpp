// The LZO tool exports.
#include "VXLibTools.h"
#include "VXLzo.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Exercises the LZO compress and decompress tools with round trips, size limits and malformed
// input. Both return the number of bytes produced, or -1 when they refuse. Neither is told the
// destination's size, so the tests supply buffers that are large enough and fill some with 0xEE to
// reveal unwanted writes. Empty input is valid, even with a null source, and differs from a
// refusal: it compresses to 3 bytes, which expand to 0.
TEST(LzoTools, EmptyInputCompressesToTheEndMarker)
{
    Bytes dst(100, 0xEE);
    ASSERT_EQ(toolStartCompress(nullptr, 0, dst.data()), 3);
    EXPECT_EQ(Bytes(dst.begin(), dst.begin() + 3), (Bytes { 0x11, 0x00, 0x00 }));
    Bytes out(10, 0xEE);
    EXPECT_EQ(toolStartDecompress(dst.data(), 3, out.data()), 0);
}

TEST(LzoTools, RoundTripOf40000Bytes)
{
    Bytes src(40000);
    uint32_t x = 1;
    for (size_t i = 0; i < src.size(); ++i) {
        // Unsigned wraparound keeps this sequence the same on each run. Odd thousands take its top
        // byte as noise; even thousands hold runs of 50 equal bytes.
        x = x * 1664525u + 1013904223u;
        // Mixed content: runs and noise, as patch data has.
        src[i] = (i / 1000) % 2 ? static_cast<uint8_t>(x >> 24) : static_cast<uint8_t>(i / 50);
    }
    Bytes compressed(vxlzo::worstCompressedSize(src.size()));
    const int32_t n = toolStartCompress(src.data(), static_cast<int32_t>(src.size()), compressed.data());
    ASSERT_GT(n, 0);
    Bytes out(50000);
    ASSERT_EQ(toolStartDecompress(compressed.data(), n, out.data()), 40000);
    out.resize(40000);
    EXPECT_EQ(out, src);
}

// The limit follows from the worst case, not the real result: 47100 equal bytes would compress to
// very little, but 47100 + 2943 + 67 = 50110 is over 50000.
TEST(LzoTools, InputWhoseWorstCaseExceedsTheBufferIsRefused)
{
    // 46995 + 46995/16 + 67 = 49999 fits; one more byte would not be guaranteed to.
    Bytes fits(46995, 0x42);
    Bytes dst(50000);
    EXPECT_GT(toolStartCompress(fits.data(), static_cast<int32_t>(fits.size()), dst.data()), 0);
    Bytes tooBig(47100, 0x42);
    EXPECT_EQ(toolStartCompress(tooBig.data(), static_cast<int32_t>(tooBig.size()), dst.data()), -1);
}

// A null source is refused here because the length is 5; with length 0 it is accepted.
TEST(LzoTools, BadArgumentsAreRefused)
{
    Bytes buf(100);
    EXPECT_EQ(toolStartCompress(buf.data(), -1, buf.data()), -1);
    EXPECT_EQ(toolStartCompress(nullptr, 5, buf.data()), -1);
    EXPECT_EQ(toolStartCompress(buf.data(), 5, nullptr), -1);
    EXPECT_EQ(toolStartDecompress(nullptr, 5, buf.data()), -1);
    EXPECT_EQ(toolStartDecompress(buf.data(), -3, buf.data()), -1);
    EXPECT_EQ(toolStartDecompress(buf.data(), 5, nullptr), -1);
}

// The third entry announces 0x19 - 17 = 8 literal bytes and supplies two. The 0xEE fill must
// survive in full, so a failed call may not leave partial output behind.
TEST(LzoTools, GarbageDecompressesToMinusOneAndLeavesTheDestination)
{
    const std::vector<Bytes> garbage {
        { 0xFF, 0xFF, 0xFF, 0xFF },
        { 0x11 },                   // truncated end marker
        { 0x19, 0x01, 0x02 },       // literal run longer than the input
        { 0x11, 0x00, 0x00, 0x00 }, // input not used up
        { 0x00 },
    };
    for (const auto& g : garbage) {
        Bytes out(64, 0xEE);
        EXPECT_EQ(toolStartDecompress(g.data(), static_cast<int32_t>(g.size()), out.data()), -1);
        EXPECT_EQ(out, Bytes(64, 0xEE));
    }
}

TEST(LzoTools, OutputOverTheScratchBufferIsRefused)
{
    // 60000 zero bytes compress to a few hundred bytes but expand beyond 50000. Compress them
    // with the library directly: the tool itself refuses an input this large.
    ASSERT_EQ(lzo_init(), LZO_E_OK);
    Bytes zeros(60000, 0);
    Bytes compressed(zeros.size() + zeros.size() / 16 + 67);
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    // The library returns the compressed size through n, and the calls below pass that size on as
    // their input length.
    lzo_uint n = compressed.size();
    ASSERT_EQ(lzo1x_1_compress(zeros.data(), zeros.size(), compressed.data(), &n, work.data()), LZO_E_OK);
    Bytes dst(60000, 0xEE);
    EXPECT_EQ(toolStartDecompress(compressed.data(), static_cast<int32_t>(n), dst.data()), -1);
    EXPECT_EQ(dst, Bytes(60000, 0xEE));

    // The last byte lies outside the 999 passed as the bound and acts as a sentinel.
    Bytes bounded(1000, 0xEE);
    EXPECT_EQ(vxlzo::decompress(compressed.data(), n, bounded.data(), 999), -1);
    EXPECT_EQ(bounded[999], 0xEE) << "nothing written past the bound";
}

} // namespace
