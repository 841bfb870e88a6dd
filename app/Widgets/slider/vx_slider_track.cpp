/*
 * Maps pointer positions to values and values to pixels for one track, and paints it. trackRect()
 * is the shared geometry: valueAt() and thumbCentre() both work inside it and undo each other,
 * apart from clamping and the division grid, so a changed inset moves hit mapping and drawing
 * together. A press or drag runs through moveTo(), which hands the wanted value to onChanged and
 * leaves _value alone. The picture follows once the owner calls setValue(), so a report the owner
 * ignores leaves the thumb where it was.
 */
#include "Widgets/slider/vx_slider_track.h"

#include "res/font.h"
#include "vx_components_package/vx_size.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

VXSliderTrack::VXSliderTrack(Shape shape, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), _shape(shape), _orientation(orientation)
{
    // paintEvent() fills just the track's own shapes, so Qt has to draw what lies behind the
    // widget first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void VXSliderTrack::setRange(double min, double max)
{
    // _value is not clamped to the new range: value() may lie outside it, while fraction() still
    // pins the drawing to an end.
    _min = min;
    _max = max;
    update();
}

void VXSliderTrack::setValue(double value)
{
    // Does not call onChanged, so an owner can set the value from inside its own callback without
    // a loop.
    _value = value;
    update();
}

void VXSliderTrack::setTrackHeight(double height)
{
    _trackHeight = height;
    update();
}

void VXSliderTrack::setColours(const QColor& active, const QColor& inactive)
{
    _active = active;
    _inactive = inactive;
    update();
}

void VXSliderTrack::setThumbRadius(double radius)
{
    _thumbRadius = radius;
    update();
}

void VXSliderTrack::setBubbleText(const QString& text)
{
    _bubble = text;
    update();
}

double VXSliderTrack::alongPx(double design) const
{
    // The scale functions swap with the orientation: a length along a vertical track scales with
    // sh, as does the thickness of a horizontal one.
    return _orientation == Qt::Horizontal ? VXSize::sw(design) : VXSize::sh(design);
}

double VXSliderTrack::acrossPx(double design) const
{
    return _orientation == Qt::Horizontal ? VXSize::sh(design) : VXSize::sw(design);
}

QRectF VXSliderTrack::trackRect() const
{
    // Along the slider: "length" runs left to right, or bottom to top when vertical.
    const double length = _orientation == Qt::Horizontal ? width() : height();
    const double across = _orientation == Qt::Horizontal ? height() : width();
    double inset;
    double thickness = acrossPx(_trackHeight);
    switch (_shape) {
    case Shape::Rounded: inset = alongPx(_trackHeight > 10 ? 4 : 2); break;
    case Shape::Band:
        // The cap (26 along the track) stays whole at both ends.
        inset = alongPx(13);
        // The band is drawn 3 design points thinner than _trackHeight; the clamp keeps a height
        // below 3 from giving a negative thickness.
        thickness = std::max(0.0, acrossPx(_trackHeight - 3));
        break;
    case Shape::Material:
    default: inset = VXSize::sr(_thumbRadius); break;
    }
    // A widget shorter than its two insets gets a track of length 0, which valueAt() and
    // paintEvent() have to cope with.
    const double l = std::max(0.0, length - 2 * inset);
    if (_orientation == Qt::Horizontal)
        return QRectF(inset, (across - thickness) / 2, l, thickness);
    return QRectF((across - thickness) / 2, inset, thickness, l);
}

double VXSliderTrack::fraction(double value) const
{
    // An empty or reversed range, or a NaN bound, gives 0 (the min end) instead of a division by
    // zero. Otherwise -50..50 with value 25 gives 75 / 100 = 0.75.
    if (!(_max > _min))
        return 0;
    return std::clamp((value - _min) / (_max - _min), 0.0, 1.0);
}

QPointF VXSliderTrack::thumbCentre(double value) const
{
    const QRectF r = trackRect();
    const double f = fraction(value);
    if (_orientation == Qt::Horizontal)
        return {r.left() + f * r.width(), r.center().y()};
    // Widget y grows downwards, so a vertical track measures from the bottom to have min there;
    // valueAt() mirrors this.
    return {r.center().x(), r.bottom() - f * r.height()};
}

double VXSliderTrack::valueAt(QPointF position) const
{
    const QRectF r = trackRect();
    double f;
    if (_orientation == Qt::Horizontal)
        f = r.width() > 0 ? (position.x() - r.left()) / r.width() : 0;
    else
        f = r.height() > 0 ? (r.bottom() - position.y()) / r.height() : 0;
    // The clamp lets a drag run past the ends and still give exactly min or max. With 4 divisions,
    // 0.6 becomes round(2.4) / 4 = 0.5, so a range of 0..100 yields 50.
    f = std::clamp(f, 0.0, 1.0);
    if (_divisions > 0)
        f = std::round(f * _divisions) / _divisions;
    return _min + f * (_max - _min);
}

void VXSliderTrack::moveTo(QPointF position)
{
    if (!_interactive)
        return;
    const double v = valueAt(position);
    // Compared with the value the owner last set, not the last one reported. An owner that stores
    // 30 for a reported 29.4 is therefore called again on the next move, even if the pointer still
    // asks for 29.4.
    if (v != _value && onChanged)
        onChanged(v);
}

void VXSliderTrack::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // A track that is not interactive never enters a drag, so later moves are dropped, but onTouch
    // below still runs.
    _dragging = _interactive;
    // The touch is announced before the first value, so the owner knows a press has begun when
    // onChanged arrives.
    if (onTouch)
        onTouch(true);
    moveTo(event->position());
    // Repaints even when the value did not change, because the Material halo and bubble depend on
    // _dragging.
    update();
}

