// The Global Settings pages against the emulated processor: the real library on loopback ports, a
// fresh app model behind it. Each page's request and the values it then shows; every change of
// the write table compared byte for byte with what the processor received (after a round trip, so
// its echo has come back and been handled and caused nothing more); the EQ's tries with a silent
// processor; the factory reset and the system-log export.
#include "support/LinkRig.h"
#include "support/RecordingInteractions.h"

#include "GlobalPagesFixture.h"
#include "Views/Global/eq/vx_global_eq_controller.h"
#include "Views/Global/pages/device_pages.h"
#include "Views/Global/pages/other_pages.h"
#include "model/GlobalDataStruct.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QFile>
#include <QTemporaryDir>

namespace {

using emu::Bytes;

// Gives the bytes in the emulator's own type, so that a payload can be compared directly with what
// a packet holds or be put into the emulator's state.
Bytes hex(const char* text)
{
    const VXByteList b = hexBytes(text);
    return Bytes(b.begin(), b.end());
}

// The using-declaration makes makePatch public here, so start() can build a patch without deriving
// this fixture from ControlTest. It is called without an object and therefore has to stay a static
// member.
struct PatchMaker : ControlTest {
    using ControlTest::makePatch;
};

// The members are public because the write table's lambdas reach them through a GlobalE2E&. A
// TEST_F body belongs to a derived class, and C++ does not let a derived class use protected
// members through a reference to its base.
class GlobalE2E : public ::testing::Test {
public:
    static constexpr int kWaitMs = 20000;
    // The address of the marker request that roundTrip() sends. since() leaves it out of its
    // result, so a test cannot expect a packet of its own at this address.
    static constexpr int32_t kRoundTrip = 0x5000017;

    // Called by the tests and not from SetUp, because port name and firmware differ from case to
    // case. The rig has to exist before the processor, which is built on the rig's ports, and the
    // blocks are filled before the connection is made, so that what is asked for later is already
    // there.
    void start(const char* port, const char* firmware)
    {
        rig = std::make_unique<LinkRig>(40, LinkRig::Sink::model);
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, port);
        proc->withState([&](emu::State& s) {
            s.firmwareVersion = firmware;
            // In these blocks the item at block address + n is byte n - 1. The tenth byte here is
            // 01 and belongs to 0x1000A, the 48V item; in the USB block the fifth byte, 06, is the
            // monitor level at 0x20005.
            s.globalBlocks[0x10000] = hex("01 03 01 00 00 00 02 01 00 01 00 00 00 00 00 02 00 00");
            s.globalBlocks[0x20000] = hex("C3 FA 00 00 06 01 00 00 00");
            s.globalBlocks[0x60000] = hex("03 02 10 00 00 01 00 00 05");
            s.globalBlocks[0x80000] = hex("01 00 00 00 00 03 02 00 00 4B 01 00 01");
        });
        // Without an answer to this address roundTrip() would wait until its time runs out.
        proc->setCannedAnswer(kRoundTrip, Bytes{0, 0, 0, 0});
        ASSERT_TRUE(rig->connect());
        root().globalSettings().setFirwareVersion(QString::fromLatin1(firmware));
        // A patch is current (the jack block is read with its jack count, 2).
        root().currentPatch().setCurretPreset(PatchMaker::makePatch());
        // Notes the address of each message notice, which is where roundTrip() looks for the
        // answer to its marker.
        noticeSub = rig->bus().subscribe<VXMessageNoticeEvent>([this](const VXMessageNoticeEvent& e) { notices.push_back(e.address); });
    }
    // The processor goes first because it was built on the rig's ports. The write-table test also
    // calls this after each case, so it has to bear being run again by the framework when both
    // pointers are already null; reset() on an empty unique_ptr does nothing.
    void TearDown() override
    {
        proc.reset();
        rig.reset();
    }
    // Valid between start() and TearDown(), while the rig exists.
    VXAppModel& root() { return *rig->root; }
    GlobalDataStruct& record() { return root().globalSettings(); }
    // Used as a bookmark: a test takes the count after start() and hands it to since(), which
    // keeps the traffic of connecting out of the comparison.
    size_t received() const { return proc->received().size(); }
    void roundTrip()
    {
        // Cleared first, or the answer to an earlier round trip would end the wait at once, before
        // this marker had travelled behind the writes being tested.
        notices.clear();
        ASSERT_TRUE(rig->device()->requestMessage(kRoundTrip));
        ASSERT_TRUE(vxtest::spinUntil([&] { return std::count(notices.begin(), notices.end(), kRoundTrip) > 0; }, kWaitMs));
        // Work that the handlers posted to the event loop may itself send something, so it is run
        // before the caller counts packets.
        vxtest::drainPosted();
    }
    std::vector<emu::Packet> since(size_t from) const
    {
        std::vector<emu::Packet> out;
        const auto all = proc->received();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].address != kRoundTrip)
                out.push_back(all[i]);
        return out;
    }
    // The comparison covers number, order, address, type and payload. The default type 18 is for
    // writes; a page's read requests are checked with 17. The size is asserted first because the
    // loop indexes both lists together.
    void expectPackets(size_t from, const std::vector<std::pair<int32_t, Bytes>>& expected, uint8_t type = 18)
    {
        roundTrip();
        const auto got = since(from);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].address, expected[i].first);
            EXPECT_EQ(got[i].type, type);
            EXPECT_EQ(got[i].payload, expected[i].second);
        }
    }
    // Does what a control on the page would do: finds the row by its id and calls its callback
    // with the new value. Callers may pass the rows of a temporary controller, since that lives
    // until the end of the full expression and so outlasts the callback.
    static void change(const QList<VXSettingsRow>& rows, const char* id, int value)
    {
        for (const VXSettingsRow& r : rows)
            if (r.id == QLatin1String(id)) {
                r.onChange(value);
                return;
            }
        // A row that is hidden for this model or firmware fails the test here, with its id, and
        // not later as a missing packet.
        FAIL() << "no row " << id;
    }

    // Declared before the processor so that, even without TearDown(), it is destroyed after it.
    std::unique_ptr<LinkRig> rig;
    std::unique_ptr<emu::EmulatedProcessor> proc;
    std::vector<int64_t> notices;
    EventSubscription noticeSub;
    vxtest::RecordingInteractions interactions;
    vxtest::ScriptedDesktop desktop;
};

