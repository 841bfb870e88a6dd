// The signal lines behind the chain: one line per chain, the branch from the split node down to
// chain B and the return from chain B up to the mix node. The paths are worked out as lists of
// steps (so their points can be checked) and painted with one stroke.
#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>

#include <optional>

struct ChainLineStep {
    enum class Kind { move, line, turn };
    Kind kind = Kind::line;
    QPointF control; // a turn's control point (a rounded corner with legs of 10)
    QPointF to;

    bool operator==(const ChainLineStep&) const = default;
};
using ChainLinePath = QList<ChainLineStep>;

struct ChainLineGeometry {
    double width = 0;          // W: the chain area's width
    double itemWidth = 70;     // w
    double itemHeight = 70;    // h
    double sideMargin = 46;    // n: the end nodes' width
    int splitAddress = -1;     // -1 no split node
    int mixAddress = -1;       // -1 no mix node
    double splitLeft = 0;      // S: left edge of the split element's box
    double mixLeft = 0;        // M: left edge of the mix element's box

    double yA() const { return itemHeight / 2; }
    double yB() const { return yA() + itemHeight + 16; }
};

// The paths to stroke, in painting order (at most five).
QList<ChainLinePath> chainLinePaths(const ChainLineGeometry& g);
// Every step's end point, the start included.
QList<QPointF> chainLinePoints(const ChainLinePath& path);
QPainterPath toPainterPath(const ChainLinePath& path);
// 0xFF4D412C while the chain can be edited, else 0xFF343538.
QColor chainLineColour(bool editable);
