// What the patch settings pages show, without windows: tabs, footswitch summaries and functions,
// footswitch MIDI rows, target rows with the marked row, pedal ranges and the MIDI sliders.
#include "PatchSettingsFixture.h"

#include "Views/Editor/PatchSettings/patch_settings_controller.h"
#include "Views/Editor/PatchSettings/patch_settings_logic.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"

using namespace VXPatchSettings;
using namespace vxtest;

namespace {

// Reduces the tabs to their keys in display order, so that a mismatch prints as readable text.
QStringList tabKeys(const QList<Tab>& tabs)
{
    QStringList keys;
    for (const auto& t : tabs)
        keys << t.key;
    return keys;
}

// Slot rows become position, category and model, such as "A1-DRV:Tube Drive"; the fixed rows, such
// as "Patch Volume", give their key.
QStringList rowLabels(const QList<TargetRow>& rows)
{
    QStringList labels;
    for (const auto& r : rows)
        labels << (r.isSlot() ? r.position + "-" + r.category + ":" + r.modelName : r.key);
    return labels;
}

} // namespace

// ---- tabs -------------------------------------------------------------------------------------------

TEST_F(PatchSettingsTest, TabsFollowModelFirmwareAndPedalCount)
{
    // The Patch MIDI tab depends on model and firmware: it appears from 1.0.5 on the QX-720, 2.0.2
    // on the QX-510 and 1.0.3 on the QX-640, and sits before the pedal tabs. The rows on either
    // side of a version pin that limit.
    const QString fs = "Footswitch Settings", qa = "Quick Access Para", midi = "Patch MIDI";
    struct Case {
        VXDeviceModel model;
        const char* firmware;
        bool patch;
        int pedals;
        QStringList keys;
    } cases[] = {
        {VXDeviceModel::qx720, "1.0.4", true, 3, {fs, qa, "EXP1 Settings", "EXP2 Settings", "EXP3 Settings"}},
        {VXDeviceModel::qx720, "1.0.5", true, 3, {fs, qa, midi, "EXP1 Settings", "EXP2 Settings", "EXP3 Settings"}},
        {VXDeviceModel::qx720, "1.0.5", true, 2, {fs, qa, midi, "EXP1 Settings", "EXP2 Settings"}},
        // A fourth pedal has no tab, so no page is built for it.
        {VXDeviceModel::qx720, "1.0.5", true, 4, {fs, qa, midi, "EXP1 Settings", "EXP2 Settings", "EXP3 Settings"}},
        {VXDeviceModel::qx720, "1.0.5", false, 3, {fs, qa, midi}},
        {VXDeviceModel::qx510, "2.0.1", true, 1, {fs, qa, "EXP1 Settings"}},
        {VXDeviceModel::qx510, "2.0.2", true, 0, {fs, qa, midi}},
        {VXDeviceModel::qx640, "1.0.2", true, 2, {fs, qa, "EXP1 Settings", "EXP2 Settings"}},
        {VXDeviceModel::qx640, "1.0.3", true, 2, {fs, qa, midi, "EXP1 Settings", "EXP2 Settings"}},
    };
    for (const auto& k : cases) {
        setDevice(k.model, k.firmware);
        if (k.patch) {
            // The controller is created after this change, so it sees the new pedal count in the
            // loaded patch.
            loadSettingsPatch()->presetInfo.expCount = k.pedals;
        } else {
            // With no patch there is no pedal count, so the expected list has no EXP tabs while
            // the other tabs stay.
            c().setCurretPreset(nullptr);
        }
        VXPatchSettingsController controller(services());
        const auto tabs = controller.tabs();
        EXPECT_EQ(tabKeys(tabs), k.keys) << k.firmware << " pedals " << k.pedals;
        for (const auto& t : tabs) {
            if (t.kind == PageKind::exp) {
                // pedal counts from 0 and the key from 1: pedal 0 belongs to "EXP1 Settings".
                EXPECT_EQ(t.key, QString("EXP%1 Settings").arg(t.pedal + 1));
            }
        }
    }
}

// ---- footswitch page ----------------------------------------------------------------------------

