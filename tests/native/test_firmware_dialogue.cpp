// The boot-loader dialogue against the emulated boot-loader, tick by tick.
#include "VXBoot.h"
#include "VXFirmware.h"

#include "support/EmulatedBootloader.h"
#include "support/FirmwareBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <tuple>

namespace {

using Bytes = std::vector<uint8_t>;
using Progress = std::tuple<int, int, int, int>;

// Stands in for the MIDI link and the timer. Nothing is answered, waited for or fired here: sends
// are queued, pauses and timer calls only noted, and the tests decide when a tick happens and when
// messages are delivered.
struct FakeLink : VXFirmwareLink
{
    // Messages not yet delivered to the emulator; the pump empties it, while sent keeps the full
    // record for the checks.
    std::deque<Bytes> outbox;
    std::vector<Bytes> sent;
    std::vector<int> pauses;
    std::vector<std::string> logs;
    bool timerRunning = false;
    int timerInterval = 0;

    bool sendBootMessage(const Bytes& m) override
    {
        sent.push_back(m);
        // Queued instead of answered at once, because an answer handled here would re-enter the
        // dialogue in the middle of its own send.
        outbox.push_back(m);
        return true;
    }
    void pause(int ms) override { pauses.push_back(ms); }
    void startDialogueTimer(int ms) override
    {
        timerRunning = true;
        timerInterval = ms;
    }
    void stopDialogueTimer() override { timerRunning = false; }
    void log(const std::string& line) override { logs.push_back(line); }

    bool logged(const std::string& text) const
    {
        for (const auto& l : logs)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    int sentWithCommand(uint8_t command) const
    {
        int n = 0;
        // Counts only messages with 0x7E in byte 1, since byte 3 is compared as a command only in
        // those. The length test comes first so that short messages are not read past their end.
        for (const auto& m : sent)
            if (m.size() >= 4 && m[1] == 0x7E && m[3] == command)
                ++n;
        return n;
    }
};

vxtest::FirmwareSpec sampleSpec()
{
    vxtest::FirmwareSpec spec;
    // Chosen around the block size of 256: 256 fills one block exactly, 2049 leaves a single byte
    // for its ninth block, and 517 ends with a block of 5 bytes.
    const size_t sizes[6] = { 1000, 2049, 517, 256, 3000, 100 };
    for (size_t s = 0; s < 6; ++s) {
        spec.sections[s].resize(sizes[s]);
        // i * 31 alone repeats every 256 bytes, which would make all blocks of a section alike.
        // The i >> 8 term makes neighbouring blocks differ, so a skipped or repeated block shows
        // up in the comparison.
        for (size_t i = 0; i < sizes[s]; ++i)
            spec.sections[s][i] = static_cast<uint8_t>((i * 31 + s * 7 + (i >> 8)) & 0xFF);
    }
    return spec;
}

// One dialogue against one emulated boot-loader, for table tests that need a fresh pair per row.
struct Rig
{
    // Declared before the firmware object, which is constructed with a reference to it.
    FakeLink link;
    VXFirmware fw { link };
    vxtest::EmulatedBootloader emu;
    std::vector<Progress> events;

    Rig()
    {
        fw.progressFunction = [this](int p, int d, int t, int s) { events.emplace_back(p, d, t, s); };
        // The settings are read from the emulator when the dialogue asks for them, so both sides
        // work from the same recipe.
        fw.setUnlockSource([this](std::string*) { return vxboot::VXUnlockSettings::parse(emu.recipe.json()); });
    }
    // Runs a whole update. The spec has to build a valid image, since the result of the parse is
    // used without a test. If the dialogue is still running after maxTicks the loop just stops,
    // and the caller's checks show it.
    void run(const vxtest::FirmwareSpec& spec, int maxTicks = 2000)
    {
        fw.start(*VXFirmwareImage::fromBytes(vxtest::buildFirmware(spec)));
        for (int i = 0; i < maxTicks && fw.isRunning(); ++i) {
            fw.timerCallback(VXFirmware::kTimerId);
            // Handling an answer can send the next message, so the loop goes on until nothing is
            // left and one tick can carry many exchanges. The message is copied out before it is
            // removed, as the queue changes meanwhile.
            while (!link.outbox.empty()) {
                const Bytes m = link.outbox.front();
                link.outbox.pop_front();
                for (const Bytes& a : emu.handle(m))
                    fw.handleMessage(a.data(), a.size());
            }
        }
    }
};

class Dialogue : public ::testing::Test
{
protected:
    FakeLink link;
    VXFirmware firmware { link };
    vxtest::EmulatedBootloader emulator;
    std::vector<Progress> progress;
    int ticks = 0;

