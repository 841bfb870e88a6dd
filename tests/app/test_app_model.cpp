// The composition root of the app model, the one outbox and the one reply router: every service is
// built and wired by the root alone, each address of the processor has exactly one owner, and
// every write of every service leaves through one queue that keeps the ordering rules.
#include "catalogue/CatalogueTestSupport.h"
#include "support/CurrentPatchFixture.h"
#include "patch/OldPatchFile.h"
#include "support/QtTestHelpers.h"

#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXCaptureList.h"
#include "model/VXConnectedDevice.h"
#include "model/VXDeviceSession.h"
#include "model/VXGlobalEQModel.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelManager/VXPresetFile.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXUserIRList.h"
#include "provider/filter_control.h"
#include "provider/user_menu_controller.h"
#include "provider/user_provider.h"
#include "provider/velmora_community_controller.h"
#include "res/VXBuildSettings.h"
#include "res/http_request.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "usb_tools/VXDeviceManager.h"
#include "usb_tools/VXMIDIMessage.h"
#include "usb_tools/VXOutbox.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "usb_tools/VXReplyRouter.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace vxtest;

constexpr qint64 kWah = 0x3000005;

struct Sent {
    uint32_t address;
    int kind;
    VXByteList bytes;
    bool operator==(const Sent&) const = default;
};

class AppModelTest : public ::testing::Test {
protected:
    void SetUp() override { VXAppModel::reset(); }
    void TearDown() override
    {
        VXAppModel::reset();
        drainEvents();
    }

