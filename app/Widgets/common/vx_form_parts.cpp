/*
 * Builds form controls that paint themselves: a button that hands its whole rectangle to the
 * artwork resolver, and a frame that lays a field out inside a box it draws. The frame watches the
 * field's focus events and repaints, and its paint code then asks the field which edge colour
 * applies.
 */
#include "Widgets/common/vx_form_parts.h"

#include "res/VXArtwork.h"
#include "res/colors.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

VXPictureButton::VXPictureButton(QString picture, double side, QWidget* parent)
    : QAbstractButton(parent), _picture(std::move(picture))
{
    VXScaled::fixedSize(this, side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void VXPictureButton::setPicture(const QString& picture)
{
    _picture = picture;
    update();
}

void VXPictureButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    VXArtwork::paint(p, QRectF(rect()), _picture);
}

VXFieldFrame::VXFieldFrame(QWidget* field, double height, const VXFieldFrameLook& look, QWidget* trailing)
    : _field(field), _look(look)
{
    VXScaled::fixedHeight(this, height);
    auto* row = new QHBoxLayout(this);
    VXScaled::margins(row, look.left, look.top, look.right, look.bottom);
    row->setSpacing(0);
    row->addWidget(field, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    // Without a focus colour the edge looks the same either way, so there is nothing to watch for.
    if (look.focusEdge.isValid())
        field->installEventFilter(this);
}

bool VXFieldFrame::eventFilter(QObject*, QEvent* event)
{
    // The edge belongs to the frame, so the frame must repaint itself; returning false lets the
    // field still handle the event.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return false;
}

void VXFieldFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double edge = _look.edgeWidth > 0 ? VXSize::sr(_look.edgeWidth) : 0;
    // An edge of 1 at scale 0.5 would be 0.5 wide and is raised to 1 here; a width of 0 stays 0
    // and draws no edge.
    if (_look.edgeWidth > 0 && _look.edgeOnePixelAtLeast)
        edge = std::max(1.0, edge);
    // The pen is centred on the path, so half its width is taken off each side to keep the stroke
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
    QPainterPath path;
    path.addRoundedRect(box, VXSize::sr(_look.radius), VXSize::sr(_look.radius));
    p.fillPath(path, _look.fill);
    if (edge > 0) {
        const bool focused = _look.focusEdge.isValid() && _field->hasFocus();
        p.setPen(QPen(focused ? _look.focusEdge : _look.edge, edge));
        p.drawPath(path);
    }
}

void vxDarkFieldPalette(QWidget* field, const QColor& text)
{
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::PlaceholderText, QColor(0xFF6E6E6Eu));
    pal.setColor(QPalette::Highlight, VXColors::appMain());
    pal.setColor(QPalette::HighlightedText, QColor(0xFF080808u));
    field->setPalette(pal);
}
