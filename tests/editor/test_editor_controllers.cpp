// The editor's controllers without windows: which models and categories the browser offers for a
// slot's processing time, the icon and label rules, the chain rows for split and mix addresses,
// the page's reactions to the current patch and the processor, the app-wide reactions, the tool
// bar's writes.
#include "EditorFixture.h"

#include "model/VXAppModel.h"
#include "model/VXUserIRList.h"

#include "Views/Editor/editor_page_controller.h"
#include "Views/Editor/model_select/model_select_controller.h"
#include "Views/Editor/scene_list/scene_list_controller.h"
#include "Views/Editor/tool_bar/edit_tool_bar_controller.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QSignalSpy>

#include <cmath>

namespace {

using Tap = VXModelSelectController::TapResult;

// Cost of the model at a zero-based position in the category's unfiltered list. Tests set slot
// times relative to this value, so none of them depends on the catalogue's actual figures.
int64_t cost(int category, int position)
{
    auto& center = VXAppModel::current().catalogue();
    return center.getAlgTime(center.getModels(category, QStringLiteral("All")).at(position));
}

// ---- availability --------------------------------------------------------------------------------

class BrowserTest : public EditorTest {
protected:
    // Opens the browser on slot 3 with no slot time answered yet. The patch and the selection have
    // to be in place before the browser is made, and the sent list is cleared last so that a test
    // sees only the messages its own steps cause.
    void SetUp() override
    {
        EditorTest::SetUp();
        patch = loadEditorPatch();
        c().setSelectModelIndex(3);
        browser = makeBrowser();
        browser->getModelSource();
        sent.clear();
    }
    // Builds a fresh browser on the shared controllers. A new one carries no slot time over from
    // an earlier step, which is why the availability table makes one for each row.
    std::unique_ptr<VXModelSelectController> makeBrowser()
    {
        return std::make_unique<VXModelSelectController>(c(), root->catalogue(), root->userIRs(), root->captures(),
                                                         root->preferences(), interactions);
    }
    // Plays the answer to a slot time request by calling the browser directly, past the router.
    // The slot number is a parameter so that a test can also answer for a slot that is not
    // selected.
    void answerTime(int slot, double time) { browser->onSlotTime(slot, time); }

    // Takes the model from the same unfiltered list of category 3 that cost(3, position) reads, so
    // a model and its cost at one position belong together.
    std::shared_ptr<VXModel> drive(int position) const
    {
        return VXAppModel::current().catalogue().getModels(3, QStringLiteral("All")).at(position);
    }

    std::shared_ptr<VXModelPreset> patch;
    std::unique_ptr<VXModelSelectController> browser;
};

// A model is offered while the slot's time is at least its cost, or while no usable time is known.
// Only a time for the slot now selected counts, and outside scene 0 the model is not offered at
// all.
TEST_F(BrowserTest, ModelAvailabilityFollowsTheSlotTimeOfTheSelectedSlotOnly)
{
    ASSERT_EQ(browser->slotId(), 3);
    const auto m = drive(2);
    const double c2 = double(cost(3, 2));
    // The rows that answer a time of 0 need a positive cost. With a cost of 0 the model would fit
    // anyway, and those rows would pass even if a foreign or outdated time were used.
    ASSERT_GT(c2, 0);
    struct Row {
        const char* what;
        std::function<void()> arrange;
        bool available;
    } rows[] = {
        {"no slot time yet", [] {}, true},
        {"time equal to the cost", [&] { answerTime(3, c2); }, true},
        {"time one below the cost", [&] { answerTime(3, c2 - 1); }, false},
        {"time not a number", [&] { answerTime(3, std::nan("")); }, true},
        {"a time of another slot is ignored", [&] { answerTime(5, 0); }, true},
        {"time of the previously selected slot after the selection moved",
         [&] {
             // A time of 0 makes slot 3 refuse the model, so the row can only expect true if the
             // move to slot 4 discards that time.
             answerTime(3, 0);
             c().setSelectModelIndex(4); // the browser follows the selection
         },
         true},
        {"scene 1", [&] { c().setCurretScene(1); }, false},
    };
    // Rows move the selection and the scene, so each one starts again from slot 3 and scene 0.
    // Both are put back before the new browser is made, because it opens on the current selection.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        c().setSelectModelIndex(3);
        c().setCurretScene(0);
        browser = makeBrowser();
        browser->getModelSource();
        row.arrange();
        EXPECT_EQ(browser->canTimeSelect(m), row.available);
    }
}

// A refusal for lack of time opens one prompt and writes nothing. The browser keeps the prompt's
// handle while it is open and gives it up when the prompt closes, and that lets the next refusal
// show a prompt again.
TEST_F(BrowserTest, AModelCostingOneMoreThanTheSlotTimeIsRefusedWithThePrompt)
{
    const auto m = drive(2);
    // One below the cost is the closest whole time that still refuses. Further down, a time equal
    // to the cost lets the same model through, so the two answers pin the limit from both sides.
    answerTime(3, double(cost(3, 2)) - 1);
    EXPECT_EQ(browser->tapModel(m), Tap::refused);
    const auto* caution = interactions.open(Shown::confirm);
    ASSERT_NE(caution, nullptr);
    EXPECT_EQ(caution->title, QStringLiteral("CAUTION"));
    EXPECT_EQ(caution->text,
              QStringLiteral("System's processing power is insufficient. Please try to reorganize your effect chain."));
    EXPECT_FALSE(caution->cancellable) << "only its OK closes it";
    EXPECT_EQ(browser->caution(), caution->handle);
    EXPECT_TRUE(sent.empty());
    // One at a time: refusals while it is open show nothing more; after it closed, the next does.
    EXPECT_EQ(browser->tapModel(m), Tap::refused);
    // The count covers every confirm shown so far, closed ones included. It stays at 1 after the
    // second refused tap and reaches 2 only after the first prompt was confirmed.
    EXPECT_EQ(interactions.all(Shown::confirm).size(), 1u);
    caution->confirm();
    EXPECT_EQ(browser->caution(), nullptr);
    EXPECT_EQ(browser->tapModel(m), Tap::refused);
    EXPECT_EQ(interactions.all(Shown::confirm).size(), 2u);

    answerTime(3, double(cost(3, 2)));
    EXPECT_EQ(browser->tapModel(m), Tap::chosen);
    // The three refused taps before this left the sent list empty, so the single message belongs
    // to the accepted tap.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 0x1040002u);
}

