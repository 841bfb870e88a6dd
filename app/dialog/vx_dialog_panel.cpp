/*
 * Lays out and paints the parts that dialogs share: the close cross, the rounded panel, the button
 * row and the look of a line edit. The panel's constructor, panelRect() and paintEvent() have to
 * agree on the shadow: the first adds a strip around the panel, the second takes it off again, and
 * the third paints the halo into it. Taps depend on _pressed, which carries the press over to the
 * release.
 */
#include "dialog/vx_dialog_panel.h"

#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

VXCloseIcon::VXCloseIcon(int size, QColor colour, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), _colour(colour)
{
    VXScaled::bind(this, this, [this, size] { setFixedSize(VXSize::r(size), VXSize::r(size)); }); // a square cross
    setFocusPolicy(Qt::NoFocus); // Escape does what the cross does
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("close"));
    // Connecting only a set callback means that a click cannot call an empty function.
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [cb = std::move(onTap)] { cb(); });
}

void VXCloseIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(width(), height());
    // A 24 pixel square gives an inset of 6, so the strokes run from 6 to 18.
    const qreal inset = s * 0.25;
    QColor c = _colour;
    if (underMouse())
        c = c.lighter(150);
    p.setPen(QPen(c, std::max<qreal>(VXSize::sr(1.5), s / 12), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(inset, inset), QPointF(s - inset, s - inset));
    p.drawLine(QPointF(s - inset, inset), QPointF(inset, s - inset));
}

VXDialogPanel::VXDialogPanel(const Style& style, QWidget* parent) : QWidget(parent), _style(style)
{
    const int shadow = style.shadow ? kShadow : 0;
    // With a shadow, a style width of 400 makes a widget of 400 + 2 * 14 = 428, and the content
    // starts 14 + 20 = 34 from its left edge.
    VXScaled::fixedWidth(this, style.width + 2 * shadow);
    _column = new QVBoxLayout(this);
    _column->setSpacing(0);
    // Tested with >= 0 because 0 is a real padding; a negative value falls back to the common one.
    const int top = style.topPadding >= 0 ? style.topPadding : style.padding;
    const int bottom = style.bottomPadding >= 0 ? style.bottomPadding : style.padding;
    VXScaled::margins(_column, shadow + style.padding, shadow + top, shadow + style.padding, shadow + bottom);
}

QRect VXDialogPanel::panelRect() const
{
    const int x = _style.shadow ? VXSize::w(kShadow) : 0, y = _style.shadow ? VXSize::h(kShadow) : 0;
    return rect().adjusted(x, y, -x, -y);
}

void VXDialogPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();
    if (_style.shadow) {
        // A soft dark halo: a few widening rounded outlines of falling opacity.
        for (int i = kShadow; i >= 1; --i) {
            // The largest outline comes first and the smaller ones darken it towards the panel:
            // alpha is 2 at i = 14, 12 at i = 7 and 36 at i = 1.
            QColor c(0, 0, 0, int(40.0 * (1.0 - qreal(i) / kShadow) * (1.0 - qreal(i) / kShadow)) + 2);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            // The 3 shifts the halo downwards: at i = 14 it reaches 11 points above the panel and
            // 17 below.
            const qreal x = VXSize::sw(i), up = VXSize::sh(-i + 3), down = VXSize::sh(i + 3);
            p.drawRoundedRect(panel.adjusted(-x, up, x, down), VXSize::sr(_style.radius + i), VXSize::sr(_style.radius + i));
        }
    }
    const qreal radius = VXSize::sr(_style.radius);
    QPainterPath path;
    path.addRoundedRect(panel, radius, radius);
    p.fillPath(path, _style.background);
    if (_style.borderWidth > 0 && _style.borderColour.alpha() > 0) {
        const qreal border = VXSize::sr(_style.borderWidth);
        // A pen is centred on its outline, so moving in by half its width keeps the whole stroke
        // inside the panel.
        const qreal half = border / 2;
        p.setPen(QPen(_style.borderColour, border));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(panel.adjusted(half, half, -half, -half), radius, radius);
    }
}

void VXDialogPanel::mousePressEvent(QMouseEvent* e)
{
    _pressed = e->button() == Qt::LeftButton;
    e->accept();
}

void VXDialogPanel::mouseReleaseEvent(QMouseEvent* e)
{
    // A tap needs a left press that reached the panel itself and a release inside the widget,
    // shadow strip included. _pressed is cleared before the callback, which may close the dialog.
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
    VXScaled::spacing(row, 20);
    // Right alignment puts a stretch before the buttons, left puts one after them, and centring
    // puts one on both sides.
    if (alignment & (Qt::AlignRight | Qt::AlignHCenter))
        row->addStretch(1);
    for (QWidget* b : buttons)
        row->addWidget(b);
    if (alignment & (Qt::AlignLeft | Qt::AlignHCenter))
        row->addStretch(1);
    return row;
}

void VXDialogParts::styleField(QLineEdit* field, double px, const QColor& text)
{
    field->setFrame(false);
    VXScaled::font(field, px);
    QPalette pal = field->palette();
    // The transparent base lets the fill of the surrounding box show through.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Highlight, VXColors::appMain());
    pal.setColor(QPalette::HighlightedText, QColor(0xFF080808u));
    field->setPalette(pal);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
}

namespace {

// Packs the arguments into one value, because VXFieldBox has to hand a finished look to its base
// class in the initializer list.
VXFieldFrameLook fieldBoxLook(QColor fill, qreal radius, qreal borderWidth, QColor border, QColor focusBorder)
{
    VXFieldFrameLook look;
    look.fill = fill;
    look.edge = border;
    look.focusEdge = focusBorder;
    look.radius = radius;
    look.edgeWidth = borderWidth;
    look.edgeOnePixelAtLeast = false;
    return look;
}

} // namespace

VXFieldBox::VXFieldBox(QWidget* field, int height, QColor fill, qreal radius, qreal borderWidth, QColor border,
                       QColor focusBorder)
    : VXFieldFrame(field, height, fieldBoxLook(fill, radius, borderWidth, border, focusBorder))
{
}
