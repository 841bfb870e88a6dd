// Synchronised definitions and the controls of a slot: the catalogue stays as loaded; a switch of
// a model gives another parameter its tempo-note definition in the slot that holds it, and the
// controls the knob factory hands to the UI kit edit the slot they were built for.
#include "CatalogueTestSupport.h"

#include "model/VXCaptureList.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLinks.h"
#include "usb_tools/VXMIDIMessage.h"
#include "usb_tools/VXReplyRouter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace vxtest;

constexpr qint64 kDelay = 0x0C000001;
constexpr qint64 kCab = 0x09000001;
constexpr qint64 kLone = 0x0C000002;
constexpr qint64 kShuffled = 0x0C000003; // parameter ids that are not their positions
constexpr int P = 25;

// Category 0 "DLY": a delay whose Sync switch (position 3) drives Time (position 0).
// Category 6 "CAB": a cabinet with a microphone list.
// "Shuffled" (category 0): Time is id 4 at position 0, its Sync switch id 6 at position 1 (driving
// position 0), Mix id 1 at position 2.
// The current patch: slot 0 holds the delay, slot 1 the cabinet, slot 5 the delay again; slots 2
// and 6 hold "Shuffled".
class SyncTest : public ::testing::Test {
protected:
    struct Write {
        int slot;
        int id;
        double value;
        bool operator==(const Write&) const = default;
    };

    void SetUp() override
    {
        VXAppModelOptions options;
        options.transport = [this](uint32_t address, const std::optional<VXPayloadMap>& payload, int) {
            if (address == 0x1040003 && payload) {
                const auto bytes = VXMessageManager::instance().makeDataList(*payload).value_or(VXByteList());
                float v = 0;
                std::memcpy(&v, bytes.data() + 4, 4);
                writes.push_back({bytes[0] | bytes[1] << 8, bytes[2] | bytes[3] << 8, v});
            }
            return true;
        };
        root = std::make_unique<VXAppModel>(std::move(options));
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
        ojson shuffledTime = knobJson("Time", 4, 1, "ValToStr_025", 1, 2000, 400);
        shuffledTime["SyncDefault"] = "7";
        ojson shuffledSync = knobJson("Sync", 6, 3, "ValToStr_000", 0, 1, 0);
        shuffledSync["Sync"] = "0";
        ojson shuffledMix = knobJson("Mix", 1, 1, "ValToStr_163", 0, 100, 50);
        ojson shuffled = modelJson("Shuffled", "DLY", kShuffled, ojson::array({shuffledTime, shuffledSync, shuffledMix}));
        ojson mic = knobJson("Mic", 0, 2, "ValToStr_153", 0, 3, 0);
        ojson cab = modelJson("4x12", "CAB", kCab, ojson::array({mic}));
        ojson cats = ojson::array({categoryJson("DLY", 0, ojson::array({delay, lone, shuffled}))});
        for (int i = 1; i < 6; ++i)
            cats.push_back(categoryJson(("C" + std::to_string(i)).c_str(), i, ojson::array()));
        cats.push_back(categoryJson("CAB", 6, ojson::array({cab})));
        ASSERT_TRUE(center().loadCatalogueText(catalogueText(cats), everythingRules()).ok);
        drainEvents();

        patch = std::make_shared<VXModelPreset>();
        patch->init();
        patch->initSubData();
        for (int k = 0; k < 12; ++k) {
            patch->slot.seq[k] = k;
            patch->slot.mod[k] = 3;
            patch->slot.alg[k] = 0x300 + k; // unknown to the catalogue
            patch->scene.follow.sta[k] = 255;
            for (int q = 0; q < P; ++q)
                patch->scene.follow.para[k * P + q] = 255;
        }
        patch->scene.empty[0] = 1;
        patch->slot.mod[0] = 0;
        patch->slot.alg[0] = int(kDelay);
        patch->slot.mod[1] = 6;
        patch->slot.alg[1] = int(kCab);
        patch->slot.mod[5] = 0;
        patch->slot.alg[5] = int(kDelay);
        for (int slot : {0, 5}) {
            value(slot, 0) = 400;
            value(slot, 1) = 35;
        }
        for (int slot : {2, 6}) {
            patch->slot.mod[slot] = 0;
            patch->slot.alg[slot] = int(kShuffled);
            value(slot, 4) = 400;
        }
        c().setCurretPreset(patch);
    }
    void TearDown() override
    {
        drainEvents();
        root.reset();
    }

