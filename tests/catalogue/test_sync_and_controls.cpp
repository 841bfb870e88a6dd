// Synchronised definitions, the change callbacks the loader installs, and the control
// descriptions the knob factory hands to the UI kit.
#include "CatalogueTestSupport.h"

#include "model/VXModelPreset/VXPresetLinks.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace vxtest;

constexpr qint64 kDelay = 0x0C000001;
constexpr qint64 kCab = 0x09000001;
constexpr qint64 kLone = 0x0C000002;

// Category 0 "DLY": a delay whose Sync switch (position 3) drives Time (position 0).
// Category 6 "CAB": a cabinet with a microphone list.
class SyncTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        ojson time = knobJson("Time", 0, 1, "ValToStr_025", 1, 2000, 400);
        time["SyncDefault"] = "7";
        ojson feedback = knobJson("Feedback", 1, 1, "ValToStr_163", 0, 100, 35);
        ojson side = knobJson("Side", 2, 2, "ValToStr_036", 0, 3, 0);
        ojson sync = knobJson("Sync", 3, 3, "ValToStr_000", 0, 1, 0);
        sync["Sync"] = "0";
        ojson plainSwitch = knobJson("Trails", 4, 3, "ValToStr_000", 0, 1, 1);
        ojson wild = knobJson("Wild", 5, 3, "ValToStr_000", 0, 1, 0);
        wild["Sync"] = "40"; // points outside the model
        ojson heads = knobJson("Heads", 6, 2, "ValToStr_149", 1, 3, 1);
        ojson band = knobJson("Band", 7, 4, "ValToStr_101", -12, 12, 0);
        ojson slider = knobJson("Depth", 8, 5, "", 0, 99.7, 10.9);
        ojson halves = knobJson("Halves", 9, 2, "", 0, 3, 0);
        halves["Step"] = "0.5";
        ojson delay = modelJson("Delay", "DLY", kDelay,
                                ojson::array({time, feedback, side, sync, plainSwitch, wild, heads, band, slider, halves}));
        ojson lone = modelJson("Lone", "DLY", kLone, knobJson("Level", 0, 3, "ValToStr_000", 0, 1, 0));
        ojson mic = knobJson("Mic", 0, 2, "ValToStr_153", 0, 3, 0);
        ojson cab = modelJson("4x12", "CAB", kCab, ojson::array({mic}));
        ojson cats = ojson::array({categoryJson("DLY", 0, ojson::array({delay, lone}))});
        for (int i = 1; i < 6; ++i)
            cats.push_back(categoryJson(("C" + std::to_string(i)).c_str(), i, ojson::array()));
        cats.push_back(categoryJson("CAB", 6, ojson::array({cab})));
        ASSERT_TRUE(center().loadCatalogueText(catalogueText(cats), everythingRules()).ok);
        drainEvents();
        patch = std::make_shared<FakePatch>();
        patch->sequence = {0, 1};
        patch->slots = {{0, {0, kDelay}}, {1, {6, kCab}}};
        VXModelManagerCenter::setPatchAccess(patch);
    }

    std::shared_ptr<VXModel> delay() { return center().getModel(0, kDelay); }
    std::shared_ptr<VXKnobModel> knob(int position) { return delay()->knobs.at(position); }

    std::shared_ptr<FakePatch> patch;
};

void expectOwnDefinition(const VXKnobModel& time)
{
    EXPECT_EQ(time.codeing, QStringLiteral("ValToStr_025"));
    EXPECT_EQ(time.displayMin, 1);
    EXPECT_EQ(time.displayMax, 2000);
    EXPECT_EQ(time.step, 1);
    EXPECT_EQ(time.defaultValue, 400);
}