TEST_F(GlobalE2E, EachPageAsksForItsBlockAndShowsIt)
{
    start("Oriska II Marun", "V1.0.5");
    auto& d = root().connectedDevice();
    InputsOutputsController io(record(), d);
    UsbAudioController usb(record(), d);
    MidiSettingsController midi(record(), d);
    DeviceDisplayController display(record(), d);
    size_t from = received();
    io.start();
    usb.start();
    midi.start();
    display.start();
    // One request with an empty payload for each page, in the order in which they were started.
    // The round trip inside also lets the four answers arrive, which the checks on the rows below
    // depend on.
    expectPackets(from, {{0x10000, {}}, {0x20000, {}}, {0x60000, {}}, {0x80000, {}}}, 17);
    // Levels, toggles and colours carry their number in value, the other kinds an index in
    // selected. This reads whichever applies, so one comparison serves all rows.
    auto selected = [](const QList<VXSettingsRow>& rows, const char* id) {
        for (const VXSettingsRow& r : rows)
            if (r.id == QLatin1String(id))
                return r.kind == VXSettingsRow::Kind::level || r.kind == VXSettingsRow::Kind::toggle ||
                               r.kind == VXSettingsRow::Kind::colours
                           ? int(r.value)
                           : r.selected;
        // Outside what any check here expects, so a row that is absent cannot pass for one showing
        // 0.
        return -999;
    };
    EXPECT_EQ(selected(io.rows(), "inputModeL"), 1);
    EXPECT_EQ(selected(io.rows(), "inputModeR"), 1); // 3: "Input Line" of the combo input
    EXPECT_EQ(selected(io.rows(), "v48"), 1);
    EXPECT_EQ(selected(io.rows(), "noCabModelL"), 2);
    // Levels are signed bytes: C3 is 195, and 195 - 256 = -61. In the same way FA gives -6.
    EXPECT_EQ(selected(usb.rows(), "recLevel12"), -61);
    EXPECT_EQ(selected(usb.rows(), "recLevel34"), -6);
    EXPECT_EQ(selected(usb.rows(), "monitorLevel"), 6);
    EXPECT_EQ(selected(midi.rows(), "midiInSource"), 3);
    EXPECT_EQ(selected(midi.rows(), "inChannelUsb"), 16);
    EXPECT_EQ(selected(midi.rows(), "inChannelBt"), 5);
    EXPECT_EQ(selected(display.rows(), "colorIndex"), 3);
    EXPECT_EQ(selected(display.rows(), "displayTime"), 2);
    // 4B in the block, which is 75 in decimal.
    EXPECT_EQ(selected(display.rows(), "brightness"), 75);
    EXPECT_EQ(selected(display.rows(), "ledStrip"), 1);
}

