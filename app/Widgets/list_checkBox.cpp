#include "Widgets/list_checkBox.h"

#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

List_checkBox::List_checkBox(bool value, std::function<void(bool)> onChanged, const QString& text, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)), _text(text)
{
    setFixedSize(kBoxArea + kTextWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void List_checkBox::setValue(bool value)
{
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

QRect List_checkBox::boxRect() const { return {11, 11, 18, 18}; }

void List_checkBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(boxRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (_pressedOnBox) { // the ripple of a tap on the box
        p.setPen(Qt::NoPen);
        QColor ripple = VXColors::appMain();
        ripple.setAlpha(50);
        p.setBrush(ripple);
        p.drawEllipse(box.center(), 18, 18);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xFF666666u), 1.5));
    p.drawRoundedRect(box, 2, 2);
    if (_value) {
        QPainterPath tick;
        tick.moveTo(box.left() + 3.5, box.center().y() + 0.5);
        tick.lineTo(box.left() + 7.5, box.bottom() - 4);
        tick.lineTo(box.right() - 3, box.top() + 4.5);
        p.setPen(QPen(VXColors::appMain(), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 60), 1));
        p.drawRoundedRect(box.adjusted(-3, -3, 3, 3), 3, 3);
    }
    const QRectF textArea(kBoxArea, 0, kTextWidth, kHeight);
    const VXTextFit fit = vxFitText(_text, VXFonts::font(VXFonts::font_14), kTextWidth);
    vxDrawFittedText(p, textArea, fit, Qt::AlignLeft | Qt::AlignVCenter, QColor(0xFFCCCCCCu));
}

void List_checkBox::report()
{
    if (_onChanged)
        _onChanged(!_value);
}

void List_checkBox::mousePressEvent(QMouseEvent* e)
{
    _pressed = e->button() == Qt::LeftButton;
    _pressedOnBox = _pressed && boxRect().adjusted(-8, -8, 8, 8).contains(e->position().toPoint());
    update();
    e->accept();
}

void List_checkBox::mouseReleaseEvent(QMouseEvent* e)
{
    const bool tap = _pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    _pressed = _pressedOnBox = false;
    update();
    e->accept();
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
