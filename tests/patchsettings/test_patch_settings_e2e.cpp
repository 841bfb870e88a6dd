// End to end: the patch settings dialog in a window, clicked with QtTest, against the emulated
// processor through the real device link. One table of (tab, clicks) -> the packets that reach
// the processor, in order; the processor echoes each write and no further packet follows.
#include "support/LinkRig.h"

#include "model/VXAppModel.h"
#include "model/VXConnectedDevice.h"

#include "Views/Editor/PatchSettings/patch_settings_dialog.h"
#include "ui/ui_helpers.h"
#include "Widgets/slider/vx_slider_app.h"
#include "model/GlobalDataStruct.h"
#include "model/VXCompatible.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Splits on spaces and reads each token as base 16, so "0D FF" gives the bytes 13 and 255.
// Repeated spaces are skipped, and a token that does not parse counts as 0 because the conversion
// result is not checked.
emu::Bytes hex(const char* text)
{
    emu::Bytes out;
    for (const QString& p : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(uint8_t(p.toUInt(nullptr, 16)));
    return out;
}

// One packet the processor must have received; payload is spaced hex text that goes through hex()
// before the comparison.
struct Expected {
    int32_t address;
    const char* payload;
};

class PatchSettingsE2E : public ::testing::Test {
protected:
    // The order matters: the processor needs the rig's ports, and its firmware version has to be
    // in place before the app connects and asks for it. The subscription comes last, so notices
    // from this start-up do not land in seen.
    void SetUp() override
    {
        rig = std::make_unique<LinkRig>(40, LinkRig::Sink::model);
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, "Oriska II Marun");
        proc->withState([](emu::State& s) { s.firmwareVersion = "V1.0.5"; });
        ASSERT_TRUE(rig->connect());
        VXAppModel& app = *rig->root;
        app.currentPatch().requestFirwareVersion();
        ASSERT_TRUE(rig->waitForNotice(0x3000005));
        // The notice tells that the version answer arrived; this second wait holds until the
        // connected device itself reports the state the dialog is opened in.
        ASSERT_TRUE(vxtest::spinUntil([&app] { return app.connectedDevice().isAfterTime1(); }));
        QFile file(VXModelManagerCenter::resolveAssetPath(QString::fromLatin1(kAlgDataPath107)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        app.catalogue().loadCatalogueText(file.readAll(), app.catalogue().currentLoadRules());

        vxui::openWindow(window, host);
        notices = app.eventBus().subscribe<VXMessageNoticeEvent>(
            [this](const VXMessageNoticeEvent& e) { seen.push_back(e.address); });
    }
    // The notice callback writes to seen through this, so the subscription is dropped before
    // anything else goes. The processor was built on the rig's ports and therefore goes before the
    // rig.
    void TearDown() override
    {
        notices = {};
        vxui::closeWindow(window, host);
        proc.reset();
        rig.reset();
    }

    // A drive at A1 and a delay at B2 (Jade Drive, Digital Delay); two patch MIDI messages and
    // three per footswitch.
    std::shared_ptr<VXModelPreset> loadPatch()
    {
        auto p = std::make_shared<VXModelPreset>();
        p->init();
        p->initSubData();
        // Empties the twelve slots first, -1 meaning no model, so that the two effects set below
        // are the whole chain. Index 0 is A1 and index 7 is B2.
        for (int k = 0; k < 12; ++k) {
            p->slot.seq[k] = k;
            p->slot.mod[k] = -1;
            p->slot.alg[k] = -1;
        }
        p->slot.mod[0] = 3;
        p->slot.alg[0] = 100663297;
        p->slot.mod[7] = 10;
        p->slot.alg[7] = 218103809;
        p->presetInfo.fsMidiCount = 3;
        p->presetInfo.patchMidiCount = 2;
        // The list lengths have to agree with the counts set just above: three messages for each
        // of fsCount footswitches, and two for the patch.
        p->fsMidi = QList<VXModelPresetMidi>(p->presetInfo.fsCount * 3);
        p->patchMidi = QList<VXModelPresetMidi>(2);
        // The model and the caller share this object: the test later reads p->fs.click to see the
        // processor's answer arrive in it.
        VXAppModel::current().currentPatch().setCurretPreset(p);
        return p;
    }

public:
    // Public because the cases call these helpers through a PatchSettingsE2E reference, and a
    // derived test class may not reach protected members that way.
    void tap(QWidget* w, QPoint at = QPoint(-1, -1)) { vxui::tap(w, at); }
    // The send queue keeps only the newest queued write to one target, so a case that writes
    // one target twice waits until the first write has reached the processor.
    void waitForSent(size_t n)
    {
        // n counts from mark, the packets already there before the case's clicks. A failed
        // assertion leaves just this helper, so the test checks HasFatalFailure() after the
        // clicks.
        ASSERT_TRUE(proc->waitForPackets(mark + n, std::chrono::milliseconds(15000)));
    }
    void wheelUp(QWidget* w) { vxui::wheelUp(w); }

protected:
    std::unique_ptr<LinkRig> rig;
    std::unique_ptr<emu::EmulatedProcessor> proc;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<VXOverlayHost> host;
    EventSubscription notices;
    // Addresses of the notices in order of arrival; the test clears it before opening each dialog
    // and then counts entries to know when an answer or echo has come in.
    std::vector<int64_t> seen;
    size_t mark = 0; // packets at the processor before a case's clicks
};

} // namespace

// For each case: load a fresh patch, open the dialog, wait for its one read, do the clicks, then
// compare the packets after that read one by one and in order.
TEST_F(PatchSettingsE2E, EveryClickReachesTheProcessorOnce)
{
    using Act = std::function<void(PatchSettingsE2E&, PatchSettingsDialog&)>;
    auto fsPage = [](PatchSettingsDialog& d) { return qobject_cast<VXFSControlPage*>(d.pages()[0]); };
    auto quickPage = [](PatchSettingsDialog& d) { return qobject_cast<VXQparamSettingPage*>(d.pages()[1]); };
    auto midiPage = [](PatchSettingsDialog& d) { return qobject_cast<VXMidiSettingPage*>(d.pages()[2]); };
    // Pages and tab buttons share their indexes. The Patch MIDI page takes index 2 on this
    // firmware, so the pedal pages start at 3.
    auto expPage = [](PatchSettingsDialog& d, int pedal) { return qobject_cast<VXEXPSettingPage*>(d.pages()[3 + pedal]); };
    struct Case {
        const char* name;
        const char* fsAnswer; // the processor's footswitch section: click, hold, combination
        // Runs on the patch before the dialog opens, so the pages are built from the changed
        // values.
        std::function<void(VXModelPreset&)> setup;
        Act act;
        // Must not be empty: the wait for the last echo reads packets.back().
        std::vector<Expected> packets;
    };
    // The first seven bytes are the click functions of the seven footswitches: 1B is 27 (Scene 1),
    // 1C is 28 (Scene 2), 0D is 13 (Tap Tempo) and FF is off. In ctrl1 the first footswitch holds
    // 0C, or 12, which puts it in effect mode.
    const char* plain = "1B 1C 0D 0D FF FF FF 00 00 00 00 00 00 00 00 00 00";
    const char* ctrl1 = "0C 1C 0D 0D FF FF FF 00 00 00 00 00 00 00 00 00 00";
    const auto none = [](VXModelPreset&) {};
    // In the first case button 9 is Tap Tempo, so byte 0 goes from 1B to 0D and the other six
    // stay. In the effect mode case a leading 00 is followed by twelve slot bytes; cell 7 sets the
    // eighth of them, and the unchanged footswitch functions follow as a second packet.
    const Case cases[] = {
        {"footswitch 1 to Tap Tempo", plain, none,
         [&](auto& t, auto& d) { t.tap(fsPage(d)->functionButtons()[9]); },
         {{0x1030001, "0D 1C 0D 0D FF FF FF"}}},
        {"footswitch 3 on Tap Tempo: a cell binds Ctrl 3", plain, none,
         [&](auto& t, auto& d) {
             auto* page = fsPage(d);
             // The cell acts on the selected footswitch, so footswitch 3 is selected first. Its
             // byte, the third, turns from 0D into 21, which is 33, the code for Ctrl 3.
             t.tap(page->footswitchList(), page->footswitchList()->entryRect(2).center());
             t.tap(page->cells()[0]);
         },
         {{0x1030001, "1B 1C 21 0D FF FF FF"}}},
        {"effect mode: a cell switches its slot", ctrl1, none,
         [&](auto& t, auto& d) { t.tap(fsPage(d)->cells()[7]); },
         {{0x1070001, "00 00 00 00 00 00 00 00 01 00 00 00 00"}, {0x1030001, "0C 1C 0D 0D FF FF FF"}}},
        {"footswitch MIDI channel", ctrl1, none,
         [&](auto& t, auto& d) { t.wheelUp(fsPage(d)->midiRows()[1]->slider(0)); },
         {{0x10B0001, "00 00 00 00 01 00 00 00 00 00 00"}}},
        {"quick Para 2 to Patch Tempo", plain, none,
         [&](auto& t, auto& d) {
             t.tap(d.tabButtons()[1]);
             auto* page = quickPage(d);
             // Entry 1 is Para 2, the leading 01 in both packets. Volume then goes out as 0C (12)
             // and Tempo as 0D (13).
             t.tap(page->knobList(), page->knobList()->entryRect(1).center());
             t.tap(page->targets(), page->targets()->rowRect(3).center()); // FS OFF, A1, B2, Volume, Tempo
             t.waitForSent(1);
             t.tap(page->targets(), page->targets()->rowRect(4).center());
         },
         {{0x1020001, "01 0C FF FF FF FF FF FF"}, {0x1020001, "01 0D FF FF FF FF FF FF"}}},
        {"quick marked parameter sends again", plain,
         [](auto& p) { p.qKnob.obj[0] = 0; p.qKnob.param[0] = 1; },
         [&](auto& t, auto& d) {
             // Both taps hit rows that are already marked, and one packet is expected from them.
             // It holds knob 0, slot 0, the slot's mod 03, its alg 100663297 as the little-endian
             // bytes 01 00 00 06, and then parameter 1.
             t.tap(d.tabButtons()[1]);
             auto* page = quickPage(d);
             t.tap(page->targets(), page->targets()->rowRect(1).center());
             t.tap(page->params(), page->params()->rowRect(1).center());
         },
         {{0x1020001, "00 00 03 01 00 00 06 01 00"}}},
        {"patch MIDI channel", plain, none,
         [&](auto& t, auto& d) {
             t.tap(d.tabButtons()[2]);
             t.wheelUp(midiPage(d)->rows()[0]->slider(0));
         },
         {{0x10B0002, "00 00 00 00 00 00 00"}}},
        {"EXP1 Target 2 to Patch Tempo", plain, none,
         [&](auto& t, auto& d) {
             t.tap(d.tabButtons()[3]);
             auto* page = expPage(d, 0);
             // Selects Target 2 of the first pedal, which gives the leading 00 01; the target that
             // follows is 0D, or 13, for Patch Tempo.
             t.tap(page->controlList(), page->controlList()->entryRect(1).center());
             t.tap(page->targets(), page->targets()->rowRect(4).center());
         },
         {{0x1060002, "00 01 0D FF FF FF FF FF FF"}}},
        {"EXP1 Min with an unset maximum", plain,
         [](auto& p) {
             p.exp.expTargetAlgorObjectList[0] = 0;
             p.exp.expTargetAlgorEffectNum[0] = 0;
             p.exp.expTargetAlgorMin[0] = 1;
             // -1 marks the maximum as unset. The wheel step raises the minimum from 1 to 2, sent
             // as the float bytes 00 00 00 40, and the unset maximum goes out as 10, the bytes 00
             // 00 20 41.
             p.exp.expTargetAlgorMax[0] = -1.0;
             p.exp.expTargetAlgorCurve[0] = 0;
         },
         [&](auto& t, auto& d) {
             t.tap(d.tabButtons()[3]);
             t.wheelUp(expPage(d, 0)->minSlider());
         },
         {{0x1060003, "00 00 00 00 00 00 00 40 00 00 20 41 00 00 00 00"}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto p = loadPatch();
        k.setup(*p);
        // Has to be set before the dialog opens, because opening sends the read that this answers.
        proc->setCannedAnswer(0x1030000, hex(k.fsAnswer));
        seen.clear();
        // The processor keeps the packets of earlier cases too, so counts are taken relative to
        // this one.
        const size_t before = proc->received().size();
        VXAppModel& app = *rig->root;
        const VXOverlayRef handle =
            PatchSettingsDialog::open({app.currentPatch(), app.catalogue(), app.connectedDevice()}, window.get());
        auto* d = handle ? qobject_cast<PatchSettingsDialog*>(handle->content()) : nullptr;
        ASSERT_NE(d, nullptr);
        // Opening reads the footswitch section; the page follows the answer.
        ASSERT_TRUE(vxtest::spinUntil([&] { return std::count(seen.begin(), seen.end(), 0x1030000) > 0; }, 15000));
        ASSERT_EQ(proc->received().size(), before + 1);
        EXPECT_EQ(proc->received().back().address, 0x1030000);
        // 0x0C is 12 and 0x1B is 27, so this shows that the answer was stored in the patch that
        // the dialog displays.
        EXPECT_EQ(p->fs.click.first(), hex(k.fsAnswer)[0] == 0x0C ? 12 : 27);
        const size_t start = proc->received().size();
        mark = start;

        k.act(*this, *d);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(proc->waitForPackets(start + k.packets.size(), std::chrono::milliseconds(15000)));
        // Every write is echoed; after the last echo nothing more is sent.
        ASSERT_TRUE(vxtest::spinUntil([&] {
            return std::count(seen.begin(), seen.end(), k.packets.back().address) >= std::ptrdiff_t(1);
        }, 15000));
        // Gives an unwanted extra packet time to arrive; the exact count below would then fail.
        vxtest::spinFor(150);
        const auto got = proc->received();
        ASSERT_EQ(got.size(), start + k.packets.size());
        for (size_t i = 0; i < k.packets.size(); ++i) {
            EXPECT_EQ(got[start + i].address, k.packets[i].address) << i;
            EXPECT_EQ(got[start + i].payload, hex(k.packets[i].payload)) << i;
        }
        handle->close();
        // Lets pending close work run before the next case opens its dialog in the same window.
        QApplication::processEvents();
    }
}
