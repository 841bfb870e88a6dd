// The app shell's views under the offscreen platform: the main page's tabs and first-run tips, the
// not-connected view's failure, the connection page's overlays, and the drum panel and dialog
// against the emulated processor.
#include "ConnectionRig.h"

#include "ui/ui_helpers.h"

#include "Widgets/common/vx_entry_field.h"
#include "Widgets/eq/eq_slider_widget.h"
#include "Widgets/slider/vx_slider_track.h"

#include "Views/AppBar/drum_controller.h"
#include "Views/AppBar/drum_dialog.h"
#include "Views/AppBar/drum_widget.h"
#include "Views/AppBar/vx_app_bar.h"
#include "Views/AppBar/vx_main_page.h"
#include "Views/Connection/connect_page.h"
#include "Views/Connection/not_connected_view.h"
#include "main/main_page_controller.h"
#include "main/platform/window_control.h"
#include "dialog/loading_dialog.h"
#include "dialog/vx_overlay_interactions.h"
#include "model/GlobalDataStruct.h"
#include "res/look_preferences.h"
#include "usb_tools/VXReplyRouter.h"
#include "model/VXAppModel.h"
#include "model/VXDrumMachine.h"
#include "vx_components_package/vx_button.h"
#include "vx_components_package/vx_text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

using namespace vxtest;
using Timing = ConnectPageController::Timing;

// ---- without a processor ------------------------------------------------------------------------

class ShellViews : public vxui::Window {
protected:
    // The order matters: the port needs the window the base class has made, and the preferences
    // point at a file in the temporary directory before a fresh model is created. Tab 2 gets a
    // plain label as its page, so a test can recognise it without building the real settings view.
    void SetUp() override
    {
        vxui::Window::SetUp();
        ports = std::make_unique<VXOverlayInteractions>(window.get());
        PreferenceUtils::initWithFile(QString::fromStdString(dir.file("prefs.ini")));
        VXAppModel::reset();
        VXAppModel::create();
        VXMainPage::setPageFactory(
            2, [](VXAppModel&, VXInteractions&, QWidget* parent) { return new QLabel(QStringLiteral("settings"), parent); });
    }
    // The page factory is set through a static call and would outlast the fixture, so an empty one
    // replaces it. The model and the preferences are dropped next, and the window goes last.
    void TearDown() override
    {
        VXMainPage::setPageFactory(2, {});
        VXAppModel::reset();
        PreferenceUtils::reset();
        vxui::Window::TearDown();
    }
    // A main page filling the test window.
    VXMainPage* mainPage(MainPageController& tabs)
    {
        // The window is the parent and so owns the page; callers keep a plain pointer and need not
        // delete it.
        auto* page = new VXMainPage(tabs, VXAppModel::current(), *ports, window.get());
        page->setGeometry(window->rect());
        page->show();
        QApplication::processEvents();
        return page;
    }

    TempDir dir;
    // The app's own port over the test window's host.
    std::unique_ptr<VXOverlayInteractions> ports;
};

