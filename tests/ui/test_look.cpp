// Colours, font sizes, text measuring, the look preferences, the scale helper and the artwork
// resolver.
#include "res/VXArtwork.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXAppModel.h"
#include "res/colors.h"
#include "res/font.h"
#include "res/look_preferences.h"
#include "support/QtTestHelpers.h"
#include "support/TempDir.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"
#include "utils/sp_utils.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QBoxLayout>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Turns colours into 0xAARRGGBB numbers, so that lists can be compared in one step and alpha
// counts too: the second CAB colour differs from the first only by its alpha of 0xEC.
std::vector<uint32_t> argb(const QList<QColor>& colours)
{
    std::vector<uint32_t> out;
    for (const QColor& c : colours)
        out.push_back(c.rgba());
    return out;
}

// Font shift, font sizes, accent colour and preferences are static and would carry over between
// tests, so they are set to known values before each test and restored after it.
class LookPreferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test gets its own preference file in a temporary directory, so it starts without
        // stored values and leaves the user's settings alone.
        PreferenceUtils::initWithFile(QString::fromStdString(_dir.file("prefs.ini")));
        VXFonts::font_delta = 0;
        // Setting the shift alone changes no size; this call works the sizes out again from it.
        VXFonts::setAllFont();
        VXColors::setAppMainColor(VXColors::defaultAppMain);
    }
    void TearDown() override
    {
        // Lets go of the preference file while its directory still exists; the directory member is
        // destroyed after TearDown.
        PreferenceUtils::reset();
        VXFonts::font_delta = 0;
        VXFonts::setAllFont();
        VXColors::setAppMainColor(VXColors::defaultAppMain);
        VXAppModel::reset();
    }
    vxtest::TempDir _dir;
};

} // namespace

// The stored index is not the shift itself: 0 means 2 larger, 1 normal and 2 means 2 smaller, so
// size 14 becomes 16, 14 or 12.
TEST_F(LookPreferences, FontSizePreferenceSetsEverySize)
{
    struct Case {
        std::optional<int64_t> pref; // absent when empty
        double font10, font14, font25, font30;
    };
    const Case cases[] = {
        {std::nullopt, 10, 14, 25, 30}, // absent: normal
        {1, 10, 14, 25, 30},
        {0, 12, 16, 27, 32},
        {2, 8, 12, 23, 28},
    };
    for (const Case& c : cases) {
        // Removes what the previous case stored, so that a case without a value really runs with
        // the key absent.
        PreferenceUtils::remove(VXPrefKeys::fontSize);
        if (c.pref)
            PreferenceUtils::setInt(VXPrefKeys::fontSize, *c.pref);
        // Back to no shift, so the sizes come from this case's preference and not from the case
        // before.
        VXFonts::font_delta = 0;
        VXLook::applyPreferences();
        // An absent preference appears as -1 in the trace.
        SCOPED_TRACE(c.pref ? int(*c.pref) : -1);
        EXPECT_EQ(VXFonts::font_10, c.font10);
        EXPECT_EQ(VXFonts::font_14, c.font14);
        EXPECT_EQ(VXFonts::font_25, c.font25);
        EXPECT_EQ(VXFonts::font_25b, VXFonts::font_25);
        EXPECT_EQ(VXFonts::font_30, c.font30);
    }
}

// A value outside 0 to 2 leaves the shift as it is, but the sizes are still worked out again:
// font_14 was 14 after SetUp and becomes 14 + 2 = 16.
TEST_F(LookPreferences, UnknownFontSizeValueKeepsTheShift)
{
    for (int64_t other : {3, -1, 7}) {
        VXFonts::font_delta = 2;
        PreferenceUtils::setInt(VXPrefKeys::fontSize, other);
        VXLook::applyPreferences();
        EXPECT_EQ(VXFonts::font_delta, 2) << other;
        EXPECT_EQ(VXFonts::font_14, 16) << other;
    }
}

