/*
 * Keeps one tick per row and never lets more rows be ticked than there are files. tick() and
 * setAllSelect() both test _count against _files before ticking a row. Each then recounts from the
 * list and emits changed().
 */
#include "Views/Editor/ir_manager_page/slot_selection.h"

#include <algorithm>

VXSlotSelection::VXSlotSelection(int rows, int files, int walkLimit, QObject* parent)
    : QObject(parent), _files(std::max(files, 0)), _walkLimit(walkLimit)
{
    for (int i = 0; i < rows; ++i)
        _ticked << false;
}

QList<int> VXSlotSelection::selected() const
{
    QList<int> out;
    for (int i = 0; i < _ticked.size(); ++i)
        if (_ticked[i])
            out << i;
    return out;
}

void VXSlotSelection::recount() { _count = int(std::count(_ticked.cbegin(), _ticked.cend(), true)); }

bool VXSlotSelection::tick(int row, bool value)
{
    if (row < 0 || row >= _ticked.size())
        return false;
    if (value && !_ticked[row] && _count >= _files) {
        Q_EMIT refused();
        return false;
    }
    _ticked[row] = value;
    recount();
    _allSelect = _count == _files;
    Q_EMIT changed();
    return true;
}

void VXSlotSelection::setAllSelect(bool value)
{
    _allSelect = value;
    const int limit = std::min(int(_ticked.size()), _walkLimit);
    for (int i = 0; i < limit; ++i) {
        // Earlier ticks count: with 3 files and row 4 already ticked, the walk adds rows 0 and 1
        // and stops.
        if (value && _count >= _files)
            break;
        if (value && !_ticked[i]) {
            _ticked[i] = true;
            ++_count;
        } else if (!value) {
            _ticked[i] = false;
        }
    }
    // Unticking does not lower _count in the loop, and ticks beyond the limit stay and must be
    // counted.
    recount();
    Q_EMIT changed();
}
