// The receive path: frames from the emulated processor reassembled, checked, decompressed and
// posted as kind-1 messages, with lost, repeated, reordered and corrupted frames.
#include "DeviceRig.h"

#include <gtest/gtest.h>

namespace {

using emu::Bytes;

Bytes noise(size_t n)
{
    return emu::noise(n, 7);
}

// Connects one device to an emulated processor before each test, so a body starts with a live
// handle in d. If the connection fails, the fatal assertion in SetUp keeps the test body from
// running on a null handle.
struct Rx : ::testing::Test
{
    DeviceRig rig;
    // Built from rig.ports, so it has to stay declared after rig: members are constructed in
    // declaration order and destroyed in reverse.
    emu::EmulatedProcessor proc { *rig.ports };
    void* d = nullptr;

    void SetUp() override
    {
        d = rig.connect();
        ASSERT_NE(d, nullptr);
    }
    // Lets the rig settle before reading the recorder. Tests that check for silence rely on this
    // too, since an empty result taken earlier could just mean the frames were still under way.
    std::vector<PostedMessage> received()
    {
        rig.settle();
        return runtime_recorder::take();
    }
    VXMIDIDevice* dev() { return DeviceRig::device(d); }
    // Hands bytes straight to the device's input handler under its own input identifier. The
    // emulator is bypassed, so its faults and compression setting play no part and a test can
    // shape each frame itself.
    void inject(const Bytes& msg) { dev()->handleIncomingMidiMessage(dev()->inputIdentifier(), msg.data(), msg.size()); }
};

TEST_F(Rx, AnEmptyPacketCompletesAtOnce)
{
    proc.sendPacket(0x5000012, {});
    auto got = received();
    ASSERT_EQ(got.size(), 1u);
    // Item 3 of a posted message carries the address and item 6, checked in other tests, the frame
    // type.
    EXPECT_EQ(got[0].items[3].value.asInt32, 0x5000012);
    EXPECT_EQ(got[0].items[4].value.asInt64, 0); // no bytes, no buffer
    EXPECT_EQ(got[0].items[5].value.asInt32, 0);
}

TEST_F(Rx, ACompressedMultiFramePacketIsPassedUpOnceWhole)
{
    // Uncompressed, 1000 payload bytes and the 8-byte header would make 1008 bytes, six frames of
    // at most 183. One message equal to the whole payload shows that the frames are joined and
    // decompressed before anything is posted.
    const Bytes payload = noise(1000);
    proc.sendPacket(0x1000000, payload, emu::kWrite);
    auto got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].items[3].value.asInt32, 0x1000000);
    EXPECT_EQ(got[0].items[6].value.asInt32, emu::kWrite);
    EXPECT_EQ(got[0].bytes, payload);
}

TEST_F(Rx, WithCompressionOffThePayloadIsPassedUpAsItCame)
{
    // Device and emulator hold separate compression settings, and both have to change. With the
    // device still expecting compressed data, a plain payload would be treated as a broken stream
    // and dropped.
    setDeviceCompress(d, 0);
    proc.setCompress(false);
    const Bytes payload { 1, 2, 3, 4, 5 };
    proc.sendPacket(0x3000005, payload);
    auto got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, payload);
}

struct FaultCase
{
    const char* name;
    emu::Faults faults; // frame numbers: 0..2 the three frames of the first packet, 3 the next packet
    // Speaks only for the first packet. The second one is expected in every case, because a
    // damaged record must not cost the packet after it.
    bool firstArrives;
};

class RxFaults : public Rx, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RxFaults, ThreeFramePacketThenAnother)
{
    const auto& c = GetParam();
    proc.setFaults(c.faults);
    proc.setCompress(false);
    setDeviceCompress(d, 0);
    // With the 8-byte header this makes 394 bytes, cut into 183, 183 and 28. Compression has to be
    // off, or the frame count, and with it the fault numbering, would depend on how well the data
    // packs.
    const Bytes big = noise(183 * 2 + 20); // 3 frames
    proc.sendPacket(0x4000003, big);
    proc.sendPacket(0x3000001, { 1, 0, 0, 0 });
    auto got = received();
    std::vector<int32_t> addresses;
    for (auto& m : got)
        addresses.push_back(m.items[3].value.asInt32);
    if (c.firstArrives) {
        ASSERT_EQ(addresses, (std::vector<int32_t> { 0x4000003, 0x3000001 }));
        EXPECT_EQ(got[0].bytes, big);
    } else {
        ASSERT_EQ(addresses, (std::vector<int32_t> { 0x3000001 }));
    }
    // got cannot be empty here: both branches above assert an address list that ends with the
    // second packet.
    EXPECT_EQ(got.back().bytes, (Bytes { 1, 0, 0, 0 }));
}