// Selection is checked from both sides: a tap on the bar must move the controller's index, and an
// index set on the controller must change the page.
TEST_F(ShellViews, TabsSelectTheirPagesAndTheRedDotFollowsTheUpdateFlags)
{
    // The model already exists at this point, so writing the flag to the preferences is not
    // enough; it has to be loaded again. Otherwise the first-run tips would lie over the page.
    PreferenceUtils::setBool(QStringLiteral("firstInstallation"), false);
    VXAppModel::current().preferences().loadFromPreferences();
    MainPageController tabs;
    VXMainPage* page = mainPage(tabs);
    VXAppBar* bar = page->appBar();
    EXPECT_EQ(bar->height(), 76);
    EXPECT_EQ(bar->drumPanel()->size(), QSize(150, 40));
    EXPECT_EQ(bar->tab(0)->label(), QStringLiteral("Edit"));
    EXPECT_EQ(bar->tab(2)->label(), QStringLiteral("Global Settings"));
    EXPECT_EQ(bar->tab(3)->label(), QStringLiteral("Velmora Community"));
    EXPECT_EQ(bar->tab(1), nullptr) << "no control opens patch management";
    EXPECT_TRUE(bar->tab(0)->isSelected());
    EXPECT_EQ(page->currentPage()->objectName(), QStringLiteral("tab0"));

    tap(bar->tab(2));
    EXPECT_EQ(tabs.tabIndex(), 2);
    EXPECT_TRUE(bar->tab(2)->isSelected());
    EXPECT_FALSE(bar->tab(0)->isSelected());
    // Only the label from the factory set in SetUp passes this cast; the areas for tabs without a
    // page are told apart by their object name instead.
    ASSERT_TRUE(qobject_cast<QLabel*>(page->currentPage()));
    EXPECT_EQ(bar->tab(2)->underlineRect().height(), 2);

    tap(bar->tab(3));
    EXPECT_EQ(tabs.tabIndex(), 3);
    EXPECT_EQ(page->currentPage()->objectName(), QStringLiteral("tab3")) << "no page yet: an empty area";
    // Index 9 has no tab in the bar. The page still answers with an empty area named after the
    // index, so an unknown index leaves neither a null page nor the previous one.
    tabs.setTabIndex(9);
    EXPECT_EQ(page->currentPage()->objectName(), QStringLiteral("tab9"));

    EXPECT_FALSE(bar->tab(2)->hasUpdateIcon());
    // Either flag alone must light the dot: first (false, true), then (true, false). Only (false,
    // false) clears it.
    VXAppModel::current().globalSettings().setUpdateFlags(false, true);
    EXPECT_TRUE(bar->tab(2)->hasUpdateIcon());
    EXPECT_EQ(bar->tab(2)->dotRect().size(), QSizeF(8, 8));
    VXAppModel::current().globalSettings().setUpdateFlags(true, false);
    EXPECT_TRUE(bar->tab(2)->hasUpdateIcon());
    VXAppModel::current().globalSettings().setUpdateFlags(false, false);
    EXPECT_FALSE(bar->tab(2)->hasUpdateIcon());
    EXPECT_FALSE(bar->tab(0)->hasUpdateIcon());

    // Without a processor the QX-720's logo, fitted into its box.
    EXPECT_EQ(bar->navLogoPath(), QStringLiteral("assets/image/Nav/nav_logo_marun.png"));
    EXPECT_LE(bar->logoRect().width(), 220);
    EXPECT_LE(bar->makerLogoRect().width(), 78);
}

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    // The counter watches the widget from outside as an event filter, so the widget needs no
    // change to be counted. Qt removes the filter by itself when the counter is destroyed.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    // Returning false lets each event go on to the widget, which therefore still paints itself as
    // usual.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Each change is made through the model, never on the panel, so a repaint shows that the panel
