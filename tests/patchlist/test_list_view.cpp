// The patch list on screen (offscreen), driven with QtTest input: clicks with Ctrl and Shift,
// Ctrl+A, arrow keys stepping on release, dragging rows by their handle, the row menu's greying,
// the Style tab, and the previous/next buttons.
#include "PatchListFixture.h"

#include "Views/Editor/preset_list/editable_text_widget.h"
#include "Views/Editor/preset_list/up_down_button.h"
#include "Views/Editor/preset_list/vx_preset_list.h"
#include "Views/Editor/preset_list/vx_preset_rows_view.h"
#include "Views/Manage/patch_manage.h"
#include "res/colors.h"
#include "vx_components_package/vx_text.h"
#include "Widgets/contextmenu/context_menu.h"
#include "Widgets/overlay/VXOverlayHost.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Puts the step buttons and the patch list into one real window on top of the base fixture's
// source, state and operations. A test sends mouse and key events to the widgets, then reads the
// outcome from state, source and the recorded messages in sent.
class ListViewTest : public PatchListTest {
protected:
    void SetUp() override
    {
        // The base goes first: the widgets below are constructed with source, state and
        // operations, which come from it.
        PatchListTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(400, 740);
        host = new VXOverlayHost(window.get());
        // This switch is static, so it holds for every host in the process until TearDown turns it
        // back on. Without animations a test can look at the topmost layer right after draining
        // the posted events.
        VXOverlayHost::setAnimationsEnabled(false);
        auto* column = new QVBoxLayout(window.get());
        buttons = new UpDownButton(*source);
        buttons->setFixedSize(64, 32);
        column->addWidget(buttons);
        list = new VXPresetList(*state, *operations);
        list->setFixedWidth(246);
        column->addWidget(list, 1);
        window->show();
        QApplication::setActiveWindow(window.get());
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        vxtest::drainPosted();
        // Drops whatever building and showing the widgets sent, so that sent[0] in a test is the
        // first message of its own action.
        sent.clear();
    }
    void TearDown() override
    {
        // Only the host is deleted by hand, and before the window it was built on. The buttons and
        // the list became children of the window when they were added to its layout, so
        // window.reset() destroys them. All of them go before the base's TearDown, because they
        // work on the base's objects.
        delete host;
        window.reset();
        VXOverlayHost::setAnimationsEnabled(true);
        PatchListTest::TearDown();
    }
    VXPresetRowsView* rows() const { return list->allRows(); }
    // A line is a position among the rows shown now, not a patch index; the two agree only while
    // no search narrows the list.
    QPoint rowPoint(int line) const { return rows()->nameRect(line).center(); }
    void click(int line, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(rows()->viewport(), Qt::LeftButton, mods, rowPoint(line));
        vxtest::drainPosted();
    }
    // Drags the row at line into a gap. Slot n is the upper edge of line n, counted from the top
    // of the content, so the scroll offset is taken off: in an unscrolled list with rows 30 high,
    // slot 6 is y = 180, the edge between rows 5 and 6.
    void drag(VXPresetRowsView* view, int line, int slot)
    {
        const QPoint from = view->handleRect(line).center();
        const int y = qRound(slot * view->rowHeight()) - view->verticalScrollBar()->value();
        // x stays on the handle's column, and the clamp keeps the release inside the viewport when
        // the slot lies at or past its edge.
        const QPoint to(from.x(), std::clamp(y, 1, view->viewport()->height() - 1));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->viewport(), QPoint(from.x(), (from.y() + to.y()) / 2));
        QTest::mouseMove(view->viewport(), to);
        // Checked while the button is still down, so a press that missed the handle fails here and
        // not later as a missing message.
        EXPECT_TRUE(view->isDragging());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        vxtest::drainPosted();
    }
    // The open menu's entries: text and whether it acts.
    QList<std::pair<QString, bool>> menuEntries(ContextMenu* menu) const
    {
        // Entries of another type are left out. The tests use one number for this list and for
        // menu->entries(), which works only as long as each entry before it is a VXPatchMenuItem.
        QList<std::pair<QString, bool>> out;
        for (QWidget* w : menu->entries())
            if (auto* item = qobject_cast<VXPatchMenuItem*>(w))
                out.append({item->text(), item->isActive()});
        return out;
    }
    // Returns null when no layer is open or when the top layer holds something other than a menu,
    // so callers assert on the result before using it.
    ContextMenu* openMenu(VXPresetRowsView* view, int line)
    {
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->nameRect(line).center());
        vxtest::drainPosted();
        const auto layer = host->topmost();
        return layer ? qobject_cast<ContextMenu*>(layer->content()) : nullptr;
    }

    std::unique_ptr<QWidget> window;
    VXOverlayHost* host = nullptr;
    VXPresetList* list = nullptr;
    UpDownButton* buttons = nullptr;
};