TEST_F(PatchSettingsTest, FunctionListPerModel)
{
    // Order counts as much as content, since the dialog's function buttons are addressed by index.
    // Bypass is listed for the two smaller models, Bank and Patch steps for the QX-720, and an
    // unknown model gets the QX-720 list. The minus functions carry the higher codes: Bank - is 16
    // and Bank + is 15, Patch - is 39 and Patch + is 38.
    struct Case {
        VXDeviceModel model;
        QStringList keys;
        QList<int> codes;
    } cases[] = {
        {VXDeviceModel::qx510,
         {"Scene 1", "Scene 2", "Scene 3", "Tap Tempo", "EXP 1/2", "Bypass", "FS OFF"},
         {27, 28, 29, 13, 41, 19, -1}},
        {VXDeviceModel::qx640,
         {"Scene 1", "Scene 2", "Scene 3", "Scene 4", "Tap Tempo", "EXP 1/2", "Bypass", "FS OFF"},
         {27, 28, 29, 30, 13, 41, 19, -1}},
        {VXDeviceModel::qx720,
         {"Scene 1", "Scene 2", "Scene 3", "Scene 4", "Scene 5", "Bank -", "Bank +", "Patch -", "Patch +",
          "Tap Tempo", "EXP 1/2", "FS OFF"},
         {27, 28, 29, 30, 31, 16, 15, 39, 38, 13, 41, -1}},
        {VXDeviceModel::none,
         {"Scene 1", "Scene 2", "Scene 3", "Scene 4", "Scene 5", "Bank -", "Bank +", "Patch -", "Patch +",
          "Tap Tempo", "EXP 1/2", "FS OFF"},
         {27, 28, 29, 30, 31, 16, 15, 39, 38, 13, 41, -1}},
    };
    for (const auto& k : cases) {
        QStringList keys;
        QList<int> codes;
        for (const auto& f : fsFunctions(k.model)) {
            keys << f.key;
            codes << f.code;
        }
        EXPECT_EQ(keys, k.keys);
        EXPECT_EQ(codes, k.codes);
    }
}

// Checks text, number colour and effect mode for the first footswitch. One switched effect gives
// the number its own colour when on and dark grey when off; several effects get a colour that is
// neither. With nothing switched the text is "OFF " in the accent colour.
TEST_F(PatchSettingsTest, FootswitchSummaries)
{
    const QColor accent = VXColors::appMain();
    struct Case {
        const char* name;
        // 12 and 35 are control codes, 13 and -1 are plain functions. Codes 99 and 3 are neither,
        // yet they count as effect mode too.
        int code;
        QList<int> switched;  // positions switched by control row 0
        bool delayOn;
        bool modOn;
        int ctrlCount;
        QString text;
        QColor number;
        bool effectMode;
    } cases[] = {
        {"drive on, delay off", 12, {0, 7}, false, true, 5, "A1 DRV,B2 DLY", vxArgb(0xFFF3B85D), true},
        {"delay alone, off", 12, {7}, false, true, 5, "B2 DLY", vxArgb(0xFF333333), true},
        {"delay alone, on", 12, {7}, true, true, 5, "B2 DLY", vxArgb(0xFFED4A94), true},
        {"drive alone", 12, {0}, false, true, 5, "A1 DRV", vxArgb(0xFFFE5557), true},
        {"two off, one on", 12, {0, 1, 7}, false, false, 5, "A1 DRV,A2 MOD,B2 DLY", vxArgb(0xFF5356FC), true},
        {"nothing switched", 12, {}, false, true, 5, vxTr("OFF "), accent, true},
        {"empty slot switched", 12, {3}, false, true, 5, vxTr("OFF "), accent, true},
        {"Ctrl 5 reads row 0", 35, {0}, false, true, 5, "A1 DRV", vxArgb(0xFFFE5557), true},
        // Without a control row for the footswitch nothing is switched.
        {"no control row", 12, {0}, false, true, 0, vxTr("OFF "), accent, true},
        {"tap tempo", 13, {0}, false, true, 5, vxTr("Tap Tempo"), accent, false},
        {"off", -1, {}, false, true, 5, vxTr("FS OFF"), vxArgb(0xFF333333), false},
        {"unknown code", 99, {}, false, true, 5, "error", accent, true},
        {"slot function", 3, {}, false, true, 5, vxTr("A4 On/Off"), accent, true},
    };
    for (const auto& k : cases) {
        // A new patch for each case, because the switched cells written below would otherwise
        // carry over into the next one.
        auto p = loadSettingsPatch();
        p->fs.click[0] = k.code;
        p->presetInfo.ctrlCount = k.ctrlCount;
        // The control table holds twelve cells per row, so indexes 0 to 11 are the row of the
        // first footswitch. That row is read whichever control code the footswitch has, as the
        // Ctrl 5 case shows.
        for (int j : k.switched)
            p->ctrl.ctrlTargetSlot[j] = 1;
        p->scene.effectSlotState[7] = k.delayOn ? 1 : 0;
        p->scene.effectSlotState[1] = k.modOn ? 1 : 0;
        const FsSummary s = fsSummary(catalogue(), c(), *p, 0, 0);
        // The footswitch index is 0, the number shown is 1.
        EXPECT_EQ(s.number, "1") << k.name;
        EXPECT_EQ(s.text, k.text) << k.name;
        EXPECT_EQ(s.numberColour, k.number) << k.name;
        EXPECT_EQ(fsEffectMode(*p, 0, VXDeviceModel::qx720), k.effectMode) << k.name;
    }
}

