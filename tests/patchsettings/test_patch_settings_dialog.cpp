// The patch settings dialog in a window, driven with QtTest input: its frame and tabs, and a table
// of (tab, clicks) -> the messages written, with nothing more after the processor's echo.
#include "PatchSettingsFixture.h"

#include "model/VXBaseDefine.h"

#include "Views/Editor/PatchSettings/patch_settings_dialog.h"
#include "ui/ui_helpers.h"
#include "Widgets/slider/vx_slider_app.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QApplication>
#include <QLayout>
#include <QAbstractAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>

using namespace vxtest;

// Puts the dialog into a real window with an overlay host and drives it by input events. The
// dialog is the content of the overlay held in handle, so a pointer obtained from open() is used
// only while that overlay is open. What the clicks write is read from sent, as in the tests
// without widgets.
class PatchSettingsDialogTest : public PatchSettingsTest {
protected:
    void SetUp() override
    {
        PatchSettingsTest::SetUp();
        // This firmware includes the patch MIDI tab, so the pedal pages start at index 3.
        setDevice(VXDeviceModel::qx720, "1.0.5");
        vxui::openWindow(window, host);
    }
    void TearDown() override
    {
        // The window and its overlays go first, while the services the dialog was given still
        // exist.
        vxui::closeWindow(window, host);
        PatchSettingsTest::TearDown();
    }
    // Opens the dialog over the window and returns it with its own type, or null if no overlay or
    // a different content came back; callers assert on that before going on.
    PatchSettingsDialog* open()
    {
        handle = PatchSettingsDialog::open(services(), window.get());
        // Lets the dialog finish showing and laying out, since the taps depend on real widget
        // positions.
        QApplication::processEvents();
        auto* d = handle ? qobject_cast<PatchSettingsDialog*>(handle->content()) : nullptr;
        // Drops the read the controller sends on opening, so sent holds just what the test's own
        // input causes.
        sent.clear();
        return d;
    }

public:
    // Public because the table's actions receive the fixture as a plain PatchSettingsDialogTest
    // reference, through which the generated test class could not reach protected members.
    void tap(QWidget* w, QPoint at = QPoint(-1, -1)) { vxui::tap(w, at); }
    void wheelUp(QWidget* w) { vxui::wheelUp(w); }

protected:
    std::unique_ptr<QWidget> window;
    std::unique_ptr<VXOverlayHost> host;
    VXOverlayRef handle;
};

TEST_F(PatchSettingsDialogTest, FrameTabsAndClosing)
{
    loadSettingsPatch();
    auto* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->size(), QSize(1000, 500));
    EXPECT_EQ(d->closeButton()->size(), QSize(24, 24));
    // Ten pixels in from the top and right edges: the left edge lies at 1000 - 10 - 24 = 966.
    EXPECT_EQ(d->closeButton()->geometry().topLeft(), QPoint(1000 - 10 - 24, 10));
    QStringList labels;
    for (auto* b : d->tabButtons())
        labels << b->text();
    EXPECT_EQ(labels, QStringList({"Footswitch Settings", "Quick Access Para", "Patch MIDI", "EXP1 Settings",
                                   "EXP2 Settings", "EXP3 Settings"}));
    // One page for each tab, in the same order, which is what lets the tests below pick pages by
    // index.
    EXPECT_EQ(d->pages().size(), 6);

    // A click beside the panel does nothing; Escape neither.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(20, 20));
    // Sent to the widget that has the focus, as a real key press would be, or to the window if
    // nothing has it.
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.get(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(handle->isOpen());

    // The footswitch chosen stays chosen across tabs.
    auto* fs = qobject_cast<VXFSControlPage*>(d->pages()[0]);
    // Entry 3 is the fourth footswitch, chosen because it differs from the default of 0.
    tap(fs->footswitchList(), fs->footswitchList()->entryRect(3).center());
    tap(d->tabButtons()[4]);
    EXPECT_EQ(d->controller()->currentTab(), 4);
    EXPECT_EQ(d->currentPage(), d->pages()[4]);
    tap(d->tabButtons()[0]);
    // Checked in the controller and again in the list, as the choice is kept in one and drawn by
    // the other.
    EXPECT_EQ(d->controller()->selectedFootswitch(), 3);
    EXPECT_EQ(fs->footswitchList()->selected(), 3);

    // Leaves a tab other than the first selected before closing, so that the reopened dialog would
    // show it if the choice were carried over.
    tap(d->tabButtons()[2]);
    tap(d->closeButton());
    EXPECT_FALSE(handle->isOpen());
    auto* again = open();
    ASSERT_NE(again, nullptr);
    // Tab and footswitch belong to one opening of the dialog: a new one starts at 0 for both,
    // although 2 and 3 were chosen before.
    EXPECT_EQ(again->controller()->currentTab(), 0);
    EXPECT_EQ(again->controller()->selectedFootswitch(), 0);
}

