/*
 * Draws the account pictures as vector shapes and registers them under their asset names. Each
 * paint function saves the painter, maps a 24 x 24 grid onto the target rectangle with onGrid(),
 * draws in grid units and restores the painter, so a picture has one set of coordinates for every
 * size. vxEnsureUserArtwork() hands these functions to VXArtwork once, and views then paint them
 * by name.
 */
#include "Views/User/user_artwork.h"

#include "res/VXArtwork.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The drawings are made on a 24-unit grid and scaled to the rectangle asked for.
void onGrid(QPainter& p, const QRectF& r)
{
    // The grid stays square and centred: a 48 x 24 rectangle gives side 24, scale 1 and an origin
    // 12 to the right. The translation must come before the scale, because its offsets are in the
    // caller's units. Callers save the painter first, as the transform stays changed.
    const double side = std::min(r.width(), r.height());
    p.translate(r.center().x() - side / 2, r.center().y() - side / 2);
    p.scale(side / 24.0, side / 24.0);
    p.setRenderHint(QPainter::Antialiasing);
}

QPen line(const QColor& colour, double width = 1.8)
{
    // The width is in grid units and scales with the drawing: 1.8 becomes 3.6 on a 48-unit side.
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A person's head and shoulders inside a ring: the sign-in picture of the app bar.
void paintSignIn(QPainter& p, const QRectF& r)
{
    p.save();
    onGrid(p, r);
    const QColor ring(0xFF8A8A8Au);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF2E2F33u));
    p.drawEllipse(QPointF(12, 12), 11.4, 11.4);
    p.setPen(line(ring, 1.2));
    p.setBrush(Qt::NoBrush);
    // Radius 11.4 plus half the 1.2 pen reaches 12, exactly the edge of the grid.
    p.drawEllipse(QPointF(12, 12), 11.4, 11.4);
    QPainterPath clip;
    clip.addEllipse(QPointF(12, 12), 10.8, 10.8);
    // The clip radius 10.8 is the ring's inner edge (11.4 - 0.6). The shoulders' ellipse runs down
    // to y = 28, below the grid, and is cut off here so that it does not cover the ring.
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFFD8D8D8u));
    p.drawEllipse(QPointF(12, 9.4), 4.2, 4.2);
    p.drawEllipse(QRectF(4.2, 15.0, 15.6, 13.0));
    p.restore();
}

void paintClose(QPainter& p, const QRectF& r)
{
    p.save();
    onGrid(p, r);
    p.setPen(line(QColor(0xFF8E8E8Eu), 1.8));
    p.drawLine(QPointF(7, 7), QPointF(17, 17));
    p.drawLine(QPointF(17, 7), QPointF(7, 17));
    p.restore();
}

