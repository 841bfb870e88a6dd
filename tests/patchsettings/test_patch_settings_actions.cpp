// What each click on the patch settings pages writes, byte for byte, through the dialog's
// controller and the current-patch controller's recording sender; and how the dialog follows the
// processor (a new patch, an unplug, no patch at all).
#include "PatchSettingsFixture.h"

#include "Views/Editor/PatchSettings/patch_settings_controller.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QSignalSpy>

#include <functional>

using namespace VXPatchSettings;
using namespace vxtest;

namespace {

// Addresses the cases expect writes at. A kFsClick message carries seven function codes, one for
// each footswitch, so changing one footswitch resends the other six, with -1 going out as FF. A
// kCtrlRow message is a row number followed by twelve slot flags: slot 7 switched on in row 0 is
// 00, seven zeros, 01, then four zeros.
constexpr uint32_t kFsClick = 0x1030001, kCtrlRow = 0x1070001, kFsMidi = 0x10B0001, kPatchMidi = 0x10B0002;
// A kQuick message starts with the knob and the target object, a kExpTarget message with pedal,
// control and object. A kExpRange message holds pedal and control as 16-bit numbers, then min, max
// and curve as 32-bit floats, low byte first.
constexpr uint32_t kQuick = 0x1020001, kExpTarget = 0x1060002, kExpRange = 0x1060003;

} // namespace

// Drives the controller without any widgets. A test loads a patch, edits its fields directly,
// calls open(), acts on the controller and compares sent with the expected messages. The direct
// edits send nothing, so they form the starting state the controller opens on.
class PatchSettingsActions : public PatchSettingsTest {
protected:
    void SetUp() override
    {
        PatchSettingsTest::SetUp();
        // Firmware 1.0.5 has the patch MIDI page and 1.0.4 does not, so the tab counts below rest
        // on this version.
        setDevice(VXDeviceModel::qx720, "1.0.5");
    }
    void TearDown() override
    {
        // The controller was built on services taken from the fixture's root, so it is released
        // before the base class takes its own state down.
        dialog.reset();
        PatchSettingsTest::TearDown();
    }
    // Opens the dialog's controller and forgets its opening read.
    VXPatchSettingsController& open()
    {
        // In a loop the new controller is built before the assignment releases the previous one,
        // so both exist for a moment. Clearing sent afterwards drops whatever either of them wrote
        // up to that point.
        dialog = std::make_unique<VXPatchSettingsController>(services());
        sent.clear();
        return *dialog;
    }
    std::unique_ptr<VXPatchSettingsController> dialog;
};

TEST_F(PatchSettingsActions, OpeningReadsTheFootswitchSection)
{
    loadSettingsPatch();
    // Built here rather than through open(), which would clear the very message this test looks
    // at.
    VXPatchSettingsController d(services());
    ASSERT_EQ(sent.size(), 1u);
    // The section address: the function codes written at 0x1030001 belong to the same section.
    EXPECT_EQ(sent[0].address, 0x1030000u);
    EXPECT_EQ(sent[0].kind, 17);
    EXPECT_EQ(d.currentTab(), 0);
    // Three fixed tabs (footswitch, quick access, patch MIDI) and one for each of the patch's
    // three pedals.
    EXPECT_EQ(d.tabs().size(), 6);
}

