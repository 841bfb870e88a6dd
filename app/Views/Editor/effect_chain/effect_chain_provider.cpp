/*
 * Turns the patch's routing addresses and slot data into two rows of view elements, and carries
 * taps, menu actions and drags back into that patch. Patch signals reach refresh(), which rebuilds
 * the rows in initData() and then emits changed(). Slot, split and mix elements are new after each
 * rebuild, so what must outlive them (click flags, dragged element, copy) sits in the provider,
 * while the four end nodes and two placeholders are reused and can be told apart by address.
 * Operations that edit the patch take a Hold, so signals raised by their own edits wait until they
 * finish. Node drags store addresses quietly while hovering, and operatorNodeDragEnd() writes them
 * openly.
 */
#include "Views/Editor/effect_chain/effect_chain_provider.h"

#include "model/VXModelPreset/VXModelPresetControl.h"
#include "thirdTools/EventBus/vx_events.h"

#include <algorithm>

namespace {

constexpr int kSlotsPerRow = 6;
// Node addresses name the gaps around row A's six slots: 0 is before the first slot and 6 after
// the last, so there are seven valid addresses and -1 stands for no node.
constexpr int kEndOfRowA = 6;

QString fileName(const QString& categoryName) { return categoryName.toLower(); }

QString blanksAsUnderscores(QString path) { return path.replace(QLatin1Char(' '), QLatin1Char('_')); }

const char* boolText(bool b) { return b ? "true" : "false"; }

} // namespace

QString toString(EffectType type)
{
    // There is no default branch, so a compiler can warn when a new enumerator is left out. A
    // value outside the enumerators falls through to the empty string.
    switch (type) {
    case EffectType::effect: return QStringLiteral("EffectType.effect");
    case EffectType::none: return QStringLiteral("EffectType.none");
    case EffectType::split: return QStringLiteral("EffectType.split");
    case EffectType::mix: return QStringLiteral("EffectType.mix");
    case EffectType::input: return QStringLiteral("EffectType.input");
    case EffectType::output: return QStringLiteral("EffectType.output");
    case EffectType::placeholder: return QStringLiteral("EffectType.placeholder");
    }
    return {};
}

QString EffectItem::toString() const
{
    // Each arg() call fills the lowest numbered markers still left, so the calls must stay in the
    // order %1 to %8. Strings passed together are put in as one step, so text in one cannot be
    // taken for a marker.
    return QStringLiteral("EffectItem(listIndex: %1, canDrag: %2, effectType: %3, realIndex: %4, isVisibity: %5, "
                          "canAccecpt: %6, hasDrag: %7, hasClick: %8)")
        .arg(listIndex)
        .arg(QLatin1String(boolText(canDrag)), ::toString(effectType))
        .arg(realIndex)
        .arg(QLatin1String(boolText(isVisibity)), QLatin1String(boolText(canAccecpt)), QLatin1String(boolText(hasDrag)),
             QLatin1String(boolText(hasClick)));
}

// The end nodes and placeholders are made once here and live as long as the provider. The drag
// code compares their addresses to tell chain B's input from chain A's, so they must not be
// recreated.
EffectChainProvider::EffectChainProvider(VXModelPresetControl& patch, EventBus& bus, QObject* parent)
    : QObject(parent)
    , _patch(patch)
    , _bus(bus)
    , _aInputItem(makeFixed(EffectType::input, 0, 0, false, false, true))
    , _aOutputItem(makeFixed(EffectType::output, 0, 0, false, true, true))
    , _bInputItem(makeFixed(EffectType::input, 1, 0, true, false, true))
    , _bOutputItem(makeFixed(EffectType::output, 1, 0, true, false, true))
    , _splitPlaceholder(makeFixed(EffectType::placeholder, 1, -1, false, true, false))
    , _mixPlaceholder(makeFixed(EffectType::placeholder, 1, -1, false, true, false))
{
    connect(&patch, &VXModelPresetControl::effectChainRefresh, this, &EffectChainProvider::onPatchChanged);
    connect(&patch, &VXModelPresetControl::routingChanged, this, &EffectChainProvider::onPatchChanged);
    connect(&patch, &VXModelPresetControl::currentPresetChanged, this, [this] {
        // The patch goes only with the processor: what was copied from it goes too.
        if (!_patch.curretPreset())
            clearCopyData();
    });
    // The catalogue names the categories the slots are drawn by.
    _catalogueLoaded = bus.subscribe<VXloadJsonFinishEvent>([this](const VXloadJsonFinishEvent&) { Q_EMIT changed(); });
    // The rows are built without a signal, so list() already holds its two rows when the
    // constructor returns; other code relies on _list[0] and _list[1].
    initData();
}

