// The ticks of a destination picker: one box per slot of the processor, as many ticked as files
// at most. Shared by the user IR and the capture import dialogs; no widget code.
#pragma once

#include <QList>
#include <QObject>

class VXSlotSelection : public QObject {
    Q_OBJECT
public:
    // `walkLimit`: "All Select" ticks only among the first so many slots (the processor's count).
    VXSlotSelection(int rows, int files, int walkLimit, QObject* parent = nullptr);

    int rowCount() const { return int(_ticked.size()); }
    int fileCount() const { return _files; }
    bool isTicked(int row) const { return row >= 0 && row < _ticked.size() && _ticked[row]; }
    int selectedCount() const { return _count; }
    bool allSelect() const { return _allSelect; }
    bool canImport() const { return _files > 0 && _count >= _files; }
    // The ticked slots, ascending: file k goes to the k-th.
    QList<int> selected() const;

    // A row's box asks for `value`. Ticking once as many slots as files are ticked is refused
    // (refused() is emitted, nothing changes). True when the row took the value.
    bool tick(int row, bool value);
    // The "All Select" box changed to `value`.
    void setAllSelect(bool value);
    // A tap on the text "All Select": the box inverts.
    void tapAllSelectText() { setAllSelect(!_allSelect); }

Q_SIGNALS:
    void changed();
    void refused();

private:
    void recount();

    QList<bool> _ticked;
    int _files;
    int _walkLimit;
    int _count = 0;
    bool _allSelect = false;
};