// listens to the right signals.
TEST_F(ShellViews, TheDrumPanelIsDrawnAgainWhenTheDrumMachineOrTheAccentColourChanges)
{
    VXAppModel& root = VXAppModel::current();
    auto* panel = new DrumWidget(root.drumMachine(), root.preferences(), window.get());
    panel->show();
    QApplication::processEvents();
    PaintCounter counter(panel);
    // Answers whether a change alone caused a paint. Paints left over from earlier work are
    // flushed first and the counter is set to zero only then. After the change, posted events are
    // delivered before the last round, because a widget update in Qt merely schedules a paint for
    // the event loop.
    const auto drawnAfter = [&](const std::function<void()>& change) {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        counter.paints = 0;
        change();
        vxtest::drainPosted();
        QApplication::processEvents();
        return counter.paints > 0;
    };
    // The control case: if the panel painted without a cause, every true result below would prove
    // nothing, hence the assert that stops the test.
    ASSERT_FALSE(drawnAfter([] {})) << "nothing is drawn without a change";
    // The processor's reports, through the router as the device link hands them.
    EXPECT_TRUE(drawnAfter([&] { root.router().analysisData(0xA0005, {1}); }));
    EXPECT_EQ(panel->playImage(), QStringLiteral("assets/image/Nav/nav_btn_drum_pause.png"));
    EXPECT_TRUE(drawnAfter([&] { root.router().analysisData(0xA0004, {37}); }));
    EXPECT_EQ(panel->label(), QStringLiteral("Samba▽"));
    // The block reads sync 0, volume 50, tempo 120 in two bytes with the low one first, pattern 3
    // and play 0. Patterns count from zero, so 3 is the fourth name, Metro 4/4.
    EXPECT_TRUE(drawnAfter([&] { root.router().analysisData(0xA0000, {0, 50, 120, 0, 3, 0}); }));
    EXPECT_EQ(panel->label(), QStringLiteral("Metro 4/4▽"));
    EXPECT_FALSE(drawnAfter([&] { root.router().analysisData(0xA0002, {70}); })) << "the volume is not shown";
    EXPECT_TRUE(drawnAfter([&] { root.preferences().setAccentColour(0xFF4F78FF); }));
    // The accent colour set above reaches colours held statically, so the default is put back for
    // the tests that follow.
    VXColors::setAppMainColor(VXColors::defaultAppMain);
}

// Nothing is stored under firstInstallation here, and a missing value counts as a first run, so
// the tips appear without any preparation.
TEST_F(ShellViews, FirstRunTipsCoverThePageUntilOk)
{
    MainPageController tabs;
    VXMainPage* page = mainPage(tabs);
    ASSERT_TRUE(page->tips());
    EXPECT_EQ(page->tips()->geometry(), page->rect());
    EXPECT_EQ(VXFirstRunTips::picturePath(), QStringLiteral("assets/image/Connect/img_tips_en.png"));
    QWidget* ok = page->tips()->okButton();
    EXPECT_EQ(ok->size(), QSize(80, 40));
    // (width + 40) / 2 is the middle of the page plus 20: on a page 1000 wide the button starts at
    // 520.
    EXPECT_EQ(ok->geometry().left(), (page->width() + 40) / 2);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height. Adding
    // 1 gives the true edge, which lies 40 above the end of the page.
    EXPECT_EQ(ok->geometry().bottom() + 1, page->height() - 40);
    // The path is worked out from the current language at each call, so a switch shows in it
    // without building the tips again.
    chinese();
    EXPECT_EQ(VXFirstRunTips::picturePath(), QStringLiteral("assets/image/Connect/img_tips_cn.png"));

    tap(ok);
    EXPECT_EQ(page->tips(), nullptr);
    EXPECT_FALSE(VXAppModel::current().preferences().firstInstallation());
    // The default of true makes a missing key fail here: the OK button must have stored false, not
    // just changed the model's copy.
    EXPECT_FALSE(PreferenceUtils::getBool(QStringLiteral("firstInstallation"), true));

    // A later connection builds a main page without them.
    MainPageController other;
    EXPECT_EQ(mainPage(other)->tips(), nullptr);
}

