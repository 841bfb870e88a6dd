// The right-click menu: ContextMenuArea wraps any content and, on a secondary click or a long
// press on it, opens a ContextMenu card at the pointer. The card lists the entries the builder
// makes, 170 wide; it opens at the estimated height (16 + 24 per entry not yet measured), measures
// each entry after its first layout and grows to fit, always inside the window. A tap outside
// closes it; an entry's action closes it through the menu (close()), never "the topmost" layer.
#pragma once

#include "Widgets/overlay/VXOverlayHost.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class ContextMenu;
class QVariantAnimation;

// Makes the entries of a menu; actions call menu.close().
using ContextMenuBuilder = std::function<QList<QWidget*>(ContextMenu& menu)>;

class ContextMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 170;
    static constexpr int kVerticalPadding = 8;
    static constexpr int kEstimatedEntryHeight = 24;
    static constexpr int kSlideMs = 75;

    ContextMenu(QPoint position, ContextMenuBuilder builder);

    void attach(const VXOverlayRef& handle) { _handle = handle; }
    void close();

    QRect cardGeometry() const;
    // Where the card is going (its geometry once the slide has ended).
    QRect targetGeometry() const { return _target; }
    QList<QWidget*> entries() const { return _entries; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout(bool animate);
    void measure();

    QPoint _position;
    QList<QWidget*> _entries;
    QHash<QWidget*, int> _heights; // measured entries
    QWidget* _card;
    QRect _target;
    QVariantAnimation* _slide = nullptr;
    std::weak_ptr<VXOverlayHandle> _handle;
    bool _pressedOutside = false;
    bool _measureQueued = false;
};

// Opens the menu at `position` (window coordinates of the window holding `context`).
VXOverlayRef showContextMenu(QPoint position, QWidget* context, ContextMenuBuilder builder);

class ContextMenuArea : public QWidget {
    Q_OBJECT
public:
    ContextMenuArea(QWidget* child, ContextMenuBuilder builder, int verticalPadding = 8, int width = 170,
                    QWidget* parent = nullptr);
    QWidget* child() const { return _child; }
    VXOverlayRef menu() const { return _menu; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(QPoint globalPosition);

    QWidget* _child;
    ContextMenuBuilder _builder;
    VXOverlayRef _menu;
};
