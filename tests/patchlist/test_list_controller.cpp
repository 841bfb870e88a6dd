// The patch list's selection and stepping: clicks and steps send the patch to the processor,
// answers only move the selection, next/previous wrap and wait for each answer, the search and
// the shown rows, the save prompt, the keyboard's own gate, scrolling and patch numbers.
#include "PatchListFixture.h"

#include <QSignalSpy>

namespace {

class ListControllerTest : public PatchListTest {
protected:
    // The processor loaded the patch the last step asked for, and the gate reopened.
    void answer()
    {
        // The processor is asked for the patch a moment after the step; then it answers.
        ASSERT_TRUE(vxtest::spinUntil([&] { return c().curretIndex() == source->selectedIndex(); }, 2000));
        patchArrives(c().curretIndex());
        ASSERT_TRUE(vxtest::spinUntil([&] { return source->canChangePreset(); }, 2000));
    }
    void select(int index)
    {
        source->updateSelectedIndex(index, false);
        patchArrives(index);
        ASSERT_TRUE(vxtest::spinUntil([&] { return source->canChangePreset(); }, 2000));
        vxtest::drainPosted();
        sent.clear();
        changePatches = 0;
    }
};

TEST_F(ListControllerTest, AClickSelectsThePatchOnTheProcessorThenReadsIt)
{
    source->updateSelectedIndex(12);
    ASSERT_EQ(sent, (std::vector<SentMessage>{write(0x90000, "0C 00 00 00")}));
    ASSERT_TRUE(vxtest::spinUntil([&] { return sent.size() == 2; }, 2000));
    EXPECT_EQ(sent[1], request(0x1000000, "0C 00 00 00"));
    EXPECT_EQ(source->selectedIndex(), 12);
    vxtest::drainPosted();
    EXPECT_EQ(changePatches, 1);
    // The answer moves nothing and the list sends nothing more (the current patch reads the
    // patch's scene on its own).
    patchArrives(12);
    vxtest::drainPosted();
    EXPECT_EQ(listSends(), (std::vector<SentMessage>{write(0x90000, "0C 00 00 00"), request(0x1000000, "0C 00 00 00")}));
    EXPECT_EQ(changePatches, 1);
}

TEST_F(ListControllerTest, NextAndPreviousWrapAroundTheList)
{
    struct Case {
        int from;
        bool next;
        int to;
        bool movedDown;
    };
    const Case cases[] = {
        {5, true, 6, true}, {299, true, 0, false}, {5, false, 4, false}, {0, false, 299, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(k.from).arg(k.next ? "next" : "previous").toStdString());
        select(k.from);
        k.next ? source->goToNext() : source->goToPrevious();
        EXPECT_EQ(source->selectedIndex(), k.to);
        EXPECT_EQ(source->movedDown(), k.movedDown);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0], write(0x90000, le4(k.to)));
        vxtest::drainPosted();
        EXPECT_EQ(changePatches, 1);
        answer();
    }
}

TEST_F(ListControllerTest, TwoNextPressesBeforeTheAnswerSelectOnePatch)
{
    select(7);
    source->goToNext();
    source->goToNext();
    EXPECT_EQ(source->selectedIndex(), 8);
    EXPECT_EQ(sentTo(0x90000).size(), 1u);
    // The gate opens a moment after the answer, not at once.
    patchArrives(8);
    EXPECT_FALSE(source->canChangePreset());
    ASSERT_TRUE(vxtest::spinUntil([&] { return source->canChangePreset(); }, 2000));
    source->goToNext();
    EXPECT_EQ(source->selectedIndex(), 9);
    EXPECT_EQ(sentTo(0x90000).size(), 2u);
}