EffectChainProvider::~EffectChainProvider() = default;

// Holds nest by counting: an operation may call another that takes its own Hold, and only the
// release that brings the count back to 0 can trigger a rebuild.
EffectChainProvider::Hold::Hold(EffectChainProvider& chain) : _chain(chain) { ++_chain._holds; }

EffectChainProvider::Hold::~Hold()
{
    // Rebuilds only if a patch signal came in after the last refresh(). An operation that ends
    // with its own refresh() has already cleared _pending and is not derived twice.
    if (--_chain._holds == 0 && _chain._pending)
        _chain.refresh();
}

void EffectChainProvider::onPatchChanged()
{
    // A hold delays only this signal-driven path. Direct calls of refresh() or initData() inside a
    // hold still rebuild at once.
    if (_holds > 0) {
        _pending = true;
        return;
    }
    refresh();
}

int EffectChainProvider::selectedPosition() const { return _patch.selectModelIndex(); }

void EffectChainProvider::selectPosition(int position)
{
    // The patch is updated before the signal, so a listener that asks selectedPosition() gets the
    // new value.
    _patch.setSelectModelIndex(position);
    Q_EMIT selectionAnnounced(position);
}

EffectItemRef EffectChainProvider::makeFixed(EffectType type, int row, int realIndex, bool canDrag, bool canAccept,
                                             bool canClick)
{
    // Fields not set here keep the defaults of EffectItem: visible, not clicked, not dragged and
    // with logic index -1 until a rebuild places the element in a row.
    auto item = std::make_shared<EffectItem>();
    item->effectType = type;
    item->listIndex = row;
    item->realIndex = realIndex;
    item->canDrag = canDrag;
    item->canAccecpt = canAccept;
    item->canClick = canClick;
    return item;
}

EffectItemRef EffectChainProvider::makeSlotElement(int row) const
{
    // The -1 is provisional; initData() gives each slot its chain position right after building
    // the rows.
    return makeFixed(EffectType::effect, row, -1, true, true, true);
}

const QList<double>& EffectChainProvider::splitMode1Param()
{
    static const QList<double> p{100, 100, 46, 0, 0, 0, 0, 0, 0, 0};
    return p;
}

const QList<double>& EffectChainProvider::splitMode2Param()
{
    static const QList<double> p{100, 0, 100, 0, 0, 0, 0, 0, 0, 0};
    return p;
}

bool EffectChainProvider::canEditModelWithScene() const
{
    return _patch.curretPreset() != nullptr && _patch.curretScene() == 0;
}