// A control row is looked up by footswitch index and counts only below ctrlCount. Data stored past
// that limit must not show up as a switched cell.
TEST_F(PatchSettingsTest, FootswitchBeyondControlRowsHasNoSwitchedCell)
{
    auto p = loadSettingsPatch();
    p->presetInfo.ctrlCount = 1;
    // Index 12 is the first cell of row 1. With ctrlCount at 1 just row 0 exists, so the value 1
    // here has to be ignored by both the cell check and the summary.
    p->ctrl.ctrlTargetSlot[12 + 0] = 1; // would be row 1, which the patch does not have
    p->fs.click[1] = 32;
    EXPECT_FALSE(fsHasControlRow(*p, 1));
    EXPECT_FALSE(fsCellSwitched(*p, 1, 0));
    EXPECT_EQ(fsSummary(catalogue(), c(), *p, 1, 0).text, vxTr("OFF "));
    EXPECT_TRUE(fsHasControlRow(*p, 0));
}

// Entries start at footswitch index times messages per footswitch: for index 2 with three each
// that is 6, so rows 6, 7 and 8. At most three are shown, so with four each the rows are 8, 9 and
// 10, and 11 is left out.
TEST_F(PatchSettingsTest, FootswitchMidiRowsStayInsideTheFootswitch)
{
    struct Case {
        const char* name;
        int perFs;
        // The full sizes cover seven footswitches, such as 7 * 3 = 21. With 20 the result is empty
        // even though entries 6 to 8 would fit, so a list that is too short is refused as a whole.
        int listSize;
        int code;
        // False hides the rows whatever the function is. When true, the control code, a scene and
        // off show them, while Tap Tempo does not.
        bool newer;
        QList<int> entries;
    } cases[] = {
        {"three per footswitch", 3, 21, 34, true, {6, 7, 8}},
        {"two per footswitch", 2, 14, 34, true, {4, 5}},
        {"four per footswitch", 4, 28, 34, true, {8, 9, 10}},
        {"none per footswitch", 0, 0, 34, true, {}},
        {"short list", 3, 20, 34, true, {}},
        {"scene function", 3, 21, 29, true, {6, 7, 8}},
        {"off", 3, 21, -1, true, {6, 7, 8}},
        {"tap tempo", 3, 21, 13, true, {}},
        {"older firmware", 3, 21, 34, false, {}},
    };
    for (const auto& k : cases) {
        auto p = loadSettingsPatch();
        p->presetInfo.fsMidiCount = k.perFs;
        p->fsMidi = QList<VXModelPresetMidi>(k.listSize);
        p->fs.click[2] = k.code;
        EXPECT_EQ(fsMidiEntries(*p, 2, k.newer), k.entries) << k.name;
    }
    // The badge restarts at 1 for each footswitch: entry 7 with three each is 7 % 3 + 1 = 2. With
    // the flag false it is the index plus 1.
    EXPECT_EQ(midiBadge(true, 7, 3), 2);
    EXPECT_EQ(midiBadge(true, 5, 2), 2);
    EXPECT_EQ(midiBadge(true, 5, 0), 6); // no division by zero
    EXPECT_EQ(midiBadge(false, 1, 3), 2);
}

