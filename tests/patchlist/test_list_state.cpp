// The list screen's state without a window: row taps with Command/Ctrl and Shift in both tabs,
// select-all, the tap gate, the style groups, drag moves to exact bytes, and the row menu's
// entries and the operations that need no processor answer (copy, paste, rename).
#include "PatchListFixture.h"

#include <QSignalSpy>

namespace {

class ListStateTest : public PatchListTest {
protected:
    void selectPatch(int index)
    {
        source->updateSelectedIndex(index, false);
        vxtest::drainPosted();
        sent.clear();
        changePatches = 0;
    }
};

TEST_F(ListStateTest, CommandClickAddsThePatchesAndHighlightsThem)
{
    selectPatch(7);
    EXPECT_TRUE(state->isHighlighted(7));
    EXPECT_FALSE(state->isHighlighted(9));
    state->tapRow(9, 9, true, false);
    state->tapRow(12, 12, true, false);
    EXPECT_EQ(state->selectList(), (QList<int>{7, 9, 12}));
    for (int i : {7, 9, 12})
        EXPECT_TRUE(state->isHighlighted(i)) << i;
    EXPECT_FALSE(state->isHighlighted(8));
    // The selected patch keeps its accent number; nothing went to the processor.
    EXPECT_TRUE(state->isSelected(7));
    EXPECT_FALSE(state->isSelected(9));
    EXPECT_TRUE(sent.empty());
    state->tapRow(9, 9, true, false); // already in: stays, no repeat
    EXPECT_EQ(state->selectList(), (QList<int>{7, 9, 12}));
    // A plain click empties it and selects.
    state->tapRow(20, 20, false, false);
    EXPECT_TRUE(state->selectList().isEmpty());
    EXPECT_EQ(sentTo(0x90000), (std::vector<SentMessage>{write(0x90000, "14 00 00 00")}));
}

TEST_F(ListStateTest, ShiftClickAddsTheRangeInTheShownRows)
{
    selectPatch(7);
    state->tapRow(3, 3, false, true);
    EXPECT_EQ(state->selectList(), (QList<int>{3, 4, 5, 6, 7}));
    // A later range adds to it; earlier entries stay.
    state->tapRow(9, 9, false, true);
    EXPECT_EQ(state->selectList(), (QList<int>{3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(source->selectedIndex(), 7);

    // With a search the range runs over the shown rows.
    state->tapRow(7, 7, false, false); // the selected patch: empties the selection
    EXPECT_TRUE(state->selectList().isEmpty());
    nameRow(2, QStringLiteral("lead"));
    nameRow(7, QStringLiteral("lead"));
    nameRow(30, QStringLiteral("lead"));
    source->setSearchText(QStringLiteral("lead"));
    state->tapRow(30, 2, false, true);
    EXPECT_EQ(state->selectList(), (QList<int>{7, 30}));
}

TEST_F(ListStateTest, ShiftClickInTheStyleTabRunsThroughTheGroupsInDisplayOrder)
{
    // Metal: 10, 11, 12; Pop: 20, 21; Blues: 30, 31, 32, 33, 34.
    for (int i : {10, 11, 12})
        nameRow(i, QStringLiteral("m%1").arg(i), QStringLiteral("Metal"));
    for (int i : {20, 21})
        nameRow(i, QStringLiteral("p%1").arg(i), QStringLiteral("Pop"));
    for (int i : {30, 31, 32, 33, 34})
        nameRow(i, QStringLiteral("b%1").arg(i), QStringLiteral("Blues"));
    selectPatch(33); // fourth of Blues
    state->setTab(VXPresetListState::Tab::style);
    state->tapRow(11, 1, false, true); // second of Metal
    EXPECT_EQ(state->selectList(), (QList<int>{11, 12, 20, 21, 30, 31, 32, 33}));
}

TEST_F(ListStateTest, SelectAllTakesTheShownRowsOfTheTab)
{
    nameRow(4, QStringLiteral("Lead one"), QStringLiteral("Rock"));
    nameRow(8, QStringLiteral("lead two"), QStringLiteral("Jazz"));
    nameRow(9, QStringLiteral("Clean"), QStringLiteral("Rock"));
    source->setSearchText(QStringLiteral("lead"));
    state->tapRow(100, 100, true, false);
    state->selectAll();
    EXPECT_EQ(state->selectList(), (QList<int>{4, 8}));
    state->setTab(VXPresetListState::Tab::style);
    state->selectAll();
    EXPECT_EQ(state->selectList(), (QList<int>{4, 9, 8})); // Rock before Jazz
}

TEST_F(ListStateTest, ATapWhileTheProcessorLoadsIsDroppedAndTapsReturnASecondLater)
{
    state->tapRow(12, 12, false, false);
    EXPECT_FALSE(state->canTapRow());
    state->tapRow(13, 13, false, false);
    EXPECT_EQ(source->selectedIndex(), 12);
    ASSERT_TRUE(vxtest::spinUntil([&] { return state->canTapRow(); }, 2000)); // 1 s, here 100 ms
    state->tapRow(13, 13, false, false);
    EXPECT_EQ(source->selectedIndex(), 13);
    // The processor's answer opens the gate again too.
    EXPECT_FALSE(state->canTapRow());
    patchArrives(13);
    ASSERT_TRUE(vxtest::spinUntil([&] { return state->canTapRow(); }, 2000));
}

TEST_F(ListStateTest, StyleGroupsHoldExactStylesAndAllTenAreListed)
{
    nameRow(1, QStringLiteral("a"), QStringLiteral("Rock"));
    nameRow(2, QStringLiteral("b"), QStringLiteral("rock")); // not the style's name
    nameRow(3, QStringLiteral("c"), QString());
    nameRow(4, QStringLiteral("d"), QStringLiteral("Acoustic"));
    const auto& groups = state->cataList();
    ASSERT_EQ(groups.size(), 10);
    EXPECT_EQ(groups[0].style, "Rock");
    EXPECT_EQ(groups[0].cells, (QList<int>{1}));
    EXPECT_EQ(groups[9].cells, (QList<int>{4}));
    int grouped = 0;
    for (const auto& g : groups)
        grouped += int(g.cells.size());
    EXPECT_EQ(grouped, 2);
    // A change of style regroups once.
    QSignalSpy regrouped(state.get(), &VXPresetListState::groupsChanged);
    nameRow(2, QStringLiteral("b"), QStringLiteral("Rock"));
    EXPECT_EQ(regrouped.count(), 1);
    EXPECT_EQ(state->getCataListLenght(0), (QList<int>{1, 2}));
}

TEST_F(ListStateTest, DragMovesToExactBytes)
{
    struct Case {
        const char* what;
        QString search;
        int oldPosition, newPosition;
        const char* bytes;
    };
    nameRow(3, QStringLiteral("x lead"));
    nameRow(10, QStringLiteral("y lead"));
    nameRow(20, QStringLiteral("z lead"));
    const Case cases[] = {
        {"row 3 below row 5", {}, 3, 6, "05 00 00 00 03 00 00 00"},
        {"row 6 above row 2", {}, 6, 2, "02 00 00 00 06 00 00 00"},
        {"searched: the first shown below the third", QStringLiteral("lead"), 0, 3, "14 00 00 00 03 00 00 00"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        lib().setPresetList(rows());
        nameRow(3, QStringLiteral("x lead"));
        nameRow(10, QStringLiteral("y lead"));
        nameRow(20, QStringLiteral("z lead"));
        source->setSearchText(k.search);
        sent.clear();
        state->dragMoved(k.oldPosition, k.newPosition);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], write(0x5000004, k.bytes));
    }
    // Dropped where it was: nothing.
    sent.clear();
    state->dragMoved(4, 5);
    state->dragMoved(4, 4);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ListStateTest, ADragKeepsTheSelectionOnTheCurrentPatch)
{
    c().setCurretIndex(5);
    selectPatch(5);
    state->tapRow(9, 9, true, false);
    state->dragMoved(5, 0); // the current patch to the top
    EXPECT_EQ(lib().presetList()[0].presetId, 1005);
    EXPECT_EQ(c().curretIndex(), 0);
    EXPECT_EQ(source->selectedIndex(), 0);
    EXPECT_TRUE(state->selectList().isEmpty());
    EXPECT_EQ(sentTo(0x90000).size(), 0u);
}

TEST_F(ListStateTest, MenuEntriesGreyAndHide)
{
    using A = VXPatchMenuEntry::Action;
    struct Case {
        bool multi, styleRow, canPaste;
        QList<A> shown;
        QList<A> grey;
    };
    const QList<A> all{A::importFrom, A::exportPatch, A::rename, A::copy, A::paste, A::style, A::upload, A::clear};
    const QList<A> styleRows{A::importFrom, A::exportPatch, A::rename, A::style, A::upload};
    const Case cases[] = {
        {false, false, true, all, {}},
        {false, false, false, all, {A::paste}},
        {true, false, true, all, {A::rename, A::copy, A::paste}},
        {false, true, true, styleRows, {}},
        {true, true, true, styleRows, {A::rename}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("multi %1 style %2 paste %3").arg(k.multi).arg(k.styleRow).arg(k.canPaste).toStdString());
        const auto entries = VXPresetListOperations::menuEntries(k.multi, k.styleRow, k.canPaste, true);
        QList<A> shown, grey;
        for (const auto& e : entries) {
            shown << e.action;
            if (!e.enabled)
                grey << e.action;
        }
        EXPECT_EQ(shown, k.shown);
        EXPECT_EQ(grey, k.grey);
    }
    const auto entries = VXPresetListOperations::menuEntries(false, false, true, true);
    EXPECT_EQ(entries.last().text, "Delete Patch");
    EXPECT_TRUE(entries.last().warning);
    EXPECT_EQ(entries[0].submenu, (QStringList{"Choose Dowloaded", "Choose Local"}));
    EXPECT_EQ(entries[5].text, "Style"); // "select Style" in the English table
    EXPECT_EQ(entries[5].submenu.size(), 10);
    EXPECT_EQ(entries[5].submenu[3], "Blues");
    // Without the community, its entries are grey.
    const auto alone = VXPresetListOperations::menuEntries(false, false, true, false);
    EXPECT_FALSE(alone[6].enabled);
    EXPECT_EQ(alone[0].submenuEnabled, (QList<bool>{false, true}));
}

TEST_F(ListStateTest, PasteGreyUntilACopy)
{
    auto paste = [&] {
        for (const auto& e : operations->menuEntries(false))
            if (e.action == VXPatchMenuEntry::Action::paste)
                return e.enabled;
        return false;
    };
    EXPECT_FALSE(paste());
    operations->operate(PsOperate::copyPreset, 5, 5);
    EXPECT_TRUE(paste());
    EXPECT_EQ(interactions.toasts().back().first, "Copy Success");
    EXPECT_TRUE(sent.empty());
}

TEST_F(ListStateTest, CopyThenPasteKeepsTheDestinationsNumber)
{
    nameRow(5, QStringLiteral("Lead"), QStringLiteral("Blues"));
    lib().setRowTexts(5, QStringLiteral("Lead"), QStringLiteral("Blues"), QStringLiteral("Ann"), QStringLiteral("Warm"));
    operations->operate(PsOperate::copyPreset, 5, 5);
    operations->operate(PsOperate::pastePreset, 8, 8);
    const auto* ask = interactions.open(Kind::confirm);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->title, "Copy");
    EXPECT_EQ(ask->text, "Are you sure to overwrite the selected patch?");
    ask->confirm();
    EXPECT_EQ(sentTo(0x5000003), (std::vector<SentMessage>{write(0x5000003, "08 00 00 00 05 00 00 00")}));
    const auto& row = lib().presetList()[8];
    EXPECT_EQ(row.name, "Lead");
    EXPECT_EQ(row.style, "Blues");
    EXPECT_EQ(row.author, "Ann");
    EXPECT_EQ(row.info, "Warm");
    EXPECT_EQ(row.presetId, 1008);
    EXPECT_EQ(interactions.toasts().back().first, "Paste Success");
    // The current patch is read again a moment later.
    ASSERT_TRUE(vxtest::spinUntil([&] { return !sentTo(0x1000000).empty(); }, 2000));
}

TEST_F(ListStateTest, RenameSendsTheNameAndShowsItAtOnce)
{
    operations->askRename(4);
    const auto* prompt = interactions.open(Kind::prompt);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->field, VXTextPrompt::Field::rename);
    EXPECT_EQ(prompt->title, "Rename");
    EXPECT_EQ(prompt->text, "A01-5"); // the patch number stands above the field
    EXPECT_EQ(prompt->initial, "Patch 5");
    prompt->accept(QStringLiteral("Lead"));
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x1010001, concat({le4(4), text("Lead", 17)}))}));
    EXPECT_EQ(lib().presetList()[4].name, "Lead");
    EXPECT_EQ(interactions.toasts().back().first, "Rename Success");
    // An empty name is no rename.
    operations->renamePatch(4, QString());
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ListStateTest, TheTargetsAreTheMultiSelectionOrTheRow)
{
    EXPECT_EQ(operations->targets(12), (QList<int>{12}));
    selectPatch(3);
    state->tapRow(4, 4, true, false);
    state->tapRow(9, 9, true, false);
    EXPECT_EQ(operations->targets(50), (QList<int>{3, 4, 9}));
}

} // namespace