// One kind of fault on the given frames.
emu::Faults faults(std::set<int> emu::Faults::*kind, std::set<int> frames)
{
    emu::Faults f;
    // The pointer to member picks which set of frame numbers is filled; the other kinds of fault
    // stay empty.
    f.*kind = std::move(frames);
    return f;
}
auto drop = [](std::set<int> s) { return faults(&emu::Faults::drop, std::move(s)); };
auto dup = [](std::set<int> s) { return faults(&emu::Faults::duplicate, std::move(s)); };
auto corrupt = [](std::set<int> s) { return faults(&emu::Faults::corruptSum, std::move(s)); };
auto hold = [](std::set<int> s) { return faults(&emu::Faults::holdUntilNext, std::move(s)); };

// Repeated frames are harmless, but a gap or a swap loses the packet. Holding frame 0 delivers 1,
// 0, 2: frame 1 has no record to join, and after frame 0 the offset jumps from 183 to 366. A wrong
// checksum does not cost the packet. The names become test names, so they must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Reassembly, RxFaults,
    ::testing::Values(FaultCase { "Clean", {}, true },
        FaultCase { "FirstFrameLost", drop({ 0 }), false },
        FaultCase { "MiddleFrameLost", drop({ 1 }), false },
        FaultCase { "LastFrameLost", drop({ 2 }), false },
        FaultCase { "MiddleFrameTwice", dup({ 1 }), true },
        FaultCase { "LastFrameTwice", dup({ 2 }), true },
        FaultCase { "FirstFrameTwice", dup({ 0 }), true },
        FaultCase { "SecondBeforeFirst", hold({ 0 }), false },
        FaultCase { "ThirdBeforeSecond", hold({ 1 }), false },
        FaultCase { "BadSumStillUsed", corrupt({ 0, 1, 2 }), true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rx, ANewFirstFrameDropsTheRecordUnderWay)
{
    proc.setCompress(false);
    setDeviceCompress(d, 0);
    // 308 bytes with the header, so two frames. Sending only the first leaves a record open when
    // the next packet starts.
    auto first = emu::encodeFrames(0x4000003, noise(300), emu::kWrite, false);
    proc.sendFrame(first[0]);
    proc.sendPacket(0x3000001, { 9 });
    proc.sendFrame(first[1]); // belongs to the dropped record
    auto got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].items[3].value.asInt32, 0x3000001);
}

TEST_F(Rx, ARecordAnnouncingMoreThanAFrameCanDescribeIsDropped)
{
    // The length field says 16376 payload bytes: 16384 packet bytes, one more than 14 bits hold.
    Bytes header { 0x03, 0x00, 0x00, 0x01, 0xF8, 0x3F, 0x00, 0x00 };
    inject(emu::frameSlice(header, emu::kWrite, 0x3FFF, 0));
    // Offsets 8, 191 and 374 carry straight on from the 8 header bytes, so no gap in the sequence
    // can be the reason for the drop.
    for (uint16_t off = 8; off < 8 + 183 * 3; off += 183)
        inject(emu::frameSlice(noise(183), emu::kWrite, 0x3FFF, off));
    EXPECT_TRUE(received().empty());
    // A record just inside the limit is still taken.
    setDeviceCompress(d, 0);
    Bytes ok = emu::packetBytes(0x3000005, noise(16375), false);
    ASSERT_EQ(ok.size(), 16383u);
    // 16383 bytes make 89 full slices and a last one of 96, which is why the slice length is
    // capped by what remains.
    for (size_t off = 0; off < ok.size(); off += 183) {
        const size_t n = std::min<size_t>(183, ok.size() - off);
        inject(emu::frameSlice(Bytes(ok.begin() + long(off), ok.begin() + long(off + n)), emu::kWrite, 16383,
            static_cast<uint16_t>(off)));
    }
    auto got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes.size(), 16375u);
}

TEST_F(Rx, AStreamThatWouldDecompressBeyondTheBoundIsDropped)
{
    // The bound applies to the decompressed size, not to what travels in the frames. The two sizes
    // bracket it: 50000 bytes pass and 60000 do not. The second packet also shows that a drop
    // leaves the device able to receive.
    proc.sendPacket(0x1000000, Bytes(60000, 0)); // compresses to a few hundred bytes
    EXPECT_TRUE(received().empty());
    proc.sendPacket(0x1000000, Bytes(50000, 0));
    auto got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, Bytes(50000, 0));
}

