/*
 * Lays out, paints and edits the effect chain. Element boxes are not stored: they are worked out
 * from the chain's rows, the scaled sizes and any waiting drop each time, so painting and hit
 * testing agree. A left press is held in _press, then becomes a tap on release or, once moved far
 * enough, a _drag. During a drag the chain is asked for an answer per target, and an accepted drop
 * is handed back to it on release. _waitingProgress shifts the rows while a drop waits, so it also
 * changes what the next hit test finds. Signals from the chain and the patch only ask for a
 * repaint.
 */
#include "Views/Editor/effect_chain/effect_chain_widget.h"

#include "Views/Editor/border/vx_border.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "Widgets/popupMenu/popup_menu_text_entry.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

namespace {
const QColor kNodeRing(0x99, 0x7D, 0x51);
constexpr int kNodeFrame = 16; // the selection frame reaches this far beyond the node circle each way
constexpr double kInactiveGrey = 128.0 / 255.0; // row B without input: half grey
constexpr double kInactiveOpacity = 0.5;
constexpr double kLockedGrey = 0x73 / 255.0;   // end nodes while the chain cannot be edited
const QColor kMenuBackground = QColor::fromRgba(0xFF333333u);
const QColor kMenuText = QColor::fromRgba(0xFFCCCCCCu);
const QColor kMenuDisabled = QColor::fromRgba(0xFF5C5E68u);
const QColor kMenuRed(0xF4, 0x43, 0x36);

// A grey copy of a picture (its opacity kept), made once per picture and size.
QPixmap greyCopy(const QString& path, const QSize& size)
{
    static QHash<QString, QPixmap> cache;
    // The pixel size is part of the key, for example "a.png@70x70", so a scaled window gets a copy
    // made at its own size instead of a stretched one.
    const QString key = path + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height());
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // ARGB32 is 32 bits per pixel with colour not multiplied by alpha, so the cast to QRgb below
    // is valid and the colour can change while alpha stays as it is.
    QImage image = VXArtwork::pixmap(path, size).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    const QPixmap grey = QPixmap::fromImage(image);
    cache.insert(key, grey);
    return grey;
}

// Paints a picture and over it its grey copy at `grey` opacity (1: fully grey).
void paintGreyed(QPainter& p, const QRectF& rect, const QString& path, double grey)
{
    VXArtwork::paint(p, rect, path);
    if (grey <= 0)
        return;
    // The overlay multiplies the painter's opacity instead of replacing it. A slot already at 0.5
    // with grey 128/255 gets its grey copy at about 0.25, so a faded picture stays faded.
    const double before = p.opacity();
    p.setOpacity(before * grey);
    // The size is rounded to whole pixels for the copy, which is then drawn into the exact
    // rectangle. The null source rectangle means the whole pixmap.
    p.drawPixmap(rect, greyCopy(path, rect.size().toSize()), QRectF());
    p.setOpacity(before);
}

bool isNodeKind(EffectType t) { return t == EffectType::split || t == EffectType::mix; }

} // namespace

