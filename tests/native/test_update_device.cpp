// Firmware update and wireless-driver transfer through the C interface, against the emulated
// processor on loopback ports, under the virtual clock.
#include "DeviceRig.h"
#include "VXBoot.h"

#include "support/EmulatedBootloader.h"
#include "support/FileCost.h"
#include "support/FirmwareBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <tuple>

namespace {

using emu::Bytes;
using Progress = std::tuple<int, int, int, int>; // phase, done, total, source

// The result is whatever sendMidiMessage returns. The tests below get 0 for a packet sent with
// nothing waiting and 1 for the next one while the first still waits. An empty payload passes size
// 0, and its data pointer may be null.
int32_t send(void* d, int32_t address, const Bytes& payload, int32_t type = emu::kWrite)
{
    return sendMidiMessage(d, address, payload.data(), static_cast<int32_t>(payload.size()), type);
}

// Keeps the posts of kind 2 and reads phase, done, total and source from items 3 to 6. Other kinds
// are dropped here, so a test that wants them has to take the recorder's posts itself before
// tick() or collect() runs.
std::vector<Progress> progressOf(const std::vector<PostedMessage>& posts)
{
    std::vector<Progress> out;
    for (const auto& p : posts) {
        if (p.kind() != 2)
            continue;
        out.emplace_back(p.items[3].value.asInt32, p.items[4].value.asInt32, p.items[5].value.asInt32,
                         p.items[6].value.asInt32);
    }
    return out;
}

// The scale applies to the first four sections, which a firmware update sends in 256-byte blocks.
// At scale 1 they need 4 + 9 + 3 + 1 = 17 blocks, the total most update tests expect. Sections 4
// and 5 are the wireless driver and keep their size: 3000 and 1500 bytes make 3 + 2 = 5 blocks of
// 1024.
vxtest::FirmwareSpec spec(size_t scale = 1)
{
    vxtest::FirmwareSpec s;
    const size_t sizes[6] = { 1000 * scale, 2049 * scale, 517 * scale, 256 * scale, 3000, 1500 };
    // A different seed per section makes the contents differ, so a section delivered to the wrong
    // place shows up in the comparison.
    for (size_t i = 0; i < 6; ++i)
        s.sections[i] = emu::noise(sizes[i], static_cast<uint32_t>(i + 1));
    return s;
}

// Holds one connected device and the emulated processor it talks to. Tests start work through the
// C interface, move time with tick(), and then compare the collected progress with what the
// processor recorded.
class Update : public ::testing::Test
{
protected:
    DeviceRig rig;
    // Built on the rig's ports, so it must stay declared after the rig: members are constructed in
    // this order and destroyed in reverse.
    emu::EmulatedProcessor proc { *rig.ports };
    vxtest::TempDir dir;
    void* d = nullptr;
    // The object behind the handle d. Tests use it to read state the C interface does not return:
    // mode() is 0 in normal running, 1 during a wireless transfer and 2 during a firmware update.
    VXMIDIDevice* dev = nullptr;
    // Grows across ticks until a test clears it. Clear it before a second run, or ended() finds
    // the end of the first run and tickUntilEnded() returns without a single tick.
    std::vector<Progress> progress;

    void SetUp() override
    {
        d = rig.connect();
        ASSERT_NE(d, nullptr);
        dev = DeviceRig::device(d);
        ASSERT_EQ(deviceProcessCallback(d, &DeviceRig::onProcess), 0);
        const std::string json = vxtest::UnlockRecipe::sample().json();
        // The JSON is captured by value because the lambda outlives SetUp(). Parsing it from
        // memory keeps the tests independent of any settings file; the one test about the file
        // installs its own source.
        dev->setUnlockSource([json](std::string*) { return vxboot::VXUnlockSettings::parse(json); });
    }

    // Files with the same name replace each other, so a test that needs several at once has to
    // name them. The file stays on disk after the returned string is gone.
    std::string write(const vxtest::FirmwareSpec& s, const std::string& name = "fw.bin")
    {
        const std::string path = dir.file(name);
        vxtest::writeFile(path, vxtest::buildFirmware(s));
        return path;
    }