TEST_F(ListControllerTest, WithoutACurrentPatchTheStepsDoNothing)
{
    select(0);
    c().setCurretPreset(nullptr);
    sent.clear();
    source->goToPrevious(); // once selected patch -1
    source->goToNext();
    source->stepButton(false);
    EXPECT_EQ(source->selectedIndex(), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(source->canChangePreset());
}

TEST_F(ListControllerTest, TheSearchMatchesNamesOnlyInAnyCase)
{
    nameRow(3, QStringLiteral("Rock Lead"));
    nameRow(10, QStringLiteral("bro"));
    nameRow(20, QStringLiteral("ZERO"));
    nameRow(30, QStringLiteral("rO"));
    // Only names count: a style or author holding "ro" does not.
    nameRow(40, QStringLiteral("Clean"), QStringLiteral("Rock"));
    lib().setRowTexts(50, QStringLiteral("Plain"), QString(), QStringLiteral("Robert"), QStringLiteral("rough"));
    QSignalSpy rowsChanged(source.get(), &PresetListSourceController::rowsChanged);
    source->setSearchText(QStringLiteral("ro"));
    EXPECT_EQ(rowsChanged.count(), 1);
    EXPECT_EQ(source->filteredIndices(), (QList<int>{3, 10, 20, 30}));
    source->setSearchText(QStringLiteral("ro")); // the same text: nothing
    EXPECT_EQ(rowsChanged.count(), 1);
    source->setSearchText(QString());
    EXPECT_EQ(source->filteredCount(), 300);
}

TEST_F(ListControllerTest, StepsThroughTheShownRowsWrapAround)
{
    nameRow(3, QStringLiteral("lead a"));
    nameRow(10, QStringLiteral("Lead b"));
    nameRow(20, QStringLiteral("LEAD c"));
    source->setSearchText(QStringLiteral("lead"));
    struct Case {
        int selected;
        bool down;
        int expected;
    };
    const Case cases[] = {
        {3, true, 10}, {20, true, 3}, {3, false, 20}, {10, false, 3},
        // A selected patch the search hides: the first shown row going down, the last going up.
        {5, true, 3}, {5, false, 20},
    };
    for (const Case& k : cases) {
        select(k.selected);
        EXPECT_EQ(source->getDownOruPfilteredItemIndex(k.down), k.expected) << k.selected << " " << k.down;
    }
    EXPECT_EQ(source->getListModelsIndexForFilteredItems(1), 10);
    EXPECT_EQ(source->getFilteredItemsForListModelsIndex(20), 2);
    EXPECT_EQ(source->getFilteredItemsForListModelsIndex(5), -1);
    source->setSearchText(QStringLiteral("nothing like it"));
    EXPECT_EQ(source->getDownOruPfilteredItemIndex(true), -1);
    EXPECT_EQ(source->getListModelsIndexForFilteredItems(0), -1);
}

TEST_F(ListControllerTest, TheSavePromptBeforeLeavingAModifiedPatch)
{
    for (const char* answer : {"OK", "Cancel", "outside"}) {
        SCOPED_TRACE(answer);
        select(7);
        setModified(true);
        source->updateSelectedIndex(9);
        const auto* prompt = interactions.open(Kind::choice);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->title, "Save");
        EXPECT_EQ(prompt->text, "Previous patch has been changed, do you want to save the patch?");
        EXPECT_EQ(source->selectedIndex(), 7);
        EXPECT_TRUE(sent.empty());
        const std::string a = answer;
        if (a == "OK") {
            prompt->confirm();
            // The patch left is saved under its own name; the new one follows 500 ms (here 30) later.
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], write(0x5000000, concat({le4(7), text("Patch 8", 17)})));
            EXPECT_EQ(source->selectedIndex(), 7);
            ASSERT_TRUE(vxtest::spinUntil([&] { return source->selectedIndex() == 9; }, 2000));
        } else {
            a == "Cancel" ? prompt->cancel() : prompt->dismiss();
            EXPECT_EQ(source->selectedIndex(), 9);
            EXPECT_TRUE(sentTo(0x5000000).empty());
        }
        EXPECT_EQ(sentTo(0x90000), (std::vector<SentMessage>{write(0x90000, "09 00 00 00")}));
        vxtest::drainPosted();
        EXPECT_EQ(changePatches, 1);
        setModified(false);
    }
}

TEST_F(ListControllerTest, TheStepButtonsWithASearchAskToSaveAndWaitForTheAnswer)
{
    nameRow(3, QStringLiteral("lead a"));
    nameRow(10, QStringLiteral("lead b"));
    source->setSearchText(QStringLiteral("lead"));
    select(3);
    setModified(true);
    source->stepButton(true);
    const auto* prompt = interactions.open(Kind::choice);
    ASSERT_NE(prompt, nullptr); // an edited patch is not left without asking
    prompt->cancel();
    EXPECT_EQ(source->selectedIndex(), 10);
    EXPECT_FALSE(source->canChangePreset());
    source->stepButton(true); // before the answer: nothing
    EXPECT_EQ(source->selectedIndex(), 10);
    EXPECT_EQ(sentTo(0x90000).size(), 1u);
    setModified(false);
    answer();
    source->stepButton(true); // the last shown row wraps to the first
    EXPECT_EQ(source->selectedIndex(), 3);
}

