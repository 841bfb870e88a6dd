// The controller with the app's own effect catalogue behind it: defaults of a new model, EXP
// ranges from a model's first parameter, processing costs by category name, capture slots, and
// the catalogue reading the current patch through the controller.
#include "ControlFixture.h"

#include "catalogue/CatalogueTestSupport.h"
#include "model/VXModelManager/VXModelManagerCenter.h"

namespace {

constexpr qint64 kDrive = 0x4000007;

class ControlCatalogueTest : public ControlTest {
protected:
    void SetUp() override
    {
        VXModelManagerCenter::resetSharedInstance();
        ControlTest::SetUp();
        VXModelPresetControl::setCatalogue(nullptr); // the app's catalogue
        using vxtest::knobJson;
        using vxtest::ojson;
        ojson gain = knobJson("Gain", 0, 1, "ValToStr_000", 0, 10, 5);
        ojson tone = knobJson("Tone", 2, 1, "ValToStr_000", -6, 6, 1.5);
        ojson drive = vxtest::modelJson("Drive", "DRV", kDrive, ojson::array({gain, tone}));
        ojson cats = ojson::array({vxtest::categoryJson("DYN", 0, ojson::array()),
                                   vxtest::categoryJson("WAH", 1, ojson::array()),
                                   vxtest::categoryJson("DRV", 2, ojson::array({drive}))});
        ASSERT_TRUE(VXModelManagerCenter::sharedInstance()
                        .loadCatalogueText(vxtest::catalogueText(cats), vxtest::everythingRules())
                        .ok);
        vxtest::drainEvents();
    }
    void TearDown() override
    {
        ControlTest::TearDown();
        VXModelManagerCenter::resetSharedInstance();
    }
};

} // namespace

TEST_F(ControlCatalogueTest, NewModelTakesTheCatalogueDefaultsWithoutMessages)
{
    auto p = loadPatch();
    c().setSelectModelIndex(4);
    c().setSelectModel(4, 2, kDrive);
    EXPECT_EQ(c().getAlgParamValue(0, 4, 0), 5.0);
    EXPECT_EQ(c().getAlgParamValue(0, 4, 2), 1.5);
    EXPECT_EQ(c().getAlgParamValue(3, 4, 2), 1.5); // every scene follows the new model's defaults
    EXPECT_EQ(sent, (std::vector<SentMessage> {write(0x1040002, "04 02 07 00 00 04 01")}));
    (void)p;
}

TEST_F(ControlCatalogueTest, ExpRangesFromTheModelsParameters)
{
    auto p = loadPatch();
    p->slot.mod[3] = 2;
    p->slot.alg[3] = kDrive;
    c().setExpTarget(1, 0, 3);
    EXPECT_EQ(p->exp.expTargetAlgorMin[4], 0.0);
    EXPECT_EQ(p->exp.expTargetAlgorMax[4], 10.0);
    c().setExpCtrlParam(1, 0, 3, 1);
    EXPECT_EQ(p->exp.expTargetAlgorMin[4], -6.0);
    EXPECT_EQ(p->exp.expTargetAlgorMax[4], 6.0);
    c().setExpCtrlParam(1, 0, 3, 7); // no parameter there: the plain range
    EXPECT_EQ(p->exp.expTargetAlgorMax[4], 100.0);
}

TEST_F(ControlCatalogueTest, CostsAndCapturesLandInTheCatalogue)
{
    c().loadAlgTime(hexBytes("01 00 05 00 01 00 06 00 02 00 07 00 08 00"), 0);
    auto& center = VXModelManagerCenter::sharedInstance();
    EXPECT_EQ(center.algTimes().value(QStringLiteral("DYN")), (QList<int> {5}));
    EXPECT_EQ(center.algTimes().value(QStringLiteral("DRV")), (QList<int> {7, 8}));

    setDevice(VXDeviceModel::qx720, QStringLiteral("1.0.0"));
    c().readToneCatchList(VXByteList(510, 0));
    ASSERT_EQ(center.toneCatchList().size(), 30);
    EXPECT_EQ(center.toneCatchList()[4].name, QStringLiteral("Dodod Evuda 5"));
}

TEST_F(ControlCatalogueTest, CatalogueReadsAndWritesThePatchThroughTheController)
{
    auto p = loadPatch();
    auto* access = VXModelManagerCenter::patchAccess();
    ASSERT_NE(access, nullptr);
    EXPECT_TRUE(access->hasCurrentPatch());
    EXPECT_EQ(access->slotIdAt(5), 5);
    EXPECT_EQ(access->algParamValue(0, 2, 3), 203.0);
    c().setSelectModelIndex(2);
    access->algKnobChangeValue(3, 0.25);
    EXPECT_EQ(p->scene.effectSlotAlgroParam[2 * P + 3], 0.25);
    EXPECT_EQ(sent, (std::vector<SentMessage> {write(0x1040003, "02 00 03 00 00 00 80 3E")}));
}

TEST_F(ControlCatalogueTest, TheProcessorsListsAreAnnouncedOncePerAnswer)
{
    auto& center = VXModelManagerCenter::sharedInstance();
    int irs = 0, captures = 0, costs = 0;
    QObject context;
    QObject::connect(&center, &VXModelManagerCenter::userIRsChanged, &context, [&] { ++irs; });
    QObject::connect(&center, &VXModelManagerCenter::capturesChanged, &context, [&] { ++captures; });
    QObject::connect(&center, &VXModelManagerCenter::algTimesChanged, &context, [&] { ++costs; });
    c().analysisData(0x4000003, concat({repeated("41", 32), repeated("FF", 32)}));
    c().analysisData(0x7000003, VXByteList(180, 0));
    // Three tables (DYN, WAH, DRV) in one answer.
    c().analysisData(0x300000A, hexBytes("01 00 05 00 01 00 06 00 02 00 07 00 08 00"));
    EXPECT_EQ(irs, 1);
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(costs, 1);
    EXPECT_EQ(center.userIRList().size(), 2);
    EXPECT_EQ(center.userIRList()[1].name, QStringLiteral("User IR 2"));
    EXPECT_EQ(center.algTimes().value(QStringLiteral("DRV")), (QList<int> {7, 8}));
}
