// What the pages of the patch settings dialog show and what a click on them means, worked out
// from the current patch without any widget: the tab set, the footswitch summaries and function
// grid, the target rows of the quick knobs and the expression pedals, the pedal ranges and the
// MIDI sliders. The views only draw these and hand clicks back. Names and knob definitions come
// from the catalogue the caller hands in.
#pragma once

#include "model/VXDeviceModel.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class VXConnectedDevice;
class VXKnobModel;
class VXModelManagerCenter;
class VXModelPreset;
class VXModelPresetControl;

// What the patch settings work with: the current patch they edit, the catalogue that names its
// models and knobs, and the connected processor (its model and firmware decide the pages).
struct VXPatchSettingsServices {
    VXModelPresetControl& patch;
    const VXModelManagerCenter& catalogue;
    const VXConnectedDevice& device;
};

namespace VXPatchSettings {

// ---- tabs ---------------------------------------------------------------------------------------
enum class PageKind { footswitch, quickAccess, patchMidi, exp };

struct Tab {
    QString key; // translation key of the label
    PageKind kind = PageKind::footswitch;
    int pedal = -1; // exp pages only
    bool operator==(const Tab&) const = default;
};

// Tabs in order. Pedal tabs exist only for pedals 0 to 2 of a current patch; a pedal beyond the
// third gets no tab and so no page.
QList<Tab> tabsFor(bool newerFirmware, bool hasPatch, int pedalCount);

// ---- labels ---------------------------------------------------------------------------------------
// "A1".."A6" for chain positions 0..5, "B1".."B6" from 6 on.
QString positionLabel(int position);
// The category name of the slot at a chain position, none for an empty position.
std::optional<QString> categoryAt(const VXModelManagerCenter& catalogue, const VXModelPreset& patch, int position);

// ---- footswitch page ----------------------------------------------------------------------------
struct FsFunction {
    QString key; // untranslated name
    int code = -2;
};
// The functions the model's footswitches offer, in grid order.
QList<FsFunction> fsFunctions(VXDeviceModel model);

struct FsSummary {
    QString number;        // footswitch number, drawn bold
    QColor numberColour;
    QString text;          // after two blanks, drawn in 0xFFCCCCCC
};
// The footswitch list entry of footswitch `fs` of the current patch of `control`, in `scene`.
FsSummary fsSummary(const VXModelManagerCenter& catalogue, const VXModelPresetControl& control, const VXModelPreset& patch,
                    int fs, int scene);
QColor fsCategoryColour(const QString& categoryName);

// Effect mode: the footswitch's function is none of the model's grid functions.
bool fsEffectMode(const VXModelPreset& patch, int fs, VXDeviceModel model);
// Footswitch `fs` has a control row (its index is below the patch's control count).
bool fsHasControlRow(const VXModelPreset& patch, int fs);
// Whether the effect slot cell j is switched by the footswitch's control row.
bool fsCellSwitched(const VXModelPreset& patch, int fs, int position);
// The footswitch MIDI entries shown for `fs`: at most three, none when the patch has no entries
// per footswitch, its list is short, the firmware is older or the function carries no MIDI.
QList<int> fsMidiEntries(const VXModelPreset& patch, int fs, bool newerFirmware);

// ---- target rows (quick access, expression pedals) ----------------------------------------------
struct TargetRow {
    QString key;       // "FS OFF", "Patch Volume", ... (translated by the view); empty for slots
    QString position;  // "A2" for slot rows
    QString category;  // slot rows: category name
    QString modelName; // slot rows with a catalogue model
    int value = -1;    // the target code it writes
    bool isSlot() const { return !position.isEmpty(); }
};

QList<TargetRow> quickTargetRows(const VXModelManagerCenter& catalogue, const VXModelPreset& patch);
QList<TargetRow> expTargetRows(const VXModelManagerCenter& catalogue, const VXModelPreset& patch);
// The row to mark for a stored target; -1 when none (a quick-knob extra target whose row is not
// offered). A slot target whose slot is empty marks "FS OFF" (row 0) without changing the patch.
int quickMarkedRow(const VXModelPreset& patch, const QList<TargetRow>& rows, int target);
int expMarkedRow(const QList<TargetRow>& rows, int target);

// The knob names of the slot at chain position `target`; empty for any other target.
QStringList parameterNames(const VXModelManagerCenter& catalogue, const VXModelPreset& patch, int target);
// The value a parameter row writes: its position, except "Resolution" in row 4 off the QX-720.
int parameterRowValue(const QStringList& names, int row, VXDeviceModel model);

// ---- expression pedal range -----------------------------------------------------------------------
struct ExpRange {
    bool shown = false; // false: the range column is empty
    double lo = 0, hi = 100;
    double min = 0, max = 100; // the stored values brought inside lo..hi
    double curveValue = 0;     // the stored curve as written back (whole, not negative)
    int curveEntry = -1;       // 0 "Line", 1 "Exp Line", 2 "Log"; -1 no name
    QString code;              // value-format code of the knob, empty for plain numbers
    bool sync = false;         // the knob's Sync is 1: values snap to 0 or 1
};
ExpRange expRange(const VXModelManagerCenter& catalogue, const VXModelPreset& patch, int pedal, int control,
                  VXDeviceModel model);
// A slider position as it is written.
double expSliderValue(const ExpRange& range, double position);
const QStringList& curveKeys();

// ---- MIDI message row ---------------------------------------------------------------------------
// Slider positions of an entry and the values written back.
int midiSliderPosition(int field, int value);
int midiFieldValue(int field, double sliderPosition);
// The value-format code of a field's slider ("Channel", "Command", none for the data).
QString midiCode(int field);
// The value text a field's slider shows at a position.
QString midiValueText(int field, double sliderPosition);
// The badge of footswitch entry k: its number inside the footswitch, from 1.
int midiBadge(bool footswitch, int index, int perFootswitch);

} // namespace VXPatchSettings
