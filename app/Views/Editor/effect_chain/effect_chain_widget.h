// The chain area of the editor page: two rows of six slots with their category icons and on/off
// buttons, the split and mix nodes inside row A, the input and output nodes at the row ends and
// the signal lines behind them. It draws the elements of EffectChainProvider and turns taps into
// its operations; it never keeps patch data of its own, and a refresh repaints in place.
#pragma once

#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "thirdTools/EventBus/global_event_bus.h"

#include <QRectF>
#include <QSize>
#include <QWidget>

#include <optional>

// The five sizes the page gives the chain area.
struct EffectChainSizes {
    QSize itemSize{70, 70};
    QSize splitNodeSize{16, 16};
    QSize mixNodeSize{16, 16};
    QSize operateNodeSize{46, 46};
    QSize addButtonSize{55, 62};
};

class EffectChainWidget : public QWidget {
    Q_OBJECT
public:
    using Sizes = EffectChainSizes;
    static constexpr int kRowGap = 20;
    static constexpr int kButton = 22;
    static constexpr int kButtonHovered = 24;

    explicit EffectChainWidget(Sizes sizes = {}, QWidget* parent = nullptr);

    const Sizes& sizes() const { return _sizes; }
    // Where element boxes lie (tests, and the pointer's hit test).
    QRectF itemRect(const EffectItem& item) const;
    QRectF slotRect(int position) const;
    QRectF buttonRect(int position) const;
    QRectF nodeRect(const EffectItem& node) const;
    // The chain position whose on/off button is under the pointer, -1 none.
    int hoveredButton() const { return _hoverButton; }
    // How many times the rows were derived again (tests, benchmark).
    int buildCount() const { return _builds; }
    // Derives the rows again and repaints.
    void rebuild();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Hit {
        EffectItemRef item;
        bool onButton = false;
    };
    std::optional<Hit> hitTest(const QPointF& at) const;
    void tap(const Hit& hit);
    void paintSlot(QPainter& p, const EffectItem& item, bool canEdit) const;
    void paintNode(QPainter& p, const EffectItem& item) const;
    void paintOperateNode(QPainter& p, const EffectItem& node, bool canEdit) const;
    void paintLines(QPainter& p) const;

    Sizes _sizes;
    bool _shown = false;
    int _hoverButton = -1;
    int _builds = 0;
    std::optional<Hit> _pressed;
    EventSubscription _notices;
    EventSubscription _catalogue;
};
