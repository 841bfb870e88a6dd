/*
 * Turns clicks, key releases and drags on the patch list into calls on the source controller and
 * the library, and keeps the multi-selection, tap gate and style groups the rows are drawn from.
 * Patches are held by their index in the library's list, and positions on screen are translated
 * first. A plain tap shuts the gate and hands the row to the source; the processor's answer, a
 * timer or the loss of the device opens it again. The groups are derived from the library's rows
 * on each row change and announced only when they differ.
 */
#include "Views/Editor/preset_list_controller/vx_preset_list_state.h"

#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "res/vx_functions.h"

#include <algorithm>

VXPresetListState::VXPresetListState(PresetListSourceController& source, VXPresetLibrary& library,
                                     VXModelPresetControl& currentPatch, const VXConnectedDevice& device,
                                     QObject* parent)
    : QObject(parent), _source(source), _library(library), _current(currentPatch), _device(device)
{
    // Starting a running timer begins its wait anew: with the default 1000 ms, dropped taps at 0
    // and 600 ms open the gate at 1600 ms, unless an answer opens it sooner.
    _tapTimer.setSingleShot(true);
    connect(&_tapTimer, &QTimer::timeout, this, [this] { _canTapRow = true; });
    connect(&_source, &PresetListSourceController::rowsChanged, this, &VXPresetListState::getCataListInfor);
    connect(&_source, &PresetListSourceController::selectedIndexChanged, this, [this] {
        // The group of the selected patch opens.
        int group = -1, position = -1;
        if (groupOf(_source.selectedIndex(), &group, &position) && !_expanded.value(group)) {
            _expanded[group] = true;
            Q_EMIT groupsChanged();
        }
        Q_EMIT selectionChanged();
    });
    // The mark is part of shownName, so the rows must be redrawn although the selection itself is
    // the same.
    connect(&_source, &PresetListSourceController::unsavedMarkChanged, this, &VXPresetListState::selectionChanged);
    // The processor has loaded the patch a tap asked for: taps are taken again a moment later.
    connect(&_current, &VXModelPresetControl::presetAnswered, this, [this] { reopenTapsSoon(); });
    connect(&_device, &VXConnectedDevice::changed, this, [this] {
        // With no device a pending patch answer may not come, so the gate is opened here instead
        // of waiting for it.
        if (_device.model() == VXDeviceModel::none) {
            _selectList.clear();
            _canTapRow = true;
            Q_EMIT selectionChanged();
        }
    });
    // What the processor reports of its list while the list is shown. A patch cleared there: the
    // patch it is on is asked again.
    connect(&_library, &VXPresetLibrary::clearReported, this, [this] { _current.requestCurretIndex(); });
    // Its list changed: it is read again, and the selection stays on the current patch.
    connect(&_library, &VXPresetLibrary::listChangeReported, this, [this] {
        _library.startLoadPresetList();
        _source.followCurrentIndex();
    });
    // A current patch index outside the list: the processor is asked to load the first patch
    // (when the list shows that one selected already, the selection has nothing to change, but
    // the processor still has to be told).
    connect(&_current, &VXModelPresetControl::currentIndexRefused, this, [this] {
        if (_source.selectedIndex() == 0)
            _source.updateDeviceCurretIndex(0);
        else
            _source.updateSelectedIndex(0, true);
    });
    // Must have its full size before any group is looked up: getCataListInfor builds at most
    // kStyleCount groups, so an index from groupOf fits the unchecked _expanded[group] writes.
    _expanded = QList<bool>(kStyleCount, false);
    getCataListInfor();
    int group = -1, position = -1;
    // The connections above report later changes only, so the group of the patch selected already
    // is opened by hand.
    if (groupOf(_source.selectedIndex(), &group, &position))
        _expanded[group] = true;
}

VXPresetListState::~VXPresetListState() = default;

// ---- what the rows show --------------------------------------------------------------------------

QString VXPresetListState::numberText(int index) const { return vxPresetBankName(_device.model(), index); }

