// The send queue: pacing under the virtual clock, sequence numbers, the update-mode probe, the
// replacement rule and the modes that hold the queue.
#include "DeviceRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using emu::Bytes;

// Lays out a knob write as a 2-byte slot, a 2-byte parameter and a 4-byte float. The fields are
// copied in host byte order, so the literal bytes expected elsewhere in these tests assume a
// little-endian machine: (3, 7, 0.5) gives 03 00 07 00 00 00 00 3F.
Bytes paramWrite(int16_t slot, int16_t param, float value)
{
    Bytes b(8);
    std::memcpy(b.data(), &slot, 2);
    std::memcpy(b.data() + 2, &param, 2);
    std::memcpy(b.data() + 4, &value, 4);
    return b;
}

// Returns the sequence number of a queued packet, or a refusal such as kTooLarge or -1. Zero is
// ambiguous: the first queued packet gets it, and so does the probe to 0x3800, which is not
// queued.
int32_t send(void* d, int32_t address, const Bytes& payload, int32_t type = emu::kWrite)
{
    return sendMidiMessage(d, address, payload.data(), static_cast<int32_t>(payload.size()), type);
}

using emu::noise;

struct PacingCase
{
    const char* portName;
    std::vector<size_t> payloadSizes; // sent to 0x3900, which is never compressed
    // Virtual clock times at which the peer sees each frame, counted from the sends at time 0.
    std::vector<int64_t> frameTimes;
    int64_t idleFrom; // the queue timer has stopped by then
};

class Pacing : public ::testing::TestWithParam<PacingCase> {};

// The tick is 60 for the port names with Kelvo in them and 33 for the others. Payloads of 358 and
// 0 bytes show the rhythm: 366 packet bytes are two full frames, sent at 33 and 66. The tick at 99
// only retires that packet, so the second leaves at 132 and is retired at 165, when the timer
// stops.
TEST_P(Pacing, OneFramePerTickAndOneTickToRetire)
{
    const auto& c = GetParam();
    DeviceRig rig;
    auto& peer = rig.ports->addPair(c.portName);
    std::vector<int64_t> times;
    peer.setReceiver([&](const uint8_t*, size_t) { times.push_back(rig.clock->now()); });
    void* d = rig.connect(c.portName);
    ASSERT_NE(d, nullptr);
    // All packets are queued before the clock moves, so the spacing measured comes from the queue
    // timer alone.
    for (size_t n : c.payloadSizes)
        send(d, 0x3900, noise(n));
    // Runs 200 past the expected end, so a surplus frame would still show up in times.
    rig.run(static_cast<int>(c.idleFrom) + 200);
    EXPECT_EQ(times, c.frameTimes);
    // The clock and the device each keep their own idea of whether the timer runs. Both are
    // checked, because a device that wrongly believed it was running would not restart it on the
    // next send.
    EXPECT_FALSE(rig.clock->isTimerRunning(*DeviceRig::device(d), 0));
    EXPECT_FALSE(DeviceRig::device(d)->queueTimerRunning());
}

// A packet of p bytes carries a payload of p - 8.
INSTANTIATE_TEST_SUITE_P(Queue, Pacing,
    ::testing::Values(PacingCase { "Oriska II Marun", { 0 }, { 33 }, 66 },
        PacingCase { "Oriska II Kelvo", { 0 }, { 60 }, 120 },
        PacingCase { "USB Oriska II Kelvo Port 1", { 0 }, { 60 }, 120 },
        PacingCase { "Oriska II MIDI", { 0 }, { 33 }, 66 },
        PacingCase { "Oriska II Marun", { 0, 0 }, { 33, 99 }, 132 },
        PacingCase { "Oriska II Marun", { 175 }, { 33 }, 66 }, // 183 bytes: one full frame
        PacingCase { "Oriska II Marun", { 176 }, { 33, 66 }, 99 }, // 184 bytes: two frames
        PacingCase { "Oriska II Marun", { 358, 0 }, { 33, 66, 132 }, 165 }, // 366 bytes, then 8
        PacingCase { "Oriska II Kelvo", { 176, 0 }, { 60, 120, 240 }, 300 }));