namespace {

// What the processor reports of its list: a clear it made asks which patch it is on, a changed
// list is read again with the selection staying on the current patch, and a current index
// outside the list has it load the first patch.
TEST_F(ListStateTest, TheProcessorsListReportsAreFollowed)
{
    struct Case {
        const char* what;
        uint32_t address;
        const char* payload;
        int selectedBefore;
        std::vector<SentMessage> sends;
        int selectedAfter;
    };
    const Case cases[] = {
        {"a clear", 0x5000001, "09 00 00 00", 5, {request(0x90000, "")}, 5},
        {"a changed list", 0x1080001, "", 5, {request(0x1080000, "")}, 0},
        {"an index past the list", 0x90000, "2C 01", 5, {write(0x90000, "00 00 00 00")}, 0},
        {"an index past the list, the first patch selected", 0x90000, "FF FF", 0, {write(0x90000, "00 00 00 00")},
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c().setCurretIndex(0);
        selectPatch(k.selectedBefore);
        router().analysisData(k.address, hexBytes(k.payload));
        vxtest::drainPosted();
        // The patch read a selection brings 200 ms later is the current patch's, not asserted here.
        EXPECT_EQ(sentTo(k.sends.front().address), k.sends);
        EXPECT_EQ(source->selectedIndex(), k.selectedAfter);
    }
}

} // namespace