TEST_F(SyncTest, SwitchingOnGivesTheTempoNoteDefinitionAndOffBringsBackTheOwn)
{
    EventCounter<VXKnobEvent> knobEvents;
    center().changeSyncModelWithSyncIndex(delay(), 3, true);
    const auto time = knob(0);
    EXPECT_EQ(time->codeing, QStringLiteral("0x99999999"));
    EXPECT_EQ(time->displayMin, 0);
    EXPECT_EQ(time->displayMax, 10);
    EXPECT_EQ(time->step, 1);
    EXPECT_EQ(time->defaultValue, 7);
    ASSERT_EQ(patch->writes.size(), 1u);
    EXPECT_EQ(patch->writes[0].kind, QStringLiteral("store"));
    EXPECT_EQ(patch->writes[0].category, 0);
    EXPECT_EQ(patch->writes[0].code, kDelay);
    EXPECT_EQ(patch->writes[0].id, 0);
    EXPECT_EQ(patch->writes[0].value, 7);
    drainEvents();
    EXPECT_EQ(knobEvents.count, 1);

    // While on, Time shows note values over 0..10 and the knob moves in whole steps.
    patch->values[{0, 0, 0}] = 4;
    const VXKnobControl on = delay()->getKnobWidgets(0).at(0);
    EXPECT_EQ(on.displayType, 2);
    EXPECT_EQ(VXModelManagerCenter::getControlsConversionValue(on.codeing, 0), QStringLiteral("1/1"));
    EXPECT_EQ(VXModelManagerCenter::getControlsConversionValue(on.codeing, 10), QStringLiteral("1/16"));

    center().changeSyncModelWithSyncIndex(delay(), 3, false);
    expectOwnDefinition(*time);
    ASSERT_EQ(patch->writes.size(), 2u);
    EXPECT_EQ(patch->writes[1].value, 400);
    EXPECT_EQ(delay()->getKnobWidgets(0).at(0).displayType, 1);
}

TEST_F(SyncTest, SwitchesThatDriveNothingChangeNothing)
{
    EventCounter<VXKnobEvent> knobEvents;
    for (int position : {4, 5, 1, -1, 99}) {
        center().changeSyncModelWithSyncIndex(delay(), position, true);
        center().machineChangeSyncModelWithSyncIndex(0, position, true, true);
    }
    center().changeSyncModelWithSyncIndex(nullptr, 3, true);
    expectOwnDefinition(*knob(0));
    EXPECT_TRUE(patch->writes.empty());
    drainEvents();
    EXPECT_EQ(knobEvents.count, 0);
}

TEST_F(SyncTest, ProcessorReportedSwitchStoresOnlyWhenAsked)
{
    EventCounter<VXKnobEvent> knobEvents;
    center().machineChangeSyncModelWithSyncIndex(0, 3, true, false);
    EXPECT_EQ(knob(0)->codeing, QStringLiteral("0x99999999"));
    EXPECT_TRUE(patch->writes.empty());
    center().machineChangeSyncModelWithSyncIndex(0, 3, false, true);
    expectOwnDefinition(*knob(0));
    ASSERT_EQ(patch->writes.size(), 1u);
    EXPECT_EQ(patch->writes[0].kind, QStringLiteral("storeSlot"));
    EXPECT_EQ(patch->writes[0].slot, 0);
    EXPECT_EQ(patch->writes[0].value, 400);
    // A slot whose model the catalogue lacks does nothing.
    patch->slots[0] = {0, 12345};
    center().machineChangeSyncModelWithSyncIndex(0, 3, true, true);
    expectOwnDefinition(*knob(0));
    drainEvents();
    EXPECT_EQ(knobEvents.count, 0);
}

TEST_F(SyncTest, ModelOfNoCategorySwitchesWithoutStoring)
{
    auto model = std::make_shared<VXModel>(*delay());
    model->code = 777; // a copy the catalogue does not hold
    center().changeSyncModelWithSyncIndex(model, 3, true);
    EXPECT_EQ(model->knobs.at(0)->codeing, QStringLiteral("0x99999999"));
    EXPECT_TRUE(patch->writes.empty());
}