// The controller and the animation are QObject children of the widget. The chain and the patch are
// kept as references, so both must outlive it.
EffectChainWidget::EffectChainWidget(EffectChainProvider& chain, const VXModelPresetControl& patch,
                                     VXInteractions& interactions, Sizes sizes, QWidget* parent)
    : QWidget(parent)
    , _chain(chain)
    , _patch(patch)
    , _controller(new EffectChainController(chain, interactions, this))
    , _design(sizes)
    , _waiting(new QVariantAnimation(this))
{
    VXScaled::bind(this, &_design, [this] {
        // Slots and end nodes are boxes; the split and mix nodes are circles and stay round.
        auto box = [](QSize s) { return QSize(VXSize::w(s.width()), VXSize::h(s.height())); };
        auto round = [](QSize s) { return QSize(VXSize::r(s.width()), VXSize::r(s.height())); };
        // The scaled sizes are derived from the untouched design sizes on each call, so rounding
        // does not add up over many resizes.
        _sizes.itemSize = box(_design.itemSize);
        _sizes.splitNodeSize = round(_design.splitNodeSize);
        _sizes.mixNodeSize = round(_design.mixNodeSize);
        _sizes.operateNodeSize = box(_design.operateNodeSize);
        _sizes.addButtonSize = box(_design.addButtonSize);
        // sizeHint() depends on the sizes just changed, so the layout has to ask for it again.
        updateGeometry();
        update();
    });
    // Without tracking, move events arrive only while a button is held, and the on/off buttons
    // could not react to hovering.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _waiting->setStartValue(0.0);
    _waiting->setEndValue(1.0);
    _waiting->setDuration(kWaitingMs);
    // Starts fast and settles slowly: halfway through the time the progress is already 1 - 0.5^3 =
    // 0.875.
    _waiting->setEasingCurve(QEasingCurve::OutCubic);
    connect(_waiting, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _waitingProgress = v.toDouble();
        update();
    });
    connect(&chain, &EffectChainProvider::changed, this, &EffectChainWidget::repaintChain);
    // The selected slot's frame and the scene's on/off states and editing rule.
    connect(&patch, &VXModelPresetControl::selectedPositionChanged, this, &EffectChainWidget::repaintChain);
    connect(&patch, &VXModelPresetControl::currentSceneChanged, this, &EffectChainWidget::repaintChain);
}

QSize EffectChainWidget::sizeHint() const
{
    // Eight columns hold six slots plus a split and a mix node. With the default sizes at unit
    // scale the hint is 8 * 70 + 2 * 46 = 652 wide and 21 + 2 * 70 + 20 = 181 high.
    const int rowWidth = 8 * _sizes.itemSize.width();
    return {rowWidth + 2 * _sizes.operateNodeSize.width(), top() + 2 * _sizes.itemSize.height() + VXSize::h(kRowGap)};
}

void EffectChainWidget::repaintChain()
{
    ++_repaints;
    update();
}

// ---- layout -------------------------------------------------------------------------------------

EffectChainWidget::WaitingShape EffectChainWidget::waitingShape() const
{
    // Only an accepting row element makes the row move. An end node may accept too, but it has no
    // place in a row to open or lift.
    if (!_drag || _drag->answer != DragAnswer::accept || !_drag->target || _drag->targetIsEnd)
        return WaitingShape::none;
    // The middle zone stands for an exchange, so the target slides up; the left and right zones
    // stand for an insertion and open a box.
    return _drag->zone == WillAcceptState::middle ? WaitingShape::slide : WaitingShape::box;
}

// Shares the room between the two end node columns as equal gaps before, between and after the
// elements. An unknown row gives an empty list, which callers read as a null rectangle.
QList<QRectF> EffectChainWidget::rowRects(int row, bool withWaiting) const
{
    const auto& rows = _chain.list();
    QList<QRectF> rects;
    if (row < 0 || row >= rows.size())
        return rects;
    const auto& items = rows.at(row).items;
    const double side = _sizes.operateNodeSize.width();
    const double w = _sizes.itemSize.width();
    const double h = _sizes.itemSize.height();
    const double y = top() + (row == 0 ? 0 : h + VXSize::h(kRowGap));
    // A waiting drop opens a box before or after its target inside the target's own share of
    // the row, or lifts the target.
    qsizetype waitingAt = -1;
    double box = 0, lift = 0;
    const WaitingShape shape = withWaiting ? waitingShape() : WaitingShape::none;
    if (shape != WaitingShape::none) {
        // The row without the target gets -1 here and keeps its layout. That is why the box width
        // is counted below only when waitingAt is valid.
        waitingAt = items.indexOf(_drag->target);
        if (shape == WaitingShape::box)
            box = _waitingProgress * w;
        else
            lift = _waitingProgress * kSlideUp * h;
    }
    // With width 932 and six slots of 70, free is 932 - 92 - 420 = 420, so gaps are 60 and the
    // first slot starts at 106. A fully open box cuts free to 350 and gaps to 50, moving the first
    // slot to 96. When the row is too narrow the gaps stop at 0 and the elements touch.
    const double free = std::max(0.0, width() - 2 * side - items.size() * w - (waitingAt >= 0 ? box : 0));
    const double gap = free / double(items.size() + 1);
    double x = side + gap;
    for (qsizetype i = 0; i < items.size(); ++i) {
        double left = x;
        double top = y;
        if (i == waitingAt) {
            // For the left zone the target itself moves right, leaving the opening before it. For
            // the right zone it stays and only the elements after it move, through the shared step
            // on x.
            if (_drag->zone == WillAcceptState::left)
                left += box;
            top -= lift;
            x += box;
        }
        rects.append(QRectF(left, top, w, h));
        x += w + gap;
    }
    return rects;
}

