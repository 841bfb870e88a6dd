// The rotary knob under input: drags of both faces, the wheel, typed entries, refreshes during a
// drag, the pointer picture and turn, the hover flag, and the scale of the band sliders.
#include "ControlTestSupport.h"

#include "Widgets/common/vx_app_flags.h"
#include "Widgets/common/vx_entry_field.h"
#include "Widgets/knob/vx_knob_circle.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

namespace {

using namespace vxtest;

// Builds a knob in a test window, drives it with mouse, wheel, key and hover events, and checks
// what it reports and shows. make() wires the knob's callbacks to two lists, so a test reads there
// what the owner would have been told. It also keeps a copy of the configuration, which the
// refresh tests change and hand back, playing the owner. The lists belong to the fixture, so loops
// that check reports clear them and delete the knob for each case. The scale of the band sliders
// is checked apart from the knob, by reading the pixels of an image.
class Knob : public ControlWindowTest {
protected:
    // Overwrites the pointer to an earlier knob, so a test that makes several has to delete each
    // one first. The stored configuration holds the callbacks too, so a refresh made from it keeps
    // recording.
    VXknobCircle* make(double min, double max, double value, double step, int kind = 0, QString code = {})
    {
        VXKnobConfig c;
        c.kind = kind;
        c.name = QStringLiteral("Gain");
        c.min = min;
        c.max = max;
        c.value = value;
        c.step = step;
        c.id = 4;
        c.codeing = code;
        c.onChanged = [this](double v) { reports.push_back(v); };
        c.onTouch = [this](bool down, double v, int id) { touches.push_back({down, v, id}); };
        config = c;
        knob = place(new VXknobCircle(c));
        return knob;
    }
    // Vertical drag events of the given pixel moves (negative = up) in one gesture.
    void drag(const std::vector<double>& moves, bool releaseAtEnd = true)
    {
        // The middle of the 88 by 88 face. Moves add up from here: {-3, -3} visits y 41 and then
        // 38.
        QPointF at(44, 44);
        press(knob->face(), at);
        for (double dy : moves) {
            at.ry() += dy;
            moveHeld(knob->face(), at);
        }
        // Without the release the button stays down, and the test goes on in the same gesture with
        // moveHeld.
        if (releaseAtEnd)
            release(knob->face(), at);
    }