// IR (7) and capture (16) share one limit. With two slots already holding such a model, a slot of
// another category may not become one more, while a slot that is one of them may stay or change
// between the two. No slot time is answered here, so the costs play no part in the result.
TEST_F(BrowserTest, IrAndCaptureCategoriesWithTwoSuchSlots)
{
    // The loaded patch already has an IR model in slot 7. This report brings the count outside
    // slot 3 to two.
    reportSlotModel(5, 7, vxtest::firstModelOf(7)); // a second IR slot
    struct Row {
        int selectedCategory;
        int tapped;
        bool allowed;
    } rows[] = {{3, 7, false}, {3, 16, false}, {3, 4, true}, {7, 7, true}, {7, 16, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.selectedCategory << " -> " << row.tapped);
        // The report replaces what slot 3 holds, so each row starts from its own category whatever
        // the row before left there. The browser has to take the category from the report, since
        // nothing selects the slot again.
        reportSlotModel(3, row.selectedCategory, vxtest::firstModelOf(row.selectedCategory));
        EXPECT_EQ(browser->selectCategoryIndex(), row.selectedCategory) << "the browser follows the report";
        EXPECT_EQ(browser->canCategory(row.tapped), row.allowed);
    }
}

// A category is offered when its cheapest model fits, wherever that model stands in the list. Here
// the cheapest is the second one at 30: a time of 30 is enough, 29 is not, although the first
// model costs 40.
TEST_F(BrowserTest, CategoryAvailabilityByItsCheapestModel)
{
    auto& center = VXAppModel::current().catalogue();
    center.setAlgTimes(QStringLiteral("MOD"), {40, 30, 50});
    answerTime(3, 30);
    EXPECT_TRUE(browser->canCategory(9));
    answerTime(3, 29);
    EXPECT_FALSE(browser->canCategory(9));
    EXPECT_TRUE(browser->canCategory(-1)); // "NONE" always
    // The slot time is still 29 here. With no costs there is no cheapest model to compare it with,
    // and the expected answer is a refusal rather than a category without a limit.
    center.setAlgTimes(QStringLiteral("MOD"), {});
    EXPECT_FALSE(browser->canCategory(9)); // an empty cost list offers nothing
}

// The cost list can be longer than the list of models. A fitting cost past the last model must not
// be returned as a choice, because there is no model at that position.
TEST_F(BrowserTest, FirstFittingModelCountsOnlyPositionsThatHoldAModel)
{
    auto& center = VXAppModel::current().catalogue();
    const int models = int(center.getModels(11, QStringLiteral("All")).size());
    // Every real model costs 90 and the surplus entry 10. With a time of 50 only the surplus entry
    // would fit, so the search has to come back with nothing.
    QList<int> costs(models, 90);
    costs.append(10); // a cost beyond the category's models
    center.setAlgTimes(QStringLiteral("RVB"), costs);
    answerTime(3, 50);
    EXPECT_EQ(browser->getFirstCanSelectModel(11), nullptr);
    // The tap then takes the category's first model.
    answerTime(3, 100);
    // Now the third model costs 50 and the others still 90. With a time of 60 it is the first that
    // fits, so the search must pass over positions 0 and 1 and return position 2.
    costs[2] = 50;
    center.setAlgTimes(QStringLiteral("RVB"), costs);
    answerTime(3, 60);
    ASSERT_NE(browser->getFirstCanSelectModel(11), nullptr);
    EXPECT_EQ(browser->getFirstCanSelectModel(11)->code, center.getModels(11, QStringLiteral("All")).at(2)->code);
}

// Chain positions and slot numbers differ as soon as the chain order is changed. The tap has to
// switch on the slot that stands at the selected position, in all scenes, and leave the state
// stored under the position's own index alone.
TEST_F(BrowserTest, CategoryTapSwitchesOnTheSlotNumberAtThePositionInEveryScene)
{
    // A patch arrives whose chain order is reversed (position 3 holds slot 8) and whose slots are
    // all off: the browser shows position 3 anew.
    patch = std::make_shared<VXModelPreset>(*patch);
    // With 12 slots, position 3 gets slot 12 - 1 - 3 = 8. In the plain order position and slot
    // would be the same number, and mixing them up would go unnoticed.
    for (int k = 0; k < K; ++k)
        patch->slot.seq[k] = K - 1 - k;
    // The states form one flat array with K entries for each scene, so scene s and slot k are
    // found at s * K + k. All start at 0, which makes any switched-on state the work of the tap.
    for (int s = 0; s < S; ++s)
        for (int k = 0; k < K; ++k)
            patch->scene.effectSlotState[s * K + k] = 0;
    c().setCurretPreset(patch);
    ASSERT_EQ(browser->slotId(), 8);
    // Dropped here so that the comparison at the end covers the tap alone, not anything the patch
    // change sent.
    sent.clear();
    EXPECT_EQ(browser->tapCategory(0), Tap::chosen);
    for (int s = 0; s < S; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(c().getModelSwitch(s, 8), 1);
        EXPECT_EQ(patch->scene.effectSlotState[s * K + 3], 0); // the chain position's index is untouched
    }
    // Only the model choice is written: slot 8, category 0, its first model, on.
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1040002, "08 00 01 00 00 03 01")}));
}

// Tapping the category the slot already has leaves its model alone and writes nothing. Category -1
// stands for no model and is written like any other choice.
TEST_F(BrowserTest, ChoosingNoneEmptiesTheSlotAndTheSameCategoryOnlyResetsTheFilter)
{
    EXPECT_EQ(browser->tapCategory(3), Tap::unchanged); // the slot's own category
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(browser->tapCategory(-1), Tap::chosen);
    // Slot 3 is followed by FF in all bytes that otherwise carry the category and the model. The
    // last byte, the on state, stays 1.
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1040002, "03 FF FF FF FF FF 01")}));
}

// Models are changed in scene 0 only. In another scene both kinds of tap are turned down without a
// prompt, unlike a refusal for lack of time, which explains itself with one.
TEST_F(BrowserTest, InSceneOneEveryTapIsSilent)
{
    c().setCurretScene(1);
    EXPECT_EQ(browser->tapCategory(4), Tap::refusedSilently);
    EXPECT_EQ(browser->tapModel(drive(1)), Tap::refusedSilently);
    EXPECT_TRUE(interactions.shown.empty());
    EXPECT_TRUE(sent.empty());
}