TEST_F(Rx, MalformedCompressedDataIsDropped)
{
    // The device still has compression on. The 48 bytes fit one complete frame, so reassembly
    // succeeds and it is the decompression that rejects the packet.
    Bytes packet = emu::packetBytes(0x1000000, noise(40), false); // not LZO at all
    inject(emu::frameSlice(packet, emu::kWrite, static_cast<uint16_t>(packet.size()), 0));
    EXPECT_TRUE(received().empty());
}

TEST_F(Rx, BootDataFramesArePassedUpUndecoded)
{
    const Bytes frame = emu::bootDataFrame(0x3800, { 0x12, 0x34 }, true);
    proc.sendFrame(frame);
    auto got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].items[3].value.asInt32, 0x3800);
    EXPECT_EQ(got[0].items[6].value.asInt32, 18);
    // The first 13 bytes and the closing one are cut off; what lies between is handed over exactly
    // as it stood in the frame.
    EXPECT_EQ(got[0].bytes, Bytes(frame.begin() + 13, frame.end() - 1)); // s - 14 bytes
    EXPECT_EQ(got[0].bytes.size(), frame.size() - 14);
}

TEST_F(Rx, AcknowledgementsOfBootAddressesNeverReachTheApp)
{
    proc.setCompress(false);
    proc.sendPacket(0x500000A, { 0x0A, 0x00, 0x01, 0x00 });
    EXPECT_TRUE(received().empty());
}

TEST_F(Rx, InBootLoaderModeAppFramesAreNotPassedUp)
{
    // The same packet is sent in both modes, so the mode alone decides. The single message at the
    // end also shows that the first packet was discarded, not kept back until the mode changed.
    dev()->setMode(2);
    proc.sendPacket(0x3000001, { 1 });
    EXPECT_TRUE(received().empty());
    dev()->setMode(1);
    proc.sendPacket(0x3000001, { 1 });
    EXPECT_EQ(received().size(), 1u);
}

TEST_F(Rx, OnlyTheDevicesOwnInputAndKnownHeadersCount)
{
    // A valid frame, so the unknown input name is the only reason for the device to ignore it. The
    // injected messages after it use the right input and fail on their content instead.
    const Bytes frame = emu::encodeFrames(0x3000001, { 1 }, emu::kWrite, true)[0];
    dev()->handleIncomingMidiMessage("some other input", frame.data(), frame.size());
    inject({ 0x90, 0x40, 0x7F }); // a note
    inject({ 0xF0, 0x43, 0x10, 0x00, 0xF7 }); // another maker's System Exclusive
    Bytes shortFrame(frame.begin(), frame.begin() + 13);
    inject(shortFrame);
    inject({ 0xF0, 0x21, 0x25, 0x51, 0x58, 0x00, 0x00, 0x00, 0x12, 0x08, 0x00, 0x05, 0x00, 0x01, 0x02, 0xF7 }); // no record
    EXPECT_TRUE(received().empty());
}

// Stands outside the Rx fixture because that one has already connected the default product in
// SetUp.
TEST(RxProducts, OtherProductsArePassedUpUnparsedAsAddressZero)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = rig.connect("Oriska II Marun", "12");
    ASSERT_NE(d, nullptr);
    const Bytes frame = emu::encodeFrames(0x3000001, { 1 }, emu::kWrite, true)[0];
    proc.sendFrame(frame);
    rig.settle();
    auto got = runtime_recorder::take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].items[3].value.asInt32, 0);
    EXPECT_EQ(got[0].items[6].value.asInt32, 0);
    // Only the final byte is removed. As nothing is parsed, address and type are reported as zero
    // although the frame carries both.
    EXPECT_EQ(got[0].bytes, Bytes(frame.begin(), frame.end() - 1));
}

TEST(RxProducts, EditsRoundTripThroughTheEmulator)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    proc.setCannedAnswer(0x90000, { 0x05, 0x00 });
    void* d = rig.connect();
    sendMidiMessage(d, 0x90000, nullptr, 0, emu::kRequest);
    // Little-endian fields: slot 3, parameter 7 and the float 0.5, whose bytes are 00 00 00 3F.
    const Bytes write { 3, 0, 7, 0, 0, 0, 0, 0x3F };
    sendMidiMessage(d, 0x1040003, write.data(), 8, emu::kWrite);
    // Enough for both packets: with a tick of 33 they leave at 33 and 99, and the queue is empty
    // at 132.
    rig.run(200);
    rig.settle();
    auto got = runtime_recorder::take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].items[3].value.asInt32, 0x90000);
    EXPECT_EQ(got[0].bytes, (Bytes { 5, 0 }));
    // The emulator answers a write by sending it back, so the second message repeats the address
    // and bytes just written.
    EXPECT_EQ(got[1].items[3].value.asInt32, 0x1040003);
    EXPECT_EQ(got[1].bytes, write);
}

} // namespace
