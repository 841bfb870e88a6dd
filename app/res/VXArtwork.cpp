/*
 * Turns an asset path into a picture. Paths are first brought to one spelling, which serves as the
 * key for registered painters, resource lookup and the pixmap cache. paint() goes through
 * pixmap(), which on a cache miss tries a registered painter, then a built-in resource, then a
 * category tile, and last the placeholder; kind() must follow the same order to report what will
 * be drawn. The tables and the cache are shared by all callers and have no lock here, so drawing
 * and registering belong on the GUI thread.
 */
#include "res/VXArtwork.h"

#include "res/colors.h"
#include "res/font.h"
#include "res/vx_resources.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <memory>

namespace {

// Held inside a function so that the table exists on first use, even when a painter is registered
// during static initialisation. Keys are normalised paths; a lookup with a raw path can miss.
QHash<QString, VXArtwork::Painter>& painters()
{
    static QHash<QString, VXArtwork::Painter> table;
    return table;
}

// Keyed by resource path, not by asset path, so an SVG is parsed once however many sizes and tints
// are asked for.
QHash<QString, std::shared_ptr<QSvgRenderer>>& renderers()
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> table;
    return table;
}

// "assets/image/X/y.png", ":/assets/image/X/y.png" and "image/X/y.png" all name the same picture.
QString normalise(const QString& path)
{
    QString p = path;
    if (p.startsWith(QLatin1String(":/")))
        p.remove(0, 2);
    if (p.startsWith(QLatin1String("image/")))
        p.prepend(QLatin1String("assets/"));
    return p;
}

// A word of a tile's label: sizes and numbers ("4x12", "7") whole, other words cut to `letters`.
QString tileWord(const QString& word, int letters)
{
    // Punctuation is dropped and letters are raised before the cut: "4x12" gives "4X12" whole,
    // "Crunch" with a limit of 5 gives "CRUNC", and "-" gives an empty text that the caller has to
    // remove.
    QString kept;
    bool hasDigit = false;
    for (const QChar c : word) {
        if (c.isLetterOrNumber())
            kept += c.toUpper();
        hasDigit = hasDigit || c.isDigit();
    }
    return hasDigit ? kept : kept.left(letters);
}

} // namespace

QStringList VXArtwork::tileLabel(const QString& model)
{
    // Initials made the models of one family alike ("Amber Clean" and "Amber Crunch" both "AC"):
    // the first word leads, and the next word follows on a second line (up to seven letters), or
    // the next two, four letters each.
    const QStringList words = QString(model).replace(QLatin1Char('_'), QLatin1Char(' '))
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    if (!words.isEmpty())
        lines << tileWord(words.first(), 5);
    const QStringList next = words.mid(1, 2);
    QStringList rest;
    for (const QString& word : next) {
        // The limit depends on how many words follow, counted before empty ones are dropped:
        // "Amber_Crunch" gives "AMBER" and "CRUNCH", while "Amber Crunch Deluxe" gives "AMBER" and
        // "CRUN DELU".
        const QString w = tileWord(word, next.size() == 1 ? 7 : 4);
        if (!w.isEmpty())
            rest << w;
    }
    if (!rest.isEmpty())
        lines << rest.join(QLatin1Char(' '));
    // A first word made of punctuation alone left an empty line above; without this it would take
    // the place of the lead word on the tile.
    lines.removeAll(QString());
    return lines.isEmpty() ? QStringList{QStringLiteral("?")} : lines;
}

QString VXArtwork::resourceFor(const QString& assetPath)
{
    vxInitAppResources();
    const QString p = normalise(assetPath);
    QStringList candidates{QStringLiteral(":/") + p};
    // The SVG goes in front, so it wins when both exist: "image/A/b.png" tries
    // ":/assets/image/A/b.svg" and then ":/assets/image/A/b.png".
    if (p.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        candidates.prepend(QStringLiteral(":/") + p.chopped(4) + QStringLiteral(".svg"));
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile())
            return c;
    return {};
}

bool VXArtwork::parseEffectIcon(const QString& assetPath, QString* category, QString* model)
{
    // The anchors and the [^/]+ groups demand exactly one folder and one file name below
    // EffectIcons; a deeper path is no effect icon. Both outputs may be null, and they stay
    // untouched when nothing matches.
    static const QRegularExpression re(QStringLiteral("^assets/image/EffectIcons/([^/]+)/([^/]+)\\.png$"));
    const auto m = re.match(normalise(assetPath));
    if (!m.hasMatch())
        return false;
    if (category)
        *category = m.captured(1).replace(QLatin1Char('_'), QLatin1Char(' '));
    if (model)
        *model = m.captured(2).replace(QLatin1Char('_'), QLatin1Char(' '));
    return true;
}

VXArtwork::Kind VXArtwork::kind(const QString& assetPath)
{
    if (painters().contains(normalise(assetPath)) || !resourceFor(assetPath).isEmpty())
        return Kind::Drawing;
    if (parseEffectIcon(assetPath, nullptr, nullptr))
        return Kind::CategoryTile;
    return Kind::Placeholder;
}

void VXArtwork::registerPainter(const QString& assetPath, Painter painter)
{
    painters().insert(normalise(assetPath), std::move(painter));
    // The cache may still hold a resource picture, tile or placeholder drawn earlier under this
    // name. The clear empties the whole application's pixmap cache, so painters are best
    // registered before drawing starts.
    QPixmapCache::clear();
}

