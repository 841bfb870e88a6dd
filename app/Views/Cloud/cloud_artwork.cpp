#include "Views/Cloud/cloud_artwork.h"

#include "res/VXArtwork.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <QPainterPath>

#include <cmath>

namespace {

// On a 24-unit grid, scaled to the rectangle asked for.
void onGrid(QPainter& p, const QRectF& r)
{
    const double side = std::min(r.width(), r.height());
    p.translate(r.center().x() - side / 2, r.center().y() - side / 2);
    p.scale(side / 24.0, side / 24.0);
    p.setRenderHint(QPainter::Antialiasing);
}

const QColor kInk(0xFFFAFAFAu);

QPen line(double width = 1.8)
{
    return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

using Drawing = void (*)(QPainter&);

void draw(QPainter& p, const QRectF& r, Drawing drawing)
{
    p.save();
    onGrid(p, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(line());
    drawing(p);
    p.restore();
}

void presets(QPainter& p)
{
    // Three sliders of a patch.
    for (int i = 0; i < 3; ++i) {
        const double x = 6 + i * 6;
        p.drawLine(QPointF(x, 4), QPointF(x, 20));
        const double knob = i == 1 ? 8 : (i == 0 ? 14 : 11);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(x, knob), 2.2, 2.2);
        p.setBrush(Qt::NoBrush);
    }
}

void tones(QPainter& p)
{
    // A sound wave.
    QPainterPath wave;
    wave.moveTo(2.5, 12);
    for (int i = 0; i <= 38; ++i) {
        const double x = 2.5 + i * 0.5;
        const double envelope = std::sin(i / 38.0 * M_PI);
        wave.lineTo(x, 12 - 7.5 * envelope * std::sin(i * 0.62));
    }
    p.drawPath(wave);
}

void enter(QPainter& p) { p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)})); }

void share(QPainter& p)
{
    p.drawEllipse(QPointF(17.5, 6), 2.6, 2.6);
    p.drawEllipse(QPointF(6.5, 12), 2.6, 2.6);
    p.drawEllipse(QPointF(17.5, 18), 2.6, 2.6);
    p.drawLine(QPointF(8.8, 10.8), QPointF(15.2, 7.2));
    p.drawLine(QPointF(8.8, 13.2), QPointF(15.2, 16.8));
}

QPainterPath thumb()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(3, 10, 4, 10), 1, 1);
    path.moveTo(7, 11);
    path.lineTo(11, 4);
    path.cubicTo(13, 3.5, 14, 5, 13.5, 7);
    path.lineTo(12.8, 10);
    path.lineTo(19, 10);
    path.cubicTo(20.5, 10, 21.3, 11.4, 20.8, 12.8);
    path.lineTo(18.6, 19);
    path.cubicTo(18.2, 19.7, 17.6, 20, 16.8, 20);
    path.lineTo(7, 20);
    return path;
}

void like(QPainter& p) { p.drawPath(thumb()); }

void liked(QPainter& p)
{
    p.setBrush(kInk);
    p.drawPath(thumb());
}

void comment(QPainter& p)
{
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(3, 4, 18, 13), 3, 3);
    p.drawPath(bubble);
    p.drawPolyline(QPolygonF({QPointF(8, 17), QPointF(8, 21), QPointF(12.5, 17)}));
}

void downloadsCount(QPainter& p)
{
    p.drawLine(QPointF(12, 3.5), QPointF(12, 15));
    p.drawPolyline(QPolygonF({QPointF(7, 10.5), QPointF(12, 15.5), QPointF(17, 10.5)}));
    p.drawLine(QPointF(4, 20), QPointF(20, 20));
}

void folder(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    QPainterPath path;
    path.moveTo(2.5, 6);
    path.quadTo(2.5, 4.5, 4, 4.5);
    path.lineTo(9.5, 4.5);
    path.lineTo(11.5, 6.8);
    path.lineTo(20, 6.8);
    path.quadTo(21.5, 6.8, 21.5, 8.3);
    path.lineTo(21.5, 18.5);
    path.quadTo(21.5, 20, 20, 20);
    path.lineTo(4, 20);
    path.quadTo(2.5, 20, 2.5, 18.5);
    path.closeSubpath();
    p.drawPath(path);
}

