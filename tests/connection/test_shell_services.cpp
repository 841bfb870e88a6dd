// The app shell's services without a window: the drum machine's writes and signals and the
// connection handshake's signals, with a recording processor behind the outbox and replies handed
// in as the device link hands them. (The handshake's exact trace and times against the emulated
// processor are pinned by the e2e suite.)
#include "control/ControlFixture.h"
#include "support/QtTestHelpers.h"

#include "model/VXConnectionHandshake.h"
#include "model/VXDrumMachine.h"
#include "thirdTools/EventBus/vx_events.h"
#include "usb_tools/VXDeviceManager.h"

#include <QSignalSpy>

#include <functional>

namespace {

using vxtest::drainPosted;
using vxtest::spinUntil;
using Step = VXConnectionHandshake::Step;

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
    // A scene chosen on screen (the one shown already) brings the scene's tempo back too.
    drum().setBpm(90);
    sent.clear();
    root->currentPatch().changeScene(0);
    drainPosted();
    EXPECT_EQ(drum().bpm(), 132);
    EXPECT_EQ(sent, std::vector<SentMessage>{write(0x3000001, "00")})
        << "the scene choice alone: the tempo is stored only, the processor follows its scenes itself";

    // Sync off: the tempo stays.
    receive(0xA0001, {0});
    drum().setBpm(100);
    receive(0x3000001, hexBytes("00 00 00 00"));
    EXPECT_EQ(drum().bpm(), 100);
}

// ---- the connection handshake -----------------------------------------------------------------

class Handshake : public ShellServices {
protected:
    void SetUp() override
    {
        ShellServices::SetUp();
        VXConnectionHandshake::Timing t;
        t.probeIntervalMs = 5;
        t.lockQueryDelayMs = 1;
        t.stepTimeoutMs = 60000;
        t.lockDelayMs = 60000;
        h().setTiming(t);
        h().start();
        root->deviceLink().stopScanTimer();
    }
    VXConnectionHandshake& h() { return root->connectionHandshake(); }
    void deviceState(ConnectionStatus status)
    {
        VXDeviceStateChangeEvent e;
        e.status = status;
        root->eventBus().fire(e);
        drainPosted();
    }
    std::vector<uint32_t> requested()
    {
        std::vector<uint32_t> out;
        for (const auto& m : sent)
            if (m.kind == 17)
                out.push_back(m.address);
        sent.clear();
        return out;
    }
    // Connecting, the five probes and the chain's first request.
    void connectUntilBusy()
    {
        deviceState(ConnectionStatus::connecting);
        ASSERT_TRUE(spinUntil([&] { return h().busy(); }, 3000));
        EXPECT_EQ(requested(), (std::vector<uint32_t>{0x5000017, 0x3800, 0x3800, 0x3800, 0x3800, 0x3800, 0x90000}));
    }
    // Every answer of the chain in turn, each with the requests it brings.
    void answerTheChain()
    {
        const struct {
            uint32_t answer;
            VXByteList bytes;
            std::vector<uint32_t> next;
        } chain[] = {
            {0x90000, {7, 0}, {0x1000000}}, // the current patch asks for the patch itself
            {0x1000000, {}, {}},            // a patch it cannot read asks for no scene
            {0x3000001, {}, {0x1080000}},
            {0x1080000, {}, {0x3000005}},
            {0x3000005, {}, {0xA0000}},
            {0xA0000, {}, {0x3000003}},
            {0x3000003, {}, {0x4000003}},
            {0x4000003, {}, {0x300000A}},
            {0x300000A, {}, {0x7000003}},
        };
        for (const auto& c : chain) {
            SCOPED_TRACE(testing::Message() << std::hex << c.answer);
            receive(c.answer, c.bytes);
            EXPECT_EQ(requested(), c.next);
            if (c.answer == 0x90000)
                continue; // the current patch would ask for the patch again
            receive(c.answer, c.bytes);
            EXPECT_EQ(requested(), std::vector<uint32_t>{}) << "an answer again starts nothing";
        }
    }
};

