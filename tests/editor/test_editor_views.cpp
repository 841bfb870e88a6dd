// The editor page's views at 1300 x 740 with a recording sender: the layout of the page, the knob
// panel's layouts, the notes' open and closed sizes, the chain's hidden elements, refreshes that
// keep controls in place, and the views following the current patch's signals.
#include "EditorFixture.h"
#include "Views/Cloud/cloud_import_view.h"

#include "Views/Editor/PatchSettings/patch_settings_dialog.h"
#include "Views/Editor/chain_select_menu/chain_select_menu.h"
#include "Views/Editor/effect_chain/effect_chain_widget.h"
#include "Views/Editor/knob_view/vx_knob_view.h"
#include "Views/Editor/model_note/edit_model_note.h"
#include "Views/Editor/model_select/vx_model_select.h"
#include "Views/Editor/scene_list/scene_list.h"
#include "Views/Editor/tone_catch_manage/vx_tone_catch_manage.h"
#include "Views/Editor/tool_bar/edit_tool_bar.h"
#include "Views/Editor/vx_editor_page.h"
#include "Widgets/image_button.h"
#include "Widgets/knob/vx_knob_circle.h"
#include "Widgets/knobFactory/vx_knob_control_widget.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "Widgets/slider/vx_slider_app.h"
#include "dialog/vx_name_filter.h"
#include "dialog/vx_overlay_interactions.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "vx_components_package/vx_text.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstring>
#include <functional>

namespace {

// The page is built by open(), not by SetUp(), so a test can rename or reload the patch first and
// check what the page shows when it is built. The raw pointers stay null until then, and a test
// that needs no page can skip open().
class EditorViewTest : public EditorTest {
protected:
    // The base fixture goes first because loadEditorPatch() and c() come from it. Overlay
    // animations are turned off so that a layer's state can be read straight after drain().
    // Selection starts at position 3; the scene two test relies on that value to show that a tap
    // changed nothing.
    void SetUp() override
    {
        EditorTest::SetUp();
        VXOverlayHost::setAnimationsEnabled(false);
        patch = loadEditorPatch();
        c().setSelectModelIndex(3);
    }
    // The page goes before the host and the window they were given, and a deleted child widget
    // leaves its parent's list, so window.reset() does not delete it again. Deleting null is
    // harmless for tests without open(). Animations and the localisations are shared beyond this
    // fixture, so they are put back here; otherwise the zh_CN locale of the notes test would reach
    // the next test.
    void TearDown() override
    {
        delete page;
        delete host;
        window.reset();
        VXOverlayHost::setAnimationsEnabled(true);
        VXLocalizations::resetSharedInstance();
        EditorTest::TearDown();
    }
    // The order matters: the window must exist before the host, the port and the page that take
    // it, and the port before the page, which receives it by reference. The page is sized by hand
    // because no layout of the window does it. The wait for exposure comes before the drain so
    // that geometry is read from a window that is really shown.
    void open()
    {
        startSession(); // the app's root view runs one beside every Edit page
        window = std::make_unique<QWidget>();
        window->resize(1300, 740);
        host = new VXOverlayHost(window.get());
        ports = std::make_unique<VXOverlayInteractions>(window.get());
        page = new VXEditorPage(*root, chain(), patchList(), *ports, window.get());
        page->resize(window->size());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        drain();
    }
    // Maps a widget's rectangle into page coordinates, however deeply it is nested. QRect's
    // right() and bottom() are the last pixel inside, so a box that ends 8 short of 740 has bottom
    // 740 - 8 - 1 = 731.
    QRect inPage(QWidget* w) const { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); }
    // The editor selects chain position `position`: the panels follow the current patch.
    void select(int position)
    {
        // Sets the selection on the model directly rather than by a click, so that tests of the
        // panels do not depend on the chain view's hit areas. The drain lets the panels catch up
        // before anything is read from them.
        c().setSelectModelIndex(position);
        drain();
    }
    // Category -1 with code -1 reports the slot as empty.
    void reportModel(int slot, int category, int64_t code)
    {
        reportSlotModel(slot, category, code);
        drain();
    }
    // The processor reports a parameter of a slot in the current scene.
    void reportParameter(int slot, int id, float value)
    {
        // Slot and parameter id are two bytes each, low byte first, followed by the four bytes of
        // the float as they lie in memory. On a little-endian host slot 0, id 0 and value 42 give
        // 00 00 00 00 00 00 28 42.
        VXByteList bytes{uint8_t(slot), uint8_t(slot >> 8), uint8_t(id), uint8_t(id >> 8), 0, 0, 0, 0};
        std::memcpy(bytes.data() + 4, &value, 4);
        router().analysisData(0x1040003, bytes);
        drain();
    }

    std::shared_ptr<VXModelPreset> patch;
    std::unique_ptr<QWidget> window;
    // Not owned through a smart pointer: TearDown() deletes it before the window.
    VXOverlayHost* host = nullptr;
    // The app's own port: the page's prompts open in the window's host.
    std::unique_ptr<VXOverlayInteractions> ports;
    VXEditorPage* page = nullptr;
};

