/*
 * Keeps the selected row, the search text and the stepping gates, and holds the selection in step
 * with the processor's current patch. A user's choice passes the save question, then setSelected,
 * which stores the row, sends it and signals the views. The processor's answer returns through
 * followProcessor and moves the selection without sending it back. What separates the two
 * directions is _updateDevice: it is set just before setSelected, applies to that one call and is
 * true again afterwards.
 */
#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"

#include "main/vx_interactions.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "res/VXLocalizations.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QTimer>

namespace {
const char* const kSaveTitle = "Save";
const char* const kSaveText = "Previous patch has been changed, do you want to save the patch?";
} // namespace

PresetListSourceController::PresetListSourceController(VXPresetLibrary& library, VXModelPresetControl& currentPatch,
                                                       VXInteractions& interactions, EventBus& bus, QObject* parent)
    : QObject(parent), _library(library), _current(currentPatch), _interactions(interactions), _bus(bus)
{
    _selectedIndex = _current.curretIndex();
    QAbstractItemModel* rows = _library.presetListModel();
    const auto changed = [this] { Q_EMIT rowsChanged(); };
    connect(rows, &QAbstractItemModel::dataChanged, this, changed);
    connect(rows, &QAbstractItemModel::modelReset, this, changed);
    connect(rows, &QAbstractItemModel::rowsInserted, this, changed);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(rows, &QAbstractItemModel::layoutChanged, this, changed);
    connect(rows, &QAbstractItemModel::rowsMoved, this, [this] {
        // A moved row takes the current patch along: the selection stays on that patch.
        if (_selectedIndex != _current.curretIndex()) {
            // The patch itself is unchanged and only its row number moved, so nothing is sent.
            _updateDevice = false;
            setSelected(_current.curretIndex());
        }
        Q_EMIT rowsChanged();
    });
    // Every answer to a patch request, also one the current patch could not read: a step waits
    // for no more.
    connect(&_current, &VXModelPresetControl::presetAnswered, this, &PresetListSourceController::followProcessor);
    connect(&_current, &VXModelPresetControl::currentPresetChanged, this, [this] {
        // Only the loss of the patch is handled here; a new patch is followed through
        // presetAnswered.
        if (!_current.curretPreset())
            processorGone();
    });
    connect(&_current, &VXModelPresetControl::presetInfoChanged, this, [this] { Q_EMIT unsavedMarkChanged(); });
    // The tool bar's "Save Patch" saved the current patch: the selection is the current patch.
    _texts = _bus.subscribe<TextEvent>([this](const TextEvent& e) {
        if (e.text == QLatin1String("SavePatchRefresh"))
            followCurrentIndex();
    });
}

PresetListSourceController::~PresetListSourceController() = default;

// ---- rows and search ---------------------------------------------------------------------------

const QList<VXPresetListModel>& PresetListSourceController::listModels() const { return _library.presetList(); }

void PresetListSourceController::setSearchText(const QString& text)
{
    // Equal text stops here, since each rowsChanged makes the views rebuild.
    if (text == _searchText)
        return;
    _searchText = text;
    Q_EMIT searchTextChanged(text);
    Q_EMIT rowsChanged();
}

// The shown rows as ascending indices into the whole list. The search ignores case and matches
// anywhere in the name: "lead" finds "Clean Lead".
QList<int> PresetListSourceController::filteredIndices() const
{
    const auto& rows = listModels();
    QList<int> shown;
    shown.reserve(rows.size());
    const QString needle = _searchText.toLower();
    for (int i = 0; i < rows.size(); ++i)
        if (needle.isEmpty() || rows.at(i).name.toLower().contains(needle))
            shown.append(i);
    return shown;
}

// Turns a shown position into a row of the whole list. The patch is found by its id, so of several
// rows with the same id the first is returned; a row with id -1 has no identity to look up and
// stands for itself.
int PresetListSourceController::getListModelsIndexForFilteredItems(int position) const
{
    const QList<int> shown = filteredIndices();
    if (position < 0 || position >= shown.size())
        return -1;
    const auto& rows = listModels();
    const int index = shown.at(position);
    const int id = rows.at(index).presetId;
    if (id == -1)
        return index;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).presetId == id)
            return i;
    return -1;
}

