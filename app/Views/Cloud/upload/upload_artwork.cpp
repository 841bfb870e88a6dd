/*
 * Draws the upload forms' pictures in code and registers each painter with VXArtwork under its
 * asset name. Widgets then paint by that name and pass the target rectangle; most measures are
 * fractions of that rectangle, so a picture scales with its widget. Registration must come before
 * the first paint, which is why the row and button builders ask for it themselves.
 */
#include "Views/Cloud/upload/upload_artwork.h"

#include "Views/User/user_artwork.h"
#include "res/VXArtwork.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Qt's constructor from a 32-bit colour ignores the top alpha byte, so these are opaque; a
// translucent colour would need QColor::fromRgba().
const QColor kLine(0xFF8A8B8Eu);
const QColor kFill(0xFF232427u);

// `arm` is half a stroke's length, measured from the centre. The painter keeps the new pen
// afterwards.
void plus(QPainter& p, const QRectF& r, double arm, double width, const QColor& c)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
    const QPointF m = r.center();
    p.drawLine(QPointF(m.x() - arm, m.y()), QPointF(m.x() + arm, m.y()));
    p.drawLine(QPointF(m.x(), m.y() - arm), QPointF(m.x(), m.y() + arm));
}

// A browser window with a highlighted address line: where the help's link is copied from.
void browserSketch(QPainter& p, const QRectF& r, bool video)
{
    p.setRenderHint(QPainter::Antialiasing);
    // `s` is the width of the largest 1.6 : 1 window that fits. In a 560 x 200 area it is min(560,
    // 320) = 320, so the window is 320 x 200 and starts 120 from the left.
    const double s = std::min(r.width(), r.height() * 1.6);
    const QRectF box(r.center().x() - s / 2, r.center().y() - s / 3.2, s, s / 1.6);
    p.setPen(QPen(kLine, std::max(1.0, s / 200)));
    p.setBrush(kFill);
    p.drawRoundedRect(box, s / 40, s / 40);
    const QRectF bar(box.left() + s * 0.04, box.top() + s * 0.04, box.width() - s * 0.08, s * 0.07);
    p.setBrush(QColor(0xFF3A3B3Fu));
    p.setPen(QPen(QColor(0xFFF4B755u), std::max(1.0, s / 160)));
    p.drawRoundedRect(bar, s / 60, s / 60);
    // The stage fills what the address line leaves, with a gap of 0.05 s above and below. For s =
    // 320 the bar ends at 35.2 and the stage runs from 51.2 to 184 of 200.
    const QRectF stage(box.left() + s * 0.06, bar.bottom() + s * 0.05, box.width() - s * 0.12, box.bottom() - bar.bottom() - s * 0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF2C2D30u));
    p.drawRect(stage);
    p.setBrush(kLine);
    if (video) {
        QPainterPath play;
        const QPointF c = stage.center();
        // The triangle reaches 0.6 a to the left and a full a to the right, which puts its centre
        // of mass close to the stage's centre.
        const double a = stage.height() * 0.2;
        play.moveTo(c.x() - a * 0.6, c.y() - a);
        play.lineTo(c.x() + a, c.y());
        play.lineTo(c.x() - a * 0.6, c.y() + a);
        play.closeSubpath();
        p.drawPath(play);
    } else {
        // Bar heights swing between 0.2 and 0.8 of the stage. Twelve bars in steps of 1.7 widths
        // span 19.7 / 30 of the stage, so they run from 20 % to about 86 % of its width.
        for (int i = 0; i < 12; ++i) {
            const double h = stage.height() * (0.2 + 0.6 * std::abs(std::sin(i * 0.9)));
            const double w = stage.width() / 30;
            p.drawRect(QRectF(stage.left() + stage.width() * 0.2 + i * w * 1.7, stage.center().y() - h / 2, w, h));
        }
    }
}

} // namespace

void vxEnsureUploadArtwork()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The close buttons take their picture from VXUserArtwork, so a view that ensures this set has
    // that one too.
    vxEnsureUserArtwork();
    VXArtwork::registerPainter(VXUploadArtwork::kCoverAdd, [](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        const double pen = std::max(1.0, r.width() / 120);
        p.setPen(QPen(kLine, pen, Qt::DashLine));
        p.setBrush(kFill);
        // The rectangle is drawn in by one pen width so that the dashed edge isn't cut off at the
        // widget's border.
        p.drawRoundedRect(r.adjusted(pen, pen, -pen, -pen), r.height() / 14, r.height() / 14);
        plus(p, r, r.height() / 7, std::max(1.5, r.height() / 36), kLine);
    });
    VXArtwork::registerPainter(VXUploadArtwork::kRowAdd, [](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kLine, std::max(1.0, r.width() / 16)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        plus(p, r, r.width() / 4.5, std::max(1.0, r.width() / 12), kLine);
    });
    VXArtwork::registerPainter(VXUploadArtwork::kRowRemove, [](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kLine, std::max(1.0, r.width() / 16)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        // Length and thickness equal those of the add button's horizontal stroke, so the two
        // buttons look alike side by side.
        p.setPen(QPen(kLine, std::max(1.0, r.width() / 12), Qt::SolidLine, Qt::RoundCap));
        const QPointF m = r.center();
        p.drawLine(QPointF(m.x() - r.width() / 4.5, m.y()), QPointF(m.x() + r.width() / 4.5, m.y()));
    });
    VXArtwork::registerPainter(VXUploadArtwork::kAudio1, [](QPainter& p, const QRectF& r) { browserSketch(p, r, false); });
    VXArtwork::registerPainter(VXUploadArtwork::kAudio2, [](QPainter& p, const QRectF& r) { browserSketch(p, r, false); });
    VXArtwork::registerPainter(VXUploadArtwork::kVideo1, [](QPainter& p, const QRectF& r) { browserSketch(p, r, true); });
    VXArtwork::registerPainter(VXUploadArtwork::kVideo2, [](QPainter& p, const QRectF& r) { browserSketch(p, r, true); });
}