TEST(SendQueue, TimerStopsOnTheTickThatEmptiesTheQueueAndRestartsOnTheNextSend)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = rig.connect();
    auto* dev = DeviceRig::device(d);
    send(d, 0x90000, {}, emu::kRequest);
    EXPECT_EQ(rig.clock->intervalOf(*dev, 0), 33);
    rig.run(33);
    EXPECT_EQ(proc.received().size(), 1u);
    // The frame is out, but its packet stays at the head until the next tick removes it. That is
    // why the timer needs a second tick for a single frame.
    EXPECT_TRUE(dev->queueTimerRunning());
    rig.run(33);
    EXPECT_FALSE(dev->queueTimerRunning());
    EXPECT_FALSE(rig.clock->isTimerRunning(*dev, 0));
    // Sending into an empty queue starts the timer afresh, and the frame again waits one full
    // interval instead of leaving at once.
    send(d, 0x90000, {}, emu::kRequest);
    EXPECT_TRUE(rig.clock->isTimerRunning(*dev, 0));
    rig.run(33);
    EXPECT_EQ(proc.received().size(), 2u);
}

TEST(SendQueue, SequenceNumbersCountFromZeroAndTheProbeBypassesTheQueue)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = rig.connect();
    EXPECT_EQ(send(d, 0x90000, {}, emu::kRequest), 0);
    EXPECT_EQ(send(d, 0x1000000, { 0, 0, 0, 0 }, emu::kRequest), 1);
    // The probe goes out at once, outside the queue and its numbering.
    EXPECT_EQ(send(d, 0x3800, {}, emu::kWrite), 0);
    // The clock has not moved since the sends, so the two queued requests are still waiting and
    // the only message out is the probe.
    ASSERT_EQ(proc.receivedMessages().size(), 1u);
    // Checksum: bytes 1..12 add up to 484, plus one per byte gives 496 = 0x1F0, kept as F0.
    const Bytes probe { 0xF0, 0x21, 0x25, 0x7F, 0x51, 0x58, 0x01, 0x2C, 0x11, 0x00, 0x00, 0x38, 0x00, 0x0F, 0x00, 0xF7 };
    // The checksum F0 stands before the closing F7 as two nibbles, 0F and 00, because data bytes
    // inside a System Exclusive message must stay below 0x80.
    EXPECT_EQ(proc.receivedMessages()[0], probe);
    // The next number is 2, not 3: the probe used none.
    EXPECT_EQ(send(d, 0x3000001, {}, emu::kRequest), 2);
    EXPECT_EQ(DeviceRig::device(d)->queuedAddresses(), (std::vector<int32_t> { 0x90000, 0x1000000, 0x3000001 }));
}

TEST(SendQueue, FramesCarryTheExactPacket)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = rig.connect();
    send(d, 0x1040003, paramWrite(3, 7, 0.5f));
    rig.run(33);
    ASSERT_EQ(proc.receivedMessages().size(), 1u);
    // Checks the raw frame against the emulator's own encoder, and then the payload as the
    // emulator decoded it, so both the wire format and the meaning are covered.
    EXPECT_EQ(proc.receivedMessages()[0], emu::encodeFrames(0x1040003, { 3, 0, 7, 0, 0, 0, 0, 0x3F }, 18, true)[0]);
    ASSERT_EQ(proc.received().size(), 1u);
    EXPECT_EQ(proc.received()[0].payload, (Bytes { 3, 0, 7, 0, 0, 0, 0, 0x3F }));
}

TEST(SendQueue, AnOversizePacketIsRefusedAndNothingIsSent)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = rig.connect();
    // A refused packet must leave no trace in the queue, not even a part of it, which the next
    // check confirms.
    EXPECT_EQ(send(d, 0x1000001, noise(20000)), VXMIDIDevice::kTooLarge);
    EXPECT_TRUE(DeviceRig::device(d)->queuedAddresses().empty());
    // Uncompressed, the largest packet a frame can describe still goes.
    EXPECT_EQ(send(d, 0x3900, noise(16383 - 8)), 0);
    // One byte more makes 16384, which no longer fits the 14-bit length field.
    EXPECT_EQ(send(d, 0x3900, noise(16383 - 7)), VXMIDIDevice::kTooLarge);
    // 90 frames at one per tick take 2970 of these 3300.
    rig.run(33 * 100);
    // 89 full slices cover 16287 bytes and the last frame takes the remaining 96.
    ASSERT_EQ(proc.receivedMessages().size(), 90u); // 16383 bytes in slices of 183
    EXPECT_EQ(proc.received().size(), 1u);
}