// ---- target rows ----------------------------------------------------------------------------------

TEST_F(PatchSettingsTest, QuickTargetRowsAndMarkedRow)
{
    auto p = loadSettingsPatch();
    // The second input source decides whether Input Level B is listed: 0 keeps it, while 5 and 6
    // further down remove it.
    p->temp.inputSource = {0, 0};
    const auto rows = quickTargetRows(catalogue(), *p);
    EXPECT_EQ(rowLabels(rows), QStringList({"FS OFF", "A1-DRV:Tube Drive", "A2-MOD:Trem", "B2-DLY:Analog Dly",
                                            "Patch Volume", "Patch Tempo", "Input Level A", "Input Level B"}));
    QList<int> values;
    for (const auto& r : rows)
        values << r.value;
    // A slot row carries its slot index, so empty slots leave gaps: 0, 1, then 7. The fixed
    // targets use 12 to 15 and FS OFF uses -1. Row number and value are therefore different
    // things, which the marked-row checks below rely on.
    EXPECT_EQ(values, QList<int>({-1, 0, 1, 7, 12, 13, 14, 15}));

    // Columns are the stored target, then the marked row with and without Input Level B. An
    // emptied slot and a negative target fall back to row 0, FS OFF. A target past the known
    // range, such as 40, marks nothing (-1), and so does 15 once its row is gone.
    struct Case {
        int target;
        int withB;
        int withoutB;
    } cases[] = {{-1, 0, 0}, {0, 1, 1}, {7, 3, 3}, {12, 4, 4}, {13, 5, 5}, {14, 6, 6},
                 {15, 7, -1}, {3, 0, 0} /* emptied slot */, {-5, 0, 0}, {40, -1, -1}};
    for (const auto& k : cases)
        EXPECT_EQ(quickMarkedRow(*p, rows, k.target), k.withB) << k.target;

    for (int source : {5, 6}) {
        p->temp.inputSource = {0, source};
        const auto noB = quickTargetRows(catalogue(), *p);
        // One row fewer than the eight above. Input Level B was the last, so the other rows keep
        // their positions and just target 15 gets a different answer.
        ASSERT_EQ(noB.size(), 7);
        EXPECT_EQ(noB.last().key, "Input Level A");
        EXPECT_EQ(noB.last().value, 14);
        for (const auto& k : cases)
            EXPECT_EQ(quickMarkedRow(*p, noB, k.target), k.withoutB) << k.target;
    }
}

// Pedals get no input level rows. An unmatched target also differs from the quick page: the
// emptied slot 4 and the unlisted 14 both mark row 0.
TEST_F(PatchSettingsTest, ExpTargetRowsAndMarkedRow)
{
    auto p = loadSettingsPatch();
    p->presetInfo.slotCount = 12;
    const auto rows = expTargetRows(catalogue(), *p);
    EXPECT_EQ(rowLabels(rows), QStringList({"FS OFF", "A1-DRV:Tube Drive", "A2-MOD:Trem", "B2-DLY:Analog Dly",
                                            "Patch Volume", "Patch Tempo"}));
    // Patch Volume and Patch Tempo take 12 and 13, the values right after the twelve slots 0 to
    // 11.
    EXPECT_EQ(rows[4].value, 12);
    EXPECT_EQ(rows[5].value, 13);
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 1}, {1, 2}, {7, 3}, {12, 4}, {13, 5}, {4, 0}, {14, 0}};
    for (const auto& [target, row] : cases)
        EXPECT_EQ(expMarkedRow(rows, target), row) << target;
}