    // One tick of the 33 ms timers, then everything the two sides have to say to each other.
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            rig.clock->advance(33);
            rig.settle();
        }
        collect();
    }
    void collect()
    {
        for (auto& p : progressOf(runtime_recorder::take()))
            progress.push_back(p);
    }
    // Any phase other than 1 counts as an end, so success (0) and failure (-1) both stop the wait.
    // Callers must still check which one came.
    bool ended(int source) const
    {
        for (const auto& p : progress)
            if (std::get<3>(p) == source && std::get<0>(p) != 1)
                return true;
        return false;
    }
    // Reaching maxTicks is not reported here; the checks after the call have to notice it. The
    // default of 3000 ticks is 99 seconds of virtual time.
    void tickUntilEnded(int source, int maxTicks = 3000)
    {
        for (int i = 0; i < maxTicks && !ended(source); ++i)
            tick();
    }
    // Matches the two fixed bytes after the first one and then the command byte. The size test
    // comes first so that the indexing stays inside short messages.
    int messagesWithCommand(uint8_t command) const
    {
        int n = 0;
        for (const auto& m : proc.receivedMessages())
            n += m.size() >= 5 && m[1] == 0x7E && m[2] == 0x56 && m[3] == command;
        return n;
    }
};

TEST_F(Update, ProbeAnswerThenAFullUpdateThenTheQueueResumes)
{
    proc.setUpdateMode(true);
    EXPECT_EQ(send(d, 0x3800, {}, emu::kRequest), 0);
    rig.settle();
    // Taken directly rather than through collect(), which would throw away this post of kind 1.
    auto posts = runtime_recorder::take();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].kind(), 1);
    EXPECT_EQ(posts[0].items[3].value.asInt32, 0x3800) << "the update-mode answer reaches the app";

    // The four update sections come to 275000 + 563475 + 142175 + 70400 = 1051050 bytes.
    const auto s = spec(275); // a firmware file of a little over 1 MiB
    ASSERT_EQ(deviceStartUpdate(d, write(s).c_str()), 0);
    EXPECT_EQ(dev->mode(), 2);
    // Ordinary packets wait while the boot-loader is spoken to.
    EXPECT_EQ(send(d, 0x90000, {}, emu::kRequest), 0);
    EXPECT_EQ(send(d, 0x1000000, { 1, 0, 0, 0 }, emu::kRequest), 1);

    tickUntilEnded(2); // how long this takes is measured in bench_files

    proc.withBootloader([&](vxtest::EmulatedBootloader& b) {
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(b.errors.empty()) << b.errors.front();
        EXPECT_EQ(b.sections.at(0), s.sections[0]);
        // Position in the file and location on the processor differ: file sections 0, 2, 3 and 1
        // land at locations 0, 1, 2 and 16. The locations checked below also show that the two
        // wireless sections are not sent by a firmware update.
        EXPECT_EQ(b.sections.at(1), s.sections[2]);
        EXPECT_EQ(b.sections.at(2), s.sections[3]);
        EXPECT_EQ(b.sections.at(16), s.sections[1]);
        EXPECT_EQ(b.locations, (std::vector<int> { 0, 1, 2, 16 }));
        EXPECT_EQ(b.versionChecks, std::vector<std::string>(4, "V127"));
        EXPECT_TRUE(b.unlocked);
        EXPECT_TRUE(b.jumped);
    });
    EXPECT_EQ(rig.clock->pausedMs(), 4 * 30);
    int total = 0;
    // Rounds up, because a partly filled last block is still sent. At scale 275 the sections need
    // 1075 + 2202 + 556 + 275 = 4108 blocks.
    for (size_t i = 0; i < 4; ++i)
        total += static_cast<int>((s.sections[i].size() + 255) / 256);
    ASSERT_GT(total, 4000);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), (Progress { 0, total, total, 2 }));
    int last = -1;
    // Leaves out the last entry, the end report checked above. Starting from -1, the done counts
    // must run 0, 1, 2 and so on; a gap or a repeated block breaks the chain.
    for (size_t i = 0; i + 1 < progress.size(); ++i) {
        EXPECT_EQ(std::get<0>(progress[i]), 1);
        EXPECT_EQ(std::get<1>(progress[i]), last + 1);
        last = std::get<1>(progress[i]);
    }
    EXPECT_EQ(dev->mode(), 0);

    // The processor restarts in normal mode; the waiting packets go out in order.
    proc.setUpdateMode(false);
    tick(6);
    EXPECT_FALSE(rig.clock->isTimerRunning(*dev, 2));
    const auto packets = proc.received();
    // Just the two packets held back during the update. The 0x3800 request sent at the start is
    // not among them.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].address, 0x90000);
    EXPECT_EQ(packets[1].address, 0x1000000);
}

