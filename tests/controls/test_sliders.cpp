// The horizontal sliders, the switch and the two EQ sliders under input: value texts, what a drag,
// the wheel and a typed entry report, and refreshes that come during a drag.
#include "ControlTestSupport.h"

#include "Widgets/common/vx_app_flags.h"
#include "Widgets/common/vx_entry_field.h"
#include "Widgets/eq/eq_slider_widget.h"
#include "Widgets/eq/vx_eq_slider.h"
#include "Widgets/slider/slider_widget.h"
#include "Widgets/slider/switch_button.h"
#include "Widgets/slider/vx_slider_app.h"
#include "Widgets/slider/vx_slider_track.h"

#include "res/colors.h"
#include "vx_components_package/vx_text.h"

#include <vector>

namespace {

using namespace vxtest;

// A press on the track where it means `value`.
void pressAt(VXSliderTrack* track, double value) { press(track, track->thumbCentre(value)); }
// Moves with the button held, so a pressAt() on the same track must come first. Together with
// releaseAt() it lets the tests speak in values instead of pixels; the track's own thumbCentre()
// turns one into the other for its current size and range.
void dragTo(VXSliderTrack* track, double value) { moveHeld(track, track->thumbCentre(value)); }
void releaseAt(VXSliderTrack* track, double value) { release(track, track->thumbCentre(value)); }

// ---- VxSliderApp ----------------------------------------------------------------------------------

class SliderApp : public ControlWindowTest {
protected:
    // Builds a slider, lays it out and remembers it with its config. A second call overwrites the
    // pointer without deleting the earlier slider, so the loops below delete it themselves after
    // each case.
    VxSliderApp* make(VxSliderAppConfig c)
    {
        // A callback the caller set stays; otherwise reports are collected in the order they come.
        if (!c.onChanged)
            c.onChanged = [this](double v) { reports.push_back(v); };
        config = c;
        slider = place(new VxSliderApp(c));
        slider->resize(300, slider->sizeHint().height());
        // The track needs its final geometry before thumbCentre() can give usable positions.
        QApplication::processEvents();
        return slider;
    }
    // The owner: stores what the slider reports and refreshes it.
    void ownTheValue()
    {
        // The slider calls this in the middle of its own report, so refresh() has to work while
        // that call is still running. The lambda reads the members through this and therefore
        // follows whichever slider was made last.
        config.onChanged = [this](double v) {
            reports.push_back(v);
            config.value = v;
            slider->refresh(config);
        };
        // The slider was built with the earlier callback; this hands it the new one.
        slider->refresh(config);
    }
    // The title matters to the tests: with the default layout a slider without one has no value
    // box to read or click.
    VxSliderAppConfig titled(double min, double max, double value)
    {
        VxSliderAppConfig c;
        c.min = min;
        c.max = max;
        c.value = value;
        c.title = QStringLiteral("Level");
        return c;
    }

