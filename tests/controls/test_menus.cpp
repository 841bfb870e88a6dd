// The drop-down field, the anchored card it opens and the context menu, under QtTest input in a
// window with its overlay host: placement, picks, multi-selection with its limit, the owner rule,
// and menus that close only their own layer.
#include "ControlTestSupport.h"

#include "Widgets/contextmenu/context_menu.h"
#include "Widgets/dropdown/dropdown_search.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "Widgets/toasat.h"
#include "vx_components_package/vx_text.h"

#include <QPushButton>

#include <optional>
#include <vector>

namespace {

using namespace vxtest;

// Opens drop-down lists and context menus with mouse and key events and compares the card's place,
// the reported picks and the layers still open with what is expected. A tapped field gives access
// to its layer through popupHandle(), and the helpers look up the card or click beside it there,
// so they need an open list. Picks arrive through onChanged in vectors local to each test. Where
// layers are stacked, their handles are taken first and asked after the pick or click, which shows
// whether the right one closed.
class Menus : public OverlayWindowTest {
protected:
    // T cannot be deduced from the nested Config type, so callers have to name it, as in
    // field<int>(cfg).
    template <typename T>
    DropdownSearch<T>* field(typename DropdownSearch<T>::Config c, QRect at = QRect(100, 100, 240, 35))
    {
        auto* f = place(new DropdownSearch<T>(std::move(c)), at.topLeft());
        f->resize(at.size());
        // Lets pending layout and show events run, so the field has its final place when a tap
        // hangs the card under it.
        QApplication::processEvents();
        return f;
    }
    QRect card(DropdownSearchBase* f)
    {
        // The layer takes in more than the card, as clicks beside the card land on it too, so the
        // card's place has to be asked of the layer.
        auto* layer = static_cast<VXPopupMenuLayer*>(f->popupHandle()->content());
        return layer->cardGeometry();
    }
    void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QRect(QPoint(), w->size()).center()); }
    void tapOutside(DropdownSearchBase* f)
    {
        QWidget* layer = f->popupHandle()->content();
        // Clear of the cards in the tests that use this: their fields stand at the default place,
        // so the cards span x 100 to 340.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(1250, 20));
    }
    QString toastText()
    {
        // No toast and a closed toast both read as an empty text, so a case without one can simply
        // compare with QString().
        auto t = Toast::current();
        if (!t || !t->isOpen())
            return {};
        return static_cast<ToastWidget*>(t->content())->text();
    }

};

TEST(PopupPosition, TheCardGoesToTheAnchorAndStaysInTheWindow)
{
    const QSizeF win(1300, 740);
    const struct {
        const char* what;
        // The four numbers are distances from the left, top, right and bottom edges of the window.
        // {100, 135, 960, 605} is a line from x 100 to 1300 - 960 = 340 at y 135, the lower edge
        // of a field.
        VXRelativeRect anchor;
        QSizeF card;
        bool rtl;
        QPointF expected;
    } cases[] = {
        {"under a field on the left", {100, 135, 960, 605}, {240, 200}, false, {100, 135}},
        {"nearer the right edge: grows leftwards from the anchor's right end", {1000, 135, 60, 605}, {400, 200}, false, {840, 135}},
        {"equal sides, left to right", {500, 100, 500, 640}, {100, 50}, false, {500, 100}},
        {"equal sides, right to left", {500, 100, 500, 640}, {100, 50}, true, {700, 100}},
        {"touching the left edge", {0, 100, 1060, 640}, {240, 200}, false, {0, 100}},
        {"past the right edge is pushed back", {1200, 100, 50, 640}, {40, 50}, false, {1210, 100}},
        {"wider than the gap on the left", {-30, 100, 1090, 640}, {240, 200}, false, {0, 100}},
        {"running past the bottom is moved up", {100, 635, 960, 105}, {240, 200}, false, {100, 540}},
        {"above the top", {100, -20, 960, 760}, {240, 200}, false, {100, 0}},
    };
    // The nearer side holds the card: with 60 left on the right, its right end is at 1240 and x is
    // 1240 - 400 = 840. At equal distances the text direction decides, so right to left gives 800
    // - 100 = 700. Last, the card is pushed into the window: 635 + 200 passes 740, so y becomes
    // 540.
    for (const auto& c : cases)
        EXPECT_EQ(customMenuPosition(win, c.card, c.anchor, c.rtl), c.expected) << c.what;
}

