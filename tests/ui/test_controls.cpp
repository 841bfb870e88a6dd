// The basic controls: dialog buttons, self-shrinking text, divider, list row, image buttons,
// check-box rows, the spinner and the corner border.
#include "ui_helpers.h"

#include "Views/Editor/border/vx_border.h"
#include "Widgets/image_button.h"
#include "Widgets/keep_alive_wrapper.h"
#include "Widgets/list_checkBox.h"
#include "Widgets/vx_gradient_progress_bar.h"
#include "Widgets/vx_spinner.h"
#include "vx_components_package/vx_divider.h"
#include "vx_components_package/vx_list_tile.h"
#include "vx_components_package/vx_text.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace {

// Fixture for the widget tests. It builds on vxui::Window, whose window becomes the parent of what
// place() shows, while render() gives an image for pixel checks. The CornerBorder tests below need
// no window and use plain TEST.
class Controls : public vxui::Window {
protected:
    // Gives the widget to the window, which as its Qt parent deletes it, so tests create widgets
    // with new and never delete them. The same pointer comes back with its concrete type. A test
    // that places several widgets passes other positions, so that they do not cover each other and
    // taps reach the right one.
    template <typename W>
    W* place(W* w, QPoint at = QPoint(20, 20))
    {
        w->setParent(window.get());
        w->move(at);
        w->show();
        // Showing and moving a widget queue events. Handling them here lets a test read sizes and
        // tap right after place() returns.
        QApplication::processEvents();
        return w;
    }
    // Paints the widget at its current size, so any resizing has to come first. A new QImage holds
    // undefined pixels. The black fill gives them a known value, and anything translucent blends
    // with black.
    QImage render(QWidget* w)
    {
        QImage img(w->size(), QImage::Format_ARGB32);
        img.fill(Qt::black);
        w->render(&img);
        return img;
    }
};

// Far too wide for the narrow widths used below even at 12 px, so it forces the ellipsis or the
// wrapping.
const QString kLong = QStringLiteral(
    "Installing the latest application will exit the currently running application. Are you sure to continue?");

} // namespace

TEST_F(Controls, DialogButtonsLabelsAndSize)
{
    int taps = 0;
    auto* ok = place(new ConfirmButton(140, QString(), [&] { ++taps; }));
    auto* named = place(new ConfirmButton(140, QStringLiteral("Save")), QPoint(200, 20));
    auto* cancel = place(new CancelButton(140, [&] { taps += 10; }), QPoint(400, 20));
    EXPECT_EQ(ok->size(), QSize(140, 40));
    EXPECT_EQ(cancel->height(), 40);
    EXPECT_EQ(ok->shownLabel(), QStringLiteral("OK"));
    EXPECT_EQ(named->shownLabel(), QStringLiteral("Save"));
    EXPECT_EQ(cancel->shownLabel(), QStringLiteral("Cancel"));
    EXPECT_EQ(ok->background().rgba(), VXColors::app_main);
    EXPECT_EQ(cancel->background().rgba(), 0xFF28282Au);
    chinese();
    // The buttons were created before the language changed, so this also checks that an existing
    // button follows the switch without being rebuilt.
    EXPECT_EQ(ok->shownLabel(), QStringLiteral("确定"));
    EXPECT_EQ(cancel->shownLabel(), QStringLiteral("取消"));
    tap(ok);
    tap(cancel);
    // OK adds 1 and Cancel adds 10, so 11 proves that each fired exactly once.
    EXPECT_EQ(taps, 11);
    // Keyboard: Return presses the focused button.
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_EQ(taps, 12);
}

