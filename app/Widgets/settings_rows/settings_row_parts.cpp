/*
 * Supplies the small building blocks that the settings rows are put together from. Sizes are given
 * in design units and go through VXScaled or VXSize, so a row never works in raw pixels. The
 * widgets paint themselves from a few stored values, and their setters store the new value and ask
 * for a repaint.
 */
#include "Widgets/settings_rows/settings_row_parts.h"

#include "res/VXArtwork.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vxrows {

QWidget* gap(double width)
{
    auto* w = new QWidget;
    // A negative width becomes 0, so a gap of -5 takes no room.
    VXScaled::fixedWidth(w, std::max(0.0, width));
    return w;
}

// Only the look is set; items, selection and callback stay as the caller left them. The accent
// colour is read at the time of the call, so a new accent needs a freshly styled config.
void styleDropdown(DropdownSearch<QString>::Config& c, QColor border, VXTextStyle menu, VXTextStyle field)
{
    c.popupColor = QColor(0x18, 0x18, 0x19);
    c.dropDownButton = VXDropdownButton{QStringLiteral("assets/image/global/global_settings_icon_global_eq_drop_down.png"),
                                        QSizeF(14, 8), QColor(0x99, 0x99, 0x99)};
    c.menuTextStyle = menu;
    c.dfTextStyle = field;
    c.maxHeight = 150;
    c.dropdownSearchBaseStyle = VXTextStyle{VXFonts::font_12, Qt::white};
    c.decoration.contentPadding = QMarginsF(12, 0, 0, 0);
    c.decoration.fill = Qt::transparent;
    c.decoration.border = border;
    c.decoration.borderRadius = 5;
    c.decoration.focusedBorder = VXColors::appMain();
    c.decoration.focusedRadius = 5;
}

FramedTextButton::FramedTextButton(QString label, Look look) : _look(look)
{
    setText(std::move(label));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    VXScaled::bind(this, this, [this] { fit(); });
}

void FramedTextButton::setLook(QString label, Look look)
{
    setText(std::move(label));
    _look = look;
    // Runs after the label and look are stored, because the width depends on both the text and its
    // font size.
    fit();
    update();
}

void FramedTextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double pen = VXSize::sr(1);
    p.setPen(QPen(_look.border, pen));
    p.setBrush(isDown() ? _look.fill.lighter(130) : _look.fill);
    // A stroke is centred on its outline, so moving in by half the pen keeps the whole frame
    // within the widget; otherwise its outer half would be cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), VXSize::sr(4), VXSize::sr(4));
    p.setPen(_look.text);
    p.setFont(VXFonts::font(_look.fontSize));
    p.drawText(rect(), Qt::AlignCenter, text());
}

void FramedTextButton::fit()
{
    // The text is measured in the same font that paintEvent uses, and the extra 28 leaves about 14
    // on either side of the centred label.
    const int w = int(std::ceil(QFontMetricsF(VXFonts::font(_look.fontSize)).horizontalAdvance(text()))) + VXSize::w(28);
    setFixedSize(w, VXSize::h(_look.height));
}

PictureButton::PictureButton(QString path, QSize designSize) : _path(std::move(path))
{
    VXScaled::fixedSize(this, designSize.width(), designSize.height());
    setCursor(Qt::PointingHandCursor);
}

void PictureButton::setTint(QColor tint)
{
    _tint = tint;
    update();
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Until setTint is called, _tint is a default QColor, which Qt treats as invalid and not as
    // black.
    VXArtwork::paint(p, QRectF(rect()), _path, _tint);
}

Picture::Picture(QString path, QSize designSize) : _path(std::move(path))
{
    VXScaled::fixedSize(this, designSize.width(), designSize.height());
}

void Picture::setPath(QString path)
{
    _path = std::move(path);
    update();
}

void Picture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    VXArtwork::paint(p, QRectF(rect()), _path);
}

} // namespace vxrows
