/*
 * Works out the rows, labels, colours and ranges of the patch settings as free functions over
 * const inputs, keeping nothing between calls except constant tables. Lookups by chain position
 * first go through slot.seq, which gives a slot index, and that index then reads slot.mod and
 * slot.alg. Footswitch and pedal data lie in flat lists addressed as row * row length + column, so
 * an index is checked against the list size before use. Both target lists put "FS OFF" in row 0,
 * and the marked-row functions and expRange() depend on that place.
 */
#include "Views/Editor/PatchSettings/patch_settings_logic.h"

#include "model/VXBaseDefine.h"
#include "model/VXModelManager/VXKnobModel.h"
#include "model/VXModelManager/VXModel.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace VXPatchSettings {

namespace {

// Negative indexes fail too, so the -1 that slotAt() returns can be passed straight in.
template <typename T>
bool has(const QList<T>& list, int i)
{
    return i >= 0 && i < list.size();
}

// With seq = {2, 0, 1}, position 0 is slot 2. A stored index is returned unchecked, so callers
// test it against the list they are about to read.
int slotAt(const VXModelPreset& patch, int position)
{
    return has(patch.slot.seq, position) ? patch.slot.seq[position] : -1;
}

// Null when either list lacks the slot; slotRows() then leaves the model name empty.
std::shared_ptr<VXModel> modelAt(const VXModelManagerCenter& catalogue, const VXModelPreset& patch, int position)
{
    const int slot = slotAt(patch, position);
    if (!has(patch.slot.mod, slot) || !has(patch.slot.alg, slot))
        return nullptr;
    return catalogue.getModel(patch.slot.mod[slot], patch.slot.alg[slot]);
}

// This count also serves as the row length of the footswitch control table and as the first
// quick-knob target code after the slots.
int slotCountOf(const VXModelPreset& patch)
{
    return patch.presetInfo.slotCount;
}

// The slot rows of both target lists: one per occupied chain position.
QList<TargetRow> slotRows(const VXModelManagerCenter& catalogue, const VXModelPreset& patch)
{
    QList<TargetRow> rows;
    for (int i = 0; i < slotCountOf(patch); ++i) {
        const auto category = categoryAt(catalogue, patch, i);
        // Skipping empty positions makes row numbers and positions differ: with positions 0 and 2
        // filled, the rows carry values 0 and 2. Rows are therefore found by value, not by index.
        if (!category)
            continue;
        TargetRow row;
        row.position = positionLabel(i);
        row.category = *category;
        if (const auto model = modelAt(catalogue, patch, i))
            row.modelName = model->getName();
        // The target code is the chain position, not the slot index; parameterNames() and
        // expRange() map it back through slotAt().
        row.value = i;
        rows.append(row);
    }
    return rows;
}

// Leaves the position empty, which makes isSlot() false; quickMarkedRow() counts on this.
TargetRow extraRow(const char* key, int value)
{
    TargetRow row;
    row.key = QString::fromLatin1(key);
    row.value = value;
    return row;
}

int rowWithValue(const QList<TargetRow>& rows, int value)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].value == value)
            return i;
    return -1;
}

} // namespace

// Newer firmware with a patch and two pedals gives five tabs, the last two with pedal 0 and 1. A
// count of zero or less adds no pedal tab.
QList<Tab> tabsFor(bool newerFirmware, bool hasPatch, int pedalCount)
{
    QList<Tab> tabs{{QStringLiteral("Footswitch Settings"), PageKind::footswitch, -1},
                    {QStringLiteral("Quick Access Para"), PageKind::quickAccess, -1}};
    if (newerFirmware)
        tabs.append({QStringLiteral("Patch MIDI"), PageKind::patchMidi, -1});
    if (hasPatch)
        for (int e = 0; e < std::min(pedalCount, 3); ++e)
            tabs.append({QStringLiteral("EXP%1 Settings").arg(e + 1), PageKind::exp, e});
    return tabs;
}

// Position 5 gives "A6" and position 6 gives "B1" (6 - 5).
QString positionLabel(int position)
{
    return position <= 5 ? QStringLiteral("A%1").arg(position + 1) : QStringLiteral("B%1").arg(position - 5);
}

// Needs just the mod entry, unlike modelAt(), so a slot can have a category without having a
// model.
std::optional<QString> categoryAt(const VXModelManagerCenter& catalogue, const VXModelPreset& patch, int position)
{
    const int slot = slotAt(patch, position);
    if (!has(patch.slot.mod, slot))
        return std::nullopt;
    return catalogue.getCategoryName(patch.slot.mod[slot]);
}

// ---- footswitch page ----------------------------------------------------------------------------