// Rebuilds everything from the patch without emitting anything; refresh() adds the signal. Element
// references taken before the call may point to slots or nodes that are no longer in the rows.
void EffectChainProvider::initData()
{
    ++_derivations;
    const auto preset = _patch.curretPreset();

    _list.clear();
    for (int row = 0; row < 2; ++row) {
        EffectList l;
        for (int k = 0; k < kSlotsPerRow; ++k)
            l.items.append(makeSlotElement(row));
        _list.append(l);
    }

    // Chain positions; a dragged slot keeps its drag mark across the rebuild.
    int position = 0;
    for (auto& row : _list)
        for (auto& item : row.items)
            if (item->isSlot()) {
                // Positions are given before the split, mix and placeholders go in, so nodes never
                // shift them: row A holds 0 to 5 and row B 6 to 11.
                item->realIndex = position++;
                if (_dragItem && _dragItem->realIndex == item->realIndex)
                    item->hasDrag = _dragItem->hasDrag;
            }

    // Without a preset both addresses are -1, which leaves the rows with their twelve slots and no
    // nodes.
    const int a = preset ? preset->temp.splitNodeAddr : -1;
    const int b = preset ? preset->temp.mixerNodeAddr : -1;

    // With the split at address 6, the end of row A, chain A's output node is hidden.
    _aOutputItem->isVisibity = a != kEndOfRowA;
    _bInputItem->isVisibity = true;
    _splitItem.reset();
    if (a >= 0 && a <= kEndOfRowA) {
        _splitItem = makeFixed(EffectType::split, 0, a, true, true, false);
        // The element is new, so its click mark is restored from the flag that outlives it. Chain
        // B's input node is hidden for as long as a split exists; the mix does the same with chain
        // B's output node below.
        _splitItem->hasClick = _splitHasClick;
        _bInputItem->isVisibity = false;
    }
    _bOutputItem->isVisibity = true;
    _mixItem.reset();
    if (b >= 0 && b <= kEndOfRowA) {
        _mixItem = makeFixed(EffectType::mix, 0, b, true, true, false);
        _mixItem->hasClick = _mixHasClick;
        _bOutputItem->isVisibity = false;
    }

    auto& rowA = _list[0].items;
    if (_splitItem)
        rowA.insert(std::min<qsizetype>(_splitItem->realIndex, rowA.size()), _splitItem);
    // The split stands before the mix only when its address is not greater: then the mix goes
    // one place further.
    if (_mixItem) {
        // With split 2 and mix 4, the split goes in at index 2 and the mix at 4 + 1 = 5, which
        // leaves slots 2 and 3 between them. With split 4 and mix 2 the mix goes in at index 2
        // unshifted, since the split lies behind it. On equal addresses the split comes first.
        const bool afterSplit = _splitItem && _splitItem->realIndex <= _mixItem->realIndex;
        rowA.insert(std::min<qsizetype>(_mixItem->realIndex + (afterSplit ? 1 : 0), rowA.size()), _mixItem);
    }

    auto& rowB = _list[1].items;
    rowB.removeAll(_splitPlaceholder);
    rowB.removeAll(_mixPlaceholder);
    // The placeholders take the places in row B next to the end nodes hidden above: the first for
    // a split, the last for a mix.
    if (_splitItem)
        rowB.prepend(_splitPlaceholder);
    if (_mixItem)
        rowB.append(_mixPlaceholder);

    int logic = 0;
    // Logic indices count nodes and placeholders too, so row B starts at 6, 7 or 8 depending on
    // how many nodes row A holds. The drag code compares these indices, not chain positions, to
    // find the direction of a move.
    for (auto& row : _list)
        for (auto& item : row.items)
            item->logicIndex = logic++;

    if (preset) {
        const auto& t = preset->temp;
        // If either source list is empty, first() and last() must not be called; row B then keeps
        // the state it had before.
        if (!t.inputSource.isEmpty() && !t.outputSource.isEmpty()) {
            if (t.outputSource.first() == 2)
                _bChainState = EffectState::active;
            else if (t.inputSource.last() == 6 && !_splitItem)
                _bChainState = EffectState::inActive;
            else
                _bChainState = EffectState::active;
        }
        for (auto& item : rowB)
            item->effectState = _bChainState;
    }

    // Chain A's output stops being clickable exactly when the split at address 6 hides it. Chain
    // B's end nodes give up their clicks to the split and the mix.
    _aOutputItem->canClick = !_splitItem || _splitItem->realIndex < kEndOfRowA;
    _bInputItem->canClick = !_splitItem;
    _bOutputItem->canClick = !_mixItem;
}

void EffectChainProvider::refresh()
{
    // Cleared before the rebuild and the signal, so a change that a changed() listener causes
    // during a hold sets it again and is not lost.
    _pending = false;
    initData();
    Q_EMIT changed();
}

