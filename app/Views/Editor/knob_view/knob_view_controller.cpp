/*
 * Decides when the knob panel must refresh and what it then shows. Patch signals lead to
 * schedule(), which merges a burst of them into one queued changed(), or only remembers that
 * something happened while the panel is hidden. The receiver of changed() calls build() to read
 * the current state, so no content is kept here.
 */
#include "Views/Editor/knob_view/knob_view_controller.h"

#include "model/VXModelPreset/VXModelPresetControl.h"

#include <QMetaObject>

VXKnobViewController::VXKnobViewController(VXModelPresetControl& patch, QObject* parent)
    : QObject(parent)
    , _patch(patch)
{
    connect(&patch, &VXModelPresetControl::parameterChanged, this, [this](int, int slot, int) { slotTouched(slot); });
    connect(&patch, &VXModelPresetControl::slotChanged, this, &VXKnobViewController::slotTouched);
    connect(&patch, &VXModelPresetControl::slotDefinitionChanged, this, &VXKnobViewController::slotTouched);
    connect(&patch, &VXModelPresetControl::currentPresetChanged, this, &VXKnobViewController::schedule);
    connect(&patch, &VXModelPresetControl::currentSceneChanged, this, &VXKnobViewController::schedule);
    connect(&patch, &VXModelPresetControl::selectedPositionChanged, this, &VXKnobViewController::schedule);
    connect(&patch, &VXModelPresetControl::chainOrderChanged, this, &VXKnobViewController::schedule);
}

void VXKnobViewController::setShown(bool shown)
{
    _shown = shown;
    // `_shown` is already set, as schedule() would otherwise mark the panel stale again. Without a
    // missed change, showing it costs no refresh.
    if (shown && std::exchange(_staleWhileHidden, false))
        schedule();
}

void VXKnobViewController::slotTouched(int slot)
{
    if (slot == _patch.getSlotID(_patch.selectModelIndex()))
        schedule();
}

void VXKnobViewController::schedule()
{
    if (!_shown) {
        _staleWhileHidden = true;
        return;
    }
    if (std::exchange(_pending, true))
        return;
    // One refresh for everything the operation announced (its signals come one after another).
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a patch change made during changed() queues another
            // refresh instead of being lost.
            _pending = false;
            // The panel may have been hidden since the call was queued.
            if (_shown)
                Q_EMIT changed();
            else
                _staleWhileHidden = true;
        },
        Qt::QueuedConnection);
}

VXKnobViewController::Content VXKnobViewController::build() const
{
    Content content;
    content.slot = _patch.getSlotID(_patch.selectModelIndex());
    content.model = _patch.slotModel(content.slot);
    // With no model the layout stays `empty`, and only the slot is filled in.
    if (!content.model)
        return content;
    bool band = false;
    // One knob of type 4 is enough to choose the band layout, even for an IR or capture model or a
    // long list of controls. Otherwise five controls are centred and six scroll.
    for (const auto& knob : content.model->knobs)
        band = band || knob->type == 4;
    content.controls = _patch.knobControls(content.slot);
    const QString& module = content.model->module;
    content.isIR = module == QLatin1String("IR");
    content.isCapture = module == QLatin1String("CLONE") || module == QLatin1String("CATCH");
    if (band)
        content.layout = Layout::band;
    else if (content.isIR || content.isCapture || content.controls.size() > kMaxCentred)
        content.layout = Layout::scroll;
    else
        content.layout = Layout::centred;
    return content;
}