TEST_F(EditorViewTest, LayoutAt1300By740)
{
    open();
    // The list spans 8 to 265 across, and a gap of 8 puts the upper box at 274, which is 258 + 16.
    // Downwards the upper box takes 8 to 267, so the lower one starts at 276.
    const QRect list = inPage(page->patchListArea());
    EXPECT_EQ(list.width(), 258);
    EXPECT_EQ(list.left(), 8);
    EXPECT_EQ(list.top(), 8);
    EXPECT_EQ(list.bottom(), 740 - 8 - 1);
    const QRect upper = inPage(page->upperBox());
    EXPECT_EQ(upper.height(), 260);
    EXPECT_EQ(upper.top(), 8);
    EXPECT_EQ(upper.right(), 1300 - 8 - 1);
    EXPECT_EQ(upper.left(), 258 + 16);
    const QRect lower = inPage(page->lowerBox());
    EXPECT_EQ(lower.top(), upper.bottom() + 1 + 8);
    EXPECT_EQ(lower.bottom(), 740 - 8 - 1);
    // Browser 11 : knobs and notes 19.
    const double browser = page->modelSelect()->width();
    const double rest = page->knobView()->width() + page->notes()->width();
    EXPECT_NEAR(browser / (browser + rest), 11.0 / 30.0, 0.02);
    // The chain's sizes: 70 items, 46 nodes, two rows 20 apart.
    const auto& sizes = page->chainView()->sizes();
    EXPECT_EQ(sizes.itemSize, QSize(70, 70));
    EXPECT_EQ(sizes.operateNodeSize, QSize(46, 46));
    EXPECT_EQ(sizes.addButtonSize, QSize(55, 62));
    // Two rows 20 apart below the room a row-A slot slides into while a drop onto it waits.
    EXPECT_EQ(page->chainView()->top(), 21);
    EXPECT_EQ(page->chainView()->height(), 21 + 160);
    EXPECT_EQ(page->chainView()->slotRect(0).top(), 21);
    EXPECT_EQ(page->chainView()->slotRect(6).top(), 21 + 90);
    // Set the variable to a file path to keep a picture of the page. It plays no part in the
    // result of the test.
    if (qEnvironmentVariableIsSet("VX_EDITOR_SHOT"))
        window->grab().save(qEnvironmentVariable("VX_EDITOR_SHOT"));
    // Every chain element lies inside the chain area.
    for (int p = 0; p < 12; ++p)
        EXPECT_TRUE(QRectF(page->chainView()->rect()).contains(page->chainView()->slotRect(p))) << p;
}

TEST_F(EditorViewTest, TheIrAndCaptureButtonShowsOnceItsRequestIsHeardAndAsksForItsScreen)
{
    open();
    // A knob panel of its own: the page's panel is heard by the page from the start.
    auto* knobs = new VXKnobView(root->currentPatch(), root->preferences(), window.get());
    knobs->setGeometry(page->knobView()->geometry());
    knobs->show();
    // The position is measured inside the scroll area's content widget, so the scroll offset does
    // not change it. The lambda returns a value, which rules out ASSERT macros; it records the
    // failure with EXPECT and returns -1, which matches neither expected position.
    const auto firstControlTop = [&] {
        EXPECT_NE(knobs->scrollArea(), nullptr);
        EXPECT_FALSE(knobs->controls().isEmpty());
        if (!knobs->scrollArea() || knobs->controls().isEmpty())
            return -1;
        return knobs->controls().first()->mapTo(knobs->scrollArea()->widget(), QPoint(0, 0)).y();
    };
    const auto captures = root->catalogue().getModels(16, QStringLiteral("All"));
    ASSERT_FALSE(captures.isEmpty());
    struct Row {
        const char* what;
        int category;
        int64_t code;
        const char* text;
        bool isIR;
    } rows[] = {
        {"an IR model", 7, vxtest::firstModelOf(7), "Import IR", true},
        {"a capture model", 16, captures.first()->code, "Dodod Evuda Manage", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        reportModel(8, row.category, row.code);
        select(8);
        // Nothing listens yet: no button, the controls start at the top.
        EXPECT_EQ(knobs->moreButton(), nullptr);
        EXPECT_TRUE(knobs->findChildren<QPushButton*>().isEmpty());
        EXPECT_EQ(firstControlTop(), 0);
        std::vector<bool> asked;
        // Connecting is itself what makes the button appear: the test asks for no rebuild, only
        // drains. The button takes room above the controls, so the first one moves from 0 to 52.
        auto connection = QObject::connect(knobs, &VXKnobView::moreRequested, knobs,
                                           [&asked](bool isIR) { asked.push_back(isIR); });
        drain();
        auto* more = qobject_cast<QPushButton*>(knobs->moreButton());
        ASSERT_NE(more, nullptr);
        EXPECT_EQ(more->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(firstControlTop(), 32 + 20);
        QTest::mouseClick(more, Qt::LeftButton);
        drain();
        EXPECT_EQ(asked, std::vector<bool>{row.isIR});
        // The listener writes to `asked`, which lives for one pass of the loop, so it has to be
        // disconnected before the pass ends. Moving to position 0 and back then rebuilds the panel
        // with nobody listening, which is also the state the next row starts from.
        QObject::disconnect(connection);
        select(0); // another model: built anew without the button
        select(8);
        EXPECT_EQ(knobs->moreButton(), nullptr);
    }
}

TEST_F(EditorViewTest, TheSelectedCategoryRowIsScrolledWhollyIntoView)
{
    open();
    auto* browser = page->modelSelect();
    auto* scroll = browser->categoryScroll();
    // Row r (category r - 1) whose top lies inside the column and whose bottom does not.
    const int height = scroll->viewport()->height();
    // With rows 40 high, a viewport of 430 gives row 10: its top at 400 is visible and its bottom
    // at 440 is not. Computing the row from the real height keeps the test valid if the page's
    // proportions change.
    const int row = height / 40;
    ASSERT_GE(row - 1, 0);
    // The row is reached by tapping the chain position with the same number as its category, so
    // row - 1 has to be a position where the two agree.
    ASSERT_LT(row - 1, 12) << "the fixture holds categories 0..11 at positions 0..11";
    ASSERT_EQ(scroll->verticalScrollBar()->value(), 0);
    const auto tap = [&](int position) {
        QTest::mouseClick(page->chainView(), Qt::LeftButton, {}, page->chainView()->slotRect(position).center().toPoint());
        drain();
    };
    tap(row - 1);
    // The row's rectangle is in the column's content coordinates, so the visible part runs from
    // the scroll value to that value plus the height minus 1.
    const QRect r = browser->categoryRowRect(row);
    const int top = scroll->verticalScrollBar()->value();
    EXPECT_GE(r.top(), top);
    EXPECT_LE(r.bottom(), top + height - 1);
    // A row already in view does not move the column.
    tap(row - 2);
    tap(row - 1);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), top);
}