TEST_F(GlobalE2E, TheWriteTableReachesTheProcessorByteForByte)
{
    // Each case names the device, the action and the packets it must cause. The number given to
    // change() is the row's, which need not be the one on the wire: choice 3 of the patch
    // footswitch function leaves as 54, sent as the four little-endian bytes 36 00 00 00.
    const struct {
        const char* what;
        const char* port;
        const char* firmware;
        std::function<void(GlobalE2E&)> act;
        std::vector<std::pair<int32_t, Bytes>> wire;
    } cases[] = {
        {"Input Mode (L) Input Line", "Oriska II Marun", "V1.0.5",
         [](GlobalE2E& t) { change(InputsOutputsController(t.record(), t.root().connectedDevice()).rows(), "inputModeL", 2); },
         {{0x10001, hex("02")}}},
        {"QX-640 Ground Lift ON", "Oriska II MIDI", "V1.0.0",
         [](GlobalE2E& t) { change(InputsOutputsController(t.record(), t.root().connectedDevice()).rows(), "groundLift", 1); },
         {{0x10005, hex("01")}}},
        {"lit 48V switch tapped", "Oriska II Marun", "V1.0.5",
         [](GlobalE2E& t) {
             // This case starts no page that would read the block, so the lit state is put into
             // the record by hand before the switch is tapped.
             t.record().storeByteItem(0x1000A, hexBytes("01"));
             change(InputsOutputsController(t.record(), t.root().connectedDevice()).rows(), "v48", 0);
         },
         {{0x1000A, hex("00")}}},
        {"Rec Level (1/2) dragged 0 to -3", "Oriska II Marun", "V1.0.5",
         [](GlobalE2E& t) {
             // One controller serves the whole drag, and its rows are read anew for each step. The
             // levels -1, -2 and -3 leave as FF, FE and FD.
             UsbAudioController usb(t.record(), t.root().connectedDevice());
             for (int v : {-1, -2, -3})
                 change(usb.rows(), "recLevel12", v);
         },
         {{0x20001, hex("FF")}, {0x20001, hex("FE")}, {0x20001, hex("FD")}}},
        {"Monitor Level typed 30", "Oriska II Marun", "V1.0.5",
         [](GlobalE2E& t) { change(UsbAudioController(t.record(), t.root().connectedDevice()).rows(), "monitorLevel", 6); },
         {{0x20005, hex("06")}}},
        {"QX-510 Output Source USB Out 3/4", "Oriska II Kelvo", "V2.0.3",
         [](GlobalE2E& t) { change(UsbAudioController(t.record(), t.root().connectedDevice()).rows(), "usbOutputSource", 2); },
         {{0x20009, hex("02")}}},
        {"Input Channel (USB) Omni", "Oriska II Marun", "V1.0.5",
         [](GlobalE2E& t) { change(MidiSettingsController(t.record(), t.root().connectedDevice()).rows(), "inChannelUsb", 16); },
         {{0x60003, hex("10")}}},
        {"QX-640 MIDI In Source Mixed", "Oriska II MIDI", "V1.0.0",
         [](GlobalE2E& t) { change(MidiSettingsController(t.record(), t.root().connectedDevice()).rows(), "midiInSource", 3); },
         {{0x60001, hex("03")}}},
        {"V1.0.3 Unit Mode Stomp Mode", "Oriska II Marun", "V1.0.3",
         [](GlobalE2E& t) { change(ControlsController(t.record(), t.root().connectedDevice()).rows(), "unitMode", 1); },
         {{0x80003, hex("01")}}},
        {"V1.0.4 PATCH FS FUNC Patch/Bypass", "Oriska II Marun", "V1.0.4",
         [](GlobalE2E& t) { change(ControlsController(t.record(), t.root().connectedDevice()).rows(), "patchFsFunction", 3); },
         {{0x70005, hex("36 00 00 00")}}},
        {"EXT FS2 Tap Tempo", "Oriska II Marun", "V1.0.5",
         [](GlobalE2E& t) {
             // Puts the first jack on Dual FS, the same bytes the next case produces by choosing
             // it, so that the page offers the rows of the two switches.
             t.record().storeExpItem(0x70001, hexBytes("00 00 02 00"));
             ControlsController c(t.record(), t.root().connectedDevice());
             const auto rows = c.rows();
             // The choice is looked up by its text, so the test does not depend on its place in
             // the list. Should no row match, nothing is sent and the packet count below fails. On
             // the wire, 01 00 is the second switch and 0D 00 its function, 13.
             for (const VXSettingsRow& r : rows)
                 if (r.id == QLatin1String("dualFs1"))
                     r.onChange(int(r.options.indexOf(QStringLiteral("Tap Tempo"))));
         },
         {{0x70003, hex("01 00 0D 00")}}},
        {"QX-640 jack Dual FS", "Oriska II MIDI", "V1.0.0",
         [](GlobalE2E& t) {
             ControlsController c(t.record(), t.root().connectedDevice());
             change(c.rows(), "expFunction0", 2);
             QStringList ids;
             // The rows are asked for again after the change: the list taken before it would still
             // describe the old jack function.
             for (const VXSettingsRow& r : c.rows())
                 ids << r.id;
             EXPECT_TRUE(ids.contains(QStringLiteral("dualFs0")) && ids.contains(QStringLiteral("dualFs1")));
         },
         {{0x70001, hex("00 00 02 00")}}},
        {"Effect Chain; third swatch", "Oriska II Marun", "V1.0.5",
         [](GlobalE2E& t) {
             DeviceDisplayController c(t.record(), t.root().connectedDevice());
             change(c.rows(), "effectChain", 1);
             change(c.rows(), "colorIndex", 2);
         },
         {{0x8000D, hex("01")}, {0x80006, hex("02")}}},
        {"EQ All Outputs; level 50", "Oriska II Marun", "V1.0.5",
         [](GlobalE2E& t) {
             // The level goes out as a four-byte parameter number, 1E or 30, followed by a
             // little-endian 32-bit float: 00 00 48 42 is 0x42480000, which is 50.0.
             VXGlobalEQController eq(t.root().globalEQ(), t.root().connectedDevice(), t.interactions);
             eq.chooseOutput(2);
             eq.setLevel(50);
         },
         {{0x30003, hex("02 00 00 00")}, {0x30002, hex("1E 00 00 00 00 00 48 42")}}},
        {"EQ reset confirmed", "Oriska II Marun", "V1.0.5",
         [](GlobalE2E& t) {
             VXGlobalEQController eq(t.root().globalEQ(), t.root().connectedDevice(), t.interactions);
             // The recorder is a member of the fixture and lasts through all the cases, so it is
             // emptied to make shown[0] this question.
             t.interactions.shown.clear();
             eq.askReset();
             t.interactions.shown[0].confirm();
         },
         {{0x30004, hex("00 00 00 00")}, {0x30000, {}}}},
    };
    // Each case gets its own rig and processor, so values stored by one case cannot hide or cause
    // a packet in the next. Types are not compared here, as the EQ reset mixes a write with a read
    // request.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.port, c.firmware);
        const size_t from = received();
        c.act(*this);
        roundTrip();
        auto got = since(from);
        // A drag writes every step, and the device link lets a newer value of an address replace
        // one still waiting to leave: the run may be shorter, and it ends with the last value.
        if (c.wire.size() > 1 && c.wire.front().first == c.wire.back().first && !got.empty()) {
            // Of the cases in the table, the level drag is the one that comes here, its first and
            // last packets having the same address.
            for (const auto& p : got)
                EXPECT_EQ(p.address, c.wire.back().first);
            // Leaves just the last packet. The condition above has ruled out an empty list, so
            // end() - 1 is valid; a drag that sent nothing goes on to the size check and fails
            // there.
            got.erase(got.begin(), got.end() - 1);
            EXPECT_EQ(got.back().payload, c.wire.back().second);
            // The continue skips the call at the end of the loop, so this path has to take the rig
            // down itself.
            TearDown();
            continue;
        }
        ASSERT_EQ(got.size(), c.wire.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].address, c.wire[i].first);
            EXPECT_EQ(got[i].payload, c.wire[i].second);
        }
        TearDown();
    }
}