// User IRs come after the 30 built-in entries of the IR category. The menu position is therefore
// 30 plus the user IR's number in the full list, and the number itself once the list is filtered
// to user IRs.
TEST_F(BrowserTest, UserIrMenuPositionsAndItsWrites)
{
    QList<VXUserIR> irs;
    for (int i = 0; i < 5; ++i)
        irs.append({QStringLiteral("User IR %1").arg(i + 1)});
    root->userIRs().setNames(irs);
    c().setSelectModelIndex(7); // the IR slot
    ASSERT_EQ(browser->selectCategoryIndex(), 7);
    // Position 29 is the last built-in entry and has no user IR number. Position 30 is the first
    // user IR, number 0.
    EXPECT_EQ(browser->userIrNumberAt(29), std::nullopt);
    EXPECT_EQ(browser->userIrNumberAt(30), 0);
    browser->setClassifyFilter(QStringLiteral("User IR"));
    EXPECT_EQ(browser->userIrNumberAt(2), 2);
    sent.clear();
    // A name that is empty or only blanks is turned down before anything is sent, so the accepted
    // rename below is the first message.
    EXPECT_FALSE(browser->renameUserIr(3, QStringLiteral(" ")));
    EXPECT_FALSE(browser->renameUserIr(3, QString()));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(browser->renameUserIr(3, QStringLiteral("Room")));
    browser->deleteUserIr(3);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].address, 0x4000002u);
    // The entry number is sent as 30 + 3 = 33, hex 21, in four bytes with the lowest first. The
    // name follows in a field of 32 bytes, which gives the 36 bytes checked next.
    EXPECT_EQ(VXByteList(sent[0].bytes.begin(), sent[0].bytes.begin() + 8), hexBytes("21 00 00 00 52 6F 6F 6D"));
    EXPECT_EQ(sent[0].bytes.size(), 4u + 32u);
    EXPECT_EQ(sent[1], write(0x4000001, "21 00 00 00"));
    // After the rename and the delete, the entry at index 3 bears the numbered name again, counted
    // from 1. The entry stays in the list; deleting does not move the later ones up.
    EXPECT_EQ(root->userIRs().names().at(3).name, QStringLiteral("User IR 4"));
}

// The prompts only collect an answer. The write, the change of the list and the toast all follow
// from the answer, so a dismissed prompt must leave no trace in any of them.
TEST_F(BrowserTest, UserIrMenuRenameAndDeleteGoThroughTheirPrompts)
{
    auto& userIRs = root->userIRs();
    QList<VXUserIR> irs;
    for (int i = 0; i < 5; ++i)
        irs.append({QStringLiteral("User IR %1").arg(i + 1)});
    irs[3].name = QStringLiteral("Room");
    userIRs.setNames(irs);
    sent.clear();

    // Rename: the name prompt holds the entry's name; what its OK hands over decides the toast.
    struct Row {
        const char* typed;
        bool written;
        const char* toast;
        VXToastKind kind;
    } rows[] = {
        {"Hall", true, "Rename Success", VXToastKind::success},
        {"", false, "input content cannot be empty", VXToastKind::hint},
        {" ", false, "input content cannot be empty", VXToastKind::hint},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        // Cleared for each row so that the open prompt and the toasts found below belong to this
        // row and not to an earlier one.
        interactions.shown.clear();
        sent.clear();
        browser->askRenameUserIr(3);
        const auto* prompt = interactions.open(Shown::prompt);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->field, VXTextPrompt::Field::name);
        EXPECT_EQ(prompt->title, QStringLiteral("Rename"));
        EXPECT_EQ(prompt->text, QStringLiteral("1-16 characters/numbers")); // the hint, as the table words it
        // The first row finds Room here and the later ones Hall, because an accepted rename is
        // kept in the list at once. The prompt must read the name when it opens, not when the
        // browser was made.
        EXPECT_EQ(prompt->initial, userIRs.names().at(3).name);
        EXPECT_TRUE(sent.empty()) << "nothing is written before the answer";
        prompt->accept(QString::fromLatin1(row.typed));
        EXPECT_EQ(sent.size(), row.written ? 1u : 0u);
        EXPECT_EQ(interactions.toasts(),
                  (std::vector<std::pair<QString, VXToastKind>>{{QString::fromLatin1(row.toast), row.kind}}));
    }
    // The two refused names came after Hall, so this also shows that a refused rename leaves the
    // held name as it was.
    EXPECT_EQ(userIRs.names().at(3).name, QStringLiteral("Hall"));

    // A dismissed prompt writes nothing.
    interactions.shown.clear();
    sent.clear();
    browser->askRenameUserIr(3);
    interactions.open(Shown::prompt)->dismiss();
    browser->askDeleteUserIr(2);
    const auto* confirm = interactions.open(Shown::confirm);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->title, QStringLiteral("Delete"));
    EXPECT_EQ(confirm->text, QStringLiteral("Are you sure to delete the selected IR file?"));
    EXPECT_TRUE(confirm->cancellable);
    confirm->dismiss();
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(interactions.toasts().empty());

    // Delete's OK writes the delete and says so.
    browser->askDeleteUserIr(2);
    interactions.open(Shown::confirm)->confirm();
    // Entry 2 is sent as 30 + 2 = 32, hex 20, the same numbering the rename uses.
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x4000001, "20 00 00 00")}));
    EXPECT_EQ(interactions.toasts(),
              (std::vector<std::pair<QString, VXToastKind>>{{QStringLiteral("Delete Success"), VXToastKind::success}}));
    // An answer after the browser went changes nothing.
    browser->askDeleteUserIr(1);
    browser.reset();
    sent.clear();
    // The prompt is still open although its browser is gone, so its answer can arrive late and
    // must not reach the destroyed browser.
    interactions.open(Shown::confirm)->confirm();
    EXPECT_TRUE(sent.empty());
}