TEST_F(EditorViewTest, OnOffButtonGrowsUnderThePointer)
{
    open();
    auto* chain = page->chainView();
    EXPECT_EQ(chain->buttonRect(2).width(), 22);
    QTest::mouseMove(chain, chain->buttonRect(2).center().toPoint());
    drain();
    EXPECT_EQ(chain->hoveredButton(), 2);
    EXPECT_EQ(chain->buttonRect(2).width(), 24);
    // Five pixels in from the slot's corner the pointer is still over slot 2 but off its button,
    // so this shows that the growth belongs to the button and not to the whole slot.
    QTest::mouseMove(chain, chain->slotRect(2).topLeft().toPoint() + QPoint(5, 5));
    drain();
    EXPECT_EQ(chain->buttonRect(2).width(), 22);
}

TEST_F(EditorViewTest, KnobPanelLayouts)
{
    open();
    struct Row {
        int position;
        VXKnobViewController::Layout layout;
    } rows[] = {
        {0, VXKnobViewController::Layout::centred}, // 4 controls
        {4, VXKnobViewController::Layout::scroll},  // an amp: 8 controls
        {7, VXKnobViewController::Layout::scroll},  // an IR
        {10, VXKnobViewController::Layout::centred}, // a delay: 4 controls
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.position);
        select(row.position);
        EXPECT_EQ(page->knobView()->content().layout, row.layout);
        // The scroll area exists just in the scroll layout; in the others the accessor must give
        // null, not an unused widget.
        EXPECT_EQ(page->knobView()->scrollArea() != nullptr, row.layout == VXKnobViewController::Layout::scroll);
    }
    // A band model: every control in one row after the scale.
    reportModel(8, 8, 0xB000001);
    select(8);
    EXPECT_EQ(page->knobView()->content().layout, VXKnobViewController::Layout::band);
    // An empty slot: nothing.
    reportModel(9, -1, -1);
    select(9);
    EXPECT_EQ(page->knobView()->content().layout, VXKnobViewController::Layout::empty);
    EXPECT_TRUE(page->knobView()->controls().isEmpty());
}

TEST_F(EditorViewTest, AParameterReportRefreshesTheKnobsInPlace)
{
    open();
    select(0);
    auto* knobs = page->knobView();
    const auto before = knobs->controls();
    // Two counters tell the cases apart. constructions() must stay put, since the widgets are
    // kept, while builds() goes up by one for a refresh. The pointer check on inner() confirms
    // that the same knob survived, which matters for a user who is dragging it.
    const int made = knobs->constructions();
    ASSERT_FALSE(before.isEmpty());
    auto* knob = qobject_cast<VXknobCircle*>(before.first()->inner());
    ASSERT_NE(knob, nullptr);
    const int builds = knobs->builds();
    // The value has to differ from the one the patch loaded, because an equal value counts as an
    // echo and would not raise builds().
    reportParameter(0, 0, 42);
    EXPECT_EQ(knobs->constructions(), made);
    EXPECT_EQ(knobs->builds(), builds + 1);
    EXPECT_EQ(knobs->controls().first()->inner(), knob);
    EXPECT_DOUBLE_EQ(knob->value(), 42);
    // The same value again (an echo) and a parameter of another slot change nothing here.
    reportParameter(0, 0, 42);
    reportParameter(5, 0, 7);
    EXPECT_EQ(knobs->builds(), builds + 1);
}