    VXModelManagerCenter& center() { return root->catalogue(); }
    VXModelPresetControl& c() { return root->currentPatch(); }
    double& value(int slot, int id, int scene = 0)
    {
        return patch->scene.effectSlotAlgroParam[scene * 12 * P + slot * P + id];
    }
    std::shared_ptr<VXModel> delay() { return center().getModel(0, kDelay); }
    std::shared_ptr<const VXKnobModel> shownKnob(int slot, int position) { return c().slotModel(slot)->knobs.at(position); }
    QList<VXKnobControl> controls(int slot) { return c().knobControls(slot); }

    std::unique_ptr<VXAppModel> root;
    std::shared_ptr<VXModelPreset> patch;
    std::vector<Write> writes;
};

void expectOwnDefinition(const VXKnobModel& time)
{
    EXPECT_EQ(time.codeing, QStringLiteral("ValToStr_025"));
    EXPECT_EQ(time.displayMin, 1);
    EXPECT_EQ(time.displayMax, 2000);
    EXPECT_EQ(time.step, 1);
    EXPECT_EQ(time.defaultValue, 400);
}

void expectNoteDefinition(const VXKnobModel& time)
{
    EXPECT_EQ(time.codeing, QStringLiteral("0x99999999"));
    EXPECT_EQ(time.displayMin, 0);
    EXPECT_EQ(time.displayMax, 10);
    EXPECT_EQ(time.step, 1);
    EXPECT_EQ(time.defaultValue, 7);
}

TEST_F(SyncTest, SwitchingOnGivesTheSlotTheTempoNoteDefinitionAndOffBringsBackTheOwn)
{
    QSignalSpy definitions(&c(), &VXModelPresetControl::slotDefinitionChanged);
    controls(0).at(3).changeSwitch(true);
    // The switch is written; Time takes its tempo-note default, stored without a message.
    EXPECT_EQ(writes, (std::vector<Write> {{0, 3, 1.0}}));
    EXPECT_EQ(value(0, 0), 7);
    expectNoteDefinition(*shownKnob(0, 0));
    ASSERT_EQ(definitions.count(), 1);
    EXPECT_EQ(definitions.at(0).at(0).toInt(), 0);

    // While on, Time shows note values over 0..10 and the knob moves in whole steps.
    const VXKnobControl on = controls(0).at(0);
    EXPECT_EQ(on.displayType, 2);
    EXPECT_EQ(VXModelManagerCenter::getControlsConversionValue(on.codeing, 0), QStringLiteral("1/1"));
    EXPECT_EQ(VXModelManagerCenter::getControlsConversionValue(on.codeing, 10), QStringLiteral("1/16"));

    controls(0).at(3).changeSwitch(false);
    expectOwnDefinition(*shownKnob(0, 0));
    EXPECT_EQ(value(0, 0), 400);
    EXPECT_EQ(controls(0).at(0).displayType, 1);
    EXPECT_EQ(definitions.count(), 2);
    // The catalogue's own definition never changed.
    expectOwnDefinition(*delay()->knobs.at(0));
}

