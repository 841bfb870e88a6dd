// The emulated processor's own codec, pinned to the same known frames as the library's, so the
// two can only agree by both being right.
#include "EmuFrameCodec.h"

#include <gtest/gtest.h>

namespace {

using emu::Bytes;

// Encoder and decoder are each held to the same literal frame. The address 0x90000 travels low
// byte first, and each byte goes out as two nibbles, high one first, so its byte 0x09 shows as 00
// 09 at positions 17 and 18.
TEST(EmulatorCodec, EmptyRequestMatchesKnownFrame)
{
    const Bytes expected { 0xF0, 0x21, 0x25, 0x51, 0x58, 0x00, 0x00, 0x09, 0x11, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7 };
    auto frames = emu::encodeFrames(0x90000, {}, 0x11, true);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], expected);
    emu::FrameDecoder dec;
    auto p = dec.feed(expected);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->address, 0x90000);
    EXPECT_EQ(p->type, 0x11);
    EXPECT_TRUE(p->payload.empty());
}

TEST(EmulatorCodec, SmallWriteCompressesToKnownPacket)
{
    const Bytes payload { 0x03, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x3F };
    // The address comes first, low byte first, then the length 0x0C, which counts the 12
    // compressed bytes that follow and not the 8 payload bytes.
    const Bytes expected { 0x03, 0x00, 0x04, 0x01, 0x0C, 0x00, 0x00, 0x00, 0x19, 0x03, 0x00, 0x07, 0x00, 0x00, 0x00,
        0x00, 0x3F, 0x11, 0x00, 0x00 };
    EXPECT_EQ(emu::packetBytes(0x1040003, payload, true), expected);
}

struct SplitCase
{
    size_t payload; // uncompressed, to 0x3900
    std::vector<size_t> frameSizes;
    // Bytes 11 and 12 of each frame: where its slice starts in the packet, as two 7-bit halves
    // with the low half first. 183 = 1 * 128 + 55 gives 0x37, 0x01.
    std::vector<std::pair<uint8_t, uint8_t>> offsets;
};

class EmulatorSplit : public ::testing::TestWithParam<SplitCase> {};

// A full frame carries 183 packet bytes as 366 nibbles plus 14 bytes of framing, 380 in all. The
// packet adds 8 bytes before the payload, so 175 bytes just fill one frame and 176 leave one byte
// over, for a second frame of 2 + 14 = 16.
TEST_P(EmulatorSplit, SlicesOf183PacketBytes)
{
    const auto& c = GetParam();
    Bytes payload(c.payload);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 31);
    auto frames = emu::encodeFrames(0x3900, payload, 0x12, true);
    ASSERT_EQ(frames.size(), c.frameSizes.size());
    emu::FrameDecoder dec;
    std::optional<emu::Packet> p;
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].size(), c.frameSizes[i]);
        EXPECT_EQ(frames[i][11], c.offsets[i].first);
        EXPECT_EQ(frames[i][12], c.offsets[i].second);
        p = dec.feed(frames[i]);
        // The packet comes out with the last frame and not before, so after the loop p holds the
        // result of the final feed.
        EXPECT_EQ(bool(p), i + 1 == frames.size());
    }
    ASSERT_TRUE(p);
    EXPECT_EQ(p->payload, payload);
}

INSTANTIATE_TEST_SUITE_P(Frames, EmulatorSplit,
    ::testing::Values(SplitCase { 175, { 380 }, { { 0, 0 } } },
        SplitCase { 176, { 380, 16 }, { { 0, 0 }, { 0x37, 0x01 } } },
        SplitCase { 358, { 380, 380 }, { { 0, 0 }, { 0x37, 0x01 } } }));

// Ten nibbles of 15 give 150 = 0x96, and keeping seven bits leaves 0x16. The type 0x12 is not part
// of the sum.
TEST(EmulatorCodec, SumKeepsTheLowSevenBits)
{
    const Bytes f = emu::frameSlice({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, 0x12, 13, 0); // nibbles add up to 150
    EXPECT_EQ(f[7], 0x16);
}

TEST(EmulatorCodec, BadSumsAreCountedAndDropped)
{
    auto f = emu::encodeFrames(0x3000001, { 1 }, 0x12, true)[0];
    // Changes the sum alone and leaves the data intact, so the frame can be refused only because
    // the two disagree.
    f[7] ^= 0x01;
    emu::FrameDecoder dec;
    EXPECT_FALSE(dec.feed(f));
    EXPECT_EQ(dec.badSums(), 1);
}

// Here the address goes high byte first, so 0x3800 reads 38 00 at bytes 11 and 12, the reverse of
// the packet header's order. Byte 8 is 0x11 for this frame and 0x12 for the one built with true.
TEST(EmulatorCodec, BootDataFrameOfTheProbe)
{
    const Bytes expected { 0xF0, 0x21, 0x25, 0x7F, 0x51, 0x58, 0x01, 0x2C, 0x11, 0x00, 0x00, 0x38, 0x00, 0x0F, 0x00, 0xF7 };
    EXPECT_EQ(emu::bootDataFrame(0x3800, {}, false), expected);
    EXPECT_TRUE(emu::isBootDataFrame(expected));
    const Bytes jump = emu::bootDataFrame(0x3A00, {}, true);
    EXPECT_EQ(jump[8], 0x12);
    EXPECT_EQ(jump.size(), 16u);
}

} // namespace