TEST_F(Handshake, EachStepIsAskedForWhenTheAnswerBeforeCameAndTheEndIsAnnouncedOnce)
{
    QSignalSpy status(&h(), &VXConnectionHandshake::statusChanged);
    QSignalSpy busy(&h(), &VXConnectionHandshake::busyChanged);
    QSignalSpy connecting(&h(), &VXConnectionHandshake::connecting);
    connectUntilBusy();
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).value<ConnectionStatus>(), ConnectionStatus::connecting);
    EXPECT_EQ(connecting.count(), 1);
    ASSERT_EQ(busy.count(), 1);
    EXPECT_TRUE(busy.at(0).at(0).toBool());
    EXPECT_EQ(h().step(), Step::index);

    QList<VXPresetListModel> rows(300);
    lib().setPresetList(rows);
    answerTheChain();
    receive(0x7000003, {});
    EXPECT_EQ(requested(), std::vector<uint32_t>{0x5000013}) << "the device information, once connected";
    EXPECT_TRUE(h().isConnected());
    ASSERT_EQ(status.count(), 2);
    EXPECT_EQ(status.at(1).at(0).value<ConnectionStatus>(), ConnectionStatus::connected);
    ASSERT_EQ(busy.count(), 2);
    EXPECT_FALSE(busy.at(1).at(0).toBool());

    // Connected: only new user IR names still ask for something (the costs they bring).
    receive(0x1080000, {});
    receive(0x3000001, {});
    EXPECT_EQ(requested(), std::vector<uint32_t>{});
    receive(0x4000003, {});
    EXPECT_EQ(requested(), std::vector<uint32_t>{0x300000A});
    EXPECT_EQ(status.count(), 2);
    EXPECT_EQ(connecting.count(), 1);
}

TEST_F(Handshake, AnEmptyPatchListAtTheEndIsAskedForAgainBeforeTheHandshakeEnds)
{
    QSignalSpy status(&h(), &VXConnectionHandshake::statusChanged);
    connectUntilBusy();
    answerTheChain();
    receive(0x7000003, {});
    EXPECT_EQ(requested(), std::vector<uint32_t>{0x1080000});
    EXPECT_EQ(h().step(), Step::listAgain);
    EXPECT_TRUE(h().busy());
    receive(0x1080000, {});
    EXPECT_FALSE(h().isConnected()) << "still empty";
    lib().setPresetList(QList<VXPresetListModel>(300));
    receive(0x1080000, {});
    EXPECT_TRUE(h().isConnected());
    EXPECT_EQ(status.count(), 2);
}

TEST_F(Handshake, TheProcessorsLocksOnceConnectedAreAnnouncedOnceEach)
{
    connectUntilBusy();
    lib().setPresetList(QList<VXPresetListModel>(300));
    answerTheChain();
    receive(0x7000003, {});
    ASSERT_TRUE(h().isConnected());
    QSignalSpy lock(&h(), &VXConnectionHandshake::lockChanged);
    const struct {
        uint32_t notice;
        int signals; // lockChanged emitted by this notice
        bool shown;
        const char* title;
    } rows[] = {
        {0x5000014, 1, true, "Internet function is in progress."},
        {0x5000014, 0, true, "Internet function is in progress."}, // the same lock again
        {0x5000011, 0, true, "Internet function is in progress."}, // a second lock keeps the first text
        {0x5000012, 1, false, ""},                                  // either unlock hides it
        {0x5000015, 0, false, ""},
        {0x5000011, 1, true, "Dodod Evuda is in progress."},
        {0x5000015, 1, false, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.notice);
        lock.clear();
        receive(r.notice, {});
        ASSERT_EQ(lock.count(), r.signals);
        if (r.signals)
            EXPECT_EQ(lock.at(0).at(0).toBool(), r.shown);
        EXPECT_EQ(h().lockShown(), r.shown);
        if (r.shown)
            EXPECT_EQ(h().lockTitle(), QString::fromLatin1(r.title));
    }
}

TEST_F(Handshake, AnAnswerToTheProbeIsTheUpdateModeAndUnpluggingForgetsEverythingOnce)
{
    QSignalSpy status(&h(), &VXConnectionHandshake::statusChanged);
    QSignalSpy busy(&h(), &VXConnectionHandshake::busyChanged);
    QSignalSpy gone(&h(), &VXConnectionHandshake::processorGone);
    connectUntilBusy();
    receive(0x3800, {});
    EXPECT_EQ(h().status(), ConnectionStatus::connected_Firmware);
    EXPECT_FALSE(h().busy());
    EXPECT_EQ(h().step(), Step::none);
    ASSERT_EQ(status.count(), 2);
    EXPECT_EQ(status.at(1).at(0).value<ConnectionStatus>(), ConnectionStatus::connected_Firmware);
    EXPECT_EQ(busy.count(), 2);

    lib().setPresetList(QList<VXPresetListModel>(300));
    lib().setCopyIndex(12);
    receive(0x5000014, {}); // a lock that waits (not connected yet)
    deviceState(ConnectionStatus::notConnected);
    EXPECT_EQ(gone.count(), 1);
    ASSERT_EQ(status.count(), 3);
    EXPECT_EQ(status.at(2).at(0).value<ConnectionStatus>(), ConnectionStatus::notConnected);
    EXPECT_EQ(busy.count(), 2) << "nothing was busy any more";
    EXPECT_TRUE(lib().presetList().isEmpty());
    EXPECT_EQ(lib().copyIndex(), -1);
    EXPECT_FALSE(h().probing());
    deviceState(ConnectionStatus::notConnected);
    EXPECT_EQ(status.count(), 3) << "no change, no signal";
}

} // namespace