TEST_F(EditorViewTest, ThePagesKnobPanelButtonOpensTheUserIrPickerOrTheCaptureManager)
{
    open();
    auto* knobs = page->knobView();
    const auto captures = root->catalogue().getModels(16, QStringLiteral("All"));
    ASSERT_FALSE(captures.isEmpty());

    reportModel(8, 7, vxtest::firstModelOf(7)); // an IR model
    select(8);
    auto* more = qobject_cast<QPushButton*>(knobs->moreButton());
    ASSERT_NE(more, nullptr) << "the page hears the button";
    EXPECT_EQ(more->text(), QStringLiteral("Import IR"));
    // The picker is found as a child of the window once the click has returned, so it must be
    // shown without blocking. Rejecting it ends the import, so the second half starts with no
    // dialog open.
    QTest::mouseClick(more, Qt::LeftButton);
    drain();
    auto* picker = window->findChild<QFileDialog*>();
    ASSERT_NE(picker, nullptr) << "the user IR import starts with its file picker";
    EXPECT_TRUE(picker->nameFilters().join(QLatin1Char(' ')).contains(QStringLiteral("*.wav")));
    picker->reject();
    drain();

    reportModel(8, 16, captures.first()->code);
    select(8);
    more = qobject_cast<QPushButton*>(knobs->moreButton());
    ASSERT_NE(more, nullptr);
    // Cleared after the model report and the selection, so that the capture list request found
    // below can come only from the click.
    sent.clear();
    QTest::mouseClick(more, Qt::LeftButton);
    drain();
    auto top = host->topmostModal();
    ASSERT_TRUE(top);
    // The manager may be the layer's content itself or sit inside a wrapping widget, so both are
    // tried. The layer reference is kept because isOpen() is asked of it after the close.
    auto* manager = qobject_cast<VXToneCatchManage*>(top->content());
    if (!manager)
        manager = top->content()->findChild<VXToneCatchManage*>();
    ASSERT_NE(manager, nullptr) << "the capture manager opens";
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const auto& m) { return m.address == 0x7000003; }))
        << "with the processor's capture list asked for";
    QTest::mouseClick(manager->closeCross(), Qt::LeftButton);
    drain();
    EXPECT_FALSE(top->isOpen());
}

TEST_F(EditorViewTest, TheCaptureManagersImportFromCloudOpensTheImportPageForCloneFiles)
{
    open();
    const auto captures = root->catalogue().getModels(16, QStringLiteral("All"));
    ASSERT_FALSE(captures.isEmpty());
    reportModel(8, 16, captures.first()->code);
    select(8);
    auto* more = qobject_cast<QPushButton*>(page->knobView()->moreButton());
    ASSERT_NE(more, nullptr);
    QTest::mouseClick(more, Qt::LeftButton);
    drain();
    // This layer is held on to, so that the test can tell the import page's layer from it and
    // check at the end that closing the upper one left it open.
    auto managerLayer = host->topmostModal();
    ASSERT_TRUE(managerLayer);
    auto* manager = managerLayer->content()->findChild<VXToneCatchManage*>();
    if (!manager)
        manager = qobject_cast<VXToneCatchManage*>(managerLayer->content());
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->importCloudButton()->isVisible()) << "the page gives the manager its road to the downloads";

    QTest::mouseClick(manager->importCloudButton(), Qt::LeftButton);
    drain();
    auto pageLayer = host->topmostModal();
    ASSERT_TRUE(pageLayer);
    ASSERT_NE(pageLayer, managerLayer) << "the import page opens over the manager";
    auto* cloud = qobject_cast<CloudImportView*>(pageLayer->content());
    if (!cloud)
        cloud = pageLayer->content()->findChild<CloudImportView*>();
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->controller().kind(), 1);
    EXPECT_EQ(cloud->controller().title(), QStringLiteral("Choose Download Dodod Evuda"));
    // Closing must take down one layer only: the user returns to the manager and not to the bare
    // page.
    cloud->closeButton()->click();
    drain();
    EXPECT_FALSE(pageLayer->isOpen());
    EXPECT_TRUE(managerLayer->isOpen()) << "the manager stays below";
}

TEST_F(EditorViewTest, TheUserIrMenusImportEntryOpensTheUserIrPicker)
{
    open();
    // The menu's entry (clicked in the editor's end-to-end test) asks by this signal.
    Q_EMIT page->modelSelect()->userIrImportRequested();
    drain();
    auto* picker = window->findChild<QFileDialog*>();
    ASSERT_NE(picker, nullptr) << "the page opens the user IR import";
    picker->reject();
    drain();
}