TEST_F(SyncTest, ChangeCallbacksWriteTheValueAndSwitchDefinitions)
{
    knob(1)->onChange(55.5);
    knob(3)->onChange(true);
    ASSERT_EQ(patch->writes.size(), 3u);
    EXPECT_EQ(patch->writes[0].kind, QStringLiteral("write"));
    EXPECT_EQ(patch->writes[0].id, 1);
    EXPECT_EQ(patch->writes[0].value, 55.5);
    EXPECT_EQ(patch->writes[1].kind, QStringLiteral("write"));
    EXPECT_EQ(patch->writes[1].id, 3);
    EXPECT_EQ(patch->writes[1].value, 1.0);
    EXPECT_EQ(patch->writes[2].kind, QStringLiteral("store"));
    EXPECT_EQ(knob(0)->codeing, QStringLiteral("0x99999999"));
    knob(3)->onChange(false);
    expectOwnDefinition(*knob(0));

    const auto lone = center().getModel(0, kLone)->knobs.at(0);
    patch->writes.clear();
    lone->onChange(true);
    lone->onChange(false);
    lone->onChange(0.25);
    ASSERT_EQ(patch->writes.size(), 3u);
    EXPECT_EQ(patch->writes[0].value, 1.0);
    EXPECT_EQ(patch->writes[1].value, 0.0);
    EXPECT_EQ(patch->writes[2].value, 0.25);

    // Without a current patch the callbacks write nothing and do not fail.
    VXModelManagerCenter::setPatchAccess(nullptr);
    knob(3)->onChange(true);
    lone->onChange(true);
    EXPECT_EQ(knob(0)->codeing, QStringLiteral("0x99999999"));
}

TEST_F(SyncTest, DropDownListsItsRangeAndWritesTheChosenPosition)
{
    patch->values[{0, 0, 2}] = 2;
    const VXKnobControl side = delay()->getKnobWidgets(0).at(2);
    EXPECT_EQ(side.kind, VXKnobControl::Kind::dropDown);
    EXPECT_EQ(side.items, QStringList({"None", "Left", "Right", "Both"}));
    EXPECT_EQ(side.selectedText, QStringLiteral("Right"));
    EXPECT_EQ(side.buttonPicture, QStringLiteral("assets/image/Edit-ParaEdit/edit_para_icon_category.png"));
    EXPECT_TRUE(side.cabinetPicture.isEmpty());
    EventCounter<VXKnobEvent> knobEvents;
    side.chooseText(QStringLiteral("Right"));
    side.chooseText(QStringLiteral("Both"));
    ASSERT_EQ(patch->writes.size(), 2u);
    EXPECT_EQ(patch->writes[0].id, 2);
    EXPECT_EQ(patch->writes[0].value, 2);
    EXPECT_EQ(patch->writes[1].value, 3);
    drainEvents();
    EXPECT_EQ(knobEvents.count, 2);

    const VXKnobControl heads = delay()->getKnobWidgets(0).at(6);
    EXPECT_EQ(heads.items, QStringList({"2", "3", "4"})); // values 1, 2 and 3 of the list "1".."5"

    // A plain list counts whole values from its minimum and writes the chosen value rounded to
    // the step's decimals.
    const VXKnobControl halves = delay()->getKnobWidgets(0).at(9);
    EXPECT_EQ(halves.items, QStringList({"0.0", "1.0", "2.0", "3.0"}));
    patch->writes.clear();
    halves.chooseText(QStringLiteral("2.26"));
    ASSERT_EQ(patch->writes.size(), 1u);
    EXPECT_DOUBLE_EQ(patch->writes[0].value, 2.3);
}

TEST_F(SyncTest, CabinetChoiceFiresTheKnobEventBeforeAndAfterTheWrite)
{
    const VXKnobControl mic = center().getModel(6, kCab)->getKnobWidgets(1).at(0);
    EXPECT_EQ(mic.cabinetPicture, QStringLiteral("assets/image/Edit-ParaEdit/cab/dyn 421.png"));
    EventCounter<VXKnobEvent> knobEvents;
    mic.chooseText(QStringLiteral("Con 87"));
    drainEvents();
    EXPECT_EQ(knobEvents.count, 2);
    ASSERT_EQ(patch->writes.size(), 1u);
    EXPECT_EQ(patch->writes[0].value, 2);
}