TEST_F(SyncTest, TwoSlotsOfOneModelShowTheirOwnDefinitions)
{
    controls(0).at(3).changeSwitch(true);
    expectNoteDefinition(*shownKnob(0, 0));
    expectOwnDefinition(*shownKnob(5, 0));
    EXPECT_EQ(value(5, 0), 400);
    controls(5).at(3).changeSwitch(true);
    controls(0).at(3).changeSwitch(false);
    expectOwnDefinition(*shownKnob(0, 0));
    expectNoteDefinition(*shownKnob(5, 0));
    expectOwnDefinition(*delay()->knobs.at(0));
}

// The switch and the parameter it drives are found by their ids: read at its position (1), the
// switch of slot 2 would be Mix's value (0, off) and that of slot 6 Mix's value (1, on), and each
// slot would show the other's definition.
TEST_F(SyncTest, ASwitchWhoseIdIsNotItsPositionDrivesItsSlotByIds)
{
    value(2, 6) = 1; // slot 2: switch on, Mix 0
    value(2, 1) = 0;
    value(6, 6) = 0; // slot 6: switch off, Mix 1
    value(6, 1) = 1;
    expectNoteDefinition(*shownKnob(2, 0));
    expectOwnDefinition(*shownKnob(6, 0));
    EXPECT_EQ(controls(2).at(0).displayType, 2);
    EXPECT_EQ(controls(6).at(0).displayType, 1);
    EXPECT_EQ(controls(2).at(1).id, 6);
    EXPECT_TRUE(controls(2).at(1).switchOn);
    EXPECT_FALSE(controls(6).at(1).switchOn);

    // The user turns slot 6's switch on: the switch's id is written, and Time (id 4) takes its
    // tempo-note default; position 0 of the slot (another parameter's number) keeps its value.
    const double atPosition0 = value(6, 0);
    controls(6).at(1).changeSwitch(true);
    EXPECT_EQ(writes, (std::vector<Write> {{6, 6, 1.0}}));
    EXPECT_EQ(value(6, 4), 7);
    EXPECT_EQ(value(6, 0), atPosition0);
    expectNoteDefinition(*shownKnob(6, 0));

    // The processor turns slot 2's switch off (0x1040003 [slot 2][id 6][0.0]): Time gets its own
    // definition and default back under its id.
    root->router().analysisData(0x1040003, VXByteList {2, 0, 6, 0, 0, 0, 0, 0});
    expectOwnDefinition(*shownKnob(2, 0));
    EXPECT_EQ(value(2, 4), 400);
    expectNoteDefinition(*shownKnob(6, 0));
    const auto shuffled = center().getModel(0, kShuffled);
    ASSERT_TRUE(shuffled);
    expectOwnDefinition(*shuffled->knobs.at(0)); // the catalogue is as loaded
}

TEST_F(SyncTest, TheDefinitionFollowsTheSwitchOfTheSceneShown)
{
    // Scene 2 has its own values: its switch is on while scene 0's is off.
    patch->scene.empty[2] = 1;
    patch->scene.follow.para[0 * P + 3] = 255 & ~(1 << 2);
    value(0, 3, 2) = 1;
    expectOwnDefinition(*shownKnob(0, 0));
    c().setCurretScene(2);
    expectNoteDefinition(*shownKnob(0, 0));
}

TEST_F(SyncTest, SwitchesThatDriveNothingChangeNothing)
{
    QSignalSpy definitions(&c(), &VXModelPresetControl::slotDefinitionChanged);
    controls(0).at(4).changeSwitch(false); // Trails drives nothing
    controls(0).at(5).changeSwitch(true);  // Wild points outside the model
    EXPECT_EQ(writes, (std::vector<Write> {{0, 4, 0.0}, {0, 5, 1.0}}));
    expectOwnDefinition(*shownKnob(0, 0));
    EXPECT_EQ(value(0, 0), 400);
    EXPECT_EQ(definitions.count(), 0);
    // A switch of a slot whose model the catalogue lacks, and a parameter that is no switch.
    c().searchSync(7, 3, 1.0, true);
    c().searchSync(0, 1, 1.0, true);
    EXPECT_EQ(definitions.count(), 0);
}

