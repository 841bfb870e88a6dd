// The patch list's shared state: the rows of the processor's 300 patches (the patch library's),
// the search text, the selected patch and how the list steps from patch to patch.
//
// The selection follows the processor: a selection the user makes (a click, an arrow key, the
// previous/next buttons) is sent as the processor's current patch; one that only follows the
// processor's answers is not. Before the selection leaves a current patch with unsaved changes
// the user is asked whether to save it. The previous/next buttons take one step per patch the
// processor has loaded: each step closes a gate that the editor session opens again 200 ms after
// the processor's answer with the new patch (VXEditorSession is its one owner).
//
// The app's root view owns the one instance, so the search and the selection outlive a visit of
// the "Edit" tab.
//
// Positions count the rows shown (the search's result); indices count the patches. Without a
// search they are equal. No widget code: the list view and the step buttons bind to the signals.
#pragma once

#include "model/VXModelPreset/VXPresetListModel.h"
#include "thirdTools/EventBus/global_event_bus.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class EventBus;
class VXInteractions;
class VXModelPresetControl;
class VXPresetLibrary;

// Where the list scrolls so that a row shows (see PresetListSourceController::scrollFor).
struct VXListScroll {
    enum class Kind { none, jump, animate };
    Kind kind = Kind::none;
    double offset = 0; // the new scroll offset; for `toEnd` the list's end
    bool toEnd = false;
};

class PresetListSourceController : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 30; // design points
    static constexpr int kPresetCount = 300;

    struct Timing {
        int selectAfterSaveMs = 500;  // the save prompt's OK: the new patch 500 ms after the save
        int keyboardReleaseMs = 3000; // a keyboard step waits at most this for the answer
    };

    PresetListSourceController(VXPresetLibrary& library, VXModelPresetControl& currentPatch,
                               VXInteractions& interactions, EventBus& bus, QObject* parent = nullptr);
    ~PresetListSourceController() override;

    void setTiming(Timing timing) { _timing = timing; }
    const Timing& timing() const { return _timing; }

    // ---- rows and search ----------------------------------------------------------------------
    const QList<VXPresetListModel>& listModels() const;
    const QString& searchText() const { return _searchText; }
    void setSearchText(const QString& text);
    // The patch indices of the rows shown, in list order: every row without a search, else the
    // rows whose name holds the search text in any case (only names are searched).
    QList<int> filteredIndices() const;
    int filteredCount() const { return int(filteredIndices().size()); }
    // Position -> patch index, and back, matched by the processor's patch number; -1 none.
    int getListModelsIndexForFilteredItems(int position) const;
    int getFilteredItemsForListModelsIndex(int index) const;
    // The patch one shown row down or up from the selected one, wrapping at both ends; a selected
    // patch the search hides gives the first shown row going down and the last going up. -1 when
    // no row is shown.
    int getDownOruPfilteredItemIndex(bool isDown) const;

    // ---- selection ----------------------------------------------------------------------------
    int selectedIndex() const { return _selectedIndex; }
    bool movedDown() const { return _movedDown; }
    bool canChangePreset() const { return _canChangePreset; }
    bool isUpdatingDevice() const { return _isUpdatingDevice; }
    // Row `index` is the selected patch (the same patch number as the row at selectedIndex).
    bool isSelectedRow(int index) const;
    // The selected patch's row shows " *" while the processor reports unsaved changes.
    bool showsUnsavedMark(int index) const;
    bool currentPatchModified() const;
    bool hasCurrentPatch() const;

    // The one entry for a selection: nothing when `index` is selected already; a selection of the
    // user (updateDevice) first asks to save a modified current patch; then `index` is selected
    // and "ChangePatch" is announced.
    void updateSelectedIndex(int index, bool updateDevice = true);
    // The save prompt before the selection leaves a modified current patch: OK saves it under
    // its own name and selects `index` 500 ms later, Cancel selects it at once.
    void changePresetAlert(int index);
    // One shown row down or up, without the save prompt and without "ChangePatch" (the keyboard).
    void updateSelectedIndexWithBool(bool isDown, bool updateDevice);
    // Sends the selection to the processor.
    void updateDeviceCurretIndex(int index);
    // The selection becomes the current patch's index without sending or announcing anything.
    void followCurrentIndex();
    // The keyboard step: dropped while a step waits for the processor's answer (at most 3 s).
    void updateIndex(bool isDown);

    // Previous / next through all 300 patches, wrapping; one step per loaded patch (the gate),
    // nothing without a current patch.
    void goToNext();
    void goToPrevious();
    // The previous/next buttons: all patches without a search, the shown rows with one; both
    // behind the gate and the save prompt.
    void stepButton(bool isDown);
    // Takes one step through the gate: false while it is closed; otherwise it closes.
    bool takeStep();
    // The gate's owner opens it again (the editor session, after the processor's answer).
    void setCanChangePreset(bool open);

    // Asks to save a modified current patch first (OK: saved, then `then` 500 ms later; Cancel or
    // a tap outside: `then` at once); without unsaved changes `then` runs at once.
    void askToSaveThen(std::function<void()> then);
    // The same prompt where Cancel abandons: `then` only after OK and the save.
    void askToSaveOrAbandon(std::function<void()> then);

    // Where a list whose scroll offset and viewport height (design points) are given scrolls so
    // that the row at `position` shows: nothing when it shows; after a step down a jump that
    // leaves it as the bottom row (or an animation to the end for the last row), after a step up
    // an animation that leaves it as the bottom row.
    static VXListScroll scrollFor(int position, double offset, double viewport, double rowHeight, bool movedDown,
                                  int lastPosition);

Q_SIGNALS:
    // The rows shown changed: a new search text or any change of the rows.
    void rowsChanged();
    void searchTextChanged(const QString& text);
    void selectedIndexChanged(int index);
    // The list should bring the row at `position` (of the shown rows) into view.
    void revealRequested(int position);
    // The current patch's unsaved-change mark changed (" *").
    void unsavedMarkChanged();
    // The step gate opened or closed.
    void steppingChanged(bool canStep);

private:
    void setSelected(int index);
    void selectAndAnnounce(int index);
    void followProcessor();
    void processorGone();
    void savePresetLeft();
    void askToSave(std::function<void()> then, bool cancelGoesOn, int afterSaveMs);

    VXPresetLibrary& _library;
    VXModelPresetControl& _current;
    VXInteractions& _interactions;
    EventBus& _bus;
    Timing _timing;
    QString _searchText;
    int _selectedIndex = 0;
    bool _movedDown = false;
    bool _updateDevice = true;
    bool _canChangePreset = true;
    bool _isUpdatingDevice = false;
    int _keyboardStep = 0; // counts keyboard steps so an older 3 s release does nothing
    QObject _timers;       // context of pending one-shot timers
    EventSubscription _texts;
};