TEST_F(Update, SilenceGivesTenQueriesAndTheFailureOnTick101)
{
    proc.setUpdateMode(true);
    emu::Faults f;
    f.silent = true;
    proc.setFaults(f);
    ASSERT_EQ(deviceStartUpdate(d, write(spec()).c_str()), 0);
    // A query goes out on ticks 0, 10, 20 up to 90, which makes ten. The update is still waiting
    // after tick 100 and gives up on the next one.
    tick(100);
    EXPECT_EQ(messagesWithCommand(0x01), 10);
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(dev->mode(), 2);
    tick();
    EXPECT_EQ(progress, (std::vector<Progress> { { -1, 0, 0, 2 } }));
    EXPECT_EQ(dev->mode(), 0);
    // The dialogue timer is checked one tick after the failure, and the unchanged query count
    // shows that nothing more was sent.
    tick();
    EXPECT_FALSE(rig.clock->isTimerRunning(*dev, 2));
    EXPECT_EQ(messagesWithCommand(0x01), 10);
}

TEST_F(Update, TheTimerExportFiresTheDialogueTimer)
{
    proc.setUpdateMode(true);
    emu::Faults f;
    f.silent = true;
    proc.setFaults(f);
    ASSERT_EQ(deviceStartUpdate(d, write(spec()).c_str()), 0);
    // Fires timer 2 by hand without moving the clock. Eleven calls cover ticks 0 to 10, which is
    // just enough for a second query.
    for (int i = 0; i < 11; ++i)
        timerCallback(d, 2);
    rig.settle();
    EXPECT_EQ(messagesWithCommand(0x01), 2) << "query ticks 0 and 10";
}

TEST_F(Update, TwoNegativeAcknowledgementsSendTheBlockThreeTimes)
{
    proc.setUpdateMode(true);
    proc.withBootloader([](vxtest::EmulatedBootloader& b) { b.nakBlock[2] = 2; });
    ASSERT_EQ(deviceStartUpdate(d, write(spec()).c_str()), 0);
    tickUntilEnded(2);
    proc.withBootloader([](vxtest::EmulatedBootloader& b) {
        EXPECT_EQ(b.blockTransmissions.at(2), 3);
        EXPECT_EQ(b.blockTransmissions.at(1), 1);
        EXPECT_TRUE(b.jumped);
    });
    // A resend reports the same done count again, so the entry for block 2 appears once per
    // transmission while the total stays 17.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), Progress { 1, 2, 17, 2 }), 3);
    EXPECT_EQ(progress.back(), (Progress { 0, 17, 17, 2 }));
}

TEST_F(Update, ABlockRefusedAgainAndAgainEndsTheUpdate)
{
    proc.setUpdateMode(true);
    // This must stay above kMaxBlockResends; otherwise the block would be accepted before the
    // update gives up.
    proc.withBootloader([](vxtest::EmulatedBootloader& b) { b.nakBlock[2] = 100; });
    ASSERT_EQ(deviceStartUpdate(d, write(spec()).c_str()), 0);
    tickUntilEnded(2);
    proc.withBootloader([](vxtest::EmulatedBootloader& b) {
        EXPECT_EQ(b.blockTransmissions.at(2), 1 + VXFirmware::kMaxBlockResends);
        EXPECT_FALSE(b.jumped);
    });
    EXPECT_EQ(progress.back(), (Progress { -1, 2, 17, 2 }));
    EXPECT_EQ(dev->mode(), 0);
}

