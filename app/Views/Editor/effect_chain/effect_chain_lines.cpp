/*
 * Turns a chain geometry into drawable routes. chainLinePaths() picks the lines for rows A and B
 * from the split and mix addresses and builds each with Route, which tracks a current point and
 * appends move, line and turn steps. The result is plain data that chainLinePoints() reduces to
 * end points and toPainterPath() converts to Qt drawing commands.
 */
#include "Views/Editor/effect_chain/effect_chain_lines.h"

namespace {

constexpr int kEndOfRowA = 6;

// Builds one path from relative moves, the way the routes are described.
class Route {
public:
    explicit Route(QPointF start) : _at(start) { _path.append({ChainLineStep::Kind::move, {}, start}); }
    Route& to(QPointF p)
    {
        _at = p;
        _path.append({ChainLineStep::Kind::line, {}, p});
        return *this;
    }
    Route& down(double d) { return to(_at + QPointF(0, d)); }
    Route& right(double d) { return to(_at + QPointF(d, 0)); }
    Route& left(double d) { return to(_at - QPointF(d, 0)); }
    // A rounded corner: control point and end point relative to where the route stands.
    Route& turn(double cx, double cy, double ex, double ey)
    {
        // Both offsets count from the corner's start, so the control point must be computed before
        // _at moves. From (50, 20), turn(0, 10, -10, 10) gives control (50, 30) and end (40, 30).
        const QPointF control = _at + QPointF(cx, cy);
        _at += QPointF(ex, ey);
        _path.append({ChainLineStep::Kind::turn, control, _at});
        return *this;
    }
    ChainLinePath path() const { return _path; }

private:
    QPointF _at;
    ChainLinePath _path;
};

ChainLinePath straight(QPointF from, QPointF to) { return Route(from).to(to).path(); }

} // namespace

QList<ChainLinePath> chainLinePaths(const ChainLineGeometry& g)
{
    const double W = g.width, h = g.itemHeight, w = g.itemWidth, n = g.sideMargin, c = w / 2;
    const double yA = g.yA(), yB = g.yB();
    // A negative address means no split or no mix; 0 is a real position.
    const bool hasSplit = g.splitAddress >= 0;
    const bool hasMix = g.mixAddress >= 0;
    const double S = g.splitLeft, M = g.mixLeft;
    QList<ChainLinePath> paths;
    if (!hasSplit && !hasMix) {
        paths.append(straight({n, yA}, {W - n, yA}));
        paths.append(straight({n, yB}, {W - n, yB}));
        return paths;
    }
    if (hasSplit) {
        if (g.splitAddress == kEndOfRowA) {
            // Chain B after chain A: one path along row A, down and back along row B.
            paths.append(Route({n, yA})
                             .to({S + c, yA})
                             .down(h / 2 - 2)
                             .turn(0, 10, -10, 10)
                             .left(W - w - 2 * n - 10)
                             .turn(-10, 0, -10, 10)
                             .down(h / 2 - 11.5)
                             .turn(0, 10, 10, 10)
                             .right(W - n - c - 10)
                             .path());
        } else if (g.splitAddress > 0) {
            paths.append(straight({n, yA}, {W - n, yA}));
            // The branch leaves row A under the split, runs back left between the rows and then
            // drops to row B. Moving left by S - n cancels S, so the drop is at x = n + c - 20
            // wherever the split stands: n = 10, w = 60, S = 200 gives 230, 220, 30, 20.
            paths.append(Route({S + c, yA})
                             .down(h / 2 - 2)
                             .turn(0, 10, -10, 10)
                             .left(S - n)
                             .turn(-10, 0, -10, 10)
                             .down(h / 2 - 11.5)
                             .turn(0, 10, 10, 10)
                             .right(hasMix ? M - c - 20 : W - 2 * n)
                             .path());
        } else {
            paths.append(straight({n, yA}, {W - n, yA}));
            // With a mix this branch stops right after its corner, at x = S + c + 10, which is
            // where the mix branch below ends.
            paths.append(
                Route({S + c, yA}).down(h + 6).turn(0, 10, 10, 10).right(hasMix ? 0 : W - 2 * n - S).path());
        }
    }
    if (hasMix) {
        // The mix branch is drawn backwards, from row A to this point on row B; without a split it
        // runs to the left edge, x = 0.
        const QPointF end(hasSplit ? S + c + 10 : 0, yB);
        paths.append(straight({n, yA}, {W - n, yA}));
        if (g.mixAddress == kEndOfRowA) {
            paths.append(Route({M + c, yA}).down(h + 6).turn(0, 10, -10, 10).to(end).path());
        } else {
            // Mirror of the split's detour: M cancels, so the drop is at x = W - n - c + 20. With
            // W = 500, n = 10, w = 60, M = 200 the x values are 230, 240, 470, 480. The closing
            // to(end) is absolute and lands on row B whatever the relative moves add up to.
            paths.append(Route({M + c, yA})
                             .down(h / 2 - 2)
                             .turn(0, 10, 10, 10)
                             .right(W - M - n - w)
                             .turn(10, 0, 10, 10)
                             .down(h / 2 - 11.5)
                             .turn(0, 10, -10, 10)
                             .to(end)
                             .path());
        }
    }
    return paths;
}

QList<QPointF> chainLinePoints(const ChainLinePath& path)
{
    // Control points are left out, so a turn contributes just its end; the starting move counts as
    // a point.
    QList<QPointF> points;
    points.reserve(path.size());
    for (const auto& step : path)
        points.append(step.to);
    return points;
}

QPainterPath toPainterPath(const ChainLinePath& path)
{
    QPainterPath out;
    for (const auto& step : path) {
        switch (step.kind) {
        case ChainLineStep::Kind::move: out.moveTo(step.to); break;
        case ChainLineStep::Kind::line: out.lineTo(step.to); break;
        // Only turns carry a meaningful control point; Route leaves it at the default for moves
        // and lines.
        case ChainLineStep::Kind::turn: out.quadTo(step.control, step.to); break;
        }
    }
    return out;
}

QColor chainLineColour(bool editable) { return QColor::fromRgba(editable ? 0xFF4D412Cu : 0xFF343538u); }
