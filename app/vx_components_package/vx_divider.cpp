/*
 * Paints one flat colour over a widget that expands in width and stays 1 design point high.
 */
#include "vx_components_package/vx_divider.h"

#include "vx_components_package/vx_scaled.h"

#include <QPainter>

VxDivider::VxDivider(QColor colour, QWidget* parent) : QWidget(parent), _colour(colour)
{
    VXScaled::fixedHeight(this, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VxDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), _colour);
}
