/*
 * Stacks a slider over a divider and turns a left press and release inside the row into one call
 * of _onTap. The press only arms the tap; the release decides, so dragging out of the row before
 * letting go cancels it.
 */
#include "vx_components_package/vx_underline_list_tile.h"

#include "vx_components_package/vx_divider.h"
#include "vx_components_package/vx_scaled.h"

#include <QMouseEvent>
#include <QVBoxLayout>

VXUnderLineListTile::VXUnderLineListTile(VxSliderAppConfig slider, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap))
{
    auto* column = new QVBoxLayout(this);
    VXScaled::margins(column, 0, 8, 0, 0);
    VXScaled::spacing(column, 8);
    _slider = new VxSliderApp(std::move(slider));
    column->addWidget(_slider);
    _divider = new VxDivider();
    column->addWidget(_divider);
}

void VXUnderLineListTile::mousePressEvent(QMouseEvent* event)
{
    _pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void VXUnderLineListTile::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool tap = _pressed && rect().contains(event->position().toPoint());
    // Disarmed on every release, inside or outside.
    _pressed = false;
    if (tap && _onTap)
        _onTap();
}
