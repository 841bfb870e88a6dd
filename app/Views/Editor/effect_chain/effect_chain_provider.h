// The state of the effect chain view, one for the app's root view: two rows of view elements
// derived from the current patch (its chain order and routing), the routing-node selection, the
// state of row B and the effect slot held for pasting. It keeps no copy of the patch.
//
// The rows are derived again whenever the current patch announces a change of what the chain
// shows (its slots, states, order, routing or a new patch) and never for a plain parameter value,
// so a knob step leaves them alone. changed() follows every derivation and every change of the
// state held here: the views that read the chain state repaint on it.
#pragma once

#include "thirdTools/EventBus/global_event_bus.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class VXModelPresetControl;

enum class EffectType { effect, none, split, mix, input, output, placeholder };
enum class EffectState { active, inActive };
enum class WillAcceptState { left, middle, right };
// What an element answers to a dragged element entering it. `inPlace` is a refusal that leaves
// a dragged split or mix node where it stands (over its own new place, or an input or output
// node it was just moved next to): releasing it there keeps it on the chain.
enum class DragAnswer { refuse, accept, inPlace };

QString toString(EffectType type);

// One element of the chain view.
struct EffectItem {
    int listIndex = 0;                // 0 row A, 1 row B
    bool canDrag = false;
    EffectType effectType = EffectType::effect;
    int realIndex = -1;               // slot: chain position; split/mix: node address; in/out: 0
    bool isVisibity = true;
    bool canAccecpt = false;
    bool canClick = true;
    bool hasDrag = false;
    bool hasClick = false;
    int logicIndex = -1;              // place in row A followed by row B
    EffectState effectState = EffectState::active;
    bool isHover = false;

    bool isSlot() const { return effectType == EffectType::effect || effectType == EffectType::none; }
    QString toString() const;
};
using EffectItemRef = std::shared_ptr<EffectItem>;

struct EffectList {
    QList<EffectItemRef> items;
};

// A copied effect slot: what a paste puts into another slot.
struct VXCopiedSlot {
    int slotId = -1;
    int category = -1;
    int state = 0;
    int64_t modelCode = 0;
    QList<double> params;

    bool operator==(const VXCopiedSlot&) const = default;
};

// What the chain view draws for one slot element (derived, never stored).
struct VXChainSlotLook {
    int slot = -1;               // slot number at the chain position, -1 without a patch
    int category = -1;           // category index, -1 when empty
    QString categoryName;        // empty when the catalogue lacks the index
    int state = 0;               // on/off state in the current scene (0, 1 or 2)
    bool occupied = false;       // a category the catalogue knows
    QString icon;                // picture path (add image for an empty slot)
    QString button;              // on/off button picture (occupied slots only)
};

class EffectChainProvider : public QObject {
    Q_OBJECT
public:
    // Follows `patch` and edits it. `bus` carries the announcement of a tapped slot's model to the
    // panels that follow it there, and the catalogue's load.
    EffectChainProvider(VXModelPresetControl& patch, EventBus& bus, QObject* parent = nullptr);
    ~EffectChainProvider() override;

    // How many times the rows were derived (tests and the benchmark).
    int derivations() const { return _derivations; }
    // The current patch's selected chain position.
    int selectedPosition() const;
    // The chain position p becomes the selected one (also when it was), and selectionAnnounced
    // tells the panels of the selected slot.
    void selectPosition(int position);

    // ---- rows ---------------------------------------------------------------------------------
    // Derives the rows, the nodes and the row-B state from the current patch again.
    void initData();
    const QList<EffectList>& list() const { return _list; }
    EffectItemRef splitItem() const { return _splitItem; }
    EffectItemRef mixItem() const { return _mixItem; }
    const EffectItemRef& aInputItem() const { return _aInputItem; }
    const EffectItemRef& aOutputItem() const { return _aOutputItem; }
    const EffectItemRef& bInputItem() const { return _bInputItem; }
    const EffectItemRef& bOutputItem() const { return _bOutputItem; }
    const EffectItemRef& splitPlaceholder() const { return _splitPlaceholder; }
    const EffectItemRef& mixPlaceholder() const { return _mixPlaceholder; }
    EffectState bChainState() const { return _bChainState; }
    static const QList<double>& splitMode1Param();
    static const QList<double>& splitMode2Param();

    // ---- flags ----------------------------------------------------------------------------------
    bool hasNodeClick() const { return _hasNodeClick; }
    // The selected routing node (one of the four input and output nodes, or the split or mix
    // element of the last rebuild), or null while none is selected. Its effectType and listIndex
    // tell which: input/output of row 0 or 1, split, mix. Follows changed().
    EffectItemRef selectedNode() const;
    bool showOperatePanel() const { return _showOperatePanel; }
    bool changeFromPanel() const { return _changeFromPanel; }
    void setChangeFromPanel(bool fromPanel) { _changeFromPanel = fromPanel; }
    bool isDragging() const { return _isDragging; }

    // A patch is loaded and scene 0 is the current scene: models, order and routing may change.
    bool canEditModelWithScene() const;

    // ---- operations -----------------------------------------------------------------------------
    // Derives the rows again and notifies.
    void refresh();
    // Selects a routing node (its element), shows the routing panel.
    void operateOnTap(const EffectItemRef& item);
    // Clears the node selection and closes the routing panel.
    void setOperateCancelClick();
    void bChainStateReset();
    void bChainStateToNone();