TEST_F(ListViewTest, AClickLoadsThePatch)
{
    click(12);
    ASSERT_FALSE(sent.empty());
    // The payload is the row index in four bytes, low byte first: 12 is 0C 00 00 00.
    EXPECT_EQ(sent[0], write(0x90000, "0C 00 00 00"));
    // The request for the patch's data follows the selection later, not in the same step, so the
    // test waits up to two seconds for it.
    ASSERT_TRUE(vxtest::spinUntil([&] { return sent.size() >= 2; }, 2000));
    EXPECT_EQ(sent[1], request(0x1000000, "0C 00 00 00"));
    EXPECT_EQ(changePatches, 1);
    EXPECT_TRUE(state->isHighlighted(12));
}

TEST_F(ListViewTest, CtrlAndShiftClicksAndCtrlA)
{
    // Patch 7 becomes the selection without a click; the Ctrl clicks below add to it, which is why
    // 7 leads the list.
    source->updateSelectedIndex(7, false);
    click(9, Qt::ControlModifier);
    click(12, Qt::ControlModifier);
    EXPECT_EQ(state->selectList(), (QList<int>{7, 9, 12}));
    click(15, Qt::ShiftModifier);
    // The range covers 7 to 15, not just 12 to 15. Rows already selected keep their places (7, 9,
    // 12), and the missing ones are appended in ascending order.
    EXPECT_EQ(state->selectList(), (QList<int>{7, 9, 12, 8, 10, 11, 13, 14, 15}));
    EXPECT_TRUE(sent.empty()); // nothing goes to the processor
    // Ctrl+A takes the rows the search shows.
    nameRow(20, QStringLiteral("Lead"));
    nameRow(40, QStringLiteral("lead 2"));
    QTest::keyClicks(list->searchField(), QStringLiteral("lead"));
    rows()->setFocus();
    QTest::keyClick(rows(), Qt::Key_A, Qt::ControlModifier);
    // The two matches replace the nine rows selected before. The search ignores case: "lead" finds
    // both "Lead" and "lead 2".
    EXPECT_EQ(state->selectList(), (QList<int>{20, 40}));
    EXPECT_EQ(rows()->lines().size(), 2);
}

TEST_F(ListViewTest, ArrowKeysStepOnReleaseOnly)
{
    source->updateSelectedIndex(4, false);
    rows()->setFocus();
    QTest::keyPress(rows(), Qt::Key_Down);
    // Held: the repeats change nothing.
    QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(rows(), &repeatPress);
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(rows(), &repeatRelease);
    EXPECT_EQ(source->selectedIndex(), 4);
    QTest::keyRelease(rows(), Qt::Key_Down);
    EXPECT_EQ(source->selectedIndex(), 5);
    EXPECT_EQ(sentTo(0x90000), (std::vector<SentMessage>{write(0x90000, "05 00 00 00")}));
    // A second press before the answer is dropped.
    QTest::keyClick(rows(), Qt::Key_Down);
    EXPECT_EQ(source->selectedIndex(), 5);
}