// The way back from a row to its shown position, by the same id rule. It gives -1 for a row out of
// range or hidden by the search.
int PresetListSourceController::getFilteredItemsForListModelsIndex(int index) const
{
    const auto& rows = listModels();
    const QList<int> shown = filteredIndices();
    if (shown.isEmpty() || index < 0 || index >= rows.size())
        return -1;
    const int id = rows.at(index).presetId;
    for (int p = 0; p < shown.size(); ++p) {
        const int at = shown.at(p);
        if (id == -1 ? at == index : rows.at(at).presetId == id)
            return p;
    }
    return -1;
}

// Steps through the shown rows and wraps at both ends. With three shown, down from 2 gives 0 and
// up from 0 gives 2; when the selected patch is hidden, down starts at the first and up at the
// last.
int PresetListSourceController::getDownOruPfilteredItemIndex(bool isDown) const
{
    const int n = filteredCount();
    if (n == 0)
        return -1;
    const int p = getFilteredItemsForListModelsIndex(_selectedIndex);
    int next;
    if (isDown)
        next = p < 0 || p + 1 >= n ? 0 : p + 1;
    else
        next = p < 0 || p - 1 < 0 ? n - 1 : p - 1;
    return getListModelsIndexForFilteredItems(next);
}

// ---- selection ---------------------------------------------------------------------------------

bool PresetListSourceController::hasCurrentPatch() const { return _current.curretPreset() != nullptr; }

// A star of 1 marks unsaved edits. Without a current patch the answer is false, so no save
// question appears.
bool PresetListSourceController::currentPatchModified() const
{
    const auto preset = _current.curretPreset();
    return preset && preset->star == 1;
}

// Compares ids and not rows, so every row with the selected patch's id counts as selected; for id
// -1 only the row itself does.
bool PresetListSourceController::isSelectedRow(int index) const
{
    const auto& rows = listModels();
    if (index < 0 || index >= rows.size() || _selectedIndex < 0 || _selectedIndex >= rows.size())
        return false;
    const int id = rows.at(_selectedIndex).presetId;
    return id == -1 ? index == _selectedIndex : rows.at(index).presetId == id;
}

bool PresetListSourceController::showsUnsavedMark(int index) const
{
    return isSelectedRow(index) && currentPatchModified();
}

void PresetListSourceController::setSelected(int index)
{
    if (index == _selectedIndex) {
        // The flag is reset even though nothing changes; a false left behind would keep the next
        // real choice from being sent.
        _updateDevice = true;
        return;
    }
    // Stored before the processor is told, so an answer arriving during that call already finds
    // the new row.
    _selectedIndex = index;
    if (_updateDevice)
        updateDeviceCurretIndex(index);
    else
        _updateDevice = true;
    Q_EMIT selectedIndexChanged(index);
    const int position = getFilteredItemsForListModelsIndex(index);
    if (position >= 0)
        Q_EMIT revealRequested(position);
}

// The event goes out after the selection has moved, so its listeners read the new row.
void PresetListSourceController::selectAndAnnounce(int index)
{
    setSelected(index);
    _bus.fire(TextEvent(QStringLiteral("ChangePatch")));
}

// The entry for a choice that may need the save question. Following the processor passes false and
// is never asked, because the processor has already changed patch.
void PresetListSourceController::updateSelectedIndex(int index, bool updateDevice)
{
    if (index == _selectedIndex)
        return;
    _updateDevice = updateDevice;
    if (updateDevice && currentPatchModified()) {
        changePresetAlert(index);
        return;
    }
    selectAndAnnounce(index);
}

// Saves the patch being left. It must run before the selection moves, as _selectedIndex is the
// place it saves to; the name comes from the list row, or from the patch if there is no such row.
void PresetListSourceController::savePresetLeft()
{
    const VXPresetListModel* row = _library.presetListModel()->row(_selectedIndex);
    const auto preset = _current.curretPreset();
    const QString name = row ? row->name : (preset ? preset->presetInfo.name : QString());
    _library.savePreset(_selectedIndex, name);
}

