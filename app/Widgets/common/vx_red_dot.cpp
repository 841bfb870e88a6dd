/*
 * Paints a filled circle over the whole of a small fixed-size widget, without an outline, on a
 * transparent ground.
 */
#include "Widgets/common/vx_red_dot.h"

#include "vx_components_package/vx_scaled.h"

#include <QPainter>

VXRedDot::VXRedDot(QWidget* parent) : QWidget(parent) { VXScaled::fixedSize(this, 8, 8); }

void VXRedDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE5, 0x3E, 0x3E));
    p.drawEllipse(QRectF(rect()));
}