TEST_F(ListViewTest, DraggingRowsByTheirHandle)
{
    drag(rows(), 3, 6); // below row 5
    ASSERT_EQ(sentTo(0x5000004).size(), 1u);
    // The target comes first, then the source. Taking row 3 out moves rows 4 and 5 up by one, so
    // the gap at slot 6 becomes index 5.
    EXPECT_EQ(sentTo(0x5000004)[0], write(0x5000004, "05 00 00 00 03 00 00 00"));
    EXPECT_EQ(lib().presetList()[5].presetId, 1003);

    // Starts again from the unmoved list. The call is qualified because the fixture's own rows(),
    // which returns the view, hides the base's rows(), which returns the list data.
    lib().setPresetList(PatchListTest::rows());
    nameRow(3, QStringLiteral("x lead"));
    nameRow(10, QStringLiteral("y lead"));
    nameRow(20, QStringLiteral("z lead"));
    list->searchField()->setText(QStringLiteral("lead"));
    ASSERT_EQ(rows()->lines().size(), 3);
    drag(rows(), 0, 3); // the first shown below the third
    // sent is not cleared in between, so the first drag's message is still counted and the new one
    // is at index 1.
    ASSERT_EQ(sentTo(0x5000004).size(), 2u);
    EXPECT_EQ(sentTo(0x5000004)[1], write(0x5000004, "14 00 00 00 03 00 00 00"));
}

TEST_F(ListViewTest, TheRowMenuGreysWhatCannotBeDone)
{
    ContextMenu* menu = openMenu(rows(), 4);
    ASSERT_NE(menu, nullptr);
    const auto plain = menuEntries(menu);
    ASSERT_EQ(plain.size(), 8);
    EXPECT_EQ(plain[0].first, "Import Patch");
    EXPECT_EQ(plain[4], std::make_pair(QStringLiteral("Paste"), false)); // nothing copied yet
    EXPECT_TRUE(plain[2].second);
    // "Copy" closes the menu, then copies.
    QTest::mouseClick(menu->entries()[3], Qt::LeftButton);
    vxtest::drainPosted();
    // Another kind of layer may be on top, so the check is that no menu is there, not that there
    // is no layer.
    EXPECT_EQ(host->topmost() ? qobject_cast<ContextMenu*>(host->topmost()->content()) : nullptr, nullptr);
    EXPECT_EQ(lib().copyIndex(), 4);

    // With a multi-selection Rename, Copy and Paste are grey.
    source->updateSelectedIndex(4, false);
    click(6, Qt::ControlModifier);
    menu = openMenu(rows(), 6);
    ASSERT_NE(menu, nullptr);
    const auto multi = menuEntries(menu);
    EXPECT_FALSE(multi[2].second);
    EXPECT_FALSE(multi[3].second);
    // Paste is grey for another reason than before: patch 4 has been copied by now, so only the
    // multi-selection can disable it.
    EXPECT_FALSE(multi[4].second);
    EXPECT_TRUE(multi[7].second);
    // A grey entry does nothing.
    QTest::mouseClick(menu->entries()[2], Qt::LeftButton);
    EXPECT_EQ(interactions.open(Kind::prompt), nullptr);
    // "Import Patch" opens its sub-menu beside it.
    QTest::mouseClick(menu->entries()[0], Qt::LeftButton);
    vxtest::drainPosted();
    auto* sub = qobject_cast<ContextMenu*>(host->topmost()->content());
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(sub, menu);
    const auto sources = menuEntries(sub);
    EXPECT_EQ(sources, (QList<std::pair<QString, bool>>{{"Choose Dowloaded", false}, {"Choose Local", true}}));
    QTest::mouseClick(sub->entries()[1], Qt::LeftButton);
    vxtest::drainPosted();
    EXPECT_NE(interactions.open(Kind::pick), nullptr); // the local import begins
    // Choosing in the sub-menu closes both menus, not just the sub-menu.
    EXPECT_EQ(host->topmost() ? qobject_cast<ContextMenu*>(host->topmost()->content()) : nullptr, nullptr);
}

