/*
 * Draws the knob, pointer, switch and cabinet pictures with QPainter and registers each drawing
 * under its asset path. vxEnsureControlArtwork matches the path against the known names and
 * prefixes; for the coloured families slugOf cuts out the category, categoryColour looks up its
 * colour, and a lambda keeps that colour for later painting. The paint functions hold no state:
 * they work from the rectangle they are given and wrap their changes in save and restore, so the
 * caller's painter comes back as it was.
 */
#include "Widgets/common/vx_control_artwork.h"

#include "res/VXArtwork.h"
#include "res/colors.h"
#include "vx_components_package/vx_size.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

const QString kPointerPrefix = QStringLiteral("assets/image/Module/edit_knob_pointer_");
const QString kPlainPointer = QStringLiteral("assets/image/Module/knob_pointer.png");
const QString kKnobBackground = QStringLiteral("assets/image/Module/knob_bg.png");
const QString kSwitchOnPrefix = QStringLiteral("assets/image/Switch/edit_btn_para_on_");
const QString kSwitchOff = QStringLiteral("assets/image/Switch/edit_btn_para_off.png");
const QString kCabinetPrefix = QStringLiteral("assets/image/Edit-ParaEdit/cab/");

// "fx_loop" of a path back to the category's name "FX LOOP".
QColor categoryColour(const QString& slug)
{
    QString name = slug.toUpper();
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    // When the lookup gives an empty list, the picture gets a light grey instead.
    return getProgressColor(name).value(0, QColor(0xCC, 0xCC, 0xCC));
}

// "assets/image/Switch/edit_btn_para_on_fx_loop.png" gives "fx_loop". The caller must have checked
// the prefix, since mid only counts characters.
QString slugOf(const QString& path, const QString& prefix)
{
    QString s = path.mid(prefix.size());
    if (s.endsWith(QLatin1String(".png")))
        s.chop(4);
    return s;
}

// The face: a dark knob with a soft rim, drawn into its square.
void paintKnobBackground(QPainter& p, const QRectF& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = r.center();
    const qreal radius = std::min(r.width(), r.height()) / 2;
    // The gradient's centre sits up and to the left of the knob's, so the light seems to fall from
    // there.
    QRadialGradient g(c - QPointF(radius * 0.25, radius * 0.35), radius * 1.3);
    g.setColorAt(0, QColor(0xFF3A3B40u));
    g.setColorAt(1, QColor(0xFF141517u));
    p.setPen(QPen(QColor(0xFF45464Cu), std::max<qreal>(1, radius / 20)));
    p.setBrush(g);
    // The pen straddles the outline, so the ellipse is drawn a little smaller to leave room for
    // the rim: a radius of 40 gives a pen 2 wide, 1 of it outside.
    p.drawEllipse(c, radius - VXSize::sr(1), radius - VXSize::sr(1));
    p.setPen(QPen(QColor(0xFF0B0B0Cu), VXSize::sr(1)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, radius * 0.78, radius * 0.78);
    p.restore();
}

// The pointer at rotation 0 points at the lowest value: 150 degrees anticlockwise from the top.
void paintPointer(QPainter& p, const QRectF& r, const QColor& colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = r.center();
    const qreal s = std::min(r.width(), r.height()) / 80.0; // drawn for an 80-point square
    const qreal angle = -150.0 * M_PI / 180.0;
    // With y growing downwards, -150 degrees gives about (-0.5, 0.87), which is down and to the
    // left.
    const QPointF dir(std::sin(angle), -std::cos(angle));
    QColor glow = colour;
    glow.setAlpha(70);
    // The wide translucent line goes first; the narrow solid one over it leaves a halo around the
    // pointer.
    p.setPen(QPen(glow, 7 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + dir * (13 * s), c + dir * (24 * s));
    p.setPen(QPen(colour, 3.2 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + dir * (13 * s), c + dir * (24 * s));
    p.restore();
}

// A pill switch: the category's colour with the thumb at the right when on, grey at the left
// when off.
void paintSwitch(QPainter& p, const QRectF& r, std::optional<QColor> on)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Half the width caps the height, so a narrow rectangle still leaves the thumb room to travel.
    // A 50 by 30 rectangle at scale 1 gives h = 21.6 and a thumb of 15.6, starting at x = 29.4
    // when on and at 5 when off.
    const qreal h = std::min(r.height() * 0.72, r.width() * 0.5);
    // The pictures are drawn at the window's scale: their fixed insets and lines scale too.
    const qreal two = VXSize::sr(2), three = VXSize::sr(3);
    const QRectF pill(r.left() + two, r.center().y() - h / 2, r.width() - 2 * two, h);
    QPainterPath path;
    path.addRoundedRect(pill, h / 2, h / 2);
    QColor fill = on ? *on : QColor(0xFF2E2F33u);
    if (on)
        fill.setAlpha(210);
    p.fillPath(path, fill);
    p.setPen(QPen(on ? on->lighter(115) : QColor(0xFF45464Cu), VXSize::sr(1)));
    p.drawPath(path);
    const qreal d = h - 2 * three;
    const qreal x = on ? pill.right() - three - d : pill.left() + three;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(0xFFF5F5F5u) : QColor(0xFF8E8E8Eu));
    p.drawEllipse(QRectF(x, pill.top() + three, d, d));
    p.restore();
}

// A cabinet: a dark box with a speaker cone.
void paintCabinet(QPainter& p, const QRectF& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal two = VXSize::sr(2);
    const QRectF box = r.adjusted(two, two, -two, -two);
    p.setPen(QPen(QColor(0xFF5A4A33u), VXSize::sr(1.5)));
    p.setBrush(QColor(0xFF1E1B17u));
    p.drawRoundedRect(box, VXSize::sr(4), VXSize::sr(4));
    const QPointF c = box.center();
    const qreal radius = std::min(box.width(), box.height()) * 0.36;
    p.setPen(QPen(QColor(0xFFF4B755u), VXSize::sr(1.5)));
    p.setBrush(QColor(0xFF2A2620u));
    p.drawEllipse(c, radius, radius);
    p.setBrush(QColor(0xFF4A4236u));
    p.drawEllipse(c, radius * 0.35, radius * 0.35);
    p.restore();
}

} // namespace

void vxEnsureControlArtwork(const QString& path)
{
    if (VXArtwork::kind(path) != VXArtwork::Kind::Placeholder)
        return;
    if (path == kKnobBackground) {
        VXArtwork::registerPainter(path, paintKnobBackground);
    } else if (path == kPlainPointer) {
        VXArtwork::registerPainter(path, [](QPainter& p, const QRectF& r) { paintPointer(p, r, QColor(0xFFCCCCCCu)); });
    } else if (path.startsWith(kPointerPrefix)) {
        // The colour is looked up once, here, and copied into the lambda, because the painter may
        // run long after this function has returned.
        const QColor colour = categoryColour(slugOf(path, kPointerPrefix));
        VXArtwork::registerPainter(path, [colour](QPainter& p, const QRectF& r) { paintPointer(p, r, colour); });
    } else if (path == kSwitchOff) {
        VXArtwork::registerPainter(path, [](QPainter& p, const QRectF& r) { paintSwitch(p, r, std::nullopt); });
    } else if (path.startsWith(kSwitchOnPrefix)) {
        const QColor colour = categoryColour(slugOf(path, kSwitchOnPrefix));
        VXArtwork::registerPainter(path, [colour](QPainter& p, const QRectF& r) { paintSwitch(p, r, colour); });
    } else if (path.startsWith(kCabinetPrefix)) {
        VXArtwork::registerPainter(path, paintCabinet);
    }
}