TEST_F(Update, RejectedFilesRestoreNormalModeAndSayItFailed)
{
    const std::string good = write(spec());
    auto outside = vxtest::buildFirmware(spec());
    // The section table starts at byte 48 with 8 bytes per entry, and the size is the second half
    // of an entry: 48 + 16 + 4 = 68. The sum is renewed afterwards so that the file is refused for
    // its size and not for its sum.
    vxtest::putLE(outside, 48 + 8 * 2 + 4, 1u << 20, 4); // section 2 claims a megabyte
    vxtest::fixFirmwareSum(outside);
    vxtest::writeFile(dir.file("outside.bin"), outside);
    auto badSum = vxtest::buildFirmware(spec());
    // Byte 200 lies behind the 96-byte header, in the payload. The sum is left as it was, so it no
    // longer matches.
    badSum[200] ^= 0x01;
    vxtest::writeFile(dir.file("badsum.bin"), badSum);
    // Version numbers that are no single digit: the version check would carry bytes that are
    // no digits (80 and above would even end its message).
    auto minor10 = spec();
    minor10.minor = 10;
    auto patch80 = spec();
    patch80.patch = 80;
    auto major255 = spec();
    major255.major = 255;

    for (const std::string& path : { dir.file("missing.bin"), dir.path().string(), dir.file("badsum.bin"),
             dir.file("outside.bin"), std::string(), write(minor10, "minor10.bin"), write(patch80, "patch80.bin"),
             write(major255, "major255.bin") }) {
        SCOPED_TRACE(path);
        progress.clear();
        EXPECT_EQ(deviceStartUpdate(d, path.c_str()), -2);
        // No tick is needed, because the failure is posted before deviceStartUpdate returns.
        // Comparing the whole list also checks that it is posted once.
        collect();
        EXPECT_EQ(progress, (std::vector<Progress> { { -1, 0, 0, 2 } }));
        EXPECT_EQ(dev->mode(), 0);
    }
    // The handle is good and the path is not, so the result is -2 as for an unreadable file, and
    // not the -1 of a bad handle.
    EXPECT_EQ(deviceStartUpdate(d, nullptr), -2);
    EXPECT_EQ(dev->mode(), 0);

    // The queue is not frozen.
    EXPECT_EQ(send(d, 0x90000, {}, emu::kRequest), 0);
    tick(2);
    ASSERT_FALSE(proc.received().empty());
    EXPECT_EQ(proc.received().back().address, 0x90000);

    // A good file afterwards starts the dialogue.
    proc.setUpdateMode(true);
    // The null path and the ticks above may have left a failure in the list, which would end the
    // wait below at once.
    progress.clear();
    ASSERT_EQ(deviceStartUpdate(d, good.c_str()), 0);
    tickUntilEnded(2);
    EXPECT_EQ(std::get<0>(progress.back()), 0);
}

TEST_F(Update, ARejectedFileDuringAnUpdateEndsIt)
{
    proc.setUpdateMode(true);
    proc.withBootloader([](vxtest::EmulatedBootloader& b) { b.silentAfterBlocks = 2; });
    ASSERT_EQ(deviceStartUpdate(d, write(spec()).c_str()), 0);
    tick(3);
    EXPECT_EQ(dev->firmwareState(), VXFirmware::DataSent);
    progress.clear();
    EXPECT_EQ(deviceStartUpdate(d, dir.file("missing.bin").c_str()), -2);
    collect();
    // The end report carries the counts of the running update, 2 of 17 blocks, and not the zeros
    // of a refusal with nothing running. A failed start therefore also stops the update already
    // under way.
    EXPECT_EQ(progress, (std::vector<Progress> { { -1, 2, 17, 2 } }));
    EXPECT_EQ(dev->mode(), 0);
    EXPECT_EQ(dev->firmwareState(), VXFirmware::Idle);
}