// Runs the handshake with no processor at all: the connecting event is fired by hand, so the first
// request stays unanswered and the failure has to come from the timeouts.
TEST_F(ShellViews, AFailedHandshakeSaysSoWithTryAgain)
{
    ConnectPageController controller(VXAppModel::current().connectionHandshake(), VXAppModel::current().deviceSession(), VXAppModel::current().preferences(),
                                     *ports);
    Timing t;
    // Short times and a single resend bring the failure well within the 3000 ms waited for it
    // below. They are set before start() so that the first probe already uses them.
    t.probeIntervalMs = 10;
    t.stepTimeoutMs = 30;
    t.maxResends = 1;
    controller.setTiming(t);
    controller.start();
    // The device state comes from the event fired below; with the scan timer running, a scan could
    // report a state of its own in between.
    VXDeviceManager::instance().stopScanTimer();
    auto* page = new ConnectPage(controller, VXAppModel::current(), *ports, window.get());
    page->setGeometry(window->rect());
    page->show();
    NotConnectedView* view = page->notConnectedView();
    EXPECT_EQ(page->currentView(), view);
    EXPECT_FALSE(view->failureText()->isVisible());
    EXPECT_FALSE(view->tryAgainButton()->isVisible());
    EXPECT_EQ(view->titleText()->text(), QStringLiteral("No Device Connected"));
    EXPECT_TRUE(view->hintText()->isVisible());
    EXPECT_EQ(view->deviceRect().size(), QSizeF(120, 120));

    // A processor that connects and then answers nothing.
    VXDeviceStateChangeEvent connecting;
    connecting.status = ConnectionStatus::connecting;
    GlobalEventBus::sharedInstance().event().fire(connecting);
    // Waiting for the overlay first proves that the handshake got past its probes and became busy,
    // so the failure checked afterwards belongs to an answer that never came.
    ASSERT_TRUE(spinUntil([&] { return controller.busyOverlay() != nullptr; }, 2000));
    ASSERT_TRUE(host->topmostModal());
    EXPECT_TRUE(qobject_cast<LoadingDialog*>(host->topmostModal()->content())) << "the busy overlay is the spinner panel";
    ASSERT_TRUE(spinUntil([&] { return controller.handshakeFailed(); }, 3000));
    // 0x90000 is the first request of the chain, so with nothing answered it is the one the
    // handshake gives up on.
    EXPECT_EQ(VXAppModel::current().connectionHandshake().failedAddress(), 0x90000u);
    EXPECT_EQ(controller.busyOverlay(), nullptr);
    EXPECT_EQ(host->topmostModal(), nullptr);
    // One message: the title says the processor did not answer, the line under it what to try,
    // and the long-wait hint is gone; the three stack without overlapping.
    EXPECT_EQ(view->titleText()->text(), QStringLiteral("The processor did not answer"));
    EXPECT_FALSE(view->hintText()->isVisible());
    EXPECT_TRUE(view->failureText()->isVisible());
    EXPECT_EQ(view->failureText()->text(),
              QStringLiteral("Unplug the USB cable and plug it in again, switch the processor off and on, or try another "
                             "cable. Then click \"Try again\"."));
    ASSERT_TRUE(view->tryAgainButton()->isVisible());
    EXPECT_EQ(view->tryAgainButton()->shownLabel(), QStringLiteral("Try again"));
    EXPECT_LE(view->titleText()->geometry().bottom(), view->failureText()->geometry().top());
    EXPECT_LE(view->failureText()->geometry().bottom(), view->tryAgainButton()->geometry().top());

    // Trying again goes back to probing without a new device event, and the view returns to the
    // texts it had before the failure.
    tap(view->tryAgainButton());
    EXPECT_FALSE(controller.handshakeFailed());
    EXPECT_TRUE(controller.probing());
    EXPECT_FALSE(view->tryAgainButton()->isVisible());
    EXPECT_EQ(view->titleText()->text(), QStringLiteral("No Device Connected"));
    EXPECT_TRUE(view->hintText()->isVisible());
    // The page refers to the controller, a local that ends with this function, while the window
    // would keep its child page until TearDown. Deleting the page here keeps it from outliving its
    // controller.
    delete page;
}

// ---- against the emulated processor ---------------------------------------------------------