    // A root whose outbox hands every message to `sent` (a processor that takes everything).
    std::unique_ptr<VXAppModel> recordingRoot()
    {
        VXAppModelOptions options;
        options.transport = [this](uint32_t address, const std::optional<VXPayloadMap>& payload, int kind) {
            const auto bytes = payload ? VXMessageManager::instance().makeDataList(*payload) : std::optional<VXByteList>();
            sent.push_back({address, kind, bytes.value_or(VXByteList())});
            return true;
        };
        return std::make_unique<VXAppModel>(std::move(options));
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

    std::vector<Sent> sent;
};

// ---------------------------------------------------------------- the root

TEST_F(AppModelTest, TheProcessRootIsBuiltOnceAndALocalRootIsCurrentWhileItLives)
{
    EXPECT_EQ(VXAppModel::instance(), nullptr);
    VXAppModel& app = VXAppModel::create();
    EXPECT_EQ(&VXAppModel::create(), &app);
    EXPECT_EQ(VXAppModel::instance(), &app);
    EXPECT_EQ(app.eventBus().thread(), QCoreApplication::instance()->thread());
    {
        VXAppModel local;
        EXPECT_EQ(&VXAppModel::current(), &local);
        EXPECT_EQ(&VXAppModel::current().currentPatch(), &local.currentPatch());
        EXPECT_EQ(&GlobalEventBus::sharedInstance().event(), &local.eventBus());
    }
    EXPECT_EQ(&VXAppModel::current(), &app);
    EXPECT_EQ(&VXAppModel::current().currentPatch(), &app.currentPatch());
}

TEST_F(AppModelTest, TheFeatureRulesFollowTheRecordsFirmwareAndTheLinksModel)
{
    VXAppModel app;
    app.router().analysisData(0x3000005, VXByteList{'V', '1', '.', '0', '.', '9'});
    EXPECT_EQ(app.globalSettings().firwareVersion(), QStringLiteral("V1.0.9"));
    EXPECT_EQ(app.connectedDevice().firmwareVersion(), QStringLiteral("V1.0.9"));
    EXPECT_EQ(app.connectedDevice().model(), VXDeviceModel::none); // no processor connected
}

TEST_F(AppModelTest, TwoRootsShareNothing)
{
    VXAppModel first;
    first.presetLibrary().setPresetList(QList<VXPresetListModel>(300));
    first.currentPatch().setCurretIndex(12);
    first.globalEQ().setEQSwitch(1, false);
    int heardOnFirst = 0;
    auto subscription = first.eventBus().subscribeAll([&](const VXBusEvent&) { ++heardOnFirst; });
    {
        VXAppModel second;
        EXPECT_TRUE(second.presetLibrary().presetList().isEmpty());
        EXPECT_EQ(second.currentPatch().curretIndex(), 0);
        EXPECT_EQ(second.globalEQ().eqSwitch(), 0);
        second.eventBus().fire(VXKnobEvent{});
        drainEvents();
    }
    EXPECT_EQ(heardOnFirst, 0);
    EXPECT_EQ(first.currentPatch().curretIndex(), 12);
}

TEST_F(AppModelTest, ResetTakesTheProcessRootDownAndCreateBuildsItFresh)
{
    VXAppModel& first = VXAppModel::create();
    loadCatalogue(first.catalogue());
    first.currentPatch().setCurretIndex(12);
    auto subscription = first.eventBus().subscribeAll([&](const VXBusEvent&) {});
    VXAppModel::reset();
    EXPECT_EQ(VXAppModel::instance(), nullptr);
    EXPECT_FALSE(subscription.isActive());
    VXAppModel& second = VXAppModel::create();
    EXPECT_EQ(second.currentPatch().curretIndex(), 0);
    EXPECT_TRUE(second.catalogue().categories().isEmpty());
}

TEST_F(AppModelTest, AnOldFileImportMapsItsExpParametersThroughTheRootsLinks)
{
    // The catalogue has been read (without the reload of a firmware answer) and nothing else ran:
    // an EXP target of the old file still finds its parameter's position.
    VXAppModel app;
    loadCatalogue(app.catalogue());
    OldPatchFile f;
    f.record(0x3000200, cat(be16(1), be16(3), be16(2), be32(static_cast<int32_t>(kWah)), be16(9)));
    f.trailer = {0xFF, 0xFF};
    const VXOldPresetConversion c = VXPresetFile::convertOldPreset(f.bytes(), app.presetLinks());
    ASSERT_TRUE(c.preset) << c.error.toStdString();
    EXPECT_EQ(c.preset->exp.expTargetAlgorObjectList[1], 3);
    EXPECT_EQ(c.preset->exp.expTargetAlgorEffectNum[1], 2);
}

TEST_F(AppModelTest, AMessageOfTheProcessorReachesItsServiceThroughTheRouter)
{
    VXAppModel app;
    auto patch = std::make_shared<VXModelPreset>();
    patch->initSubData();
    patch->presetInfo.name = QStringLiteral("Answer");
    const VXByteList stream = patch->getStreamBytes();
    VXByteList answer = {7, 0, 0, 0};
    answer.insert(answer.end(), stream.begin(), stream.end());
    app.presetLibrary().setPresetList(QList<VXPresetListModel>(300));

    QSignalSpy presets(&app.currentPatch(), &VXModelPresetControl::currentPresetChanged);
    app.deviceLink().messageSink().analysisData(0x1000000, answer);
    ASSERT_NE(app.currentPatch().curretPreset(), nullptr);
    EXPECT_EQ(app.currentPatch().curretPreset()->presetInfo.name, QStringLiteral("Answer"));
    EXPECT_EQ(app.currentPatch().curretIndex(), 7);
    EXPECT_EQ(app.presetLibrary().presetList()[7].name, QStringLiteral("Answer"));
    EXPECT_EQ(presets.count(), 1);
}

// ---------------------------------------------------------------- the router

TEST_F(AppModelTest, EveryAddressOfTheProtocolHasExactlyOneOwner)
{
    VXAppModel app;
    struct Owner {
        uint32_t address;
        QObject* owner;
    };
    const std::vector<Owner> table = {
        {0x90000, &app.currentPatch()},     {0x1000000, &app.currentPatch()}, {0x1040003, &app.currentPatch()},
        {0x105000B, &app.currentPatch()},   {0x1090008, &app.currentPatch()}, {0x10A0003, &app.currentPatch()},
        {0x2000004, &app.currentPatch()},   {0x3000001, &app.currentPatch()}, {0x300000A, &app.currentPatch()},
        {0x1000001, &app.presetLibrary()},  {0x1010001, &app.presetLibrary()}, {0x1080000, &app.presetLibrary()},
        {0x5000004, &app.presetLibrary()},  {0x4000003, &app.userIRs()},       {0x4000002, &app.userIRs()},
        {0x7000003, &app.captures()},       {0x7000000, &app.captures()},      {0x10001, &app.globalSettings()},
        {0x70007, &app.globalSettings()},   {0xA0005, &app.globalSettings()},  {0x3000005, &app.globalSettings()},
        {0x30000, &app.globalEQ()},         {0x30004, &app.globalEQ()},        {0x6000000, &app.deviceSession()},
        {0x3800, &app.deviceSession()},     {0x5000011, &app.deviceSession()}, {0x5000013, &app.deviceSession()},
        {0x3000008, &app.deviceSession()},
    };
    for (const Owner& o : table)
        EXPECT_EQ(app.router().ownerOf(o.address), o.owner) << std::hex << o.address;
    EXPECT_EQ(app.router().ownerOf(0x7777777), nullptr);
}

TEST_F(AppModelTest, ASecondClaimIsRefusedAndTheFirstOwnerKeepsTheAddress)
{
    VXReplyRouter router;
    QObject first, second;
    std::vector<std::string> heard;
    EXPECT_TRUE(router.own(0x42, &first, [&](uint32_t, const VXByteList&) { heard.push_back("first"); }));
    EXPECT_FALSE(router.own(0x42, &second, [&](uint32_t, const VXByteList&) { heard.push_back("second"); }));
    EXPECT_FALSE(router.ownRange(0x40, 0x50, &second, [&](uint32_t, const VXByteList&) {}));
    router.analysisData(0x42, {});
    EXPECT_EQ(heard, (std::vector<std::string> {"first"}));
}

TEST_F(AppModelTest, AnUnknownAddressIsDroppedAndLoggedOnce)
{
    VXReplyRouter router;
    QSignalSpy routed(&router, &VXReplyRouter::routed);
    router.analysisData(0x7777777, {1, 2});
    router.analysisData(0x7777777, {3});
    EXPECT_EQ(routed.count(), 0);
    EXPECT_EQ(router.unownedSeen().size(), 1);
}

TEST_F(AppModelTest, AnOwnersClaimsEndWithIt)
{
    VXReplyRouter router;
    int heard = 0;
    {
        QObject owner;
        router.ownRange(0x10, 0x20, &owner, [&](uint32_t, const VXByteList&) { ++heard; });
        router.analysisData(0x15, {});
    }
    router.analysisData(0x15, {});
    EXPECT_EQ(heard, 1);
    QObject next;
    EXPECT_TRUE(router.own(0x15, &next, [](uint32_t, const VXByteList&) {}));
}

// ---------------------------------------------------------------- the outbox

TEST_F(AppModelTest, WritesOfEveryServiceIssuedDuringASlotDeleteLeaveAfterItsFollowUpInOrder)
{
    auto app = recordingRoot();
    app->outbox().setFollowUpGapMs(20);
    vxtest::installFilledCurrentPatch();
    app->presetLibrary().setPresetList(QList<VXPresetListModel>(300));

    struct Issue {
        const char* who;
        std::function<void()> issue;
        uint32_t address;
    };
    const std::vector<Issue> issued = {
        {"a global setting", [&] { app->globalSettings().setItem(0x10001, 2); }, 0x10001},
        {"a global EQ value", [&] { app->globalEQ().setEQSwitch(1, true); }, 0x30001},
        {"a patch rename", [&] { app->presetLibrary().presetRename(5, QStringLiteral("Lead")); }, 0x1010001},
        {"a capture list request", [&] { app->captures().getToneCatchList(); }, 0x7000003},
        {"a user IR list request", [&] { app->userIRs().requestNames(); }, 0x4000003},
        {"a knob", [&] { app->currentPatch().algKnobChangeValueInSlot(1, 3, 0.5); }, 0x1040003},
        {"a device request", [&] { app->deviceSession().requestScreenLockState(); }, 0x5000017},
    };
    ASSERT_TRUE(app->currentPatch().deleteSlotData(0, 4));
    for (const Issue& i : issued)
        i.issue();
    // Only the slot's emptying has left; everything else waits behind the follow-up.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 0x1040002u);
    EXPECT_EQ(app->outbox().heldCount(), int(issued.size()));
    ASSERT_TRUE(vxtest::spinUntil([&] { return sent.size() == issued.size() + 2; }, 2000));
    std::vector<uint32_t> order;
    for (const Sent& s : sent)
        order.push_back(s.address);
    std::vector<uint32_t> expected {0x1040002, 0x1090005};
    for (const Issue& i : issued)
        expected.push_back(i.address);
    EXPECT_EQ(order, expected);
}

TEST_F(AppModelTest, WithoutAGapMessagesLeaveAtOnceAndAWriteWithoutAProcessorSaysSo)
{
    std::vector<uint32_t> order;
    bool connected = true;
    VXOutbox outbox([&](uint32_t address, const std::optional<VXPayloadMap>&, int) {
        order.push_back(address);
        return connected;
    });
    EXPECT_TRUE(outbox.write(1, {}));
    EXPECT_TRUE(outbox.request(2));
    EXPECT_EQ(order, (std::vector<uint32_t> {1, 2}));
    connected = false;
    EXPECT_FALSE(outbox.write(3, {}));
}

TEST_F(AppModelTest, TheProcessorGoingAwayDropsAPendingFollowUpAndWhatWaitsBehindIt)
{
    auto app = recordingRoot();
    app->outbox().setFollowUpGapMs(5);
    EXPECT_TRUE(app->outbox().writeWithFollowUp(0x1040002, {}, 0x1090005, {}));
    app->globalSettings().setItem(0x10001, 2);
    app->router().resetCurrentPatch(); // the link's "the processor went away"
    vxtest::drainPosted();
    QTest::qWait(20);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 0x1040002u);
    EXPECT_EQ(app->outbox().heldCount(), 0);
}