TEST_F(ListControllerTest, AnswersMoveTheSelectionWithoutSendingOrAsking)
{
    select(4);
    setModified(true);
    QSignalSpy selected(source.get(), &PresetListSourceController::selectedIndexChanged);
    patchArrives(9);
    EXPECT_EQ(source->selectedIndex(), 9);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_TRUE(listSends().empty());
    EXPECT_EQ(interactions.open(Kind::choice), nullptr);
}

TEST_F(ListControllerTest, KeyboardStepsWaitForTheAnswerOrThreeSeconds)
{
    select(5);
    source->updateIndex(true);
    source->updateIndex(true); // before the answer: dropped
    EXPECT_EQ(source->selectedIndex(), 6);
    EXPECT_EQ(sentTo(0x90000), (std::vector<SentMessage>{write(0x90000, "06 00 00 00")}));
    EXPECT_TRUE(source->isUpdatingDevice());
    vxtest::drainPosted();
    EXPECT_EQ(changePatches, 0); // keyboard steps announce no patch change
    // No answer: free again after the release time (3 s, here 200 ms).
    ASSERT_TRUE(vxtest::spinUntil([&] { return !source->isUpdatingDevice(); }, 2000));
    source->updateIndex(false);
    EXPECT_EQ(source->selectedIndex(), 5);
    // An answer frees it at once.
    patchArrives(5);
    EXPECT_FALSE(source->isUpdatingDevice());
}

TEST_F(ListControllerTest, TheUnsavedMarkShowsOnTheSelectedRowOnly)
{
    select(7);
    QSignalSpy mark(source.get(), &PresetListSourceController::unsavedMarkChanged);
    setModified(true);
    EXPECT_EQ(mark.count(), 1);
    EXPECT_TRUE(source->showsUnsavedMark(7));
    EXPECT_FALSE(source->showsUnsavedMark(8));
    EXPECT_EQ(state->shownName(7), "Patch 8 *");
    EXPECT_EQ(state->shownName(8), "Patch 9");
    setModified(true); // the same mark again: nothing
    EXPECT_EQ(mark.count(), 1);
    setModified(false);
    EXPECT_EQ(state->shownName(7), "Patch 8");
}

TEST(ListScroll, BringsARowIntoViewByTheDirectionOfTheStep)
{
    using K = VXListScroll::Kind;
    struct Case {
        int position;
        double offset;
        bool movedDown;
        K kind;
        double to;
        bool toEnd;
    };
    // A 300-row list of 30-point rows in a 300-point viewport.
    const Case cases[] = {
        {5, 0, true, K::none, 0, false},       // visible
        {9, 0, true, K::none, 0, false},       // the bottom row is visible
        {10, 0, true, K::jump, 30, false},     // one below: it becomes the bottom row
        {299, 0, true, K::animate, 0, true},   // the last row: to the end
        {0, 8700, false, K::animate, 0, false},
        {40, 3000, false, K::animate, 930, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.position);
        const VXListScroll s = PresetListSourceController::scrollFor(k.position, k.offset, 300, 30, k.movedDown, 299);
        EXPECT_EQ(s.kind, k.kind);
        if (s.kind != K::none && !k.toEnd)
            EXPECT_DOUBLE_EQ(s.offset, k.to);
        EXPECT_EQ(s.toEnd, k.toEnd);
    }
}

TEST_F(ListControllerTest, PatchNumbersFollowTheModel)
{
    struct Case {
        VXDeviceModel model;
        int index;
        const char* number;
    };
    const Case cases[] = {
        {VXDeviceModel::qx720, 0, "A01-1"}, {VXDeviceModel::qx720, 7, "A02-3"}, {VXDeviceModel::qx720, 299, "A60-5"},
        {VXDeviceModel::qx510, 0, "A00-1"}, {VXDeviceModel::qx510, 299, "A99-3"}, {VXDeviceModel::qx640, 299, "A75-4"},
    };
    for (const Case& k : cases) {
        setDevice(k.model, QStringLiteral("V1.3.5"));
        EXPECT_EQ(state->numberText(k.index), k.number);
    }
}

} // namespace