    VxSliderApp* slider = nullptr;
    VxSliderAppConfig config;
    std::vector<double> reports;
};

TEST_F(SliderApp, ValueTexts)
{
    // Numbers are rounded up, not to the nearest: 37.2 shows 38 and -10.5 shows -10. A word for
    // min, middle or max replaces the number together with its unit, so -61 shows -inf and not
    // -infdB.
    const struct {
        const char* what;
        double min, max, value;
        std::function<void(VxSliderAppConfig&)> texts;
        const char* shown;
    } cases[] = {
        {"rounded up", 0, 100, 37.2, {}, "38"},
        {"negative rounded up", -61, 20, -10.5, {}, "-10"},
        {"min word", -61, 20, -61, [](VxSliderAppConfig& c) { c.minString = QStringLiteral("-inf"); c.valueSuffix = QStringLiteral("dB"); }, "-inf"},
        {"unit after the number", -61, 20, -10, [](VxSliderAppConfig& c) { c.minString = QStringLiteral("-inf"); c.valueSuffix = QStringLiteral("dB"); }, "-10dB"},
        {"max word", 0, 1, 1, [](VxSliderAppConfig& c) { c.minString = QStringLiteral("Off"); c.maxString = QStringLiteral("On"); }, "On"},
        {"pan left", -50, 50, -20, [](VxSliderAppConfig& c) {
             // On -50 to 50 the middle is 0. A value of -20 lies below it, so it takes the L
             // prefix, and the flag drops the minus sign: L20. Without the flag the result is
             // L-20, as a later case shows.
             c.midString = QStringLiteral("C"); c.lessThanPrefix = QStringLiteral("L"); c.moreThanPrefix = QStringLiteral("R");
             c.lessMidValueIgnoreNegative = true; }, "L20"},
        {"pan centre", -50, 50, 0, [](VxSliderAppConfig& c) {
             c.midString = QStringLiteral("C"); c.lessThanPrefix = QStringLiteral("L"); c.moreThanPrefix = QStringLiteral("R");
             c.lessMidValueIgnoreNegative = true; }, "C"},
        {"pan right", -50, 50, 35, [](VxSliderAppConfig& c) {
             c.midString = QStringLiteral("C"); c.lessThanPrefix = QStringLiteral("L"); c.moreThanPrefix = QStringLiteral("R");
             c.lessMidValueIgnoreNegative = true; }, "R35"},
        {"prefix keeps the sign without the flag", -50, 50, -20, [](VxSliderAppConfig& c) { c.lessThanPrefix = QStringLiteral("L"); }, "L-20"},
        {"value-format code", 0, 100, 49.2, [](VxSliderAppConfig& c) { c.code = QStringLiteral("ValToStr_163"); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VxSliderAppConfig cfg = titled(c.min, c.max, c.value);
        // An empty function means the plain config; calling it would throw std::bad_function_call.
        if (c.texts)
            c.texts(cfg);
        make(cfg);
        if (cfg.code.isEmpty()) {
            EXPECT_EQ(slider->valueText(), QString::fromUtf8(c.shown));
        } else {
            // The number is rounded up before it is converted: 49.2 is looked up as 50. The
            // expected text comes from the same conversion the model manager offers, so the shown
            // column stays unused for this case.
            EXPECT_EQ(slider->valueText(), VXModelManagerCenter::getControlsConversionValue(cfg.code, 50));
        }
        // Outside editing the value box is a label, and it must show the very text valueText()
        // works out.
        auto* label = dynamic_cast<VXText*>(slider->valueBox());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), slider->valueText());
        delete slider;
    }
}

TEST_F(SliderApp, WithoutATitleTheTopCentreLayoutShowsNoValue)
{
    VxSliderAppConfig c;
    c.value = 40;
    make(c);
    EXPECT_EQ(slider->valueBox(), nullptr);
    // The missing value belongs to the top-centre layout, not to the missing title alone: with the
    // flag off the box appears though the title is still empty.
    c.topCentre = false;
    slider->refresh(c);
    EXPECT_NE(slider->valueBox(), nullptr);
}

TEST_F(SliderApp, DragsReportRoundedUpOrAsTheyCome)
{
    // With isCeil a value is rounded up, 37.2 to 38. The range 0 to 1 is the exception and goes to
    // the nearer end: 0.4 gives 0, where rounding up would give 1, and 0.5 gives 1. Without isCeil
    // the value passes through unrounded in both ranges.
    const struct {
        const char* what;
        double min, max;
        bool isCeil;
        double to, reported;
    } cases[] = {
        {"isCeil", 0, 100, true, 37.2, 38},
        {"not isCeil", 0, 100, false, 37.2, 37.2},
        {"two positions, below half", 0, 1, true, 0.4, 0},
        {"two positions, at half", 0, 1, true, 0.5, 1},
        {"two positions off without isCeil", 0, 1, false, 0.4, 0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        // The start value lies away from the targets, so that the press is a real change and gives
        // a report.
        VxSliderAppConfig cfg = titled(c.min, c.max, c.min == 0 && c.max == 1 ? 0.8 : 90);
        cfg.isCeil = c.isCeil;
        make(cfg);
        pressAt(slider->track(), c.to);
        // The press alone reports; no movement is needed. The check also guards the index below.
        ASSERT_EQ(reports.size(), 1u);
        // The value has travelled through a pixel position and back, so a tiny floating-point
        // difference is allowed.
        EXPECT_NEAR(reports[0], c.reported, 1e-9);
        releaseAt(slider->track(), c.to);
        delete slider;
    }
}

TEST_F(SliderApp, WheelMovesByOneAndNeverPastAnEnd)
{
    // No owner refreshes here, so shownAfter is what the slider keeps by itself. A step up is
    // stored at once, a step down is reported but not stored: from 50 down it reports 49 and still
    // holds 50. A step that would pass an end stops there, 99.5 to 100.
    const struct {
        double value;
        bool up;
        std::vector<double> expected;
        double shownAfter;
    } cases[] = {
        {50, true, {51}, 51},   // up moves at once
        {50, false, {49}, 50},  // down waits for the owner
        {100, true, {}, 100},   // at max nothing
        {0, false, {}, 0},      // at min nothing
        {99.5, true, {100}, 100},
        {0.5, false, {0}, 0.5},
    };
    for (const auto& c : cases) {
        reports.clear();
        make(titled(0, 100, c.value));
        const bool accepted = c.up ? wheelUp(slider) : wheelDown(slider);
        // The event counts as taken even at an end, where nothing is reported. Qt passes an
        // ignored wheel event on to the parent, so a page around the slider would otherwise start
        // to scroll.
        EXPECT_TRUE(accepted);
        EXPECT_EQ(reports, c.expected) << c.value << (c.up ? " up" : " down");
        EXPECT_EQ(slider->config().value, c.shownAfter);
        delete slider;
    }
    reports.clear();
    make(titled(0, 100, 50));
    EXPECT_FALSE(wheel(slider, QPoint(120, 0))); // sideways: not the slider's
    EXPECT_TRUE(reports.empty());
}

TEST_F(SliderApp, TypedEntries)
{
    // The range is 40 to 300 and the start 120. Numbers outside are brought to the nearer end, 999
    // to 300 and 12 to 40. A lone minus, an empty entry and the value already held report nothing
    // and leave 120 showing.
    const struct {
        const char* typed;
        std::vector<double> expected;
        const char* shown;
    } cases[] = {
        {"250", {250}, "250"}, {"999", {300}, "300"}, {"12", {40}, "40"},
        {"-", {}, "120"},      {"", {}, "120"},       {"120", {}, "120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        reports.clear();
        make(titled(40, 300, 120));
        // The shown column assumes an owner that stores each report and hands it back.
        ownTheValue();
        QTest::mouseClick(slider->valueBox(), Qt::LeftButton);
        EXPECT_TRUE(slider->isEditing());
        // Focus may arrive some events after the click, and keys sent earlier could be lost.
        ASSERT_TRUE(spinUntil([&] { return slider->entry()->hasFocus(); }));
        EXPECT_EQ(slider->entry()->text(), QStringLiteral("120"));
        QTest::keyClick(slider->entry(), Qt::Key_A, Qt::ControlModifier);
        // The entry opens with the old number in it. Deleting it first matters most for the empty
        // case, which types nothing and would otherwise confirm 120.
        QTest::keyClick(slider->entry(), Qt::Key_Delete);
        QTest::keyClicks(slider->entry(), QString::fromLatin1(c.typed));
        // Return closes the entry and hands in the number, so the reports are complete when the
        // next lines read them.
        QTest::keyClick(slider->entry(), Qt::Key_Return);
        EXPECT_FALSE(slider->isEditing());
        EXPECT_EQ(reports, c.expected);
        EXPECT_EQ(slider->valueText(), QString::fromLatin1(c.shown));
        delete slider;
    }
}

TEST_F(SliderApp, EntryTakesOnlyAnOptionalMinusAndDigits)
{
    make(titled(-100, 100, 5));
    QTest::mouseClick(slider->valueBox(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return slider->entry()->hasFocus(); }));
    // Selecting the old text lets the first typed character replace it, so the minus lands at the
    // front where it is allowed.
    QTest::keyClick(slider->entry(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(slider->entry(), QStringLiteral("-1a.2-3"));
    // The letter, the dot and the second minus are dropped one by one and the rest stays. The
    // range is not applied while typing: -123 may stand in the entry though min is -100.
    EXPECT_EQ(slider->entry()->text(), QStringLiteral("-123"));
}

TEST_F(SliderApp, PointerOverTheSliderSetsTheFlag)
{
    make(titled(0, 100, 5));
    // The event is made by hand and sent directly, so the test does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), slider->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(slider, &enter);
    EXPECT_TRUE(sliderMouseOnScroll().value());
    // No leave event is sent from here. The flag lives outside the slider, so a slider deleted
    // under the pointer has to clear it, or it would stay set for whoever reads it next.
    delete slider;
    EXPECT_FALSE(sliderMouseOnScroll().value());
}

TEST_F(SliderApp, PaintsTheAccentColourItsOwnerHandsInAndTakesAnotherInPlace)
{
    // The look's accent is another colour: the slider paints only what it was handed.
    const QColor look(0x30, 0xC0, 0x60);
    // The global accent and the one handed in differ, so a pixel of the wrong source can be told
    // apart.
    VXColors::setAppMainColor(int64_t(look.rgba()));
    // Counts pixels of exactly this colour in a fresh picture of the slider, ignoring alpha.
    // Blended edge pixels do not match, which is why the tests ask for more than none and not for
    // a fixed number.
    const auto pixelsOf = [this](const QColor& colour) {
        const QImage image = slider->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += QColor::fromRgba(image.pixel(x, y)).rgb() == colour.rgb();
        return n;
    };
    const QColor handed(0xE0, 0x40, 0x40);
    auto c = titled(0, 100, 50);
    c.accent = handed;
    make(c);
    VXSliderTrack* track = slider->track();
    EXPECT_EQ(track->activeColour(), handed);
    EXPECT_GT(pixelsOf(handed), 0);
    EXPECT_EQ(pixelsOf(look), 0);

    const QColor other(0x40, 0x60, 0xE0);
    c.accent = other;
    slider->refresh(c);
    // The same track object must survive the refresh, since the pointer taken before it is used
    // again below.
    EXPECT_EQ(slider->track(), track) << "refreshed in place";
    EXPECT_EQ(track->activeColour(), other);
    EXPECT_GT(pixelsOf(other), 0);
    EXPECT_EQ(pixelsOf(handed), 0);
    // The accent is global and would carry over into later tests.
    VXColors::setAppMainColor(VXColors::defaultAppMain);
}

// ---- SliderWidget ---------------------------------------------------------------------------------

class Slider : public ControlWindowTest {
protected:
    // Builds a labelled slider on whole-number limits at its preferred size. The config is kept
    // with its callback, so a test can copy it, change the value and refresh as an owner would.
    SliderWidget* make(int min, int max, int value)
    {
        SliderWidgetConfig c;
        c.id = 3;
        c.label = QStringLiteral("Volume");
        c.labelWidth = 260;
        c.sliderWidth = 780;
        c.min = min;
        c.max = max;
        c.value = value;
        c.onChanged = [this](double v) { reports.push_back(v); };
        config = c;
        slider = place(new SliderWidget(c), QPoint(0, 20));
        slider->resize(slider->sizeHint());
        QApplication::processEvents();
        return slider;
    }
    SliderWidget* slider = nullptr;
    SliderWidgetConfig config;
    std::vector<double> reports;
};

TEST_F(Slider, MuteAndTypedEntries)
{
    make(-61, 20, -61);
    EXPECT_EQ(slider->entry()->text(), QStringLiteral("Mute"));
    // Three characters are enough for -61, the longest number in this range.
    EXPECT_EQ(slider->entryLimit(), 3);
    slider->entry()->setFocus(Qt::MouseFocusReason);
    // The entry still holds the word Mute here. Leaving it untouched must not be read as a number
    // and reported.
    QTest::keyClick(slider->entry(), Qt::Key_Return); // left without typing
    EXPECT_TRUE(reports.empty());
    // The cases share one slider and build on each other. An empty entry means 0 and is reported;
    // 1.5 is refused, and the entry goes back to the 0 left by the case before. Typing -7 twice
    // reports twice: an entry is not compared with the current value. Reordering the rows changes
    // the expected texts.
    const struct {
        const char* typed;
        std::vector<double> expected;
        const char* shown;
    } cases[] = {{"25", {20}, "20"}, {"-99", {-61}, "Mute"}, {"", {0}, "0"}, {"1.5", {}, "0"}, {"-7", {-7}, "-7"}, {"-7", {-7}, "-7"}};
    for (const auto& c : cases) {
        reports.clear();
        typeAndEnter(slider->entry(), QString::fromLatin1(c.typed));
        EXPECT_EQ(reports, c.expected) << c.typed;
        EXPECT_EQ(slider->entry()->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(Slider, ADragReportsTheShownNumberOncePerChange)
{
    // The range is 24 wide, so one of the 100 steps is 0.24: step 63 is 3.12 and step 65 is 3.6.
    make(-12, 12, 0);
    VXSliderTrack* track = slider->track();
    // Positions on the 100-step grid: 3.12, 3.36, 3.6 all show 3; 4.08 shows 4.
    pressAt(track, 3.12);
    dragTo(track, 3.36);
    dragTo(track, 3.6);
    // Three positions give one report because the shown number stays 3. The fraction is cut off,
    // not rounded, or 3.6 would have become 4.
    EXPECT_EQ(reports, (std::vector<double>{3}));
    EXPECT_EQ(slider->entry()->text(), QStringLiteral("3"));
    dragTo(track, 4.08);
    // Cutting goes towards zero: -0.24 becomes 0, where rounding down would give -1.
    dragTo(track, -0.24);
    EXPECT_EQ(reports, (std::vector<double>{3, 4, 0}));
    releaseAt(track, -0.24);
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(Slider, ARefreshDuringADragWaitsForTheRelease)
{
    make(0, 100, 10);
    pressAt(slider->track(), 40);
    SliderWidgetConfig c = config;
    c.value = 77;
    // The slider is still held, so the 77 is kept back: the value stays at the dragged 40 and the
    // drag goes on to report 45.
    slider->refresh(c);
    EXPECT_EQ(slider->value(), 40);
    dragTo(slider->track(), 45);
    EXPECT_EQ(reports, (std::vector<double>{40, 45}));
    releaseAt(slider->track(), 45);
    // The value held back wins over the last dragged one. If it were dropped, slider and owner
    // would disagree from here on.
    EXPECT_EQ(slider->value(), 77);
    EXPECT_EQ(slider->entry()->text(), QStringLiteral("77"));
}

// ---- SwitchButton ---------------------------------------------------------------------------------

class Switch : public ControlWindowTest {
protected:
    SwitchButton* make(bool on)
    {
        SwitchButtonConfig c;
        c.name = QStringLiteral("Sync");
        c.onImage = QStringLiteral("assets/image/Switch/edit_btn_para_on_dly.png");
        // Off and pressed share a picture, so a press is visible in shownImage() just when the
        // switch is on.
        c.offImage = c.pressedImage = QStringLiteral("assets/image/Switch/edit_btn_para_off.png");
        c.value = on;
        c.onChanged = [this](bool v) { reports.push_back(v); };
        sw = place(new SwitchButton(c));
        sw->resize(110, 120);
        return sw;
    }
    // Where a tap counts: the middle of the picture as it is laid out now, so make() has to run
    // first.
    QPoint image() const { return sw->imageRect().center().toPoint(); }
    SwitchButton* sw = nullptr;
    std::vector<bool> reports;
};

TEST_F(Switch, ReleaseFlipsAndReports)
{
    make(false);
    EXPECT_EQ(sw->shownImage(), QStringLiteral("assets/image/Switch/edit_btn_para_off.png"));
    // The switch takes the new state by itself: the picture changes, and the second tap reports
    // false, without a refresh from the owner.
    QTest::mouseClick(sw, Qt::LeftButton, {}, image());
    EXPECT_EQ(reports, (std::vector<bool>{true}));
    EXPECT_EQ(sw->shownImage(), QStringLiteral("assets/image/Switch/edit_btn_para_on_dly.png"));
    QTest::mouseClick(sw, Qt::LeftButton, {}, image());
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

TEST_F(Switch, ACancelledPressReportsNothing)
{
    make(true);
    press(sw, image());
    EXPECT_TRUE(sw->isPressed());
    EXPECT_EQ(sw->shownImage(), QStringLiteral("assets/image/Switch/edit_btn_para_off.png")); // the pressed picture
    // Thirty pixels down is far enough to cancel the press. The on picture returns at once, before
    // the button is let go.
    moveHeld(sw, image() + QPointF(0, 30));
    EXPECT_FALSE(sw->isPressed());
    EXPECT_EQ(sw->shownImage(), QStringLiteral("assets/image/Switch/edit_btn_para_on_dly.png"));
    // The pointer is back over the picture, yet a cancelled press does not come alive again:
    // nothing is reported and the value stays on.
    release(sw, image());
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(sw->value());
    // A press on the name is not a tap of the picture.
    QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(55, 5));
    EXPECT_TRUE(reports.empty());
}

// ---- EQSliderWidget -------------------------------------------------------------------------------

class EQWidget : public ControlWindowTest {
protected:
    // Takes the config by value because it puts its own callbacks in.
    EQSliderWidget* make(EQSliderWidgetConfig c)
    {
        c.onChanged = [this](double v) { reports.push_back(v); };
        // One number holds both facts: the id for finger down, its negative for finger up. This
        // needs an id other than 0, and range() sets 5, so a full press reads 5, -5.
        c.onTouch = [this](bool down, double, int id) { touches.push_back(down ? id : -id); };
        // Stored after the callbacks are set, so a changed copy passed to refresh() keeps
        // reporting to the test.
        config = c;
        w = place(new EQSliderWidget(c));
        return w;
    }
    EQSliderWidgetConfig range(double min, double max, double step, double value)
    {
        EQSliderWidgetConfig c;
        c.min = min;
        c.max = max;
        c.step = step;
        c.value = value;
        c.id = 5;
        c.width = 300;
        c.height = 30;
        return c;
    }
    EQSliderWidget* w = nullptr;
    EQSliderWidgetConfig config;
    std::vector<double> reports;
    std::vector<int> touches;
};

TEST_F(EQWidget, DragRoundsToTheStep)
{
    make(range(0, 10, 0.5, 1));
    // With a step of 0.5 the value comes out with one decimal, 3.26 as 3.3. It is not moved to a
    // multiple of the step, which would be 3.5.
    pressAt(w->track(), 3.26);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_DOUBLE_EQ(reports[0], 3.3);
    EXPECT_EQ(w->entry()->text(), QStringLiteral("3.3"));
    releaseAt(w->track(), 3.26);
    EXPECT_EQ(touches, (std::vector<int>{5, -5}));
}

TEST_F(EQWidget, TypedValuesAreBroughtIntoRange)
{
    make(range(0, 100, 1, 20));
    // An entry reports once each time, even when 42 is typed again. Text that is no number counts
    // as 0, which this range allows; 150 and -3 end at 100 and 0.
    const struct {
        const char* typed;
        double reported;
        const char* shown;
    } cases[] = {{"150", 100, "100"}, {"-3", 0, "0"}, {"42", 42, "42"}, {"42", 42, "42"}, {"x", 0, "0"}};
    for (const auto& c : cases) {
        reports.clear();
        typeAndEnter(w->entry(), QString::fromLatin1(c.typed));
        ASSERT_EQ(reports.size(), 1u) << c.typed;
        EXPECT_EQ(reports[0], c.reported);
        EXPECT_EQ(w->entry()->text(), QString::fromLatin1(c.shown));
    }
    // Deleted first, since make() overwrites the pointer.
    delete w;
    make(range(-20, 20, 0.5, 0));
    // Five characters leave room for a minus, two digits, the dot and one decimal, as in -19.5.
    EXPECT_EQ(w->entryLimit(), 5);
    typeAndEnter(w->entry(), QStringLiteral("-19.5"));
    // The list was not cleared after the loop and still starts with the report of its last case,
    // so the newest entry is read.
    EXPECT_EQ(reports.back(), -19.5);
}

TEST_F(EQWidget, InactiveIgnoresDragsButTakesTyping)
{
    EQSliderWidgetConfig c = range(0, 100, 1, 20);
    // Inactive blocks the value of a drag but not the touch callback, which still tells of down
    // and up. The entry turns grey and still accepts a number.
    c.active = false;
    make(c);
    pressAt(w->track(), 60);
    dragTo(w->track(), 70);
    releaseAt(w->track(), 70);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(touches, (std::vector<int>{5, -5}));
    EXPECT_EQ(w->entry()->palette().color(QPalette::Text), QColor(0x66, 0x66, 0x66));
    typeAndEnter(w->entry(), QStringLiteral("33"));
    EXPECT_EQ(reports, (std::vector<double>{33}));
}

TEST_F(EQWidget, AsAProgressBarItIsReadOnly)
{
    EQSliderWidgetConfig c = range(0, 100, 1, 42);
    c.codeing = QStringLiteral("ValToStr_000000");
    c.symbol = QStringLiteral("%");
    // Stronger than active = false: here the entry refuses typing as well as the track refusing
    // drags.
    c.enabled = false;
    c.alignment = EQSliderAlignment::UpAndDown;
    c.width = 300;
    c.height = 40;
    make(c);
    EXPECT_EQ(w->entry()->text(), QStringLiteral("42%"));
    pressAt(w->track(), 80);
    releaseAt(w->track(), 80);
    QTest::mouseClick(w->entry(), Qt::LeftButton);
    QTest::keyClicks(w->entry(), QStringLiteral("99"));
    // Losing focus is a moment when an entry may hand in its text, so the reports are checked
    // after it.
    w->entry()->clearFocus();
    QApplication::processEvents();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(w->entry()->text(), QStringLiteral("42%"));
    c.value = 43;
    // Read-only holds for the user, not for the owner: a refresh still changes value and text.
    w->refresh(c);
    EXPECT_EQ(w->entry()->text(), QStringLiteral("43%"));
}

TEST_F(EQWidget, ARefreshDuringADragWaitsForTheRelease)
{
    make(range(0, 100, 1, 20));
    pressAt(w->track(), 50);
    EQSliderWidgetConfig c = config;
    c.value = 5;
    w->refresh(c);
    dragTo(w->track(), 55);
    // The refresh with 5 came between the two reports and left no trace in them; it takes effect
    // at the release.
    EXPECT_EQ(reports, (std::vector<double>{50, 55}));
    releaseAt(w->track(), 55);
    EXPECT_EQ(w->value(), 5);
}

// ---- VxEQSlider -----------------------------------------------------------------------------------

class Band : public ControlWindowTest {
protected:
    VxEQSlider* make(double min, double max, double value)
    {
        VxEQSliderConfig c;
        c.min = min;
        c.max = max;
        c.value = value;
        c.name = QStringLiteral("400Hz");
        c.onChanged = [this](double v) { reports.push_back(v); };
        config = c;
        band = place(new VxEQSlider(c));
        // Tall and narrow, because the track runs vertically.
        band->resize(44, 300);
        QApplication::processEvents();
        return band;
    }
    VxEQSlider* band = nullptr;
    VxEQSliderConfig config;
    std::vector<double> reports;
};

TEST_F(Band, WheelStepsByOneInsideTheRange)
{
    // A step is 1 but stops at the end of the range: 11.5 goes to 12, not 12.5. Exactly at an end
    // nothing is reported.
    const struct {
        double value;
        bool up;
        std::vector<double> expected;
    } cases[] = {{0, true, {1}}, {12, true, {}}, {-12, false, {}}, {0, false, {-1}}, {11.5, true, {12}}, {-11.5, false, {-12}}};
    for (const auto& c : cases) {
        reports.clear();
        make(-12, 12, c.value);
        c.up ? wheelUp(band) : wheelDown(band);
        EXPECT_EQ(reports, c.expected) << c.value;
        delete band;
    }
}

TEST_F(Band, TypedEntries)
{
    make(-12, 12, 0);
    EXPECT_EQ(band->entryLimit(), 5);
    // One slider goes through the cases in order. An empty entry is reported as 0, while 1.5 and a
    // lone minus are refused and bring back the 0 from before. The same 7 typed twice is reported
    // twice.
    const struct {
        const char* typed;
        std::vector<double> expected;
        const char* shown;
    } cases[] = {{"-20", {-12}, "-12"}, {"", {0}, "0"}, {"1.5", {}, "0"}, {"-", {}, "0"}, {"7", {7}, "7"}, {"7", {7}, "7"}};
    for (const auto& c : cases) {
        reports.clear();
        typeAndEnter(band->entry(), QString::fromLatin1(c.typed));
        EXPECT_EQ(reports, c.expected) << c.typed;
        EXPECT_EQ(band->entry()->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(Band, ADragReportsTheWholeNumberItShowsOncePerChange)
{
    make(-12, 12, 0);
    VXSliderTrack* track = band->track();
    // Qt counts y downwards, so max at the top means the smaller y in the last check.
    EXPECT_EQ(track->orientation(), Qt::Vertical);
    // Rounded to the nearest whole number: 3.47, 3.2 and 2.6 all give 3, hence one report for
    // three positions, and 4.6 gives 5.
    pressAt(track, 3.47);
    dragTo(track, 3.2);
    dragTo(track, 2.6);
    EXPECT_EQ(reports, (std::vector<double>{3}));
    EXPECT_EQ(band->entry()->text(), QStringLiteral("3"));
    dragTo(track, 4.6);
    EXPECT_EQ(reports, (std::vector<double>{3, 5}));
    // The owner's value waits for the release.
    VxEQSliderConfig c = config;
    c.value = -4;
    band->refresh(c);
    // Still the dragged 5 after the refresh: taking -4 now would pull the thumb away from the
    // pointer.
    EXPECT_EQ(band->value(), 5);
    releaseAt(track, 4.6);
    EXPECT_EQ(band->value(), -4);
    // Max is at the top.
    EXPECT_LT(track->thumbCentre(12).y(), track->thumbCentre(-12).y());
}

} // namespace
