#include "model/VXModelPreset/VXModelPresetControl.h"

#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"

#include <utility>

namespace {

VXModelPresetControl*& instanceSlot()
{
    static VXModelPresetControl* instance = nullptr;
    return instance;
}

struct Collaborators {
    std::shared_ptr<VXControlCatalogue> catalogue;
    VXControlGlobalTempo tempo;
};

Collaborators& collaborators()
{
    static Collaborators c;
    return c;
}

} // namespace

VXModelPresetControl& VXModelPresetControl::sharedInstance()
{
    auto*& instance = instanceSlot();
    if (!instance)
        instance = new VXModelPresetControl();
    return *instance;
}

void VXModelPresetControl::resetSharedInstance()
{
    auto*& instance = instanceSlot();
    delete instance;
    instance = nullptr;
}

VXModelPresetControl::VXModelPresetControl() = default;
VXModelPresetControl::~VXModelPresetControl() = default;

VXModelPresetControl::SendingOff::SendingOff(VXModelPresetControl& control) : _control(control)
{
    ++_control._sendingOff;
}

VXModelPresetControl::SendingOff::~SendingOff() { --_control._sendingOff; }

void VXModelPresetControl::setCatalogue(std::shared_ptr<VXControlCatalogue> catalogue)
{
    collaborators().catalogue = std::move(catalogue);
}

VXControlCatalogue* VXModelPresetControl::catalogue() { return collaborators().catalogue.get(); }

void VXModelPresetControl::setGlobalTempo(VXControlGlobalTempo tempo) { collaborators().tempo = std::move(tempo); }

void VXModelPresetControl::setSelectModelIndex(int position)
{
    _selectModelIndex = position;
    GlobalEventBus::sharedInstance().event().fire(VXMessageNoticeEvent(0x1040001));
}