void PresetListSourceController::changePresetAlert(int index)
{
    // Copied because other calls can change the member while the question is open; select puts it
    // back just before use.
    const bool updateDevice = _updateDevice;
    const auto select = [this, index, updateDevice] {
        _updateDevice = updateDevice;
        selectAndAnnounce(index);
    };
    VXChoice choice;
    choice.title = vxTr(QString::fromLatin1(kSaveTitle));
    choice.text = vxTr(QString::fromLatin1(kSaveText));
    choice.onConfirm = [this, select] {
        savePresetLeft();
        // The change waits a little so that the save goes first. The timer belongs to _timers, so
        // it is dropped together with that object.
        QTimer::singleShot(_timing.selectAfterSaveMs, &_timers, select);
    };
    // Declining or closing the question skips the save but still changes the patch.
    choice.onCancel = select;
    choice.onDismiss = select;
    _interactions.choose(std::move(choice));
}

void PresetListSourceController::updateSelectedIndexWithBool(bool isDown, bool updateDevice)
{
    _updateDevice = updateDevice;
    const int target = getDownOruPfilteredItemIndex(isDown);
    if (target < 0) {
        // No row is shown, so setSelected will not run and the flag has to be reset here.
        _updateDevice = true;
        return;
    }
    // Set before the selection moves, because the reveal that follows reads the direction.
    _movedDown = isDown;
    setSelected(target);
}

void PresetListSourceController::updateDeviceCurretIndex(int index)
{
    if (!hasCurrentPatch())
        return;
    // Raised before the request: if the answer came during the call, raising it afterwards would
    // leave the keyboard waiting.
    _isUpdatingDevice = true;
    _current.changeCurretIndex(index);
}

void PresetListSourceController::followCurrentIndex()
{
    _updateDevice = false;
    setSelected(_current.curretIndex());
}

// One keyboard step through the shown rows, ignored while an earlier one is unanswered. The
// selection moves first without sending, and the request follows only if the row really changed,
// so a single shown row sends nothing.
void PresetListSourceController::updateIndex(bool isDown)
{
    if (_isUpdatingDevice)
        return;
    const int before = _selectedIndex;
    updateSelectedIndexWithBool(isDown, false);
    if (_selectedIndex == before)
        return;
    updateDeviceCurretIndex(_selectedIndex);
    // Whether or not the processor answers, the keyboard steps again 3 s later.
    const int step = ++_keyboardStep;
    QTimer::singleShot(_timing.keyboardReleaseMs, &_timers, [this, step] {
        // Only the latest step's timer may release the wait. If step 1 is answered and step 2
        // starts at 2 s, the timer of step 1 fires at 3 s, sees number 2 and leaves that wait
        // alone.
        if (step == _keyboardStep)
            _isUpdatingDevice = false;
    });
}

// Closes the gate for the caller that gets true; others get false until it is opened again.
bool PresetListSourceController::takeStep()
{
    if (!_canChangePreset)
        return false;
    setCanChangePreset(false);
    return true;
}

void PresetListSourceController::setCanChangePreset(bool open)
{
    if (open == _canChangePreset)
        return;
    _canChangePreset = open;
    Q_EMIT steppingChanged(open);
}

// Steps through the whole list by row number, without regard to the search.
void PresetListSourceController::goToNext()
{
    // Without a current patch there is nothing to step from (and nothing would answer a step).
    if (!hasCurrentPatch() || !takeStep())
        return;
    const int s = _selectedIndex;
    int target = s;
    if (s >= 0 && s < kPresetCount - 1) {
        target = s + 1;
        _movedDown = true;
    } else if (s == kPresetCount - 1) {
        // The wrap to the first row counts as moving up, so the list scrolls smoothly to the top
        // instead of jumping.
        target = 0;
        _movedDown = false;
    }
    updateSelectedIndex(target, true);
}

void PresetListSourceController::goToPrevious()
{
    if (!hasCurrentPatch() || !takeStep())
        return;
    const int s = _selectedIndex;
    int target = s;
    if (s >= 1) {
        target = s - 1;
        _movedDown = false;
    } else if (s == 0) {
        // The wrap to the last row counts as moving down, which makes scrollFor run to the very
        // end of the list.
        target = kPresetCount - 1;
        _movedDown = true;
    }
    updateSelectedIndex(target, true);
}

