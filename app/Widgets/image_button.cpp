/*
 * Two self-painted buttons that keep their own state and tell the owner through a callback. In
 * both, a left press arms _pressed and a release inside the widget completes the tap. ImageButton
 * then flips its flag in toggle, which the keyboard reaches too; EditToolImageButton only reports
 * where the tap ended and leaves its active flag to setActive. Both setters repaint without
 * calling back.
 */
#include "Widgets/image_button.h"

#include "res/VXArtwork.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ImageButton::ImageButton(const QString& image, const QString& caption, int width,
                         std::function<void(bool, int)> onChanged, bool on, int index, QWidget* parent)
    : QWidget(parent), _image(image), _caption(caption), _onChanged(std::move(onChanged)), _on(on), _index(index)
{
    VXScaled::fixedSize(this, width, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ImageButton::setOn(bool on)
{
    // An owner may repeat the current state freely: nothing is redrawn.
    if (on == _on)
        return;
    _on = on;
    update();
}

QRectF ImageButton::imageRect() const
{
    // Fitted inside the width and centred; pictures are square.
    const qreal image = VXSize::sh(kImageHeight);
    // A button narrower than the scaled image height shrinks the side but not the height: at scale
    // 1 and width 20 the result is 20 x 22.5, and paintEvent draws a 20 x 20 picture at its top.
    const qreal side = std::min<qreal>(image, width());
    return {(width() - side) / 2, VXSize::sh(2), side, image};
}

QColor ImageButton::captionColour() const { return _on ? QColor(0xFFCCCCCCu) : QColor(0xFF666666u); }

void ImageButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = imageRect();
    const qreal side = std::min(r.width(), r.height());
    p.setOpacity(imageOpacity());
    VXArtwork::paint(p, QRectF(r.center().x() - side / 2, r.top(), side, side), _image);
    // Only the picture is dimmed; the caption shows the state through its colour, and the focus
    // ring stays the same.
    p.setOpacity(1.0);
    const double gap = VXSize::sh(1);
    const QRectF captionArea(0, r.bottom() + gap, width(), height() - r.bottom() - gap);
    const VXTextFit fit = vxFitText(_caption, VXFonts::font(VXFonts::font_12), width());
    vxDrawFittedText(p, captionArea, fit, Qt::AlignHCenter | Qt::AlignVCenter, captionColour());
    if (hasFocus()) {
        const double pen = VXSize::sr(1);
        // The outline is centred on its path, so the rectangle is inset by half the pen to keep
        // the whole stroke inside the widget.
        p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 60), pen));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), VXSize::sr(3), VXSize::sr(3));
    }
}

void ImageButton::toggle()
{
    // The flag changes before the callback runs, so a setOn called from inside the callback has
    // the last word.
    _on = !_on;
    update();
    if (_onChanged)
        _onChanged(_on, _index);
}

void ImageButton::mousePressEvent(QMouseEvent* e)
{
    // Set on every press, so pressing another button while the left one is held cancels the tap.
    _pressed = e->button() == Qt::LeftButton;
    e->accept();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* e)
{
    const bool tap = _pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    _pressed = false;
    e->accept();
    if (tap)
        toggle();
}

void ImageButton::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        toggle();
        return;
    }
    // Other keys go to the base class, so that parents can still handle them.
    QWidget::keyPressEvent(e);
}

EditToolImageButton::EditToolImageButton(std::function<void(const VXTapDetails&)> onTapUp, const QString& image,
                                         bool active, QWidget* parent)
    : QWidget(parent), _onTapUp(std::move(onTapUp)), _image(image), _active(active)
{
    VXScaled::fixedSize(this, kSize, kSize);
    setCursor(Qt::PointingHandCursor);
}

void EditToolImageButton::setActive(bool active)
{
    if (active == _active)
        return;
    _active = active;
    update();
}

void EditToolImageButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), _pressed ? QColor(0xFF38393Cu) : QColor(0xFF2B2C2Eu));
    // No tint means the picture keeps its own colours.
    const std::optional<QColor> tint = _active ? std::nullopt : std::optional<QColor>(QColor(0xFF999999u));
    VXArtwork::paint(p, QRectF(rect()), _image, tint);
}

void EditToolImageButton::mousePressEvent(QMouseEvent* e)
{
    _pressed = e->button() == Qt::LeftButton;
    // The background depends on _pressed, so both press and release need a repaint.
    update();
    e->accept();
}

void EditToolImageButton::mouseReleaseEvent(QMouseEvent* e)
{
    const bool tap = _pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    _pressed = false;
    update();
    e->accept();
    if (tap && _onTapUp)
        _onTapUp({e->position(), e->globalPosition()});
}