// A write's echo that comes back after the echo of a newer write (the cable delayed it) must not
// put the older value back; the processor's own report of another value still counts.
TEST_F(AppModelTest, ALateEchoOfAnOvertakenWriteIsDroppedAndTheProcessorsOwnReportIsNot)
{
    auto app = recordingRoot();
    auto& eq = app->globalEQ();
    eq.setEQValue(5, -3.2, true);
    eq.setEQValue(5, -1.6, true);
    ASSERT_EQ(sent.size(), 2u);
    app->router().analysisData(0x30002, sent[1].bytes); // the newest echo first
    app->router().analysisData(0x30002, sent[0].bytes); // then the older one
    EXPECT_DOUBLE_EQ(eq.eqValue(5), double(float(-1.6)));

    VXByteList report = sent[0].bytes; // the processor sets the value itself: -3.2 again
    app->router().analysisData(0x30002, report);
    EXPECT_DOUBLE_EQ(eq.eqValue(5), double(float(-3.2)));

    // The same for an item of the global blocks; echoes in order are each taken.
    for (bool reordered : {true, false}) {
        SCOPED_TRACE(reordered);
        app->globalSettings().setItem(0x10001, 2);
        app->globalSettings().setItem(0x10001, 3);
        app->router().analysisData(0x10001, VXByteList{uint8_t(reordered ? 3 : 2)});
        app->router().analysisData(0x10001, VXByteList{uint8_t(reordered ? 2 : 3)});
        EXPECT_EQ(app->globalSettings().item(0x10001), 3);
    }
}

