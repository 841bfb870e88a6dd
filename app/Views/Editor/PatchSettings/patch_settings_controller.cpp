#include "Views/Editor/PatchSettings/patch_settings_controller.h"

#include "model/VXCompatible.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXLocalizations.h"
#include "thirdTools/EventBus/vx_events.h"
#include "usb_tools/VXDeviceManager.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

using namespace VXPatchSettings;

namespace {

VXModelPresetControl& control()
{
    return VXModelPresetControl::sharedInstance();
}

int expIndex(int pedal, int c)
{
    return pedal * VXModelPresetControl::kControlsPerExp + c;
}

} // namespace

VXPatchSettingsController::VXPatchSettingsController(QObject* parent) : QObject(parent)
{
    _tabs = currentTabs();
    QPointer<VXPatchSettingsController> self(this);
    _notices = GlobalEventBus::sharedInstance().event().subscribe<VXMessageNoticeEvent>(
        [self](const VXMessageNoticeEvent& e) {
            if (self)
                self->onNotice(uint32_t(e.address));
        });
    connect(&control(), &VXModelPresetControl::currentPresetChanged, this, [this] {
        rebuildTabs();
        Q_EMIT changed();
    });
    // Local edits announce themselves through the controller before any answer arrives.
    connect(&control(), &VXModelPresetControl::assignmentsChanged, this, &VXPatchSettingsController::changed);
    connect(&VXDeviceManager::instance(), &VXDeviceManager::currentDeviceChanged, this, [this] {
        if (!VXDeviceManager::instance().getCurrentDevice())
            Q_EMIT closeRequested();
    });
    control().requestFSSettings();
}

VXPatchSettingsController::~VXPatchSettingsController() = default;

void VXPatchSettingsController::onNotice(uint32_t address)
{
    if (address == kPatchNotice)
        rebuildTabs();
    Q_EMIT changed();
}

void VXPatchSettingsController::selectTab(int position)
{
    if (position < 0 || position >= _tabs.size() || position == _currentTab)
        return;
    _currentTab = position;
    Q_EMIT tabsChanged();
}

void VXPatchSettingsController::rebuildTabs()
{
    const QList<Tab> tabs = currentTabs();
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
    _footswitch = std::max(0, fs);
    Q_EMIT changed();
}

bool VXPatchSettingsController::effectMode() const
{
    const auto patch = control().curretPreset();
    return patch && fsEffectMode(*patch, _footswitch, VXConnectedDevice::currentModel());
}

void VXPatchSettingsController::clickFunction(int index)
{
    const auto functions = fsFunctions(VXConnectedDevice::currentModel());
    if (index < 0 || index >= functions.size())
        return;
    control().setFSSettings(_footswitch, vxTr(functions[index].key));
    Q_EMIT changed();
}

void VXPatchSettingsController::enterEffectMode()
{
    // "Ctrl 1" to "Ctrl 7" read the same in every language.
    const QString name = QStringLiteral("Ctrl ") + QString::number(_footswitch + 1);
    control().setFSSettings(_footswitch, vxTr(name));
    Q_EMIT changed();
}

void VXPatchSettingsController::clickEffectCell(int position)
{
    const auto patch = control().curretPreset();
    if (!patch)
        return;
    // A footswitch beyond the patch's control rows has no row to switch: it only takes its
    // control function, like a click outside effect mode.
    if (effectMode() && fsHasControlRow(*patch, _footswitch) && position >= 0 && position < control().slotCount())
        control().setCtrlSetting(_footswitch, position, fsCellSwitched(*patch, _footswitch, position) ? 0 : 1);
    enterEffectMode();
}

void VXPatchSettingsController::clickEffectFrame()
{
    if (control().curretPreset())
        enterEffectMode();
}

void VXPatchSettingsController::fsMidiChanged(int entry, int field, double sliderPosition)
{
    const auto patch = control().curretPreset();
    if (!patch || !fsMidiEntries(*patch, _footswitch, isAfterTime1()).contains(entry))
        return;
    control().setFSMidiParam(entry, field, midiFieldValue(field, sliderPosition));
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
    return control().quickKnobs().obj.value(_knob, -1);
}

int VXPatchSettingsController::quickStoredParam() const
{
    return control().quickKnobs().param.value(_knob, -1);
}

void VXPatchSettingsController::clickQuickTarget(int row)
{
    const auto patch = control().curretPreset();
    if (!patch)
        return;
    const auto rows = quickTargetRows(*patch);
    if (row < 0 || row >= rows.size())
        return;
    // The row already stored sends nothing; a row that is only marked on screen (a slot that was
    // emptied shows "FS OFF") is a real choice and is written.
    if (rows[row].value == quickStoredTarget())
        return;
    control().setQKnobTarget(_knob, rows[row].value);
    Q_EMIT changed();
}

void VXPatchSettingsController::clickQuickParam(int row)
{
    const auto patch = control().curretPreset();
    if (!patch)
        return;
    const QStringList names = parameterNames(*patch, quickStoredTarget());
    if (row < 0 || row >= names.size())
        return;
    control().setQKnobParam(_knob, parameterRowValue(names, row, VXConnectedDevice::currentModel()));
    Q_EMIT changed();
}

// ---- patch MIDI page ----------------------------------------------------------------------------

void VXPatchSettingsController::patchMidiChanged(int entry, int field, double sliderPosition)
{
    if (!control().curretPreset())
        return;
    control().setPatchMidiParam(entry, field, midiFieldValue(field, sliderPosition));
    Q_EMIT changed();
}

// ---- expression pedal pages -----------------------------------------------------------------------

int VXPatchSettingsController::selectedControl(int pedal) const
{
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
    return control().expAssignments().expTargetAlgorObjectList.value(expIndex(pedal, selectedControl(pedal)), -1);
}

int VXPatchSettingsController::expStoredParam(int pedal) const
{
    return control().expAssignments().expTargetAlgorEffectNum.value(expIndex(pedal, selectedControl(pedal)), -1);
}

void VXPatchSettingsController::clickExpTarget(int pedal, int row)
{
    const auto patch = control().curretPreset();
    if (!patch)
        return;
    const auto rows = expTargetRows(*patch);
    if (row < 0 || row >= rows.size())
        return;
    control().setExpTarget(pedal, selectedControl(pedal), rows[row].value);
    Q_EMIT changed();
}

void VXPatchSettingsController::clickExpParam(int pedal, int row)
{
    const auto patch = control().curretPreset();
    if (!patch)
        return;
    const auto rows = expTargetRows(*patch);
    const int marked = expMarkedRow(rows, expStoredTarget(pedal));
    const int target = rows[marked].value;
    const QStringList names = parameterNames(*patch, target);
    if (row < 0 || row >= names.size())
        return;
    control().setExpCtrlParam(pedal, selectedControl(pedal), target, parameterRowValue(names, row, VXConnectedDevice::currentModel()));
    Q_EMIT changed();
}

void VXPatchSettingsController::writeExpRange(int pedal, std::optional<double> min, std::optional<double> max,
                                              std::optional<double> curve)
{
    const auto patch = control().curretPreset();
    if (!patch)
        return;
    const int c = selectedControl(pedal);
    const ExpRange range = expRange(*patch, pedal, c, VXConnectedDevice::currentModel());
    if (!range.shown)
        return;
    control().setExpRange(pedal, c, min ? expSliderValue(range, *min) : range.min,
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
    writeExpRange(pedal, std::nullopt, std::nullopt, double(entry));
}
