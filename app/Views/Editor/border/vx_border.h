// The selection frame of the editor: four corner brackets in the accent colour, nothing between
// them, no inner spacing; their length and width are design points scaled to the window. The
// accent colour is read at every paint, so a frame follows a change of the accent at its next
// paint; a corner radius or shape given by a caller is ignored.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

struct VxBorder {
    double cornerLength = 6;
    double cornerWidth = 2;
    QColor cornerColor; // replaced by the accent colour at every paint

    // The four brackets, each a move and two lines.
    QPainterPath path(const QRectF& rect) const;
    void paint(QPainter& painter, const QRectF& rect, double borderRadius = 0) const;
};
