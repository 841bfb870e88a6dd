#include "Views/Editor/knob_view/knob_view_controller.h"

#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "thirdTools/EventBus/vx_events.h"

namespace {
constexpr int64_t kParameterValue = 0x1040003;
}

VXKnobViewController::VXKnobViewController(QObject* parent)
    : QObject(parent)
{
    auto& bus = GlobalEventBus::sharedInstance().event();
    _announce = bus.subscribe<VXAlgorithmRefreshEvent>([this](const VXAlgorithmRefreshEvent&) {
        if (_shown)
            Q_EMIT changed(true);
    });
    _notices = bus.subscribe<VXMessageNoticeEvent>([this](const VXMessageNoticeEvent& e) {
        if (_shown && e.address == kParameterValue)
            Q_EMIT changed(false);
    });
    _knobs = bus.subscribe<VXKnobEvent>([this](const VXKnobEvent&) {
        if (_shown)
            Q_EMIT changed(false);
    });
}

VXKnobViewController::Content VXKnobViewController::build() const
{
    auto& c = VXModelPresetControl::sharedInstance();
    Content content;
    content.slot = c.getSlotID(c.selectModelIndex());
    content.model = VXModelManagerCenter::sharedInstance().getModel(c.getCategoryIDWithSlotID(content.slot),
                                                                    c.getAlgIDWithSlotID(content.slot));
    if (!content.model)
        return content;
    bool band = false;
    const auto& knobs = content.model->knobs;
    for (qsizetype j = 0; j < knobs.size(); ++j) {
        if (knobs.at(j)->type == 3 && knobs.at(j)->sync >= 0)
            c.searchSync(content.slot, int(j), c.getAlgParamValue(c.curretScene(), content.slot, knobs.at(j)->id),
                         false);
        band = band || knobs.at(j)->type == 4;
    }
    content.controls = content.model->getKnobWidgets(content.slot);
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