void VXSliderTrack::mouseMoveEvent(QMouseEvent* event)
{
    if (_dragging)
        moveTo(event->position());
}

void VXSliderTrack::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Cleared before the callback, so isDragging() is already false when the owner hears of the
    // release.
    _dragging = false;
    update();
    if (onTouch)
        onTouch(false);
}

namespace {

// A rectangle with only its outer end rounded (the band track's parts).
QPainterPath roundedAtOneEnd(const QRectF& r, double radius, bool roundTop)
{
    QPainterPath path;
    // Limited to half the shorter side so the two corners cannot cross when a part is nearly used
    // up: a part 17 wide and 4 high gets radius 2, not 8.5.
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (roundTop) {
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + radius);
        path.quadTo(r.left(), r.top(), r.left() + radius, r.top());
        path.lineTo(r.right() - radius, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
        path.lineTo(r.right(), r.bottom());
    } else {
        path.moveTo(r.left(), r.top());
        path.lineTo(r.left(), r.bottom() - radius);
        path.quadTo(r.left(), r.bottom(), r.left() + radius, r.bottom());
        path.lineTo(r.right() - radius, r.bottom());
        path.quadTo(r.right(), r.bottom(), r.right(), r.bottom() - radius);
        path.lineTo(r.right(), r.top());
    }
    path.closeSubpath();
    return path;
}

} // namespace