TEST_F(Controls, LongLabelsShrinkToTwelveThenEllipsis)
{
    auto* shortLabel = place(new ConfirmButton(140, QStringLiteral("Save")));
    EXPECT_EQ(shortLabel->labelPixelSize(), 14);
    // font_delta is shared by the whole process and setAllFont() applies it. It has to go back to
    // 0, with a second setAllFont(), because the checks below and later tests count on the base
    // size of 14.
    VXFonts::font_delta = 2;
    VXFonts::setAllFont();
    EXPECT_EQ(shortLabel->labelPixelSize(), 16); // labels start at font_14
    VXFonts::font_delta = 0;
    VXFonts::setAllFont();
    auto* longLabel = place(new ConfirmButton(140, kLong), QPoint(200, 20));
    EXPECT_EQ(longLabel->labelPixelSize(), 12);
    const VXTextFit fit = vxFitText(kLong, VXFonts::font(14), 124);
    EXPECT_TRUE(fit.elided);
    // An ASSERT, since the next line indexes lines[0].
    ASSERT_EQ(fit.lines.size(), 1);
    EXPECT_TRUE(fit.lines[0].endsWith(QChar(0x2026)));
    EXPECT_LE(fit.width, 124);
    // A label that fits at 13 stops shrinking there.
    const QFont f14 = VXFonts::font(14);
    const QString mid = QStringLiteral("Upload Cloud Success");
    const qreal w13 = QFontMetricsF(VXFonts::font(13)).horizontalAdvance(mid);
    // The limit is the measured width at 13 px plus half a pixel against rounding. At 14 px the
    // text is wider than that, so exactly one step down is expected and no ellipsis.
    const VXTextFit fit13 = vxFitText(mid, f14, w13 + 0.5);
    EXPECT_EQ(fit13.font.pixelSize(), 13);
    EXPECT_FALSE(fit13.elided);
}

TEST_F(Controls, TextShowsOneLineWithEllipsisUnlessToldOtherwise)
{
    auto* one = place(new VXText(kLong));
    one->setFixedWidth(200);
    // fit() works from the widget's width, so setFixedWidth() has to come first.
    const VXTextFit f1 = one->fit();
    ASSERT_EQ(f1.lines.size(), 1);
    EXPECT_TRUE(f1.elided);
    EXPECT_EQ(f1.font.pixelSize(), 12);
    auto* two = place(new VXText(kLong), QPoint(20, 100));
    two->setMaxLines(2);
    two->setFontSize(16);
    two->setFixedWidth(330);
    const VXTextFit f2 = two->fit();
    // The font metrics decide the exact size, so only the range is checked: at least one step
    // below the base of 16, and not under the floor of 12.
    EXPECT_LE(f2.lines.size(), 2);
    EXPECT_GE(f2.font.pixelSize(), 12);
    EXPECT_LT(f2.font.pixelSize(), 16);
    // Unlimited lines wrap at the base size and never shrink.
    auto* many = place(new VXText(kLong), QPoint(20, 200));
    // Zero means no limit on the number of lines, not zero lines.
    many->setMaxLines(0);
    many->setFixedWidth(200);
    const VXTextFit f3 = many->fit();
    EXPECT_GT(f3.lines.size(), 2);
    EXPECT_EQ(f3.font.pixelSize(), 14);
    EXPECT_FALSE(f3.elided);
    // The height is rounded up, so a fractional text height does not lose its last row of pixels.
    EXPECT_EQ(many->heightForWidth(200), qCeil(f3.height()));
    // Line breaks of the text are kept.
    const VXTextFit f4 = vxFitText(QStringLiteral("System overload !\n Please"), VXFonts::font(14), 400, 0);
    EXPECT_EQ(f4.lines.size(), 2);
}

TEST_F(Controls, DividerListTileAndKeepAlive)
{
    auto* divider = place(new VxDivider());
    divider->setFixedWidth(300);
    EXPECT_EQ(divider->height(), 1);
    EXPECT_EQ(divider->colour().rgba(), 0xFF282829u);
    EXPECT_EQ(render(divider).pixel(150, 0), 0xFF282829u);

    int taps = 0;
    auto* leading = new VXText(QStringLiteral("A01-1"));
    auto* trailingButton = new ConfirmButton(60, QStringLiteral("More"), [&] { taps += 100; });
    auto* tile = place(new KeepAliveWrapper(true, new CustomListTile(leading, new VXText(QStringLiteral("Velvet")),
                                                                   trailingButton, [&] { ++taps; })),
                       QPoint(20, 100));
    tile->setFixedWidth(300);
    // The new width has to reach the children's layout first, because the taps below aim at where
    // the children are.
    QApplication::processEvents();
    EXPECT_TRUE(tile->keepAlive());
    tap(leading);  // plain content: the row's tap
    tap(trailingButton); // a control that takes taps itself
    // 1 from the row plus 100 from the button. If the button's tap reached the row as well, the
    // sum would be 102.
    EXPECT_EQ(taps, 101);
    EXPECT_EQ(VXGradientProgress().size(), QSize(10, 200));
}