TEST_F(Menus, TheListHangsUnderTheFieldAsWideAndAlwaysTheSameHeight)
{
    const struct {
        const char* what;
        QRect field;
        // A given value is the exact height, not just a limit: two items get 150 as twelve do, and
        // without a value both get 200.
        std::optional<double> maxHeight;
        QRect expected;
        int items = 2;
    } cases[] = {
        {"default 200 for two items", {100, 100, 240, 35}, std::nullopt, {100, 135, 240, 200}},
        {"default 200 for twelve items", {100, 100, 240, 35}, std::nullopt, {100, 135, 240, 200}, 12},
        {"maxHeight 150 for two items", {100, 100, 240, 35}, 150.0, {100, 135, 240, 150}},
        {"maxHeight 150 for twelve items", {100, 100, 240, 35}, 150.0, {100, 135, 240, 150}, 12},
        {"low in the window: moved up to the bottom edge", {300, 650, 200, 35}, std::nullopt, {300, 540, 200, 200}},
        {"at the left edge", {0, 300, 180, 35}, std::nullopt, {0, 335, 180, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DropdownSearch<int>::Config cfg;
        QList<int> items;
        for (int i = 0; i < c.items; ++i)
            items << i;
        cfg.items = items;
        cfg.maxHeight = c.maxHeight;
        auto* f = field<int>(cfg, c.field);
        tap(f);
        ASSERT_TRUE(f->isPopupOpen());
        EXPECT_TRUE(f->isFocused());
        // The card begins at the lower edge of the field, 100 + 35 = 135. Under the field at y 650
        // it would end at 685 + 200 = 885, so it moves up to 740 - 200 = 540 and covers the field.
        EXPECT_EQ(card(f), c.expected);
        EXPECT_EQ(f->selectionWidget()->rows().size(), c.items);
        // The list fills the card: nothing blank below it.
        EXPECT_EQ(f->selectionWidget()->height(), c.expected.height());
        f->closePopup();
        EXPECT_FALSE(f->isFocused());
        delete f;
    }
}

TEST_F(Menus, WithoutItemsTheListSaysNoDataFound)
{
    // Items that were not set and a list that is empty are two states of the configuration; both
    // have to open a card rather than ignore the tap.
    for (bool absent : {true, false}) {
        DropdownSearch<QString>::Config cfg;
        if (!absent)
            cfg.items = QStringList{};
        auto* f = field<QString>(cfg);
        tap(f);
        ASSERT_TRUE(f->isPopupOpen());
        ASSERT_NE(f->selectionWidget()->noDataText(), nullptr);
        EXPECT_EQ(static_cast<VXText*>(f->selectionWidget()->noDataText())->text(), QStringLiteral("No data found"));
        tapOutside(f);
        EXPECT_FALSE(f->isPopupOpen());
        delete f;
    }
}

TEST_F(Menus, APickClosesTheListAndReportsAlsoTheSameItemAgain)
{
    std::vector<int> reports;
    DropdownSearch<int>::Config cfg;
    cfg.items = QList<int>{1, 2, 3};
    cfg.selectedItem = 2;
    // -1 is not among the items, so a report without a value would stand out in the list.
    cfg.onChanged = [&](const std::optional<int>& v) { reports.push_back(v.value_or(-1)); };
    auto* f = field<int>(cfg);
    EXPECT_EQ(f->fieldText(), QStringLiteral("2"));
    for (int round = 0; round < 2; ++round) {
        tap(f);
        ASSERT_TRUE(f->isPopupOpen());
        // Row 1 is item 2, which is already selected. Picking it changes nothing in the field, yet
        // each round has to report it.
        tap(f->selectionWidget()->rows().at(1));
        EXPECT_FALSE(f->isPopupOpen());
        EXPECT_FALSE(f->isFocused());
    }
    EXPECT_EQ(reports, (std::vector<int>{2, 2}));
    // A tap outside reports nothing.
    tap(f);
    tapOutside(f);
    EXPECT_FALSE(f->isPopupOpen());
    EXPECT_EQ(reports.size(), 2u);
    // Escape closes it too, quietly.
    tap(f);
    QTest::keyClick(f->popupHandle()->content(), Qt::Key_Escape);
    EXPECT_FALSE(f->isPopupOpen());
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(Menus, TheFieldFollowsTheOwnerOnlyWhenTheOwnerChangesItsValue)
{
    DropdownSearch<QString>::Config cfg;
    cfg.items = QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    cfg.selectedItem = QStringLiteral("A");
    auto* f = field<QString>(cfg);
    tap(f);
    tap(f->selectionWidget()->rows().at(2));
    EXPECT_EQ(f->fieldText(), QStringLiteral("C"));
    // The configuration still says A, as at the start, so there is nothing new from the owner and
    // the pick stays. The comparison is with the owner's previous value; comparing with the C on
    // show would undo the pick at every refresh.
    f->refresh(cfg); // the owner ignored the report
    EXPECT_EQ(f->fieldText(), QStringLiteral("C"));
    cfg.selectedItem = QStringLiteral("B");
    f->refresh(cfg); // the owner says something new
    EXPECT_EQ(f->fieldText(), QStringLiteral("B"));
}

TEST_F(Menus, ItemAsStringShowsTextsAndReportsItems)
{
    std::vector<int> reports;
    DropdownSearch<int>::Config cfg;
    cfg.items = QList<int>{0, 1, 2, 3, 4};
    cfg.selectedItem = 4;
    // Counts from 1 and pads to two digits, so item 4 reads 05. This touches only the text: the
    // pick below shows 01 and reports item 0.
    cfg.itemAsString = [](const int& p) { return QStringLiteral("%1").arg(p + 1, 2, 10, QLatin1Char('0')); };
    cfg.onChanged = [&](const std::optional<int>& v) { reports.push_back(*v); };
    auto* f = field<int>(cfg);
    EXPECT_EQ(f->fieldText(), QStringLiteral("05"));
    tap(f);
    tap(f->selectionWidget()->rows().at(0));
    EXPECT_EQ(reports, (std::vector<int>{0}));
    EXPECT_EQ(f->fieldText(), QStringLiteral("01"));
}

TEST_F(Menus, MultiSelectionReportsAtMostThreeInTheOrderChecked)
{
    const QStringList all{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")};
    const struct {
        const char* what;
        // Row numbers, tapped with A already checked. In the first case C and D fill the three
        // places and E is refused with the toast; in the second, A is unchecked first and leaves
        // room for E.
        std::vector<int> taps;
        QStringList expected;
        bool toast;
    } cases[] = {
        {"[A] + C, D, E", {2, 3, 4}, {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}, true},
        {"A off, then C, D, E", {0, 2, 3, 4}, {QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}, false},
        {"B twice is off again", {1, 1, 3}, {QStringLiteral("A"), QStringLiteral("D")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The toast is not tied to a field, so one left by the case before would be taken for this
        // one's.
        Toast::dismiss();
        std::vector<QStringList> reports;
        auto cfg = DropdownSearch<QString>::multiSelection(all, [&](const QStringList& l) { reports.push_back(l); },
                                                           {QStringLiteral("A")});
        auto* f = field<QString>(cfg);
        // The text of a multi-selection has a space after the item, even when there is just one.
        EXPECT_EQ(f->fieldText(), QStringLiteral("A "));
        tap(f);
        for (int i : c.taps)
            tap(f->selectionWidget()->rows().at(i));
        EXPECT_TRUE(reports.empty()); // nothing until "Sure"
        tap(f->selectionWidget()->sureButton());
        EXPECT_FALSE(f->isPopupOpen());
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], c.expected);
        EXPECT_EQ(f->getSelectedItems(), c.expected);
        EXPECT_EQ(toastText(), c.toast ? QStringLiteral("Select a maximum of 3 preset styles") : QString());
        delete f;
    }
}

TEST_F(Menus, MultiSelectionChecksAreDroppedByATapOutside)
{
    std::vector<QStringList> reports;
    auto cfg = DropdownSearch<QString>::multiSelection({QStringLiteral("A"), QStringLiteral("B")},
                                                       [&](const QStringList& l) { reports.push_back(l); }, {});
    auto* f = field<QString>(cfg);
    tap(f);
    tap(f->selectionWidget()->rows().at(1));
    // Leaves without "Sure", so B was checked only in the working copy of the list and the field's
    // own selection is untouched.
    tapOutside(f);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(f->getSelectedItems().isEmpty());
    // The next opening starts from the field's selection again.
    tap(f);
    EXPECT_TRUE(f->workingSelection().isEmpty());
}

TEST_F(Menus, APickClosesOnlyItsOwnList)
{
    DropdownSearch<int>::Config cfg;
    cfg.items = QList<int>{1, 2};
    auto* f = field<int>(cfg);
    tap(f);
    // Taken while the list is open, to ask about this very layer after the pick.
    auto list = f->popupHandle();
    // Something opens above the list before the pick (a toast, a prompt from elsewhere).
    auto* panel = new QWidget;
    panel->setFixedSize(200, 100);
    VXLayerOptions o;
    o.alignment = QPointF(1, 1);
    auto above = host->open(panel, o);
    // Called directly, so the pick does not depend on a click getting past the layer above.
    // Closing whatever lies on top would take the panel away and leave the list open.
    f->pickIndex(0);
    EXPECT_FALSE(list->isOpen());
    EXPECT_TRUE(above->isOpen());
    above->close();
}

// ---- context menu ---------------------------------------------------------------------------------

class FixedEntry : public QWidget {
public:
    // An entry of known height, so that the size of the menu can be worked out beforehand.
    explicit FixedEntry(int h) : _h(h) {}
    QSize sizeHint() const override { return {170, _h}; }

private:
    int _h;
};

TEST_F(Menus, ContextMenuOpensAtThePointerInsideTheWindow)
{
    const struct {
        const char* what;
        QPoint at;
        std::vector<int> heights;
        // The menu opens on an estimate of 24 per entry plus 16, so 40 for one and 64 for two, and
        // settles on the real heights: 60 + 16 = 76, 50 + 50 + 16 = 116. Both are kept in the
        // window, so a click at y 700 gives 740 - 64 = 676 first and 740 - 116 = 624 later.
        QRect opening, settled;
    } cases[] = {
        {"one entry", {200, 100}, {60}, {200, 100, 170, 40}, {200, 100, 170, 76}},
        {"100 from the right edge", {1200, 100}, {30, 30}, {1130, 100, 170, 64}, {1130, 100, 170, 76}},
        {"near the bottom, moved up further once measured", {400, 700}, {50, 50}, {400, 676, 170, 64}, {400, 624, 170, 116}},
        {"taller than the window", {10, 300}, std::vector<int>(40, 30), {10, 0, 170, 740}, {10, 0, 170, 740}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> heights = c.heights;
        // The builder holds its own copy of the heights, so it does not depend on how long the
        // loop's variable lives.
        auto handle = showContextMenu(c.at, window.get(), [heights](ContextMenu&) {
            QList<QWidget*> entries;
            for (int h : heights)
                entries << new FixedEntry(h);
            return entries;
        });
        auto* menu = static_cast<ContextMenu*>(handle->content());
        EXPECT_EQ(menu->targetGeometry(), c.opening);
        // The card reaches its final size only after events have run, so the test waits for it.
        // Forty entries need 40 * 30 + 16 = 1216, more than the window, so that card stays at y 0
        // and the full 740.
        ASSERT_TRUE(spinUntil([&] { return menu->cardGeometry() == c.settled; }));
        handle->close();
    }
}

TEST_F(Menus, SecondaryClickOpensAndAnEntryClosesItsOwnMenu)
{
    auto* content = new QWidget;
    int chosen = 0;
    auto* area = place(new ContextMenuArea(content, [&chosen](ContextMenu& menu) {
        auto* entry = new QPushButton(QStringLiteral("Rename"));
        QObject::connect(entry, &QPushButton::clicked, [&menu, &chosen] {
            // The handler goes on after this call and still uses its captures, so closing must not
            // destroy the button at once.
            menu.close(); // the entry closes its menu, then acts
            ++chosen;
        });
        return QList<QWidget*>{entry};
    }), QPoint(300, 300));
    area->resize(200, 40);
    QApplication::processEvents();
    // A dialog is already open under the menu.
    auto* panel = new QWidget;
    panel->setFixedSize(100, 100);
    VXLayerOptions o;
    o.alignment = QPointF(-1, -1);
    auto below = host->open(panel, o);
    QTest::mouseClick(content, Qt::RightButton, {}, QPoint(100, 10));
    auto menu = area->menu();
    ASSERT_TRUE(menu && menu->isOpen());
    auto* card = static_cast<ContextMenu*>(menu->content());
    // The click at (100, 10) in an area placed at (300, 300) is (400, 310) in the window. There is
    // room to the right and below, so the card starts right there.
    EXPECT_EQ(card->targetGeometry().topLeft(), QPoint(400, 310));
    QTest::mouseClick(static_cast<QPushButton*>(card->entries().at(0)), Qt::LeftButton);
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(menu->isOpen());
    // The dialog was opened first and has to outlive the pick: the entry closes its own menu, not
    // the layers under it.
    EXPECT_TRUE(below->isOpen());
    // A tap outside closes a menu without acting.
    QTest::mouseClick(content, Qt::RightButton, {}, QPoint(100, 10));
    // Fetched again, because the handle held so far belongs to the menu just closed.
    menu = area->menu();
    QTest::mouseClick(menu->content(), Qt::LeftButton, {}, QPoint(1000, 600));
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(chosen, 1);
    below->close();
}

TEST_F(Menus, LongPressOpensTheContextMenu)
{
    auto* content = new QWidget;
    auto* area = place(new ContextMenuArea(content, [](ContextMenu&) { return QList<QWidget*>{new FixedEntry(24)}; }),
                       QPoint(300, 300));
    area->resize(200, 40);
    QApplication::processEvents();
    QTest::mousePress(content, Qt::LeftButton, {}, QPoint(20, 20));
    // The button is still down, so the hold alone has to open the menu. The handle may be unset
    // until then, which is why it is tested first.
    ASSERT_TRUE(spinUntil([&] { return area->menu() && area->menu()->isOpen(); }, 3000));
    QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(20, 20));
    // The card starts where the press was: 300 + 20 = 320 in both directions.
    EXPECT_EQ(static_cast<ContextMenu*>(area->menu()->content())->targetGeometry().topLeft(), QPoint(320, 320));
    area->menu()->close();
}

} // namespace
