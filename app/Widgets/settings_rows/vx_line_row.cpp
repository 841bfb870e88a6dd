/*
 * Lays out a fixed separator in the constructor and keeps no state to refresh; the stretch after
 * the line takes the spare width, so the line stays at the left.
 */
#include "Widgets/settings_rows/vx_line_row.h"

#include "Widgets/settings_rows/settings_row_parts.h"
#include "vx_components_package/vx_divider.h"
#include "vx_components_package/vx_scaled.h"

#include <QHBoxLayout>

VXLineRow::VXLineRow(QWidget* parent) : QWidget(parent)
{
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(vxrows::gap(40));
    auto* line = new VxDivider(QColor(0x33, 0x33, 0x33));
    VXScaled::fixedWidth(line, 880);
    box->addWidget(line);
    box->addStretch(1);
    VXScaled::fixedHeight(this, 1);
}
