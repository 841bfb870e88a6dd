/*
 * Turns clicks and slider moves on the patch settings pages into writes to the patch control. A
 * handler typically checks that a patch is loaded and the index is in range, translates the row or
 * position into the stored value, writes it and emits changed(), on which the pages read
 * everything again. The controller's own state is the selection (tab, footswitch, knob and one
 * control per pedal) and the tab list; assignments are read from the patch control when needed.
 * Row lists are rebuilt at each click, so an index refers to the current patch.
 */
#include "Views/Editor/PatchSettings/patch_settings_controller.h"

#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXLocalizations.h"

#include <algorithm>
#include <cmath>

using namespace VXPatchSettings;

namespace {

// The pedals' controls lie one after another in a flat list. With 3 controls per pedal, control 2
// of pedal 1 would be at 1 * 3 + 2 = 5.
int expIndex(int pedal, int c)
{
    return pedal * VXModelPresetControl::kControlsPerExp + c;
}

} // namespace

VXPatchSettingsController::VXPatchSettingsController(VXPatchSettingsServices services, QObject* parent)
    : QObject(parent)
    , _s(services)
{
    // Filled before any signal is connected, so the first rebuildTabs() has a list to compare
    // with.
    _tabs = tabsNow();
    using C = VXModelPresetControl;
    connect(&_s.patch, &C::currentPresetChanged, this, [this] {
        // Without a patch there is nothing to edit: the page is asked to close, and the tabs are
        // left as they are.
        if (!_s.patch.curretPreset()) {
            Q_EMIT closeRequested();
            return;
        }
        // The tabs come before changed(), so a listener that reads the current tab on changed()
        // finds one that fits the new patch.
        rebuildTabs();
        Q_EMIT changed();
    });
    // The footswitch list, the effect frame and the target rows show the chain's slots and their
    // states in the shown scene; local edits announce themselves here before any answer arrives.
    connect(&_s.patch, &C::effectChainRefresh, this, &VXPatchSettingsController::changed);
    connect(&_s.patch, &C::currentSceneChanged, this, &VXPatchSettingsController::changed);
    connect(&_s.patch, &C::assignmentsChanged, this, &VXPatchSettingsController::changed);
    // The device's firmware decides which tabs exist and its model which functions and values are
    // offered, so both are derived again.
    connect(&_s.device, &VXConnectedDevice::changed, this, [this] {
        rebuildTabs();
        Q_EMIT changed();
    });
    // Requested last, when the connections above are ready to hear the result.
    _s.patch.requestFSSettings();
}

VXPatchSettingsController::~VXPatchSettingsController() = default;

std::shared_ptr<const VXModelPreset> VXPatchSettingsController::patch() const { return _s.patch.curretPreset(); }

int VXPatchSettingsController::scene() const { return _s.patch.curretScene(); }

VXDeviceModel VXPatchSettingsController::model() const { return _s.device.model(); }

bool VXPatchSettingsController::newerFirmware() const { return _s.device.isAfterTime1(); }

QList<Tab> VXPatchSettingsController::tabsNow() const
{
    const auto preset = patch();
    // The expression pedal count is only read from a loaded patch; without one it counts as 0.
    return tabsFor(newerFirmware(), preset != nullptr, preset ? preset->presetInfo.expCount : 0);
}

void VXPatchSettingsController::selectTab(int position)
{
    if (position < 0 || position >= _tabs.size() || position == _currentTab)
        return;
    _currentTab = position;
    Q_EMIT tabsChanged();
}

// Keeps the user on the same tab, not on the same position. If the third of the tabs A, B, C is
// selected and the new list is A, C, the position moves from 2 to 1; if C is gone, it falls back
// to 0. tabsChanged goes out only when the list or the position differs.
void VXPatchSettingsController::rebuildTabs()
{
    const QList<Tab> tabs = tabsNow();
    // An empty old list has no selected tab, which leads to position 0 in the new one.
    const std::optional<Tab> selected = _currentTab < _tabs.size() ? std::optional<Tab>(_tabs[_currentTab]) : std::nullopt;
    const int kept = selected ? int(tabs.indexOf(*selected)) : -1;
    const int current = kept < 0 ? 0 : kept;
    if (tabs == _tabs && current == _currentTab)
        return;
    _tabs = tabs;
    _currentTab = current;
    Q_EMIT tabsChanged();
}

// ---- footswitch page ------------------------------------------------------------------------------