TEST_F(SyncTest, AProcessorReportedSwitchStoresTheDrivenDefaultAndItsEchoChangesNothing)
{
    QSignalSpy definitions(&c(), &VXModelPresetControl::slotDefinitionChanged);
    QSignalSpy parameters(&c(), &VXModelPresetControl::parameterChanged);
    // 0x1040003 [slot 0][id 3][1.0]: the switch turned on the processor.
    const VXByteList report = {0, 0, 3, 0, 0, 0, 0x80, 0x3F};
    root->router().analysisData(0x1040003, report);
    EXPECT_EQ(value(0, 3), 1.0);
    EXPECT_EQ(value(0, 0), 7);
    expectNoteDefinition(*shownKnob(0, 0));
    EXPECT_EQ(definitions.count(), 1);
    EXPECT_GE(parameters.count(), 1);
    EXPECT_TRUE(writes.empty()); // reports are never written back
    // The same report again (an echo): nothing stored, nothing announced.
    value(0, 0) = 3; // the user has set Time since
    definitions.clear();
    parameters.clear();
    root->router().analysisData(0x1040003, report);
    EXPECT_EQ(value(0, 0), 3);
    EXPECT_EQ(definitions.count(), 0);
    EXPECT_EQ(parameters.count(), 0);
}

TEST_F(SyncTest, DropDownListsItsRangeAndWritesTheChosenPosition)
{
    value(0, 2) = 2;
    const VXKnobControl side = controls(0).at(2);
    EXPECT_EQ(side.kind, VXKnobControl::Kind::dropDown);
    EXPECT_EQ(side.items, QStringList({"None", "Left", "Right", "Both"}));
    EXPECT_EQ(side.selectedText, QStringLiteral("Right"));
    EXPECT_EQ(side.buttonPicture, QStringLiteral("assets/image/Edit-ParaEdit/edit_para_icon_category.png"));
    EXPECT_TRUE(side.cabinetPicture.isEmpty());
    side.chooseText(QStringLiteral("Right"));
    side.chooseText(QStringLiteral("Both"));
    EXPECT_EQ(writes, (std::vector<Write> {{0, 2, 2}, {0, 2, 3}}));

    const VXKnobControl heads = controls(0).at(6);
    EXPECT_EQ(heads.items, QStringList({"2", "3", "4"})); // values 1, 2 and 3 of the list "1".."5"

    // A plain list counts whole values from its minimum and writes the chosen value rounded to
    // the step's decimals.
    const VXKnobControl halves = controls(0).at(9);
    EXPECT_EQ(halves.items, QStringList({"0.0", "1.0", "2.0", "3.0"}));
    writes.clear();
    halves.chooseText(QStringLiteral("2.26"));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_NEAR(writes[0].value, 2.3, 1e-6);
}

TEST_F(SyncTest, TheCabinetListShowsThePictureOfItsChoiceAndWritesIt)
{
    const VXKnobControl mic = controls(1).at(0);
    EXPECT_EQ(mic.cabinetPicture, QStringLiteral("assets/image/Edit-ParaEdit/cab/dyn 421.png"));
    mic.chooseText(QStringLiteral("Con 87"));
    EXPECT_EQ(writes, (std::vector<Write> {{1, 0, 2}}));
    EXPECT_EQ(controls(1).at(0).cabinetPicture, QStringLiteral("assets/image/Edit-ParaEdit/cab/con 87.png"));
}