EffectItemRef EffectChainProvider::selectedNode() const
{
    if (!_hasNodeClick)
        return {};
    // The split and mix entries may be null here, hence the test before the mark is read.
    for (const auto& node : {_aInputItem, _aOutputItem, _bInputItem, _bOutputItem, _splitItem, _mixItem})
        if (node && node->hasClick)
            return node;
    // A selected split or mix node not rebuilt yet.
    if (_splitHasClick && _splitItem)
        return _splitItem;
    if (_mixHasClick && _mixItem)
        return _mixItem;
    return {};
}

void EffectChainProvider::operateOnTap(const EffectItemRef& item)
{
    // Clearing first also rebuilds the rows, so a split or mix passed in may no longer be the
    // current element. That is why the provider's own flags are set below: the last refresh()
    // copies them to the new element. A null item just clears the selection.
    setOperateCancelClick();
    if (!item)
        return;
    item->hasClick = true;
    _hasNodeClick = true;
    if (item->effectType == EffectType::split)
        _splitHasClick = true;
    if (item->effectType == EffectType::mix)
        _mixHasClick = true;
    _showOperatePanel = true;
    refresh();
}

void EffectChainProvider::setOperateCancelClick()
{
    _hasNodeClick = false;
    // The end nodes survive rebuilds and so would keep their marks; they have to be cleared by
    // hand. Listeners get changed() even if nothing was selected.
    for (const auto& node : {_aInputItem, _aOutputItem, _bInputItem, _bOutputItem, _splitItem, _mixItem})
        if (node)
            node->hasClick = false;
    _splitHasClick = false;
    _mixHasClick = false;
    _showOperatePanel = false;
    refresh();
}

// Just stores the value, with no rebuild or signal. The next initData() decides the state anew
// whenever the patch has both its input and output sources.
void EffectChainProvider::bChainStateReset() { _bChainState = EffectState::active; }

void EffectChainProvider::bChainStateToNone() { _bChainState = EffectState::inActive; }

void EffectChainProvider::tapSlot(int position)
{
    const Hold hold(*this);
    selectPosition(position);
    setOperateCancelClick();
    VXAlgorithmRefreshEvent announce;
    // The category is looked up by chain position, but the model code by slot number, so the
    // position is translated first.
    announce.category = _patch.getCurretCategoryID(position);
    announce.modelCode = _patch.getAlgIDWithSlotID(_patch.getSlotID(position));
    _bus.fire(announce);
    Q_EMIT slotTimeWanted();
}

void EffectChainProvider::toggleSlot(int position)
{
    const Hold hold(*this);
    const int slot = _patch.getSlotID(position);
    const int scene = _patch.curretScene();
    // Both on-states, 1 and 2, turn to 0, and 0 turns to 1; a slot in state 2 therefore comes back
    // as 1 after two presses.
    _patch.setModelSwitch(scene, slot, _patch.getModelSwitch(scene, slot) != 0 ? 0 : 1, true);
    refresh();
}

VXChainSlotLook EffectChainProvider::slotLook(int position) const
{
    VXChainSlotLook look;
    look.slot = _patch.getSlotID(position);
    look.category = _patch.getCategoryIDWithSlotID(look.slot);
    look.state = _patch.getModelSwitch(_patch.curretScene(), look.slot);
    const auto name = _patch.slotCategoryName(look.slot);
    look.occupied = name.has_value();
    // Occupied depends on the category having a name, not on the slot number. An empty slot
    // returns early with the add picture and with no category name or button path.
    if (!look.occupied) {
        look.icon = addButtonPath();
        return look;
    }
    look.categoryName = *name;
    look.icon = chainIconPath(*name, look.state);
    look.button = chainButtonPath(*name, look.state != 0);
    return look;
}

