// The processor's 300-row patch list as a list model the patch-list view binds to.
//
// The rows belong to the patch library (VXPresetLibrary), which alone changes them (the processor's list
// answer, renames, styles, copies, swaps and moves); a view only reads. Changes keep the view's
// selection and scroll position: a row whose texts change gives dataChanged for that row; a swap
// or a move gives row moves (so a selected row stays selected where it went); a new list answer of
// the same length gives dataChanged over every row. Only emptying the list (the processor was
// unplugged) or a list of another length resets the model.
#pragma once

#include "model/VXModelPreset/VXPresetListModel.h"

#include <QAbstractListModel>
#include <QList>

class VXPresetListItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1, // also Qt::DisplayRole
        PresetIdRole,
        StyleRole,
        AuthorRole,
        InfoRole,
    };

    explicit VXPresetListItemModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<VXPresetListModel>& rows() const { return _rows; }
    // Row i, or null outside the list.
    const VXPresetListModel* row(int i) const;
    int size() const { return static_cast<int>(_rows.size()); }
    // The position of the first row with that presetId; -1 when none has it.
    int positionOfPresetId(int presetId) const;

private:
    friend class VXPresetLibrary;

    void setRows(QList<VXPresetListModel> rows);
    void clear();
    // Replaces row i (inside the list) and announces it.
    void setRow(int i, const VXPresetListModel& row);
    // Exchanges rows a and b (both inside the list, a != b) as two row moves.
    void swapRows(int a, int b);
    // Row `from` ends at position `to` (both inside the list).
    void moveRow(int from, int to);

    QList<VXPresetListModel> _rows;
};