QList<FsFunction> fsFunctions(VXDeviceModel model)
{
    // These lists also decide fsEffectMode(): a code without an entry here counts as effect mode,
    // so adding or removing a key changes that answer as well.
    QStringList keys;
    if (model == VXDeviceModel::qx510)
        keys = {"Scene 1", "Scene 2", "Scene 3", "Tap Tempo", "EXP 1/2", "Bypass", "FS OFF"};
    else if (model == VXDeviceModel::qx640)
        keys = {"Scene 1", "Scene 2", "Scene 3", "Scene 4", "Tap Tempo", "EXP 1/2", "Bypass", "FS OFF"};
    else
        keys = {"Scene 1", "Scene 2", "Scene 3", "Scene 4", "Scene 5", "Bank -", "Bank +",
                "Patch -", "Patch +", "Tap Tempo", "EXP 1/2", "FS OFF"};
    QList<FsFunction> list;
    // The code is looked up with the translated text, while the entry keeps the untranslated key.
    for (const QString& key : keys)
        list.append({key, getFsValueWithName(vxTr(key))});
    return list;
}

// An unlisted name gives an invalid QColor, which fsSummary() tests for. The match is exact,
// including case.
QColor fsCategoryColour(const QString& name)
{
    static const QHash<QString, uint32_t> map{
        {"AMP", 0xFF599BFC},    {"CAB", 0xFFF3B85D},    {"DLY", 0xFFED4A94},     {"DRV", 0xFFFE5557},
        {"DYN", 0xFF2ABDFC},    {"EQ", 0xFF56DEDA},     {"FREQ", 0xFF5356FC},    {"FX LOOP", 0xFFE77C35},
        {"FX RTN", 0xFFE77C35}, {"FX SND", 0xFFE77C35}, {"IR", 0xFFE5E5E5},      {"MOD", 0xFF47EA61},
        {"PRE AMP", 0xFFB1FF4B}, {"RVB", 0xFFEDD952},   {"VOL", 0xFFC24CE6},     {"WAH", 0xFF9B58E2},
        {"Scene 1", 0xFFCCCCCC}, {"Scene 2", 0xFFCCCCCC}, {"Scene 3", 0xFFCCCCCC}, {"Scene 4", 0xFFCCCCCC},
        {"Scene 5", 0xFFCCCCCC}, {"Bank +", 0xFFCCCCCC}};
    const auto it = map.find(name);
    return it == map.end() ? QColor() : vxArgb(*it);
}

// Checks that the whole row fits, so that any position below K can be read afterwards: with K =
// 12, footswitch 2 needs 36 entries.
bool fsHasControlRow(const VXModelPreset& patch, int fs)
{
    const int K = slotCountOf(patch);
    return fs >= 0 && fs < patch.presetInfo.ctrlCount && (fs + 1) * K <= patch.ctrl.ctrlTargetSlot.size();
}

// With K = 12, footswitch 1 and position 3 read cell 15. A stored value other than 1 counts as not
// switched.
bool fsCellSwitched(const VXModelPreset& patch, int fs, int position)
{
    const int K = slotCountOf(patch);
    if (!fsHasControlRow(patch, fs) || position < 0 || position >= K)
        return false;
    return patch.ctrl.ctrlTargetSlot[fs * K + position] == 1;
}

FsSummary fsSummary(const VXModelManagerCenter& catalogue, const VXModelPresetControl& control, const VXModelPreset& patch,
                    int fs, int scene)
{
    FsSummary s;
    s.number = QString::number(fs + 1);
    // -2 marks a footswitch without a stored function; it takes the plain-name branch below and
    // gets the accent colour, as only -1 is drawn dark.
    const int code = has(patch.fs.click, fs) ? patch.fs.click[fs] : -2;
    // These codes list the effects the footswitch switches; other codes show a function name.
    const bool ctrl = code == 12 || (code >= 32 && code <= 37);
    if (!ctrl) {
        s.text = getFsFuncNameWithValue(code);
        s.numberColour = code == -1 ? vxArgb(0xFF333333) : VXColors::appMain();
        return s;
    }
    QStringList texts;
    QList<QColor> colours;
    int balance = 0;
    for (int j = 0; j < slotCountOf(patch); ++j) {
        const auto category = categoryAt(catalogue, patch, j);
        if (!category || !fsCellSwitched(patch, fs, j))
            continue;
        // The switch state is asked for by slot index, while j is a chain position.
        const bool on = control.getModelSwitch(scene, slotAt(patch, j)) != 0;
        balance += on ? 1 : -1;
        const QColor mapped = fsCategoryColour(*category);
        // An effect that is off and a category without a colour of its own both become dark grey.
        colours.append(on && mapped.isValid() ? mapped : vxArgb(0xFF333333));
        texts.append(positionLabel(j) + QLatin1Char(' ') + *category);
    }
    if (texts.isEmpty()) {
        s.text = vxTr(QStringLiteral("OFF "));
        s.numberColour = VXColors::appMain();
    } else if (texts.size() == 1) {
        s.text = texts.first();
        s.numberColour = colours.first();
    } else {
        s.text = texts.join(QLatin1Char(','));
        // Two effects on and one off leave balance 1 and the second colour; one on and two off
        // leave -1 and the first. A tie is 0 and takes the second.
        s.numberColour = balance < 0 ? vxArgb(0xFF5356FC) : vxArgb(0xFFF3B85D);
    }
    return s;
}