void VXPatchSettingsController::selectFootswitch(int fs)
{
    // Only the lower end is limited here; clickEffectCell() itself checks whether the footswitch
    // has a control row.
    _footswitch = std::max(0, fs);
    Q_EMIT changed();
}

// Derived from the patch on each call rather than stored, so it follows every write and every
// patch change.
bool VXPatchSettingsController::effectMode() const
{
    const auto patch = _s.patch.curretPreset();
    return patch && fsEffectMode(*patch, _footswitch, model());
}

void VXPatchSettingsController::clickFunction(int index)
{
    const auto functions = fsFunctions(model());
    if (index < 0 || index >= functions.size())
        return;
    // The function is handed over as its translated label, not as the key.
    _s.patch.setFSSettings(_footswitch, vxTr(functions[index].key));
    Q_EMIT changed();
}

void VXPatchSettingsController::enterEffectMode()
{
    // "Ctrl 1" to "Ctrl 7" read the same in every language.
    const QString name = QStringLiteral("Ctrl ") + QString::number(_footswitch + 1);
    _s.patch.setFSSettings(_footswitch, vxTr(name));
    Q_EMIT changed();
}

// The first click outside effect mode only enters the mode; a cell is switched only when the mode
// is already on. Then a switched cell is written as 0 and an unswitched one as 1.
void VXPatchSettingsController::clickEffectCell(int position)
{
    const auto patch = _s.patch.curretPreset();
    if (!patch)
        return;
    // A footswitch beyond the patch's control rows has no row to switch: it only takes its
    // control function, like a click outside effect mode.
    if (effectMode() && fsHasControlRow(*patch, _footswitch) && position >= 0 && position < _s.patch.slotCount())
        _s.patch.setCtrlSetting(_footswitch, position, fsCellSwitched(*patch, _footswitch, position) ? 0 : 1);
    // Runs after the cell write as well, so its changed() announces both.
    enterEffectMode();
}

void VXPatchSettingsController::clickEffectFrame()
{
    if (_s.patch.curretPreset())
        enterEffectMode();
}

void VXPatchSettingsController::fsMidiChanged(int entry, int field, double sliderPosition)
{
    const auto patch = _s.patch.curretPreset();
    // Only entries that belong to the selected footswitch under the current firmware are accepted;
    // one of another footswitch is dropped.
    if (!patch || !fsMidiEntries(*patch, _footswitch, newerFirmware()).contains(entry))
        return;
    _s.patch.setFSMidiParam(entry, field, midiFieldValue(field, sliderPosition));
    Q_EMIT changed();
}

// ---- quick access page --------------------------------------------------------------------------

void VXPatchSettingsController::selectKnob(int knob)
{
    if (knob < 0 || knob >= VXModelPresetControl::kQuickKnobCount)
        return;
    _knob = knob;
    Q_EMIT changed();
}

int VXPatchSettingsController::quickStoredTarget() const
{
    // The -1 stands in when the list has no entry for this knob.
    return _s.patch.quickKnobs().obj.value(_knob, -1);
}

int VXPatchSettingsController::quickStoredParam() const
{
    return _s.patch.quickKnobs().param.value(_knob, -1);
}

void VXPatchSettingsController::clickQuickTarget(int row)
{
    const auto patch = _s.patch.curretPreset();
    if (!patch)
        return;
    // The clicked row is an index into this list, so the page must show its rows in the same
    // order.
    const auto rows = quickTargetRows(_s.catalogue, *patch);
    if (row < 0 || row >= rows.size())
        return;
    // The row already stored sends nothing; a row that is only marked on screen (a slot that was
    // emptied shows "FS OFF") is a real choice and is written.
    if (rows[row].value == quickStoredTarget())
        return;
    _s.patch.setQKnobTarget(_knob, rows[row].value);
    Q_EMIT changed();
}

void VXPatchSettingsController::clickQuickParam(int row)
{
    const auto patch = _s.patch.curretPreset();
    if (!patch)
        return;
    // The names belong to the stored target, so a target has to be written before its parameters
    // can be chosen.
    const QStringList names = parameterNames(_s.catalogue, *patch, quickStoredTarget());
    if (row < 0 || row >= names.size())
        return;
    // The row number is not what is stored: the value is worked out from the names and the device
    // model.
    _s.patch.setQKnobParam(_knob, parameterRowValue(names, row, model()));
    Q_EMIT changed();
}