TEST_F(PatchSettingsDialogTest, OlderFirmwareHasNoPatchMidiTab)
{
    // Set before opening so that the dialog builds its tabs for this firmware from the start.
    setDevice(VXDeviceModel::qx720, "1.0.4");
    loadSettingsPatch();
    auto* d = open();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->tabButtons().size(), 5);
    // Later tabs move up when the patch MIDI tab is absent: the first pedal sits at index 2
    // instead of 3.
    EXPECT_EQ(d->tabButtons()[2]->text(), "EXP1 Settings");
}

// Checks the path from a click through page and controller to the written bytes. The message
// layouts are the same as in the controller's table; what matters here is that each widget calls
// the right action with the right row, entry or value.
TEST_F(PatchSettingsDialogTest, ClicksWriteTheirMessages)
{
    using Act = std::function<void(PatchSettingsDialogTest&, PatchSettingsDialog&)>;
    auto fsPage = [](PatchSettingsDialog& d) { return qobject_cast<VXFSControlPage*>(d.pages()[0]); };
    auto quickPage = [](PatchSettingsDialog& d) { return qobject_cast<VXQparamSettingPage*>(d.pages()[1]); };
    auto midiPage = [](PatchSettingsDialog& d) { return qobject_cast<VXMidiSettingPage*>(d.pages()[2]); };
    // Three pages come before the pedals on this firmware, so pedal 0 is page 3 and pedal 1 is
    // page 4.
    auto expPage = [](PatchSettingsDialog& d, int pedal) { return qobject_cast<VXEXPSettingPage*>(d.pages()[3 + pedal]); };
    struct Case {
        const char* name;
        std::function<void(VXModelPreset&)> setup;
        Act act;
        std::vector<SentMessage> expected;
    };
    const auto w = [this](uint32_t a, const char* hex) { return write(a, hex); };
    const auto none = [](VXModelPreset&) {};
    // The actions capture the page helpers above by reference, so the table must not outlive this
    // test body.
    const Case cases[] = {
        {"footswitch 1 to Tap Tempo", none,
         [&](auto& t, auto& d) { t.tap(fsPage(d)->functionButtons()[9]); },
         {w(0x1030001, "0D 1C 0D 0D FF FF FF")}},
        {"footswitch 3 cell on Tap Tempo binds Ctrl 3", none,
         [&](auto& t, auto& d) {
             // Footswitch 3 holds 13, the tap tempo, so it is outside effect mode. The tap on a
             // cell therefore binds its control, code 33 (21 hex), and writes no control row.
             auto* page = fsPage(d);
             t.tap(page->footswitchList(), page->footswitchList()->entryRect(2).center());
             t.tap(page->cells()[0]);
         },
         {w(0x1030001, "1B 1C 21 0D FF FF FF")}},
        {"footswitch 1 frame binds Ctrl 1", none,
         [&](auto& t, auto& d) { t.tap(fsPage(d)->effectFrame(), QPoint(fsPage(d)->effectFrame()->width() - 4, 4)); },
         {w(0x1030001, "0C 1C 0D 0D FF FF FF")}},
        {"effect mode cell", [](auto& p) { p.fs.click[0] = 12; },
         [&](auto& t, auto& d) { t.tap(fsPage(d)->cells()[7]); },
         {w(0x1070001, "00 00 00 00 00 00 00 00 01 00 00 00 00"), w(0x1030001, "0C 1C 0D 0D FF FF FF")}},
        {"footswitch MIDI channel wheel", [](auto& p) { p.fs.click[0] = 12; },
         [&](auto& t, auto& d) {
             // The fixture gives each footswitch three MIDI entries. A failed assertion here
             // leaves just this lambda; the loop still goes on to compare the messages.
             ASSERT_EQ(fsPage(d)->midiRows().size(), 3);
             // Badges count from 1, so the row at index 1 shows 2.
             EXPECT_EQ(fsPage(d)->midiRows()[1]->badge(), 2);
             // One step up moves the shown channel from 0 to 1, which is stored one lower: FF
             // becomes 00 in the first of the three value bytes.
             t.wheelUp(fsPage(d)->midiRows()[1]->slider(0));
         },
         {w(0x10B0001, "00 00 00 00 01 00 00 00 00 00 00")}},
        {"quick Para 2 to Patch Tempo", none,
         [&](auto& t, auto& d) {
             // The page must be shown before it can be tapped, so each action for another page
             // starts with its tab.
             t.tap(d.tabButtons()[1]);
             auto* page = quickPage(d);
             t.tap(page->knobList(), page->knobList()->entryRect(1).center());
             // With three occupied slots row 5 is the patch tempo: "FS OFF", A1, A2, B2, patch
             // volume, patch tempo.
             t.tap(page->targets(), page->targets()->rowRect(5).center());
         },
         {w(0x1020001, "01 0D FF FF FF FF FF FF")}},
        {"quick marked target sends nothing, marked parameter sends again",
         [](auto& p) { p.qKnob.obj[0] = 0; p.qKnob.param[0] = 1; },
         [&](auto& t, auto& d) {
             t.tap(d.tabButtons()[1]);
             auto* page = quickPage(d);
             // Row 1 is A1, already stored as the target, so this tap must leave no message.
             t.tap(page->targets(), page->targets()->rowRect(1).center());
             // Parameter 1 is also stored already, yet a tap on it writes again. The single
             // expected message comes from this tap.
             t.tap(page->params(), page->params()->rowRect(1).center());
         },
         {w(0x1020001, "00 00 03 00 03 00 00 01 00")}},
        {"patch MIDI channel wheel", none,
         [&](auto& t, auto& d) {
             t.tap(d.tabButtons()[2]);
             ASSERT_EQ(midiPage(d)->rows().size(), 2);
             // The same step as for a footswitch, from a stored FF to 00, but the message starts
             // with the entry number alone.
             t.wheelUp(midiPage(d)->rows()[0]->slider(0));
         },
         {w(0x10B0002, "00 00 00 00 00 00 00")}},
        {"EXP1 Target 2 to Patch Tempo", none,
         [&](auto& t, auto& d) {
             t.tap(d.tabButtons()[3]);
             auto* page = expPage(d, 0);
             t.tap(page->controlList(), page->controlList()->entryRect(1).center());
             t.tap(page->targets(), page->targets()->rowRect(5).center());
             // The control had no target before the tap; the range appears with the new one and
             // takes its limits, 40 to 300 for the tempo, without the page being reopened.
             EXPECT_TRUE(page->rangeColumn()->isVisible());
             EXPECT_EQ(page->minSlider()->config().min, 40);
             EXPECT_EQ(page->maxSlider()->config().max, 300);
         },
         {w(0x1060002, "00 01 0D FF FF FF FF FF FF")}},
        {"EXP2 slot then parameter", none,
         [&](auto& t, auto& d) {
             t.tap(d.tabButtons()[4]);
             auto* page = expPage(d, 1);
             // Picking the slot writes parameter 0 at once, and the tap on the parameter then
             // writes a second message that differs in its last byte.
             t.tap(page->targets(), page->targets()->rowRect(1).center());
             t.tap(page->params(), page->params()->rowRect(1).center());
         },
         {w(0x1060002, "01 00 00 03 00 03 00 00 00"), w(0x1060002, "01 00 00 03 00 03 00 00 01")}},
        {"EXP1 Min wheel with unset max",
         [](auto& p) {
             p.exp.expTargetAlgorObjectList[0] = 0; p.exp.expTargetAlgorEffectNum[0] = 0;
             // Min starts at 1 so that one wheel step gives 2, the same bytes the controller's own
             // test expects. Max is left unset at -1.
             p.exp.expTargetAlgorMin[0] = 1; p.exp.expTargetAlgorMax[0] = -1.0; p.exp.expTargetAlgorCurve[0] = 0;
         },
         [&](auto& t, auto& d) {
             t.tap(d.tabButtons()[3]);
             // The slider stands at the Gain knob's upper limit in place of the unset value, and
             // that 10 is also what the write below carries.
             EXPECT_EQ(expPage(d, 0)->maxSlider()->config().value, 10);
             t.wheelUp(expPage(d, 0)->minSlider());
         },
         {w(0x1060003, "00 00 00 00 00 00 00 40 00 00 20 41 00 00 00 00")}},
    };
    for (const auto& k : cases) {
        auto p = loadSettingsPatch();
        // The patch is edited before the dialog opens, so the pages show these values from the
        // start.
        k.setup(*p);
        auto* d = open();
        ASSERT_NE(d, nullptr) << k.name;
        k.act(*this, *d);
        EXPECT_EQ(sent, k.expected) << k.name;
        sent.clear();
        // The processor's echo of the same values changes nothing and sends nothing.
        for (const auto& m : k.expected)
            router().analysisData(m.address, m.bytes);
        // Runs the handling of the echo, including any redraw of the sliders, which must not be
        // taken for a user's move and written back.
        drainEvents();
        EXPECT_TRUE(sent.empty()) << k.name;
        // Each row gets its own dialog. Closing this one and running its events keeps it from
        // lying over the next.
        handle->close();
        QApplication::processEvents();
    }
}