// A footswitch without a stored function is not in effect mode.
bool fsEffectMode(const VXModelPreset& patch, int fs, VXDeviceModel model)
{
    if (!has(patch.fs.click, fs))
        return false;
    const int code = patch.fs.click[fs];
    for (const auto& f : fsFunctions(model))
        if (f.code == code)
            return false;
    return true;
}

// Returns indexes into patch.fsMidi: with 4 entries per footswitch, footswitch 2 gives 8, 9 and
// 10. The size check covers the table of all footswitches, not just this one's part.
QList<int> fsMidiEntries(const VXModelPreset& patch, int fs, bool newerFirmware)
{
    const int perFs = patch.presetInfo.fsMidiCount;
    const int fsCount = patch.presetInfo.fsCount;
    if (!newerFirmware || perFs <= 0 || fs < 0 || fs >= fsCount || patch.fsMidi.size() < fsCount * perFs
        || !has(patch.fs.click, fs) || !fsControlHasMidi(patch.fs.click[fs]))
        return {};
    QList<int> entries;
    for (int n = 0; n < std::min(3, perFs); ++n)
        entries.append(fs * perFs + n);
    return entries;
}

// ---- target rows ----------------------------------------------------------------------------------

QList<TargetRow> quickTargetRows(const VXModelManagerCenter& catalogue, const VXModelPreset& patch)
{
    const int K = slotCountOf(patch);
    QList<TargetRow> rows{extraRow("FS OFF", -1)};
    rows.append(slotRows(catalogue, patch));
    // The extra codes follow the slot count: with K = 12 they are 12, 13, 14 and, with an input B,
    // 15.
    rows.append(extraRow("Patch Volume", K));
    rows.append(extraRow("Patch Tempo", K + 1));
    rows.append(extraRow("Input Level A", K + 2));
    if (patch.temp.hasInputB())
        rows.append(extraRow("Input Level B", K + 3));
    return rows;
}

QList<TargetRow> expTargetRows(const VXModelManagerCenter& catalogue, const VXModelPreset& patch)
{
    QList<TargetRow> rows{extraRow("FS OFF", -1)};
    rows.append(slotRows(catalogue, patch));
    // Pedal codes are fixed rather than derived from the slot count; expRange() tests for the same
    // 13.
    rows.append(extraRow("Patch Volume", 12));
    rows.append(extraRow("Patch Tempo", 13));
    return rows;
}

int quickMarkedRow(const VXModelPreset& patch, const QList<TargetRow>& rows, int target)
{
    const int K = slotCountOf(patch);
    if (target >= K) {
        int slotRowCount = 0;
        for (const auto& r : rows)
            slotRowCount += r.isSlot() ? 1 : 0;
        // Extra rows follow "FS OFF" and the slot rows. With K = 12 and five slot rows, target 13
        // gives 1 + 5 + 1 = 7. Target 15 gives 9, which is past the end when input B has no row,
        // hence -1.
        const int row = 1 + slotRowCount + (target - K);
        return row < rows.size() ? row : -1;
    }
    const int row = target >= 0 ? rowWithValue(rows, target) : -1;
    return row < 0 ? 0 : row;
}

// Unlike quickMarkedRow() this never returns -1: a target without a row marks row 0.
int expMarkedRow(const QList<TargetRow>& rows, int target)
{
    const int row = target >= 0 ? rowWithValue(rows, target) : -1;
    return row < 0 ? 0 : row;
}

QStringList parameterNames(const VXModelManagerCenter& catalogue, const VXModelPreset& patch, int target)
{
    // Codes from the slot count upwards are extra targets, which have no knobs.
    if (target < 0 || target >= slotCountOf(patch))
        return {};
    const int slot = slotAt(patch, target);
    if (!has(patch.slot.mod, slot) || !has(patch.slot.alg, slot))
        return {};
    return catalogue.getKnobNames(patch.slot.mod[slot], patch.slot.alg[slot]);
}

// The 5 written here is turned back into knob 4 by expRange(), so the two must change together.
int parameterRowValue(const QStringList& names, int row, VXDeviceModel model)
{
    if (model != VXDeviceModel::qx720 && row == 4 && row < names.size() && names[row] == QLatin1String("Resolution"))
        return 5;
    return row;
}

// ---- expression pedal range -----------------------------------------------------------------------