QString EffectChainProvider::chainIconPath(const QString& categoryName, int state)
{
    const QString suffix = state == 2 ? QStringLiteral("_on2.png") : state != 0 ? QStringLiteral("_on.png")
                                                                                : QStringLiteral("_off.png");
    // For a category "Big Room" in state 2 the file name becomes edit_chain_icon_big_room_on2.png.
    // Any other nonzero state uses _on and 0 uses _off.
    return blanksAsUnderscores(QStringLiteral("assets/image/Edit-EffectChain/edit_chain_icon_") + fileName(categoryName)
                               + suffix);
}

QString EffectChainProvider::chainButtonPath(const QString& categoryName, bool on)
{
    // The off picture is the same for all categories, so the name is ignored here.
    if (!on)
        return QStringLiteral("assets/image/Edit-EffectChain/edit_chain_btn_module_off.png");
    return blanksAsUnderscores(QStringLiteral("assets/image/Edit-EffectChain/edit_chain_btn_") + fileName(categoryName)
                               + QStringLiteral("_on.png"));
}

QString EffectChainProvider::addButtonPath()
{
    return QStringLiteral("assets/image/Edit-EffectChain/edit_chain_btn_add_module.png");
}

void EffectChainProvider::setCopyData(VXCopiedSlot copy)
{
    _copy = std::move(copy);
    Q_EMIT copyDataChanged();
}

void EffectChainProvider::clearCopyData()
{
    // Stays silent when there is nothing to forget, whereas setCopyData() signals on each call,
    // even for an equal copy.
    if (!_copy)
        return;
    _copy.reset();
    Q_EMIT copyDataChanged();
}

// ---- copy, paste, delete ------------------------------------------------------------------------

bool EffectChainProvider::copy(int position)
{
    const auto& c = _patch;
    if (!c.curretPreset() || !slotLook(position).occupied)
        return false;
    VXCopiedSlot copied;
    copied.slotId = c.getSlotID(position);
    copied.category = c.getCategoryIDWithSlotID(copied.slotId);
    copied.modelCode = c.getAlgIDWithSlotID(copied.slotId);
    // State and parameters are read from scene 0 whatever scene is current. The parameters are
    // stored in index order, so entry j is parameter j.
    copied.state = c.getModelSwitch(0, copied.slotId);
    for (int j = 0; j < VXModelPresetControl::kParamsPerSlot; ++j)
        copied.params.append(c.getAlgParamValue(0, copied.slotId, j));
    setCopyData(std::move(copied));
    return true;
}

bool EffectChainProvider::canPaste() const
{
    if (!_copy)
        return false;
    if (_copy->category != VXModelPresetControl::kCategoryIR && _copy->category != VXModelPresetControl::kCategoryCapture)
        return true;
    // The two kinds share one limit: with one IR slot and no capture slot the sum is 1 and the
    // paste is allowed, with one of each it is 2 and refused. Copies of other categories returned
    // true above.
    return _patch.irSlotNum() + _patch.catchSlotNum() <= 1;
}

bool EffectChainProvider::paset(int slot)
{
    if (!_copy)
        return false;
    const Hold hold(*this);
    // Takes a slot number, not a chain position, and tests nothing itself but that a copy exists.
    // The signals below go out whatever the patch answers, and they announce the selected
    // position, which need not be the pasted slot.
    const bool done = _patch.parseSlotData(slot, _copy->category, _copy->state, _copy->modelCode, _copy->params);
    refresh();
    Q_EMIT selectionAnnounced(_patch.selectModelIndex());
    Q_EMIT slotTimeWanted();
    return done;
}

bool EffectChainProvider::deleteSlot(const EffectItem& item)
{
    const Hold hold(*this);
    // The element is read before refresh(), because the rebuild replaces the slot elements in the
    // rows.
    const bool done = _patch.deleteSlotData(_patch.curretScene(), item.realIndex);
    refresh();
    Q_EMIT selectionAnnounced(_patch.selectModelIndex());
    Q_EMIT slotTimeWanted();
    return done;
}

// ---- drag and drop ------------------------------------------------------------------------------

namespace {
bool isNodeKind(EffectType t) { return t == EffectType::split || t == EffectType::mix; }
bool isEndKind(EffectType t) { return t == EffectType::input || t == EffectType::output; }
} // namespace