TEST_F(EditorViewTest, TheKnobPanelTakesAnotherAccentColourInPlaceWhenThePreferencesAnnounceIt)
{
    open();
    reportModel(7, 7, vxtest::firstModelOf(7)); // an IR model: controls and the button
    select(7);
    auto connection = QObject::connect(page->knobView(), &VXKnobView::moreRequested, page->knobView(), [](bool) {});
    drain();
    auto* knobs = page->knobView();
    ASSERT_FALSE(knobs->controls().isEmpty());
    ASSERT_NE(knobs->moreButton(), nullptr);
    const auto before = knobs->controls();
    const int made = knobs->constructions();
    // The accent is shared by the whole application, so it is remembered here and put back before
    // the checks. No event is fired for the way back, so the panel is not told of it: the widgets
    // must still hold the other colour, which shows that they took it when the event came.
    const QColor look = VXColors::appMain();
    const QColor other(0x30, 0xA0, 0xE0);
    VXColors::setAppMainColor(int64_t(other.rgba()));
    root->eventBus().fire(VXAppMainColorEvent{});
    drain();
    VXColors::setAppMainColor(int64_t(look.rgba()));
    // Unchanged constructions and an equal list of controls show that the colour was handed to the
    // existing widgets. The button carries it in its style sheet, as the text #30a0e0.
    EXPECT_EQ(knobs->constructions(), made);
    EXPECT_EQ(knobs->controls(), before);
    for (const auto& w : knobs->controls())
        EXPECT_EQ(w->accent(), other);
    EXPECT_TRUE(knobs->moreButton()->styleSheet().contains(other.name()));
    QObject::disconnect(connection);
}