// Every target of a full chain is reachable in the scrolling target column, and the stored one
// is in view when its page is first shown. The rows once took only the viewport's height inside
// the resizable scroll area, which cut off A6, B1-B6 and the patch and input targets.
TEST_F(PatchSettingsDialogTest, TargetListsReachEveryTargetAndShowTheStoredOne)
{
    struct Case {
        const char* name;
        int tab;
        std::function<void(VXModelPreset&)> store;
        // With all twelve slots occupied no row is skipped, so the row is the object number plus
        // one: Input Level B is K + 3 = 15 and lands on row 16.
        int markedRow;
    };
    // Rows with 12 occupied slots: "FS OFF", A1-A6, B1-B6, then the patch and input targets.
    const Case cases[] = {
        {"Para 1 on Input Level B", 1, [](auto& p) { p.qKnob.obj[0] = K + 3; }, 16},
        {"Para 1 on Patch Tempo", 1, [](auto& p) { p.qKnob.obj[0] = K + 1; }, 14},
        {"Para 1 on A1", 1, [](auto& p) { p.qKnob.obj[0] = 0; }, 1},
        {"EXP2 Target 1 on Patch Volume", 4, [](auto& p) { p.exp.expTargetAlgorObjectList[4] = 12; }, 13},
        {"EXP1 Target 1 on B6", 3, [](auto& p) { p.exp.expTargetAlgorObjectList[0] = 11; }, 12},
    };
    // A notch of the wheel over a widget, handed up the parents while none takes it, as the
    // window system's wheel events are.
    const auto wheelDown = [](QWidget* w) {
        // The position starts at the middle of the widget and has to stay relative to whichever
        // widget receives the event.
        for (QPointF at = QRectF(w->rect()).center(); w; w = w->parentWidget()) {
            // An angle of -120 is one notch towards the user, which scrolls the content down.
            QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &e);
            if (e.isAccepted())
                break;
            // Converted before the loop steps to the parent, while w is still the widget the old
            // position refers to.
            at = w->mapToParent(at);
        }
        QApplication::processEvents();
    };
    for (const auto& k : cases) {
        auto p = loadSettingsPatch();
        const int codes[] = {kDrvCode, kModCode, kDlyCode};
        const int categories[] = {kDrv, kMod, kDly};
        // Fills all twelve slots by repeating the three models, so slot 3 is a drive again and
        // slot 11 a delay. This gives the longest target list.
        for (int slot = 0; slot < K; ++slot) {
            p->slot.mod[slot] = categories[slot % 3];
            p->slot.alg[slot] = codes[slot % 3];
        }
        // Applied after the slots are filled, so the stored object refers to an occupied slot or
        // to a patch or input target.
        k.store(*p);
        auto* d = open();
        ASSERT_NE(d, nullptr) << k.name;
        tap(d->tabButtons()[k.tab]);
        VXSettingRows* rows = nullptr;
        QScrollArea* scroll = nullptr;
        // The two page types offer the same list and scroll area through separate classes, so the
        // page is identified by its cast. If neither fits, rows stays null and the assertion below
        // stops the test.
        if (auto* quick = qobject_cast<VXQparamSettingPage*>(d->currentPage())) {
            rows = quick->targets();
            scroll = quick->targetScroll();
        } else if (auto* exp = qobject_cast<VXEXPSettingPage*>(d->currentPage())) {
            rows = exp->targets();
            scroll = exp->targetScroll();
        }
        ASSERT_NE(rows, nullptr) << k.name;
        // Compares the whole list of marks, so a second marked row would fail as well.
        ASSERT_EQ(rows->marked(), QList<int>{k.markedRow}) << k.name;
        const QRect viewport = scroll->viewport()->rect();
        // True only if the entire row lies inside the viewport; a row cut off at an edge does not
        // count.
        const auto inView = [&](int row) {
            const QRect r = rows->rowRect(row);
            return viewport.contains(QRect(rows->mapTo(scroll->viewport(), r.topLeft()), r.size()));
        };
        // The stored target comes into view on the page's first showing, and the scroll to it ends
        // (on a slow machine it still runs while the wheel turns below).
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // Both conditions are needed: a row can be in view while the scroll is still moving,
            // and a running animation would overwrite the bar position set below.
            return inView(k.markedRow) && scroll->findChildren<QAbstractAnimation*>().isEmpty();
        }, 5000)) << k.name;

        // The rows keep their whole height: the scroll bar reaches the last one, and so does the wheel.
        const int last = rows->rowCount() - 1;
        // The row widget must be at least as tall as its content; otherwise the last rows could
        // not be scrolled to at all.
        EXPECT_GE(rows->height(), rows->rowRect(last).bottom()) << k.name;
        QScrollBar* bar = scroll->verticalScrollBar();
        // Makes sure there is something to scroll, without which the checks below would prove
        // nothing.
        EXPECT_GT(bar->maximum(), 0) << k.name;
        // Back to the top, because a stored target near the end has already scrolled the list
        // down.
        bar->setValue(0);
        EXPECT_FALSE(inView(last)) << k.name;
        // Stops at the end of the bar, or after 40 notches if the wheel has no effect, so a
        // failure shows up in the check below rather than as an endless loop.
        for (int notch = 0; notch < 40 && bar->value() < bar->maximum(); ++notch)
            wheelDown(rows);
        EXPECT_EQ(bar->value(), bar->maximum()) << k.name;
        EXPECT_TRUE(inView(last)) << k.name;
        // Turning the wheel over the rows scrolls them and must not choose a target.
        EXPECT_TRUE(sent.empty()) << k.name;
        handle->close();
        QApplication::processEvents();
    }
}