void paintEye(QPainter& p, const QRectF& r, bool crossed)
{
    p.save();
    onGrid(p, r);
    const QColor colour(0xFF999999u);
    p.setPen(line(colour, 1.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath lid;
    lid.moveTo(2.5, 12);
    // A quadratic curve goes halfway to its control point, so the lid peaks at y = 7.25 and its
    // mirror bottoms at 16.75; the iris, from 8.7 to 15.3, fits between.
    lid.quadTo(12, 2.5, 21.5, 12);
    lid.quadTo(12, 21.5, 2.5, 12);
    p.drawPath(lid);
    p.drawEllipse(QPointF(12, 12), 3.3, 3.3);
    if (crossed)
        p.drawLine(QPointF(4.5, 19.5), QPointF(19.5, 4.5));
    p.restore();
}

// Menu icons, in the menu's light grey.
const QColor kIcon(0xFFFAFAFAu);

void paintDownloads(QPainter& p, const QRectF& r)
{
    p.save();
    onGrid(p, r);
    p.setPen(line(kIcon));
    p.drawLine(QPointF(12, 3.5), QPointF(12, 15));
    p.drawPolyline(QPolygonF({QPointF(7, 10.5), QPointF(12, 15.5), QPointF(17, 10.5)}));
    p.drawPolyline(QPolygonF({QPointF(4, 15.5), QPointF(4, 20), QPointF(20, 20), QPointF(20, 15.5)}));
    p.restore();
}

void paintMyUploads(QPainter& p, const QRectF& r)
{
    p.save();
    onGrid(p, r);
    p.setPen(line(kIcon));
    p.drawLine(QPointF(12, 16), QPointF(12, 4.5));
    p.drawPolyline(QPolygonF({QPointF(7, 9.5), QPointF(12, 4.5), QPointF(17, 9.5)}));
    p.drawPolyline(QPolygonF({QPointF(4, 15.5), QPointF(4, 20), QPointF(20, 20), QPointF(20, 15.5)}));
    p.restore();
}

void paintMyFavorites(QPainter& p, const QRectF& r)
{
    p.save();
    onGrid(p, r);
    p.setPen(line(kIcon));
    QPainterPath heart;
    // From the bottom tip up the left side to the notch at (12, 7.6), then down the right side
    // with the x values mirrored about 12 (3.5 becomes 20.5). The brush is the caller's, so the
    // heart is an outline when the painter comes without one.
    heart.moveTo(12, 20);
    heart.cubicTo(4, 14.5, 2.5, 10.5, 3.5, 7.5);
    heart.cubicTo(4.8, 3.8, 10, 3.5, 12, 7.6);
    heart.cubicTo(14, 3.5, 19.2, 3.8, 20.5, 7.5);
    heart.cubicTo(21.5, 10.5, 20, 14.5, 12, 20);
    p.drawPath(heart);
    p.restore();
}

void paintMySubscription(QPainter& p, const QRectF& r)
{
    p.save();
    onGrid(p, r);
    p.setPen(line(kIcon));
    QPainterPath bell;
    bell.moveTo(5, 17);
    bell.lineTo(19, 17);
    bell.lineTo(17.5, 14.5);
    bell.lineTo(17.5, 10.5);
    bell.cubicTo(17.5, 6.8, 15, 4.5, 12, 4.5);
    bell.cubicTo(9, 4.5, 6.5, 6.8, 6.5, 10.5);
    bell.lineTo(6.5, 14.5);
    bell.closeSubpath();
    p.drawPath(bell);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: starting at 180
    // and sweeping 180 draws the lower half, the clapper under the bell.
    p.drawArc(QRectF(9.8, 17.8, 4.4, 3.6), 180 * 16, 180 * 16);
    p.drawLine(QPointF(12, 2.8), QPointF(12, 4.5));
    p.restore();
}

void drawIfMissing(const QString& path, VXArtwork::Painter painter)
{
    // Only a name that still resolves to the placeholder gets a drawing, so artwork registered
    // earlier keeps its place.
    if (VXArtwork::kind(path) == VXArtwork::Kind::Placeholder)
        VXArtwork::registerPainter(path, std::move(painter));
}

} // namespace

void vxEnsureUserArtwork()
{
    // Several views may call this; the flag makes later calls return at once. It is a plain bool
    // without a lock, so calls belong on one thread.
    static bool done = false;
    if (done)
        return;
    done = true;
    using namespace VXUserArtwork;
    drawIfMissing(kSignIn, paintSignIn);
    drawIfMissing(kClose, paintClose);
    drawIfMissing(kEyeOpen, [](QPainter& p, const QRectF& r) { paintEye(p, r, false); });
    drawIfMissing(kEyeClosed, [](QPainter& p, const QRectF& r) { paintEye(p, r, true); });
    drawIfMissing(kDownloads, paintDownloads);
    drawIfMissing(kMyUploads, paintMyUploads);
    drawIfMissing(kMyFavorites, paintMyFavorites);
    drawIfMissing(kMySubscription, paintMySubscription);
}
