// The Global Settings screen and its pages offscreen: the menu and its pages, the rows bound to the
// record, switch taps, the level sliders' texts and the EQ handles dragged with the mouse.
#include "GlobalPagesFixture.h"

#include "Views/Global/eq/vx_global_eq_controller.h"
#include "Views/Global/eq/vx_global_eq_page.h"
#include "Views/Global/global_settings_screen.h"
#include "Views/Global/global_settings_tab.h"
#include "Views/Global/pages/device_pages.h"
#include "Views/Global/pages/other_pages.h"
#include "res/colors.h"
#include "thirdTools/EventBus/vx_events.h"
#include "thirdTools/EventBus/global_event_bus.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include "utils/sp_utils.h"
#include "Views/Global/pages/settings_page_view.h"
#include "Widgets/eq/eq_slider_widget.h"
#include "Widgets/image_button.h"
#include "Widgets/settings_rows/global_widges.h"
#include "Widgets/settings_rows/listViewCell.h"
#include "vx_components_package/vx_size.h"
#include "res/VXLocalizations.h"

#include <QApplication>
#include <QTest>

namespace {

// Hosts a page in one plain window. A page handed to show() becomes the window's child, so the
// window deletes it and a test does not have to, unless the page must go earlier, as in
// EQViewTest.
class GlobalViewsTest : public GlobalPagesTest {
protected:
    void SetUp() override
    {
        GlobalPagesTest::SetUp();
        VXSize::reset();
        window = std::make_unique<QWidget>();
        window->resize(1300, 740);
    }
    void TearDown() override
    {
        // Deletes the pages along with the window while the base fixture's objects still exist,
        // then runs the events still posted before the base is torn down.
        window.reset();
        vxtest::drainPosted();
        GlobalPagesTest::TearDown();
    }
    void show(QWidget* w)
    {
        // The page gets its parent before the window is first shown, because QWidget::show() also
        // shows the children already there. A page added to a window that is already visible would
        // stay hidden until its own show().
        w->setParent(window.get());
        w->resize(window->size());
        window->show();
        vxtest::drainPosted();
    }
    std::unique_ptr<QWidget> window;
};

TEST_F(GlobalViewsTest, TheMenuMakesTheChosenPageAnewAndShowsTheDots)
{
    loadPatch();
    auto* tab = new VXGlobalSettingsTab(services());
    show(tab);
    auto* screen = tab->screen();
    ASSERT_EQ(screen->cells().size(), 10);
    EXPECT_EQ(screen->pagesMade(), 1);
    EXPECT_NE(qobject_cast<VXSettingsPageView*>(screen->page()), nullptr);
    // Drops whatever opening the tab sent, so the list below holds only what the tap on row 3
    // causes.
    sent.clear();
    QTest::mouseClick(screen->cells()[3], Qt::LeftButton, {}, screen->cells()[3]->cellRect().center().toPoint());
    vxtest::drainPosted();
    EXPECT_EQ(screen->pagesMade(), 2);
    EXPECT_EQ(sent, std::vector<SentMessage>{request(0x60000, "")});
    // The selected row again: nothing.
    QTest::mouseClick(screen->cells()[3], Qt::LeftButton, {}, screen->cells()[3]->cellRect().center().toPoint());
    EXPECT_EQ(screen->pagesMade(), 2);
    // The firmware row's dot follows the update check; the selection mark follows the taps.
    EXPECT_FALSE(screen->cells()[9]->config().badge);
    // The two flags are set together: the second lights row 9 while the first, false, leaves row 8
    // dark.
    record().setUpdateFlags(false, true);
    EXPECT_TRUE(screen->cells()[9]->config().badge);
    EXPECT_FALSE(screen->cells()[8]->config().badge);
    EXPECT_TRUE(screen->cells()[3]->config().selected);
    EXPECT_FALSE(screen->cells()[0]->config().selected);
}

TEST_F(GlobalViewsTest, ANewAccentColourIsDrawnAtOnceAndThePageKeepsItsState)
{
    loadPatch();
    auto* tab = new VXGlobalSettingsTab(services());
    show(tab);
    auto* screen = tab->screen();
    QWidget* page = screen->page();
    QSignalSpy look(&tab->controller(), &GlobalSettingsController::lookChanged);
    // The colour is set before the event is fired, so a listener woken by the event already reads
    // the new value.
    VXColors::setAppMainColor(0xFF4F78FF);
    root->eventBus().fire(VXAppMainColorEvent{});
    ASSERT_TRUE(vxtest::spinUntil([&] { return look.size() == 1; }));
    EXPECT_EQ(screen->cells()[0]->foreground(), QColor::fromRgba(0xFF4F78FF));
    EXPECT_EQ(screen->page(), page); // drawn again, not made again: no second request
    EXPECT_EQ(screen->pagesMade(), 1);
    // The accent colour is static and outlives the test, so the default is put back for the tests
    // that follow.
    VXColors::setAppMainColor(VXColors::defaultAppMain);
}

TEST_F(GlobalViewsTest, SoftwareSettingsShowTheUpdateDotAndTheChosenColour)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Keeps the preferences in a file inside the temporary directory, so choosing a swatch changes
    // no settings outside this test.
    PreferenceUtils::initWithFile(dir.filePath(QStringLiteral("preferences.ini")));
    SoftwareSettingsController controller(root->preferences(), record(), desktop, interactions);
    auto* page = new SoftwareSettingsPage(controller);
    show(page);
    EXPECT_FALSE(page->updateDot()->isVisible());
    record().setUpdateFlags(true, false);
    EXPECT_TRUE(page->updateDot()->isVisible());
    auto* colours = qobject_cast<VXColorRow*>(page->colourRow());
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->markedSwatch(), 0);
    QTest::mouseClick(colours->swatches()[2], Qt::LeftButton);
    vxtest::drainPosted();
    ASSERT_TRUE(vxtest::spinUntil([&] { return colours->markedSwatch() == 2; }));
    VXColors::setAppMainColor(VXColors::defaultAppMain);
    PreferenceUtils::reset();
}

