// The thin vertical scroll bar of the app's panels: a grey handle on a transparent track, over a
// scroll area whose own background is transparent. Its width is design points and follows the
// window's scale.
#pragma once

class QScrollArea;

void vxStyleScrollArea(QScrollArea* area, double barWidth);
