// The app's font sizes (a base size plus one shift the user chooses), the font family every text
// uses, and text measuring.
#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

#include <cstdint>

class VXFonts {
public:
    // Shift applied to every size: +2 (large), 0 (normal) or -2 (small).
    static double font_delta;

    static double font_10;
    static double font_12;
    static double font_13;
    static double font_14;
    static double font_15;
    static double font_16;
    static double font_18;
    static double font_20;
    static double font_22;
    static double font_25;
    static double font_25b; // always equal to font_25
    static double font_26;
    static double font_28;
    static double font_30;

    // Recomputes every size from font_delta; nothing else.
    static void setAllFont();

    // The "font_size" preference value (0 large, 1 normal, 2 small) as a delta; any other value
    // leaves font_delta as it is. Returns whether the value was one of the three.
    static bool setDeltaFromPreference(int64_t fontSize);

    // The family all texts use: Noto Sans, with Noto Sans CJK SC for Chinese.
    static QStringList families();
    // A font of the app's family at a design pixel size scaled as text to the window (rounded to
    // whole pixels) and a CSS-like weight.
    static QFont font(double pixelSize, int weight = 400);
    // The same at a size already in window pixels (text sized from a painted box).
    static QFont pixelFont(double windowPixelSize, int weight = 400);
};

// The size the text takes when laid out with the font: an empty text is 0 x 0; otherwise the
// widest of its first 29 lines (split at line breaks only, no wrapping) by the height of those
// lines.
QSizeF boundingTextSize(const QString& text, const QFont& font);
