#include "model/VXAppModel.h"

#include "model/GlobalDataStruct.h"
#include "model/VXConnectedDevice.h"
#include "model/VXGlobalEQModel.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLinks.h"
#include "main/platform/network_status.h"
#include "provider/filter_control.h"
#include "provider/user_menu_controller.h"
#include "provider/user_provider.h"
#include "provider/velmora_community_controller.h"
#include "res/community_bases.h"
#include "res/http_request.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "usb_tools/VXDeviceManager.h"
#include "utils/SecureStore.h"

#include <QNetworkAccessManager>
#include <QtDebug>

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

    _network = std::make_unique<QNetworkAccessManager>();
    _connectivity = std::make_unique<VXSystemNetworkStatus>();
    _user = std::make_unique<UserProvider>(SecureStore::sharedInstance());
    const VXCommunityBases bases = VXCommunityBases::fromSettings();
    for (const QString& warning : bases.warnings())
        qWarning().noquote() << warning;
    _requests = std::make_unique<HttpRequestUtil>(*_network, *_connectivity, *_user, bases);
    _filters = std::make_unique<FilterControl>(*_requests);
    _communityMenu = std::make_unique<VelmoraCommunityController>();
    _signInGate = std::make_unique<UserInfoSharedInstance>(*_user);
}

VXAppModel::~VXAppModel() = default;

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