TEST_F(SyncTest, SwitchIsOnOnlyForAWholeOne)
{
    const struct {
        double value;
        bool on;
    } cases[] = {{1.0, true}, {1.5, true}, {0.99, false}, {0.0, false}, {2.0, false}, {-1.0, false}};
    for (const auto& c : cases) {
        value(0, 3) = c.value;
        const VXKnobControl sync = controls(0).at(3);
        EXPECT_EQ(sync.kind, VXKnobControl::Kind::switchButton);
        EXPECT_EQ(sync.switchOn, c.on) << c.value;
        EXPECT_EQ(sync.onPicture, QStringLiteral("assets/image/Switch/edit_btn_para_on_dly.png"));
        EXPECT_EQ(sync.offPicture, QStringLiteral("assets/image/Switch/edit_btn_para_off.png"));
    }
}

TEST_F(SyncTest, ValuesAndLabelColourComeFromTheSceneShown)
{
    patch->scene.empty[2] = 1;
    patch->scene.follow.para[0 * P + 1] = 255 & ~(1 << 2);
    value(0, 1, 2) = 42;
    c().setCurretScene(2);
    const VXKnobControl feedback = controls(0).at(1);
    EXPECT_EQ(feedback.value, 42);
    EXPECT_FALSE(feedback.labelInCategoryColour);
    EXPECT_EQ(feedback.categoryName, QStringLiteral("DLY"));
    EXPECT_EQ(feedback.kind, VXKnobControl::Kind::rotaryKnob);
    // A parameter that follows scene 0 shows scene 0's value in the category colour.
    const VXKnobControl time = controls(0).at(0);
    EXPECT_EQ(time.value, 400);
    EXPECT_TRUE(time.labelInCategoryColour);
    // No patch, or a slot without a known model: no controls.
    EXPECT_TRUE(controls(7).isEmpty());
    c().setCurretPreset(nullptr);
    EXPECT_TRUE(controls(0).isEmpty());
}

TEST_F(SyncTest, SlidersWriteTheirValue)
{
    value(0, 8) = 12.7;
    const auto list = controls(0);
    const VXKnobControl band = list.at(7);
    const VXKnobControl slider = list.at(8);
    EXPECT_EQ(band.kind, VXKnobControl::Kind::eqBandSlider);
    EXPECT_EQ(slider.kind, VXKnobControl::Kind::slider);
    EXPECT_EQ(slider.sliderMax, 99);
    EXPECT_EQ(slider.sliderValue, 12);
    band.changeValue(-3.5);
    slider.changeValue(20);
    EXPECT_EQ(writes, (std::vector<Write> {{0, 7, -3.5}, {0, 8, 20}}));
}

TEST_F(SyncTest, ControlsWriteToTheSlotTheyWereBuiltForWhateverSlotIsSelected)
{
    // The quick-knob tab shows the delay of slot 5 while another slot is selected.
    c().setSelectModelIndex(2);
    const auto list = controls(5);
    list.at(1).changeValue(61);                     // rotary knob
    list.at(8).changeValue(20);                     // slider
    list.at(2).chooseText(QStringLiteral("Both"));  // drop-down
    list.at(3).changeSwitch(true);                  // the Sync switch: Time takes its tempo-note default
    EXPECT_EQ(writes, (std::vector<Write> {{5, 1, 61}, {5, 8, 20}, {5, 2, 3}, {5, 3, 1.0}}));
    EXPECT_EQ(value(5, 0), 7);
    EXPECT_EQ(value(0, 0), 400);
}

TEST_F(SyncTest, AControlThatOutlivesItsServiceDoesNothing)
{
    const auto list = controls(0);
    root.reset();
    list.at(1).changeValue(61);
    list.at(3).changeSwitch(true);
    EXPECT_TRUE(writes.empty());
}

// The patch record reaches the catalogue through the root's links.
TEST_F(SyncTest, PatchRecordLinksAnswerFromTheCatalogueAndTheCaptureList)
{
    const auto& links = root->presetLinks();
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
    root->captures().setSlots(slots);
    EXPECT_EQ(links.toneCatchState(0), 1);
    EXPECT_FALSE(links.toneCatchState(1));
    EXPECT_FALSE(links.toneCatchState(-1));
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
