// customShowMenu: a card of entries hung at an anchor in the window's overlay host, as the
// drop-down's list is. The card is exactly as wide as its widest entry, opens with its top-left
// corner at the anchor's top-left (or grows leftwards from the anchor's right end when the anchor
// is nearer the right edge), is pushed back inside the window, dims nothing, and closes on a tap
// outside it (nothing is reported), on Escape, or through its handle.
#pragma once

#include "Widgets/overlay/VXOverlayHost.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <optional>

class QAbstractScrollArea;
class QScrollArea;

// An anchor as distances from the overlay's left, top, right and bottom edges.
struct VXRelativeRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    static VXRelativeRect fromRect(const QRectF& rect, const QSizeF& overlay)
    {
        return {rect.left(), rect.top(), overlay.width() - rect.right(), overlay.height() - rect.bottom()};
    }
};

// Where a card of `card` size goes in a window of `window` size.
QPointF customMenuPosition(const QSizeF& window, const QSizeF& card, const VXRelativeRect& anchor,
                           bool rightToLeft = false);

// One entry of the card: a box at least `height` high holding the content, aligned to the start
// and centred vertically. It has no tap action of its own: the content handles input.
class CustomPopupMenuItem : public QWidget {
    Q_OBJECT
public:
    explicit CustomPopupMenuItem(QWidget* content, int height = 48, QWidget* parent = nullptr);
    QWidget* content() const { return _content; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _content;
    int _height;
};

// A 1-point separator entry.
class CustomPopupMenuDivider : public QWidget {
    Q_OBJECT
public:
    explicit CustomPopupMenuDivider(int height = 1, QColor colour = QColor(0x21, 0x22, 0x25), QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _colour;
};

// The layer's content: the whole window, the card placed in it. Taps outside the card close it.
class VXPopupMenuLayer : public QWidget {
    Q_OBJECT
public:
    VXPopupMenuLayer(QList<QWidget*> entries, const VXRelativeRect& anchor, QColor colour, std::optional<double> radius);

    void attach(const VXOverlayRef& handle) { _handle = handle; }
    QWidget* card() const { return _card; }
    QRect cardGeometry() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();

    VXRelativeRect _anchor;
    QColor _colour;
    double _radius;
    QWidget* _card;
    QScrollArea* _scroll;
    QList<QWidget*> _entries;
    std::weak_ptr<VXOverlayHandle> _handle;
    bool _pressedOutside = false;
};

// Shows the card over the window of `context` and returns its handle (closed when the card is).
VXOverlayRef customShowMenu(QWidget* context, QList<QWidget*> entries, const VXRelativeRect& position,
                            QColor colour, std::optional<double> radius = std::nullopt);

// The always-visible scroll bar of the app's popup lists (6 wide, rounded, 0xFF404040, its handle at
// least `minimumHandle` high; design points that follow the window).
void vxStylePopupScrollBar(QAbstractScrollArea* area, double minimumHandle = 20);
