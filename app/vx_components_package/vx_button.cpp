/*
 * Paints the dialog buttons by hand and turns their clicks into the owner's callback. The shared
 * base draws the box and asks the concrete button for its text through shownLabel() at each paint,
 * so the label is fitted again after a change of width or scale. Mouse and keyboard presses both
 * end in clicked(), which the constructor ties to the callback.
 */
#include "vx_components_package/vx_button.h"

#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kRadius = 4;
constexpr qreal kLabelPadding = 8;
} // namespace

VXDialogButton::VXDialogButton(int width, QColor background, QColor textColour, std::function<void()> onTap,
                               QWidget* parent)
    : QAbstractButton(parent), _background(background), _textColour(textColour)
{
    VXScaled::fixedSize(this, width, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // An empty std::function throws when it is called, so a button without a callback gets no
    // connection.
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [cb = std::move(onTap)] { cb(); });
}

int VXDialogButton::labelPixelSize() const
{
    // Uses the same label, font and side padding as paintEvent(); change the two together, or this
    // stops matching the drawn size.
    return vxFitText(shownLabel(), VXFonts::font(VXFonts::font_14), width() - 2 * VXSize::sw(kLabelPadding)).font.pixelSize();
}

void VXDialogButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = _background;
    if (isDown())
        fill = fill.darker(115);
    else if (_hover)
        fill = fill.lighter(112);
    const double radius = VXSize::sr(kRadius);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(path, fill);
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        const double pen = VXSize::sr(1);
        p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 90), pen));
        // A stroke is centred on its path, so the outline moves in by half the pen: with a pen of
        // 1 it runs 0.5 inside each edge and is not clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), radius, radius);
    }
    const double padding = VXSize::sw(kLabelPadding);
    const QRectF area = QRectF(rect()).adjusted(padding, 0, -padding, 0);
    const VXTextFit fit = vxFitText(shownLabel(), VXFonts::font(VXFonts::font_14), area.width());
    vxDrawFittedText(p, area, fit, Qt::AlignCenter, _textColour);
}

void VXDialogButton::enterEvent(QEnterEvent* e)
{
    _hover = true;
    update();
    QAbstractButton::enterEvent(e);
}

void VXDialogButton::leaveEvent(QEvent* e)
{
    _hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}

ConfirmButton::ConfirmButton(int width, const QString& label, std::function<void()> onTap, QColor background,
                             QColor textColour, QWidget* parent)
    : VXDialogButton(width, background.isValid() ? background : VXColors::appMain(), textColour, std::move(onTap), parent),
      _label(label)
{
    // Set here and not in the base constructor, where shownLabel() is still pure virtual.
    setAccessibleName(shownLabel());
}

QString ConfirmButton::shownLabel() const { return _label.isEmpty() ? vxTr(QStringLiteral("OK")) : _label; }

CancelButton::CancelButton(int width, std::function<void()> onTap, QColor textColour, QWidget* parent)
    : VXDialogButton(width, QColor(0xFF28282Au), textColour, std::move(onTap), parent)
{
    setAccessibleName(shownLabel());
}

QString CancelButton::shownLabel() const { return vxTr(QStringLiteral("Cancel")); }

void VXDialogButton::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // click() does nothing on a disabled button; returning afterwards leaves the event
        // accepted, so it does not also reach the parent.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}
