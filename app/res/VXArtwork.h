// The one resolver of the app's artwork. Screens name pictures by their asset paths
// ("assets/image/Edit-Tool/edit_tool_btn_save.png"); the drawings are ours: SVGs written by
// tools/gen_artwork.py and built in as resources (the ".png" of a name is looked up as ".svg"
// too), or painters registered in code. A name with no drawing is painted as a marked placeholder
// so a missing picture is obvious on screen; a per-model effect icon
// ("assets/image/EffectIcons/<CATEGORY>/<model>.png") without a drawing becomes a tile in its
// category's colours with a short label of the model's name.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPainter;

class VXArtwork {
public:
    enum class Kind { Drawing, CategoryTile, Placeholder };
    using Painter = std::function<void(QPainter&, const QRectF&)>;

    // What a name resolves to.
    static Kind kind(const QString& assetPath);
    // The built-in resource that holds the drawing of a name, or empty.
    static QString resourceFor(const QString& assetPath);

    // The picture at a size in device-independent pixels. A tint recolours every painted pixel
    // (keeping its opacity), as icons tinted with the accent colour need.
    static QPixmap pixmap(const QString& assetPath, const QSize& size, std::optional<QColor> tint = std::nullopt,
                          qreal devicePixelRatio = 1.0);
    // Paints the picture into a rectangle of the painter.
    static void paint(QPainter& painter, const QRectF& rect, const QString& assetPath,
                      std::optional<QColor> tint = std::nullopt);

    // A drawing made in code for a name; it wins over a resource of the same name.
    static void registerPainter(const QString& assetPath, Painter painter);

    // The category name and model name of a per-model icon path, if it is one.
    static bool parseEffectIcon(const QString& assetPath, QString* category, QString* model);

    // The one or two lines a model's tile shows: the first word, then up to two more, shortened.
    // Models of one category never share one (the catalogue's tests hold it).
    static QStringList tileLabel(const QString& model);

    static void paintPlaceholder(QPainter& painter, const QRectF& rect);
    static void paintCategoryTile(QPainter& painter, const QRectF& rect, const QString& category,
                                  const QString& model);
};
