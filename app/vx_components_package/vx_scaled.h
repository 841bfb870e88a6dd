// Design geometry that follows the window. Each call records a widget's or layout's sizes in
// design points, applies them scaled now (VXSize) and again whenever the window's size changes,
// for as long as the widget or layout lives: the screens are laid out again in place, nothing is
// rebuilt. At the design size every value is applied as given.
//
// Widths and horizontal margins go by the width factor, heights and vertical margins by the
// height factor, fonts by the text factor.
#pragma once

#include <QtGlobal>

#include <functional>

class QBoxLayout;
class QGridLayout;
class QLayout;
class QObject;
class QSpacerItem;
class QWidget;

class VXScaled {
public:
    // Runs `apply` now and after every change of the scale while `owner` lives. A later call for
    // the same owner and key replaces the earlier one, so re-applying a size never piles up.
    static void bind(QObject* owner, const void* key, std::function<void()> apply);
    // Drops what bind() recorded for this owner and key.
    static void unbind(QObject* owner, const void* key);

    static void fixedSize(QWidget* widget, double width, double height);
    static void fixedWidth(QWidget* widget, double width);
    static void fixedHeight(QWidget* widget, double height);
    static void minimumSize(QWidget* widget, double width, double height);
    static void minimumWidth(QWidget* widget, double width);
    static void minimumHeight(QWidget* widget, double height);
    static void maximumWidth(QWidget* widget, double width);
    static void maximumHeight(QWidget* widget, double height);
    static void margins(QLayout* layout, double left, double top, double right, double bottom);
    static void margins(QLayout* layout, double all) { margins(layout, all, all, all, all); }
    // Along the layout's direction: a row's spacing is a width, a column's a height.
    static void spacing(QBoxLayout* layout, double spacing);
    static void spacing(QGridLayout* layout, double horizontal, double vertical);
    // A fixed gap along the layout's direction, as QBoxLayout::addSpacing and insertSpacing.
    static QSpacerItem* addSpacing(QBoxLayout* layout, double size);
    static QSpacerItem* insertSpacing(QBoxLayout* layout, int index, double size);
    // The app's family at a design pixel size and weight (VXFonts::font), set on the widget.
    static void font(QWidget* widget, double designPixelSize, int weight = 400);

    // Runs every recorded geometry again with the current factors, then asks every widget for
    // its size hint and a repaint, as the factors feed hints and painting too. VXSize calls it
    // when the screen size changes.
    static void rescale();
    // How many owners have recorded geometry (tests).
    static int ownerCount();
};
