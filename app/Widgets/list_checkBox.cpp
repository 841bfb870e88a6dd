/*
 * Draws a check box with its text and turns a left click or the space bar into a call of the
 * owner's callback. Mouse presses set two flags, one for a possible tap and one for the ripple,
 * and the release clears both before it reports. The displayed value moves just through
 * setValue().
 */
#include "Widgets/list_checkBox.h"

#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

List_checkBox::List_checkBox(bool value, std::function<void(bool)> onChanged, const QString& text, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)), _text(text)
{
    VXScaled::fixedSize(this, kBoxArea + kTextWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void List_checkBox::setValue(bool value)
{
    // Does not call the callback, so the owner may set the value from inside it without a loop.
    if (value == _value)
        return;
    _value = value;
    update();
}

void List_checkBox::setText(const QString& text)
{
    _text = text;
    update();
}

// The offsets scale by width and height, the side by one common factor, so the box stays square.
// At scale 1 it is centred in the 40 high row: (40 - 18) / 2 = 11.
QRect List_checkBox::boxRect() const { return {VXSize::w(11), VXSize::h(11), VXSize::r(18), VXSize::r(18)}; }

void List_checkBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box is square: its drawing goes by one factor.
    const double s = VXSize::roundFactor();
    const QRectF box = QRectF(boxRect()).adjusted(0.5 * s, 0.5 * s, -0.5 * s, -0.5 * s);
    if (_pressedOnBox) { // the ripple of a tap on the box
        p.setPen(Qt::NoPen);
        QColor ripple = VXColors::appMain();
        ripple.setAlpha(50);
        p.setBrush(ripple);
        p.drawEllipse(box.center(), 18 * s, 18 * s);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xFF666666u), 1.5 * s));
    p.drawRoundedRect(box, 2 * s, 2 * s);
    if (_value) {
        QPainterPath tick;
        tick.moveTo(box.left() + 3.5 * s, box.center().y() + 0.5 * s);
        tick.lineTo(box.left() + 7.5 * s, box.bottom() - 4 * s);
        tick.lineTo(box.right() - 3 * s, box.top() + 4.5 * s);
        p.setPen(QPen(VXColors::appMain(), 2.2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 60), s));
        p.drawRoundedRect(box.adjusted(-3 * s, -3 * s, 3 * s, 3 * s), 3 * s, 3 * s);
    }
    const QRectF textArea(VXSize::sw(kBoxArea), 0, VXSize::sw(kTextWidth), height());
    const VXTextFit fit = vxFitText(_text, VXFonts::font(VXFonts::font_14), textArea.width());
    vxDrawFittedText(p, textArea, fit, Qt::AlignLeft | Qt::AlignVCenter, QColor(0xFFCCCCCCu));
}

void List_checkBox::report()
{
    // Sends the inverse and leaves _value alone: until the owner stores it, a second tap reports
    // the same value again.
    if (_onChanged)
        _onChanged(!_value);
}

void List_checkBox::mousePressEvent(QMouseEvent* e)
{
    // Assigned for each button, so pressing another one while the left is held cancels the tap.
    _pressed = e->button() == Qt::LeftButton;
    // The margin of 8 widens the area that shows the ripple, at scale 1 from 18 to 34; a tap
    // counts on the whole row.
    const int reach = VXSize::r(8);
    _pressedOnBox = _pressed && boxRect().adjusted(-reach, -reach, reach, reach).contains(e->position().toPoint());
    update();
    e->accept();
}

void List_checkBox::mouseReleaseEvent(QMouseEvent* e)
{
    const bool tap = _pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    _pressed = _pressedOnBox = false;
    update();
    e->accept();
    // Last, so the callback meets a row whose flags are reset, and nothing here uses the row after
    // it.
    if (tap)
        report();
}

void List_checkBox::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space) {
        report();
        return;
    }
    QWidget::keyPressEvent(e);
}