TEST(SendQueue, ModesOneAndTwoHoldTheQueueWithoutStoppingTheTimer)
{
    for (int mode : { 1, 2 }) {
        DeviceRig rig;
        emu::EmulatedProcessor proc(*rig.ports);
        void* d = rig.connect();
        auto* dev = DeviceRig::device(d);
        send(d, 0x90000, {}, emu::kRequest);
        send(d, 0x3000001, {}, emu::kRequest);
        // Set before the clock first moves, so neither packet has begun to go out.
        dev->setMode(mode);
        rig.run(500);
        EXPECT_TRUE(proc.receivedMessages().empty()) << mode;
        EXPECT_EQ(dev->queuedAddresses().size(), 2u);
        // The timer keeps ticking over the held queue. Returning to mode 0 therefore needs no new
        // send to get things moving.
        EXPECT_TRUE(rig.clock->isTimerRunning(*dev, 0));
        dev->setMode(0);
        // Four ticks: send, retire, send, retire. The timer has kept its rhythm, so they fall at
        // 528, 561, 594 and 627, within the 632 reached here.
        rig.run(132);
        ASSERT_EQ(proc.received().size(), 2u);
        EXPECT_EQ(proc.received()[0].address, 0x90000);
        EXPECT_EQ(proc.received()[1].address, 0x3000001);
        EXPECT_FALSE(rig.clock->isTimerRunning(*dev, 0));
    }
}

struct Send
{
    int32_t address;
    Bytes payload;
    // Writes are the default, so the tables below mostly spell out a type only for requests, which
    // are 17.
    int32_t type = emu::kWrite;
};

struct ReplaceCase
{
    const char* name;
    std::vector<Send> sends;
    // Read before the clock moves, so it shows what the sends alone did to the queue.
    std::vector<int32_t> queueAfter; // queued addresses, head first
    std::vector<Bytes> payloadsSent; // what the processor finally gets, in order
};

// A new packet may take the place of an older one with the same address and the same target, such
// as slot and parameter, that waits behind the head. The older packet is removed and the new one
// joins the tail, so other packets can move ahead of it. The head is left alone because it may
// already be partly sent; this is why most cases queue a request first to occupy that place.
class Replacement : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replacement, OnlyTheSameTargetIsCoalesced)
{
    const auto& c = GetParam();
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = rig.connect();
    for (auto& s : c.sends)
        send(d, s.address, s.payload, s.type);
    EXPECT_EQ(DeviceRig::device(d)->queuedAddresses(), c.queueAfter);
    // Every packet in the table fits one frame and needs two ticks, 66 in all, one to send and one
    // to retire. The extra 66 leaves room for a frame too many to appear.
    rig.run(66 * static_cast<int>(c.sends.size()) + 66);
    std::vector<Bytes> got;
    for (auto& p : proc.received())
        got.push_back(p.payload);
    EXPECT_EQ(got, c.payloadsSent);
}

const Bytes H {}; // the head: an empty request that is being sent
// P37a and P37b differ only in value and so share a target. P38 changes the parameter and P47 the
// slot, which makes each a target of its own.
const Bytes P37a = paramWrite(3, 7, 0.1f), P37b = paramWrite(3, 7, 0.5f), P38 = paramWrite(3, 8, 0.5f),
            P47 = paramWrite(4, 7, 0.5f);