bool VXPresetListState::isSelected(int index) const { return _source.isSelectedRow(index); }

bool VXPresetListState::isHighlighted(int index) const
{
    return _selectList.isEmpty() ? _source.isSelectedRow(index) : _selectList.contains(index);
}

QString VXPresetListState::shownName(int index) const
{
    const VXPresetListModel* row = _library.presetListModel()->row(index);
    const QString name = row ? row->name : QString();
    return _source.showsUnsavedMark(index) ? name + QStringLiteral(" *") : name;
}

// ---- multi-selection and taps ----------------------------------------------------------------------

void VXPresetListState::setTab(Tab tab)
{
    if (tab == _tab)
        return;
    _tab = tab;
    Q_EMIT tabChanged(tab);
}

void VXPresetListState::addToSelection(int index)
{
    // Negative indexes and duplicates are dropped; the list keeps the order in which patches were
    // added.
    if (index >= 0 && !_selectList.contains(index))
        _selectList.append(index);
}

// The order of the checks matters. The gate comes first, so taps with Command or Shift are dropped
// during a load too, and Command wins when both keys are held.
void VXPresetListState::tapRow(int index, int displayIndex, bool commandHeld, bool shiftHeld)
{
    if (!_canTapRow) {
        // The processor is still loading the last patch chosen: this tap is dropped, and taps are
        // taken again a second later whatever the processor does.
        _tapTimer.start(_timing.tapReopenMs);
        return;
    }
    const int selected = _source.selectedIndex();
    // Tapping the selected row, with or without a key, only ends the multi-selection. Nothing is
    // loaded, so the gate stays open.
    if (_source.isSelectedRow(index)) {
        _selectList.clear();
        Q_EMIT selectionChanged();
        return;
    }
    if (commandHeld) {
        // The selected patch has to join too, because isHighlighted ignores it once the list has
        // entries. With patch 4 selected, Command-tapping 7 gives 4, 7, and tapping 9 next gives
        // 4, 7, 9.
        addToSelection(selected);
        addToSelection(index);
        Q_EMIT selectionChanged();
        return;
    }
    if (shiftHeld) {
        if (_tab == Tab::all) {
            const int from = _source.getFilteredItemsForListModelsIndex(selected);
            if (from < 0) {
                // The selected patch is hidden by the search: there is no range, only the row.
                addToSelection(index);
            } else {
                // The range runs over filtered positions, not patch indexes. If the search shows
                // patches 2, 5, 9, 12 and 5 is selected, a Shift-tap on 12 spans positions 1 to 3
                // and adds 5, 9, 12. Patches chosen earlier stay in the list.
                const int lo = std::min(from, displayIndex), hi = std::max(from, displayIndex);
                for (int p = lo; p <= hi; ++p)
                    addToSelection(_source.getListModelsIndexForFilteredItems(p));
            }
        } else {
            // The style groups in display order, as one sequence.
            QList<int> shown;
            for (const StyleGroup& g : _cataList)
                shown += g.cells;
            // displayIndex counts within one group here, so the tapped row is found by patch
            // index. With groups 1, 4 and 0, 6, going from 4 to 6 adds 4, 0, 6.
            const int at = shown.indexOf(index);
            int from = -1;
            for (int p = 0; p < shown.size() && from < 0; ++p)
                if (_source.isSelectedRow(shown.at(p)))
                    from = p;
            if (from < 0 || at < 0) {
                addToSelection(index);
            } else {
                for (int p = std::min(from, at); p <= std::max(from, at); ++p)
                    addToSelection(shown.at(p));
            }
        }
        Q_EMIT selectionChanged();
        return;
    }
    _selectList.clear();
    Q_EMIT selectionChanged();
    // Shut before the source acts, so a tap arriving meanwhile is already dropped. If no answer
    // follows, the next dropped tap starts the timer that opens it.
    _canTapRow = false;
    _source.updateSelectedIndex(index, true);
}