void documentOutline(QPainter& p)
{
    p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(14.5, 3), QPointF(19, 7.5), QPointF(19, 21), QPointF(5, 21)}));
}

void presetFile(QPainter& p)
{
    documentOutline(p);
    p.drawLine(QPointF(9, 11), QPointF(9, 17.5));
    p.drawLine(QPointF(15, 11), QPointF(15, 17.5));
    p.setBrush(kInk);
    p.drawEllipse(QPointF(9, 13.5), 1.6, 1.6);
    p.drawEllipse(QPointF(15, 15.5), 1.6, 1.6);
}

void cloneFile(QPainter& p)
{
    documentOutline(p);
    QPainterPath wave;
    wave.moveTo(7.5, 14);
    for (int i = 0; i <= 18; ++i)
        wave.lineTo(7.5 + i * 0.5, 14 - 3 * std::sin(i * 0.7));
    p.drawPath(wave);
}

void catchFile(QPainter& p)
{
    documentOutline(p);
    p.drawEllipse(QPointF(12, 14), 3.6, 3.6);
    p.drawLine(QPointF(12, 10.4), QPointF(12, 8.2));
}

void more(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(5.5 + i * 6.5, 12), 1.9, 1.9);
}

void importIcon(QPainter& p)
{
    p.drawLine(QPointF(12, 3.5), QPointF(12, 14.5));
    p.drawPolyline(QPolygonF({QPointF(7.5, 10), QPointF(12, 14.5), QPointF(16.5, 10)}));
    p.drawPolyline(QPolygonF({QPointF(4, 14), QPointF(4, 20), QPointF(20, 20), QPointF(20, 14)}));
}

void deleteIcon(QPainter& p)
{
    p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
    p.drawPolyline(QPolygonF({QPointF(9, 6.5), QPointF(9.8, 3.8), QPointF(14.2, 3.8), QPointF(15, 6.5)}));
    p.drawPolygon(QPolygonF({QPointF(6, 6.5), QPointF(7.2, 20.5), QPointF(16.8, 20.5), QPointF(18, 6.5)}));
    p.drawLine(QPointF(10.3, 10), QPointF(10.5, 17));
    p.drawLine(QPointF(13.7, 10), QPointF(13.5, 17));
}

void listen(QPainter& p)
{
    // Headphones: try the patch.
    QPainterPath band;
    band.moveTo(4.5, 15);
    band.lineTo(4.5, 12);
    band.arcTo(QRectF(4.5, 4.5, 15, 15), 180, -180);
    band.lineTo(19.5, 15);
    p.drawPath(band);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(3.5, 13.5, 4, 7), 1.4, 1.4);
    p.drawRoundedRect(QRectF(16.5, 13.5, 4, 7), 1.4, 1.4);
}

void stopListen(QPainter& p)
{
    // A ring with a stop square: the patch is heard now.
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(8.5, 8.5, 7, 7), 1.2, 1.2);
}

void drawIfMissing(const QString& path, Drawing drawing)
{
    if (VXArtwork::kind(path) == VXArtwork::Kind::Placeholder)
        VXArtwork::registerPainter(path, [drawing](QPainter& p, const QRectF& r) { draw(p, r, drawing); });
}

} // namespace

void vxEnsureCloudArtwork()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    using namespace VXCloudArtwork;
    drawIfMissing(kPresets, presets);
    drawIfMissing(kTones, tones);
    drawIfMissing(kEnter, enter);
    drawIfMissing(kShare, share);
    drawIfMissing(kLike, like);
    drawIfMissing(kLiked, liked);
    drawIfMissing(kComment, comment);
    drawIfMissing(kDownloadsCount, downloadsCount);
    drawIfMissing(kFolder, folder);
    drawIfMissing(kPresetFile, presetFile);
    drawIfMissing(kCloneFile, cloneFile);
    drawIfMissing(kCatchFile, catchFile);
    drawIfMissing(kMore, more);
    drawIfMissing(kImport, importIcon);
    drawIfMissing(kDelete, deleteIcon);
    drawIfMissing(kListen, listen);
    drawIfMissing(kStopListen, stopListen);
}

QWidget* vxCloudRule(QWidget* parent, const QColor& colour)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, colour);
    line->setPalette(pal);
    return line;
}
