// The app shell's services without a window: the drum machine's writes and signals, with a
// recording processor behind the outbox and replies handed in as the device link hands them.
#include "control/ControlFixture.h"
#include "support/QtTestHelpers.h"

#include "model/VXDrumMachine.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QSignalSpy>

#include <functional>

namespace {

using vxtest::drainPosted;

class ShellServices : public ControlTest {
protected:
    // One message of the processor as the device link hands it on: to its owner through the
    // router, then the notice on the bus, delivered before the next message.
    void receive(uint32_t address, const VXByteList& bytes)
    {
        router().analysisData(address, bytes);
        VXMessageNoticeEvent notice(address);
        notice.data = bytes;
        root->eventBus().fire(std::move(notice));
        root->eventBus().deliverPending();
    }
    VXDrumMachine& drum() { return root->drumMachine(); }
};

// ---- the drum machine -------------------------------------------------------------------------

TEST_F(ShellServices, EachDrumChangeIsStoredWrittenAtOnceAndAnnounced)
{
    QSignalSpy play(&drum(), &VXDrumMachine::playChanged);
    QSignalSpy bpm(&drum(), &VXDrumMachine::bpmChanged);
    QSignalSpy volume(&drum(), &VXDrumMachine::volumeChanged);
    QSignalSpy sync(&drum(), &VXDrumMachine::syncChanged);
    QSignalSpy pattern(&drum(), &VXDrumMachine::patternChanged);
    const struct {
        const char* name;
        std::function<void()> change;
        SentMessage written;
        QSignalSpy* spy;
        int64_t value;
    } rows[] = {
        {"play", [&] { drum().togglePlay(); }, write(0xA0005, "01"), &play, 1},
        {"pause", [&] { drum().togglePlay(); }, write(0xA0005, "00"), &play, 0},
        {"tempo in two bytes", [&] { drum().setBpm(140); }, write(0xA0003, "8C 00"), &bpm, 140},
        {"tempo 300", [&] { drum().setBpm(300); }, write(0xA0003, "2C 01"), &bpm, 300},
        {"volume", [&] { drum().setVolume(75); }, write(0xA0002, "4B"), &volume, 75},
        {"sync on", [&] { drum().setSync(true); }, write(0xA0001, "01"), &sync, 1},
        {"pattern 38", [&] { drum().selectPattern(37); }, write(0xA0004, "25"), &pattern, 37},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        sent.clear();
        const qsizetype before = r.spy->count();
        r.change();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], r.written);
        ASSERT_EQ(r.spy->count(), before + 1);
        EXPECT_EQ(r.spy->last().at(0).value<int64_t>(), r.value);
    }
    EXPECT_EQ(drum().bpm(), 300);
    EXPECT_EQ(drum().pattern(), 37);

    // The same value again is still written (the processor may have moved), but nothing changed.
    sent.clear();
    drum().setVolume(75);
    EXPECT_EQ(sent, std::vector<SentMessage>{write(0xA0002, "4B")});
    EXPECT_EQ(volume.count(), 1);

    // A pattern outside the list: nothing stored, written or announced.
    sent.clear();
    EXPECT_FALSE(drum().selectPattern(100));
    EXPECT_FALSE(drum().selectPattern(-1));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(pattern.count(), 1);
    EXPECT_EQ(drum().pattern(), 37);
}