TEST_F(EditorViewTest, TheKnobPanelFollowsTheSelectionAndTheShownSlotsModel)
{
    open();
    auto* knobs = page->knobView();
    struct Row {
        const char* what;
        std::function<void()> act;
        int slot;
        int64_t code;
    } rows[] = {
        {"another position selected", [&] { select(4); }, 4, vxtest::firstModelOf(4)},
        {"the shown slot takes another model", [&] { reportModel(4, 4, vxtest::firstModelOf(4) + 1); }, 4,
         vxtest::firstModelOf(4) + 1},
        {"another slot takes another model", [&] { reportModel(5, 4, vxtest::firstModelOf(4)); }, 4,
         vxtest::firstModelOf(4) + 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        row.act();
        EXPECT_EQ(knobs->content().slot, row.slot);
        ASSERT_NE(knobs->content().model, nullptr);
        EXPECT_EQ(knobs->content().model->code, row.code);
        // One widget per control described in the content, so a leftover from the previous model
        // or a missing knob shows up here.
        EXPECT_EQ(knobs->controls().size(), knobs->content().controls.size());
    }
}

TEST_F(EditorViewTest, TheBrowserFollowsTheSelectedSlotItsTimeAndTheUserIrNames)
{
    open();
    auto* browser = page->modelSelect();
    const auto names = [](const QList<std::shared_ptr<VXModel>>& models) {
        QStringList out;
        for (const auto& m : models)
            out.append(m->name);
        return out;
    };
    // Another position: its category and models.
    select(4);
    EXPECT_EQ(browser->controller().selectCategoryIndex(), 4);
    EXPECT_EQ(browser->shownModelNames(), names(root->catalogue().getModels(4, QStringLiteral("All"))));
    // The processor puts a reverb into the selected slot: the browser shows it.
    reportModel(4, 11, vxtest::firstModelOf(11));
    EXPECT_EQ(browser->controller().selectCategoryIndex(), 11);
    EXPECT_EQ(browser->controller().selectModelCode(), vxtest::firstModelOf(11));
    EXPECT_EQ(browser->shownModelNames(), names(root->catalogue().getModels(11, QStringLiteral("All"))));
    // The slot's processing time arrives: a model costing more is dimmed.
    const auto reverbs = root->catalogue().getModels(11, QStringLiteral("All"));
    // The limit is set one below the model's own cost. With a cost of 20, for example, the slot
    // would report 19 and the model no longer fits. The check for a cost above 0 keeps the
    // reported time from going negative.
    const int cost = root->catalogue().getAlgTime(reverbs.last());
    ASSERT_GT(cost, 0);
    // Four bytes of slot number, low byte first, then the time as a float.
    VXByteList time{4, 0, 0, 0, 0, 0, 0, 0};
    const float below = float(cost - 1);
    std::memcpy(time.data() + 4, &below, 4);
    router().analysisData(0x10A0003, time);
    drain();
    EXPECT_FALSE(browser->controller().canTimeSelect(reverbs.last()));
    // The IR slot lists the processor's user IR names after the factory IRs, as they change.
    select(7);
    QList<VXUserIR> irs;
    for (int i = 0; i < 3; ++i)
        irs.append({QStringLiteral("User IR %1").arg(i + 1)});
    root->userIRs().setNames(irs);
    drain();
    // The 30 factory IRs take places 0 to 29, so user IR 0 stands at 30. The size is asserted
    // first because at(30) on a shorter list would be out of range.
    ASSERT_GT(browser->shownModelNames().size(), 30);
    EXPECT_EQ(browser->shownModelNames().at(30), QStringLiteral("User IR 1"));
    root->userIRs().rename(0, QStringLiteral("Room"));
    drain();
    EXPECT_EQ(browser->shownModelNames().at(30), QStringLiteral("Room"));
}

TEST_F(EditorViewTest, NotesOpenAndClosed)
{
    open();
    auto* notes = page->notes();
    ASSERT_TRUE(notes->controller().isOpen()); // no stored choice: open
    EXPECT_EQ(notes->width(), 180);
    select(4);
    const auto amp = root->catalogue().getModel(4, vxtest::firstModelOf(4));
    ASSERT_TRUE(amp);
    EXPECT_EQ(notes->descriptionText()->text(), amp->descriptionEN);
    QTest::mouseClick(notes->toggleButton(), Qt::LeftButton);
    drain();
    EXPECT_FALSE(notes->controller().isOpen());
    EXPECT_EQ(notes->width(), 48);
    // No event and no drain follow, so the controller has to look up the language when it is asked
    // for the text. The label itself is checked after the next selection, which also shows that a
    // closed panel goes on updating its text.
    VXLocalizations::sharedInstance().setLocale(QStringLiteral("zh_CN"));
    EXPECT_EQ(notes->controller().description(), amp->descriptionCN);
    select(11);
    const auto reverb = root->catalogue().getModel(11, vxtest::firstModelOf(11));
    ASSERT_TRUE(reverb);
    EXPECT_EQ(notes->descriptionText()->text(), reverb->descriptionCN);
    // The shown slot emptied (as the processor reports it): no notes.
    reportModel(c().getSlotID(11), -1, -1);
    EXPECT_EQ(notes->controller().noteModel(), nullptr);
    EXPECT_TRUE(notes->descriptionText()->text().isEmpty());
}

TEST_F(EditorViewTest, TheToolBarFollowsThePatchItsScenesAndTheGlobalTempo)
{
    // Changed before open(), so the first check covers the name the bar reads when it is built;
    // the later ones cover changes that reach a bar already shown.
    patch->presetInfo.name = QStringLiteral("Clean");
    open();
    auto* bar = page->toolBar();
    EXPECT_EQ(bar->nameField()->text(), QStringLiteral("Clean"));
    const auto shownVolume = [&] { return bar->volumeSlider()->config().value; };
    const auto shownTempo = [&] { return bar->tempoSlider()->config().value; };

    // The processor switched to patch 7: its name, volume and tempo show.
    auto next = makePatch();
    next->presetInfo.name = QStringLiteral("Lead Tone");
    next->scene.patchVol[0] = 64;
    next->scene.patchTempo[0] = 132;
    // The message is the patch number in four bytes followed by the whole patch as a stream.
    // Volume and tempo are read from index 0, the scene shown.
    router().analysisData(0x1000000, concat({vxtest::le32(7), next->getStreamBytes()}));
    drain();
    EXPECT_EQ(bar->nameField()->text(), QStringLiteral("Lead Tone"));
    EXPECT_EQ(shownVolume(), 64);
    EXPECT_EQ(shownTempo(), 132);

    // The processor's reports of scene 0's volume and tempo.
    router().analysisData(0x1090001, hexBytes("00 00 28 00"));
    router().analysisData(0x1090002, hexBytes("00 00 5A 00"));
    drain();
    EXPECT_EQ(shownVolume(), 40);
    EXPECT_EQ(shownTempo(), 90);

    // The patch renamed (by the patch list).
    c().renameCurrentPreset(QStringLiteral("Solo"));
    drain();
    EXPECT_EQ(bar->nameField()->text(), QStringLiteral("Solo"));

    // The processor turns its global tempo (150) on: that tempo shows, in the accent colour.
    router().analysisData(0x70007, hexBytes("96 00 00 00"));
    router().analysisData(0x70006, hexBytes("01 00 00 00"));
    drain();
    EXPECT_EQ(shownTempo(), 150);
    EXPECT_EQ(bar->tempoSlider()->config().dtextColor, VXColors::appMain());
    // Both sliders are handed the look's accent by the bar.
    EXPECT_EQ(bar->tempoSlider()->config().accent, VXColors::appMain());
    EXPECT_EQ(bar->volumeSlider()->config().accent, VXColors::appMain());

    // Scene 2 from the processor: the template menu can no longer be used.
    EXPECT_TRUE(bar->templateMenu()->controller().isEnabled());
    router().analysisData(0x3000001, hexBytes("02 00 00 00"));
    drain();
    EXPECT_FALSE(bar->templateMenu()->controller().isEnabled());
}

TEST_F(EditorViewTest, TheSaveWindowsOpenThroughTheInteractionsPortAndTheirAnswersSave)
{
    setDevice(VXDeviceModel::qx720, QStringLiteral("V1.3.5"));
    patch->presetInfo.name = QStringLiteral("Clean");
    c().setCurretIndex(7);
    // A bar of its own, built on the recording port, so the test can answer the dialogs by calling
    // save() and needs neither window nor page. That is why open() is not called here.
    EditToolBar bar({c(), lib(), root->globalSettings(), root->catalogue(), root->connectedDevice(), root->eventBus()},
                    interactions);
    EditToolBarController::Timing timing;
    // The waits between the messages are set to 0 to keep the test short. The messages may still
    // come from a later turn of the event loop, hence spinUntil() rather than a plain drain().
    timing.switchAfterSaveMs = 0;
    timing.templateNamesAfterSaveMs = 0;
    bar.controller().setTiming(timing);
    drain();
    sent.clear();

    // "Save As": the current patch's name and number, the processor's patches as its model
    // numbers them.
    bar.openSaveAs();
    const auto* saveAs = interactions.open(Shown::saveAs);
    ASSERT_NE(saveAs, nullptr);
    EXPECT_EQ(bar.saveDialog(), saveAs->handle);
    EXPECT_EQ(saveAs->title, QStringLiteral("Save As"));
    EXPECT_EQ(saveAs->initial, QStringLiteral("Clean"));
    EXPECT_EQ(saveAs->index, 7);
    EXPECT_EQ(saveAs->model, VXDeviceModel::qx720);
    EXPECT_EQ(saveAs->patchCount, 300);
    saveAs->save(20, QStringLiteral("Lead Tone"));
    // Both messages are waited for before the list is indexed. Their order is part of the check:
    // the patch has to be stored at 20 (14 hex) before the processor is told to switch to it.
    ASSERT_TRUE(vxtest::spinUntil([&] { return sent.size() >= 2; }, 2000));
    // Patch number in four bytes, then the name in a field of 17 bytes filled up with zeros: 9
    // letters and 8 zeros here.
    EXPECT_EQ(sent.at(0), write(0x5000000, "14 00 00 00 4C 65 61 64 20 54 6F 6E 65 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(sent.at(1), write(0x90000, "14 00 00 00")) << "then the processor switches to the saved patch";

    // "Save Template": without a name nothing is sent and the dialog stays; with one the template
    // goes out, the names are read again and then the dialog closes.
    sent.clear();
    bar.openSaveTemplate();
    const auto* saveTemplate = interactions.open(Shown::saveTemplate);
    ASSERT_NE(saveTemplate, nullptr);
    EXPECT_EQ(bar.saveDialog(), saveTemplate->handle);
    EXPECT_EQ(saveTemplate->index, 0);
    EXPECT_TRUE(saveTemplate->initial.isEmpty());
    saveTemplate->save(0, QString());
    drain();
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(saveTemplate->isOpen());
    saveTemplate->save(0, QStringLiteral("Lead Split"));
    // The dialog closes last, so waiting for that also means both messages have gone out. The
    // first entry, index 0, is sent as number 5, with the name in a field of 12 bytes: 10 letters
    // and 2 zeros.
    ASSERT_TRUE(vxtest::spinUntil([&] { return !saveTemplate->isOpen(); }, 2000));
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x2000002, "05 00 00 00 4C 65 61 64 20 53 70 6C 69 74 00 00"),
                                              request(0x2000004, "")}));

    // Without a patch there is nothing to save.
    c().setCurretPreset(nullptr);
    drain();
    // The number of dialogs shown so far is compared, not whether one is open, because the earlier
    // ones remain in the record.
    const size_t before = interactions.shown.size();
    bar.openSaveAs();
    EXPECT_EQ(interactions.shown.size(), before);
}