// Icon paths are built from names: the module becomes a folder in upper case, and spaces turn into
// underscores in both folder and file. User IRs, clones and captures have names the user can
// choose, so they share one picture per kind instead of a file named after the model.
TEST(ModelIconPath, Rules)
{
    struct Row {
        const char* module;
        std::optional<QString> classify;
        const char* name;
        const char* path;
    } rows[] = {
        {"drv", std::nullopt, "Tube Screamer X", "assets/image/EffectIcons/DRV/Tube_Screamer_X.png"},
        {"IR", QStringLiteral("User IR"), "Room 1", "assets/image/EffectIcons/IR/User_IR.png"},
        {"IR", std::nullopt, "User IR 3", "assets/image/EffectIcons/IR/User_IR.png"},
        {"CLONE", QStringLiteral("dodod evuda"), "A", "assets/image/EffectIcons/CLONE/Sound_Clone.png"},
        {"CATCH", QStringLiteral("Vedo Dadez"), "B", "assets/image/EffectIcons/CATCH/Tone_Catch.png"},
        {"pre amp", QStringLiteral("Clean"), "Blue Deluxe", "assets/image/EffectIcons/PRE_AMP/Blue_Deluxe.png"},
    };
    for (const auto& row : rows) {
        VXModel m;
        m.module = QString::fromLatin1(row.module);
        m.classify = row.classify;
        m.name = QString::fromLatin1(row.name);
        EXPECT_EQ(VXModelSelectController::modelIconPath(m), QString::fromLatin1(row.path)) << row.name;
    }
    // Category icons use the lower-case form of the same name, so PRE AMP becomes pre_amp here but
    // PRE_AMP in the model icon path.
    EXPECT_EQ(VXModelSelectController::categoryIconPath(QStringLiteral("PRE AMP")),
              QStringLiteral("assets/image/Edit-ParaEdit/edit_para_icon_pre_amp.png"));
    // The chain icon takes a state number: 0 gives the off picture, and 2 gives on2.
    EXPECT_EQ(EffectChainProvider::chainIconPath(QStringLiteral("FX LOOP"), 0),
              QStringLiteral("assets/image/Edit-EffectChain/edit_chain_icon_fx_loop_off.png"));
    EXPECT_EQ(EffectChainProvider::chainIconPath(QStringLiteral("DLY"), 2),
              QStringLiteral("assets/image/Edit-EffectChain/edit_chain_icon_dly_on2.png"));
    EXPECT_EQ(EffectChainProvider::chainButtonPath(QStringLiteral("PRE AMP"), true),
              QStringLiteral("assets/image/Edit-EffectChain/edit_chain_btn_pre_amp_on.png"));
    // A button that is off uses one picture for all modules. Only the lit button is chosen by the
    // module's name.
    EXPECT_EQ(EffectChainProvider::chainButtonPath(QStringLiteral("PRE AMP"), false),
              QStringLiteral("assets/image/Edit-EffectChain/edit_chain_btn_module_off.png"));
}

// ---- scene labels --------------------------------------------------------------------------------

class SceneLabelTest : public EditorTest {
protected:
    std::unique_ptr<SceneListController> makeScenes()
    {
        return std::make_unique<SceneListController>(c(), root->connectedDevice(), interactions);
    }
};

// A stored name is shown only if the firmware supports scene names, the list has one entry per
// scene and the entry is not empty. Otherwise the label is the word Scene and the index plus one,
// so scene 0 reads Scene 1.
TEST_F(SceneLabelTest, LabelsByFirmwareAndStoredNames)
{
    auto scenes = makeScenes();
    struct Row {
        const char* firmware;
        QStringList names;
        int scene;
        const char* label;
    } rows[] = {
        {"V1.3.5", {"", "Lead", "", "", ""}, 1, "Lead"},
        {"V1.3.5", {"", "Lead", "", "", ""}, 0, "Scene 1"},
        {"V1.3.5", {"", "Scene 2", "", "", ""}, 1, "Scene 2"},
        {"V1.3.5", {"Scene 2", "", "", "", ""}, 0, "Scene 2"},
        {"V1.3.5", {"", "Lead", ""}, 1, "Scene 2"}, // a list of another length
        {"V1.0.4", {"", "Lead", "", "", ""}, 1, "Scene 2"},
    };
    // The same list object serves all rows while the device and the patch change under it, so the
    // label has to be worked out from their current state at each call.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        setDevice(VXDeviceModel::qx720, QString::fromLatin1(row.firmware));
        loadEditorPatch([&](VXModelPreset& p) { p.scene.sceneName = row.names; });
        EXPECT_EQ(scenes->label(row.scene), QString::fromLatin1(row.label));
    }
    setDevice(VXDeviceModel::qx720, QStringLiteral("V1.0.4"));
    EXPECT_FALSE(scenes->canRename());
    // Without a patch there are no scenes to show, so the count is 0 rather than the fixed number
    // of a loaded patch.
    c().setCurretPreset(nullptr);
    EXPECT_EQ(scenes->sceneCount(), 0);
}

// Choosing and renaming a scene each write one message. A name over the limit is dropped whole,
// not cut to fit: TooLongName has 11 characters, and no third message appears.
TEST_F(SceneLabelTest, TapAndRenameWrite)
{
    loadEditorPatch();
    auto scenes = makeScenes();
    QSignalSpy current(&c(), &VXModelPresetControl::currentSceneChanged);
    scenes->setSelectIndex(2);
    scenes->rename(2, QStringLiteral("Lead"));
    scenes->rename(2, QStringLiteral("TooLongName")); // the dialog keeps names to 7
    // Signals still queued are delivered before the count, so a second announcement of the same
    // tap would be noticed.
    drain();
    // Every panel hears of the tap at once, through the current patch.
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(current[0][0].toInt(), 2);
    // The rename carries the scene in four bytes and the name in a field of eight, filled up with
    // zeros. A name of at most 7 characters leaves at least one zero at the end.
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x3000001, "02"),
                                              write(0x1090007, "02 00 00 00 4C 65 61 64 00 00 00 00")}));
}

// Reports from the processor reach the list through the current patch. Only a change of the scene
// or of a name is announced; a repeated scene or a knob value is not.
TEST_F(SceneLabelTest, TheColumnFollowsTheCurrentPatchsSceneAndNames)
{
    setDevice(VXDeviceModel::qx720, QStringLiteral("V1.3.5"));
    loadEditorPatch();
    auto scenes = makeScenes();
    QSignalSpy changed(scenes.get(), &SceneListController::changed);
    struct Row {
        const char* what;
        uint32_t address;
        VXByteList report;
        int announcements;
        int selected;
    } rows[] = {
        {"the processor's scene", 0x3000001, hexBytes("03 00 00 00"), 1, 3},
        {"the same scene again", 0x3000001, hexBytes("03 00 00 00"), 0, 3},
        {"a scene out of range shows scene 0", 0x3000001, hexBytes("07 00 00 00"), 1, 0},
        {"a scene's name", 0x1090007, hexBytes("01 00 00 00 53 6F 6C 6F 00 00 00 00"), 1, 0},
        {"a knob value", 0x1040003, hexBytes("03 00 00 00 00 00 80 3F"), 0, 0},
    };
    // The rows build on each other. The second repeats the scene the first one set, and the last
    // two expect the scene 0 that the out-of-range report left behind.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        changed.clear();
        router().analysisData(row.address, row.report);
        EXPECT_EQ(changed.size(), row.announcements);
        EXPECT_EQ(scenes->selectIndex(), row.selected);
    }
    EXPECT_EQ(scenes->label(1), QStringLiteral("Solo"));
    // Hidden: nothing is announced; shown again, it shows the scene as it is now.
    scenes->setShown(false);
    changed.clear();
    router().analysisData(0x3000001, hexBytes("02 00 00 00"));
    EXPECT_EQ(changed.size(), 0);
    scenes->setShown(true);
    // The report with scene 2 came in while the list was hidden. It reached the patch without an
    // announcement, and the list picks it up on being shown.
    EXPECT_EQ(scenes->selectIndex(), 2);
}