TEST_F(Controls, ImageButtonTogglesReportsAndDrawsItsState)
{
    std::vector<std::pair<bool, int>> reports;
    // The button starts switched on, and the trailing 3 is the index that comes back in each
    // report.
    auto* b = place(new ImageButton(QStringLiteral("assets/image/note_icon_ok.png"), QStringLiteral("Band 1"), 70,
                                    [&](bool on, int i) { reports.push_back({on, i}); }, true, 3));
    EXPECT_EQ(b->height(), 45);
    EXPECT_DOUBLE_EQ(b->imageRect().height(), 22.5);
    EXPECT_DOUBLE_EQ(b->imageOpacity(), 1.0);
    EXPECT_EQ(b->captionColour().rgba(), 0xFFCCCCCCu);
    // Two quick taps toggle twice and report twice.
    tap(b);
    tap(b);
    ASSERT_EQ(reports.size(), 2u);
    // A report carries the new state: the first tap turns on into off, the second turns it back.
    EXPECT_EQ(reports[0], (std::pair<bool, int>{false, 3}));
    EXPECT_EQ(reports[1], (std::pair<bool, int>{true, 3}));
    tap(b);
    EXPECT_FALSE(b->isOn());
    EXPECT_DOUBLE_EQ(b->imageOpacity(), 0.4);
    EXPECT_EQ(b->captionColour().rgba(), 0xFF666666u);
    // The owner's next configuration replaces the flag.
    b->setOn(true);
    EXPECT_TRUE(b->isOn());
    // Still the three reports of the three taps: setOn() changes the flag without calling back, so
    // an owner can call it from its own handler without a loop.
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(Controls, ToolButtonReportsTapsWhetherActiveOrNotAndGreysWhenInactive)
{
    std::vector<QPointF> taps;
    const QString image = QStringLiteral("assets/image/note_icon_ok.png"); // white drawing
    auto* active = place(new EditToolImageButton([&](const VXTapDetails& d) { taps.push_back(d.localPosition); }, image, true));
    auto* inactive = place(new EditToolImageButton([&](const VXTapDetails& d) { taps.push_back(d.localPosition); }, image, false),
                           QPoint(100, 20));
    EXPECT_EQ(active->size(), QSize(32, 32));
    tap(active, QPoint(5, 7));
    tap(inactive, QPoint(20, 21));
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0], QPointF(5, 7));
    // Positions are relative to the button. This one sits at (100, 20) in the window and still
    // reports (20, 21).
    EXPECT_EQ(taps[1], QPointF(20, 21));
    // Counts the pixels of exactly this colour. Each comparison adds 0 or 1, and blended edge
    // pixels do not count.
    auto count = [](const QImage& img, QRgb c) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == c;
        return n;
    };
    const QImage on = render(active), off = render(inactive);
    EXPECT_GT(count(on, 0xFFFFFFFFu), 10);
    // The inactive drawing must not keep a single white pixel. The next check finds the grey in
    // its place, so an image that failed to draw would not pass.
    EXPECT_EQ(count(off, 0xFFFFFFFFu), 0);
    EXPECT_GT(count(off, 0xFF999999u), 10);
    EXPECT_EQ(on.pixel(0, 0), 0xFF2B2C2Eu);
}

TEST_F(Controls, CheckBoxRowReportsButNeverChangesItself)
{
    std::vector<bool> reports;
    auto* row = place(new List_checkBox(true, [&](bool v) { reports.push_back(v); }, QStringLiteral("A01-1 Crunch")));
    EXPECT_EQ(row->height(), 40);
    tap(row, row->boxRect().center());        // the box: its new value
    tap(row, QPoint(200, 20));                // the text: the inverse of the configured value
    // Both taps report false because the configured value stays true in between. A row that
    // toggled itself would report true the second time.
    EXPECT_EQ(reports, (std::vector<bool>{false, false}));
    EXPECT_TRUE(row->value()) << "the row changed its own value";
    row->setValue(false); // the owner stores and sets it back
    tap(row, QPoint(200, 20));
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Space);
    // After setValue(false) the text tap and the Space key both report true. The total of four
    // shows that setValue() itself reports nothing.
    EXPECT_EQ(reports, (std::vector<bool>{false, false, true, true}));
}

