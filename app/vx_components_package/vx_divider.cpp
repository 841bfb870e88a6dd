#include "vx_components_package/vx_divider.h"

#include <QPainter>

VxDivider::VxDivider(QColor colour, QWidget* parent) : QWidget(parent), _colour(colour)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VxDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), _colour);
}
