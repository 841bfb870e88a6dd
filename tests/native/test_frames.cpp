// Packets and app frames, pinned to known byte vectors.
#include "VXMIDIMessage.h"
#include "VXLzo.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds VXMIDIMessage packets, draws SysEx frames from them and compares both with byte values
// the tests spell out. A packet is a little-endian address, a little-endian length and the
// payload, which may be LZO-compressed. Each buildNextFrame call wraps up to 183 packet bytes,
// split into nibbles, in a 13-byte header and a closing F7, and returns 0 once nothing is left.
// The call advances the message, so frames must be taken in order and a message can be drained
// once, as frameAll does. The DecodeNibbles tests run the opposite way, from nibbles back to
// packet bytes.
std::vector<Bytes> frameAll(VXMIDIMessage& m)
{
    std::vector<Bytes> frames;
    uint8_t buf[vxconst::kMaxFrameBytes + 8];
    // The guard ends the loop even if buildNextFrame never returns 0. The largest packet, 16383
    // bytes, needs 90 frames of 183 bytes, so 200 rounds are enough for a valid message.
    for (int guard = 0; guard < 200; ++guard) {
        size_t n = m.buildNextFrame(buf);
        if (n == 0)
            break;
        frames.emplace_back(buf, buf + n);
    }
    return frames;
}

// An independent expansion of packet bytes into nibbles, high first.
Bytes nibbles(const Bytes& bytes)
{
    Bytes out;
    for (uint8_t b : bytes) {
        out.push_back(b >> 4);
        out.push_back(b & 0x0F);
    }
    return out;
}

// A null payload of length 0 still makes a valid packet of 8 bytes. Compression is requested, yet
// the length stays 0: an empty payload gets no LZO end marker. The frame is 13 + 2 * 8 + 1 = 30
// bytes.
TEST(Frames, EmptyRequestMatchesKnownFrame)
{
    VXMIDIMessage m(0x90000, nullptr, 0, 0x11, true);
    ASSERT_TRUE(m.isValid());
    EXPECT_EQ(m.packet, (Bytes { 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00 }));
    auto frames = frameAll(m);
    ASSERT_EQ(frames.size(), 1u);
    // Byte 7 is the nibble sum, 9 here from the one non-zero nibble. Byte 8 is the type, and bytes
    // 9 and 10 are the packet length 8 in 7-bit halves, low half first.
    const Bytes expected { 0xF0, 0x21, 0x25, 0x51, 0x58, 0x00, 0x00, 0x09, 0x11, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7 };
    ASSERT_EQ(expected.size(), 30u);
    EXPECT_EQ(frames[0], expected);
    EXPECT_EQ(m.status, VXMIDIMessage::Sent);
}

TEST(Frames, SmallWriteIsCompressedToKnownPacket)
{
    // Slot 3, parameter 7, value 0.5: LZO1X-1 stores a short input as one literal run
    // (17 + length) followed by the end marker 11 00 00.
    const Bytes payload { 0x03, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x3F };
    VXMIDIMessage m(0x1040003, payload.data(), payload.size(), 0x12, true);
    // The length field holds the compressed size, 0x0C: the run byte 0x19 (17 + 8), 8 payload
    // bytes and 3 marker bytes. With the 8 bytes before it the packet has 20, the value in byte 9
    // of the frame.
    const Bytes expectedPacket { 0x03, 0x00, 0x04, 0x01, 0x0C, 0x00, 0x00, 0x00, 0x19, 0x03, 0x00, 0x07, 0x00, 0x00,
        0x00, 0x00, 0x3F, 0x11, 0x00, 0x00 };
    EXPECT_EQ(m.packet, expectedPacket);
    auto frames = frameAll(m);
    ASSERT_EQ(frames.size(), 1u);
    Bytes expected { 0xF0, 0x21, 0x25, 0x51, 0x58, 0x00, 0x00, 0x00, 0x12, 20, 0x00, 0x00, 0x00 };
    Bytes nib = nibbles(expectedPacket);
    expected.insert(expected.end(), nib.begin(), nib.end());
    expected.push_back(0xF7);
    // The sum runs over nibbles, not packet bytes. They add up to 60 here, below 128, so the
    // modulo changes nothing in this case.
    expected[7] = static_cast<uint8_t>(std::accumulate(nib.begin(), nib.end(), 0) % 128);
    EXPECT_EQ(frames[0], expected);
}

