// The wireless-driver transfer against the emulated wireless module, tick by tick.
#include "VXWirelessTransfer.h"

#include "VXBoot.h"
#include "VXFirmware.h"

#include "support/EmulatedBootloader.h"
#include "support/FirmwareBuilder.h"

#include <gtest/gtest.h>

#include <deque>
#include <tuple>

namespace {

using Bytes = std::vector<uint8_t>;
using Progress = std::tuple<int, int, int>;
using Outcome = VXWirelessTransfer::Outcome;

// Frames go out through the real framing; the link decodes them on its own, reassembles each
// packet and gives it to the emulated module, whose answers come back on the next pump.
struct FakeLink : VXWirelessLink
{
    // Not owned, and used as soon as a packet is complete, so it must be set before the first
    // message is sent. Rig does this in its constructor.
    vxtest::EmulatedWirelessReceiver* module = nullptr;
    std::vector<Progress> progressEvents;
    std::vector<std::string> logs;
    std::deque<std::pair<int, int>> answers; // code, status
    std::vector<int32_t> packets; // addresses of completed packets, in order
    int frames = 0;
    Bytes packet;

    // Takes one frame from the message per call. A packet of several frames therefore needs
    // several calls, and its parts are gathered in packet between them.
    uint16_t sendMessage(VXMIDIMessage& m) override
    {
        uint8_t frame[vxconst::kMaxFrameBytes];
        const size_t n = m.buildNextFrame(frame);
        // Thirteen bytes come before the data and one after it, so more than 14 means that the
        // frame carries data.
        EXPECT_GT(n, 14u);
        ++frames;
        EXPECT_EQ(frame[8], 18) << "records are writes";
        // Offset and total are split into 7-bit halves, low half first. A total of 1034 arrives as
        // 10 and 8, since 8 * 128 + 10 = 1034.
        const size_t offset = size_t(frame[11]) | size_t(frame[12]) << 7;
        const size_t total = size_t(frame[9]) | size_t(frame[10]) << 7;
        if (offset == 0)
            packet.clear();
        // Holds only if frames come in order with no gap or repeat. Offset 0 has just cleared the
        // packet, so it passes too.
        EXPECT_EQ(offset, packet.size());
        // Each data byte travels as two 4-bit halves, high half first: 5 then 10 gives 0x5A. The
        // bound leaves out the closing byte of the frame.
        for (size_t i = 13; i + 1 < n; i += 2)
            packet.push_back(static_cast<uint8_t>(frame[i] << 4 | frame[i + 1]));
        if (packet.size() == total) {
            const int32_t address = int32_t(packet[0] | packet[1] << 8 | packet[2] << 16 | packet[3] << 24);
            const size_t length = size_t(packet[4] | packet[5] << 8 | packet[6] << 16 | packet[7] << 24);
            EXPECT_EQ(length, packet.size() - 8) << "records are never compressed";
            packets.push_back(address);
            // The first 8 bytes are address and length, so the module gets what follows. When it
            // gives no answer, nothing is queued and the transfer is left waiting.
            if (auto a = module->handle(address, Bytes(packet.begin() + 8, packet.end()))) {
                const uint32_t v = uint32_t(a->payload[0]) | uint32_t(a->payload[1]) << 8
                    | uint32_t(a->payload[2]) << 16 | uint32_t(a->payload[3]) << 24;
                // The answer is one little-endian number with the code in the low half and the
                // status in the high half: bytes 12, 0, 1, 0 give code 12, status 1. It is queued,
                // not delivered here, so handleACK is not entered while tick() is still sending.
                answers.emplace_back(int(v & 0xFFFF), int(v >> 16));
            }
        }
        return m.status;
    }
    void progress(int phase, int done, int total) override { progressEvents.emplace_back(phase, done, total); }
    void log(const std::string& line) override { logs.push_back(line); }
};

// One transfer against one emulated module, for table tests that need a fresh pair per row.
struct Rig
{
    vxtest::EmulatedWirelessReceiver module;
    FakeLink link;
    VXWirelessTransfer transfer { link };
    int ticks = 0;