class ShellViewsE2E : public vxui::Window {
protected:
    // The preferences are prepared before the rig is built, and current() is used only after it,
    // since this fixture creates no model itself. The emulated processor is plugged into the rig's
    // ports and so comes after the rig.
    void SetUp() override
    {
        vxui::Window::SetUp();
        ports = std::make_unique<VXOverlayInteractions>(window.get());
        PreferenceUtils::initWithFile(QString::fromStdString(dir.file("prefs.ini")));
        PreferenceUtils::setBool(QStringLiteral("firstInstallation"), false);
        rig = std::make_unique<AppRig>(40);
        VXAppModel::current().preferences().loadFromPreferences();
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, "Oriska II Marun");
        makeHandshakeReady(*proc);
    }
    // Takes things down from the user to the used: the page refers to the controller, and the
    // processor to the rig's ports. Deleting the page also removes it from the window, which then
    // does not delete it a second time. A test that never started a page leaves a null pointer,
    // which delete accepts.
    void TearDown() override
    {
        delete page;
        controller.reset();
        proc.reset();
        rig.reset();
        PreferenceUtils::reset();
        vxui::Window::TearDown();
    }
    // Starts the controller before the page exists, so the page is built on a handshake already
    // under way. Timings must be given here, as they are set before start().
    void startPage(const Timing& t = {})
    {
        controller = std::make_unique<ConnectPageController>(VXAppModel::current().connectionHandshake(),
                                                             VXAppModel::current().deviceSession(), VXAppModel::current().preferences(), *ports);
        controller->setTiming(t);
        controller->start();
        page = new ConnectPage(*controller, VXAppModel::current(), *ports, window.get());
        page->setGeometry(window->rect());
        page->show();
    }
    bool waitMainPage()
    {
        // The first condition is needed because a main page that is still null could otherwise
        // compare equal to a current view that is null.
        return spinUntil([&] { return page->mainPage() && page->currentView() == page->mainPage(); }, 20000);
    }
    // Collects the payloads sent to one address in the order they arrived, so back() is the latest
    // write and size() counts the writes so far.
    std::vector<emu::Bytes> payloads(int32_t address) const
    {
        std::vector<emu::Bytes> out;
        for (const auto& p : proc->received())
            if (p.address == address)
                out.push_back(p.payload);
        return out;
    }
    // The count runs over everything received so far, not from the moment of the call. To wait for
    // a second write to the same address, pass a higher count; with the default of 1 it returns at
    // once.
    bool waitPayload(int32_t address, size_t count = 1)
    {
        return spinUntil([&] { return payloads(address).size() >= count; }, 3000);
    }

    TempDir dir;
    std::unique_ptr<AppRig> rig;
    std::unique_ptr<emu::EmulatedProcessor> proc;
    std::unique_ptr<VXOverlayInteractions> ports;
    std::unique_ptr<ConnectPageController> controller;
    ConnectPage* page = nullptr;
};

// The answer to 0x300000A is held back so that the handshake stands still in a known step, with
// its busy overlay open, while a lock arrives on top of it.
TEST_F(ShellViewsE2E, TheHandshakeEndingUnderALockClosesOnlyTheBusyOverlay)
{
    proc->setAnswerFault(0x300000A, {emu::AnswerFault::Late, 1, 0}); // held until released
    Timing t;
    // A lock that comes before the connection is complete waits for this delay, so 200 ms shows it
    // while the answer is still held. The long step timeout keeps the held answer from counting as
    // a failure meanwhile.
    t.lockDelayMs = 200;
    t.stepTimeoutMs = 20000;
    startPage(t);
    ASSERT_TRUE(spinUntil([&] { return controller->step() == ConnectPageController::Step::algTimes; }, 8000));
    ASSERT_TRUE(controller->busyOverlay());
    proc->sendPacket(0x5000011, {});
    ASSERT_TRUE(spinUntil([&] { return ports->alerts().isLockShown(); }, 3000));
    // Both handles are taken while the overlays are open, because the controller gives up its own
    // reference when the busy overlay closes; the kept ones can still be asked whether they are
    // open.
    const VXInteractionRef busy = controller->busyOverlay();
    const VXOverlayRef lock = ports->alerts().lockHandle();
    EXPECT_EQ(host->topmostModal(), lock) << "the lock lies above the busy overlay";

    proc->releaseLate();
    ASSERT_TRUE(waitMainPage());
    EXPECT_FALSE(busy->isOpen());
    EXPECT_TRUE(lock->isOpen()) << "the lock stays until its unlock";
    EXPECT_EQ(host->topmostModal(), lock);
    proc->sendPacket(0x5000012, {});
    ASSERT_TRUE(spinUntil([&] { return !lock->isOpen(); }, 3000));
    EXPECT_EQ(host->topmostModal(), nullptr);
}