const QStringList& curveKeys()
{
    // An entry's index is the curve number stored in the patch, so reordering the names would
    // relabel stored curves.
    static const QStringList keys{"Line", "Exp Line", "Log"};
    return keys;
}

ExpRange expRange(const VXModelManagerCenter& catalogue, const VXModelPreset& patch, int pedal, int control,
                  VXDeviceModel model)
{
    ExpRange r;
    const int i = pedal * VXModelPresetControl::kControlsPerExp + control;
    const auto& e = patch.exp;
    // A control at or above the per-pedal count would land in the next pedal's entries. Any failed
    // check returns the default range with shown false.
    if (pedal < 0 || control < 0 || control >= VXModelPresetControl::kControlsPerExp
        || !has(e.expTargetAlgorObjectList, i) || !has(e.expTargetAlgorMin, i) || !has(e.expTargetAlgorMax, i)
        || !has(e.expTargetAlgorCurve, i))
        return r;
    const int target = e.expTargetAlgorObjectList[i];
    // A control shown as "FS OFF" (no target, or a slot that is now empty) has no range to edit.
    if (expMarkedRow(expTargetRows(catalogue, patch), target) == 0)
        return r;
    r.shown = true;
    const double curve = std::trunc(e.expTargetAlgorCurve[i]);
    // 2.7 becomes 2; negative, infinite and NaN values become 0. A whole value of 3 or more is
    // kept but has no curve entry.
    r.curveValue = std::isfinite(curve) && curve > 0 ? curve : 0;
    r.curveEntry = r.curveValue < curveKeys().size() ? int(r.curveValue) : -1;

    std::shared_ptr<VXKnobModel> knob;
    if (target >= 0 && target < slotCountOf(patch)) {
        const int slot = slotAt(patch, target);
        const int category = patch.slot.mod.value(slot, -1);
        // value() yields -1 where alg is shorter than mod, which the row check above does not rule
        // out.
        const int code = patch.slot.alg.value(slot, -1);
        int parameter = has(e.expTargetAlgorEffectNum, i) ? std::max(0, e.expTargetAlgorEffectNum[i]) : 0;
        const auto& center = catalogue;
        if (model != VXDeviceModel::qx720 && parameter == 5 && code == VXModelPresetControl::kModelTwoStateA) {
            const QStringList names = center.getKnobNames(category, code);
            if (names.size() > 4 && names[4] == QLatin1String("Resolution"))
                parameter = 4;
        }
        knob = center.getKnobWithIndex(category, code, parameter);
    }
    // Without a knob the range stays at 0..100, except for the tempo target.
    if (knob) {
        r.lo = knob->displayMin;
        r.hi = knob->displayMax;
        r.code = knob->codeing;
        r.sync = knob->sync == 1;
    } else if (target == 13) {
        r.lo = 40;
        r.hi = 300;
    }
    const double max = e.expTargetAlgorMax[i];
    const double min = e.expTargetAlgorMin[i];
    // A value outside the range goes to its own end, not the nearest: in 40..300 a max of 20
    // becomes 300 and a min of 350 becomes 40. NaN fails both comparisons, so it needs the
    // isfinite() test.
    r.max = max > r.hi || max < r.lo || !std::isfinite(max) ? r.hi : max;
    r.min = min > r.hi || min < r.lo || !std::isfinite(min) ? r.lo : min;
    return r;
}

double expSliderValue(const ExpRange& range, double position)
{
    // A synced knob is written as 0 or 1, with 0.5 already giving 1; other positions pass
    // unrounded.
    if (range.sync)
        return position >= 0.5 ? 1.0 : 0.0;
    return position;
}

// ---- MIDI message row -------------------------------------------------------------------------------

int midiSliderPosition(int field, int value)
{
    // Channels are stored from 0 and shown from 1; midiFieldValue() takes the 1 off again.
    return field == 0 ? value + 1 : value;
}

int midiFieldValue(int field, double sliderPosition)
{
    // Truncated before the subtraction: channel position 1.9 becomes 1 and is stored as 0.
    const int v = int(std::trunc(sliderPosition));
    return field == 0 ? v - 1 : v;
}

QString midiCode(int field)
{
    return field == 0 ? QStringLiteral("Channel") : field == 1 ? QStringLiteral("Command") : QString();
}

QString midiValueText(int field, double sliderPosition)
{
    // The text comes from the slider position, so a channel is already counted from 1 here.
    return VXModelManagerCenter::getControlsConversionValue(midiCode(field), std::trunc(sliderPosition));
}

int midiBadge(bool footswitch, int index, int perFootswitch)
{
    if (!footswitch || perFootswitch <= 0)
        return index + 1;
    // With 4 entries per footswitch, index 9 gets badge 2; outside the footswitch page it gets 10.
    return index % perFootswitch + 1;
}

} // namespace VXPatchSettings