TEST_F(PatchSettingsTest, ParameterRowsAndResolutionOffTheQx720)
{
    auto p = loadSettingsPatch();
    EXPECT_EQ(parameterNames(catalogue(), *p, 0), QStringList({"Gain", "Tone"}));
    EXPECT_EQ(parameterNames(catalogue(), *p, 1), QStringList({"Rate", "Depth", "Wave", "On", "Resolution", "Spare"}));
    // An empty slot, an index past the last slot and a negative index give an empty list, so
    // callers may pass a stored target without checking it first.
    EXPECT_TRUE(parameterNames(catalogue(), *p, 3).isEmpty()); // empty slot
    EXPECT_TRUE(parameterNames(catalogue(), *p, 12).isEmpty());
    EXPECT_TRUE(parameterNames(catalogue(), *p, -1).isEmpty());
    const QStringList mod = parameterNames(catalogue(), *p, 1);
    // The stored value equals the row, with one exception: a row named Resolution at index 4 is
    // stored as 5 on the QX-510 and QX-640. The QX-720 keeps 4, and rows 3 and 5 are not shifted.
    struct Case {
        VXDeviceModel model;
        int row;
        int value;
    } cases[] = {{VXDeviceModel::qx510, 4, 5}, {VXDeviceModel::qx640, 4, 5}, {VXDeviceModel::qx720, 4, 4},
                 {VXDeviceModel::qx510, 5, 5}, {VXDeviceModel::qx510, 3, 3}};
    for (const auto& k : cases)
        EXPECT_EQ(parameterRowValue(mod, k.row, k.model), k.value);
    // Same row and model as the shifted case but another name, so the shift depends on the name
    // and not on the position alone.
    EXPECT_EQ(parameterRowValue({"A", "B", "C", "D", "Rate"}, 4, VXDeviceModel::qx510), 4);
}

// ---- pedal ranges -----------------------------------------------------------------------------------

TEST_F(PatchSettingsTest, ExpRangeBoundsAndShownValues)
{
    // Each case gives the stored target, parameter, minimum, maximum and curve, then what the page
    // shows. An unset maximum of -1 shows the upper bound, 10 on a 0 to 10 knob. A minimum of 50
    // on that knob shows 0, the lower bound and not the nearest one, and a minimum of 0 on 20 to
    // 2000 shows 20.
    struct Case {
        const char* name;
        VXDeviceModel model;
        int target, param;
        double min, max, curve;
        bool shown;
        double lo, hi, shownMin, shownMax;
        // Position in the curve list, or -1 if the curve has no name there. Curve 3 still keeps
        // its value 3 with entry -1, while an unset curve shows as entry 0 with value 0.
        int curveEntry;
        double curveValue;
        bool sync;
    } cases[] = {
        {"no target", VXDeviceModel::qx720, -1, -1, 0, 0, 0, false, 0, 100, 0, 100, -1, 0, false},
        {"emptied slot", VXDeviceModel::qx720, 4, 0, 0, 0, 0, false, 0, 100, 0, 100, -1, 0, false},
        {"patch tempo", VXDeviceModel::qx720, 13, -1, 40, 300, 0, true, 40, 300, 40, 300, 0, 0, false},
        {"patch volume", VXDeviceModel::qx720, 12, -1, 10, 90, 1, true, 0, 100, 10, 90, 1, 1, false},
        {"unset max on 0..10", VXDeviceModel::qx720, 0, 0, 2, -1.0, 0, true, 0, 10, 2, 10, 0, 0, false},
        {"min above hi", VXDeviceModel::qx720, 0, 0, 50, 5, 2, true, 0, 10, 0, 5, 2, 2, false},
        {"parameter -1 is knob 0", VXDeviceModel::qx720, 0, -1, 0, 10, 0, true, 0, 10, 0, 10, 0, 0, false},
        {"second knob", VXDeviceModel::qx720, 7, 0, 0, 100, 0, true, 20, 2000, 20, 100, 0, 0, false},
        {"sync knob", VXDeviceModel::qx720, 7, 3, 0, 1, 0, true, 0, 1, 0, 1, 0, 0, true},
        {"resolution off the QX-720", VXDeviceModel::qx510, 1, 5, 1, 8, 0, true, 1, 8, 1, 8, 0, 0, false},
        {"spare knob on the QX-720", VXDeviceModel::qx720, 1, 5, 1, 8, 0, true, 0, 50, 1, 8, 0, 0, false},
        {"curve 3 has no name", VXDeviceModel::qx720, 12, -1, 0, 100, 3, true, 0, 100, 0, 100, -1, 3, false},
        {"unset curve", VXDeviceModel::qx720, 12, -1, 0, 100, -1.0, true, 0, 100, 0, 100, 0, 0, false},
    };
    for (const auto& k : cases) {
        auto p = loadSettingsPatch();
        // The pedal arrays are flat with four controls per pedal, so this is index 6. Neither
        // number is 0, which would hide a wrong index calculation.
        const int i = 1 * 4 + 2; // pedal 1, control 2
        p->exp.expTargetAlgorObjectList[i] = k.target;
        p->exp.expTargetAlgorEffectNum[i] = k.param;
        p->exp.expTargetAlgorMin[i] = k.min;
        p->exp.expTargetAlgorMax[i] = k.max;
        p->exp.expTargetAlgorCurve[i] = k.curve;
        const ExpRange r = expRange(catalogue(), *p, 1, 2, k.model);
        EXPECT_EQ(r.shown, k.shown) << k.name;
        // A hidden range ends the case here, so the bounds and curve in the first two table rows
        // are not compared.
        if (!k.shown)
            continue;
        EXPECT_EQ(r.lo, k.lo) << k.name;
        EXPECT_EQ(r.hi, k.hi) << k.name;
        EXPECT_EQ(r.min, k.shownMin) << k.name;
        EXPECT_EQ(r.max, k.shownMax) << k.name;
        EXPECT_EQ(r.curveEntry, k.curveEntry) << k.name;
        EXPECT_EQ(r.curveValue, k.curveValue) << k.name;
        EXPECT_EQ(r.sync, k.sync) << k.name;
        // The patch keeps what it holds until the user edits.
        EXPECT_EQ(p->exp.expTargetAlgorMax[i], k.max) << k.name;
        EXPECT_EQ(p->exp.expTargetAlgorObjectList[i], k.target) << k.name;
    }
    // A sync range has two states, so the slider snaps: 0.3 becomes 0, while 0.5 and 0.7 become 1.
    // Without the flag the value passes unchanged.
    ExpRange sync;
    sync.sync = true;
    EXPECT_EQ(expSliderValue(sync, 0.3), 0.0);
    EXPECT_EQ(expSliderValue(sync, 0.5), 1.0);
    EXPECT_EQ(expSliderValue(sync, 0.7), 1.0);
    EXPECT_EQ(expSliderValue(ExpRange{}, 0.3), 0.3);
}

