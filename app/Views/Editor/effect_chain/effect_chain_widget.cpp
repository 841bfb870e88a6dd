#include "Views/Editor/effect_chain/effect_chain_widget.h"

#include "Views/Editor/border/vx_border.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXArtwork.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int64_t kSelectedPosition = 0x1040001;
const QColor kNodeRing(0x99, 0x7D, 0x51);
const QColor kLine(0x5C, 0x5E, 0x68);
constexpr int kNodeFrame = 16; // the selection frame reaches this far beyond the node circle each way
} // namespace

EffectChainWidget::EffectChainWidget(Sizes sizes, QWidget* parent)
    : QWidget(parent)
    , _sizes(sizes)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto& chain = EffectChainProvider::sharedInstance();
    connect(&chain, &EffectChainProvider::changed, this, &EffectChainWidget::rebuild);
    auto& bus = GlobalEventBus::sharedInstance().event();
    _notices = bus.subscribe<VXMessageNoticeEvent>([this](const VXMessageNoticeEvent& e) {
        if (_shown && e.address == kSelectedPosition)
            rebuild();
    });
    _catalogue = bus.subscribe<VXloadJsonFinishEvent>([this](const VXloadJsonFinishEvent&) {
        if (_shown)
            rebuild();
    });
    chain.initData();
}

QSize EffectChainWidget::sizeHint() const
{
    const int rowWidth = 8 * _sizes.itemSize.width();
    return {rowWidth + 2 * _sizes.operateNodeSize.width(), 2 * _sizes.itemSize.height() + kRowGap};
}

void EffectChainWidget::showEvent(QShowEvent* event)
{
    _shown = true;
    rebuild();
    QWidget::showEvent(event);
}

void EffectChainWidget::hideEvent(QHideEvent* event)
{
    _shown = false;
    QWidget::hideEvent(event);
}

void EffectChainWidget::rebuild()
{
    EffectChainProvider::sharedInstance().initData();
    ++_builds;
    update();
}

QRectF EffectChainWidget::itemRect(const EffectItem& item) const
{
    const auto& rows = EffectChainProvider::sharedInstance().list();
    if (item.listIndex < 0 || item.listIndex >= rows.size())
        return {};
    const auto& row = rows.at(item.listIndex).items;
    qsizetype index = -1;
    for (qsizetype i = 0; i < row.size(); ++i)
        if (row.at(i).get() == &item)
            index = i;
    if (index < 0)
        return {};
    const double side = _sizes.operateNodeSize.width();
    const double w = _sizes.itemSize.width();
    const double free = std::max(0.0, width() - 2 * side - row.size() * w);
    const double gap = free / double(row.size() + 1);
    const double x = side + gap * double(index + 1) + w * double(index);
    const double y = item.listIndex == 0 ? 0 : _sizes.itemSize.height() + kRowGap;
    return {x, y, w, double(_sizes.itemSize.height())};
}

QRectF EffectChainWidget::slotRect(int position) const
{
    for (const auto& row : EffectChainProvider::sharedInstance().list())
        for (const auto& item : row.items)
            if (item->isSlot() && item->realIndex == position)
                return itemRect(*item);
    return {};
}

QRectF EffectChainWidget::buttonRect(int position) const
{
    const QRectF box = slotRect(position);
    if (box.isEmpty())
        return {};
    const double s = _hoverButton == position ? kButtonHovered : kButton;
    return {box.right() - 8 - s, box.bottom() - s, s, s};
}

QRectF EffectChainWidget::nodeRect(const EffectItem& node) const
{
    const QSizeF n = _sizes.operateNodeSize;
    const double t = (_sizes.itemSize.height() - n.height()) / 2;
    const double x = node.effectType == EffectType::input ? 0 : width() - n.width();
    const double y = node.listIndex == 0 ? t : height() - t - n.height();
    return {QPointF(x, y), n};
}

std::optional<EffectChainWidget::Hit> EffectChainWidget::hitTest(const QPointF& at) const
{
    const auto& chain = EffectChainProvider::sharedInstance();
    const auto& c = VXModelPresetControl::sharedInstance();
    for (const auto& row : chain.list())
        for (const auto& item : row.items) {
            if (!itemRect(*item).contains(at))
                continue;
            Hit hit{item, false};
            if (item->isSlot() && chain.slotLook(item->realIndex).occupied && c.curretPreset()) {
                const QRectF b = buttonRect(item->realIndex);
                hit.onButton = b.adjusted(-1, -1, 1, 1).contains(at);
            }
            return hit;
        }
    for (const auto& node : {chain.aInputItem(), chain.aOutputItem(), chain.bInputItem(), chain.bOutputItem()})
        if (node->isVisibity && nodeRect(*node).contains(at))
            return Hit{node, false};
    return std::nullopt;
}

void EffectChainWidget::tap(const Hit& hit)
{
    auto& chain = EffectChainProvider::sharedInstance();
    const EffectItem& item = *hit.item;
    const bool canEdit = chain.canEditModelWithScene();
    switch (item.effectType) {
    case EffectType::effect:
    case EffectType::none: {
        const bool occupied = chain.slotLook(item.realIndex).occupied;
        if (hit.onButton && occupied) {
            chain.toggleSlot(item.realIndex);
            return;
        }
        if (!occupied && !canEdit)
            return;
        chain.tapSlot(item.realIndex);
        return;
    }
    case EffectType::split:
    case EffectType::mix:
        if (canEdit)
            chain.operateOnTap(hit.item);
        return;
    case EffectType::input:
    case EffectType::output:
        if (canEdit && item.canClick)
            chain.operateOnTap(hit.item);
        return;
    case EffectType::placeholder:
        return;
    }
}

void EffectChainWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        _pressed = hitTest(event->position());
    event->accept();
}

void EffectChainWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !_pressed)
        return;
    const auto released = hitTest(event->position());
    const auto pressed = *_pressed;
    _pressed.reset();
    if (released && released->item == pressed.item && released->onButton == pressed.onButton)
        tap(pressed);
}

void EffectChainWidget::mouseMoveEvent(QMouseEvent* event)
{
    const auto hit = hitTest(event->position());
    const int hover = hit && hit->onButton ? hit->item->realIndex : -1;
    if (hover != _hoverButton) {
        _hoverButton = hover;
        update();
    }
}

void EffectChainWidget::leaveEvent(QEvent* event)
{
    if (_hoverButton != -1) {
        _hoverButton = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

void EffectChainWidget::paintLines(QPainter& p) const
{
    const auto& chain = EffectChainProvider::sharedInstance();
    p.save();
    p.setPen(QPen(kLine, 2));
    const double hA = _sizes.itemSize.height() / 2.0;
    const double hB = height() - hA;
    p.drawLine(QPointF(_sizes.operateNodeSize.width() / 2.0, hA), QPointF(width() - _sizes.operateNodeSize.width() / 2.0, hA));
    if (chain.bChainState() == EffectState::active || chain.splitItem())
        p.drawLine(QPointF(_sizes.operateNodeSize.width() / 2.0, hB),
                   QPointF(width() - _sizes.operateNodeSize.width() / 2.0, hB));
    // Split and mix nodes join row B to row A.
    for (const auto& node : {chain.splitItem(), chain.mixItem()})
        if (node) {
            const QRectF r = itemRect(*node);
            p.drawLine(QPointF(r.center().x(), hA), QPointF(r.center().x(), hB));
        }
    p.restore();
}

void EffectChainWidget::paintSlot(QPainter& p, const EffectItem& item, bool canEdit) const
{
    const auto& chain = EffectChainProvider::sharedInstance();
    const auto look = chain.slotLook(item.realIndex);
    const QRectF box = itemRect(item);
    p.save();
    if (!look.occupied) {
        if (!canEdit) {
            p.restore();
            return; // empty slots disappear without a patch and outside scene 0
        }
        const QSizeF a = _sizes.addButtonSize;
        VXArtwork::paint(p, QRectF(box.center() - QPointF(a.width() / 2, a.height() / 2), a), look.icon);
    } else {
        if (item.effectState == EffectState::inActive)
            p.setOpacity(0.5);
        VXArtwork::paint(p, box, look.icon);
        VXArtwork::paint(p, buttonRect(item.realIndex), look.button);
        if (item.effectState == EffectState::inActive) {
            p.setOpacity(1);
            p.fillRect(box, QColor(0, 0, 0, 128));
        }
    }
    p.restore();
    const auto& c = VXModelPresetControl::sharedInstance();
    if (item.realIndex == c.selectModelIndex() && !chain.hasNodeClick() && (look.occupied || canEdit))
        VxBorder{}.paint(p, box);
}

void EffectChainWidget::paintNode(QPainter& p, const EffectItem& item) const
{
    const QRectF box = itemRect(item);
    const QSizeF n = item.effectType == EffectType::split ? _sizes.splitNodeSize : _sizes.mixNodeSize;
    const QRectF circle(box.center() - QPointF(n.width() / 2, n.height() / 2), n);
    if (item.hasClick)
        VxBorder{}.paint(p, circle.adjusted(-kNodeFrame / 2.0, -kNodeFrame / 2.0, kNodeFrame / 2.0, kNodeFrame / 2.0));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kNodeRing, 2));
    p.setBrush(Qt::black);
    p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    p.restore();
}

void EffectChainWidget::paintOperateNode(QPainter& p, const EffectItem& node, bool canEdit) const
{
    if (!node.isVisibity)
        return;
    const QRectF r = nodeRect(node);
    VXArtwork::paint(p, r, QStringLiteral("assets/image/Edit/icon_chain_io.png"));
    if (!canEdit)
        p.fillRect(r, QColor(0, 0, 0, 0x73));
    else if (node.effectState == EffectState::inActive)
        p.fillRect(r, QColor(0, 0, 0, 128));
    if (node.hasClick)
        VxBorder{}.paint(p, r);
}

void EffectChainWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto& chain = EffectChainProvider::sharedInstance();
    const bool canEdit = chain.canEditModelWithScene();
    if (canEdit)
        paintLines(p);
    for (const auto& row : chain.list())
        for (const auto& item : row.items) {
            if (item->isSlot())
                paintSlot(p, *item, canEdit);
            else if (canEdit && (item->effectType == EffectType::split || item->effectType == EffectType::mix))
                paintNode(p, *item);
        }
    for (const auto& node : {chain.aInputItem(), chain.aOutputItem(), chain.bInputItem(), chain.bOutputItem()})
        paintOperateNode(p, *node, canEdit);
}