TEST_F(PatchSettingsDialogTest, TheFootswitchListFollowsTheProcessorsSlotStatesAndFunctions)
{
    auto p = loadSettingsPatch();
    // Footswitch 1 switches A1 (the drive, on in scene 0).
    p->fs.click[0] = 12;
    p->presetInfo.ctrlCount = 1;
    // One control row of K flags with slot 0 alone set, so the footswitch's state depends on A1
    // and nothing else.
    p->ctrl.ctrlTargetSlot = QList<int>(K, 0);
    p->ctrl.ctrlTargetSlot[0] = 1;
    auto* d = open();
    ASSERT_NE(d, nullptr);
    auto* fs = qobject_cast<VXFSControlPage*>(d->pages()[0]);
    ASSERT_NE(fs, nullptr);
    ASSERT_GE(fs->footswitchList()->summaries().size(), 2);
    EXPECT_EQ(fs->footswitchList()->summaries()[0].text, QStringLiteral("A1 DRV"));
    // Only the difference from grey is checked, so the test does not depend on the exact colour
    // used for an active slot.
    const QColor on = fs->footswitchList()->summaries()[0].numberColour;
    EXPECT_NE(on, QColor(0xFF333333u));
    // The processor switches A1 off in scene 0: the footswitch's colour goes grey.
    VXByteList states{0};
    // After the scene number 0 come twelve states. Slot 7 stays off as the fixture left it, so A1
    // is the one state that changes.
    for (int k = 0; k < K; ++k)
        states.push_back(k == 0 || k == 7 ? 0 : 1);
    router().analysisData(0x1090004, states);
    drainEvents();
    // The summary is read from the open dialog: it has to follow the processor without a click or
    // a change of tab.
    EXPECT_EQ(fs->footswitchList()->summaries()[0].numberColour, QColor(0xFF333333u));
    // The processor gives footswitch 2 the tap tempo.
    router().analysisData(0x1030001, hexBytes("0C 0D 0D 0D FF FF FF"));
    drainEvents();
    // The second code, 0D, is 13. The first stays 0C, so footswitch 1 keeps its function.
    EXPECT_EQ(fs->footswitchList()->summaries()[1].text, getFsFuncNameWithValue(13));
    EXPECT_TRUE(sent.empty());
}

