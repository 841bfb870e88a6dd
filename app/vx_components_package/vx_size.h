// Scaling from the 1300 x 740 design size to the window: sizes the screens give in design points
// become window pixels through sw (widths), sh (heights) and sp (text sizes).
#pragma once

#include <QSizeF>

class VXSize {
public:
    static constexpr double designWidth = 1300;
    static constexpr double designHeight = 740;

    // The size the app's view has now; the app shell sets it when the main window resizes.
    // Empty or negative sizes are ignored.
    static void setScreenSize(const QSizeF& size);
    static QSizeF screenSize();
    static void reset(); // back to the design size (tests)

    static double widthFactor();  // screen width / 1300
    static double heightFactor(); // screen height / 740
    static double textFactor();   // the smaller of the two, so scaled text never overflows its box

    static double sw(double designWidth) { return designWidth * widthFactor(); }
    static double sh(double designHeight) { return designHeight * heightFactor(); }
    static double sp(double designTextSize) { return designTextSize * textFactor(); }
    // Fractions of the window, as some screens give their sizes.
    static double screenWidth(double fraction = 1.0) { return screenSize().width() * fraction; }
    static double screenHeight(double fraction = 1.0) { return screenSize().height() * fraction; }

private:
    static QSizeF _size;
};