QRectF EffectChainWidget::waitingBox() const
{
    if (waitingShape() != WaitingShape::box)
        return {};
    const QRectF target = itemRect(*_drag->target);
    if (target.isNull())
        return {};
    // This must be the same width that rowRects() opened, as the box is placed against the
    // target's already shifted edge.
    const double box = _waitingProgress * _sizes.itemSize.width();
    return _drag->zone == WillAcceptState::left ? QRectF(target.left() - box, target.top(), box, target.height())
                                                : QRectF(target.right(), target.top(), box, target.height());
}

namespace {
qsizetype indexIn(const QList<EffectItemRef>& items, const EffectItem& item)
{
    // Compares addresses, not contents, so an element that has since been replaced in the row is
    // not found and its rectangle comes out null.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).get() == &item)
            return i;
    return -1;
}
} // namespace

QRectF EffectChainWidget::itemRect(const EffectItem& item) const
{
    const auto& rows = _chain.list();
    if (item.listIndex < 0 || item.listIndex >= rows.size())
        return {};
    const qsizetype index = indexIn(rows.at(item.listIndex).items, item);
    return index < 0 ? QRectF() : rowRects(item.listIndex, true).value(index);
}

// Zones need a fixed reference. Measured from itemRect(), the opening box would push the target
// away from the pointer, which could change the zone and start the opening again.
QRectF EffectChainWidget::baseRect(const EffectItem& item) const
{
    const auto& rows = _chain.list();
    if (item.listIndex < 0 || item.listIndex >= rows.size())
        return {};
    const qsizetype index = indexIn(rows.at(item.listIndex).items, item);
    return index < 0 ? QRectF() : rowRects(item.listIndex, false).value(index);
}

QRectF EffectChainWidget::slotRect(int position) const
{
    for (const auto& row : _chain.list())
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
    // The right inset and the bottom edge are fixed, so hovering grows the button up and to the
    // left: in a box ending at 70 its left edge goes from 40 to 38. paintSlotContent() and
    // paintSlot() repeat this formula and must change along with it.
    const double s = VXSize::sr(_hoverButton == position ? kButtonHovered : kButton);
    return {box.right() - VXSize::sw(8) - s, box.bottom() - s, s, s};
}

QRectF EffectChainWidget::nodeRect(const EffectItem& node) const
{
    const QSizeF n = _sizes.operateNodeSize;
    const double t = (_sizes.itemSize.height() - n.height()) / 2;
    const double x = node.effectType == EffectType::input ? 0 : width() - n.width();
    // Row B is measured from the bottom edge. At the hinted height of 181 that gives 181 - 12 - 46
    // = 123, equal to the row B slot top of 111 plus 12, so node and slots line up while the
    // widget has its hinted height.
    const double y = node.listIndex == 0 ? top() + t : height() - t - n.height();
    return {QPointF(x, y), n};
}