TEST_F(PatchSettingsDialogTest, RangeTitleStaysAtTheTopWithOrWithoutARange)
{
    auto p = loadSettingsPatch();
    p->exp.expTargetAlgorObjectList[0] = -1; // control 1 of EXP1 on "FS OFF": no range
    // Object 0 is slot A1. Both controls are prepared in advance so that a single tap switches
    // between a page without a range and one with it.
    p->exp.expTargetAlgorObjectList[1] = 0;  // control 2 on the drive at A1
    p->exp.expTargetAlgorEffectNum[1] = 0;
    auto* d = open();
    ASSERT_NE(d, nullptr);
    tap(d->tabButtons()[3]);
    auto* page = qobject_cast<VXEXPSettingPage*>(d->currentPage());
    ASSERT_NE(page, nullptr);
    // The title is not part of the range widget: both sit in a common parent, with the title first
    // in its layout.
    QWidget* column = page->rangeColumn()->parentWidget();
    QWidget* title = column->layout()->itemAt(0)->widget();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(page->rangeColumn()->isVisible());
    // With the range hidden the layout has spare height, and the title must not drift down into
    // it.
    EXPECT_EQ(title->y(), 0);
    tap(page->controlList(), page->controlList()->entryRect(1).center());
    EXPECT_TRUE(page->rangeColumn()->isVisible());
    EXPECT_EQ(title->y(), 0);
    // The bottom of a QRect is its last row of pixels, so adding 1 gives the first one below: the
    // range starts directly under the title.
    EXPECT_EQ(page->rangeColumn()->y(), title->geometry().bottom() + 1);
}

TEST_F(PatchSettingsDialogTest, UnplugClosesAndNoPatchShowsEmptyPages)
{
    // Opening without a patch still has to produce a dialog, just with nothing to list.
    c().setCurretPreset(nullptr);
    auto* d = open();
    ASSERT_NE(d, nullptr);
    auto* fs = qobject_cast<VXFSControlPage*>(d->pages()[0]);
    EXPECT_EQ(fs->footswitchList()->count(), 0);
    EXPECT_FALSE(fs->effectFrame()->isVisible());
    // Closed by hand, so that the closing checked below belongs to the second dialog.
    handle->close();
    QApplication::processEvents();

    loadSettingsPatch();
    d = open();
    ASSERT_NE(d, nullptr);
    router().resetCurrentPatch(); // the processor went away
    // Gives the close request time to pass from the controller to the overlay before its state is
    // read.
    QApplication::processEvents();
    EXPECT_FALSE(handle->isOpen());
}