// A slot switched off, then a new model chosen for it (which switches it on): the echo of the
// scene's states comes back after the model's (the cable delayed it) and must not switch the slot
// off again; the processor stored both in order and holds it on.
TEST_F(AppModelTest, ALateStatesEchoOvertakenByANewModelsEchoLeavesTheSlotOn)
{
    auto app = recordingRoot();
    loadCatalogue(app->catalogue());
    auto& c = app->currentPatch();
    vxtest::installFilledCurrentPatch();
    for (int position = 0; position < c.slotCount(); ++position)
        if (c.getSlotID(position) == 1)
            c.setSelectModelIndex(position);
    ASSERT_EQ(c.getSlotID(c.selectModelIndex()), 1);
    c.setModelSwitch(0, 1, 0, true);
    c.setSelectModel(1, 2, kWah);
    ASSERT_EQ(c.getModelSwitch(0, 1), 1);
    auto last = [&](uint32_t address) {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->address == address)
                return it->bytes;
        ADD_FAILURE() << std::hex << address << " was not written";
        return VXByteList();
    };
    const VXByteList states = last(0x1090004), model = last(0x1040002);
    app->router().analysisData(0x1040002, model);
    app->router().analysisData(0x1090004, states);
    EXPECT_EQ(c.getModelSwitch(0, 1), 1);
    EXPECT_EQ(c.curretPreset()->slot.alg[1], kWah);
}

