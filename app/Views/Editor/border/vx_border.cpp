/*
 * Builds four separate corner brackets from scaled arm lengths and strokes them as one path,
 * restoring the painter's state afterwards.
 */
#include "Views/Editor/border/vx_border.h"

#include "res/colors.h"
#include "vx_components_package/vx_size.h"

#include <QPainter>

QPainterPath VxBorder::path(const QRectF& r) const
{
    const double l = VXSize::sr(cornerLength);
    QPainterPath p;
    p.moveTo(r.left(), r.top() + l);
    p.lineTo(r.left(), r.top());
    p.lineTo(r.left() + l, r.top());
    p.moveTo(r.right(), r.top() + l);
    p.lineTo(r.right(), r.top());
    p.lineTo(r.right() - l, r.top());
    p.moveTo(r.left() + l, r.bottom());
    p.lineTo(r.left(), r.bottom());
    p.lineTo(r.left(), r.bottom() - l);
    p.moveTo(r.right() - l, r.bottom());
    p.lineTo(r.right(), r.bottom());
    p.lineTo(r.right(), r.bottom() - l);
    return p;
}

void VxBorder::paint(QPainter& painter, const QRectF& rect, double /*borderRadius*/) const
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // Flat caps end each arm at its exact length and the miter join keeps the corner square. The
    // stroke is centred on the edge, so half its width falls outside the rectangle.
    painter.setPen(QPen(VXColors::appMain(), VXSize::sr(cornerWidth), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(path(rect));
    painter.restore();
}