// The prompt starts with the scene's present label, and its hint counts scenes from 1, so index 2
// asks for Scene3Name. Nothing is written until the answer comes.
TEST_F(SceneLabelTest, TheRenameButtonAsksForTheLabelAndItsSaveWrites)
{
    setDevice(VXDeviceModel::qx720, QStringLiteral("V1.3.5"));
    loadEditorPatch([](VXModelPreset& p) { p.scene.sceneName = QStringList{"", "", "Lead", "", ""}; });
    auto scenes = makeScenes();
    scenes->askRename(2);
    const auto* prompt = interactions.open(Shown::prompt);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->field, VXTextPrompt::Field::label);
    EXPECT_EQ(prompt->title, QStringLiteral("Scene Rename"));
    EXPECT_EQ(prompt->text, QStringLiteral("Scene3Name"));
    EXPECT_EQ(prompt->initial, QStringLiteral("Lead"));
    EXPECT_TRUE(sent.empty());
    prompt->accept(QStringLiteral("Solo"));
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1090007, "02 00 00 00 53 6F 6C 6F 00 00 00 00")}));
    // The label changes with the write itself; no report from the processor is fed in before this
    // check.
    EXPECT_EQ(scenes->label(2), QStringLiteral("Solo"));

    // Dismissed, or answered after the list went: nothing is written.
    sent.clear();
    scenes->askRename(1);
    interactions.open(Shown::prompt)->dismiss();
    scenes->askRename(1);
    // The list goes away while its prompt is still open. The late answer below must find no owner
    // to write for.
    scenes.reset();
    interactions.open(Shown::prompt)->accept(QStringLiteral("Late"));
    EXPECT_TRUE(sent.empty());
}

// ---- chain rows ----------------------------------------------------------------------------------

class ChainRowsTest : public EditorTest {};

// Turns a row into text that can be compared with the tables below: S for a split, M for a mix, _
// for a placeholder and the element's own index for the rest.
QString describeRow(const EffectList& row)
{
    QStringList parts;
    for (const auto& item : row.items) {
        switch (item->effectType) {
        case EffectType::split: parts << QStringLiteral("S"); break;
        case EffectType::mix: parts << QStringLiteral("M"); break;
        case EffectType::placeholder: parts << QStringLiteral("_"); break;
        default: parts << QString::number(item->realIndex);
        }
    }
    return parts.join(QLatin1Char(' '));
}

// An address is the number of elements in front of the node, and -1 means the node is absent. With
// split 2 and mix 4, row A becomes 0 1 S 2 3 M 4 5, and row B gets a placeholder at the front for
// the split and one at the end for the mix. Both rows therefore stay the same length.
TEST_F(ChainRowsTest, RowsForSplitAndMixAddresses)
{
    auto p = loadEditorPatch();
    struct Row {
        int split, mix;
        const char* rowA;
        const char* rowB;
        // Chain B's input shows only without a split and its output only without a mix. Chain A's
        // output goes when the split stands at address 6, behind the last element, because nothing
        // of row A is left after it.
        bool aOut, bIn, bOut;
    } rows[] = {
        {-1, -1, "0 1 2 3 4 5", "6 7 8 9 10 11", true, true, true},
        {2, 4, "0 1 S 2 3 M 4 5", "_ 6 7 8 9 10 11 _", true, false, false},
        {6, -1, "0 1 2 3 4 5 S", "_ 6 7 8 9 10 11", false, false, true},
        {0, 6, "S 0 1 2 3 4 5 M", "_ 6 7 8 9 10 11 _", true, false, false},
        {3, 3, "0 1 2 S M 3 4 5", "_ 6 7 8 9 10 11 _", true, false, false},
        // A mix before the split stays at its own address.
        {4, 2, "0 1 M 2 3 S 4 5", "_ 6 7 8 9 10 11 _", true, false, false},
        {6, 0, "M 0 1 2 3 4 5 S", "_ 6 7 8 9 10 11 _", false, false, false},
        {-1, 3, "0 1 2 M 3 4 5", "6 7 8 9 10 11 _", true, true, false},
    };
    auto& chain = this->chain();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rowA);
        // All rows reuse one chain object, so the nodes and placeholders of the previous layout
        // have to be gone before the next one is compared.
        placeNodes(row.split, row.mix);
        ASSERT_EQ(chain.list().size(), 2);
        EXPECT_EQ(describeRow(chain.list()[0]), QString::fromLatin1(row.rowA));
        EXPECT_EQ(describeRow(chain.list()[1]), QString::fromLatin1(row.rowB));
        EXPECT_EQ(chain.list()[0].items.size(), chain.list()[1].items.size());
        EXPECT_EQ(chain.aOutputItem()->isVisibity, row.aOut);
        EXPECT_EQ(chain.bInputItem()->isVisibity, row.bIn);
        EXPECT_EQ(chain.bOutputItem()->isVisibity, row.bOut);
        EXPECT_EQ(chain.bInputItem()->canClick, row.bIn);
        // The logic index runs on from row A into row B and counts nodes and placeholders too.
        // With split 2 and mix 4 both rows have 8 items, so row B starts at 8.
        int logic = 0;
        for (const auto& r : chain.list())
            for (const auto& item : r.items)
                EXPECT_EQ(item->logicIndex, logic++);
    }
}

// One node is selected at a time, and tapping another clears the mark on the first. A rebuild
// creates new items, so the selection has to be carried over to the new item of the same kind; a
// pointer taken before the rebuild must not be used after it.
TEST_F(ChainRowsTest, SelectedNodeIsTheTappedNodeUntilCancelledAndSurvivesARebuild)
{
    loadEditorPatch();
    placeNodes(2, 4);
    auto& chain = this->chain();
    EXPECT_EQ(chain.selectedNode(), nullptr);
    chain.operateOnTap(chain.bOutputItem());
    EXPECT_EQ(chain.selectedNode(), chain.bOutputItem());
    chain.operateOnTap(chain.mixItem());
    EXPECT_EQ(chain.selectedNode(), chain.mixItem());
    EXPECT_FALSE(chain.bOutputItem()->hasClick);
    chain.initData(); // a new mix element, still selected
    ASSERT_NE(chain.selectedNode(), nullptr);
    EXPECT_EQ(chain.selectedNode()->effectType, EffectType::mix);
    EXPECT_TRUE(chain.showOperatePanel());
    chain.setOperateCancelClick();
    EXPECT_EQ(chain.selectedNode(), nullptr);
    EXPECT_FALSE(chain.showOperatePanel());
}

