#include "Views/Editor/knob_view/knob_view_controller.h"

#include "model/VXModelPreset/VXModelPresetControl.h"
#include "thirdTools/EventBus/vx_events.h"

VXKnobViewController::VXKnobViewController(QObject* parent)
    : QObject(parent)
{
    auto& bus = GlobalEventBus::sharedInstance().event();
    _announce = bus.subscribe<VXAlgorithmRefreshEvent>([this](const VXAlgorithmRefreshEvent&) {
        if (_shown)
            Q_EMIT changed(true);
    });
    auto& c = VXModelPresetControl::sharedInstance();
    connect(&c, &VXModelPresetControl::parameterChanged, this, [this](int, int slot, int) { slotTouched(slot); });
    connect(&c, &VXModelPresetControl::slotChanged, this, &VXKnobViewController::slotTouched);
    connect(&c, &VXModelPresetControl::slotDefinitionChanged, this, &VXKnobViewController::slotTouched);
    const auto whole = [this] {
        if (_shown)
            Q_EMIT changed(false);
    };
    connect(&c, &VXModelPresetControl::currentPresetChanged, this, whole);
    connect(&c, &VXModelPresetControl::currentSceneChanged, this, whole);
    connect(&c, &VXModelPresetControl::selectedPositionChanged, this, whole);
    connect(&c, &VXModelPresetControl::chainOrderChanged, this, whole);
}

void VXKnobViewController::slotTouched(int slot)
{
    auto& c = VXModelPresetControl::sharedInstance();
    if (_shown && slot == c.getSlotID(c.selectModelIndex()))
        Q_EMIT changed(false);
}

VXKnobViewController::Content VXKnobViewController::build() const
{
    auto& c = VXModelPresetControl::sharedInstance();
    Content content;
    content.slot = c.getSlotID(c.selectModelIndex());
    content.model = c.slotModel(content.slot);
    if (!content.model)
        return content;
    bool band = false;
    for (const auto& knob : content.model->knobs)
        band = band || knob->type == 4;
    content.controls = c.knobControls(content.slot);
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