TEST_F(GlobalViewsTest, RowsFollowTheProcessorsAnswerAndSwitchesFlipAtOnce)
{
    loadPatch();
    InputsOutputsController controller(record(), root->connectedDevice());
    auto* view = new VXSettingsPageView(controller);
    show(view);
    auto* mode = qobject_cast<VXDownboxRow*>(view->rowWidget(QStringLiteral("inputModeL")));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->shownText(), vxTr(QStringLiteral("Electric Guitar")));
    // Byte n of a 0x10000 block belongs to item 0x10001 + n. Byte 0 is the left input mode, here
    // 2, and byte 9 is 0x1000A, the v48 switch, here on. That is why the tap below writes 00.
    report(0x10000, hexBytes("02 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(mode->shownText(), vxTr(QStringLiteral("Input Line")));
    auto* v48 = qobject_cast<VXTextImageButRow*>(view->rowWidget(QStringLiteral("v48")));
    ASSERT_NE(v48, nullptr);
    const QColor lit = v48->switchTint();
    sent.clear();
    QTest::mouseClick(v48->switchPicture(), Qt::LeftButton);
    vxtest::drainPosted();
    EXPECT_EQ(sent, std::vector<SentMessage>{write(0x1000A, "00")});
    EXPECT_NE(v48->switchTint(), lit);
}

TEST_F(GlobalViewsTest, LevelRowsReadMuteAtTheirBottom)
{
    loadPatch();
    // Levels are signed bytes: C3 is 195 - 256 = -61 and C4 is -60. The bottom step, -61, reads as
    // Mute, and -60 is the lowest level shown as a number.
    record().storeByteBlock(0x20000, hexBytes("C3 C4 00 00 00 00 00 00 00"), 9);
    UsbAudioController controller(record(), root->connectedDevice());
    auto* view = new VXSettingsPageView(controller);
    show(view);
    auto* rec12 = view->rowWidget(QStringLiteral("recLevel12"))->findChild<EQSliderWidget*>();
    auto* rec34 = view->rowWidget(QStringLiteral("recLevel34"))->findChild<EQSliderWidget*>();
    ASSERT_TRUE(rec12 && rec34);
    EXPECT_EQ(rec12->valueText(rec12->value()), QStringLiteral("Mute"));
    EXPECT_EQ(rec34->valueText(rec34->value()), QStringLiteral("-60dB"));
}

class EQViewTest : public GlobalViewsTest {
protected:
    void SetUp() override
    {
        GlobalViewsTest::SetUp();
        controller = std::make_unique<VXGlobalEQController>(eq(), root->connectedDevice(), interactions, 5000);
        // Both filters are switched on before the page is built, so it opens with two handles, 0
        // for the low cut and 3 for band 2. Clearing sent comes last, to leave out the traffic of
        // this setup.
        eq().setEQValue(band2On, 1.0, false);
        eq().setEQValue(lowCutOn, 1.0, false);
        page = new VXGlobalEQ(*controller);
        show(page);
        sent.clear();
    }
    void TearDown() override
    {
        // The page holds a reference to the controller, so it goes first. Deleting it also takes
        // it out of the window, which then does not delete it a second time.
        delete page;
        controller.reset();
        GlobalViewsTest::TearDown();
    }
    void drag(QWidget* handle, QPoint by, const std::function<void()>& midway = {})
    {
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        // Positions are relative to the handle, which follows the pointer, so the moves add up.
        // For by = (60, -40) the first move shifts the handle by (30, -20) and the second by a
        // further (60, -40).
        QTest::mouseMove(handle, start + by / 2);
        if (midway)
            midway();
        QTest::mouseMove(handle, start + by);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + by);
        vxtest::drainPosted();
    }
    std::unique_ptr<VXGlobalEQController> controller;
    VXGlobalEQ* page = nullptr;
};