// Called as the pointer enters a row element. For slots it only answers, and the change waits for
// drop(); for split and mix kinds it also moves the node, so calling it is not free of effects.
DragAnswer EffectChainProvider::willAccept(const EffectItem& source, const EffectItem& target)
{
    // A rebuild during the drag gives a node a new object, so kind and index are compared as well
    // as the address. A node over itself answers inPlace, so that releasing it there does not
    // remove it.
    if (&source == &target || (source.effectType == target.effectType && source.realIndex == target.realIndex))
        return isNodeKind(source.effectType) ? DragAnswer::inPlace : DragAnswer::refuse;
    if (source.isSlot() && isNodeKind(target.effectType))
        return DragAnswer::refuse;
    if (isEndKind(source.effectType) && source.listIndex == target.listIndex)
        return DragAnswer::refuse;
    if (isNodeKind(source.effectType) && target.listIndex == 1)
        return DragAnswer::refuse;

    // The dragged end node is recognised by its address, since chain A's input has the same effect
    // type.
    const bool split = &source == _bInputItem.get() || source.effectType == EffectType::split;
    const bool mix = &source == _bOutputItem.get() || source.effectType == EffectType::mix;
    if (!split && !mix)
        return DragAnswer::accept;

    _isSplitDrag = split;
    // Copied before the placement, whose rebuild takes the current slot and node elements out of
    // the rows.
    const int h = target.logicIndex;
    const EffectItemRef& node = split ? _splitItem : _mixItem;
    if (node && node->logicIndex == h)
        return DragAnswer::inPlace;
    int address = target.realIndex;
    // A node not yet on the chain goes straight to the target's address. One already there moves a
    // single step: with the split at address 2 and no mix, slot 4 has logic index 5, so entering
    // it gives address 3, not 4.
    if (node)
        address = node->logicIndex < h ? node->realIndex + 1 : node->realIndex - 1;
    if (split)
        setSplitNodeAddr(address, h);
    else
        setMixNodeAddr(address, h);
    return DragAnswer::accept;
}

DragAnswer EffectChainProvider::nodeWillAccept(const EffectItem& node, const EffectItem& source)
{
    if (source.isSlot())
        return DragAnswer::refuse;
    const bool aIn = &node == _aInputItem.get();
    const bool aOut = &node == _aOutputItem.get();
    const bool bIn = &source == _bInputItem.get();
    const bool bOut = &source == _bOutputItem.get();
    if ((aIn || aOut) && (bIn || source.effectType == EffectType::split)) {
        // The ends of row A map to addresses 0 and 6. A hovered index of 0 is never greater than
        // the split's own logic index, so this call cannot push the mix along.
        setSplitNodeAddr(aIn ? 0 : kEndOfRowA, 0);
        // A node dragged from chain B is accepted as new, while an existing split has already been
        // moved and answers inPlace.
        return bIn ? DragAnswer::accept : DragAnswer::inPlace;
    }
    if ((aIn || aOut) && (bOut || source.effectType == EffectType::mix)) {
        setMixNodeAddr(aIn ? 0 : kEndOfRowA, 0);
        return bOut ? DragAnswer::accept : DragAnswer::inPlace;
    }
    return &source != &node && node.canAccecpt ? DragAnswer::accept : DragAnswer::refuse;
}

WillAcceptState EffectChainProvider::zoneFor(double previewLeft, double targetLeft)
{
    // For a target at 100, a preview left of 80 gives left, 80 to 100 inclusive gives middle and
    // anything above 100 gives right.
    if (previewLeft < targetLeft - 20)
        return WillAcceptState::left;
    if (previewLeft > targetLeft)
        return WillAcceptState::right;
    return WillAcceptState::middle;
}