TEST_F(ListViewTest, TheStyleTabListsAllGroupsAndItsRowsHaveAShorterMenu)
{
    nameRow(2, QStringLiteral("a"), QStringLiteral("Metal"));
    nameRow(5, QStringLiteral("b"), QStringLiteral("Metal"));
    list->showTab(VXPresetListState::Tab::style);
    VXPresetRowsView* style = list->styleRows();
    // Ten headers, all closed: the selected patch is in none.
    ASSERT_EQ(style->lines().size(), 10);
    QTest::mouseClick(style->viewport(), Qt::LeftButton, {}, style->lineRect(1).center());
    ASSERT_EQ(style->lines().size(), 12);
    EXPECT_EQ(style->lines()[2].index, 2);
    EXPECT_EQ(style->lines()[3].index, 5);
    ContextMenu* menu = openMenu(style, 3);
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (const auto& [text, active] : menuEntries(menu))
        texts << text;
    EXPECT_EQ(texts, (QStringList{"Import Patch", "Export Patch", "Rename", "Style", "Upload Cloud"}));
    host->topmost()->close();
    QTest::mouseClick(style->viewport(), Qt::LeftButton, {}, style->nameRect(3).center());
    vxtest::drainPosted();
    EXPECT_EQ(sentTo(0x90000), (std::vector<SentMessage>{write(0x90000, "05 00 00 00")}));
}

TEST_F(ListViewTest, TheStepButtonsHoverAndStep)
{
    source->updateSelectedIndex(10, false);
    QTest::mouseMove(buttons, buttons->previousRect().center());
    EXPECT_TRUE(buttons->previousHovered());
    EXPECT_FALSE(buttons->nextHovered());
    QTest::mouseClick(buttons, Qt::LeftButton, {}, buttons->nextRect().center());
    EXPECT_EQ(source->selectedIndex(), 11);
    // Had this click been taken, the selection would be back at 10 and a second message would have
    // gone out.
    QTest::mouseClick(buttons, Qt::LeftButton, {}, buttons->previousRect().center()); // the gate waits
    EXPECT_EQ(source->selectedIndex(), 11);
    EXPECT_EQ(sentTo(0x90000).size(), 1u);
}

TEST_F(ListViewTest, RowsAreThirtyHighAndTheSelectedOneIsHighlightedWithAnAccentNumber)
{
    source->updateSelectedIndex(7, false);
    QApplication::processEvents();
    EXPECT_EQ(rows()->lineRect(1).height(), 30);
    const QImage shot = rows()->viewport()->grab().toImage();
    // Takes one pixel, two in from the row's left edge and at half its height, as the row's
    // background.
    const auto background = [&](int line) { return QColor(shot.pixel(rows()->lineRect(line).left() + 2, rows()->lineRect(line).center().y())); };
    EXPECT_EQ(background(7), QColor(0xFF2B2C2Eu));
    EXPECT_EQ(background(8), QColor(0xFF080808u));
    // The number is drawn in the accent colour on the selected row only.
    const auto hasAccent = [&](int line) {
        // Looks for an exact match in the first 50 pixels of the row. Smoothed glyph edges blend
        // with the background, so at least one pixel must be fully covered by the accent colour.
        const QRect r = rows()->lineRect(line);
        for (int x = r.left(); x < r.left() + 50; ++x)
            for (int y = r.top(); y < r.bottom(); ++y)
                if (QColor(shot.pixel(x, y)) == VXColors::appMain())
                    return true;
        return false;
    };
    EXPECT_TRUE(hasAccent(7));
    EXPECT_FALSE(hasAccent(8));
}