    void SetUp() override
    {
        firmware.progressFunction = [this](int phase, int done, int total, int source) {
            progress.emplace_back(phase, done, total, source);
        };
        firmware.setUnlockSource([this](std::string*) { return vxboot::VXUnlockSettings::parse(emulator.recipe.json()); });
    }

    void start(const vxtest::FirmwareSpec& spec)
    {
        // Goes through the same build and parse as a real file; the assertion ends the helper
        // before an empty image could be used.
        auto image = VXFirmwareImage::fromBytes(vxtest::buildFirmware(spec));
        ASSERT_TRUE(image.has_value());
        firmware.start(*image);
    }

    // Delivers what the library sent to the emulator and the emulator's answers back, the way
    // the processor's answers arrive on the input thread: never inside a send.
    void pump()
    {
        while (!link.outbox.empty()) {
            const Bytes m = link.outbox.front();
            link.outbox.pop_front();
            for (const Bytes& answer : emulator.handle(m))
                firmware.handleMessage(answer.data(), answer.size());
        }
    }

    void tick()
    {
        ++ticks;
        // The timer fires only while the dialogue keeps it running, so a dialogue that stopped it
        // gets no more ticks. Messages are delivered either way.
        if (link.timerRunning)
            firmware.timerCallback(VXFirmware::kTimerId);
        pump();
    }

    // Ticks until the dialogue is no longer running; returns false after maxTicks.
    bool runToEnd(int maxTicks = 2000)
    {
        // Delivers what is already queued, so the first tick does not find old messages waiting.
        pump();
        for (int i = 0; i < maxTicks && firmware.isRunning(); ++i)
            tick();
        return !firmware.isRunning();
    }