TEST_F(ShellViewsE2E, UnplugClosesEveryDialogAndShowsTheNotConnectedView)
{
    startPage();
    ASSERT_TRUE(waitMainPage());
    // This alert is opened straight on the window, not through the page or its port, so the
    // unplugging must close dialogs that the page knows nothing about.
    const VXOverlayRef tip = VXAlertWidget::getTipAlert(window.get(), QStringLiteral("Title"),
                                                                         QStringLiteral("Text"), {});
    proc->sendPacket(0x5000014, {});
    ASSERT_TRUE(spinUntil([&] { return ports->alerts().isLockShown(); }, 3000));
    proc->unplug();
    ASSERT_TRUE(spinUntil([&] { return page->currentView() == page->notConnectedView(); }, 5000));
    EXPECT_FALSE(tip->isOpen());
    EXPECT_FALSE(ports->alerts().isLockShown());
    EXPECT_EQ(host->topmostModal(), nullptr);
    EXPECT_EQ(page->mainPage(), nullptr);
}

// Follows each control from the click to three places: the bytes the processor received, the
// stored record and what the widgets show.
TEST_F(ShellViewsE2E, DrumPanelAndDialogWriteEachChangeAtOnce)
{
    startPage();
    ASSERT_TRUE(waitMainPage());
    DrumWidget* panel = page->mainPage()->appBar()->drumPanel();
    // A reference, not a copy, so the later checks read the values as they are then.
    const GlobalDataStruct& record = VXAppModel::current().globalSettings();
    // The processor's drum block arrived with the handshake: pattern 0, tempo 120.
    EXPECT_EQ(panel->label(), QStringLiteral("Metro 1/4▽"));
    EXPECT_EQ(panel->playImage(), QStringLiteral("assets/image/Nav/nav_btn_drum_play.png"));

    // Play from the panel.
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->playRect().center().toPoint());
    ASSERT_TRUE(waitPayload(0xA0005));
    EXPECT_EQ(payloads(0xA0005).back(), (emu::Bytes{0x01}));
    EXPECT_EQ(panel->playImage(), QStringLiteral("assets/image/Nav/nav_btn_drum_pause.png"));

    // The dialog opens from the label.
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->labelRect().center().toPoint());
    ASSERT_TRUE(host->topmostModal());
    auto* dialog = qobject_cast<DrumDialog*>(host->topmostModal()->content());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->shownBpm(), 120);
    EXPECT_EQ(dialog->patternRowText(0), QStringLiteral("1. Metro 1/4"));
    EXPECT_TRUE(dialog->patternRowSelected(0));

    // Tempo 140, typed into the tempo slider's value: two bytes, 8C 00.
    QWidget* entry = dialog->bpmSlider()->entry();
    entry->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // The old text is selected and deleted first; otherwise the digits would be added to the 120
    // already in the field.
    QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(entry, Qt::Key_Delete);
    QTest::keyClicks(entry, QStringLiteral("140"));
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_TRUE(waitPayload(0xA0003));
    EXPECT_EQ(payloads(0xA0003).back(), (emu::Bytes{0x8C, 0x00}));
    EXPECT_EQ(record.drumData().bpm, 140);
    EXPECT_EQ(dialog->shownBpm(), 140);
    // The volume bar pressed three quarters along: the value it shows is written.
    const double volumeBefore = dialog->shownVolume();
    QWidget* bar = dialog->volumeSlider()->track();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2));
    ASSERT_TRUE(waitPayload(0xA0002));
    EXPECT_NE(dialog->shownVolume(), volumeBefore);
    EXPECT_NEAR(dialog->shownVolume(), 75, 5);
    // Compared with the value on show rather than a fixed 75, since the exact number depends on
    // the pixel hit. What matters is that the written, stored and shown values agree.
    EXPECT_EQ(payloads(0xA0002).back(), (emu::Bytes{uint8_t(dialog->shownVolume())}));
    EXPECT_EQ(record.drumData().volume, int64_t(dialog->shownVolume()));

    // Sync on: written as 1; the slider shows the patch's tempo; no tempo is written for it.
    const size_t tempoWrites = payloads(0xA0003).size();
    tap(dialog->syncSwitch());
    ASSERT_TRUE(waitPayload(0xA0001));
    EXPECT_EQ(payloads(0xA0001).back(), (emu::Bytes{0x01}));
    EXPECT_EQ(VXAppModel::current().currentPatch().getBpm(), 96);
    EXPECT_EQ(dialog->shownBpm(), 96);
    EXPECT_EQ(dialog->bpmSlider()->entry()->text(), QStringLiteral("96"));
    // That something does not happen cannot be waited for as a condition, so the event loop runs
    // for a fixed time before the count is compared.
    spinFor(200);
    EXPECT_EQ(payloads(0xA0003).size(), tempoWrites);
    EXPECT_EQ(record.drumData().bpm, 140) << "shown only";

    // Pattern 37: row "38. Samba" marked, the panel at once, 0xA0004 [25].
    auto* list = dialog->patternList();
    tap(dialog->patternRow(37), QPoint(10, 20));
    EXPECT_TRUE(dialog->patternRowSelected(37));
    EXPECT_FALSE(dialog->patternRowSelected(0));
    EXPECT_EQ(dialog->patternRowText(37), QStringLiteral("38. Samba"));
    EXPECT_EQ(panel->label(), QStringLiteral("Samba▽"));
    ASSERT_TRUE(waitPayload(0xA0004));
    EXPECT_EQ(payloads(0xA0004).back(), (emu::Bytes{0x25}));
    // Half a second later the list scrolls the pattern to its top (as far as the list goes).
    const int target = std::min(37 * DrumDialog::kRowHeight, list->verticalScrollBar()->maximum());
    ASSERT_TRUE(spinUntil([&] { return list->verticalScrollBar()->value() == target; }, 3000));

    // The processor starts and stops the drum itself: both pictures follow.
    proc->sendPacket(0xA0005, {0x00});
    // The ending is enough to tell the two pictures apart: the other one ends in pause.png.
    ASSERT_TRUE(spinUntil([&] { return panel->playImage().endsWith(QLatin1String("play.png")); }, 3000));
    EXPECT_EQ(dialog->controller().shownPlay(), 0);
}