TEST_F(ListViewTest, TheFourthStyleOfTheMenuIsBlues)
{
    ContextMenu* menu = openMenu(rows(), 6);
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->entries()[5], Qt::LeftButton); // "Style"
    vxtest::drainPosted();
    auto* styles = qobject_cast<ContextMenu*>(host->topmostModal()->content());
    ASSERT_NE(styles, nullptr);
    ASSERT_EQ(styles->entries().size(), 10);
    QTest::mouseClick(styles->entries()[3], Qt::LeftButton);
    vxtest::drainPosted();
    ASSERT_EQ(sentTo(0x1010003).size(), 1u);
    // The message holds the patch index 6 in four bytes, then the style's name in a ten-byte
    // field.
    EXPECT_EQ(sentTo(0x1010003)[0], write(0x1010003, concat({le4(6), text("Blues", 10)})));
}

// ---- what the views follow -------------------------------------------------------------------------

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    // Qt drops an event filter when the filter object is destroyed, so a counter on the stack may
    // end before the widget it watches.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        // False passes the event on to the widget; true would swallow the paint.
        return false;
    }
};

TEST_F(ListViewTest, TheUnsavedMarkRepaintsTheRowsWhenTheProcessorReportsIt)
{
    source->updateSelectedIndex(7, false);
    // Lets paints that are already pending happen before the counter is installed.
    QApplication::processEvents();
    PaintCounter painted(rows()->viewport());
    struct Case {
        int mark;
        const char* shown;
    };
    // The mark is set and then cleared. Row 7 shows "Patch 8" because the names count from 1.
    for (const Case k : {Case{1, "Patch 8 *"}, Case{0, "Patch 8"}}) {
        SCOPED_TRACE(k.mark);
        const int before = painted.paints;
        router().analysisData(0x3000003, le4(k.mark));
        ASSERT_TRUE(vxtest::spinUntil([&] { return painted.paints > before; }, 2000));
        EXPECT_EQ(state->shownName(7), k.shown);
        EXPECT_EQ(state->shownName(8), "Patch 9"); // never on another row
    }
}

TEST_F(ListViewTest, ASelectionOutOfViewScrollsTheListToIt)
{
    const QScrollBar* bar = rows()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    source->updateSelectedIndex(150, false);
    // With rows 30 high, row 150 starts 4500 pixels down, far below a window 740 high. The whole
    // row must be visible, not just a part of it.
    ASSERT_TRUE(vxtest::spinUntil([&] { return rows()->viewport()->rect().contains(rows()->lineRect(150)); }, 2000));
    EXPECT_GT(bar->value(), 0);
}

TEST_F(ListViewTest, TheTabBarFollowsTheTabChosenElsewhere)
{
    PaintCounter painted(list->tabBar());
    const int before = painted.paints;
    // The tab is changed in the state, not through the list's showTab(), so the bar can repaint
    // only by following the state.
    state->setTab(VXPresetListState::Tab::style);
    ASSERT_TRUE(vxtest::spinUntil([&] { return painted.paints > before; }, 2000));
}

TEST(PatchManagePage, ShowsItsPlaceholderRows)
{
    PatchManage page;
    page.resize(1300, 740);
    QStringList texts;
    for (auto* t : page.listView()->findChildren<VXText*>())
        texts << t->text();
    // Each placeholder row carries the same two texts, so the number of hits equals the number of
    // rows.
    EXPECT_EQ(texts.count(QStringLiteral("P01-1")), PatchManage::kRowCount);
    EXPECT_EQ(texts.count(QStringLiteral("note")), PatchManage::kRowCount);
    QStringList controls;
    for (auto* t : page.controlRow()->findChildren<VXText*>())
        controls << t->text();
    EXPECT_TRUE(controls.contains(QStringLiteral("Device")));
    EXPECT_NE(page.lowerPanel(), nullptr);
}

} // namespace