TEST_F(Update, UnlockSettingComesFromTheNamedFile)
{
    // The setting is read from the file the README names; a missing one stops at the unlock.
    dev->setUnlockSource([](std::string* why) {
        return vxboot::VXUnlockSettings::load(vxboot::VXUnlockSettings::defaultPath(), why);
    });
    const std::string settings = dir.file("unlock.json");
    ::setenv("QX720_UNLOCK_SETTINGS", settings.c_str(), 1);
    proc.setUpdateMode(true);
    ASSERT_EQ(deviceStartUpdate(d, write(spec()).c_str()), 0);
    tickUntilEnded(2);
    // All 17 blocks were sent before the failure, so the missing setting stops the dialogue after
    // the data and before the jump.
    EXPECT_EQ(progress.back(), (Progress { -1, 17, 17, 2 }));
    proc.withBootloader([](vxtest::EmulatedBootloader& b) {
        EXPECT_EQ(b.sections.size(), 4u);
        EXPECT_FALSE(b.unlocked);
        EXPECT_FALSE(b.jumped);
    });
    EXPECT_EQ(messagesWithCommand(0x08), 0) << "no unlock reply is made up";

    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next update starts. That run succeeds without a new setUnlockSource() call, which shows
    // the setting is read again.
    std::ofstream(settings) << vxtest::UnlockRecipe::sample().json();
    progress.clear();
    ASSERT_EQ(deviceStartUpdate(d, write(spec()).c_str()), 0);
    tickUntilEnded(2);
    ::unsetenv("QX720_UNLOCK_SETTINGS");
    EXPECT_EQ(progress.back(), (Progress { 0, 17, 17, 2 }));
    proc.withBootloader([](vxtest::EmulatedBootloader& b) { EXPECT_TRUE(b.jumped); });
}

TEST_F(Update, StaleAndNullHandles)
{
    const std::string path = write(spec());
    EXPECT_EQ(deviceStartUpdate(nullptr, path.c_str()), -1);
    EXPECT_EQ(deviceStartBoot(nullptr, path.c_str()), -1);
    EXPECT_FALSE(checkDeviceNeedUpdateBoot(nullptr, path.c_str(), 66, 0, 0, 0, 66, 0, 0, 0));
    // The address of an ordinary variable stands for a handle that no connect returned. It must be
    // refused like a null one, even though the path is good.
    int notADevice = 0;
    EXPECT_EQ(deviceStartUpdate(&notADevice, path.c_str()), -1);
    EXPECT_EQ(deviceStartBoot(&notADevice, path.c_str()), -1);
    EXPECT_FALSE(checkDeviceNeedUpdateBoot(&notADevice, path.c_str(), 66, 0, 0, 0, 66, 0, 0, 0));
}

// ---- The wireless driver ----

TEST_F(Update, WirelessDriverTransferWithTheQueueHeld)
{
    const auto s = spec();
    // -4 is the result for a transfer that has started. The refusals are -1 for a bad handle or a
    // running firmware update, -2 for an unusable file and -3 for a file without wireless
    // sections.
    ASSERT_EQ(deviceStartBoot(d, write(s).c_str()), -4);
    EXPECT_EQ(dev->mode(), 1);
    EXPECT_EQ(send(d, 0x90000, {}, emu::kRequest), 0);
    EXPECT_EQ(deviceStartUpdate(d, write(s).c_str()), -1) << "no firmware update during the transfer";
    EXPECT_EQ(dev->mode(), 1);
    tickUntilEnded(1);

    proc.withWireless([&](vxtest::EmulatedWirelessReceiver& w) {
        EXPECT_TRUE(w.errors.empty()) << w.errors.front();
        EXPECT_EQ(w.sections.at(128), s.sections[4]);
        EXPECT_EQ(w.sections.at(129), s.sections[5]);
        EXPECT_EQ(w.infoIds, (std::vector<int> { 128, 129 }));
    });
    // The end report of a transfer is all zeros apart from the source, unlike a firmware update,
    // which repeats its totals.
    EXPECT_EQ(progress, (std::vector<Progress> { { 1, 0, 5, 1 }, { 1, 1, 5, 1 }, { 1, 2, 5, 1 }, { 1, 3, 5, 1 },
                                                 { 1, 4, 5, 1 }, { 0, 0, 0, 1 } }));
    EXPECT_EQ(dev->mode(), 0);
    tick(3);
    EXPECT_FALSE(rig.clock->isTimerRunning(*dev, 1));
    // The ordinary packet waited until the transfer was over.
    std::vector<int32_t> order;
    for (const auto& p : proc.received())
        order.push_back(p.address);
    // Section 128 takes an info record, three blocks and an end record (0 to 4), section 129 an
    // info record, two blocks and an end record (5 to 8). The held packet comes last, at 9.
    ASSERT_EQ(order.size(), 10u);
    EXPECT_EQ(order[4], 0x500000B);
    EXPECT_EQ(order[8], 0x500000B);
    EXPECT_EQ(order.back(), 0x90000);
}