// Row B counts as active when something feeds it, either its own input or chain A's output. Its
// elements show the same state as the chain.
TEST_F(ChainRowsTest, RowBWithoutInputIsInactiveAndEditingNeedsSceneZero)
{
    loadEditorPatch();
    auto& chain = this->chain();
    {
        // The guard keeps these changes from being sent and ends with the block, so code after the
        // brace sends again.
        const VXModelPresetControl::SendingOff quiet(c()); // as the processor reports it
        c().setInputSource(1, 6);
        c().setOutputSource(0, 0);
        c().setOutputSource(1, 0);
    }
    EXPECT_EQ(chain.bChainState(), EffectState::inActive);
    EXPECT_EQ(chain.list()[1].items.first()->effectState, EffectState::inActive);
    {
        const VXModelPresetControl::SendingOff quiet(c());
        c().setOutputSource(0, 2); // chain A feeds chain B
    }
    EXPECT_EQ(chain.bChainState(), EffectState::active);
    EXPECT_TRUE(chain.canEditModelWithScene());
    c().setCurretScene(2);
    EXPECT_FALSE(chain.canEditModelWithScene());
    // Without a patch the chain still has to answer. Editing is off, and a position reports slot
    // -1 and not occupied instead of reading from a missing patch.
    c().setCurretPreset(nullptr);
    EXPECT_FALSE(chain.canEditModelWithScene());
    EXPECT_EQ(chain.slotLook(0).slot, -1);
    EXPECT_FALSE(chain.slotLook(0).occupied);
}

// The chain announces a switch once, and its look is already up to date by then: slot 4 shows the
// off icon of its module and the common off button.
TEST_F(ChainRowsTest, ChangedFollowsTheControllersChainRefresh)
{
    auto p = loadEditorPatch();
    auto& chain = this->chain();
    QSignalSpy changed(&chain, &EffectChainProvider::changed);
    c().setModelSwitch(0, 4, 0, true);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(chain.slotLook(4).icon, QStringLiteral("assets/image/Edit-EffectChain/edit_chain_icon_amp_off.png"));
    EXPECT_EQ(chain.slotLook(4).button, QStringLiteral("assets/image/Edit-EffectChain/edit_chain_btn_module_off.png"));
}

// The button flips the slot in the current scene and sends that scene's whole set of states, not
// just the one that changed.
TEST_F(ChainRowsTest, OnOffButtonWritesTheScenesStatesInEveryScene)
{
    auto p = loadEditorPatch();
    auto& chain = this->chain();
    for (int scene : {0, 3}) {
        SCOPED_TRACE(scene);
        c().setModelSwitch(0, 5, 1, false); // scene 3 follows scene 0: on in both
        c().setCurretScene(scene);
        // The preparation above changes a switch and the scene. What those steps sent is dropped,
        // so that one message remains for the button.
        sent.clear();
        chain.toggleSlot(5);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].address, 0x1090004u);
        // One byte for the scene and one for each of the 12 slots make 13, so slot 5 is found at
        // index 1 + 5 = 6.
        EXPECT_EQ(sent[0].bytes.size(), 13u);
        EXPECT_EQ(sent[0].bytes[0], scene);
        EXPECT_EQ(sent[0].bytes[1 + 5], 0); // switched off
    }
}

// ---- the page's reactions and the app-wide ones ------------------------------------------------

constexpr auto i16 = vxtest::le16;
constexpr auto i32 = vxtest::le32;

// The page is made on the chain, the session and the event bus that the app itself uses.
// Destroying it ends one visit, while the chain and the app-wide reactions live on.
class PageReactionTest : public EditorTest {
protected:
    std::unique_ptr<VXEditorPageController> makePage()
    {
        return std::make_unique<VXEditorPageController>(c(), chain(), root->deviceSession(), root->eventBus(),
                                                        interactions);
    }
    // A patch answer of the processor for patch `index`.
    void answerPatch(int index, const std::function<void(VXModelPreset&)>& tweak = {})
    {
        // The patch is changed before it is turned into bytes, so the tweak arrives as part of the
        // processor's answer. The message is the patch number in four bytes, followed by the patch
        // data.
        auto p = makePatch();
        if (tweak)
            tweak(*p);
        router().analysisData(0x1000000, concat({i32(index), p->getStreamBytes()}));
    }
};

// Counts, for each kind of report, the page refreshes and the chain derivations. The two are
// separate costs: a knob value refreshes the page only, a split node derives the chain only, and a
// changed chain order needs both.
TEST_F(PageReactionTest, WhatEachReportDoes)
{
    loadEditorPatch();
    c().setSelectModelIndex(3);
    auto page = makePage();
    QSignalSpy rebuilds(page.get(), &VXEditorPageController::rebuild);
    // A burst of announcements of one operation refreshes the page once; the chain is derived
    // only for what it shows; reports of what is held and reports of no patch data do nothing.
    struct Row {
        const char* what;
        uint32_t address;
        VXByteList report;
        int rebuilds;
        int derivations;
    } rows[] = {
        {"level report A", 0x3000006, i32(40), 0, 0},
        {"level report B", 0x3000007, i32(40), 0, 0},
        {"an operation result", 0x6000000, concat({i32(0x1000001), i32(1), i32(3)}), 0, 0},
        {"a knob value", 0x1040003, concat({i16(3), i16(0), hexBytes("00 00 20 41")}), 1, 0},
        {"the same knob value", 0x1040003, concat({i16(3), i16(0), hexBytes("00 00 20 41")}), 0, 0},
        {"the slot states of a scene", 0x1090004, concat({{0}, {1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1}}), 1, 1},
        {"a split node", 0x1050005, i32(2), 0, 1},
        {"a routing summary", 0x105000B, concat({i16(0), i16(0), i16(0), i16(0), {2, 4}}), 0, 1},
        {"the chain order", 0x1040001, {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1, 1},
        {"a scene's volume", 0x1090001, concat({i16(0), i16(33)}), 1, 0},
        {"the unsaved mark", 0x3000003, i32(1), 1, 0},
        {"a quick knob", 0x1020001, {0, 2, 2, 0, 0, 0, 0, 0}, 1, 0},
    };
    // The order of the rows matters: the repeated knob value does nothing only because the row
    // before it has stored the same 10.0 (00 00 20 41).
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        rebuilds.clear();
        // The chain's counter runs on over the whole test, so each row compares against its value
        // just before the report. The signal spy is cleared instead.
        const int derived = chain().derivations();
        router().analysisData(row.address, row.report);
        // The refresh is put off until the events are processed, which is how several
        // announcements become one. Counting before this would miss it.
        drain();
        EXPECT_EQ(rebuilds.size(), row.rebuilds);
        EXPECT_EQ(chain().derivations() - derived, row.derivations);
    }
    // A new patch: everything of it changes in one operation, one refresh.
    rebuilds.clear();
    answerPatch(5);
    drain();
    EXPECT_EQ(rebuilds.size(), 1);
    // Hidden, the page does nothing.
    page->setShown(false);
    rebuilds.clear();
    router().analysisData(0x1040003, concat({i16(3), i16(0), hexBytes("00 00 A0 40")}));
    drain();
    EXPECT_EQ(rebuilds.size(), 0);
}