TEST_F(ShellViewsE2E, ATempoTypedIntoTheDrumDialogIsWrittenWhenTheFieldIsLeftAfterClosing)
{
    startPage();
    ASSERT_TRUE(waitMainPage());
    VXDrumMachine& drum = VXAppModel::current().drumMachine();
    // Opened directly instead of through the panel, which gives the test the handle it needs to
    // close the dialog itself.
    const VXOverlayRef handle = DrumDialog::show(window.get(), drum, VXDrumMachine::patternNames(), {});
    auto* dialog = qobject_cast<DrumDialog*>(handle->content());
    ASSERT_TRUE(dialog);
    QWidget* entry = dialog->bpmSlider()->entry();
    entry->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(entry, Qt::Key_Delete);
    QTest::keyClicks(entry, QStringLiteral("150"));
    // No Return was pressed, so 150 is still only text in the field when the dialog closes; the
    // write has to come from the later loss of focus.
    handle->close();
    // The field commits what was typed in it when it gives up the focus.
    page->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(waitPayload(0xA0003));
    EXPECT_EQ(payloads(0xA0003).back(), (emu::Bytes{0x96, 0x00}));
    EXPECT_EQ(drum.bpm(), 150);
}

// The list holds patterns 0 to 99. A report of 120 from the processor is kept and shown as a bare
// number, while the same kind of value is refused when it is chosen in the app.
TEST_F(ShellViewsE2E, APatternOutsideTheListShowsItsNumberAndWritesNothing)
{
    startPage();
    ASSERT_TRUE(waitMainPage());
    DrumWidget* panel = page->mainPage()->appBar()->drumPanel();
    proc->sendPacket(0xA0004, {120});
    ASSERT_TRUE(spinUntil([&] { return panel->label() == QStringLiteral("120▽"); }, 3000));
    VXDrumMachine& drum = VXAppModel::current().drumMachine();
    EXPECT_FALSE(drum.selectPattern(100));
    EXPECT_FALSE(drum.selectPattern(-1));
    spinFor(200);
    // Covers both sources: neither the report nor the two refused choices may send a pattern to
    // the processor.
    EXPECT_TRUE(payloads(0xA0004).empty());
    EXPECT_EQ(VXDrumMachine::patternLabel(99), QStringLiteral("11/8 Beat▽"));
    EXPECT_EQ(VXDrumMachine::patternNames().size(), 100);
}