void VXPresetListState::selectAll()
{
    _selectList.clear();
    // Patches whose style matches no group are left out here, while the other tab takes whatever
    // the search lets through.
    if (_tab == Tab::style) {
        for (const StyleGroup& g : _cataList)
            for (int index : g.cells)
                addToSelection(index);
    } else {
        for (int index : _source.filteredIndices())
            addToSelection(index);
    }
    Q_EMIT selectionChanged();
}

void VXPresetListState::arrowReleased(bool isDown)
{
    // The step is handed over as a callback, so it can wait for the save prompt.
    _source.askToSaveThen([this, isDown] { _source.updateIndex(isDown); });
}

void VXPresetListState::dragMoved(int oldPosition, int newPosition)
{
    // Taking the row out shifts those after it up by one: row 2 dropped before row 5 ends at 4,
    // and dropped before row 3 it stays at 2, which is no move.
    if (oldPosition < newPosition)
        --newPosition;
    if (newPosition == oldPosition || oldPosition < 0 || newPosition < 0)
        return;
    setMovePreset(newPosition, oldPosition);
}

void VXPresetListState::setMovePreset(int newPosition, int oldPosition)
{
    const int newIndex = _source.getListModelsIndexForFilteredItems(newPosition);
    const int oldIndex = _source.getListModelsIndexForFilteredItems(oldPosition);
    if (newIndex < 0 || oldIndex < 0)
        return;
    _library.movePreset(newIndex, oldIndex);
    // A move changes which patch an index stands for, so the old multi-selection would point at
    // other patches.
    _selectList.clear();
    _source.updateSelectedIndex(_current.curretIndex(), false);
    Q_EMIT selectionChanged();
}

void VXPresetListState::reopenTapsSoon()
{
    // Each call has its own shot. It also stops the timer of a dropped tap, which has nothing left
    // to open.
    QTimer::singleShot(_timing.patchReopenMs, this, [this] {
        _tapTimer.stop();
        _canTapRow = true;
    });
}

// ---- style groups ----------------------------------------------------------------------------------

void VXPresetListState::getCataListInfor()
{
    const QStringList& english = listName_en();
    const QStringList& shown = listName();
    const auto& rows = _library.presetList();
    QList<StyleGroup> groups;
    for (int s = 0; s < english.size() && s < kStyleCount; ++s) {
        StyleGroup g;
        g.style = english.at(s);
        // A translated list shorter than the English one falls back to the untranslated style.
        g.title = shown.value(s, g.style);
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).style == g.style) // exactly: "rock" or "" is in no group
                g.cells.append(i);
        groups.append(std::move(g));
    }
    // The sizes are compared first because std::equal reads as many entries of _cataList as groups
    // has. Titles count as well, so a changed translation is announced even when the patches are
    // the same.
    const bool same = groups.size() == _cataList.size()
        && std::equal(groups.begin(), groups.end(), _cataList.begin(),
                      [](const StyleGroup& a, const StyleGroup& b) { return a.cells == b.cells && a.title == b.title; });
    if (same)
        return;
    _cataList = std::move(groups);
    Q_EMIT groupsChanged();
}

QList<int> VXPresetListState::getCataListLenght(int group) const { return _cataList.value(group).cells; }

bool VXPresetListState::isExpanded(int group) const { return _expanded.value(group); }

void VXPresetListState::setExpanded(int group, bool expanded)
{
    if (group < 0 || group >= _expanded.size() || _expanded.at(group) == expanded)
        return;
    _expanded[group] = expanded;
    Q_EMIT groupsChanged();
}

// The outputs are written only on success. With groups 3, 8 and 1, 5, patch 5 gives group 1,
// position 1.
bool VXPresetListState::groupOf(int index, int* group, int* position) const
{
    for (int g = 0; g < _cataList.size(); ++g) {
        const qsizetype at = _cataList.at(g).cells.indexOf(index);
        if (at >= 0) {
            *group = g;
            *position = int(at);
            return true;
        }
    }
    return false;
}
