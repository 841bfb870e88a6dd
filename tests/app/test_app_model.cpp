// The one composition root of the app model: everything it builds is wired before anything runs,
// whatever runs first, and tests take it down and build it again as one.
#include "catalogue/CatalogueTestSupport.h"
#include "patch/OldPatchFile.h"
#include "support/QtTestHelpers.h"

#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXConnectedDevice.h"
#include "model/VXGlobalEQModel.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelManager/VXPresetFile.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLinks.h"
#include "provider/filter_control.h"
#include "provider/user_menu_controller.h"
#include "provider/user_provider.h"
#include "provider/velmora_community_controller.h"
#include "res/VXBuildSettings.h"
#include "res/http_request.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "usb_tools/VXDeviceManager.h"
#include "usb_tools/VXDeviceMessageSink.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

using namespace vxtest;

constexpr qint64 kWah = 0x3000005;

class AppModelTest : public ::testing::Test {
protected:
    void SetUp() override { VXAppModel::reset(); }
    void TearDown() override
    {
        VXAppModel::reset();
        drainEvents();
    }

    // A catalogue with one model whose parameter 9 sits at position 2 of its list.
    static void loadCatalogue(VXModelManagerCenter& catalogue)
    {
        ojson knobs = ojson::array({knobJson("Position", 0, 1, "ValToStr_000", 0, 10, 5),
                                    knobJson("Q", 4, 1, "ValToStr_000", 0, 10, 5),
                                    knobJson("Level", 9, 1, "ValToStr_000", 0, 10, 5)});
        ojson cats = ojson::array({categoryJson("DYN", 0, ojson::array()), categoryJson("FREQ", 1, ojson::array()),
                                   categoryJson("WAH", 2, ojson::array({modelJson("Wah", "WAH", kWah, knobs)}))});
        ASSERT_TRUE(catalogue.loadCatalogueText(catalogueText(cats), everythingRules()).ok);
    }
};

TEST_F(AppModelTest, EverythingIsWiredWhenTheRootIsBuilt)
{
    EXPECT_EQ(VXAppModel::instance(), nullptr);
    VXAppModel& app = VXAppModel::create();
    EXPECT_EQ(&VXAppModel::create(), &app);
    EXPECT_EQ(VXAppModel::instance(), &app);

    EXPECT_EQ(app.eventBus().thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(&app.controller(), &VXModelPresetControl::sharedInstance());
    // Every link between the parts is in place before any answer or load.
    const auto& control = VXPresetLinks::control();
    EXPECT_TRUE(control.presetListSize && control.setPresetListRow && control.setCurrentPreset && control.send);
    const auto& catalogue = VXPresetLinks::catalogue();
    EXPECT_TRUE(catalogue.syncSwitches && catalogue.knobIndexWithId && catalogue.toneCatchState);
    EXPECT_NE(VXModelManagerCenter::patchAccess(), nullptr);
    EXPECT_NE(VXDeviceManager::messageSink(), nullptr);
    // The tempo control and the feature rules read the record.
    app.globalSettings().setFirwareVersion(QStringLiteral("V1.0.9"));
    EXPECT_EQ(VXConnectedDevice::firmwareVersion(), QStringLiteral("V1.0.9"));
}

TEST_F(AppModelTest, AnOldFileImportMapsItsExpParametersWhateverRanFirst)
{
    // The catalogue has been read (without the reload of a firmware answer) and nothing else ran:
    // an EXP target of the old file still finds its parameter's position.
    VXAppModel& app = VXAppModel::create();
    loadCatalogue(app.catalogue());
    OldPatchFile f;
    f.record(0x3000200, cat(be16(1), be16(3), be16(2), be32(static_cast<int32_t>(kWah)), be16(9)));
    f.trailer = {0xFF, 0xFF};
    const VXOldPresetConversion c = VXPresetFile::convertOldPreset(f.bytes());
    ASSERT_TRUE(c.preset) << c.error.toStdString();
    EXPECT_EQ(c.preset->exp.expTargetAlgorObjectList[1], 3);
    EXPECT_EQ(c.preset->exp.expTargetAlgorEffectNum[1], 2);
}

TEST_F(AppModelTest, AMessageOfTheProcessorReachesTheModelThroughTheSinkAndItsSignals)
{
    VXAppModel& app = VXAppModel::create();
    auto patch = std::make_shared<VXModelPreset>();
    patch->initSubData();
    patch->presetInfo.name = QStringLiteral("Answer");
    const VXByteList stream = patch->getStreamBytes();
    VXByteList answer = {7, 0, 0, 0};
    answer.insert(answer.end(), stream.begin(), stream.end());

    int presets = 0;
    QObject context;
    QObject::connect(&app.controller(), &VXModelPresetControl::currentPresetChanged, &context, [&] { ++presets; });
    VXDeviceManager::messageSink()->analysisData(0x1000000, answer);
    ASSERT_NE(app.controller().curretPreset(), nullptr);
    EXPECT_EQ(app.controller().curretPreset()->presetInfo.name, QStringLiteral("Answer"));
    EXPECT_EQ(app.controller().curretIndex(), 7);
    EXPECT_EQ(presets, 1);
}

TEST_F(AppModelTest, ResetTakesEverythingDownAndCreateBuildsItFresh)
{
    VXAppModel& first = VXAppModel::create();
    loadCatalogue(first.catalogue());
    first.controller().setPresetList(QList<VXPresetListModel>(300));
    first.controller().setCurretIndex(12);
    first.globalEQ().setEQSwitch(1, false);
    int heardAfterReset = 0;
    auto subscription = first.eventBus().subscribeAll([&](const VXBusEvent&) { ++heardAfterReset; });

    VXAppModel::reset();
    EXPECT_EQ(VXAppModel::instance(), nullptr);
    EXPECT_EQ(VXDeviceManager::messageSink(), nullptr);
    EXPECT_FALSE(subscription.isActive());

    VXAppModel& second = VXAppModel::create();
    EXPECT_TRUE(second.controller().presetList().isEmpty());
    EXPECT_EQ(second.controller().curretIndex(), 0);
    EXPECT_EQ(second.controller().curretPreset(), nullptr);
    EXPECT_TRUE(second.catalogue().categories().isEmpty());
    EXPECT_EQ(second.globalEQ().eqSwitch(), 0);
    EXPECT_NE(VXDeviceManager::messageSink(), nullptr);
    EXPECT_TRUE(VXPresetLinks::control().setCurrentPreset);
    second.eventBus().fire(VXKnobEvent{});
    drainEvents();
    EXPECT_EQ(heardAfterReset, 0);
}

// The community services: built with the root, one signed-in user for all of them, nothing loaded
// or sent before a screen asks.
TEST_F(AppModelTest, TheCommunityServicesAreBuiltSignedOutAndIdle)
{
    VXAppModel& app = VXAppModel::create();
    EXPECT_FALSE(app.userProvider().isLogin());
    EXPECT_FALSE(app.signInGate().checkLogin());
    EXPECT_TRUE(app.filterControl().isLoading());
    EXPECT_FALSE(app.filterControl().filterData().has_value());
    EXPECT_EQ(app.communityMenu().menuIndex(), 0);
    if (qEnvironmentVariableIsEmpty("QX720_COMMUNITY_API_BASE"))
        EXPECT_EQ(app.communityRequests().bases().apiBase(), VXBuildSettings::CommunityApiBase());
}

} // namespace