    VXknobCircle* knob = nullptr;
    VXKnobConfig config;
    std::vector<double> reports;
    struct Touch {
        bool down;
        double value;
        int id;
    };
    std::vector<Touch> touches;
};

TEST_F(Knob, LayoutIsAColumn110Wide)
{
    make(0, 100, 50, 1);
    EXPECT_EQ(knob->size(), QSize(110, 145));
    // The face is centred, (110 - 88) / 2 = 11, and ends at 30 + 88 = 118, where the entry begins.
    EXPECT_EQ(knob->face()->geometry(), QRect(11, 30, 88, 88));
    EXPECT_EQ(knob->entry()->geometry(), QRect(0, 118, 110, 26));
    EXPECT_EQ(knob->entry()->text(), QStringLiteral("50"));
}

TEST_F(Knob, AValueOutsideTheRangeShowsAsTheNearerEnd)
{
    // NAN compares false with both ends, so a clamp made of comparisons alone could let it
    // through. It has to come out as the lower end.
    const struct {
        double value, shown;
    } cases[] = {{120, 100}, {-1, 0}, {100, 100}, {NAN, 0}};
    for (const auto& c : cases) {
        make(0, 100, c.value, 1);
        EXPECT_EQ(knob->value(), c.shown) << c.value;
        EXPECT_EQ(knob->face()->liveValue(), c.shown) << c.value;
        EXPECT_EQ(knob->entry()->text(), QString::number(c.shown)) << c.value;
        delete knob;
    }
}

// Continuous face: 1 % of the range per pixel; a report once the rounded value has moved a whole
// step from the last one reported.
TEST_F(Knob, ContinuousDragsReportWholeStepsFromTheLastReport)
{
    // Fractions gather in the live value, and its rounded form is compared with the last report.
    // At step 0.5 on 0..10 a 2 px event adds 0.2: 0.2 and 0.4 stay silent, 0.6 is reported, 0.8
    // and 1.0 are less than a step from it, and 1.2 is reported. Reports therefore need not be
    // multiples of the step.
    const struct {
        const char* what;
        double min, max, value, step;
        std::vector<double> moves;
        // In binary 0.3 - 0.2 falls just short of 0.1, yet that move has to count as a whole step.
        std::vector<double> expected;
    } cases[] = {
        {"one 10 px event", 0, 100, 50, 1, {-10}, {60}},
        {"0.4 px events add up", 0, 100, 50, 1, std::vector<double>(10, -0.4), {51, 52, 53, 54}},
        {"0.2 -> 0.3 at step 0.1", 0, 10, 0.2, 0.1, {-1}, {0.3}},
        {"5.1 -> 5.2 at step 0.1", 0, 10, 5.1, 0.1, {-1}, {5.2}},
        {"small moves at step 0.5 are reported once they add up", 0, 10, 0, 0.5, {-2, -2, -2, -2, -2, -2}, {0.6, 1.2}},
        {"one 5 px event at step 0.5", 0, 10, 0, 0.5, {-5}, {0.5}},
        {"step 2 in 1 px events", 0, 100, 50, 2, {-1, -1, -1, -1}, {52, 54}},
        {"step 0.25 in 0.1 px events", 0, 100, 10, 0.25, std::vector<double>(6, -0.1), {10.3, 10.6}},
        {"downwards and clamped at min", 0, 100, 3, 1, {5, 5}, {0}},
        {"sideways moves do nothing", 0, 100, 50, 1, {0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        make(c.min, c.max, c.value, c.step);
        drag(c.moves);
        // A wrong count ends the test here, before the loop could read past the end of the
        // expected values.
        ASSERT_EQ(reports.size(), c.expected.size());
        for (size_t i = 0; i < reports.size(); ++i)
            EXPECT_NEAR(reports[i], c.expected[i], 1e-9) << i;
        if (!c.expected.empty()) {
            EXPECT_EQ(knob->entry()->text(), knob->valueText(c.expected.back()));
        }
        delete knob;
    }
}

TEST_F(Knob, SteppingFaceMovesOneUnitPer200ms)
{
    make(0, 10, 5, 1, 2);
    // Only the direction counts on this face. The first 3 px give 6 and lock it; the other four
    // events meet the lock and are dropped, not saved up.
    drag({-3, -3, -3, -3, -3}, false);
    EXPECT_EQ(reports, (std::vector<double>{6}));
    EXPECT_TRUE(knob->face()->stepLocked());
    // Waits for the flag instead of a fixed time, so a slow machine does not break the test; 3000
    // ms is only the limit.
    ASSERT_TRUE(spinUntil([&] { return !knob->face()->stepLocked(); }, 3000));
    // The five moves ended at y 44 - 15 = 29, so this is 9 px further up and still gives a single
    // unit.
    moveHeld(knob->face(), QPointF(44, 20));
    EXPECT_EQ(reports, (std::vector<double>{6, 7}));
    ASSERT_TRUE(spinUntil([&] { return !knob->face()->stepLocked(); }, 3000));
    moveHeld(knob->face(), QPointF(44, 30)); // down
    EXPECT_EQ(reports, (std::vector<double>{6, 7, 6}));
    release(knob->face(), QPointF(44, 30));
}

TEST_F(Knob, SteppingFaceStaysInsideItsRange)
{
    // A unit that would pass an end stops there: 9 + 1 becomes 9.5 in the second case, 1 - 1
    // becomes 0.5 in the third.
    const struct {
        double min, max, value, move, live;
    } cases[] = {{0, 10, 10, -5, 10}, {0, 9.5, 9, -5, 9.5}, {0.5, 10, 1, 5, 0.5}, {0, 10, 0, 5, 0}};
    for (const auto& c : cases) {
        reports.clear();
        make(c.min, c.max, c.value, 1, 2);
        drag({c.move});
        EXPECT_EQ(knob->face()->liveValue(), c.live) << c.min << ".." << c.max << " at " << c.value;
        EXPECT_GE(knob->value(), c.min);
        EXPECT_LE(knob->value(), c.max);
        if (knob->face()->liveValue() == c.value) {
            EXPECT_TRUE(reports.empty()); // at an end the face reports its unchanged value: nothing follows
        }
        delete knob;
    }
}

TEST_F(Knob, WheelMovesByStepOrByTenPercent)
{
    // With a max over 300 the move is a share of the range: a notch adds 10 % of 19980, so 1000
    // becomes 2998, while 2 px add 2 %, 399.6, and 1399.6 rounds to 1400. With a smaller max, step
    // 1 gives one unit for a notch and for a 3 px move alike, and step 0.01 gives 0.1.
    const struct {
        const char* what;
        double min, max, value, step;
        QPoint angle, pixels;
        std::vector<double> expected;
    } cases[] = {
        {"notch up, step 1", 0, 100, 50, 1, {0, 120}, {}, {51}},
        {"notch down, step 1", 0, 100, 50, 1, {0, -120}, {}, {49}},
        {"a 3 px touch pad move still moves one step", 0, 100, 50, 1, {0, 6}, {0, 3}, {51}},
        {"step 0.01 moves at most 0.1", 0, 10, 5, 0.01, {0, 120}, {}, {5.1}},
        {"max over 300: 10 % of the range", 20, 20000, 1000, 1, {0, 120}, {}, {2998}},
        {"max over 300, small pixel move", 20, 20000, 1000, 1, {0, 4}, {0, 2}, {1400}},
        {"at max nothing", 0, 100, 100, 1, {0, 120}, {}, {}},
        {"sideways scroll is ignored", 0, 100, 50, 1, {120, 0}, {}, {}},
        {"sideways touch pad move is ignored", 0, 100, 50, 1, {30, 0}, {15, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        make(c.min, c.max, c.value, c.step);
        // An empty pixels entry is a null point, as from a plain wheel; the touch pad cases fill
        // in both deltas.
        const bool accepted = wheel(knob->face(), c.angle, c.pixels);
        ASSERT_EQ(reports.size(), c.expected.size());
        for (size_t i = 0; i < reports.size(); ++i)
            EXPECT_NEAR(reports[i], c.expected[i], 1e-9);
        if (c.angle.y() == 0) {
            EXPECT_FALSE(accepted); // left to whatever scrolls sideways
        }
        delete knob;
    }
}

TEST_F(Knob, TypedEntriesCommitOnLeavingTheField)
{
    const struct {
        const char* what;
        double min, max, value, step;
        const char* typed;
        double reported;
        const char* shown;
    } cases[] = {
        {"above max", 0, 100, 50, 1, "250", 100, "100"},
        {"below min", 10, 100, 50, 1, "3", 10, "10"},
        {"rounded to the step", 0, 10, 5, 0.1, "3.26", 3.3, "3.3"},
        {"a lone minus reads as 0", -10, 10, 5, 1, "-", 0, "0"},
        {"letters cannot be typed", 0, 100, 5, 1, "4x2", 42, "42"},
        {"negative in a symmetric range", -20, 20, 0, 0.5, "-19.5", -19.5, "-19.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        make(c.min, c.max, c.value, c.step);
        typeAndEnter(knob->entry(), QString::fromLatin1(c.typed));
        EXPECT_FALSE(knob->entry()->hasFocus());
        // Enter commits and the field also loses its focus; the two together may give only one
        // report.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NEAR(reports[0], c.reported, 1e-9);
        EXPECT_EQ(knob->entry()->text(), QString::fromLatin1(c.shown));
        // Compared exactly: the face has to hold the very number that was reported.
        EXPECT_EQ(knob->face()->liveValue(), reports[0]);
        delete knob;
    }
}

TEST_F(Knob, EntryTakesTheLongerOfTheTwoEnds)
{
    // The longer text decides, with two characters added when it has no decimals: "100" gives 3 +
    // 2 = 5 and "-100" gives 6, while "0.25" already has its decimals and stays at 4.
    const struct {
        double min, max;
        int limit;
    } cases[] = {{0, 100, 5}, {-20, 20, 5}, {-100, 1, 6}, {0, 0.25, 4}};
    for (const auto& c : cases) {
        make(c.min, c.max, 0, 1);
        EXPECT_EQ(knob->entry()->limit(), c.limit) << c.min << ".." << c.max;
        delete knob;
    }
}

TEST_F(Knob, LeavingTheFieldWithoutTypingReportsTheValueAgain)
{
    make(0, 100, 42, 1);
    knob->entry()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // A click on something that takes no focus still ends the typing.
    auto* elsewhere = new QWidget(window.get());
    elsewhere->setGeometry(600, 400, 50, 50);
    elsewhere->show();
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    EXPECT_FALSE(knob->entry()->hasFocus());
    // Leaving commits the field as it stands, so any test that ends typing has to count on this
    // report.
    EXPECT_EQ(reports, (std::vector<double>{42}));
}

TEST_F(Knob, ADragStartingWhileTypingCommitsFirst)
{
    make(0, 100, 50, 1);
    knob->entry()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // Selecting everything first makes the typed digits replace the 50 instead of joining it.
    QTest::keyClick(knob->entry(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(knob->entry(), QStringLiteral("30"));
    // A real press on the face goes through the application (and its click-outside rule).
    QTest::mousePress(knob->face(), Qt::LeftButton, {}, QPoint(44, 44));
    EXPECT_EQ(reports, (std::vector<double>{30}));
    // The drag starts from the committed 30, not from the 50 the knob was made with: 10 px up give
    // 40.
    moveHeld(knob->face(), QPointF(44, 34));
    EXPECT_EQ(reports, (std::vector<double>{30, 40}));
    QTest::mouseRelease(knob->face(), Qt::LeftButton, {}, QPoint(44, 34));
}

TEST_F(Knob, LongPressOnTheFaceStartsTyping)
{
    make(0, 100, 50, 1);
    QTest::mousePress(knob->face(), Qt::LeftButton, {}, QPoint(44, 44));
    EXPECT_FALSE(knob->entry()->hasFocus());
    ASSERT_TRUE(spinUntil([&] { return knob->entry()->hasFocus(); }, 3000));
    QTest::mouseRelease(knob->face(), Qt::LeftButton, {}, QPoint(44, 44));
    // A press that moves is a drag, not a long press.
    knob->entry()->clearFocus();
    reports.clear();
    press(knob->face(), QPointF(44, 44));
    moveHeld(knob->face(), QPointF(44, 30));
    // Goes 200 ms past the hold time, so a timer that the 14 px move had not stopped would have
    // fired by now.
    spinFor(VXLongPress::kHoldMs + 200);
    EXPECT_FALSE(knob->entry()->hasFocus());
    release(knob->face(), QPointF(44, 30));
}

TEST_F(Knob, ARefreshDuringADragKeepsTheFaceUnderTheHand)
{
    make(0, 100, 50, 1);
    drag({-10}, false);
    EXPECT_EQ(reports, (std::vector<double>{60}));
    // The owner stores the report and refreshes; meanwhile the processor reports 20.
    VXKnobConfig fromOwner = config;
    fromOwner.value = 20;
    // The owner's 20 waits until the button is up. Taken at once, it would make the next pixel
    // report 21 instead of 61 and turn the face under the hand.
    knob->refresh(fromOwner);
    EXPECT_EQ(knob->face()->liveValue(), 60);
    EXPECT_EQ(knob->value(), 60);
    moveHeld(knob->face(), QPointF(44, 33)); // 1 px further up
    EXPECT_EQ(reports, (std::vector<double>{60, 61}));
    release(knob->face(), QPointF(44, 33));
    // On release the owner's value is shown.
    EXPECT_EQ(knob->value(), 20);
    EXPECT_EQ(knob->face()->liveValue(), 20);
    EXPECT_EQ(knob->entry()->text(), QStringLiteral("20"));
    // One gesture makes one pair of touches, however many reports lie between them.
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_TRUE(touches[0].down);
    EXPECT_FALSE(touches[1].down);
    EXPECT_EQ(touches[1].id, 4);
}

TEST_F(Knob, ARefreshWhileTypingKeepsTheTypedText)
{
    make(0, 100, 50, 1);
    knob->entry()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QTest::keyClick(knob->entry(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(knob->entry(), QStringLiteral("7"));
    VXKnobConfig fromOwner = config;
    fromOwner.value = 33;
    knob->refresh(fromOwner);
    EXPECT_TRUE(knob->entry()->hasFocus());
    EXPECT_EQ(knob->entry()->text(), QStringLiteral("7"));
    QTest::keyClick(knob->entry(), Qt::Key_Return);
    // Only the typed 7 is reported; the 33 came from the owner and is not sent back.
    EXPECT_EQ(reports, (std::vector<double>{7}));
}

TEST_F(Knob, PointerTurnsOver300DegreesAndFollowsTheCategory)
{
    make(-20, 20, 10, 1);
    // (10 + 20) / 40 = 0.75 of the range, and 0.75 * 300 = 225. The angle counts from the lower
    // end, so -20 gives 0 below.
    EXPECT_DOUBLE_EQ(knob->face()->pointerAngle(), 225);
    EXPECT_EQ(knob->face()->pointerImage(), QStringLiteral("assets/image/Module/knob_pointer.png"));
    VXKnobConfig c = config;
    // The name goes into the file name in lower case with an underscore for the space. make() sets
    // no category, which gives the plain picture above.
    c.category = QStringLiteral("FX LOOP");
    c.value = -20;
    knob->refresh(c);
    EXPECT_DOUBLE_EQ(knob->face()->pointerAngle(), 0);
    EXPECT_EQ(knob->face()->pointerImage(), QStringLiteral("assets/image/Module/edit_knob_pointer_fx_loop.png"));
    c.category = QString(); // a category the catalogue does not name
    knob->refresh(c);
    EXPECT_EQ(knob->face()->pointerImage(), QStringLiteral("assets/image/Module/edit_knob_pointer_.png"));
}

TEST_F(Knob, HoverFlagFollowsThePointerOverTheFace)
{
    make(0, 100, 50, 1);
    // The flag does not belong to one knob and outlives them, so the test sets its own starting
    // point.
    knobHover().setValue(false);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), knob->face()->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(knob->face(), &enter);
    EXPECT_TRUE(knobHover().value());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(knob->face(), &leave);
    EXPECT_FALSE(knobHover().value());
    QApplication::sendEvent(knob->face(), &enter);
    // No leave event is sent here, so the knob has to clear the flag as it goes; otherwise it
    // would stay set with no face left to clear it.
    delete knob; // gone under the pointer
    EXPECT_FALSE(knobHover().value());
}

TEST(RulerPainter, TicksAndLabelsOfTheBandScale)
{
    const double h = 250;
    // From 50 at y 25 to -50 at y 225, 200 px carry 100 units, 2 px each, so 10 lies 20 px above
    // the middle.
    EXPECT_DOUBLE_EQ(RulerPainter::tickY(h, 50), 25);
    EXPECT_DOUBLE_EQ(RulerPainter::tickY(h, -50), h - 25);
    EXPECT_DOUBLE_EQ(RulerPainter::tickY(h, 0), h / 2);
    EXPECT_DOUBLE_EQ(RulerPainter::tickY(h, 10), 125 - 20);
    // Wider than the column of 40, so that ticks drawn to its right still land in the image.
    QImage img(60, 250, QImage::Format_ARGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        RulerPainter::paint(p, QSizeF(40, h));
    }
    const QColor tick(0x33, 0x33, 0x33);
    EXPECT_EQ(img.pixelColor(44, int(RulerPainter::tickY(h, 10))), tick);   // short tick right of the column
    EXPECT_EQ(img.pixelColor(36, int(RulerPainter::tickY(h, 10))), Qt::black); // only from x = w
    EXPECT_EQ(img.pixelColor(35, int(RulerPainter::tickY(h, 0))), tick);    // long tick from w - 7.5
    // Some label pixels left of the long ticks.
    int lit = 0;
    // These rows surround the tick of 50 at y 25. The tick grey has a lightness of 0x33 = 51, so
    // above 100 only label pixels count.
    for (int x = 3; x < 30; ++x)
        for (int y = 20; y < 31; ++y)
            lit += img.pixelColor(x, y).lightness() > 100 ? 1 : 0;
    EXPECT_GT(lit, 5);
}

} // namespace
