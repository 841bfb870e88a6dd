/*
 * Lays out the row once and turns a left press followed by a left release inside it into a call of
 * the callback.
 */
#include "vx_components_package/vx_list_tile.h"

#include <QHBoxLayout>
#include <QMouseEvent>

CustomListTile::CustomListTile(QWidget* leading, QWidget* title, QWidget* trailing, std::function<void()> onTap,
                               QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (leading)
        row->addWidget(leading, 0, Qt::AlignTop);
    if (title)
        row->addWidget(title, 1, Qt::AlignTop);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignTop);
}

void CustomListTile::mousePressEvent(QMouseEvent* e)
{
    _pressed = e->button() == Qt::LeftButton;
    // Accepting the press makes this row receive the matching release, even when the pointer has
    // left it by then.
    e->accept();
}

void CustomListTile::mouseReleaseEvent(QMouseEvent* e)
{
    const bool tap = _pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    _pressed = false;
    e->accept();
    if (tap && _onTap)
        _onTap();
}