TEST_F(EditorViewTest, PatchSettingsButtonOpensTheDialog)
{
    open();
    auto* bar = page->toolBar();
    auto* button = bar->settingsButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(32, 32));
    EXPECT_TRUE(button->isActive());
    // Between the volume slider and the save button.
    EXPECT_GT(button->x(), bar->volumeSlider()->geometry().right());
    EXPECT_LT(button->geometry().right(), bar->saveButton()->x());
    ASSERT_TRUE(host->layers().isEmpty());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    drain();
    ASSERT_EQ(host->layers().size(), 1);
    // The reference is kept so that the same layer can be asked after the outside click and then
    // closed from here, since that click does not close it.
    const VXOverlayRef layer = host->topmost();
    auto* dialog = qobject_cast<PatchSettingsDialog*>(layer->content());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->size(), QSize(PatchSettingsDialog::kWidth, PatchSettingsDialog::kHeight));
    // A click outside the dialog leaves it open.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(5, 5));
    drain();
    EXPECT_TRUE(layer->isOpen());
    layer->close();
    drain();
    EXPECT_TRUE(host->layers().isEmpty());
}

TEST_F(EditorViewTest, SceneTwoHidesEmptySlotsAndKeepsOccupiedOnes)
{
    // Loading again replaces the patch from SetUp(), with slot 10 emptied, and must happen before
    // open() builds the page. The selection is set to 3 again because both taps are judged against
    // it.
    patch = loadEditorPatch([](VXModelPreset& p) {
        p.slot.mod[10] = -1;
        p.slot.alg[10] = -1;
    });
    c().setSelectModelIndex(3);
    open();
    router().analysisData(0x3000001, hexBytes("02 00 00 00")); // the processor is in scene 2
    drain();
    EXPECT_FALSE(chain().canEditModelWithScene());
    // A tap on the hidden empty slot does nothing; one on an occupied slot selects it.
    QTest::mouseClick(page->chainView(), Qt::LeftButton, {}, page->chainView()->slotRect(10).center().toPoint());
    drain();
    EXPECT_EQ(c().selectModelIndex(), 3);
    QTest::mouseClick(page->chainView(), Qt::LeftButton, {}, page->chainView()->slotRect(9).center().toPoint());
    drain();
    EXPECT_EQ(c().selectModelIndex(), 9);
}