void VXSliderTrack::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF r = trackRect();
    const QPointF thumb = thumbCentre(_value);
    switch (_shape) {
    case Shape::Rounded: {
        if (_trackHeight <= 0)
            return;
        const double radius = VXSize::sr(_trackHeight > 10 ? 4 : 2);
        const double over = acrossPx(1);
        // The active part stands out by 1 design point above and below, and is painted after the
        // inactive one.
        const QRectF active(r.left(), r.top() - over, thumb.x() - r.left(), r.height() + 2 * over);
        const QRectF inactive(thumb.x(), r.top(), r.right() - thumb.x(), r.height());
        p.setBrush(_inactive);
        if (inactive.width() > 0)
            p.drawRoundedRect(inactive, radius, radius);
        p.setBrush(_active);
        if (active.width() > 0)
            p.drawRoundedRect(active, radius, radius);
        break;
    }
    case Shape::Band: {
        // The track's width serves as its thickness here, so this shape needs a vertical track,
        // although the constructor defaults to horizontal.
        const double h = r.width();
        if (_trackHeight <= 0 || h <= 0)
            return;
        // Vertical: the active part from the bottom (min) up to the thumb, 1 wider on each side.
        const double over = acrossPx(1);
        const QRectF active(r.left() - over, thumb.y(), h + 2 * over, r.bottom() - thumb.y());
        const QRectF inactive(r.left(), r.top(), h, thumb.y() - r.top());
        p.setBrush(_active);
        if (active.height() > 0)
            p.drawPath(roundedAtOneEnd(active, (h + 2 * over) / 2, false));
        const QPainterPath rest = roundedAtOneEnd(inactive, h / 2, true);
        if (inactive.height() > 0) {
            p.setBrush(_inactive);
            p.drawPath(rest);
            // The outline is a second pass without a brush. The pen must go back to none
            // afterwards, or the cap's layers would be outlined too.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(0x21, 0x21, 0x21), VXSize::sr(1)));
            p.drawPath(rest);
            p.setPen(Qt::NoPen);
        }
        // The thumb: a cap 20 wide and 26 high, an inner face and a cyan mark.
        const struct {
            double along, across;
            QColor colour;
        } layers[] = {{26, 20, QColor(0x16, 0x16, 0x18)}, {20, 14, QColor(0x31, 0x31, 0x31)},
                      {10, 2, QColor(0x53, 0xDF, 0xDB)}};
        // Painted from largest to smallest, each centred on the thumb, so the order of the array
        // matters. The cap comes last and covers the flat joint between the two parts.
        for (const auto& l : layers) {
            p.setBrush(l.colour);
            const double a = alongPx(l.along), c = acrossPx(l.across);
            p.drawRoundedRect(QRectF(thumb.x() - c / 2, thumb.y() - a / 2, c, a), VXSize::sr(4), VXSize::sr(4));
        }
        break;
    }
    case Shape::Material: {
        const double t = acrossPx(_trackHeight);
        const double over = acrossPx(1);
        const double radius = VXSize::sr(_thumbRadius);
        p.setBrush(_inactive);
        p.drawRoundedRect(QRectF(thumb.x(), r.top(), r.right() - thumb.x(), t), t / 2, t / 2);
        p.setBrush(_active);
        p.drawRoundedRect(QRectF(r.left(), r.top() - over, thumb.x() - r.left(), t + 2 * over), (t + 2 * over) / 2,
                          (t + 2 * over) / 2);
        if (_dragging) {
            p.setBrush(QColor(255, 255, 255, 40));
            // The track is inset by one thumb radius, so at either end the halo is cut off by the
            // widget's edge: radius 10 gives a halo of 16, of which 6 are lost.
            p.drawEllipse(thumb, radius * 1.6, radius * 1.6);
        }
        // While dragging, the thumb carries the value (there is no room for a bubble above it).
        const bool bubble = _dragging && !_bubble.isEmpty();
        p.setBrush(bubble ? QColor(0x61, 0x61, 0x61) : QColor(Qt::white));
        p.drawEllipse(thumb, radius, radius);
        if (bubble) {
            p.setPen(Qt::white);
            p.setFont(VXFonts::pixelFont(std::max(VXSize::sp(10), radius * 0.9)));
            // The text box is 3 radii wide against a thumb of 2, so a longer value may run past
            // the disc.
            p.drawText(QRectF(thumb.x() - radius * 1.5, thumb.y() - radius, radius * 3, radius * 2), Qt::AlignCenter,
                       _bubble);
        }
        break;
    }
    }
}