// Order matters as much as the target. A write may replace a waiting request, but a request must
// not remove a waiting write. A scene or patch choice standing between two equal targets keeps
// both, and a knob write between two scene choices does the same. In the AtMostOneIsReplaced case
// the scene write 2 removes 1 and then 3 removes 2, so one packet is left even though each send
// removes at most one.
INSTANTIATE_TEST_SUITE_P(Queue, Replacement,
    ::testing::Values(
        ReplaceCase { "SameKnobTwiceBehindTheHead", { { 0x90000, H, 17 }, { 0x1040003, P37a }, { 0x1040003, P37b } },
            { 0x90000, 0x1040003 }, { H, P37b } },
        ReplaceCase { "TwoParametersOfOneSlot", { { 0x90000, H, 17 }, { 0x1040003, P37a }, { 0x1040003, P38 } },
            { 0x90000, 0x1040003, 0x1040003 }, { H, P37a, P38 } },
        ReplaceCase { "OneParameterOfTwoSlots", { { 0x90000, H, 17 }, { 0x1040003, P37a }, { 0x1040003, P47 } },
            { 0x90000, 0x1040003, 0x1040003 }, { H, P37a, P47 } },
        ReplaceCase { "TwoEqBands", { { 0x90000, H, 17 }, { 0x30002, { 1, 0, 0, 0, 0, 0, 0x80, 0x3F } },
                                         { 0x30002, { 2, 0, 0, 0, 0, 0, 0x80, 0x3F } } },
            { 0x90000, 0x30002, 0x30002 },
            { H, { 1, 0, 0, 0, 0, 0, 0x80, 0x3F }, { 2, 0, 0, 0, 0, 0, 0x80, 0x3F } } },
        ReplaceCase { "TwoJacks", { { 0x90000, H, 17 }, { 0x70001, { 0, 0, 2, 0 } }, { 0x70001, { 1, 0, 2, 0 } } },
            { 0x90000, 0x70001, 0x70001 }, { H, { 0, 0, 2, 0 }, { 1, 0, 2, 0 } } },
        ReplaceCase { "TwoScenesVolume", { { 0x90000, H, 17 }, { 0x1090001, { 0, 0, 5, 0 } }, { 0x1090001, { 1, 0, 6, 0 } } },
            { 0x90000, 0x1090001, 0x1090001 }, { H, { 0, 0, 5, 0 }, { 1, 0, 6, 0 } } },
        ReplaceCase { "SameSlotModelTwice", { { 0x90000, H, 17 }, { 0x1040002, { 2, 1, 5, 0, 0, 0, 1 } },
                                                { 0x1040002, { 2, 1, 6, 0, 0, 0, 1 } } },
            { 0x90000, 0x1040002 }, { H, { 2, 1, 6, 0, 0, 0, 1 } } },
        ReplaceCase { "OnlyOnePacketQueued", { { 0x1040003, P37a }, { 0x1040003, P37b } }, { 0x1040003, 0x1040003 },
            { P37a, P37b } },
        ReplaceCase { "RequestAndWriteReplaceEachOther", { { 0x90000, H, 17 }, { 0x3000001, {}, 17 }, { 0x3000001, { 2 }, 18 } },
            { 0x90000, 0x3000001 }, { H, { 2 } } },
        // The other way a write would be lost: the processor keeps the patch it had and the
        // request reads that one.
        ReplaceCase { "ARequestDoesNotReplaceAWrite", { { 0x3000001, H, 17 }, { 0x90000, { 7, 0, 0, 0 } }, { 0x90000, {}, 17 } },
            { 0x3000001, 0x90000, 0x90000 }, { H, { 7, 0, 0, 0 }, {} } },
        ReplaceCase { "ARequestReplacesARequest", { { 0x3000001, H, 17 }, { 0x30000, {}, 17 }, { 0x30000, {}, 17 } },
            { 0x3000001, 0x30000 }, { H, {} } },
        ReplaceCase { "TheNewPacketGoesToTheTail",
            { { 0x90000, H, 17 }, { 0x3000001, { 1 } }, { 0x1090007, { 0, 0, 0, 0, 'A' } }, { 0x3000001, { 2 } } },
            { 0x90000, 0x1090007, 0x3000001 }, { H, { 0, 0, 0, 0, 'A' }, { 2 } } },
        ReplaceCase { "AtMostOneIsReplaced", { { 0x90000, H, 17 }, { 0x3000001, { 1 } }, { 0x4000003, {} , 17 },
                                                 { 0x3000001, { 2 } }, { 0x3000001, { 3 } } },
            { 0x90000, 0x4000003, 0x3000001 }, { H, {}, { 3 } } },
        // A knob turned before a scene change belongs to the old scene, one after it to the new one.
        ReplaceCase { "NotAcrossASceneChoice", { { 0x90000, H, 17 }, { 0x1040003, P37a }, { 0x3000001, { 2 } },
                                                   { 0x1040003, P37b } },
            { 0x90000, 0x1040003, 0x3000001, 0x1040003 }, { H, P37a, { 2 }, P37b } },
        ReplaceCase { "NoSceneChoiceAcrossAKnob", { { 0x90000, H, 17 }, { 0x3000001, { 1 } }, { 0x1040002, { 2, 1, 5, 0, 0, 0, 1 } },
                                                      { 0x3000001, { 2 } } },
            { 0x90000, 0x3000001, 0x1040002, 0x3000001 }, { H, { 1 }, { 2, 1, 5, 0, 0, 0, 1 }, { 2 } } },
        ReplaceCase { "NotAcrossAPatchChoice", { { 0x90000, H, 17 }, { 0x1020001, { 0, 1, 2, 0, 0, 0, 0, 3 } },
                                                   { 0x90000, { 7, 0, 0, 0 } }, { 0x1020001, { 0, 1, 2, 0, 0, 0, 0, 4 } } },
            { 0x90000, 0x1020001, 0x90000, 0x1020001 },
            { H, { 0, 1, 2, 0, 0, 0, 0, 3 }, { 7, 0, 0, 0 }, { 0, 1, 2, 0, 0, 0, 0, 4 } } },
        // A choice that changes nothing for the packets between still lets them be superseded.
        ReplaceCase { "AcrossAWriteThatCarriesItsScene", { { 0x90000, H, 17 }, { 0x1040003, P37a },
                                                             { 0x1090001, { 1, 0, 6, 0 } }, { 0x1040003, P37b } },
            { 0x90000, 0x1090001, 0x1040003 }, { H, { 1, 0, 6, 0 }, P37b } },
        ReplaceCase { "Address0x1010005IsReplaced", { { 0x90000, H, 17 }, { 0x1010005, { 1 } }, { 0x1010005, { 2 } } },
            { 0x90000, 0x1010005 }, { H, { 2 } } }),
    [](const auto& info) { return std::string(info.param.name); });