TEST(Frames, CompressedPayloadRestoresExactly)
{
    Bytes payload(3000);
    // The values repeat every 13 bytes, so LZO has matches to find and the packet must come out
    // shorter than the payload.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>((i * 7) % 13);
    VXMIDIMessage m(0x1000001, payload.data(), payload.size(), 0x12, true);
    ASSERT_TRUE(m.isValid());
    const uint32_t len = vxGetLE32(m.packet.data() + 4);
    ASSERT_EQ(len + 8, m.packet.size());
    // Without this check a payload stored uncompressed would get as far as the decompressor and
    // fail there with a less telling message.
    ASSERT_LT(len, payload.size());
    Bytes restored(vxlzo::kScratchSize);
    int n = vxlzo::decompress(m.packet.data() + 8, len, restored.data(), restored.size());
    ASSERT_EQ(n, static_cast<int>(payload.size()));
    restored.resize(static_cast<size_t>(n));
    EXPECT_EQ(restored, payload);
}

// One packet and the frames it must be cut into; frameLengths and offsets run in parallel, one
// entry per frame.
struct SliceCase
{
    const char* name;
    int32_t address;
    size_t payloadLength;
    bool compress;
    std::vector<size_t> frameLengths;
    std::vector<std::pair<uint8_t, uint8_t>> offsets; // bytes 11 and 12 of each frame
};

class FrameSlicing : public ::testing::TestWithParam<SliceCase> { };

// Takes the expected number of frames one by one and checks the header of each. Bytes 9 and 10
// repeat the whole packet's length in every frame, while the offset in bytes 11 and 12 moves on.
// The status is Sending until the last frame has been built, then Sent.
TEST_P(FrameSlicing, SlicesAtThe183ByteBoundary)
{
    const auto& c = GetParam();
    Bytes payload(c.payloadLength, 0xA5);
    VXMIDIMessage m(c.address, payload.data(), payload.size(), 0x12, c.compress);
    ASSERT_TRUE(m.isValid());
    uint8_t buf[vxconst::kMaxFrameBytes];
    for (size_t i = 0; i < c.frameLengths.size(); ++i) {
        size_t n = m.buildNextFrame(buf);
        ASSERT_EQ(n, c.frameLengths[i]) << c.name << " frame " << i;
        EXPECT_EQ(buf[11], c.offsets[i].first);
        EXPECT_EQ(buf[12], c.offsets[i].second);
        EXPECT_EQ(buf[9], m.totalLength & 0x7F);
        EXPECT_EQ(buf[10], m.totalLength >> 7);
        EXPECT_EQ(buf[n - 1], 0xF7);
        const bool last = i + 1 == c.frameLengths.size();
        EXPECT_EQ(m.status, last ? VXMIDIMessage::Sent : VXMIDIMessage::Sending) << c.name << " frame " << i;
    }
    EXPECT_EQ(m.buildNextFrame(buf), 0u) << "a sent packet is not framed again";
}

