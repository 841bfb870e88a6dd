// The chain area of the editor page: two rows of six slots with their category icons and on/off
// buttons, the split and mix nodes inside row A, the input and output nodes at the row ends and
// the signal lines behind them. It draws the elements of the chain state and turns taps into its
// operations; it never keeps patch data of its own. It repaints when the chain state changes and
// when the current patch selects another slot or scene; the rows are the chain state's to derive.
#pragma once

#include "Views/Editor/effect_chain/effect_chain_controller.h"
#include "Views/Editor/effect_chain/effect_chain_lines.h"
#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "Widgets/overlay/VXOverlayHost.h"

#include <QRectF>
#include <QSize>
#include <QWidget>

#include <cmath>
#include <optional>

// The five sizes the page gives the chain area.
struct EffectChainSizes {
    QSize itemSize{70, 70};
    QSize splitNodeSize{16, 16};
    QSize mixNodeSize{16, 16};
    QSize operateNodeSize{46, 46};
    QSize addButtonSize{55, 62};
};

class QVariantAnimation;
class VXInteractions;
class VXModelPresetControl;

class EffectChainWidget : public QWidget {
    Q_OBJECT
public:
    using Sizes = EffectChainSizes;
    static constexpr int kRowGap = 20;
    static constexpr int kButton = 22;
    static constexpr int kButtonHovered = 24;
    static constexpr int kWaitingMs = 200;     // the waiting box opens (or the target slides) in this time
    static constexpr double kSlideUp = 0.3;    // of the item height, for an exchange
    static constexpr double kDraggedOpacity = 0.4;
    static constexpr double kWaitingOpacity = 0.5;

    // Draws and edits `chain`, follows `patch`'s selected slot and scene; the slot menu's prompts
    // and toasts go through `interactions`. `sizes` are design points; the chain area keeps them
    // scaled to the window.
    EffectChainWidget(EffectChainProvider& chain, const VXModelPresetControl& patch, VXInteractions& interactions,
                      Sizes sizes = {}, QWidget* parent = nullptr);

    EffectChainController& controller() { return *_controller; }

    // The sizes in window pixels.
    const Sizes& sizes() const { return _sizes; }
    // Room above row A for a row-A slot that slides up while a drop onto it waits; the rows
    // start this far down.
    int top() const { return int(std::ceil(kSlideUp * _sizes.itemSize.height())); }
    // Where element boxes lie now, a waiting drop's box and slide included (tests, and the
    // pointer's hit test).
    QRectF itemRect(const EffectItem& item) const;
    // Where the element stands without a waiting drop: the drop zones are measured from it.
    QRectF baseRect(const EffectItem& item) const;
    QRectF slotRect(int position) const;
    QRectF buttonRect(int position) const;
    QRectF nodeRect(const EffectItem& node) const;
    // The chain position whose on/off button is under the pointer, -1 none.
    int hoveredButton() const { return _hoverButton; }
    // How many times the chain area was asked to repaint (tests).
    int repaintRequests() const { return _repaints; }

    // The drag in progress (tests and screenshots): its source, the element it waits over and
    // that element's answer and zone.
    bool isDragging() const { return _drag.has_value(); }
    EffectItemRef dragTarget() const { return _drag ? _drag->target : nullptr; }
    DragAnswer dragAnswer() const { return _drag ? _drag->answer : DragAnswer::refuse; }
    WillAcceptState dragZone() const { return _drag ? _drag->zone : WillAcceptState::middle; }
    // 0..1: how far the waiting box has opened (or the target slid).
    double waitingProgress() const { return _waitingProgress; }
    // The slot menu on screen, or null.
    VXOverlayRef slotMenu() const { return _menu; }
    // The paths of the signal lines as they are painted now.
    QList<ChainLinePath> linePaths() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Hit {
        EffectItemRef item;
        bool onButton = false;
    };
    struct Press {
        Hit hit;
        QPointF at;
    };
    struct Drag {
        EffectItemRef source;
        QPointF grab;    // the pointer inside the source's box when the drag began
        QPointF pointer;
        EffectItemRef target; // the element entered last (a row element or an end node)
        bool targetIsEnd = false;
        DragAnswer answer = DragAnswer::refuse;
        WillAcceptState zone = WillAcceptState::middle;
    };
    enum class WaitingShape { none, box, slide };

    std::optional<Hit> hitTest(const QPointF& at) const;
    QList<QRectF> rowRects(int row, bool withWaiting) const;
    WaitingShape waitingShape() const;
    // The box before or after the waiting target, empty without one.
    QRectF waitingBox() const;
    void tap(const Hit& hit);
    bool canStartDrag(const Hit& hit) const;
    void startDrag(const Press& press);
    void moveDrag(const QPointF& at);
    void finishDrag(const QPointF& at);
    void restartWaiting();
    void openSlotMenu(const EffectItem& item, const QPoint& globalAt);
    void repaintChain();
    void paintSlotContent(QPainter& p, const QRectF& box, int position) const;
    void paintSlot(QPainter& p, const EffectItem& item, bool canEdit) const;
    void paintNode(QPainter& p, const EffectItem& item) const;
    void paintOperateNode(QPainter& p, const EffectItem& node, bool canEdit) const;
    void paintLines(QPainter& p, bool canEdit) const;
    void paintDragPreviews(QPainter& p) const;
    void paintNodePreview(QPainter& p, const QRectF& box) const;

    EffectChainProvider& _chain;
    const VXModelPresetControl& _patch;
    EffectChainController* _controller;
    Sizes _design;
    Sizes _sizes;
    int _hoverButton = -1;
    int _repaints = 0;
    std::optional<Press> _press;
    std::optional<Drag> _drag;
    QVariantAnimation* _waiting;
    double _waitingProgress = 0;
    VXOverlayRef _menu;
};