TEST_F(Controls, SpinnerDotsLightInTurn)
{
    VXSpinner spinner(VXColors::appMain());
    EXPECT_EQ(spinner.size(), QSize(50, 50));
    EXPECT_EQ(spinner.cycleMs(), 1200);
    // At any moment some dots are lit and fading, in order around the circle.
    int lit = 0;
    // If each dot follows the curve checked below i/12 of a cycle later, wrapping round, then at
    // 0.3 dots 4 to 10 are lit, which makes seven.
    for (int i = 0; i < 12; ++i)
        lit += VXSpinner::dotOpacity(i, 0.3) > 0;
    EXPECT_GT(lit, 5);
    EXPECT_LT(lit, 12);
    // From 0.4 to 1.0 the opacity of dot 0 is 1 - (t - 0.4) / 0.6: about 0.983 at 0.41 and 0.5 at
    // 0.7.
    EXPECT_NEAR(VXSpinner::dotOpacity(0, 0.41), 1.0 - 0.01 / 0.6, 1e-9); // lights up at 40 %
    EXPECT_NEAR(VXSpinner::dotOpacity(0, 0.7), 0.5, 1e-9);               // and fades to 0 by the end
    EXPECT_DOUBLE_EQ(VXSpinner::dotOpacity(0, 0.2), 0.0);
    EXPECT_NEAR(VXSpinner::dotOpacity(1, 0.7 + 1.0 / 12), 0.5, 1e-9);    // the next dot a twelfth later
}

TEST(CornerBorder, EightStrokesOfTheCornerLength)
{
    for (double length : {6.0, 8.0, 10.0}) {
        VxBorder border{length, 2, Qt::red};
        const QPainterPath path = border.path(QRectF(0, 0, 70, 70));
        // Four brackets of three elements each: a move to one end, a line to the corner and a line
        // to the other end. The loops below rely on this order and count.
        ASSERT_EQ(path.elementCount(), 12);
        int strokes = 0;
        for (int i = 0; i < path.elementCount(); ++i) {
            const auto e = path.elementAt(i);
            if (i % 3 == 0) {
                EXPECT_TRUE(e.isMoveTo()) << i;
                continue;
            }
            ASSERT_TRUE(e.isLineTo()) << i;
            const auto prev = path.elementAt(i - 1);
            // The distance from the previous element, so the check holds for horizontal and
            // vertical strokes in either direction.
            EXPECT_DOUBLE_EQ(std::hypot(e.x - prev.x, e.y - prev.y), length) << i;
            ++strokes;
        }
        EXPECT_EQ(strokes, 8);
        // Each bracket's corner is a corner of the box.
        for (int b = 0; b < 4; ++b) {
            // Element 1 of each group of three is the bracket's middle point, for example index 7
            // for b = 2.
            const auto corner = path.elementAt(b * 3 + 1);
            EXPECT_TRUE((corner.x == 0 || corner.x == 70) && (corner.y == 0 || corner.y == 70));
        }
    }
}

TEST(CornerBorder, PaintsInTheAccentReadAtPaintWhateverItsColourOrRadius)
{
    VxBorder border{6, 2, Qt::red};
    auto paint = [&] {
        QImage img(80, 80, QImage::Format_ARGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        border.paint(p, QRectF(5, 5, 70, 70), /*borderRadius=*/20);
        // The painter has to finish before the image is returned, since p itself is destroyed only
        // after the return value is made.
        p.end();
        return img;
    };
    QImage img = paint();
    // The box starts at (5, 5). A corner rounded by 20 would leave this pixel black, and the
    // border's own red would show here if it were used.
    EXPECT_EQ(img.pixel(5, 5), VXColors::app_main); // a square corner despite the radius
    EXPECT_EQ(img.pixel(40, 5), 0xFF000000u);        // nothing between the brackets
    VXColors::setAppMainColor(0xFF4F78FF);
    // The same border object is painted again, so the new colour can only come from a lookup
    // during paint().
    img = paint();
    EXPECT_EQ(img.pixel(5, 5), 0xFF4F78FFu);
    // The last pixel inside the box, which spans 5 to 74. The mask leaves the alpha out of the
    // comparison.
    EXPECT_EQ(img.pixel(74, 74) & 0xFFFFFF, 0x4F78FFu);
    // The accent is global, so it is put back for the tests that follow.
    VXColors::setAppMainColor(VXColors::defaultAppMain);
}