// Turning a knob must not pay twice, once for the step and once for the echo, and must not derive
// a chain whose look it does not change.
TEST_F(PageReactionTest, AKnobStepRefreshesThePageOnceAndDerivesNoChain)
{
    loadEditorPatch();
    c().setSelectModelIndex(3);
    auto page = makePage();
    QSignalSpy rebuilds(page.get(), &VXEditorPageController::rebuild);
    const int derived = chain().derivations();
    // The step, then the processor's echo of it.
    c().algKnobChangeValue(0, 7.0);
    // The echo names slot 3, knob 0 and the value 7.0 (00 00 E0 40), which the step has already
    // stored. It brings nothing new and so adds no second refresh.
    router().analysisData(0x1040003, concat({i16(3), i16(0), hexBytes("00 00 E0 40")}));
    drain();
    EXPECT_EQ(rebuilds.size(), 1);
    EXPECT_EQ(chain().derivations(), derived);
}

// Of the values 0, 1 and 2 only 1 raises the prompt. While it is open further reports add none;
// once it has been confirmed, the next report shows a new one.
TEST_F(PageReactionTest, OneOverloadPromptAtATime)
{
    auto page = makePage();
    router().analysisData(0x3000008, i32(0));
    router().analysisData(0x3000008, i32(2));
    EXPECT_TRUE(interactions.shown.empty());
    router().analysisData(0x3000008, i32(1));
    router().analysisData(0x3000008, i32(1));
    ASSERT_EQ(interactions.all(Shown::confirm).size(), 1u);
    const auto* prompt = interactions.open(Shown::confirm);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->title, QStringLiteral("CAUTION"));
    EXPECT_EQ(prompt->text, QStringLiteral("System overload !\n Please try to reorganize your effect chain !"));
    EXPECT_FALSE(prompt->cancellable);
    EXPECT_TRUE(page->overloadAlertOpen());
    prompt->confirm();
    EXPECT_FALSE(page->overloadAlertOpen());
    router().analysisData(0x3000008, i32(1));
    EXPECT_EQ(interactions.all(Shown::confirm).size(), 2u);
    // The prompt goes with the page.
    page.reset();
    EXPECT_EQ(interactions.open(Shown::confirm), nullptr);
}

// Routing is edited in scene 0 only, so changing to another scene closes the popups and the
// routing panel and clears the mark on the tapped node. A change back to scene 0 closes nothing.
TEST_F(PageReactionTest, SceneChangeAwayFromZeroClosesPopupsAndTheRoutingPanel)
{
    loadEditorPatch();
    auto page = makePage();
    QSignalSpy popups(page.get(), &VXEditorPageController::closePopups);
    router().analysisData(0x3000001, i32(1));
    EXPECT_EQ(popups.size(), 1);
    chain().operateOnTap(chain().aInputItem());
    router().analysisData(0x3000001, i32(0));
    EXPECT_TRUE(chain().showOperatePanel()); // a change to scene 0: the panel stays
    EXPECT_EQ(popups.size(), 1);
    chain().operateOnTap(chain().aInputItem());
    router().analysisData(0x3000001, i32(2));
    EXPECT_EQ(popups.size(), 2);
    EXPECT_FALSE(chain().showOperatePanel());
    EXPECT_FALSE(chain().aInputItem()->hasClick);
}

TEST_F(PageReactionTest, ARoutingTheProcessorReplacedUnderASelectedNodeShowsChainAInput)
{
    loadEditorPatch();
    placeNodes(2, -1);
    auto page = makePage();
    chain().operateOnTap(chain().splitItem());
    // A routing summary is four 16-bit values followed by the split and mix addresses in one byte
    // each. FF in the last byte means no mix, matching the layout placed above.
    const auto summary = [](int split) { return concat({i16(0), i16(0), i16(0), i16(0), {uint8_t(split), 0xFF}}); };
    // A change made here (the panel or a node drag) keeps its node through the processor's answer.
    chain().setChangeFromPanel(true);
    // The mark for a local change covers one answer. This summary moves the split from 2 to 3,
    // keeps the selected node and clears the mark, so the next different summary counts as the
    // processor's own.
    router().analysisData(0x105000B, summary(3));
    EXPECT_FALSE(chain().aInputItem()->hasClick);
    EXPECT_EQ(chain().selectedNode()->effectType, EffectType::split);
    EXPECT_FALSE(chain().changeFromPanel());
    // The same summary again changes nothing.
    router().analysisData(0x105000B, summary(3));
    EXPECT_EQ(chain().selectedNode()->effectType, EffectType::split);
    // The processor's own change: the panel shows chain A's input.
    router().analysisData(0x105000B, summary(4));
    EXPECT_TRUE(chain().aInputItem()->hasClick);
    EXPECT_EQ(chain().selectedNode(), chain().aInputItem());
    // A single routing record is no summary: the selection stays.
    chain().operateOnTap(chain().splitItem());
    // This moves the split as well, but as a single record. Only a full summary that differs from
    // the held routing sends the panel back to chain A's input.
    router().analysisData(0x1050005, i32(1));
    EXPECT_EQ(chain().selectedNode()->effectType, EffectType::split);
}