std::optional<EffectChainWidget::Hit> EffectChainWidget::hitTest(const QPointF& at) const
{
    const auto& chain = _chain;
    const auto& c = _patch;
    // Joined to the target below. Otherwise the box would open under the pointer, the target would
    // no longer be hit, the box would close, and the cycle would repeat.
    const QRectF box = waitingBox();
    for (const auto& row : chain.list())
        for (const auto& item : row.items) {
            QRectF area = itemRect(*item);
            // The waiting box belongs to its target.
            if (_drag && item == _drag->target && !box.isEmpty())
                area = area.united(box);
            if (!area.contains(at))
                continue;
            Hit hit{item, false};
            // An empty slot has no button to hit, and without a current preset the whole slot
            // counts as its icon.
            if (item->isSlot() && chain.slotLook(item->realIndex).occupied && c.curretPreset()) {
                const QRectF b = buttonRect(item->realIndex);
                // The button reacts one pixel beyond its painted edge on each side.
                hit.onButton = b.adjusted(-1, -1, 1, 1).contains(at);
            }
            return hit;
        }
    // Tested after the rows, so a row element wins where they overlap. The chain must supply all
    // four nodes non-null, and a hidden one still counts as hit.
    for (const auto& node : {chain.aInputItem(), chain.aOutputItem(), chain.bInputItem(), chain.bOutputItem()})
        if (nodeRect(*node).contains(at))
            return Hit{node, false};
    return std::nullopt;
}

// ---- input --------------------------------------------------------------------------------------