TEST_F(PatchSettingsActions, EveryActionWritesItsBytes)
{
    using Setup = std::function<void(VXModelPreset&)>;
    using Act = std::function<void(VXPatchSettingsController&)>;
    // One row of the table: a device, a change to the freshly loaded patch, the calls made on the
    // controller, and the complete list of messages in order. An empty list states that the action
    // must send nothing.
    struct Case {
        const char* name;
        VXDeviceModel model;
        // Runs before the controller exists, so it sets what the pages find stored rather than
        // simulating a change made while they are open.
        Setup setup;
        Act act;
        // Order counts as well as content: a cell clicked in effect mode must write its control
        // row first and the footswitch codes second.
        std::vector<SentMessage> expected;
    };
    // Turns an address and a hex string into the message form that sent records, so a whole list
    // can be compared at once.
    const auto w = [this](uint32_t a, const char* hex) { return write(a, hex); };
    const auto none = [](VXModelPreset&) {};
    // Target rows start with "FS OFF", then the occupied slots, then patch targets. With A1, A2
    // and B2 filled, row 1 is slot 0 and row 5 is object 13 (0D). A slot target adds the category
    // and the model code, low byte first: 03 and 00 03 00 00 for the drive. MIDI channels are
    // stored one below the shown value, so 17 is written as 10 hex and 0 matches the stored FF.
    // Footswitch MIDI entries are numbered across all footswitches: with three each, entry 8 is
    // the third of footswitch 3.
    const Case cases[] = {
        // Footswitch page.
        {"function name", VXDeviceModel::qx720, none,
         [](auto& d) { d.selectFootswitch(0); d.clickFunction(9); },
         {w(kFsClick, "0D 1C 0D 0D FF FF FF")}},
        {"cell outside effect mode only binds the control", VXDeviceModel::qx720, none,
         [](auto& d) { d.selectFootswitch(2); d.clickEffectCell(0); },
         {w(kFsClick, "1B 1C 21 0D FF FF FF")}},
        {"frame outside effect mode", VXDeviceModel::qx720, none,
         [](auto& d) { d.selectFootswitch(0); d.clickEffectFrame(); },
         {w(kFsClick, "0C 1C 0D 0D FF FF FF")}},
        {"cell in effect mode switches it on", VXDeviceModel::qx720, [](auto& p) { p.fs.click[0] = 12; },
         [](auto& d) { d.selectFootswitch(0); d.clickEffectCell(7); },
         {w(kCtrlRow, "00 00 00 00 00 00 00 00 01 00 00 00 00"), w(kFsClick, "0C 1C 0D 0D FF FF FF")}},
        {"cell in effect mode switches it off", VXDeviceModel::qx720,
         [](auto& p) { p.fs.click[1] = 32; p.ctrl.ctrlTargetSlot[12 + 0] = 1; p.ctrl.ctrlTargetSlot[12 + 7] = 1; },
         [](auto& d) { d.selectFootswitch(1); d.clickEffectCell(0); },
         {w(kCtrlRow, "01 00 00 00 00 00 00 00 01 00 00 00 00"), w(kFsClick, "1B 20 0D 0D FF FF FF")}},
        {"footswitch without a control row writes no row", VXDeviceModel::qx720,
         [](auto& p) { p.fs.click[5] = 36; },
         [](auto& d) { d.selectFootswitch(5); d.clickEffectCell(0); },
         {w(kFsClick, "1B 1C 0D 0D FF 24 FF")}},
        {"QX-510 bypass", VXDeviceModel::qx510, none,
         [](auto& d) { d.selectFootswitch(1); d.clickFunction(5); },
         {w(kFsClick, "1B 13 0D 0D FF FF FF")}},
        {"footswitch MIDI channel to Omni", VXDeviceModel::qx720, [](auto& p) { p.fs.click[0] = 12; },
         [](auto& d) { d.selectFootswitch(0); d.fsMidiChanged(1, 0, 17); },
         {w(kFsMidi, "00 00 00 00 01 00 00 00 10 00 00")}},
        {"footswitch MIDI command of footswitch 3", VXDeviceModel::qx720, [](auto& p) { p.fs.click[2] = -1; },
         [](auto& d) { d.selectFootswitch(2); d.fsMidiChanged(8, 1, 128); },
         {w(kFsMidi, "02 00 00 00 02 00 00 00 FF 80 00")}},
        {"footswitch MIDI unchanged value sends nothing", VXDeviceModel::qx720, [](auto& p) { p.fs.click[0] = 12; },
         [](auto& d) { d.selectFootswitch(0); d.fsMidiChanged(0, 0, 0); d.fsMidiChanged(0, 2, 0); },
         {}},
        {"footswitch MIDI entry of the next footswitch is refused", VXDeviceModel::qx720,
         [](auto& p) { p.fs.click[0] = 12; p.presetInfo.fsMidiCount = 2; p.fsMidi = QList<VXModelPresetMidi>(14); },
         [](auto& d) { d.selectFootswitch(0); d.fsMidiChanged(2, 2, 5); d.fsMidiChanged(1, 2, 5); },
         {w(kFsMidi, "00 00 00 00 01 00 00 00 FF 00 05")}},
        // Quick access page.
        {"quick knob 2 to patch tempo", VXDeviceModel::qx720, none,
         [](auto& d) { d.selectKnob(1); d.clickQuickTarget(5); },
         {w(kQuick, "01 0D FF FF FF FF FF FF")}},
        {"quick knob to a slot", VXDeviceModel::qx720, none,
         [](auto& d) { d.selectKnob(0); d.clickQuickTarget(1); },
         {w(kQuick, "00 00 03 00 03 00 00 00")}},
        {"quick marked target sends nothing", VXDeviceModel::qx720, [](auto& p) { p.qKnob.obj[1] = 13; },
         [](auto& d) { d.selectKnob(1); d.clickQuickTarget(5); },
         {}},
        {"quick emptied slot: FS OFF is a real choice", VXDeviceModel::qx720, [](auto& p) { p.qKnob.obj[0] = 3; p.qKnob.param[0] = 0; },
         [](auto& d) { d.selectKnob(0); d.clickQuickTarget(0); },
         {w(kQuick, "00 FF FF FF FF FF FF FF")}},
        {"quick marked parameter sends again", VXDeviceModel::qx720,
         [](auto& p) { p.qKnob.obj[0] = 0; p.qKnob.param[0] = 1; },
         [](auto& d) { d.selectKnob(0); d.clickQuickParam(1); },
         {w(kQuick, "00 00 03 00 03 00 00 01 00")}},
        {"quick resolution on a QX-510 writes 5", VXDeviceModel::qx510,
         [](auto& p) { p.qKnob.obj[2] = 1; p.qKnob.param[2] = 0; },
         [](auto& d) { d.selectKnob(2); d.clickQuickParam(4); },
         {w(kQuick, "02 01 09 34 00 00 04 05 00")}},
        // Patch MIDI page.
        {"patch MIDI channel to Omni", VXDeviceModel::qx720, none,
         [](auto& d) { d.patchMidiChanged(0, 0, 17); },
         {w(kPatchMidi, "00 00 00 00 10 00 00")}},
        {"patch MIDI data of entry 2", VXDeviceModel::qx720, none,
         [](auto& d) { d.patchMidiChanged(1, 2, 99.6); },
         {w(kPatchMidi, "01 00 00 00 FF 00 63")}},
        {"patch MIDI same value", VXDeviceModel::qx720, none,
         [](auto& d) { d.patchMidiChanged(0, 0, 0); },
         {}},
        // Expression pedal pages.
        {"pedal control to patch tempo", VXDeviceModel::qx720, none,
         [](auto& d) { d.selectControl(0, 1); d.clickExpTarget(0, 5); },
         {w(kExpTarget, "00 01 0D FF FF FF FF FF FF")}},
        {"pedal marked target sends again", VXDeviceModel::qx720,
         [](auto& p) { p.exp.expTargetAlgorObjectList[1] = 13; },
         [](auto& d) { d.selectControl(0, 1); d.clickExpTarget(0, 5); },
         {w(kExpTarget, "00 01 0D FF FF FF FF FF FF")}},
        {"pedal control to a slot", VXDeviceModel::qx720, none,
         [](auto& d) { d.selectControl(1, 0); d.clickExpTarget(1, 1); },
         {w(kExpTarget, "01 00 00 03 00 03 00 00 00")}},
        {"pedal parameter", VXDeviceModel::qx720,
         [](auto& p) { p.exp.expTargetAlgorObjectList[0] = 0; p.exp.expTargetAlgorEffectNum[0] = 0; },
         [](auto& d) { d.clickExpParam(0, 1); },
         {w(kExpTarget, "00 00 00 03 00 03 00 00 01")}},
        {"pedal Min with unset max", VXDeviceModel::qx720,
         [](auto& p) {
             // Target is the drive's first knob, Gain, which runs from 0 to 10.
             p.exp.expTargetAlgorObjectList[0] = 0; p.exp.expTargetAlgorEffectNum[0] = 0;
             // A max of -1 means unset, so the write must carry the knob's own upper limit: 00 00
             // 20 41 is 10.0, beside 00 00 00 40 for the new min of 2.0.
             p.exp.expTargetAlgorMin[0] = 0; p.exp.expTargetAlgorMax[0] = -1.0; p.exp.expTargetAlgorCurve[0] = 0;
         },
         [](auto& d) { d.moveExpMin(0, 2); },
         {w(kExpRange, "00 00 00 00 00 00 00 40 00 00 20 41 00 00 00 00")}},
        {"pedal sync knob snaps", VXDeviceModel::qx720,
         [](auto& p) {
             // Slot 7 is the delay, and parameter 3 is its Sync knob, which takes just 0 or 1.
             p.exp.expTargetAlgorObjectList[0] = 7; p.exp.expTargetAlgorEffectNum[0] = 3;
             // The fractions have to land on a whole step: 0.3 becomes 0 and 0.7 becomes 1.0 (00
             // 00 80 3F). The first move is still sent although the result equals the stored min.
             p.exp.expTargetAlgorMin[0] = 0; p.exp.expTargetAlgorMax[0] = 1; p.exp.expTargetAlgorCurve[0] = 0;
         },
         [](auto& d) { d.moveExpMin(0, 0.3); d.moveExpMin(0, 0.7); },
         {w(kExpRange, "00 00 00 00 00 00 00 00 00 00 80 3F 00 00 00 00"),
          w(kExpRange, "00 00 00 00 00 00 80 3F 00 00 80 3F 00 00 00 00")}},
        {"pedal curve Line keeps the shown range", VXDeviceModel::qx720,
         [](auto& p) {
             // The pedal lists are flat with four controls to a pedal, so 4 + 2 is the third
             // control of the second pedal, matching selectControl(1, 2).
             p.exp.expTargetAlgorObjectList[4 + 2] = 13; p.exp.expTargetAlgorMin[4 + 2] = 40;
             // Choosing curve 0 must replace the 2 and nothing else: 40.0 and 300.0 go back out
             // unchanged as 00 00 20 42 and 00 00 96 43.
             p.exp.expTargetAlgorMax[4 + 2] = 300; p.exp.expTargetAlgorCurve[4 + 2] = 2;
         },
         [](auto& d) { d.selectControl(1, 2); d.chooseCurve(1, 0); },
         {w(kExpRange, "01 00 02 00 00 00 20 42 00 00 96 43 00 00 00 00")}},
        {"pedal curve 3 is kept", VXDeviceModel::qx720,
         [](auto& p) {
             // Object 12 is the patch volume, the first target after the twelve slots.
             p.exp.expTargetAlgorObjectList[0] = 12; p.exp.expTargetAlgorMin[0] = 0;
             // Moving Max must not normalise a curve the patch already holds: 3.0 returns as 00 00
             // 40 40 next to the new max of 50.0.
             p.exp.expTargetAlgorMax[0] = 100; p.exp.expTargetAlgorCurve[0] = 3;
         },
         [](auto& d) { d.moveExpMax(0, 50); },
         {w(kExpRange, "00 00 00 00 00 00 00 00 00 00 48 42 00 00 40 40")}},
        {"pedal without target has no range", VXDeviceModel::qx720, none,
         [](auto& d) { d.moveExpMin(0, 5); d.chooseCurve(0, 1); },
         {}},
    };
    for (const auto& k : cases) {
        // The device is set anew for each row because the expected bytes can depend on it: the
        // QX-510 writes 5 for the Resolution knob where row 4 was clicked.
        setDevice(k.model, "V9.9.9");
        // A fresh patch for each row keeps one row's edits and writes out of the next.
        auto p = loadSettingsPatch();
        k.setup(*p);
        auto& d = open();
        k.act(d);
        EXPECT_EQ(sent, k.expected) << k.name;
        // The processor's echo of the same values changes nothing and sends nothing.
        sent.clear();
        // Feeds the expected messages back as if they had come from the processor. If an echo
        // caused another write, the app and the processor could keep answering each other.
        for (const auto& m : k.expected)
            router().analysisData(m.address, m.bytes);
        // Handling of an incoming message may be queued, so the check for silence counts only once
        // pending events have run.
        drainEvents();
        EXPECT_TRUE(sent.empty()) << k.name;
    }
}