TEST_F(SyncTest, SwitchIsOnOnlyForAWholeOne)
{
    const struct {
        double value;
        bool on;
    } cases[] = {{1.0, true}, {1.5, true}, {0.99, false}, {0.0, false}, {2.0, false}, {-1.0, false}};
    for (const auto& c : cases) {
        patch->values[{0, 0, 3}] = c.value;
        const VXKnobControl sync = delay()->getKnobWidgets(0).at(3);
        EXPECT_EQ(sync.kind, VXKnobControl::Kind::switchButton);
        EXPECT_EQ(sync.switchOn, c.on) << c.value;
        EXPECT_EQ(sync.onPicture, QStringLiteral("assets/image/Switch/edit_btn_para_on_dly.png"));
        EXPECT_EQ(sync.offPicture, QStringLiteral("assets/image/Switch/edit_btn_para_off.png"));
    }
}

TEST_F(SyncTest, ValuesAndLabelColourComeFromThePatch)
{
    patch->values[{2, 0, 1}] = 42;
    patch->scene = 2;
    patch->follow[{2, 0 * 25 + 1}] = false;
    const VXKnobControl feedback = delay()->getKnobWidgets(0).at(1);
    EXPECT_EQ(feedback.value, 42);
    EXPECT_FALSE(feedback.labelInCategoryColour);
    EXPECT_EQ(feedback.categoryName, QStringLiteral("DLY"));
    EXPECT_EQ(feedback.kind, VXKnobControl::Kind::rotaryKnob);

    // A model code the slot does not hold, or no patch at all: the catalogue default in colour.
    const VXKnobControl other = knob(1)->getKnobWidget(0, 4242);
    EXPECT_EQ(other.value, 35);
    EXPECT_TRUE(other.labelInCategoryColour);
    VXModelManagerCenter::setPatchAccess(nullptr);
    const VXKnobControl none = delay()->getKnobWidgets(0).at(1);
    EXPECT_EQ(none.value, 35);
    EXPECT_TRUE(none.labelInCategoryColour);
}

TEST_F(SyncTest, SlidersCallTheParameterDirectly)
{
    patch->values[{0, 0, 8}] = 12.7;
    const auto controls = delay()->getKnobWidgets(0);
    const VXKnobControl band = controls.at(7);
    const VXKnobControl slider = controls.at(8);
    EXPECT_EQ(band.kind, VXKnobControl::Kind::eqBandSlider);
    EXPECT_EQ(slider.kind, VXKnobControl::Kind::slider);
    EXPECT_EQ(slider.sliderMax, 99);
    EXPECT_EQ(slider.sliderValue, 12);
    EventCounter<VXKnobEvent> knobEvents;
    band.changeValue(-3.5);
    slider.changeValue(20);
    ASSERT_EQ(patch->writes.size(), 2u);
    EXPECT_EQ(patch->writes[0].value, -3.5);
    EXPECT_EQ(patch->writes[1].value, 20);
    drainEvents();
    EXPECT_EQ(knobEvents.count, 0);

    const VXKnobControl feedback = controls.at(1);
    feedback.changeValue(61);
    drainEvents();
    EXPECT_EQ(knobEvents.count, 1);
}