// Two patches chosen one after the other: the answer for the first arrives after the second
// was asked for (the cable delayed it). It must not put the first patch back.
TEST_F(AppModelTest, ALateAnswerForAnEarlierChosenPatchIsNotTaken)
{
    auto app = recordingRoot();
    auto& c = app->currentPatch();
    vxtest::installFilledCurrentPatch();
    c.setPatchRequestDelayMs(0);
    c.changeCurretIndex(41);
    c.changeCurretIndex(162);
    ASSERT_TRUE(vxtest::spinUntil([&] {
        return std::count_if(sent.begin(), sent.end(), [](const Sent& s) { return s.address == 0x1000000; }) == 2;
    }));
    auto answer = [](int index, const QString& name) {
        VXModelPreset p;
        p.init();
        p.initSubData();
        p.presetInfo.name = name;
        VXByteList bytes = VXMessageManager::coverIntToList(index, 4);
        const VXByteList stream = p.getStreamBytes();
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        return bytes;
    };
    QSignalSpy answered(&c, &VXModelPresetControl::presetAnswered);
    app->router().analysisData(0x1000000, answer(162, QStringLiteral("Later")));
    app->router().analysisData(0x1000000, answer(41, QStringLiteral("Earlier")));
    EXPECT_EQ(c.curretIndex(), 162);
    ASSERT_TRUE(c.curretPreset());
    EXPECT_EQ(c.curretPreset()->presetInfo.name, QStringLiteral("Later"));
    EXPECT_EQ(answered.size(), 2); // both answers still end the wait for an answer

    // With nothing asked for, the processor's answer is taken (a patch sent on its own).
    app->router().analysisData(0x1000000, answer(7, QStringLiteral("Own")));
    EXPECT_EQ(c.curretIndex(), 7);
}

// The community services: built with the root, one signed-in user for all of them, nothing loaded
// or sent before a screen asks.
TEST_F(AppModelTest, TheCommunityServicesAreBuiltSignedOutAndIdle)
{
    VXAppModel app;
    EXPECT_FALSE(app.userProvider().isLogin());
    EXPECT_FALSE(app.signInGate().checkLogin());
    EXPECT_TRUE(app.filterControl().isLoading());
    EXPECT_FALSE(app.filterControl().filterData().has_value());
    EXPECT_EQ(app.communityMenu().menuIndex(), 0);
    if (qEnvironmentVariableIsEmpty("QX720_COMMUNITY_API_BASE"))
        EXPECT_EQ(app.communityRequests().bases().apiBase(), VXBuildSettings::CommunityApiBase());
}

} // namespace