TEST_F(GlobalE2E, ASilentProcessorIsAskedForTheEQFourTimesTwoSecondsApart)
{
    start("Oriska II Marun", "V1.0.5");
    proc->setAnswerFault(0x30000, {emu::AnswerFault::Silent, -1, 0});
    VXGlobalEQController eq(root().globalEQ(), root().connectedDevice(), interactions); // the real 2 s
    const size_t from = received();
    QElapsedTimer clock;
    clock.start();
    eq.start();
    std::vector<qint64> at;
    // Requests are due at about 0, 2, 4 and 6 seconds. A fifth would come at 8, so watching for 9
    // shows that the tries really end.
    while (clock.elapsed() < 9000) {
        vxtest::spinFor(20);
        // Adds one time for each packet newly seen, which keeps at[i] the time of the i-th packet.
        // A time can be late by about one 20 ms turn of the loop, far less than the 600 ms allowed
        // below.
        while (at.size() < since(from).size())
            at.push_back(clock.elapsed());
    }
    const auto got = since(from);
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].address, 0x30000);
        EXPECT_EQ(got[i].type, 17);
        if (i > 0)
            EXPECT_NEAR(double(at[i] - at[i - 1]), 2000.0, 600.0);
    }
}

TEST_F(GlobalE2E, FactoryResetClosesItsOverlayOnTheAnswerAndReloadsThePatches)
{
    start("Oriska II Marun", "V1.0.5");
    FactoryResetController reset(root().deviceSession(), root().presetLibrary(), root().connectedDevice(), interactions);
    QSignalSpy answered(&reset, &FactoryResetController::resetAnswered);
    const size_t from = received();
    reset.ask(FactoryResetController::resetPatches);
    // The first interaction shown is the question; confirming it brings up the overlay, which is
    // shown[1] below.
    interactions.shown[0].confirm();
    ASSERT_TRUE(answered.wait(kWaitMs));
    EXPECT_FALSE(interactions.shown[1].isOpen());
    roundTrip();
    const auto got = since(from);
    // The write carries the chosen kind as four little-endian bytes, 1 for the patches. The second
    // packet is the reload that follows the answer, which is why the round trip comes before the
    // count.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].address, 0x5000006);
    EXPECT_EQ(got[0].payload, hex("01 00 00 00"));
    EXPECT_EQ(got[1].address, 0x1080000);
}