// The page is made and destroyed several times first, because reactions tied to a visit would then
// run repeatedly or not at all. From there on no page exists, so all that follows comes from the
// app-wide part.
TEST_F(PageReactionTest, AppWideReactionsRunOncePerAnswerWhateverTheVisits)
{
    loadEditorPatch();
    startSession({20, 5, 10});
    auto& bus = root->eventBus();
    const int before = bus.subscriptionCount();
    for (int visit = 0; visit < 3; ++visit) {
        auto page = makePage(); // a visit of the tab, gone when the tab changes
        drain();
    }
    EXPECT_EQ(bus.subscriptionCount(), before); // each visit ended its subscriptions

    // Slot 6 and an open panel give the patch answer something to undo. Starting from slot 0 with
    // the panel closed, the checks below would pass without any reaction.
    c().setSelectModelIndex(6);
    chain().operateOnTap(chain().aInputItem());
    QSignalSpy selected(&chain(), &EffectChainProvider::selectionAnnounced);
    router().analysisData(0x5000006, i32(1)); // factory reset done
    answerPatch(4);
    EXPECT_EQ(c().selectModelIndex(), 0);
    EXPECT_FALSE(chain().showOperatePanel());
    EXPECT_EQ(selected.size(), 1);
    // Six messages are expected: five reads and one slot time request. The short extra wait after
    // that gives a surplus message time to arrive and break the exact comparison.
    ASSERT_TRUE(vxtest::spinUntil([&] { return sent.size() >= 6; }, 3000));
    vxtest::spinFor(60);
    // The patch answer asks for its scene; the user IR names, the drum block, the patch styles and
    // the capture names follow the reset, in order. The patch list's selection follows the answer
    // to patch 4, and the selected slot's time is read again once for it ("ChangePatch"), on its
    // own timer.
    std::vector<SentMessage> reads;
    // The slot time request runs on its own timer and may fall anywhere among the others. It is
    // counted apart so that the order of the remaining reads can be compared exactly.
    int slotTimeReads = 0;
    for (const SentMessage& m : sent) {
        if (m.address == 0x10A0003)
            ++slotTimeReads;
        else
            reads.push_back(m);
    }
    EXPECT_EQ(reads, (std::vector<SentMessage>{request(0x4000003, ""), request(0x3000001, ""), request(0xA0000, ""),
                                               request(0x1080000, ""), request(0x7000003, "")}));
    EXPECT_EQ(slotTimeReads, 1);

    // A patch answer the app cannot read is an answer too: the selection goes back to the start.
    c().setSelectModelIndex(6);
    selected.clear();
    // The number of patch 4 is followed by three bytes, far too few for a patch. The answer still
    // has to reset the selection and announce it once.
    router().analysisData(0x1000000, concat({i32(4), hexBytes("01 02 03")}));
    EXPECT_EQ(c().selectModelIndex(), 0);
    EXPECT_EQ(selected.size(), 1);

    // A tapped slot (or a screen asking by text) has its processing time read a moment later.
    sent.clear();
    c().setSelectModelIndex(3);
    chain().tapSlot(3);
    ASSERT_TRUE(vxtest::spinUntil([&] { return !sent.empty(); }, 3000));
    // The text event asks again for the same slot. It is fired only after the tap's request has
    // gone out, so the two are seen as separate requests, each naming slot 3.
    bus.fire(TextEvent(QStringLiteral("slotTime")));
    ASSERT_TRUE(vxtest::spinUntil([&] { return sent.size() >= 2; }, 3000));
    vxtest::spinFor(30);
    EXPECT_EQ(sent, (std::vector<SentMessage>{request(0x10A0003, "03 00 00 00"), request(0x10A0003, "03 00 00 00")}));
}

// ---- tool bar ------------------------------------------------------------------------------------

class ToolBarTest : public EditorTest {};

// A whole percentage must survive the way through a fraction. In doubles 0.29 * 100 comes out just
// under 29, so plain truncation would write 28; running through all 101 values catches every such
// case.
TEST_F(ToolBarTest, EveryWholeVolumeIsWrittenExactly)
{
    auto p = loadEditorPatch();
    EditToolBarController bar(c(), lib(), root->globalSettings(), root->eventBus(), interactions);
    for (int v = 0; v <= 100; ++v) {
        // On the first pass this also drops the tempo request the tool bar sends when it is made.
        sent.clear();
        bar.volumeChanged(v);
        ASSERT_EQ(sent.size(), 1u) << v;
        // The message holds the scene and the volume as 16-bit values with the lower byte first,
        // so the volume stands in the third byte.
        EXPECT_EQ(sent[0], write(0x1090001, VXByteList{0, 0, uint8_t(v), 0})) << v;
        EXPECT_EQ(bar.volume(), v);
    }
    sent.clear();
    // A fraction between two whole values is not rounded up: 0.505 is written as 50, hex 32.
    c().setVol(0.505);
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1090001, "00 00 32 00")}));
}

TEST_F(ToolBarTest, EmptyNameIsAnErrorOnEnterAndOnFocusLoss)
{
    auto p = loadEditorPatch();
    // The stored name has to be set before the tool bar is made and is what a submitted name is
    // compared with: handing in Old again sends nothing and shows no toast.
    p->presetInfo.name = QStringLiteral("Old");
    c().setCurretIndex(7);
    EditToolBarController bar(c(), lib(), root->globalSettings(), root->eventBus(), interactions);
    sent.clear(); // the tempo block it asks for on opening
    bar.setNameText(QString());
    bar.submitName();
    // Losing the focus submits the field just as Enter does, so the empty name gives a second
    // error toast.
    bar.nameFocusLost();
    EXPECT_TRUE(sent.empty());
    bar.setNameText(QStringLiteral("Old"));
    bar.submitName(); // unchanged: nothing
    bar.setNameText(QStringLiteral("Clean"));
    bar.submitName();
    EXPECT_EQ(interactions.toasts(), (std::vector<std::pair<QString, VXToastKind>>{
                                         {QStringLiteral("Rename Failed"), VXToastKind::error},
                                         {QStringLiteral("Rename Failed"), VXToastKind::error},
                                         {QStringLiteral("Rename Success"), VXToastKind::ok}}));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 0x1010001u);
    // The patch number 7 takes four bytes. The name field is 17 bytes long: five for Clean and
    // twelve zeros.
    EXPECT_EQ(sent[0].bytes, concat({hexBytes("07 00 00 00 43 6C 65 61 6E"), repeated("00", 12)}));
}

// The tool bar has one tempo field with two possible targets. The global tempo switch, read at the
// time of the change, decides whether the scene or the global setting is written.
TEST_F(ToolBarTest, TempoGoesToTheSceneOrToTheGlobalTempo)
{
    auto p = loadEditorPatch();
    EditToolBarController bar(c(), lib(), root->globalSettings(), root->eventBus(), interactions);
    // The fraction is cut off: 120.7 goes out as 120, hex 78, after the 16-bit scene number. The
    // later 90 goes to the global address as four bytes, without a scene.
    bar.tempoChanged(120.7);
    setGlobalTempo(true); // the processor turned the global tempo on
    bar.tempoChanged(90);
    EXPECT_EQ(globalTempo(), 90);
    // Opening the bar asks for the global tempo block, so the choice follows the processor's.
    EXPECT_EQ(sent, (std::vector<SentMessage>{request(0x70000, ""), write(0x1090002, "00 00 78 00"),
                                              write(0x70007, "5A 00 00 00")}));
    // The scene still has its 120, so this shows that the field reads from the same place it
    // writes to.
    EXPECT_EQ(bar.bpm(), 90);
}

} // namespace