void EffectChainProvider::drop(const EffectItem& source, const EffectItem& target, WillAcceptState zone)
{
    if (target.effectType == EffectType::placeholder)
        return;
    // The position means "insert after this one" for a slot coming from further back: dropping
    // slot 5 on the left of slot 3 gives 2, and it lands at 3. On the left of slot 0 this is -1.
    const int to = zone == WillAcceptState::left ? target.realIndex - 1 : target.realIndex;
    onAccept(target.listIndex, source.listIndex, source.realIndex, to, source.effectType, target.effectType,
             zone == WillAcceptState::middle);
}

void EffectChainProvider::onAccept(int targetRow, int sourceRow, int sourcePosition, int targetPosition,
                                   EffectType sourceKind, EffectType targetKind, bool swap)
{
    Q_UNUSED(targetRow);
    Q_UNUSED(sourceRow);
    Q_UNUSED(targetKind);
    const Hold hold(*this);
    // A drop before the first slot arrives as -1, which is no valid selection, so it becomes 0.
    int selected = std::max(targetPosition, 0);
    // Dragged nodes skip the reorder, as they were already placed while hovering; the selection
    // below still moves.
    if (sourceKind == EffectType::effect || sourceKind == EffectType::none) {
        _patch.effectChainReorder(sourcePosition, targetPosition, swap);
        // A slot moved down from a higher position lands one place after the target position.
        if (!swap && sourcePosition > targetPosition)
            selected = targetPosition + 1;
    }
    // Done after the reorder, so the panels that follow the announcement look up the slot that now
    // stands at that position.
    selectPosition(selected);
    refresh();
}

void EffectChainProvider::setDraggingDelete(bool dragging, const EffectItemRef& item, bool isRefresh)
{
    // A repeated call with the same state is ignored, including its item, so a drag must be ended
    // before another element can be recorded.
    if (dragging == _isDragging)
        return;
    _isDragging = dragging;
    _dragItem = item;
    // The mark must be set before refresh(), since initData() copies it from _dragItem to the new
    // element at the same chain position.
    if (item)
        item->hasDrag = dragging;
    if (isRefresh)
        refresh();
}

void EffectChainProvider::storeSplitQuietly(int address)
{
    // The guard has to live across the store and ends with this function, so later writes to the
    // patch are not affected.
    const VXModelPresetControl::SendingOff quiet(_patch);
    _patch.setSplitNodeAddr(address);
}

void EffectChainProvider::storeMixQuietly(int address)
{
    const VXModelPresetControl::SendingOff quiet(_patch);
    _patch.setMixNodeAddr(address);
}

void EffectChainProvider::setSplitNodeAddr(int address, int hovered)
{
    _isSplitDrag = true;
    const auto preset = _patch.curretPreset();
    if (!preset)
        return;
    // Without the hold, the first quiet store could rebuild the rows, and the tests after it would
    // compare elements of a half-changed layout.
    const Hold hold(*this);
    // If the mix stands first in row A and the split also wants address 0, the mix moves to 1,
    // which leaves one slot between them.
    if (_mixItem && _mixItem->logicIndex == 0 && address == 0)
        storeMixQuietly(1);
    // A split moving on toward a mix just ahead of it pushes the mix on along row A, or off its
    // end. A mix behind the split is not pushed.
    if (_splitItem && _mixItem && hovered > _splitItem->logicIndex && _mixItem->logicIndex > _splitItem->logicIndex
        && _mixItem->logicIndex - _splitItem->logicIndex <= 2) {
        // With split 2 and mix 3 their logic indices are 2 and 4, so one slot lies between them;
        // moving the split to 3 pushes the mix to 4. A mix at 6 would go to 7 and is taken off
        // with -1.
        const int mixAddress = preset->temp.mixerNodeAddr;
        storeMixQuietly(mixAddress + 1 > kEndOfRowA ? -1 : mixAddress + 1);
    }
    // A step left from address 0 gives -1, which takes the split off the chain; a step past the
    // end stays at 6.
    storeSplitQuietly(std::clamp(address, -1, kEndOfRowA));
    refresh();
}