void PresetListSourceController::stepButton(bool isDown)
{
    // Without a search the step follows row numbers; with one it follows the shown rows.
    if (_searchText.isEmpty()) {
        isDown ? goToNext() : goToPrevious();
        return;
    }
    // Through the shown rows: the same gate and save prompt as the whole list, so an edited
    // patch is never left without asking.
    if (!hasCurrentPatch() || !takeStep())
        return;
    const int target = getDownOruPfilteredItemIndex(isDown);
    if (target < 0 || target == _selectedIndex) {
        // Nothing to step to: nothing is sent, so no answer would open the gate again.
        setCanChangePreset(true);
        return;
    }
    _movedDown = isDown;
    updateSelectedIndex(target, true);
}

void PresetListSourceController::followProcessor()
{
    // Cleared before the check, so an answer without a readable patch also ends the wait.
    _isUpdatingDevice = false;
    if (!_current.curretPreset())
        return;
    updateSelectedIndex(_current.curretIndex(), false);
    // Sent even when the row is the same, because the answer can change whether the patch counts
    // as edited.
    Q_EMIT unsavedMarkChanged();
}

void PresetListSourceController::processorGone()
{
    // The processor went away: the list starts again from its first patch, silently, and nothing
    // waits for an answer any more.
    _isUpdatingDevice = false;
    setCanChangePreset(true);
    _updateDevice = false;
    // Uses setSelected alone, so no "ChangePatch" event is fired.
    setSelected(_current.curretIndex());
    Q_EMIT unsavedMarkChanged();
}

// Here declining or closing the question also goes on, just without saving.
void PresetListSourceController::askToSaveThen(std::function<void()> then)
{
    askToSave(std::move(then), true, _timing.selectAfterSaveMs);
}

// Here the action runs only after a confirmed save, and then without a delay; declining gives it
// up.
void PresetListSourceController::askToSaveOrAbandon(std::function<void()> then)
{
    askToSave(std::move(then), false, 0);
}

void PresetListSourceController::askToSave(std::function<void()> then, bool cancelGoesOn, int afterSaveMs)
{
    // With nothing to save, the action runs before this call returns.
    if (!currentPatchModified()) {
        then();
        return;
    }
    VXChoice choice;
    choice.title = vxTr(QString::fromLatin1(kSaveTitle));
    choice.text = vxTr(QString::fromLatin1(kSaveText));
    choice.onConfirm = [this, then, afterSaveMs] {
        // The patch is read when the user answers, not when the question opens, so what is saved
        // is the patch current at that time.
        const auto preset = _current.curretPreset();
        _library.savePreset(_current.curretIndex(), preset ? preset->presetInfo.name : QString());
        if (afterSaveMs > 0)
            QTimer::singleShot(afterSaveMs, &_timers, then);
        else
            then();
    };
    if (cancelGoesOn) {
        choice.onCancel = then;
        choice.onDismiss = then;
    }
    _interactions.choose(std::move(choice));
}

// Works out how to bring a row into view, from numbers alone. With rows of 30 in a viewport of 600
// at offset 0, position 19 starts at 570 and is fully visible, so nothing moves; position 20
// starts at 600 and needs offset 600 - 600 + 30 = 30 to become the bottom row.
VXListScroll PresetListSourceController::scrollFor(int position, double offset, double viewport, double rowHeight,
                                                   bool movedDown, int lastPosition)
{
    VXListScroll scroll;
    if (position < 0)
        return scroll;
    const double rowTop = position * rowHeight;
    if (rowTop >= offset && rowTop <= offset + viewport - rowHeight)
        return scroll;
    const double asBottomRow = std::max(0.0, rowTop - viewport + rowHeight);
    // For the last row the caller scrolls to its own maximum, which avoids a remainder from
    // rounded row heights.
    if (movedDown && position == lastPosition) {
        scroll.kind = VXListScroll::Kind::animate;
        scroll.toEnd = true;
        return scroll;
    }
    // Downward steps jump and upward ones are animated; both place the row at the bottom, or as
    // near to it as offset 0 allows.
    scroll.kind = movedDown ? VXListScroll::Kind::jump : VXListScroll::Kind::animate;
    scroll.offset = asBottomRow;
    return scroll;
}