// ---- MIDI sliders -------------------------------------------------------------------------------------

TEST_F(PatchSettingsTest, MidiSliderMapping)
{
    // Field 0, the channel, is shifted by one because its lowest value is -1: off sits at position
    // 0 and 16 at position 17. Fields 1 and 2 use the value as the position.
    EXPECT_EQ(midiSliderPosition(0, -1), 0);
    EXPECT_EQ(midiSliderPosition(0, 16), 17);
    EXPECT_EQ(midiSliderPosition(1, 128), 128);
    EXPECT_EQ(midiSliderPosition(2, 127), 127);
    // The way back from position to value and text. The last position of the first two fields is
    // special: 17 on the channel is "Omni" and 128 on field 1 is "PC". Fractions are cut, not
    // rounded, so 63.7 gives 63.
    struct Case {
        int field;
        double position;
        int value;
        QString text;
    } cases[] = {
        {0, 0, -1, vxTr("OFF ")}, {0, 1, 0, "1"},     {0, 16, 15, "16"},     {0, 17, 16, "Omni"},
        {1, 0, 0, "CC 0"},        {1, 64, 64, "CC 64"}, {1, 63.7, 63, "CC 63"}, {1, 128, 128, "PC"},
        {2, 0, 0, "0"},           {2, 127, 127, "127"}, {2, 99.9, 99, "99"},
    };
    for (const auto& k : cases) {
        // Value and text are both derived from the raw position and must cut it the same way, or
        // the label would differ from what is stored.
        EXPECT_EQ(midiFieldValue(k.field, k.position), k.value) << k.field << " " << k.position;
        EXPECT_EQ(midiValueText(k.field, k.position), k.text) << k.field << " " << k.position;
    }
}