void EffectChainWidget::tap(const Hit& hit)
{
    auto& chain = _chain;
    const EffectItem& item = *hit.item;
    // Switching a slot on or off and selecting an occupied slot work even when this is false.
    // Selecting an empty slot and tapping a node need it.
    const bool canEdit = chain.canEditModelWithScene();
    switch (item.effectType) {
    case EffectType::effect:
    case EffectType::none: {
        const bool occupied = chain.slotLook(item.realIndex).occupied;
        if (hit.onButton && occupied) {
            chain.toggleSlot(item.realIndex);
            return;
        }
        // An empty slot is not painted while editing is locked, so a tap on it must do nothing.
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

bool EffectChainWidget::canStartDrag(const Hit& hit) const
{
    const auto& chain = _chain;
    const EffectItem& item = *hit.item;
    if (!chain.canEditModelWithScene() || !item.canDrag || !item.isVisibity)
        return false;
    if (item.isSlot())
        return chain.slotLook(item.realIndex).occupied;
    // Of the end nodes only row B's can be dragged; row A's input and output stay where they are.
    return isNodeKind(item.effectType) || hit.item == chain.bInputItem() || hit.item == chain.bOutputItem();
}

void EffectChainWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    const auto hit = hitTest(event->position());
    if (event->button() == Qt::LeftButton) {
        // Cleared even when nothing is hit, so a press on bare background cannot leave an older
        // one to be matched on release.
        _press.reset();
        if (hit)
            _press = Press{*hit, event->position()};
        return;
    }
    // Empty slots get the menu as well, since Paste may apply to them.
    if (event->button() == Qt::RightButton && hit && hit->item->isSlot()
        && _chain.canEditModelWithScene())
        openSlotMenu(*hit->item, event->globalPosition().toPoint());
}

void EffectChainWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A drag takes over the release completely, so letting go over the source never counts as a
    // tap.
    if (_drag) {
        finishDrag(event->position());
        _press.reset();
        return;
    }
    if (!_press)
        return;
    // A tap needs the same element and the same part of it at both ends. Pressing the on/off
    // button and releasing on the icon does nothing.
    const auto released = hitTest(event->position());
    const auto pressed = _press->hit;
    _press.reset();
    if (released && released->item == pressed.item && released->onButton == pressed.onButton)
        tap(pressed);
}

void EffectChainWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    if (_drag) {
        moveDrag(at);
        return;
    }
    if (_press && (event->buttons() & Qt::LeftButton)
        && (at - _press->at).manhattanLength() >= QApplication::startDragDistance() && canStartDrag(_press->hit)) {
        // Copied because the reset that follows destroys the original, which startDrag() still
        // needs.
        const Press press = *_press;
        _press.reset();
        startDrag(press);
        // Handles the current point at once, so the element under the pointer is asked without
        // waiting for another move event.
        moveDrag(at);
        return;
    }
    const auto hit = hitTest(at);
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

// ---- drag and drop ------------------------------------------------------------------------------

void EffectChainWidget::startDrag(const Press& press)
{
    auto& chain = _chain;
    const EffectItemRef source = press.hit.item;
    const bool end = source->effectType == EffectType::input || source->effectType == EffectType::output;
    const QRectF box = end ? nodeRect(*source) : itemRect(*source);
    // The grab offset comes from the press point, not from where the drag was recognised. A press
    // at (120, 50) in a box at (106, 21) gives (14, 29), and the picture keeps that offset. The
    // null target makes the first element entered count as a change.
    _drag = Drag{source, press.at - box.topLeft(), press.at, nullptr, false, DragAnswer::refuse,
                 WillAcceptState::middle};
    // Hovering is not followed during a drag, so a button left enlarged would stay so in the
    // preview.
    _hoverButton = -1;
    if (source->isSlot())
        chain.setDraggingDelete(true, source);
    else // the kind of node being placed, also for a split or mix let go before it moved
        chain.setSplitDrag(source == chain.bInputItem() || source->effectType == EffectType::split);
}

void EffectChainWidget::moveDrag(const QPointF& at)
{
    auto& chain = _chain;
    Drag& drag = *_drag;
    drag.pointer = at;
    // Tested against the rows as they stand now, including a box that is partly open for the
    // previous target.
    const auto hit = hitTest(at);
    const EffectItemRef target = hit ? hit->item : nullptr;
    if (target != drag.target) {
        // Entering another element (a rebuild makes every row element new): it answers again.
        drag.target = target;
        drag.targetIsEnd = target && (target->effectType == EffectType::input || target->effectType == EffectType::output);
        // Refuse is also the state over bare background. It must be set before the chain is asked,
        // so the old answer is never paired with the new target.
        drag.answer = DragAnswer::refuse;
        drag.zone = WillAcceptState::middle;
        if (target)
            drag.answer = drag.targetIsEnd ? chain.nodeWillAccept(*target, *drag.source)
                                           : chain.willAccept(*drag.source, *target);
        // The call into the chain may have ended the drag. From here on _drag is read directly, as
        // the local reference would no longer be valid.
        if (!_drag)
            return;
        restartWaiting();
    }
    if (_drag->answer == DragAnswer::accept && _drag->target && !_drag->targetIsEnd) {
        const QRectF base = baseRect(*_drag->target);
        if (!base.isNull()) {
            // Compares the left edge of the dragged picture, not the pointer, with the target's
            // resting left edge. A pointer at 150 with a grab of 14 is passed as 136.
            const auto zone = EffectChainProvider::zoneFor(at.x() - _drag->grab.x(), base.left());
            if (zone != _drag->zone) {
                _drag->zone = zone;
                restartWaiting();
            }
        }
    }
    update();
}

void EffectChainWidget::restartWaiting()
{
    // Stopping the animation leaves its last value behind, so the progress is zeroed by hand. Each
    // change of target or zone therefore opens from the start.
    _waiting->stop();
    _waitingProgress = 0;
    if (waitingShape() == WaitingShape::none)
        return;
    // With the window's animations off (screenshots) the box stands open at once.
    if (!VXOverlayHost::animationsEnabled())
        _waitingProgress = 1;
    else
        _waiting->start();
}

void EffectChainWidget::finishDrag(const QPointF& at)
{
    // The release can come at a point no move event reported, so target, answer and zone are
    // brought up to date before they are used.
    if (at != _drag->pointer)
        moveDrag(at);
    auto& chain = _chain;
    // The state is copied and cleared before the chain is called, so anything that asks for the
    // layout during the drop sees the rows without a waiting box.
    const Drag drag = *_drag;
    _drag.reset();
    _waiting->stop();
    _waitingProgress = 0;
    const EffectItem& source = *drag.source;
    const bool accepted = drag.answer == DragAnswer::accept && drag.target;
    // An accepting end node gets no drop call; for it only the closing calls below are made.
    if (accepted && !drag.targetIsEnd)
        chain.drop(source, *drag.target, drag.zone);
    // Undoes the flag set in startDrag(), whether or not the drop was accepted.
    if (source.isSlot()) {
        chain.setDraggingDelete(false, drag.source);
    } else {
        chain.operatorNodeDragEnd();
        // A split or mix node let go off the chain goes away; over its own new place it stays.
        if (isNodeKind(source.effectType) && !accepted && drag.answer != DragAnswer::inPlace)
            chain.cancelMixOrSplit(source);
    }
    update();
}

// ---- slot menu ----------------------------------------------------------------------------------

void EffectChainWidget::openSlotMenu(const EffectItem& item, const QPoint& globalAt)
{
    auto& chain = _chain;
    // Read before tapSlot(), which may rebuild the rows. After it the slot is known by its
    // position, not by its element.
    const int position = item.realIndex;
    // The slot becomes the selected one first, as a tap makes it (any node selection goes).
    chain.tapSlot(position);

    const EffectChainController::MenuEntries offered = _controller->menuFor(position);
    // The entries can outlive the widget; this pointer turns null when the widget is destroyed,
    // and the entry then does nothing.
    QPointer<EffectChainWidget> self = this;
    // Each entry closes the menu first, then acts.
    auto entry = [self, position](const QString& text, bool enabled, const QColor& colour,
                                  void (EffectChainController::*action)(int)) {
        // Left empty for a disabled entry, which is shown in the disabled colour whatever colour
        // was asked for.
        std::function<void()> tap;
        if (enabled)
            tap = [self, position, action] {
                if (!self)
                    return;
                if (self->_menu)
                    self->_menu->close();
                (self->_controller->*action)(position);
            };
        return new CustomPopupMenuItem(new VXPopupMenuTextEntry(text, enabled ? colour : kMenuDisabled, tap));
    };
    QList<QWidget*> entries;
    entries.append(entry(vxTr(QStringLiteral("Copy")), offered.copy, kMenuText, &EffectChainController::copy));
    entries.append(entry(vxTr(QStringLiteral("Paste")), offered.paste, kMenuText, &EffectChainController::paste));
    entries.append(entry(vxTr(QStringLiteral("Delete")), offered.remove, kMenuRed, &EffectChainController::askDelete));
    QWidget* top = window();
    const QPoint at = top->mapFromGlobal(globalAt);
    // The menu is anchored to a 1 by 1 rectangle at the pointer, in window coordinates. The local
    // `top` is the window and hides the member function top() here.
    _menu = customShowMenu(this, entries, VXRelativeRect::fromRect(QRectF(at, QSizeF(1, 1)), top->size()),
                           kMenuBackground);
}

// ---- painting -----------------------------------------------------------------------------------

QList<ChainLinePath> EffectChainWidget::linePaths() const
{
    const auto& chain = _chain;
    ChainLineGeometry g;
    // The routes are laid out in design points and then scaled: their bends and offsets grow
    // with the window as the slots do.
    const double fx = VXSize::widthFactor(), fy = VXSize::heightFactor();
    // Window pixels are divided by the scale here and multiplied back below. At a factor of 1.5 a
    // split node at 300 becomes 200 for the routing and returns to 300.
    g.width = width() / fx;
    g.itemWidth = _design.itemSize.width();
    g.itemHeight = _design.itemSize.height();
    g.sideMargin = _design.operateNodeSize.width();
    if (const auto split = chain.splitItem()) {
        g.splitAddress = split->realIndex;
        // Taken from itemRect(), so the lines follow the split node while a waiting box pushes it
        // aside.
        g.splitLeft = itemRect(*split).left() / fx;
    }
    if (const auto mix = chain.mixItem()) {
        g.mixAddress = mix->realIndex;
        g.mixLeft = itemRect(*mix).left() / fx;
    }
    QList<ChainLinePath> paths = chainLinePaths(g);
    for (auto& path : paths)
        for (auto& step : path) {
            step.control = QPointF(step.control.x() * fx, step.control.y() * fy);
            step.to = QPointF(step.to.x() * fx, step.to.y() * fy);
        }
    return paths;
}

void EffectChainWidget::paintLines(QPainter& p, bool canEdit) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(chainLineColour(canEdit), VXSize::sr(2));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.translate(0, top()); // the lines are laid out in the rows' coordinates
    for (const auto& path : linePaths())
        p.drawPath(toPainterPath(path));
    p.restore();
}