TEST_F(GlobalE2E, TheSystemLogIsSavedUnderTheFirstFreeName)
{
    start("Oriska II Marun", "V1.0.5");
    proc->setHandler(0x5000010, [](emu::EmulatedProcessor& p, const emu::Packet&) {
        p.sendPacket(0x5000010, hex("AA BB CC DD 4C 6F 67 20 6C 69 6E 65 0A"));
    });
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Takes the plain name and the first numbered one, so the export has to go on to 2. The files
    // stay empty, which lets the size check below tell the export from them.
    for (const char* name : {"Syslog.log", "Syslog 1.log"}) {
        QFile f(QDir(folder.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    HelpController help(root().deviceSession(), desktop, interactions);
    QSignalSpy finished(&help, &HelpController::exportFinished);
    // The scripted desktop's answer to the folder picker has to be queued before exportLog() opens
    // it.
    desktop.folders.push_back(folder.path());
    help.exportLog();
    ASSERT_TRUE(finished.wait(kWaitMs));
    const QString file = finished.at(0).at(0).toString();
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("Syslog 2.log"));
    EXPECT_GT(QFileInfo(file).size(), 0);
    ASSERT_EQ(interactions.shown.size(), 1u);
    EXPECT_EQ(interactions.shown[0].text, QStringLiteral("Export finished. "));
    EXPECT_EQ(desktop.pickers, 1);
    // The file is the patch file's text form of the log (without the head): it reads back.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(QByteArray::fromBase64(text).isEmpty());
}

} // namespace