void VXArtwork::paintPlaceholder(QPainter& p, const QRectF& r)
{
    // Loud on purpose: a missing drawing must be seen in every screenshot.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(r, QColor(0x40, 0x00, 0x40));
    QPen pen(QColor(0xFF, 0x00, 0xFF), std::max<qreal>(1.0, std::min(r.width(), r.height()) / 16));
    pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    // A stroke is centred on its line, so half the pen width is taken off each side to keep it
    // inside r: a 64 by 64 area has a pen of 4 and an inset of 2.
    const QRectF inner = r.adjusted(pen.widthF() / 2, pen.widthF() / 2, -pen.widthF() / 2, -pen.widthF() / 2);
    p.drawRect(inner);
    pen.setStyle(Qt::SolidLine);
    p.setPen(pen);
    p.drawLine(inner.topLeft(), inner.bottomRight());
    p.drawLine(inner.topRight(), inner.bottomLeft());
    p.restore();
}

void VXArtwork::paintCategoryTile(QPainter& p, const QRectF& r, const QString& category, const QString& model)
{
    const QList<QColor> colours = getProgressColor(category);
    // value() tolerates a short list where at() would not; with a single colour, the band and
    // second line below fall back to this one.
    const QColor main = colours.value(0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = std::min(r.width(), r.height()) * 0.14;
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0x26, 0x27, 0x2B));
    g.setColorAt(1, QColor(0x15, 0x16, 0x18));
    QPainterPath path;
    path.addRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
    p.fillPath(path, g);
    p.setPen(QPen(main, std::max<qreal>(1.0, r.width() / 25)));
    p.drawPath(path);
    // A band in the category colour along the bottom edge.
    const QRectF band(r.left() + r.width() * 0.2, r.bottom() - r.height() * 0.16, r.width() * 0.6,
                      std::max<qreal>(1.5, r.height() * 0.05));
    p.fillRect(band, colours.value(1, main));
    // The label above the band: the lead word large, the rest smaller, each shrunk to fit.
    const QStringList lines = tileLabel(model);
    // On a 100 by 100 tile the label area is 80 wide and ends at 80, just above the band, which
    // starts at 84.
    const QRectF text = r.adjusted(r.width() * 0.1, r.height() * 0.1, -r.width() * 0.1, -r.height() * 0.2);
    const auto fitted = [&](const QString& line, qreal px) {
        QFont f = VXFonts::pixelFont(std::max<qreal>(6, px), 700);
        const qreal wide = QFontMetricsF(f).horizontalAdvance(line);
        if (wide > text.width())
            f = VXFonts::pixelFont(std::max<qreal>(5, px * text.width() / wide), 700);
        return f;
    };
    p.setPen(main);
    if (lines.size() == 1) {
        p.setFont(fitted(lines.first(), r.height() * 0.3));
        p.drawText(text, Qt::AlignCenter, lines.first());
    } else {
        const QRectF top(text.left(), text.top(), text.width(), text.height() * 0.55);
        const QRectF bottom(text.left(), top.bottom(), text.width(), text.height() * 0.45);
        p.setFont(fitted(lines.at(0), r.height() * 0.26));
        p.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, lines.at(0));
        p.setPen(colours.value(1, main).lighter(130));
        p.setFont(fitted(lines.at(1), r.height() * 0.17));
        p.drawText(bottom, Qt::AlignHCenter | Qt::AlignTop, lines.at(1));
    }
    p.restore();
}

void VXArtwork::paint(QPainter& painter, const QRectF& rect, const QString& assetPath, std::optional<QColor> tint)
{
    // A rectangle that rounds to nothing still asks for one pixel, since a QImage of zero size
    // cannot be painted on.
    const QSize px = rect.size().toSize().expandedTo(QSize(1, 1));
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(rect, pixmap(assetPath, px, tint, dpr), QRectF());
}

QPixmap VXArtwork::pixmap(const QString& assetPath, const QSize& size, std::optional<QColor> tint, qreal dpr)
{
    const QString path = normalise(assetPath);
    // The picture is drawn at device resolution, so 24 by 24 at a ratio of 1.5 becomes 36 by 36
    // pixels. Registered painters get that larger rectangle and should size their strokes from it.
    const QSize device = (QSizeF(size) * dpr).toSize().expandedTo(QSize(1, 1));
    const QString cacheKey = QStringLiteral("vxart|%1|%2x%3|%4")
                                 .arg(path)
                                 .arg(device.width())
                                 .arg(device.height())
                                 .arg(tint ? QString::number(tint->rgba(), 16) : QStringLiteral("-"));
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached))
        return cached;

    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The enclosing block ends the painter before the image is converted to a pixmap.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF r(QPointF(0, 0), QSizeF(device));
        QString category, model;
        bool placeholder = false;
        if (auto it = painters().constFind(path); it != painters().constEnd()) {
            (*it)(p, r);
        } else if (const QString res = resourceFor(path); !res.isEmpty()) {
            if (res.endsWith(QLatin1String(".svg"))) {
                auto& renderer = renderers()[res];
                if (!renderer)
                    renderer = std::make_shared<QSvgRenderer>(res);
                renderer->render(&p, r);
            } else {
                p.drawImage(r, QImage(res));
            }
        } else if (parseEffectIcon(path, &category, &model)) {
            paintCategoryTile(p, r, category, model);
        } else {
            paintPlaceholder(p, r);
            placeholder = true; // stays marked even where a tint was asked for
        }
        if (tint && !placeholder) {
            // SourceIn keeps the alpha already drawn and replaces the colour, so this has to come
            // after the drawing. A half-transparent edge stays half transparent.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(r, *tint);
        }
    }
    QPixmap out = QPixmap::fromImage(image);
    out.setDevicePixelRatio(dpr);
    QPixmapCache::insert(cacheKey, out);
    return out;
}