// ---- patch MIDI page ----------------------------------------------------------------------------

void VXPatchSettingsController::patchMidiChanged(int entry, int field, double sliderPosition)
{
    if (!_s.patch.curretPreset())
        return;
    // These entries belong to the patch as a whole, so the selected footswitch plays no part here.
    _s.patch.setPatchMidiParam(entry, field, midiFieldValue(field, sliderPosition));
    Q_EMIT changed();
}

// ---- expression pedal pages -----------------------------------------------------------------------

int VXPatchSettingsController::selectedControl(int pedal) const
{
    // Pedals are numbered 0 to 2; any other number reads as control 0 instead of reaching outside
    // the array.
    return pedal >= 0 && pedal < 3 ? _controls[pedal] : 0;
}

void VXPatchSettingsController::selectControl(int pedal, int c)
{
    if (pedal < 0 || pedal >= 3 || c < 0 || c >= VXModelPresetControl::kControlsPerExp)
        return;
    _controls[pedal] = c;
    Q_EMIT changed();
}

int VXPatchSettingsController::expStoredTarget(int pedal) const
{
    // Reads the control selected for this pedal, and gives -1 when the list is too short to hold
    // it.
    return _s.patch.expAssignments().expTargetAlgorObjectList.value(expIndex(pedal, selectedControl(pedal)), -1);
}

int VXPatchSettingsController::expStoredParam(int pedal) const
{
    return _s.patch.expAssignments().expTargetAlgorEffectNum.value(expIndex(pedal, selectedControl(pedal)), -1);
}

void VXPatchSettingsController::clickExpTarget(int pedal, int row)
{
    const auto patch = _s.patch.curretPreset();
    if (!patch)
        return;
    const auto rows = expTargetRows(_s.catalogue, *patch);
    if (row < 0 || row >= rows.size())
        return;
    // Unlike the quick access target, a click on the row already stored is written again.
    _s.patch.setExpTarget(pedal, selectedControl(pedal), rows[row].value);
    Q_EMIT changed();
}

void VXPatchSettingsController::clickExpParam(int pedal, int row)
{
    const auto patch = _s.patch.curretPreset();
    if (!patch)
        return;
    const auto rows = expTargetRows(_s.catalogue, *patch);
    // The target is that of the row marked on screen, which need not equal the stored one. It is
    // written together with the parameter, so the two always match what the user saw.
    const int marked = expMarkedRow(rows, expStoredTarget(pedal));
    const int target = rows[marked].value;
    const QStringList names = parameterNames(_s.catalogue, *patch, target);
    if (row < 0 || row >= names.size())
        return;
    _s.patch.setExpCtrlParam(pedal, selectedControl(pedal), target, parameterRowValue(names, row, model()));
    Q_EMIT changed();
}

// Writes minimum, maximum and curve in one call, since the patch control takes them together. min
// and max are slider positions still to be converted, while curve is already a value; an empty
// argument keeps what the range holds now. Moving only the minimum to 0.25 converts 0.25 and sends
// range.max and range.curveValue unchanged.
void VXPatchSettingsController::writeExpRange(int pedal, std::optional<double> min, std::optional<double> max,
                                              std::optional<double> curve)
{
    const auto patch = _s.patch.curretPreset();
    if (!patch)
        return;
    const int c = selectedControl(pedal);
    const ExpRange range = expRange(_s.catalogue, *patch, pedal, c, model());
    // A control whose range is not shown has nothing to adjust, so no write goes out.
    if (!range.shown)
        return;
    _s.patch.setExpRange(pedal, c, min ? expSliderValue(range, *min) : range.min,
                          max ? expSliderValue(range, *max) : range.max, curve.value_or(range.curveValue), true);
    Q_EMIT changed();
}

void VXPatchSettingsController::moveExpMin(int pedal, double position)
{
    writeExpRange(pedal, position, std::nullopt, std::nullopt);
}

void VXPatchSettingsController::moveExpMax(int pedal, double position)
{
    writeExpRange(pedal, std::nullopt, position, std::nullopt);
}

void VXPatchSettingsController::chooseCurve(int pedal, int entry)
{
    if (entry < 0 || entry >= curveKeys().size())
        return;
    // The entry's position in the list is itself the stored curve value: the third entry is
    // written as 2.0.
    writeExpRange(pedal, std::nullopt, std::nullopt, double(entry));
}