TEST_F(SyncTest, ControlsWriteToTheSlotTheyWereBuiltForWhateverSlotIsSelected)
{
    // The quick-knob tab shows the delay of slot 5 while another slot is selected.
    patch->sequence = {0, 1, 2, 3, 4, 5};
    patch->slots[5] = {0, kDelay};
    const auto controls = delay()->getKnobWidgets(5);
    controls.at(1).changeValue(61);                 // rotary knob
    controls.at(8).changeValue(20);                 // slider
    controls.at(2).chooseText(QStringLiteral("Both")); // drop-down
    controls.at(3).changeSwitch(true);              // the Sync switch: Time takes its tempo-note default
    ASSERT_EQ(patch->writes.size(), 5u);
    const std::vector<std::tuple<QString, int, int, double>> expected = {
        {"writeSlot", 5, 1, 61}, {"writeSlot", 5, 8, 20}, {"writeSlot", 5, 2, 3}, {"writeSlot", 5, 3, 1.0},
        {"storeSlot", 5, 0, 7}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& w = patch->writes[i];
        EXPECT_EQ(std::make_tuple(w.kind, w.slot, w.id, w.value), expected[i]) << i;
    }
    // The loader's own callback still means the selected slot.
    patch->writes.clear();
    knob(1)->onChange(5.0);
    ASSERT_EQ(patch->writes.size(), 1u);
    EXPECT_EQ(patch->writes[0].kind, QStringLiteral("write"));
}

TEST_F(SyncTest, ADefinitionChangeIsAnnouncedWithItsModelAndPosition)
{
    QSignalSpy changed(&center(), &VXModelManagerCenter::knobDefinitionChanged);
    center().changeSyncModelWithSyncIndex(delay(), 3, true);
    center().changeSyncModelWithSyncIndex(delay(), 3, true); // already the tempo-note definition
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 0);
    EXPECT_EQ(changed[0][1].toLongLong(), kDelay);
    EXPECT_EQ(changed[0][2].toInt(), 0); // Time, the parameter the switch drives
    center().machineChangeSyncModelWithSyncIndex(0, 3, false, false);
    center().restoreSyncTargets(0, kDelay); // already its own definition
    EXPECT_EQ(changed.size(), 2);
    center().changeSyncModelWithSyncIndex(delay(), 4, true); // a switch that drives nothing
    EXPECT_EQ(changed.size(), 2);
}

// The patch record reaches the catalogue through its links.
TEST_F(SyncTest, PatchRecordLinksAnswerFromTheCatalogue)
{
    VXModelManagerCenter::installPatchRecordLinks();
    const auto& links = VXPresetLinks::catalogue();
    const auto switches = links.syncSwitches(0, kDelay);
    ASSERT_TRUE(switches);
    // Sync (position 3) drives Time; Wild (position 5) points outside but is still a sync switch.
    ASSERT_EQ(switches->size(), 2);
    EXPECT_EQ(switches->at(0).position, 3);
    EXPECT_EQ(switches->at(0).id, 3);
    EXPECT_EQ(switches->at(1).position, 5);
    EXPECT_FALSE(links.syncSwitches(0, 999));
    EXPECT_EQ(links.knobIndexWithId(0, kDelay, 6), 6);
    EXPECT_EQ(links.knobIndexWithId(0, kDelay, 24), -1);
    EXPECT_FALSE(links.knobIndexWithId(3, kDelay, 0));
    QList<VXToneCatch> slots = {VXToneCatch(QStringLiteral("a"))};
    slots[0].state = 1;
    center().setToneCatchList(slots);
    EXPECT_EQ(links.toneCatchState(0), 1);
    EXPECT_FALSE(links.toneCatchState(1));
    EXPECT_FALSE(links.toneCatchState(-1));
    VXPresetLinks::reset();
}

TEST(KnobDisplayType, ShortWholeStepRangesAndNotesMoveInSteps)
{
    const struct {
        double lo, hi, step;
        const char* code;
        int type, expected;
    } cases[] = {
        {0, 10, 1, "", 1, 2},       {0, 12, 1, "", 0, 2},      {0, 100, 1, "", 1, 1},  {0, 10, 0.5, "", 1, 1},
        {0, 12.5, 1, "", 7, 7},     {0, 1000, 0.1, "0x99999999", 1, 2},                {-6, 6, 2, "", -1, 2},
    };
    for (const auto& c : cases) {
        VXKnobModel k;
        k.displayMin = c.lo;
        k.displayMax = c.hi;
        k.step = c.step;
        k.codeing = QString::fromLatin1(c.code);
        EXPECT_EQ(k.getTpye(c.type), c.expected) << c.lo << ".." << c.hi << " step " << c.step;
    }
}

} // namespace
