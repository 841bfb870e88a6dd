// Scaling from the 1300 x 740 design size to the window: sizes the screens give in design points
// become window pixels through sw (widths), sh (heights) and sp (text sizes). A change of the
// window's size re-applies every screen's design geometry in place (vx_scaled.h).
#pragma once

#include <QSizeF>

class QWidget;

class VXSize {
public:
    static constexpr double designWidth = 1300;
    static constexpr double designHeight = 740;

    // The size the app's view has now; the app shell sets it when the main window resizes.
    // Empty or negative sizes are ignored. A new size re-applies every scaled geometry at once.
    static void setScreenSize(const QSizeF& size);
    static QSizeF screenSize();
    static void reset(); // back to the design size (tests)
    // From now on the screen size is `window`'s, at every resize of it.
    static void follow(QWidget* window);

    static double widthFactor();  // screen width / 1300
    static double heightFactor(); // screen height / 740
    // Text goes by the width factor: on a window wider than the design's proportion the text
    // grows with the width, as the design's rows do.
    static double textFactor();
    // Sizes with no direction of their own (pen widths, corner radii, round things that must
    // stay round): the smaller factor, so they fit both their scaled width and height.
    static double roundFactor();

    static double sw(double designWidth) { return designWidth * widthFactor(); }
    static double sh(double designHeight) { return designHeight * heightFactor(); }
    static double sp(double designTextSize) { return designTextSize * textFactor(); }
    static double sr(double designSize) { return designSize * roundFactor(); }
    // The same in whole pixels, for widget geometry: at the design size each is the design value.
    static int w(double designWidth);
    static int h(double designHeight);
    static int r(double designSize);
    // Fractions of the window, as some screens give their sizes.
    static double screenWidth(double fraction = 1.0) { return screenSize().width() * fraction; }
    static double screenHeight(double fraction = 1.0) { return screenSize().height() * fraction; }

private:
    static QSizeF _size;
};