TEST_F(PatchSettingsActions, PagesKeepStoredValuesTheyOnlyMark)
{
    auto p = loadSettingsPatch();
    // Object 4 points at a slot the fixture leaves empty, so no target row stands for it.
    p->exp.expTargetAlgorObjectList[0] = 4; // an emptied slot
    p->qKnob.obj[0] = 0;
    p->qKnob.param[0] = 9; // beyond the drive's two knobs
    auto& d = open();
    QSignalSpy refreshed(&d, &VXPatchSettingsController::changed);
    // An unrelated change from the processor forces the pages to refresh while these unmatched
    // values are stored.
    router().analysisData(0x3000001, hexBytes("01 00 00 00")); // the processor shows scene 1
    drainEvents();
    EXPECT_EQ(refreshed.count(), 1);
    // The refresh may mark a substitute row, but it must not write that substitute into the patch.
    EXPECT_EQ(p->exp.expTargetAlgorObjectList[0], 4);
    EXPECT_EQ(p->qKnob.param[0], 9);
    // The page marks row 0, "FS OFF", while the patch still holds 4.
    EXPECT_EQ(expMarkedRow(expTargetRows(catalogue(), *p), d.expStoredTarget(0)), 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(PatchSettingsActions, NewPatchRebuildsTabsAndFallsBackToTheFirst)
{
    auto p = loadSettingsPatch();
    auto& d = open();
    QSignalSpy tabs(&d, &VXPatchSettingsController::tabsChanged);
    QSignalSpy refreshed(&d, &VXPatchSettingsController::changed);
    // Tab 5 is the third pedal, the one that disappears when the patch has two.
    d.selectTab(5);
    ASSERT_EQ(d.currentTab(), 5);
    // An assignment of the same patch refreshes the pages and leaves the tab row alone.
    c().setExpTarget(0, 0, 1);
    EXPECT_GE(refreshed.count(), 1);
    EXPECT_EQ(d.tabs().size(), 6);
    // A new patch with two pedals: the third pedal's tab goes, the first tab is selected.
    const auto withPedals = [&](int pedals) {
        // A copy in a new object, since handing over a different preset is what makes this a new
        // patch rather than an edit of the current one.
        auto next = std::make_shared<VXModelPreset>(*c().curretPreset());
        next->presetInfo.expCount = pedals;
        c().setCurretPreset(next);
    };
    withPedals(2);
    EXPECT_EQ(d.tabs().size(), 5);
    // The selected tab no longer exists, so the selection returns to 0 instead of pointing past
    // the end of five tabs.
    EXPECT_EQ(d.currentTab(), 0);
    // A page that keeps its tab stays selected.
    d.selectTab(3);
    // Tab 3 is the first pedal in both layouts, so it survives the change from two pedals to
    // three.
    withPedals(3);
    EXPECT_EQ(d.tabs().size(), 6);
    // Checked by key, because the meaning of an index depends on which tabs are present.
    EXPECT_EQ(d.tabs()[d.currentTab()].key, "EXP1 Settings");
    EXPECT_GE(tabs.count(), 3);
    // A firmware without the patch MIDI page.
    setDevice(VXDeviceModel::qx720, "1.0.4");
    // The device change alone rebuilds the tabs; the patch stays the same.
    EXPECT_EQ(d.tabs().size(), 5);
}

TEST_F(PatchSettingsActions, WithoutPatchNothingIsReadOrWritten)
{
    // Set before opening, so the controller has no patch from its very first step.
    c().setCurretPreset(nullptr);
    auto& d = open();
    EXPECT_EQ(d.tabs().size(), 3); // no pedal tabs without a patch
    // Each of these calls would normally look something up in the patch, so each must return early
    // when there is none. The pedal calls are included although no pedal tab exists.
    d.clickFunction(0);
    d.clickEffectCell(0);
    d.clickEffectFrame();
    d.clickQuickTarget(1);
    d.clickQuickParam(0);
    d.patchMidiChanged(0, 0, 5);
    d.clickExpTarget(0, 1);
    d.clickExpParam(0, 0);
    d.moveExpMin(0, 3);
    d.chooseCurve(0, 1);
    d.fsMidiChanged(0, 0, 3);
    EXPECT_TRUE(sent.empty());
    // A query must cope too: without a patch there is no footswitch code to judge, and the answer
    // is false.
    EXPECT_FALSE(d.effectMode());
}

TEST_F(PatchSettingsActions, UnplugAsksTheDialogToClose)
{
    loadSettingsPatch();
    auto& d = open();
    // The controller does not close anything itself; it emits a request, and the dialog acts on
    // it. Exactly one is expected for one unplug.
    QSignalSpy closing(&d, &VXPatchSettingsController::closeRequested);
    router().resetCurrentPatch(); // the processor went away
    EXPECT_EQ(closing.count(), 1);
}
