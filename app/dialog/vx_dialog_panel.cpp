#include "dialog/vx_dialog_panel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

VXCloseIcon::VXCloseIcon(int size, QColor colour, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), _colour(colour)
{
    setFixedSize(size, size);
    setFocusPolicy(Qt::NoFocus); // Escape does what the cross does
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("close"));
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [cb = std::move(onTap)] { cb(); });
}

void VXCloseIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(width(), height());
    const qreal inset = s * 0.25;
    QColor c = _colour;
    if (underMouse())
        c = c.lighter(150);
    p.setPen(QPen(c, std::max<qreal>(1.5, s / 12), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(inset, inset), QPointF(s - inset, s - inset));
    p.drawLine(QPointF(s - inset, inset), QPointF(inset, s - inset));
}

VXDialogPanel::VXDialogPanel(const Style& style, QWidget* parent) : QWidget(parent), _style(style)
{
    const int shadow = style.shadow ? kShadow : 0;
    setFixedWidth(style.width + 2 * shadow);
    _column = new QVBoxLayout(this);
    _column->setSpacing(0);
    const int top = style.topPadding >= 0 ? style.topPadding : style.padding;
    const int bottom = style.bottomPadding >= 0 ? style.bottomPadding : style.padding;
    _column->setContentsMargins(shadow + style.padding, shadow + top, shadow + style.padding, shadow + bottom);
}

QRect VXDialogPanel::panelRect() const
{
    const int shadow = _style.shadow ? kShadow : 0;
    return rect().adjusted(shadow, shadow, -shadow, -shadow);
}

void VXDialogPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();
    if (_style.shadow) {
        // A soft dark halo: a few widening rounded outlines of falling opacity.
        for (int i = kShadow; i >= 1; --i) {
            QColor c(0, 0, 0, int(40.0 * (1.0 - qreal(i) / kShadow) * (1.0 - qreal(i) / kShadow)) + 2);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(panel.adjusted(-i, -i + 3, i, i + 3), _style.radius + i, _style.radius + i);
        }
    }
    QPainterPath path;
    path.addRoundedRect(panel, _style.radius, _style.radius);
    p.fillPath(path, _style.background);
    if (_style.borderWidth > 0 && _style.borderColour.alpha() > 0) {
        const qreal half = _style.borderWidth / 2;
        p.setPen(QPen(_style.borderColour, _style.borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(panel.adjusted(half, half, -half, -half), _style.radius, _style.radius);
    }
}

void VXDialogPanel::mousePressEvent(QMouseEvent* e)
{
    _pressed = e->button() == Qt::LeftButton;
    e->accept();
}

void VXDialogPanel::mouseReleaseEvent(QMouseEvent* e)
{
    const bool tap = _pressed && rect().contains(e->position().toPoint());
    _pressed = false;
    e->accept();
    if (tap && onPanelTap)
        onPanelTap();
}

QHBoxLayout* VXDialogParts::buttonRow(const QList<QWidget*>& buttons, Qt::Alignment alignment)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    if (alignment & (Qt::AlignRight | Qt::AlignHCenter))
        row->addStretch(1);
    for (QWidget* b : buttons)
        row->addWidget(b);
    if (alignment & (Qt::AlignLeft | Qt::AlignHCenter))
        row->addStretch(1);
    return row;
}