TEST_F(LookPreferences, EverySizeIsItsBasePlusTheShift)
{
    // Same order as the sizes array below, since the two are compared by position. 25 stands
    // twice, once for font_25 and once for font_25b.
    const double bases[] = {10, 12, 13, 14, 15, 16, 18, 20, 22, 25, 25, 26, 28, 30};
    for (double delta : {-2.0, 0.0, 2.0}) {
        VXFonts::font_delta = delta;
        VXFonts::setAllFont();
        // Filled inside the loop because it holds copies of the sizes, which change with each
        // shift.
        const double sizes[] = {VXFonts::font_10, VXFonts::font_12, VXFonts::font_13, VXFonts::font_14,
                                VXFonts::font_15, VXFonts::font_16, VXFonts::font_18, VXFonts::font_20,
                                VXFonts::font_22, VXFonts::font_25, VXFonts::font_25b, VXFonts::font_26,
                                VXFonts::font_28, VXFonts::font_30};
        for (size_t i = 0; i < std::size(bases); ++i)
            EXPECT_EQ(sizes[i], bases[i] + delta) << i << " at " << delta;
    }
}

TEST_F(LookPreferences, AccentColourPreferenceKeepsLow32Bits)
{
    VXLook::applyPreferences();
    EXPECT_EQ(VXColors::app_main, 0xFFF4B755u); // absent: default
    // Ten hex digits, of which the last eight are kept: the leading 0x12 is dropped and 0xFF4848FF
    // remains.
    PreferenceUtils::setInt(VXPrefKeys::colorId, 0x12FF4848FFLL);
    VXLook::applyPreferences();
    EXPECT_EQ(VXColors::app_main, 0xFF4848FFu);
    VXColors::setAppMainColor(int64_t(0x1234567890ABCDEFLL));
    EXPECT_EQ(VXColors::app_main, 0x90ABCDEFu);
    // All bits of -1 are set, so its low half is opaque white.
    VXColors::setAppMainColor(-1);
    EXPECT_EQ(VXColors::app_main, 0xFFFFFFFFu);
}

// A change through the settings object must do three things: store the value, apply it and send
// one event.
TEST_F(LookPreferences, SoftwareSettingsChangesAreStoredAppliedAndAnnounced)
{
    VXAppModel root;
    int fontEvents = 0, colourEvents = 0;
    auto s1 = root.eventBus().subscribe<VXFontSizeEvent>([&](const auto&) { ++fontEvents; });
    auto s2 = root.eventBus().subscribe<VXAppMainColorEvent>([&](const auto&) { ++colourEvents; });
    root.preferences().setFontSizeIndex(0);
    EXPECT_EQ(PreferenceUtils::getInt(VXPrefKeys::fontSize, -1), 0);
    // Index 0 is the larger setting, so size 30 becomes 32 without a separate call to apply it.
    EXPECT_EQ(VXFonts::font_30, 32);
    root.preferences().setAccentColour(0xFF4F78FF);
    EXPECT_EQ(PreferenceUtils::getInt(VXPrefKeys::colorId, 0), 0xFF4F78FF);
    EXPECT_EQ(VXColors::app_main, 0xFF4F78FFu);
    // The events may arrive only once the event loop runs, so the test waits for them and asks for
    // exactly one of each.
    EXPECT_TRUE(vxtest::spinUntil([&] { return fontEvents == 1 && colourEvents == 1; }));
}