    // The slot tap: chain position p becomes the selected position, the node selection is
    // cleared, the slot's model is announced (VXAlgorithmRefreshEvent) and slotTimeWanted asks for
    // the slot's processing time.
    void tapSlot(int position);
    // The on/off button of the slot at chain position p in the current scene: the scene's on/off
    // states are written at once.
    void toggleSlot(int position);
    // What a slot element shows.
    VXChainSlotLook slotLook(int position) const;
    // Picture paths of a category's chain icon (state 0 off, 1 on, 2 the second on-state) and of
    // the on/off button.
    static QString chainIconPath(const QString& categoryName, int state);
    static QString chainButtonPath(const QString& categoryName, bool on);
    static QString addButtonPath();

    // ---- copy buffer and slot menu -------------------------------------------------------------
    const std::optional<VXCopiedSlot>& copyData() const { return _copy; }
    void setCopyData(VXCopiedSlot slot);
    // Forgets the copied slot: nothing can be pasted. Done when the processor goes away (the
    // current patch is dropped).
    void clearCopyData();
    // Copies the occupied slot at chain position p with its scene-0 state and parameters; false
    // (nothing copied) for an empty position or without a patch.
    bool copy(int position);
    // A copy exists and may go into this patch: an IR or capture copy needs the patch to hold at
    // most one IR or capture slot.
    bool canPaste() const;
    // Puts the copy into the slot (every scene); the current patch's answer.
    bool paset(int slot);
    // Empties the slot at the element's chain position in the current scene; the current patch's
    // answer: false when it refused.
    bool deleteSlot(const EffectItem& item);

    // ---- drag and drop -------------------------------------------------------------------------
    // The node being placed is of split kind (chain B's input node or the split) or of mix kind.
    bool isSplitDrag() const { return _isSplitDrag; }
    void setSplitDrag(bool split) { _isSplitDrag = split; }
    EffectItemRef dragItem() const { return _dragItem; }
    // A row element `target` is entered by the dragged `source`; placing a dragged node moves it
    // one step toward the target.
    DragAnswer willAccept(const EffectItem& source, const EffectItem& target);
    // An input or output node is entered by the dragged `source`.
    DragAnswer nodeWillAccept(const EffectItem& node, const EffectItem& source);
    // The drop zone from the left edge x of the dragged preview and the target's left edge.
    static WillAcceptState zoneFor(double previewLeft, double targetLeft);
    // A release over a row element that accepted (a placeholder takes nothing).
    void drop(const EffectItem& source, const EffectItem& target, WillAcceptState zone);
    // The rows' drop callback.
    void onAccept(int targetRow, int sourceRow, int sourcePosition, int targetPosition, EffectType sourceKind,
                  EffectType targetKind, bool swap);
    // Records the drag of an occupied slot.
    void setDraggingDelete(bool dragging, const EffectItemRef& item, bool isRefresh = true);
    // Place a dragged node (stored, not sent; the drag's end sends). `hovered` is the logic index
    // of the element under the pointer.
    void setSplitNodeAddr(int address, int hovered);
    void setMixNodeAddr(int address, int hovered);
    // The end of a node drag: the node is selected and both node addresses are written.
    void operatorNodeDragEnd();
    // A split or mix node released off the chain is removed (its address -1 is written).
    void cancelMixOrSplit(const EffectItem& item);

Q_SIGNALS:
    // The notify: the chain state or what it derives from changed; the rows are current.
    void changed();
    void copyDataChanged();
    // A slot was selected (a tap, a drop, a new patch; also one selected already), or a paste or a
    // delete replaced what a slot holds: the panels of the selected slot follow it.
    void selectionAnnounced(int position);
    // A slot was tapped, pasted into or emptied: its processing time is read again.
    void slotTimeWanted();

private:
    // Holds the derivations the current patch asks for while this object changes the patch
    // itself: its own operation reads the elements it started with and derives once, at the end.
    class Hold {
    public:
        explicit Hold(EffectChainProvider& chain);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        EffectChainProvider& _chain;
    };

    void onPatchChanged();
    EffectItemRef makeSlotElement(int row) const;
    static EffectItemRef makeFixed(EffectType type, int row, int realIndex, bool canDrag, bool canAccept, bool canClick);
    // Stores a node address without writing it: the drag's end writes both.
    void storeSplitQuietly(int address);
    void storeMixQuietly(int address);

    VXModelPresetControl& _patch;
    EventBus& _bus;
    EventSubscription _catalogueLoaded;
    int _holds = 0;
    bool _pending = false;
    int _derivations = 0;
    QList<EffectList> _list;
    EffectItemRef _splitItem;
    EffectItemRef _mixItem;
    bool _splitHasClick = false;
    bool _mixHasClick = false;
    bool _hasNodeClick = false;
    bool _showOperatePanel = false;
    bool _isDragging = false;
    bool _isSplitDrag = false;
    EffectItemRef _dragItem;
    bool _changeFromPanel = false;
    EffectItemRef _aInputItem, _aOutputItem, _bInputItem, _bOutputItem;
    EffectItemRef _splitPlaceholder, _mixPlaceholder;
    EffectState _bChainState = EffectState::active;
    std::optional<VXCopiedSlot> _copy;
};