TEST_F(ShellServices, TheProcessorsDrumReportsAreAnnouncedOnceAndNotOnARepeat)
{
    const struct {
        uint32_t address;
        VXByteList bytes;
        const char* signal;
        int64_t value;
    } rows[] = {
        {0xA0005, {1}, "play", 1},
        {0xA0003, {0x84, 0x00}, "bpm", 132},
        {0xA0002, {60}, "volume", 60},
        {0xA0001, {1}, "sync", 1},
        {0xA0004, {120}, "pattern", 120}, // outside the list: kept as reported
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.signal);
        QSignalSpy play(&drum(), &VXDrumMachine::playChanged);
        QSignalSpy bpm(&drum(), &VXDrumMachine::bpmChanged);
        QSignalSpy volume(&drum(), &VXDrumMachine::volumeChanged);
        QSignalSpy sync(&drum(), &VXDrumMachine::syncChanged);
        QSignalSpy pattern(&drum(), &VXDrumMachine::patternChanged);
        QSignalSpy block(&drum(), &VXDrumMachine::blockChanged);
        const std::map<std::string, QSignalSpy*> spies = {
            {"play", &play}, {"bpm", &bpm}, {"volume", &volume}, {"sync", &sync}, {"pattern", &pattern}};
        receive(r.address, r.bytes);
        receive(r.address, r.bytes); // the repeat changes nothing
        for (const auto& [name, spy] : spies) {
            SCOPED_TRACE(name);
            if (name == r.signal) {
                ASSERT_EQ(spy->count(), 1);
                EXPECT_EQ(spy->at(0).at(0).value<int64_t>(), r.value);
            } else {
                EXPECT_EQ(spy->count(), 0);
            }
        }
        EXPECT_EQ(block.count(), 0);
    }
    EXPECT_TRUE(sent.empty()) << "a report is never written back";
}

TEST_F(ShellServices, AWholeDrumBlockIsOneAnnouncementWhenItChangesSomething)
{
    QSignalSpy block(&drum(), &VXDrumMachine::blockChanged);
    QSignalSpy play(&drum(), &VXDrumMachine::playChanged);
    // [sync][volume][tempo int16][pattern][play]
    receive(0xA0000, hexBytes("01 32 78 00 05 01"));
    ASSERT_EQ(block.count(), 1);
    EXPECT_EQ(play.count(), 0) << "the block is one operation";
    EXPECT_EQ(drum().sync(), 1);
    EXPECT_EQ(drum().volume(), 50);
    EXPECT_EQ(drum().bpm(), 120);
    EXPECT_EQ(drum().pattern(), 5);
    EXPECT_EQ(drum().play(), 1);
    receive(0xA0000, hexBytes("01 32 78 00 05 01"));
    EXPECT_EQ(block.count(), 1) << "the same block again";
    receive(0xA0000, hexBytes("00 32 78 00 05"));
    EXPECT_EQ(block.count(), 1) << "a block too short changes nothing";
    EXPECT_EQ(drum().sync(), 1);
    // After a block, an item report that repeats the block's value is no change.
    QSignalSpy pattern(&drum(), &VXDrumMachine::patternChanged);
    receive(0xA0004, {5});
    EXPECT_EQ(pattern.count(), 0);
}

TEST_F(ShellServices, WithSyncOnSceneAnswersSetTheDrumTempoOnceFollowingHasStarted)
{
    auto patch = loadPatch();
    patch->scene.patchTempo[0] = 132;
    receive(0xA0001, {1}); // sync on, as the processor reports it
    QSignalSpy bpm(&drum(), &VXDrumMachine::bpmChanged);

    receive(0x3000001, hexBytes("00 00 00 00"));
    EXPECT_EQ(drum().bpm(), 40) << "not before the dialog was first opened";
    EXPECT_FALSE(drum().followsScenes());

    drum().followScenes();
    drum().followScenes(); // once is enough; a second start changes nothing
    receive(0x3000001, hexBytes("00 00 00 00"));
    EXPECT_EQ(drum().bpm(), 132);
    ASSERT_EQ(bpm.count(), 1);
    EXPECT_EQ(bpm.at(0).at(0).value<int64_t>(), 132);
    receive(0x3000001, hexBytes("00 00 00 00"));
    EXPECT_EQ(bpm.count(), 1) << "the same tempo again is no change";
    // A scene chosen on screen announces itself with the same notice.
    drum().setBpm(90);
    sent.clear();
    root->eventBus().fire(VXMessageNoticeEvent(0x3000001));
    drainPosted();
    EXPECT_EQ(drum().bpm(), 132);
    EXPECT_TRUE(sent.empty()) << "stored only: the processor follows its scenes itself";

    // Sync off: the tempo stays.
    receive(0xA0001, {0});
    drum().setBpm(100);
    receive(0x3000001, hexBytes("00 00 00 00"));
    EXPECT_EQ(drum().bpm(), 100);
}

} // namespace