TEST_F(Update, WirelessRefusalAndTimeOutEndTheTransfer)
{
    struct Case { const char* what; std::function<void(vxtest::EmulatedWirelessReceiver&)> fault; };
    const Case cases[] = {
        { "refused mid-transfer", [](auto& w) { w.refuseAtBlock = 2; } },
        { "silent mid-transfer", [](auto& w) { w.silentAtBlock = 2; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        proc.withWireless([&](vxtest::EmulatedWirelessReceiver& w) {
            // The reset clears the counters and the fault of the round before. It has to come
            // before the new fault is set, or it would wipe that out.
            w = {};
            c.fault(w);
        });
        progress.clear();
        ASSERT_EQ(deviceStartBoot(d, write(spec()).c_str()), -4);
        tickUntilEnded(1);
        EXPECT_EQ(progress.back(), (Progress { -1, 0, 0, 1 }));
        EXPECT_EQ(dev->mode(), 0);
        tick();
        EXPECT_FALSE(rig.clock->isTimerRunning(*dev, 1));

        // The next transfer starts from a clean queue.
        proc.withWireless([](vxtest::EmulatedWirelessReceiver& w) { w = {}; });
        progress.clear();
        ASSERT_EQ(deviceStartBoot(d, write(spec()).c_str()), -4);
        tickUntilEnded(1);
        EXPECT_EQ(progress.front(), (Progress { 1, 0, 5, 1 }));
        EXPECT_EQ(progress.back(), (Progress { 0, 0, 0, 1 }));
    }
}

TEST_F(Update, WirelessStartResults)
{
    auto none = spec();
    none.sections[4].clear();
    none.sections[5].clear();
    EXPECT_EQ(deviceStartBoot(d, write(none).c_str()), -3);
    collect();
    EXPECT_EQ(progress, (std::vector<Progress> { { -1, 0, 0, 1 } }));
    EXPECT_EQ(dev->mode(), 0);

    progress.clear();
    EXPECT_EQ(deviceStartBoot(d, dir.file("missing.bin").c_str()), -2);
    EXPECT_EQ(deviceStartBoot(d, dir.path().c_str()), -2);
    collect();
    // Both refused starts post their own failure, so two entries are expected.
    EXPECT_EQ(progress, (std::vector<Progress> { { -1, 0, 0, 1 }, { -1, 0, 0, 1 } }));
    EXPECT_EQ(dev->mode(), 0);

    // During a firmware update nothing is queued.
    proc.setUpdateMode(true);
    ASSERT_EQ(deviceStartUpdate(d, write(spec()).c_str()), 0);
    progress.clear();
    EXPECT_EQ(deviceStartBoot(d, write(spec()).c_str()), -1);
    EXPECT_EQ(dev->mode(), 2);
    tickUntilEnded(2);
    for (const auto& p : progress)
        EXPECT_EQ(std::get<3>(p), 2) << "no transfer ran";
}

TEST_F(Update, NeedUpdateBootReadsTheFile)
{
    auto s = spec();
    s.wirelessBootVersion = { 1, 2, 3 };
    s.wirelessAppVersion = { 1, 3, 0 };
    const std::string path = write(s);
    // The first group of numbers is compared with the boot version in the file and the second with
    // the app version. Here both match, 1.2.3 and 1.3.0; the next call gives 1.2.3 for the app and
    // so needs the update.
    EXPECT_FALSE(checkDeviceNeedUpdateBoot(d, path.c_str(), 3, 1, 2, 3, 3, 1, 3, 0));
    EXPECT_TRUE(checkDeviceNeedUpdateBoot(d, path.c_str(), 3, 1, 2, 3, 3, 1, 2, 3));
    EXPECT_TRUE(checkDeviceNeedUpdateBoot(d, path.c_str(), 66, 9, 9, 9, 3, 9, 9, 9));
    EXPECT_FALSE(checkDeviceNeedUpdateBoot(d, dir.file("missing.bin").c_str(), 66, 0, 0, 0, 66, 0, 0, 0));
    EXPECT_FALSE(checkDeviceNeedUpdateBoot(d, dir.path().c_str(), 66, 0, 0, 0, 66, 0, 0, 0));
    EXPECT_FALSE(checkDeviceNeedUpdateBoot(d, nullptr, 66, 0, 0, 0, 66, 0, 0, 0));
}

// The check answers "needs an update" only for a file the transfer would then take: for anything
// that is not a valid firmware image it answers no, and deviceStartBoot refuses the same file.
TEST_F(Update, NeedUpdateBootAnswersNoForAFileThatIsNoFirmwareImage)
{
    auto s = spec();
    s.wirelessBootVersion = { 1, 2, 3 };
    s.wirelessAppVersion = { 1, 3, 0 };
    const std::vector<uint8_t> good = vxtest::buildFirmware(s);
    // Works on a copy, so each row differs from the valid image by its own change alone.
    auto spoiled = [&](const std::function<void(std::vector<uint8_t>&)>& spoil) {
        auto f = good;
        spoil(f);
        return f;
    };
    struct Row
    {
        const char* what;
        std::vector<uint8_t> file;
        bool need;
    };
    // The valid image has to stay the first row. Progress is not cleared between rows, so the wait
    // at the end of the loop runs the transfer to its end just this once and returns at once for
    // the refused files.
    std::vector<Row> rows { { "the valid image", good, true } };
    for (size_t i = 0; i < 4; ++i)
        rows.push_back({ "magic byte changed", spoiled([i](auto& f) { f[i] ^= 0x20; }), false });
    rows.push_back({ "a payload byte changed", spoiled([](auto& f) { f[200] += 1; }), false });
    rows.push_back({ "the sum byte changed", spoiled([](auto& f) { f[14] += 1; }), false });
    rows.push_back({ "cut short", spoiled([](auto& f) { f.resize(f.size() - 1); }), false });
    rows.push_back({ "the header alone", spoiled([](auto& f) { f.resize(96); }), false });
    rows.push_back({ "a section beyond the end", spoiled([](auto& f) {
                         // The size field of section 5 is at 48 + 40 + 4 = 92, the last four bytes
                         // of the header. The sum is made to fit again, which leaves the size as
                         // the one thing wrong.
                         vxtest::putLE(f, 48 + 8 * 5 + 4, 1u << 20, 4);
                         vxtest::fixFirmwareSum(f);
                     }), false });
    for (const Row& row : rows) {
        const std::string path = dir.file("fw.bin");
        vxtest::writeFile(path, row.file);
        EXPECT_EQ(checkDeviceNeedUpdateBoot(d, path.c_str(), 3, 1, 2, 3, 3, 1, 2, 3), row.need) << row.what;
        EXPECT_EQ(checkDeviceNeedUpdateBoot(d, path.c_str(), 66, 9, 9, 9, 66, 9, 9, 9), row.need) << row.what;
        EXPECT_EQ(deviceStartBoot(d, path.c_str()) == -4, row.need) << row.what;
        tickUntilEnded(1);
    }

    // A file far beyond any firmware image is decided from its header.
    const std::string large = dir.file("large.bin");
    vxtest::writeFile(large, good);
    // Extends the valid image to 300 MiB without writing the added bytes, so the header is still
    // intact and the length is what no longer fits.
    ASSERT_EQ(truncate(large.c_str(), 300ll << 20), 0);
    // Starts as true so that the expected false can come only from the call.
    bool need = true;
    const auto cost = vxtest::measureFileCost([&] { need = checkDeviceNeedUpdateBoot(d, large.c_str(), 66, 9, 9, 9, 66, 9, 9, 9); });
    EXPECT_FALSE(need);
    EXPECT_FILE_COST_BOUNDED(cost);
}

} // namespace