TEST_F(EQViewTest, OnlyFiltersThatAreOnHaveHandles)
{
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(page->handle(i)->isVisible(), i == 0 || i == 3) << i;
    // A y of 94 is the middle of the 188.5 high scale, where the gain is about 0: 20 - 94 / 188.5
    // * 40 = 0.05.
    EXPECT_EQ(page->handle(3)->pos(), QPoint(407, 94));
    EXPECT_FALSE(page->filterSlider(2, 0)->config().active);
    EXPECT_TRUE(page->filterSlider(3, 0)->config().active);
    // Slider 2 is the gain, which a cut does not show.
    EXPECT_FALSE(page->filterSlider(0, 2)->isVisible());
}

TEST_F(EQViewTest, AHandleDraggedWritesAtTheReleaseAndARefreshMidDragKeepsIt)
{
    VXGlobalEQHandle* band2 = page->handle(3);
    const QPoint before = band2->pos();
    drag(band2, QPoint(60, -40), [&] {
        EXPECT_TRUE(sent.empty());
        // The processor reports something else mid-drag: the page refreshes, the drag goes on.
        report(0x30001, hexBytes("01 00 00 00"));
        EXPECT_TRUE(band2->dragging());
        EXPECT_EQ(band2->pos(), before + QPoint(30, -20));
    });
    // Nothing is written while the button is down. The release sends one write for each value the
    // drag changed, with the value's index in the first byte.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].address, 0x30002u);
    EXPECT_EQ(sent[0].bytes[0], 12); // the frequency, then
    EXPECT_EQ(sent[1].bytes[0], 14); // the gain
    // QtTest's positions are the handle's own, and it moved under the pointer: (90, -60) in all.
    EXPECT_EQ(band2->pos(), before + QPoint(90, -60));
    // The scale runs from 20 at y = 0 to -20 at y = 188.5. Starting from 94, the handle ends at y
    // = 34, a gain of about 12.8. One pixel is worth about 0.21, so the tolerance of 0.3 allows
    // for rounding to a whole pixel.
    EXPECT_NEAR(eq().eqValue(band2Gain), 20.0 - band2->y() / 188.5 * 40, 0.3);
    // The column's sliders followed.
    EXPECT_NEAR(page->filterSlider(3, 2)->value(), std::round(eq().eqValue(band2Gain)), 1.0);
    // A cut handle: one write.
    sent.clear();
    drag(page->handle(0), QPoint(50, 30));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes[0], 1);
    // The vertical part of the drag is ignored: a cut handle stays on the top edge and only its
    // frequency changes.
    EXPECT_EQ(page->handle(0)->y(), 0);
}

TEST_F(EQViewTest, AFilterButtonTurnsItsFilterOn)
{
    QTest::mouseClick(page->filterButton(4), Qt::LeftButton);
    vxtest::drainPosted();
    // The payload is a little-endian 32-bit index, 0F = 15, followed by a 32-bit float, 00 00 80
    // 3F = 1.0.
    EXPECT_EQ(sent, std::vector<SentMessage>{write(0x30002, "0F 00 00 00 00 00 80 3F")});
    EXPECT_TRUE(page->handle(4)->isVisible());
    EXPECT_TRUE(page->filterSlider(4, 1)->config().active);
}

} // namespace