    // The link points into this same object, so a copied Rig would still talk to the module of the
    // one it was copied from.
    Rig() { link.module = &module; }
    // The parsed image is dereferenced without a check, so the spec must describe a valid firmware
    // file.
    int queue(const vxtest::FirmwareSpec& spec) { return transfer.queue(*VXFirmwareImage::fromBytes(vxtest::buildFirmware(spec))); }
    // Ticks, with the acknowledgements arriving between ticks as from the input thread, until
    // the transfer is over.
    Outcome run(int maxTicks = 5000)
    {
        Outcome out = Outcome::Running;
        // Either a tick or an acknowledgement can end the run. If maxTicks is used up first, the
        // result is still Running, which the callers' checks on the outcome catch.
        for (ticks = 0; ticks < maxTicks && out == Outcome::Running; ++ticks) {
            out = transfer.tick();
            while (out == Outcome::Running && !link.answers.empty()) {
                const auto [code, status] = link.answers.front();
                link.answers.pop_front();
                out = transfer.handleACK(code, status);
            }
        }
        return out;
    }
};

Bytes pattern(size_t n, int seed)
{
    Bytes b(n);
    // i * 13 alone repeats every 256 bytes and would make all 1024-byte blocks equal. Adding the
    // block number makes neighbours differ: with seed 1, byte 0 is 1 and byte 1024 is 2. Swapped
    // or repeated blocks are then noticed.
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 13 + seed + (i >> 10));
    return b;
}

class Transfer : public ::testing::Test, protected Rig
{
protected:
    using Rig::queue;
    // This overload would hide the one in Rig that it calls, which is why that one is brought in
    // by the using line. Section 0 is filled as well, to show that the transfer leaves it out.
    int queue(const Bytes& boot, const Bytes& app)
    {
        vxtest::FirmwareSpec spec;
        spec.sections[0] = pattern(300, 1);
        spec.sections[4] = boot;
        spec.sections[5] = app;
        return queue(spec);
    }
};

TEST_F(Transfer, BothSectionsArriveWithProgress)
{
    const Bytes boot = pattern(3000, 5), app = pattern(100, 9);
    ASSERT_EQ(queue(boot, app), 2);
    // 3000 bytes take three blocks and 100 bytes take one. The frame count below shows that the
    // short blocks are sent at full size too.
    EXPECT_EQ(transfer.blocksTotal(), 4);
    EXPECT_EQ(run(), Outcome::Finished);

    EXPECT_TRUE(module.errors.empty()) << module.errors.front();
    EXPECT_EQ(module.sections.at(128), boot);
    EXPECT_EQ(module.sections.at(129), app);
    EXPECT_EQ(module.infoIds, (std::vector<int> { 128, 129 }));
    EXPECT_EQ(module.endRecords, 2);
    EXPECT_EQ(link.packets, (std::vector<int32_t> { 0x500000A, 0x500000C, 0x500000C, 0x500000C, 0x500000B,
                                                    0x500000A, 0x500000C, 0x500000B }));
    // Info and end records are one frame each; a 1034-byte block packet takes 6.
    EXPECT_EQ(link.frames, 2 + 2 + 4 * 6);
    EXPECT_EQ(link.progressEvents, (std::vector<Progress> { { 1, 0, 4 }, { 1, 1, 4 }, { 1, 2, 4 }, { 1, 3, 4 }, { 0, 0, 0 } }));
    EXPECT_TRUE(transfer.empty());
}

TEST_F(Transfer, SectionSizesAndBlocks)
{
    struct Case { size_t boot, app; int items; int blocks; };
    // The rows sit at the edges of the block size: 1024 bytes fit in one block, 1025 need a
    // second. With both sections empty nothing is queued, and the run still ends as Finished.
    for (const Case& c : { Case { 1024, 0, 1, 1 }, Case { 1025, 0, 1, 2 }, Case { 0, 2048, 1, 2 }, Case { 0, 0, 0, 0 } }) {
        SCOPED_TRACE(std::to_string(c.boot) + "/" + std::to_string(c.app));
        Rig rig;
        auto& m = rig.module;
        auto& t = rig.transfer;
        vxtest::FirmwareSpec spec;
        spec.sections[4] = pattern(c.boot, 1);
        spec.sections[5] = pattern(c.app, 2);
        EXPECT_EQ(rig.queue(spec), c.items);
        EXPECT_EQ(t.blocksTotal(), c.blocks);
        if (c.items == 1) {
            EXPECT_EQ(t.items().front().info[0], c.boot ? 128 : 129);
        }
        const Outcome out = rig.run(1000);
        EXPECT_EQ(out, Outcome::Finished);
        EXPECT_TRUE(m.errors.empty()) << m.errors.front();
        if (c.boot) {
            EXPECT_EQ(m.sections.at(128), spec.sections[4]);
        }
        if (c.app) {
            EXPECT_EQ(m.sections.at(129), spec.sections[5]);
        }
    }
}