// Takes a box apart from the position, so the drag previews can paint the same slot somewhere
// else.
void EffectChainWidget::paintSlotContent(QPainter& p, const QRectF& box, int position) const
{
    const auto look = _chain.slotLook(position);
    VXArtwork::paint(p, box, look.icon);
    const double s = VXSize::sr(_hoverButton == position ? kButtonHovered : kButton);
    VXArtwork::paint(p, QRectF(box.right() - VXSize::sw(8) - s, box.bottom() - s, s, s), look.button);
}

void EffectChainWidget::paintSlot(QPainter& p, const EffectItem& item, bool canEdit) const
{
    const auto& chain = _chain;
    const auto look = chain.slotLook(item.realIndex);
    const QRectF box = itemRect(item);
    p.save();
    if (item.hasDrag)
        p.setOpacity(kDraggedOpacity);
    if (!look.occupied) {
        if (!canEdit) {
            // The early exit has to balance the save above, or the reduced opacity would leak into
            // whatever is painted next.
            p.restore();
            return; // empty slots disappear without a patch and outside scene 0
        }
        const QSizeF a = _sizes.addButtonSize;
        VXArtwork::paint(p, QRectF(box.center() - QPointF(a.width() / 2, a.height() / 2), a), look.icon);
    } else if (item.effectState == EffectState::inActive) {
        // Multiplied, so a slot that is both dragged and inactive ends at 0.4 * 0.5 = 0.2.
        p.setOpacity(p.opacity() * kInactiveOpacity);
        paintGreyed(p, box, look.icon, kInactiveGrey);
        const double s = VXSize::sr(_hoverButton == item.realIndex ? kButtonHovered : kButton);
        paintGreyed(p, QRectF(box.right() - VXSize::sw(8) - s, box.bottom() - s, s, s), look.button, kInactiveGrey);
    } else {
        paintSlotContent(p, box, item.realIndex);
    }
    // Restored before the frame, which is then drawn at full opacity even around a faded slot.
    p.restore();
    const auto& c = _patch;
    // A selected node takes the frame away from the slot, so the two are not marked together.
    if (item.realIndex == c.selectModelIndex() && !chain.hasNodeClick() && (look.occupied || canEdit))
        VxBorder{}.paint(p, box);
}