// The whole name must match, with case and blanks: "AMP" has its own colours, while "amp", "AMP "
// and " AMP" all fall through to the last row.
TEST(CategoryColours, FirstMatchingRowElseTheLastRow)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> colours;
    };
    // The colours for names without a match; three of them, where each named row has two.
    const std::vector<uint32_t> other{0xFFFFCC80, 0xFFFFE0B2, 0xFFFFB74D};
    const Case cases[] = {
        {"PRE AMP", {0xFFBEFF3D, 0xFFB8FA32}}, {"AMP", {0xFF549EFF, 0xFF509CFF}},
        {"IR", {0xFFF7F7F7, 0xFFDFDFDF}},      {"CAB", {0xFFF4B755, 0xECF4B755}},
        {"EQ", {0xFF53DEDA, 0xFF4EDDD8}},      {"DRV", {0xFFFF5E5E, 0xFFFF5454}},
        {"DYN", {0xFF1FBEFD, 0xFF18BDFE}},     {"FREQ", {0xFF4E5CFE, 0xFF4554F9}},
        {"RVB", {0xFFEED846, 0xFFEDD63E}},     {"FX LOOP", {0xFFE87A27, 0xFFE9761F}},
        {"FX SND", {0xFFE87A27, 0xFFE9761F}},  {"FX RTN", {0xFFE87A27, 0xFFE9761F}},
        {"VOL", {0xFFC24CE7, 0xFFC042E6}},     {"MOD", {0xFF47EA5C, 0xFF3BE652}},
        {"WAH", {0xFF9A5AE5, 0xFF914EDE}},     {"DLY", {0xFFEE4794, 0xFFEE3D90}},
        {"CATCH", {0xFFFFEDC4, 0xFFFFEDC4}},   {"CLONE", {0xFFD6AB81, 0xFFD6AB81}},
        {"amp", other},                        {"AMP ", other},
        {" AMP", other},                       {"", other},
        {"FX", other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(argb(getProgressColor(QString::fromLatin1(c.name))), c.colours) << '"' << c.name << '"';
}

// A caller may change the list it received without affecting what the next caller gets.
TEST(CategoryColours, EveryCallReturnsAFreshList)
{
    QList<QColor> first = getProgressColor(QStringLiteral("DLY"));
    first[0] = Qt::black;
    first.append(Qt::white);
    EXPECT_EQ(argb(getProgressColor(QStringLiteral("DLY"))), (std::vector<uint32_t>{0xFFEE4794, 0xFFEE3D90}));
    // A changed accent colour does not change the table.
    VXColors::setAppMainColor(0xFF4F78FF);
    EXPECT_EQ(argb(getProgressColor(QStringLiteral("CAB"))), (std::vector<uint32_t>{0xFFF4B755, 0xECF4B755}));
    // This test has no fixture to restore the accent colour, so it does so itself.
    VXColors::setAppMainColor(VXColors::defaultAppMain);
}

// Size is the widest line by the summed line heights, and the expected numbers come from the
// font's own metrics, so they hold for whichever font is installed.
TEST(TextMeasure, EmptyLinesAndTheTwentyNineLineLimit)
{
    const QFont f = VXFonts::font(14);
    const QFontMetricsF fm(f);
    EXPECT_EQ(boundingTextSize(QString(), f), QSizeF(0, 0));
    const QSizeF one = boundingTextSize(QStringLiteral("Patch"), f);
    EXPECT_DOUBLE_EQ(one.width(), fm.horizontalAdvance(QStringLiteral("Patch")));
    EXPECT_DOUBLE_EQ(one.height(), fm.height());
    // Line breaks: the widest line by the height of all lines.
    const QSizeF two = boundingTextSize(QStringLiteral("System overload !\n Please try to reorganize your effect chain !"), f);
    EXPECT_DOUBLE_EQ(two.height(), 2 * fm.height());
    // The second line is the wider one, and its leading blank counts towards the width.
    EXPECT_DOUBLE_EQ(two.width(), fm.horizontalAdvance(QStringLiteral(" Please try to reorganize your effect chain !")));
    // Past 29 lines nothing more is laid out.
    QStringList lines;
    // Forty lines measure as high as 29.
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("line %1").arg(i);
    EXPECT_DOUBLE_EQ(boundingTextSize(lines.join(QLatin1Char('\n')), f).height(), 29 * fm.height());
    // Exactly 29 lines give the same height, so the limit cuts nothing off at the boundary itself.
    lines = lines.mid(0, 29);
    EXPECT_DOUBLE_EQ(boundingTextSize(lines.join(QLatin1Char('\n')), f).height(), 29 * fm.height());
}

TEST(TextMeasure, FontFamilyIsNotoWithChineseFallback)
{
    // The fractional size 14.4 becomes 14 whole pixels, and weight 700 is Qt's bold.
    const QFont f = VXFonts::font(14.4, 700);
    EXPECT_EQ(f.families(), (QStringList{QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC")}));
    EXPECT_EQ(f.pixelSize(), 14);
    EXPECT_EQ(f.weight(), QFont::Bold);
}

// All factors are relative to a window of 1300 by 740, so 1950 by 740 gives 1.5 for widths and 1
// for heights.
TEST(ScaleHelper, FactorsAgainstTheDesignSize)
{
    // Text goes by the width factor, also where the height factor is the smaller one; sizes with
    // no direction by the smaller factor.
    struct Case {
        QSizeF screen;
        double w, h, text, round;
    };
    const Case cases[] = {
        {{1300, 740}, 1, 1, 1, 1},
        {{2600, 1480}, 2, 2, 2, 2},
        {{1950, 740}, 1.5, 1, 1.5, 1},
        {{1300, 1110}, 1, 1.5, 1, 1},
        {{1920, 1080}, 1920 / 1300.0, 1080 / 740.0, 1920 / 1300.0, 1080 / 740.0},
        {{650, 740}, 0.5, 1, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.width());
        // The scale is shared by the whole program; it stays in force until the next call or the
        // reset at the end.
        VXSize::setScreenSize(c.screen);
        EXPECT_DOUBLE_EQ(VXSize::widthFactor(), c.w);
        EXPECT_DOUBLE_EQ(VXSize::heightFactor(), c.h);
        EXPECT_DOUBLE_EQ(VXSize::textFactor(), c.text);
        EXPECT_DOUBLE_EQ(VXSize::roundFactor(), c.round);
        EXPECT_DOUBLE_EQ(VXSize::sw(180), 180 * c.w);
        EXPECT_DOUBLE_EQ(VXSize::sh(300), 300 * c.h);
        EXPECT_DOUBLE_EQ(VXSize::sp(14), 14 * c.text);
        EXPECT_DOUBLE_EQ(VXSize::sr(30), 30 * c.round);
        // Whole pixels for widget geometry, rounded to the nearest.
        EXPECT_EQ(VXSize::w(76), std::lround(76 * c.w));
        // At 1920 by 1080, 76 is 112.2 wide and 110.9 high, which round to 112 and 111.
        EXPECT_EQ(VXSize::h(76), std::lround(76 * c.h));
        EXPECT_EQ(VXFonts::font(14).pixelSize(), std::lround(14 * c.text));
        EXPECT_EQ(VXFonts::pixelFont(14).pixelSize(), 14) << "a size in window pixels is not scaled again";
    }
    // A width of 0 could not give a usable factor. The call changes nothing, so the 650 of the
    // last case is still there.
    VXSize::setScreenSize(QSizeF(0, 740)); // ignored
    EXPECT_DOUBLE_EQ(VXSize::screenWidth(), 650);
    VXSize::reset();
    // After the reset the width is 1300 again, and 0.85 of it is 1105.
    EXPECT_DOUBLE_EQ(VXSize::screenWidth(0.85), 1105);
}

// Sizes are given once in design units and recorded; each later change of the scale sets them
// again on the live widgets, layouts, gaps and fonts.
TEST(ScaleHelper, RecordedGeometryFollowsEveryScaleChange)
{
    // Starts at the design size, since an earlier test may have left another scale behind.
    VXSize::reset();
    QWidget box;
    auto* column = new QVBoxLayout(&box);
    auto* fixed = new QWidget;
    column->addWidget(fixed);
    VXScaled::fixedSize(fixed, 80, 40);
    VXScaled::margins(column, 15, 8, 15, 8);
    VXScaled::spacing(column, 10);
    // The returned spacer is kept because a gap is no widget, and the test needs it to read its
    // size and to find it in the layout later.
    QSpacerItem* gap = VXScaled::addSpacing(column, 30);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    VXScaled::spacing(row, 10);
    QSpacerItem* rowGap = VXScaled::addSpacing(row, 30);
    VXScaled::font(&box, 14, 700);
    auto* text = new VXText(QStringLiteral("Edit"));
    text->setFontSize(18);
    column->addWidget(text);

    // At 1950 by 1110 both factors are 1.5, so the margin 15 becomes 22.5 and rounds to 23. At
    // 2600 by 740 only widths double: the row gap goes to 60 while the column gap stays 30. The
    // last case repeats the first, which shows that sizes are worked out from the recorded numbers
    // and not from already scaled ones.
    const struct {
        QSizeF screen;
        QSize fixed;
        QMargins margins;
        int columnSpacing, rowSpacing, columnGap, rowGap, font, textFont;
    } cases[] = {
        {{1300, 740}, {80, 40}, {15, 8, 15, 8}, 10, 10, 30, 30, 14, 18},
        {{1950, 1110}, {120, 60}, {23, 12, 23, 12}, 15, 15, 45, 45, 21, 27},
        {{1920, 1080}, {118, 58}, {22, 12, 22, 12}, 15, 15, 44, 44, 21, 27},
        {{2600, 740}, {160, 40}, {30, 8, 30, 8}, 10, 20, 30, 60, 28, 36},
        {{1300, 740}, {80, 40}, {15, 8, 15, 8}, 10, 10, 30, 30, 14, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.width());
        VXSize::setScreenSize(c.screen);
        // A fixed size means that minimum and maximum are equal, so both must follow the scale.
        EXPECT_EQ(fixed->minimumSize(), c.fixed);
        EXPECT_EQ(fixed->maximumSize(), c.fixed);
        EXPECT_EQ(column->contentsMargins(), c.margins);
        EXPECT_EQ(column->spacing(), c.columnSpacing) << "a column's spacing is a height";
        EXPECT_EQ(row->spacing(), c.rowSpacing) << "a row's spacing is a width";
        // A gap extends only along its layout's direction; the other side stays 0.
        EXPECT_EQ(gap->sizeHint(), QSize(0, c.columnGap));
        EXPECT_EQ(rowGap->sizeHint(), QSize(c.rowGap, 0));
        EXPECT_EQ(box.font().pixelSize(), c.font);
        EXPECT_EQ(box.font().weight(), QFont::Bold);
        EXPECT_EQ(text->baseFont().pixelSize(), c.textFont);
        // The text asks for its font's height rounded up to a whole pixel, so no part of a line is
        // cut off.
        EXPECT_EQ(text->sizeHint().height(), std::ceil(QFontMetricsF(text->baseFont()).height()));
    }

    // A size given again replaces the first one instead of adding to it.
    const int owners = VXScaled::ownerCount();
    // At the factor 1.5 set next, 50 by 20 becomes 75 by 30; the earlier 80 by 40 no longer has a
    // say, and the owner count does not grow.
    VXScaled::fixedSize(fixed, 50, 20);
    VXSize::setScreenSize({1950, 1110});
    EXPECT_EQ(fixed->size(), QSize(75, 30));
    EXPECT_EQ(VXScaled::ownerCount(), owners);
    // A gap taken out of its layout is left alone; a destroyed widget's sizes go with it.
    delete column->takeAt(column->indexOf(gap));
    delete fixed;
    // Only the destroyed widget leaves the count; the column is still there with its margins and
    // spacing.
    EXPECT_EQ(VXScaled::ownerCount(), owners - 1);
    VXSize::reset();
    // The reset is a scale change too, made after the gap and the widget were deleted: the
    // remaining row gap returns from 45 to 30.
    EXPECT_EQ(rowGap->sizeHint(), QSize(30, 0));
}

namespace {
// Paints one picture into a 48 by 48 image, so that tests can count its colours.
QImage render(const QString& path, std::optional<QColor> tint = std::nullopt)
{
    QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Filled with transparent, whatever the picture does not
    // paint has alpha 0 and is left out by countColour().
    img.fill(Qt::transparent);
    QPainter p(&img);
    VXArtwork::paint(p, QRectF(0, 0, 48, 48), path, tint);
    // The painter has to finish before the image it paints on is returned.
    p.end();
    return img;
}
// Counts pixels of exactly this colour that are fully opaque. The alpha of the colour passed in is
// ignored, and soft edges, which are partly transparent or mixed, do not count; tests therefore
// mostly ask for a minimum and not an exact number.
int countColour(const QImage& img, QRgb rgb)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF) && qAlpha(img.pixel(x, y)) == 255)
                ++n;
    return n;
}
} // namespace

// A tile needs both a category folder and a file below EffectIcons: "AMP/Velvet_Verb_HQ.png" has
// them, while "AMP.png" directly in that folder ends as a placeholder, as does an empty path.
TEST(Artwork, NamesResolveToDrawingTileOrMarkedPlaceholder)
{
    struct Case {
        const char* path;
        VXArtwork::Kind kind;
    };
    const Case cases[] = {
        {"assets/image/note_icon_save ok.png", VXArtwork::Kind::Drawing}, // blank in the name
        {"assets/image/Edit-Tool/edit_tool_btn_save.png", VXArtwork::Kind::Drawing},
        {":/assets/image/Community/alert_icon.png", VXArtwork::Kind::Drawing},
        {"assets/image/EffectIcons/AMP/Velvet_Verb_HQ.png", VXArtwork::Kind::CategoryTile},
        {"assets/image/EffectIcons/PRE_AMP/Clean_Boost.png", VXArtwork::Kind::CategoryTile},
        {"assets/image/Module/knob_bg.png", VXArtwork::Kind::Placeholder},
        {"assets/image/EffectIcons/AMP.png", VXArtwork::Kind::Placeholder},
        {"", VXArtwork::Kind::Placeholder},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VXArtwork::kind(QString::fromUtf8(c.path)), c.kind) << c.path;

    QString category, model;
    // Underscores turn into blanks, so the folder FX_LOOP gives "FX LOOP", the spelling the
    // category colours are looked up by.
    ASSERT_TRUE(VXArtwork::parseEffectIcon(QStringLiteral("assets/image/EffectIcons/FX_LOOP/Loop_A.png"), &category, &model));
    EXPECT_EQ(category, QStringLiteral("FX LOOP"));
    EXPECT_EQ(model, QStringLiteral("Loop A"));
}

TEST(Artwork, PlaceholderIsMagentaAndTileUsesTheCategoryColour)
{
    EXPECT_GT(countColour(render(QStringLiteral("assets/image/Module/nothing.png")), 0xFFFF00FF), 40);
    // A tint never hides the placeholder's marking.
    EXPECT_GT(countColour(render(QStringLiteral("assets/image/Module/nothing.png"), QColor(Qt::green)), 0xFFFF00FF), 40);
    // The expected colour is the first of the two that getProgressColor() returns for "DLY".
    EXPECT_GT(countColour(render(QStringLiteral("assets/image/EffectIcons/DLY/Tape_Echo.png")), 0xFFEE4794), 20);
    // A drawing tinted takes the tint on every painted pixel.
    const QImage tinted = render(QStringLiteral("assets/image/note_icon_ok.png"), QColor(0xFF4F78FF));
    EXPECT_GT(countColour(tinted, 0xFF4F78FF), 40);
    // With the tint applied, no opaque white pixel may be left.
    EXPECT_EQ(countColour(tinted, 0xFFFFFFFF), 0);
}

// The path has no artwork of its own, so it first resolves to the placeholder; after registering a
// painter the same path counts as a drawing.
TEST(Artwork, RegisteredPainterWinsOverTheResource)
{
    const QString name = QStringLiteral("assets/image/Test/painted_in_code.png");
    EXPECT_EQ(VXArtwork::kind(name), VXArtwork::Kind::Placeholder);
    VXArtwork::registerPainter(name, [](QPainter& p, const QRectF& r) { p.fillRect(r, QColor(0xFF123456)); });
    EXPECT_EQ(VXArtwork::kind(name), VXArtwork::Kind::Drawing);
    // The painter fills the whole rectangle, so all 2304 pixels must have its colour.
    EXPECT_EQ(countColour(render(name), 0xFF123456), 48 * 48);
}

// The first-run tips are finished artwork in both languages: a drawing of ours (not the marked
// placeholder), no magenta stand-in frame and no "placeholder" text, the accent colour present,
// and each language's picture in its own words.
TEST(Artwork, FirstRunTipsAreFinishedInBothLanguages)
{
    // Each picture is paired with words that must appear in it, which also catches the two
    // languages being swapped.
    struct Case {
        const char* path;
        const char* mustSay;
    };
    const Case cases[] = {
        {"assets/image/Connect/img_tips_en.png", "Getting started"},
        {"assets/image/Connect/img_tips_cn.png", "快速上手"},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        // Stops the test here if the drawing is absent, as the checks below need its resource.
        ASSERT_EQ(VXArtwork::kind(path), VXArtwork::Kind::Drawing) << c.path;
        QFile file(VXArtwork::resourceFor(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.path;
        // The picture is read as SVG source, so wording and colour codes can be searched as text
        // before it is painted.
        const QString svg = QString::fromUtf8(file.readAll());
        EXPECT_FALSE(svg.contains(QStringLiteral("placeholder"), Qt::CaseInsensitive)) << c.path;
        EXPECT_FALSE(svg.contains(QStringLiteral("占位"))) << c.path;
        EXPECT_FALSE(svg.contains(QStringLiteral("#FF00FF"), Qt::CaseInsensitive)) << c.path;
        EXPECT_TRUE(svg.contains(QString::fromUtf8(c.mustSay))) << c.path;

        QImage img(650, 370, QImage::Format_ARGB32_Premultiplied);
        // A black ground adds neither magenta nor the accent colour to the counts below.
        img.fill(Qt::black);
        QPainter p(&img);
        VXArtwork::paint(p, QRectF(0, 0, 650, 370), path);
        p.end();
        // The painted result is checked as well as the source, since magenta could be written
        // there in another way than "#FF00FF".
        EXPECT_EQ(countColour(img, 0xFFFF00FF), 0) << c.path;
        // Asks for the default accent colour, whatever accent is set at the moment.
        EXPECT_GT(countColour(img, VXColors::defaultAppMain), 200) << c.path;
    }
}