TEST_F(Transfer, RefusalMidTransferEndsItCleanly)
{
    module.refuseAtBlock = 2;
    ASSERT_EQ(queue(pattern(3000, 1), pattern(500, 2)), 2);
    EXPECT_EQ(run(), Outcome::Failed);
    EXPECT_EQ(link.progressEvents.back(), (Progress { -1, 0, 0 }));
    EXPECT_TRUE(transfer.empty());
    EXPECT_FALSE(transfer.endSent());

    // A new transfer starts from a clean queue and counters.
    module = {};
    // The packet list and frame count of the link are left alone, so a check on them after this
    // point would include the failed transfer.
    link.progressEvents.clear();
    ASSERT_EQ(queue(pattern(3000, 1), pattern(500, 2)), 2);
    EXPECT_EQ(transfer.blocksTotal(), 4);
    EXPECT_EQ(transfer.blocksSent(), 0);
    EXPECT_EQ(run(), Outcome::Finished);
    EXPECT_EQ(link.progressEvents.front(), (Progress { 1, 0, 4 }));
}

TEST_F(Transfer, AcknowledgementsDriveTheSteps)
{
    // Here the test calls tick() and handleACK() itself, so the answers the module queues on the
    // link are never delivered. Codes 10, 12 and 11 acknowledge the info, block and end records,
    // matching the last digit of their addresses: A, C and B.
    ASSERT_EQ(queue(pattern(1000, 1), {}), 1);
    transfer.tick(); // info
    EXPECT_EQ(transfer.items().front().step, VXWirelessTransfer::InfoSent);
    // An end acknowledgement before the item is finished changes nothing.
    transfer.handleACK(11, 1);
    EXPECT_EQ(transfer.items().size(), 1u);
    transfer.handleACK(10, 1);
    EXPECT_EQ(transfer.items().front().step, VXWirelessTransfer::NextBlock);
    for (int i = 0; i < 6; ++i)
        transfer.tick(); // the block's six frames
    EXPECT_EQ(transfer.items().front().step, VXWirelessTransfer::BlockSent);
    // Code 12 with no block left finishes the item; the end record goes out once.
    transfer.handleACK(12, 1);
    EXPECT_TRUE(transfer.items().front().finished);
    // Drops the info and block packets so that the next check counts only what the five ticks
    // send.
    link.packets.clear();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(transfer.tick(), Outcome::Running);
    EXPECT_EQ(link.packets, (std::vector<int32_t> { 0x500000B }));
    EXPECT_TRUE(transfer.endSent());
    // The end acknowledgement removes the item but still returns Running. It is the following tick
    // that finds the queue empty, reports the end and returns Finished.
    EXPECT_EQ(transfer.handleACK(11, 1), Outcome::Running);
    EXPECT_TRUE(transfer.empty());
    EXPECT_EQ(transfer.tick(), Outcome::Finished);
    EXPECT_EQ(link.progressEvents.back(), (Progress { 0, 0, 0 }));
    // Acknowledgements after the end are ignored.
    EXPECT_EQ(transfer.handleACK(12, 2), Outcome::Running);
}

TEST_F(Transfer, UnansweredRecordsTimeOut)
{
    struct Case { const char* what; std::function<void(vxtest::EmulatedWirelessReceiver&)> setup; int infoSends; int minTicks; int maxTicks; };
    const Case cases[] = {
        { "silent to a block", [](auto& m) { m.silentAtBlock = 1; }, 1, 200, 220 },
        { "silent to the end record", [](auto& m) { m.silentToEnd = true; }, 1, 200, 220 },
        // The info is sent again after 200 ticks, three times in all, then the transfer ends.
        { "silent to the info record", [](auto& m) { m.silentToInfo = true; }, 3, 600, 610 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        c.setup(rig.module);
        vxtest::FirmwareSpec spec;
        spec.sections[4] = pattern(3000, 4);
        ASSERT_EQ(rig.queue(spec), 1);
        // The limit has to stay well above the 600 ticks of the slowest case, or run() would stop
        // early and return Running instead of Failed.
        const Outcome out = rig.run(3000);
        const int n = rig.ticks;
        auto& m = rig.module;
        auto& l = rig.link;
        auto& t = rig.transfer;
        EXPECT_EQ(out, Outcome::Failed);
        EXPECT_EQ(l.progressEvents.back(), (Progress { -1, 0, 0 }));
        EXPECT_EQ(static_cast<int>(m.infoIds.size()), c.infoSends);
        EXPECT_TRUE(t.empty());
        // Measured from the last record that went out.
        EXPECT_GE(n, c.minTicks);
        // The extra 40 covers the ticks before the last record. For 3000 bytes these are the info
        // record, three blocks of six frames and the end record, about 20 ticks at one frame per
        // tick.
        EXPECT_LE(n, c.maxTicks + 40);
        ASSERT_FALSE(l.logs.empty());
        EXPECT_NE(l.logs.back().find("no answer"), std::string::npos) << l.logs.back();
    }
}

} // namespace