TEST_F(ShellViewsE2E, WithSyncOnASceneAnswerSetsTheDrumTempoEvenAfterTheDialogClosed)
{
    startPage();
    ASSERT_TRUE(waitMainPage());
    auto& control = VXAppModel::current().currentPatch();
    // Scene 1 gets a tempo of its own.
    control.changeScene(1);
    control.setBpmWithInt(132);
    control.changeScene(0);
    spinFor(400); // the processor's reports of these edits come back first
    VXDrumMachine& drum = VXAppModel::current().drumMachine();
    // Before the dialog was ever opened the drum does not follow scenes.
    VXAppModel::current().globalSettings().setItem(0xA0001, 1);
    proc->sendPacket(0x3000001, {1, 0, 0, 0});
    ASSERT_TRUE(spinUntil([&] { return control.curretScene() == 1; }, 3000));
    // The scene change was just seen, but a tempo change could come a little later, so some time
    // passes before 120 is checked.
    spinFor(100);
    EXPECT_EQ(VXAppModel::current().globalSettings().drumData().bpm, 120);

    // Opening the dialog is what starts the following. It belongs to the drum machine, not the
    // dialog, and so goes on after the close below.
    const VXOverlayRef dialog = DrumDialog::show(window.get(), drum, VXDrumMachine::patternNames(), {});
    EXPECT_TRUE(drum.followsScenes());
    dialog->close();
    const size_t tempoWrites = payloads(0xA0003).size();
    // The scene is the first byte. Scene 0 comes first so that the second answer is a real change
    // to scene 1, whose tempo of 132 must be the one left at the end.
    proc->sendPacket(0x3000001, {0, 0, 0, 0});
    proc->sendPacket(0x3000001, {1, 0, 0, 0});
    ASSERT_TRUE(spinUntil([&] { return VXAppModel::current().globalSettings().drumData().bpm == 132; }, 3000));
    EXPECT_EQ(drum.bpm(), 132);
    spinFor(200);
    EXPECT_EQ(payloads(0xA0003).size(), tempoWrites) << "stored only";
    // The next opening shows the tempo of the scene in use.
    const VXOverlayRef again = DrumDialog::show(window.get(), drum, VXDrumMachine::patternNames(), {});
    auto* reopened = qobject_cast<DrumDialog*>(again->content());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->controller().shownBpm(), 132);
    EXPECT_EQ(reopened->shownBpm(), 132);
    // The first dialog's value field gave up the focus to the new one: it wrote nothing stale.
    spinFor(200);
    EXPECT_EQ(payloads(0xA0003).size(), tempoWrites);
    EXPECT_EQ(drum.bpm(), 132);
    again->close();

    // With sync off the tempo stays.
    VXAppModel::current().globalSettings().setItem(0xA0001, 0);
    spinFor(300);
    proc->sendPacket(0x3000001, {0, 0, 0, 0});
    // Waiting for the scene proves that the answer was handled, so a tempo still at 132 means it
    // was left alone and not that the message was late.
    ASSERT_TRUE(spinUntil([&] { return control.curretScene() == 0; }, 3000));
    spinFor(100);
    EXPECT_EQ(VXAppModel::current().globalSettings().drumData().bpm, 132);
}

} // namespace
