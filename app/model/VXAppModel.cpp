#include "model/VXAppModel.h"

#include "model/GlobalDataStruct.h"
#include "model/VXConnectedDevice.h"
#include "model/VXGlobalEQModel.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLinks.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "usb_tools/VXDeviceManager.h"

#include <memory>

namespace {
std::unique_ptr<VXAppModel>& rootSlot()
{
    static std::unique_ptr<VXAppModel> root;
    return root;
}
} // namespace

VXAppModel::VXAppModel()
{
    GlobalEventBus::sharedInstance();
    GlobalDataStruct::sharedInstance();
    VXGlobalEQModel::sharedInstance();
    VXModelManagerCenter::sharedInstance();
    VXModelPresetControl::sharedInstance();
    VXDeviceManager::instance();
    VXModelPresetControl::connectDeviceLink();
}

VXAppModel& VXAppModel::create()
{
    auto& root = rootSlot();
    if (!root)
        root.reset(new VXAppModel());
    return *root;
}

VXAppModel* VXAppModel::instance() { return rootSlot().get(); }

void VXAppModel::reset()
{
    rootSlot().reset();
    VXDeviceManager::resetSharedInstance();
    VXDeviceManager::setMessageSink(nullptr);
    VXModelPresetControl::setUpdateBootPrompt({});
    VXModelPresetControl::setSender({});
    VXModelPresetControl::setCatalogue(nullptr);
    VXModelPresetControl::resetSharedInstance();
    VXModelManagerCenter::setPatchAccess(nullptr);
    VXModelManagerCenter::resetSharedInstance();
    VXPresetLinks::reset();
    VXGlobalEQModel::resetSharedInstance();
    VXModelPresetControl::setGlobalTempo({});
    GlobalDataStruct::resetSharedInstance();
    VXConnectedDevice::reset();
    GlobalEventBus::resetSharedInstance();
}

EventBus& VXAppModel::eventBus() const { return GlobalEventBus::sharedInstance().event(); }
GlobalDataStruct& VXAppModel::globalSettings() const { return GlobalDataStruct::sharedInstance(); }
VXGlobalEQModel& VXAppModel::globalEQ() const { return VXGlobalEQModel::sharedInstance(); }
VXModelManagerCenter& VXAppModel::catalogue() const { return VXModelManagerCenter::sharedInstance(); }
VXModelPresetControl& VXAppModel::controller() const { return VXModelPresetControl::sharedInstance(); }
VXDeviceManager& VXAppModel::deviceManager() const { return VXDeviceManager::instance(); }