    int phaseCount(int phase) const
    {
        int n = 0;
        // Adds the result of the comparison, 1 for a match and 0 otherwise.
        for (const auto& p : progress)
            n += std::get<0>(p) == phase;
        return n;
    }
};

TEST_F(Dialogue, FullUpdateWritesEverySectionInOrderByteForByte)
{
    const auto spec = sampleSpec();
    start(spec);
    EXPECT_TRUE(link.timerRunning);
    EXPECT_EQ(link.timerInterval, 33);
    ASSERT_TRUE(runToEnd());

    // GoogleTest evaluates the streamed part only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(emulator.errors.empty()) << emulator.errors.front();
    EXPECT_EQ(emulator.sections.at(0), spec.sections[0]);
    // File order and writing order differ: entries 0, 2, 3 and 1 go to codes 0, 1, 2 and 16, in
    // that order. Entries 4 and 5 have data in the sample but are not written, hence four
    // sections.
    EXPECT_EQ(emulator.sections.at(1), spec.sections[2]);
    EXPECT_EQ(emulator.sections.at(2), spec.sections[3]);
    EXPECT_EQ(emulator.sections.at(16), spec.sections[1]);
    EXPECT_EQ(emulator.sections.size(), 4u);
    EXPECT_EQ(emulator.locations, (std::vector<int> { 0, 1, 2, 16 }));
    EXPECT_EQ(emulator.versionChecks, std::vector<std::string>(4, "V127"));
    EXPECT_EQ(link.pauses, std::vector<int>(4, 30)) << "30 ms after every version check";
    EXPECT_TRUE(emulator.unlocked);
    EXPECT_TRUE(emulator.jumped);
    EXPECT_EQ(firmware.state(), VXFirmware::Finished);
    EXPECT_FALSE(link.timerRunning);

    // 1000, 517, 256 and 2049 bytes at 256 bytes a block.
    const int total = 4 + 3 + 1 + 9;
    ASSERT_FALSE(progress.empty());
    // A report holds phase, blocks done, blocks in total and source. Phase 1 is a block being
    // sent, 0 the finished update and -1 a failure.
    EXPECT_EQ(progress.back(), (Progress { 0, total, total, 2 }));
    EXPECT_EQ(phaseCount(1), total);
    int last = -1;
    // Stops before the last report. Starting from -1, the 17 block reports have to run from 0 to
    // 16, and only the finishing report reaches 17.
    for (size_t i = 0; i + 1 < progress.size(); ++i) {
        const auto& [phase, done, all, source] = progress[i];
        EXPECT_EQ(phase, 1);
        EXPECT_EQ(all, total);
        EXPECT_EQ(source, 2);
        EXPECT_EQ(done, last + 1) << "one report per block, done counting up from 0";
        last = done;
    }
    // The jump is the last thing sent.
    EXPECT_EQ(link.sent.back(), vxboot::createMIDIDataMsg(0x3A00, nullptr, 0, true));
}

// A hundred silent ticks bring ten queries, and tick 101 ends the attempt without an eleventh. No
// block was counted yet, so the failure report has 0 for both done and total.
TEST_F(Dialogue, SilenceGivesTenQueriesThenFailsOnTick101)
{
    emulator.silent = true;
    start(sampleSpec());
    for (int i = 0; i < 100; ++i)
        tick();
    EXPECT_EQ(link.sentWithCommand(0x01), 10);
    EXPECT_TRUE(progress.empty());
    tick();
    EXPECT_EQ(progress, (std::vector<Progress> { { -1, 0, 0, 2 } }));
    EXPECT_EQ(firmware.state(), VXFirmware::Idle);
    EXPECT_FALSE(link.timerRunning);
    EXPECT_EQ(link.sentWithCommand(0x01), 10);
}

TEST_F(Dialogue, QueryReplyNeedsItsLengthOrCommand)
{
    Bytes shortReply = emulator.queryReply();
    // Cut to 25 bytes and closed with F7 again, which makes 26, one less than the length that is
    // accepted on its own.
    shortReply.resize(25);
    shortReply.push_back(0xF7); // 26 bytes
    shortReply[3] = 0x02;
    emulator.queryReplyOverride = shortReply;
    start(sampleSpec());
    // Twenty ticks stay well below the limit of 100, so the dialogue is still querying because the
    // message was ignored and not because it gave up.
    for (int i = 0; i < 20; ++i)
        tick();
    EXPECT_EQ(firmware.state(), VXFirmware::Querying) << "a 26-byte message with byte 3 = 02 is no reply";

    Bytes longReply = emulator.queryReply(); // 28 bytes
    longReply[3] = 0x02;
    emulator.queryReplyOverride = longReply;
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(emulator.jumped) << "27 bytes or more are a reply whatever byte 3 holds";
}

TEST_F(Dialogue, NegativeAcknowledgementsResendTheBlockAFewTimes)
{
    // Refusing a block n times costs n + 1 transmissions as long as n is at most 50. The 51st
    // refusal gets no further resend, so 51 refusals also end at 51 transmissions.
    struct Case { int naks; int transmissions; bool finishes; };
    // At most kMaxBlockResends (50) resends of one block, then the update ends.
    for (const Case& c : { Case { 1, 2, true }, Case { 2, 3, true }, Case { 3, 4, true }, Case { 49, 50, true },
             Case { 50, 51, true }, Case { 51, 51, false } }) {
        SCOPED_TRACE(c.naks);
        Rig rig;
        // Blocks are numbered from 0 across the whole update: the first section takes 0 to 3 with
        // its 1000 bytes, so 5 is the second of the next section. The log counts within the
        // section and calls it block 1.
        rig.emu.nakBlock[5] = c.naks; // the second block of the second section
        rig.run(sampleSpec());
        auto& emu = rig.emu;
        auto& events = rig.events;
        auto& fw = rig.fw;
        auto& caseLink = rig.link;
        EXPECT_EQ(emu.blockTransmissions[5], c.transmissions);
        // Every transmission of block 5 reports done 5: the count does not move on a resend.
        EXPECT_EQ(std::count(events.begin(), events.end(), Progress { 1, 5, 17, 2 }), c.transmissions);
        if (c.finishes) {
            EXPECT_EQ(events.back(), (Progress { 0, 17, 17, 2 }));
            EXPECT_TRUE(emu.jumped);
        } else {
            // The failure report keeps the count reached, 5 of 17.
            EXPECT_EQ(events.back(), (Progress { -1, 5, 17, 2 }));
            EXPECT_FALSE(emu.jumped);
            EXPECT_EQ(fw.state(), VXFirmware::Idle);
            EXPECT_FALSE(caseLink.timerRunning);
            EXPECT_TRUE(caseLink.logged("refused block 1 of section 1"));
        }
    }
}

// Every way the processor can end the dialogue, and the faults of its messages: the update ends
// with the failure report and a log line that says why; nothing is written past a buffer.
TEST_F(Dialogue, FailuresEndWithTheFailureReport)
{
    // Each row changes the emulator or the unlock source before the run and names a piece of the
    // log line that has to explain the failure.
    struct Case
    {
        const char* what;
        std::function<void(vxtest::EmulatedBootloader&)> setup;
        const char* logLine;
        bool noUnlockSetting = false;
    };
    // Builds an identifier reply in which each of the n identifier bytes takes two message bytes.
    // 256 is the first length past the limit of 255, 300 lies well beyond it, and 0 leaves only
    // the frame.
    auto idOfLength = [](size_t n) {
        Bytes r = { 0xF0, 0x7E, 0x56, 0x07 };
        r.insert(r.end(), 2 * n, 0x03);
        r.push_back(0xF7);
        return r;
    };
    const Case cases[] = {
        { "block size 0", [](auto& e) { e.blockSize = 0; }, "block size of 0" },
        { "MCU identifier longer than the buffer", [&](auto& e) { e.mcuReplyOverride = idOfLength(256); }, "longer than 255" },
        { "MCU identifier of 300 bytes", [&](auto& e) { e.mcuReplyOverride = idOfLength(300); }, "longer than 255" },
        { "empty MCU identifier", [&](auto& e) { e.mcuReplyOverride = idOfLength(0); }, "empty" },
        { "an ACK instead of the identifier", [](auto& e) { e.mcuReplyOverride = vxtest::EmulatedBootloader::ack(); }, "did not send its MCU identifier" },
        { "version refused", [](auto& e) { e.refuseVersion = true; }, "refused the firmware version" },
        { "header refused", [](auto& e) { e.nakHeader = true; }, "section header" },
        { "unlock refused", [](auto& e) { e.nakUnlock = true; }, "unlock reply" },
        { "no unlock setting", [](auto&) {}, "unlock setting is missing", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        c.setup(rig.emu);
        // Replaces the source the rig installed. A source without settings returns an empty
        // optional and puts its reason in *why, and that reason has to reach the log.
        if (c.noUnlockSetting)
            rig.fw.setUnlockSource([](std::string* why) {
                *why = "no unlock settings file at /nowhere/bootloader-unlock.json";
                return std::optional<vxboot::VXUnlockSettings> {};
            });
        rig.run(sampleSpec());
        auto& emu = rig.emu;
        auto& events = rig.events;
        auto& fw = rig.fw;
        auto& caseLink = rig.link;
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(std::get<0>(events.back()), -1);
        EXPECT_EQ(std::get<3>(events.back()), 2);
        // Looks at every report and not only the last one, since a finished report followed by a
        // failure would be wrong as well.
        for (const auto& e : events)
            EXPECT_NE(std::get<0>(e), 0) << "never reported as finished";
        EXPECT_FALSE(emu.jumped);
        EXPECT_EQ(fw.state(), VXFirmware::Idle);
        EXPECT_FALSE(caseLink.timerRunning);
        EXPECT_TRUE(caseLink.logged(c.logLine)) << caseLink.logs.back();
        if (c.noUnlockSetting) {
            EXPECT_TRUE(caseLink.logged("/nowhere/bootloader-unlock.json")) << "the line names what is missing";
            // Without the setting the dialogue has to stop before it sends any message with
            // command 0x08.
            EXPECT_EQ(caseLink.sentWithCommand(0x08), 0);
        }
    }
}

// The emulator accepts three blocks and then stops answering. The limit on silence holds in the
// middle of a section just as it does during the query.
TEST_F(Dialogue, SilenceInTheMiddleEndsAfter100QuietTicks)
{
    emulator.silentAfterBlocks = 3;
    start(sampleSpec());
    pump();
    int quietFrom = -1;
    for (int i = 0; i < 400 && firmware.isRunning(); ++i) {
        tick();
        // Read after the tick, so it is the number of the tick in which the third block was
        // answered. Only the first time counts.
        if (quietFrom < 0 && emulator.blocksAccepted == 3)
            quietFrom = ticks;
    }
    ASSERT_FALSE(firmware.isRunning());
    // Messages reset the count; the fourth block's send came in the same tick as the last
    // answer, so 100 quiet ticks follow and the 101st ends it.
    EXPECT_EQ(ticks - quietFrom, 101);
    EXPECT_EQ(progress.back(), (Progress { -1, 3, 17, 2 }));
    EXPECT_TRUE(link.logged("fell silent"));
}

TEST_F(Dialogue, EmptySectionsAreSkipped)
{
    auto spec = sampleSpec();
    spec.sections[1].clear();
    spec.sections[2].clear();
    spec.sections[3].clear();
    start(spec);
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(emulator.errors.empty());
    // Location 1 is still sent although its section is empty, but no section header or data
    // follows it; locations 2 and 16 do not appear at all.
    EXPECT_EQ(emulator.locations, (std::vector<int> { 0, 1 }));
    EXPECT_EQ(emulator.sections.size(), 1u);
    EXPECT_EQ(emulator.sections.at(0), spec.sections[0]);
    // After location 1 the go-ahead brings the second section end at once, then the request.
    const auto& sent = link.sent;
    auto loc1 = std::find(sent.begin(), sent.end(), vxboot::locationMsg(1));
    ASSERT_NE(loc1, sent.end());
    // Makes sure that two messages follow the location before they are read.
    ASSERT_GE(sent.end() - loc1, 3);
    EXPECT_EQ(*(loc1 + 1), vxboot::sectionEndMsg());
    EXPECT_EQ(*(loc1 + 2), vxboot::mcuIdRequestMsg());
    // Empty sections do not count towards the total: 1000 bytes in blocks of 256 leave 4.
    EXPECT_EQ(progress.back(), (Progress { 0, 4, 4, 2 }));
}

// Every combination of empty processor sections: each section with data is written at its own
// location, never at the location of an empty one before it (found by the firmware fuzz target:
// with section A empty, section B went out after location 0).
TEST(DialogueSections, EachSectionGoesToItsOwnLocationWhateverIsEmpty)
{
    // File entries 0, 2, 3 and 1 go to section codes 0, 1, 2 and 16.
    const std::pair<size_t, int> order[] = { { 0, 0 }, { 2, 1 }, { 3, 2 }, { 1, 16 } };
    // Bit n of the mask empties entry n. Mask 5 empties entries 0 and 2, which leaves entry 3 for
    // code 2 and entry 1 for code 16. Mask 15, with nothing left to write, is not part of the
    // loop.
    for (int empty = 0; empty < 15; ++empty) {
        SCOPED_TRACE("empty entries mask " + std::to_string(empty));
        auto spec = sampleSpec();
        for (size_t entry = 0; entry < 4; ++entry)
            if (empty & (1 << entry))
                spec.sections[entry].clear();
        Rig rig;
        rig.run(spec);
        EXPECT_TRUE(rig.emu.jumped);
        EXPECT_TRUE(rig.emu.errors.empty()) << rig.emu.errors.front();
        std::vector<int> written;
        // Goes through the entries in writing order, so the list of written codes can be compared
        // with the locations in sequence.
        for (const auto& [entry, code] : order) {
            if (spec.sections[entry].empty()) {
                EXPECT_EQ(rig.emu.sections.count(code), 0u) << "code " << code;
                continue;
            }
            written.push_back(code);
            const auto it = rig.emu.sections.find(code);
            // Looked up with find because at() would throw and end the test before the remaining
            // masks are tried.
            if (it == rig.emu.sections.end())
                ADD_FAILURE() << "nothing written at code " << code;
            else
                EXPECT_EQ(it->second, spec.sections[entry]) << "code " << code;
        }
        // Each section's header came after the location of its own code.
        std::vector<int> located;
        // The location of an empty section may be sent too, so those are filtered out. What
        // remains has to match in order and number, which also catches a location sent twice.
        for (int code : rig.emu.locations)
            if (std::find(written.begin(), written.end(), code) != written.end())
                located.push_back(code);
        EXPECT_EQ(located, written);
    }
}

// A second start while a block is waiting for its answer drops the old position: the state and the
// done count go back at once, without a stop in between.
TEST_F(Dialogue, StartingAgainStartsOverFromTheQuery)
{
    emulator.silentAfterBlocks = 3; // stops the processor in the middle of the first section
    start(sampleSpec());
    for (int i = 0; i < 8; ++i)
        tick();
    ASSERT_EQ(firmware.state(), VXFirmware::DataSent);
    ASSERT_EQ(firmware.done(), 3);
    start(sampleSpec());
    EXPECT_EQ(firmware.state(), VXFirmware::Querying);
    EXPECT_EQ(firmware.done(), 0);
    // Forgets the first run's messages, so that the single message after the next tick can only be
    // the new query.
    link.sent.clear();
    firmware.timerCallback(VXFirmware::kTimerId);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0], vxboot::deviceQueryMsg());
}

TEST_F(Dialogue, AMegabyteFirmwareGoesThrough)
{
    vxtest::FirmwareSpec spec;
    // At 256 bytes a block the four sections take 2048, 1201, 800 and 49 blocks, 4098 in all.
    spec.sections[0].resize(512 * 1024);
    spec.sections[1].resize(300 * 1024 + 5);
    spec.sections[2].resize(200 * 1024);
    spec.sections[3].resize(12 * 1024 + 77);
    for (size_t s = 0; s < 4; ++s)
        for (size_t i = 0; i < spec.sections[s].size(); ++i)
            spec.sections[s][i] = static_cast<uint8_t>((i ^ (i >> 9)) * (s + 3));
    start(spec);
    // A limit of 100 ticks for 4098 blocks holds only because each answer brings the next block at
    // once. A dialogue that sent one block per tick would run out of ticks here.
    ASSERT_TRUE(runToEnd(100));
    EXPECT_TRUE(emulator.errors.empty());
    EXPECT_EQ(emulator.sections.at(0), spec.sections[0]);
    EXPECT_EQ(emulator.sections.at(16), spec.sections[1]);
    EXPECT_EQ(emulator.sections.at(1), spec.sections[2]);
    EXPECT_EQ(emulator.sections.at(2), spec.sections[3]);
    EXPECT_TRUE(emulator.jumped);
}

} // namespace