// ---- the views follow the current patch ---------------------------------------------------------

TEST_F(EditorViewTest, TheChainViewRepaintsForWhatItShowsAndNotForAKnobValue)
{
    open();
    auto* view = page->chainView();
    struct Row {
        const char* what;
        std::function<void()> act;
        bool repaints;
    } rows[] = {
        {"the processor's scene", [&] { router().analysisData(0x3000001, hexBytes("01 00 00 00")); }, true},
        {"another selected slot", [&] { c().setSelectModelIndex(5); }, true},
        {"a slot the processor switched off",
         [&] { router().analysisData(0x1090004, hexBytes("01 01 01 01 01 01 00 01 01 01 01 01 01")); }, true},
        {"the processor's split node", [&] { router().analysisData(0x1050005, hexBytes("02 00 00 00")); }, true},
        {"a knob value", [&] { router().analysisData(0x1040003, hexBytes("05 00 00 00 00 00 80 3F")); }, false},
        {"the same split node again", [&] { router().analysisData(0x1050005, hexBytes("02 00 00 00")); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int before = view->repaintRequests();
        row.act();
        drain();
        // Compares for more requests than before, not for an exact number, since one change may
        // ask for several repaints.
        EXPECT_EQ(view->repaintRequests() > before, row.repaints);
    }
    // What it draws is the patch's: the split stands in row A.
    ASSERT_NE(chain().splitItem(), nullptr);
    EXPECT_TRUE(QRectF(view->rect()).contains(view->itemRect(*chain().splitItem())));
}

TEST_F(EditorViewTest, TheSceneColumnFollowsTheProcessorsScene)
{
    open();
    auto& scenes = page->sceneList()->controller();
    ASSERT_EQ(scenes.selectIndex(), 0);
    router().analysisData(0x3000001, hexBytes("03 00 00 00"));
    drain();
    EXPECT_EQ(scenes.selectIndex(), 3);
    // A tap goes to the processor and the chain follows it at once.
    sent.clear();
    QTest::mouseClick(page->sceneList(), Qt::LeftButton, {}, page->sceneList()->buttonRect(1).center().toPoint());
    drain();
    EXPECT_EQ(scenes.selectIndex(), 1);
    EXPECT_EQ(c().curretScene(), 1);
    EXPECT_EQ(sent, (std::vector<SentMessage>{write(0x3000001, "01")}));
    EXPECT_FALSE(chain().canEditModelWithScene());
}

TEST_F(EditorViewTest, AnOpenTemplateMenuShowsTheUserTemplateNamesTheProcessorAnswers)
{
    open();
    auto* templates = page->toolBar()->templateMenu();
    QTest::mouseClick(templates->button(), Qt::LeftButton, {}, templates->button()->rect().center());
    drain();
    ASSERT_TRUE(templates->isMenuOpen());
    // The tap asked the processor for the names.
    ASSERT_FALSE(sent.empty());
    // The last message is checked, since opening the page may have sent others before the tap.
    EXPECT_EQ(sent.back().address, 0x2000004u);
    auto* layer = templates->menuLayer();
    QTest::mouseClick(layer->userEntry(), Qt::LeftButton, {}, QPoint(20, 20));
    drain();
    VXByteList names;
    // Each name fills a field of 12 bytes, padded with zeros, so the answer is 60 bytes long. A
    // name used here must not exceed 12 characters, the size of the field it is copied into. An
    // empty field has to show as "Empty" and keep its place, so that later names do not move up.
    for (const char* name : {"Clean Y", "", "Wet Dry", "", ""}) {
        VXByteList field(12, 0);
        std::memcpy(field.data(), name, std::strlen(name));
        names.insert(names.end(), field.begin(), field.end());
    }
    router().analysisData(0x2000004, names);
    drain();
    QStringList shown;
    for (auto* entry : layer->subEntries())
        shown << entry->text();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Clean Y"), QStringLiteral("Empty"), QStringLiteral("Wet Dry"),
                                  QStringLiteral("Empty"), QStringLiteral("Empty")}));
    templates->menu()->close();
    drain();
}

TEST_F(EditorViewTest, TheRoutingPanelGoesWhenTheProcessorLeavesSceneZero)
{
    open();
    // In scene 0 a tap on this node opens the panel, which the assertion after the drain makes
    // sure of; without it the final checks would hold even if nothing had ever opened.
    QTest::mouseClick(page->chainView(), Qt::LeftButton, {},
                      page->chainView()->nodeRect(*chain().aInputItem()).center().toPoint());
    drain();
    ASSERT_NE(page->routingPanel(), nullptr);
    router().analysisData(0x3000001, hexBytes("02 00 00 00"));
    drain();
    // The widget and the chain's own flag are checked separately: if the flag stayed set, the
    // model would still count the panel as open after the page had dropped it.
    EXPECT_EQ(page->routingPanel(), nullptr);
    EXPECT_FALSE(chain().showOperatePanel());
}

} // namespace