void EffectChainWidget::paintNode(QPainter& p, const EffectItem& item) const
{
    const QRectF box = itemRect(item);
    const QSizeF n = item.effectType == EffectType::split ? _sizes.splitNodeSize : _sizes.mixNodeSize;
    const QRectF circle(box.center() - QPointF(n.width() / 2, n.height() / 2), n);
    // Half of kNodeFrame goes on each side: at unit scale a circle of 16 gets a frame of 16 + 2 *
    // 8 = 32.
    const double frame = VXSize::sr(kNodeFrame) / 2.0;
    if (item.hasClick)
        VxBorder{}.paint(p, circle.adjusted(-frame, -frame, frame, frame));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double ring = VXSize::sr(2);
    p.setPen(QPen(kNodeRing, ring));
    p.setBrush(Qt::black);
    // A pen is centred on its outline, so the ellipse is inset by half the ring. At unit scale it
    // is 14 wide and the ring's outer edge lands on 16.
    p.drawEllipse(circle.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    p.restore();
}

void EffectChainWidget::paintOperateNode(QPainter& p, const EffectItem& node, bool canEdit) const
{
    if (!node.isVisibity)
        return;
    const QRectF r = nodeRect(node);
    const QString image = QStringLiteral("assets/image/Edit/icon_chain_io.png");
    p.save();
    if (_drag && _drag->source.get() == &node)
        p.setOpacity(kDraggedOpacity);
    // The locked look wins over the inactive one. When editing is possible, an inactive node is
    // fully grey, and 0.0 leaves just the plain picture.
    if (!canEdit)
        paintGreyed(p, r, image, kLockedGrey);
    else
        paintGreyed(p, r, image, node.effectState == EffectState::inActive ? 1.0 : 0.0);
    p.restore();
    if (node.hasClick)
        VxBorder{}.paint(p, r);
}

void EffectChainWidget::paintNodePreview(QPainter& p, const QRectF& box) const
{
    // The split node size serves for each dragged node, a mix or an end node included; the circle
    // is centred in whatever box is given.
    const QSizeF n = _sizes.splitNodeSize;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double ring = VXSize::sr(1);
    p.setPen(QPen(VXColors::appMain(), ring));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(box.center() - QPointF(n.width() / 2, n.height() / 2), n)
                      .adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    p.restore();
}

void EffectChainWidget::paintDragPreviews(QPainter& p) const
{
    if (!_drag)
        return;
    const EffectItem& source = *_drag->source;
    const bool slot = source.isSlot();
    const QRectF box = waitingBox();
    if (!box.isEmpty()) {
        // Where the drop would go: the dragged element, half seen, in the opening box.
        p.save();
        p.setOpacity(kWaitingOpacity);
        // The content is laid out at full slot size around the box's centre and cut to the box. At
        // half progress a box 35 wide shows the middle 35 of 70.
        p.setClipRect(box);
        const QRectF inBox(box.center() - QPointF(_sizes.itemSize.width() / 2.0, _sizes.itemSize.height() / 2.0),
                           QSizeF(_sizes.itemSize));
        if (slot)
            paintSlotContent(p, inBox, source.realIndex);
        else
            paintNodePreview(p, inBox);
        p.restore();
    }
    // The dragged element follows the pointer, held where it was grabbed.
    const bool end = source.effectType == EffectType::input || source.effectType == EffectType::output;
    const QSizeF size = end ? QSizeF(_sizes.operateNodeSize) : QSizeF(_sizes.itemSize);
    // Subtracting the grab offset gives the top left corner, so the picture does not jump when the
    // drag begins.
    const QRectF dragged(_drag->pointer - _drag->grab, size);
    if (slot)
        paintSlotContent(p, dragged, source.realIndex);
    else
        paintNodePreview(p, dragged);
}

void EffectChainWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto& chain = _chain;
    const bool canEdit = chain.canEditModelWithScene();
    // Painting order is stacking order: lines lie under the slots and nodes, and the drag previews
    // go last, above everything. Split and mix nodes are skipped while editing is locked but keep
    // their room in the row.
    paintLines(p, canEdit);
    for (const auto& row : chain.list())
        for (const auto& item : row.items) {
            if (item->isSlot())
                paintSlot(p, *item, canEdit);
            else if (canEdit && isNodeKind(item->effectType))
                paintNode(p, *item);
        }
    for (const auto& node : {chain.aInputItem(), chain.aOutputItem(), chain.bInputItem(), chain.bOutputItem()})
        paintOperateNode(p, *node, canEdit);
    paintDragPreviews(p);
}