void EffectChainProvider::setMixNodeAddr(int address, int hovered)
{
    _isSplitDrag = false;
    const auto preset = _patch.curretPreset();
    if (!preset)
        return;
    const Hold hold(*this);
    // The mirror of the rule for address 0: if the mix joins a split at 6, the split steps back to
    // 5 so that one slot stays between them.
    if (_splitItem && preset->temp.splitNodeAddr == kEndOfRowA && address == kEndOfRowA)
        storeSplitQuietly(kEndOfRowA - 1);
    // A mix moving back toward a split just before it pulls the split back along row A, or off
    // its start. A split after the mix is not pulled.
    if (_splitItem && _mixItem && hovered < _mixItem->logicIndex && _mixItem->logicIndex > _splitItem->logicIndex
        && _mixItem->logicIndex - _splitItem->logicIndex <= 2) {
        // With split 2 and mix 3, moving the mix to 2 pulls the split to 1. A split at 0 has no
        // place further back and is taken off with -1.
        const int splitAddress = preset->temp.splitNodeAddr;
        storeSplitQuietly(splitAddress - 1 < 0 ? -1 : splitAddress - 1);
    }
    storeMixQuietly(std::clamp(address, -1, kEndOfRowA));
    refresh();
}

void EffectChainProvider::operatorNodeDragEnd()
{
    auto& c = _patch;
    const Hold hold(*this);
    _changeFromPanel = true;
    // The placement's rebuilds are the views'; the node to select is the one the patch holds now.
    initData();
    if (_isSplitDrag) {
        if (_splitItem) {
            // The member itself is passed by reference, so when the first rebuild inside
            // operateOnTap() replaces the split, the parameter refers to the new element.
            operateOnTap(_splitItem);
        } else {
            // The drag took the split off the chain, so the selection mark goes to chain B's input
            // node, which is visible again without a split. The mix branch does the same with
            // chain B's output.
            for (const auto& node : {_aInputItem, _aOutputItem, _bOutputItem})
                node->hasClick = false;
            _splitHasClick = _mixHasClick = false;
            _bInputItem->hasClick = true;
        }
    } else {
        if (_mixItem) {
            operateOnTap(_mixItem);
        } else {
            for (const auto& node : {_aInputItem, _bInputItem, _aOutputItem})
                node->hasClick = false;
            _splitHasClick = _mixHasClick = false;
            _bOutputItem->hasClick = true;
        }
    }
    const auto preset = c.curretPreset();
    if (!preset)
        return;
    // Both addresses are read before either is written. They are the values the patch already
    // holds; writing them again without the quiet guard is what ends the silent phase of the drag.
    const int split = preset->temp.splitNodeAddr;
    const int mix = preset->temp.mixerNodeAddr;
    c.setSplitNodeAddr(split);
    c.setMixNodeAddr(mix);
}

void EffectChainProvider::cancelMixOrSplit(const EffectItem& item)
{
    auto& c = _patch;
    const Hold hold(*this);
    if (item.effectType == EffectType::split) {
        // No quiet guard here: the removal is written at once, as no drag end follows to do it.
        c.setSplitNodeAddr(-1);
        if (_splitItem && !_list.isEmpty())
            _list[0].items.removeAll(_splitItem);
        // The given item may be this very element, so its kind is read before the reference is
        // dropped and not used afterwards.
        _splitItem.reset();
        for (const auto& node : {_aInputItem, _aOutputItem, _bOutputItem})
            node->hasClick = false;
        _splitHasClick = _mixHasClick = false;
        _bInputItem->hasClick = true;
    } else if (item.effectType == EffectType::mix) {
        c.setMixNodeAddr(-1);
        if (_mixItem && !_list.isEmpty())
            _list[0].items.removeAll(_mixItem);
        _mixItem.reset();
        for (const auto& node : {_aInputItem, _bInputItem, _aOutputItem})
            node->hasClick = false;
        _splitHasClick = _mixHasClick = false;
        _bOutputItem->hasClick = true;
    }
    // Rebuilds once for the whole operation and clears _pending, so the hold adds no second
    // rebuild. The freed end node of chain B becomes visible and clickable again in this step.
    refresh();
}