// Takes addresses whose packets must all go out, even when a later one repeats the same bytes.
class NeverReplaced : public ::testing::TestWithParam<int32_t> {};

TEST_P(NeverReplaced, BothPacketsGoOut)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = rig.connect();
    // Occupies the head, so that the next two packets wait behind it, where replacement would
    // otherwise be possible.
    send(d, 0x90000, {}, emu::kRequest);
    send(d, GetParam(), { 0, 0, 0, 0, 1 });
    send(d, GetParam(), { 0, 0, 0, 0, 1 });
    EXPECT_EQ(DeviceRig::device(d)->queuedAddresses().size(), 3u);
    // Three packets of two ticks each need 198.
    rig.run(300);
    EXPECT_EQ(proc.received().size(), 3u);
}

// 0x1010005 is left out on purpose: the Replacement table shows that it is replaced, unlike its
// neighbours 0x1010000 to 0x1010004.
INSTANTIATE_TEST_SUITE_P(Queue, NeverReplaced,
    ::testing::Values(0x1000001, 0x1010000, 0x1010001, 0x1010002, 0x1010003, 0x1010004, 0x4000000, 0x5000001,
        0x5000004, 0x7000000));

TEST(SendQueue, UnplugDuringASendDropsThePacketAndRetiresTheDevice)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = rig.connect();
    // 508 bytes with the header, cut into 183, 183 and 142. After one tick only the first is out,
    // so the unplugging falls in the middle of the packet.
    send(d, 0x3900, noise(500)); // three frames
    send(d, 0x90000, {}, emu::kRequest);
    rig.run(33);
    EXPECT_EQ(proc.receivedMessages().size(), 1u);
    proc.unplug();
    rig.run(200); // sends fail quietly; nothing hangs
    EXPECT_EQ(proc.receivedMessages().size(), 1u);
    // One frame did arrive, but without the other two the emulator has no complete packet to
    // report.
    EXPECT_TRUE(proc.received().empty());
    EXPECT_FALSE(checkDeviceConnecting(d));
    auto posts = runtime_recorder::take();
    ASSERT_EQ(posts.size(), 1u);
    // The loss is announced once, as a message of kind 0 with -1 in item 3, and not once for each
    // failed frame or queued packet.
    EXPECT_EQ(posts[0].kind(), 0);
    EXPECT_EQ(posts[0].items[3].value.asInt32, -1);
    // The handle is gone: every later call ignores it.
    EXPECT_EQ(send(d, 0x90000, {}, emu::kRequest), -1);
    EXPECT_FALSE(checkDeviceConnecting(d));
    // Disconnecting a handle that has already been retired must do nothing. The clock then runs
    // for three more ticks, so a timer left behind by the old device would get its chance to fire.
    disConnectDevice(d);
    rig.run(100);
    // Plugged back in, it is found and connected again.
    proc.plug();
    void* again = rig.connect();
    ASSERT_NE(again, nullptr);
    // A new connection numbers its packets from zero again and carries over nothing that was
    // queued before the unplugging.
    EXPECT_EQ(send(again, 0x90000, {}, emu::kRequest), 0);
    rig.run(33);
    EXPECT_EQ(proc.received().size(), 1u);
}

TEST(SendQueue, TimerExportFiresTheQueueTickOnTheCallersThread)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = rig.connect();
    send(d, 0x90000, {}, emu::kRequest);
    // Timer 0 drives the queue. The clock stands still in this test, so the frame can only have
    // been sent inside this call; the second call retires the packet.
    timerCallback(d, 0);
    EXPECT_EQ(proc.received().size(), 1u);
    timerCallback(d, 0);
    EXPECT_TRUE(DeviceRig::device(d)->queuedAddresses().empty());
    // Nothing is checked after these calls: with the queue empty, the other timer numbers, even an
    // unknown one like 99, only have to return.
    timerCallback(d, 1);
    timerCallback(d, 2);
    timerCallback(d, 99);
}

} // namespace
