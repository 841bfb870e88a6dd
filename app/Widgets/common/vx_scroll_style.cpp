/*
 * Sets a scroll area's style sheet from a callback bound to the area, so its pixel sizes can be
 * worked out again for another scale.
 */
#include "Widgets/common/vx_scroll_style.h"

#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QScrollArea>

void vxStyleScrollArea(QScrollArea* area, double barWidth)
{
    // Style sheet lengths are plain pixels and do not scale by themselves. The radius is half the
    // bar's width, 3 for 6, which rounds the handle's ends.
    VXScaled::bind(area, area, [area, barWidth] {
        area->setStyleSheet(
            QStringLiteral("QScrollArea { background: transparent; } QScrollBar:vertical { width: %1px; background: "
                           "transparent; }"
                           "QScrollBar::handle:vertical { background: #404040; border-radius: %2px; min-height: %3px; }"
                           "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }")
                .arg(VXSize::w(barWidth))
                .arg(VXSize::r(barWidth / 2))
                .arg(VXSize::h(20)));
    });
}