// A full frame is 14 + 2 * 183 = 380 bytes, and one leftover byte makes a frame of 16. Offset 183
// is sent as 0x37, 0x01 (55 + 128) and offset 366 as 0x6E, 0x02 (110 + 256). The cases that have a
// payload use boot addresses, so it stays uncompressed even where compress is true and the packet
// is exactly 8 bytes longer.
INSTANTIATE_TEST_SUITE_P(Cases, FrameSlicing,
    ::testing::Values(
        SliceCase { "packet of 183 bytes", 0x3900, 175, true, { 380 }, { { 0, 0 } } },
        SliceCase { "packet of 184 bytes", 0x3900, 176, true, { 380, 16 }, { { 0, 0 }, { 0x37, 0x01 } } },
        SliceCase { "packet of 366 bytes", 0x500000C, 358, false, { 380, 380 }, { { 0, 0 }, { 0x37, 0x01 } } },
        SliceCase { "packet of 367 bytes", 0x500000D, 359, true, { 380, 380, 16 }, { { 0, 0 }, { 0x37, 0x01 }, { 0x6E, 0x02 } } },
        SliceCase { "empty payload", 0x1040003, 0, true, { 30 }, { { 0, 0 } } }),
    [](const auto& info) {
        std::string n = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so the
        // spaces are replaced.
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// Asks for compression and expects the length field to stay at 64. The second loop pins the
// neighbours just outside the ranges, such as 0x5000009 and 0x500000E.
TEST(Frames, BootAddressesAreNeverCompressed)
{
    const Bytes payload(64, 0x00); // highly compressible
    for (int32_t address : { 0x3800, 0x3900, 0x500000A, 0x500000B, 0x500000C, 0x500000D }) {
        EXPECT_TRUE(vxIsBootAddress(address));
        VXMIDIMessage m(address, payload.data(), payload.size(), 0x12, true);
        EXPECT_EQ(vxGetLE32(m.packet.data() + 4), payload.size()) << std::hex << address;
    }
    for (int32_t address : { 0x3A00, 0x5000009, 0x500000E, 0x90000 })
        EXPECT_FALSE(vxIsBootAddress(address)) << std::hex << address;
}

TEST(Frames, SumKeepsOnlyTheLowSevenBits)
{
    // Packet 00 39 00 00 | 05 00 00 00 | FF FF FF FF D0: nibbles add up to 12 + 5 + 120 + 13 = 150.
    const Bytes payload { 0xFF, 0xFF, 0xFF, 0xFF, 0xD0 };
    VXMIDIMessage m(0x3900, payload.data(), payload.size(), 0x12, false);
    uint8_t buf[vxconst::kMaxFrameBytes];
    ASSERT_EQ(m.buildNextFrame(buf), 14u + 2 * 13);
    EXPECT_EQ(buf[7], 0x16);
}

// The length travels in two 7-bit halves, so 127 * 128 + 127 = 16383 is the largest packet. The
// first payload reaches it exactly with the 8 bytes in front, and the second is one byte over.
TEST(Frames, PacketsBeyondFourteenBitsAreRefused)
{
    Bytes fits(vxconst::kMaxPacketBytes - 8, 0x11);
    VXMIDIMessage ok(0x3900, fits.data(), fits.size(), 0x12, false);
    EXPECT_TRUE(ok.isValid());
    EXPECT_EQ(ok.totalLength, 16383);

    Bytes tooLong(vxconst::kMaxPacketBytes - 7, 0x11);
    VXMIDIMessage refused(0x3900, tooLong.data(), tooLong.size(), 0x12, false);
    EXPECT_FALSE(refused.isValid());
    uint8_t buf[vxconst::kMaxFrameBytes];
    EXPECT_EQ(refused.buildNextFrame(buf), 0u) << "an oversize packet is never sent truncated";

    // Random data barely compresses: 20000 bytes cannot fit a packet even when compressed.
    Bytes noisy(20000);
    uint32_t x = 12345;
    for (auto& b : noisy) {
        x = x * 1103515245u + 12345u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods, which LZO could exploit.
        b = static_cast<uint8_t>(x >> 24);
    }
    VXMIDIMessage big(0x1000001, noisy.data(), noisy.size(), 0x12, true);
    EXPECT_FALSE(big.isValid());
}

// The 408-byte packet takes three frames of 183, 183 and 42 packet bytes, so continuation frames
// are checked as well as the first.
TEST(Frames, TypeIsCarriedInEveryFrame)
{
    Bytes payload(400, 0x5A);
    VXMIDIMessage m(0x3900, payload.data(), payload.size(), 0x11, false);
    uint8_t buf[vxconst::kMaxFrameBytes];
    while (size_t n = m.buildNextFrame(buf)) {
        ASSERT_GT(n, 13u);
        EXPECT_EQ(buf[8], 0x11);
    }
}

// Ten nibbles need five bytes. With room for four the decoder returns 0 and writes nothing, as it
// does for no input. When they fit, it returns the nibble sum modulo 128, here 68, and leaves the
// byte after the fifth alone.
TEST(DecodeNibbles, Cases)
{
    uint8_t out[8] = { 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE };
    const uint8_t nib[10] = { 0x0A, 0x0B, 0x01, 0x02, 0x0F, 0x0F, 0x00, 0x00, 0x07, 0x07 };
    EXPECT_EQ(DecodeToMIDSysEx(out, 4, nib, 10), 0) << "10 nibbles do not fit 4 bytes";
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(DecodeToMIDSysEx(out, 4, nib, 0), 0);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(DecodeToMIDSysEx(out, 5, nib, 10), (0x0A + 0x0B + 1 + 2 + 15 + 15 + 7 + 7) % 128);
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0x12);
    EXPECT_EQ(out[2], 0xFF);
    EXPECT_EQ(out[3], 0x00);
    EXPECT_EQ(out[4], 0x77);
    EXPECT_EQ(out[5], 0xEE);
}

// Puts a 508-byte packet together again from frames at offsets 0, 183 and 366. The decoder's
// return value must match byte 7 of each frame, which shows that the sum covers that frame's
// nibbles and not the whole packet.
TEST(DecodeNibbles, ReversesFraming)
{
    Bytes payload(500);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 31);
    VXMIDIMessage m(0x3900, payload.data(), payload.size(), 0x12, false);
    Bytes rebuilt(m.totalLength);
    uint8_t buf[vxconst::kMaxFrameBytes];
    while (size_t n = m.buildNextFrame(buf)) {
        const size_t offset = buf[11] | size_t(buf[12]) << 7;
        // The 13 header bytes and the closing F7 are not nibbles, so a full frame of 380 bytes
        // yields 366.
        const uint16_t count = static_cast<uint16_t>(n - 14);
        uint8_t sum = DecodeToMIDSysEx(rebuilt.data() + offset, static_cast<uint16_t>(rebuilt.size() - offset), buf + 13, count);
        EXPECT_EQ(sum, buf[7]);
    }
    EXPECT_EQ(rebuilt, m.packet);
}

} // namespace
