/*
 * Turns the stored size shift into the shared pixel sizes, builds fonts and measures text. A
 * change of shift takes two steps in this order: setDeltaFromPreference stores it, then setAllFont
 * rewrites the sizes, which carry the old shift until then. font() scales a design size to the
 * window and passes it to pixelFont(), which applies the family, rounding and limits.
 */
#include "res/font.h"

#include "vx_components_package/vx_size.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

double VXFonts::font_delta = 0;
double VXFonts::font_10 = 10;
double VXFonts::font_12 = 12;
double VXFonts::font_13 = 13;
double VXFonts::font_14 = 14;
double VXFonts::font_15 = 15;
double VXFonts::font_16 = 16;
double VXFonts::font_18 = 18;
double VXFonts::font_20 = 20;
double VXFonts::font_22 = 22;
double VXFonts::font_25 = 25;
double VXFonts::font_25b = 25;
double VXFonts::font_26 = 26;
double VXFonts::font_28 = 28;
double VXFonts::font_30 = 30;

// Each size starts from its literal base, not its last value, so repeated calls do not add up:
// with a shift of 2, font_14 is 16 every time.
void VXFonts::setAllFont()
{
    font_10 = 10 + font_delta;
    font_12 = 12 + font_delta;
    font_13 = 13 + font_delta;
    font_14 = 14 + font_delta;
    font_15 = 15 + font_delta;
    font_16 = 16 + font_delta;
    font_18 = 18 + font_delta;
    font_20 = 20 + font_delta;
    font_22 = 22 + font_delta;
    font_25 = 25 + font_delta;
    font_25b = font_25;
    font_26 = 26 + font_delta;
    font_28 = 28 + font_delta;
    font_30 = 30 + font_delta;
}

bool VXFonts::setDeltaFromPreference(int64_t fontSize)
{
    switch (fontSize) {
    case 0: font_delta = 2; return true;
    case 1: font_delta = 0; return true;
    case 2: font_delta = -2; return true;
    default: return false;
    }
}

QStringList VXFonts::families()
{
    return {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC")};
}

QFont VXFonts::font(double pixelSize, int weight) { return pixelFont(VXSize::sp(pixelSize), weight); }

QFont VXFonts::pixelFont(double windowPixelSize, int weight)
{
    QFont f;
    f.setFamilies(families());
    // QFont takes only pixel sizes above zero, so 0.4, which rounds to 0, becomes 1.
    f.setPixelSize(std::max(1, qRound(windowPixelSize)));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    f.setStyle(QFont::StyleNormal);
    return f;
}

QSizeF boundingTextSize(const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return {0, 0};
    constexpr int kMaxLines = 29;
    const QFontMetricsF fm(font);
    // A trailing line break yields an empty last entry, which still counts for the height: "a\n"
    // is two lines high.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int n = std::min<int>(kMaxLines, lines.size());
    qreal width = 0;
    for (int i = 0; i < n; ++i)
        width = std::max(width, fm.horizontalAdvance(lines[i]));
    return {width, fm.height() * n};
}
