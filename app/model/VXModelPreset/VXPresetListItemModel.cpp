/*
 * Holds the patch rows as a flat Qt list model and pairs each change with the notification that
 * attached views need. Readers get a row by const pointer, while changes go through the methods
 * that set, move or swap rows. Positions outside the list are ignored or answered with an empty
 * result.
 */
#include "model/VXModelPreset/VXPresetListItemModel.h"

#include <algorithm>
#include <utility>

VXPresetListItemModel::VXPresetListItemModel(QObject* parent) : QAbstractListModel(parent) {}

int VXPresetListItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : size();
}

QVariant VXPresetListItemModel::data(const QModelIndex& index, int role) const
{
    const VXPresetListModel* r = index.isValid() && !index.parent().isValid() ? row(index.row()) : nullptr;
    if (r == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return r->name;
    case PresetIdRole:
        return r->presetId;
    case StyleRole:
        return r->style;
    case AuthorRole:
        return r->author;
    case InfoRole:
        return r->info;
    default:
        return {};
    }
}

QHash<int, QByteArray> VXPresetListItemModel::roleNames() const
{
    return {
        {NameRole, "name"}, {PresetIdRole, "presetId"}, {StyleRole, "style"}, {AuthorRole, "author"}, {InfoRole, "info"},
    };
}

// The pointer leads into the model's own list, so it must not be kept across a change of the rows;
// copy what is needed first.
const VXPresetListModel* VXPresetListItemModel::row(int i) const
{
    return i >= 0 && i < size() ? &_rows[i] : nullptr;
}

int VXPresetListItemModel::positionOfPresetId(int presetId) const
{
    for (int i = 0; i < size(); ++i)
        if (_rows[i].presetId == presetId)
            return i;
    return -1;
}

void VXPresetListItemModel::setRows(QList<VXPresetListModel> rows)
{
    // An empty list must take the reset path, because it has no last row for the dataChanged
    // range.
    if (rows.size() == _rows.size() && !rows.isEmpty()) {
        // Same rows, new contents: the view keeps its selection and scroll position.
        _rows = std::move(rows);
        Q_EMIT dataChanged(index(0), index(size() - 1));
        return;
    }
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

void VXPresetListItemModel::clear()
{
    if (_rows.isEmpty())
        return;
    beginResetModel();
    _rows.clear();
    endResetModel();
}

void VXPresetListItemModel::setRow(int i, const VXPresetListModel& row)
{
    if (i < 0 || i >= size())
        return;
    _rows[i] = row;
    Q_EMIT dataChanged(index(i), index(i));
}

void VXPresetListItemModel::moveRow(int from, int to)
{
    // Equal positions must stop here: beginMoveRows refuses them, and endMoveRows may only follow
    // a begin that succeeded.
    if (from == to || from < 0 || to < 0 || from >= size() || to >= size())
        return;
    // The destination is where the row goes before the move: one past `to` when moving down.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    // QList::move takes the final position: for a move from 2 to 5 it gets 5, whereas
    // beginMoveRows was given 6.
    _rows.move(from, to);
    endMoveRows();
}

void VXPresetListItemModel::swapRows(int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= size() || b >= size())
        return;
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    // The lower row goes down to the higher position; the higher row, now one above, goes up.
    moveRow(low, high);
    // Swapping 2 and 5 first moves 2 to 5, which shifts the old row 5 to 4, then moves 4 to 2. For
    // neighbours the second move has equal positions and does nothing.
    moveRow(high - 1, low);
}
