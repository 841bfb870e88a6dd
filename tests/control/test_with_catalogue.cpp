// The current patch with the app's own effect catalogue behind it: defaults of a new model, EXP
// ranges from a model's first parameter, processing costs by category name, capture slots, and
// the knob controls of a slot built from the read-only catalogue.
#include "ControlFixture.h"

#include "catalogue/CatalogueTestSupport.h"
#include "model/VXModelManager/VXModelManagerCenter.h"

namespace {

constexpr qint64 kDrive = 0x4000007;
constexpr qint64 kFuzz = 0x4000009; // parameter ids that are not their positions

class ControlCatalogueTest : public ControlTest {
protected:
    bool useFakeCatalogue() const override { return false; }
    void SetUp() override
    {
        ControlTest::SetUp();
        using vxtest::knobJson;
        using vxtest::ojson;
        ojson gain = knobJson("Gain", 0, 1, "ValToStr_000", 0, 10, 5);
        ojson tone = knobJson("Tone", 2, 1, "ValToStr_000", -6, 6, 1.5);
        ojson drive = vxtest::modelJson("Drive", "DRV", kDrive, ojson::array({gain, tone}));
        ojson level = knobJson("Level", 5, 1, "ValToStr_000", 0, 10, 5);
        ojson fuzz = knobJson("Fuzz", 9, 1, "ValToStr_000", 0, 10, 2);
        ojson fuzzModel = vxtest::modelJson("Fuzz", "DRV", kFuzz, ojson::array({level, fuzz}));
        ojson cats = ojson::array({vxtest::categoryJson("DYN", 0, ojson::array()),
                                   vxtest::categoryJson("WAH", 1, ojson::array()),
                                   vxtest::categoryJson("DRV", 2, ojson::array({drive, fuzzModel}))});
        ASSERT_TRUE(root->catalogue().loadCatalogueText(vxtest::catalogueText(cats), vxtest::everythingRules()).ok);
        vxtest::drainEvents();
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

TEST_F(ControlCatalogueTest, CostsLandInTheCatalogueAndCapturesInTheCaptureList)
{
    c().loadAlgTime(hexBytes("01 00 05 00 01 00 06 00 02 00 07 00 08 00"), 0);
    auto& center = root->catalogue();
    EXPECT_EQ(center.algTimes().value(QStringLiteral("DYN")), (QList<int> {5}));
    EXPECT_EQ(center.algTimes().value(QStringLiteral("DRV")), (QList<int> {7, 8}));

    setDevice(VXDeviceModel::qx720, QStringLiteral("1.0.0"));
    root->captures().readToneCatchList(VXByteList(510, 0));
    ASSERT_EQ(root->captures().slots().size(), 30);
    EXPECT_EQ(root->captures().slots()[4].name, QStringLiteral("Dodod Evuda 5"));
}

TEST_F(ControlCatalogueTest, TheKnobControlsOfASlotShowAndEditThatSlot)
{
    auto p = loadPatch();
    p->slot.mod[2] = 2;
    p->slot.alg[2] = kDrive;
    p->scene.effectSlotAlgroParam[2 * P + 2] = 3.5;
    c().setSelectModelIndex(7); // another slot is selected: the controls still edit slot 2
    const QList<VXKnobControl> controls = c().knobControls(2);
    ASSERT_EQ(controls.size(), 2);
    EXPECT_EQ(controls[1].name, QStringLiteral("Tone"));
    EXPECT_EQ(controls[1].value, 3.5);
    controls[1].changeValue(0.25);
    EXPECT_EQ(p->scene.effectSlotAlgroParam[2 * P + 2], 0.25);
    EXPECT_EQ(sent, (std::vector<SentMessage> {write(0x1040003, "02 00 02 00 00 00 80 3E")}));
}

TEST_F(ControlCatalogueTest, AControlWritesItsParameterIdNotItsPositionInTheModel)
{
    // Fuzz holds id 5 at position 0 and id 9 at position 1: a control that passed its position
    // would write parameter 1 of the slot.
    auto p = loadPatch();
    p->slot.mod[3] = 2;
    p->slot.alg[3] = kFuzz;
    p->scene.effectSlotAlgroParam[3 * P + 9] = 7.0;
    const QList<VXKnobControl> controls = c().knobControls(3);
    ASSERT_EQ(controls.size(), 2);
    EXPECT_EQ(controls[1].id, 9);
    EXPECT_EQ(controls[1].value, 7.0);
    controls[1].changeValue(6.0);
    EXPECT_EQ(p->scene.effectSlotAlgroParam[3 * P + 9], 6.0);
    EXPECT_EQ(p->scene.effectSlotAlgroParam[3 * P + 1], 301.0); // untouched
    EXPECT_EQ(sent, (std::vector<SentMessage> {write(0x1040003, "03 00 09 00 00 00 C0 40")}));
}

TEST_F(ControlCatalogueTest, TheProcessorsListsAreAnnouncedOncePerAnswer)
{
    int irs = 0, captures = 0, costs = 0;
    QObject context;
    QObject::connect(&root->userIRs(), &VXUserIRList::namesChanged, &context, [&] { ++irs; });
    QObject::connect(&root->captures(), &VXCaptureList::slotsChanged, &context, [&] { ++captures; });
    QObject::connect(&root->catalogue(), &VXModelManagerCenter::algTimesChanged, &context, [&] { ++costs; });
    router().analysisData(0x4000003, concat({repeated("41", 32), repeated("FF", 32)}));
    router().analysisData(0x7000003, VXByteList(180, 0));
    // Three tables (DYN, WAH, DRV) in one answer.
    router().analysisData(0x300000A, hexBytes("01 00 05 00 01 00 06 00 02 00 07 00 08 00"));
    EXPECT_EQ(irs, 1);
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(costs, 1);
    EXPECT_EQ(root->userIRs().names().size(), 2);
    EXPECT_EQ(root->userIRs().names()[1].name, QStringLiteral("User IR 2"));
    EXPECT_EQ(root->catalogue().algTimes().value(QStringLiteral("DRV")), (QList<int> {7, 8}));
    // The same answers again: nothing changed, nothing announced (the cost table is replaced).
    router().analysisData(0x4000003, concat({repeated("41", 32), repeated("FF", 32)}));
    router().analysisData(0x7000003, VXByteList(180, 0));
    EXPECT_EQ(irs, 1);
    EXPECT_EQ(captures, 1);
}

TEST_F(ControlCatalogueTest, ASlotsCategoryNameIsTheCataloguesForWhatTheSlotHolds)
{
    auto p = loadPatch(); // slot k holds category k % 8
    p->slot.mod[3] = -1;  // an empty slot
    struct Row {
        int slot;
        std::optional<QString> name;
    } rows[] = {{0, QStringLiteral("DYN")}, {2, QStringLiteral("DRV")}, {3, std::nullopt},
                {5, std::nullopt} /* a category the catalogue lacks */, {-1, std::nullopt}, {12, std::nullopt}};
    for (const auto& row : rows)
        EXPECT_EQ(c().slotCategoryName(row.slot), row.name) << row.slot;
    c().setCurretPreset(nullptr);
    EXPECT_EQ(c().slotCategoryName(0), std::nullopt);
}
