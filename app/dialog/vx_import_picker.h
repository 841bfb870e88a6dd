// The patch import destination picker: before patch files go into the processor the user picks
// one destination patch per file from the processor's patch list. VXImportPicker is the picker's
// state and rules (no widget code); VXImportPickerView is its alert box. The picker only counts:
// it never reads the files.
#pragma once

#include "dialog/vx_AlertWidget.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class List_checkBox;
class QScrollArea;
class QScrollBar;
class VXText;

class VXImportPicker : public QObject {
    Q_OBJECT
public:
    enum class ImportResult {
        Disabled, // fewer destinations than files: nothing happens
        Reported, // as many as files: the indices went to the confirm callback
        TooMany,  // more than files (possible through the pre-selection): the warning
    };

    VXImportPicker(const QList<int>& preselected, int fileCount, int rowCount,
                   std::function<void(const QList<int>&)> onConfirm, std::function<void()> optionalCallback,
                   QObject* parent = nullptr);

    int fileCount() const { return _files; }
    int rowCount() const { return int(_chosen.size()); }
    bool isChosen(int row) const { return row >= 0 && row < _chosen.size() && _chosen[row]; }
    bool allSelect() const { return _allSelect; }

    // The number of chosen rows.
    int getSelectLenght() const { return _count; }
    // The chosen rows in ascending order.
    QList<int> getSelectLocation() const;

    // A row's box changed to `value`. Choosing is refused (refused() is emitted) once as many rows
    // as files are chosen; unchoosing is always allowed. Returns whether the row took the value.
    bool choose(int row, bool value);
    // True: choose unchosen rows from the top until there are as many as files (nothing is
    // unchosen); false: unchoose every row. The select-all flag is the caller's.
    void setAllSelect(bool value);
    // The select-all box changed to `value`.
    void setAllSelectBox(bool value);
    // A tap on the text "All Select": the flag inverts.
    void tapAllSelectText();

    bool canImport() const { return _count >= _files; }
    ImportResult import();
    // "Cancel": runs optionalCallback (the view then closes).
    void cancel();

    // Where the list scrolls to once it is shown: the row of the caller's first pre-selected index.
    int initialScrollOffset() const;
    // "A", the bank as two digits, "-" and the position, as `model` numbers its patches.
    static QString getPresetNumberWithIndex(VXDeviceModel model, int index);
    // The dimming of the "Import" button's picture: black at 50 % while too few are chosen.
    std::optional<QColor> getColorFilter() const;

Q_SIGNALS:
    void changed();
    void refused();
    void tooMany();

private:
    void recount();

    QList<int> _preselected;
    int _files;
    QList<bool> _chosen;
    int _count = 0;
    bool _allSelect = false;
    std::function<void(const QList<int>&)> _onConfirm;
    std::function<void()> _optionalCallback;
};

// The picker's alert box: the title, the count, a 350 x 300 list of every patch with a check box,
// "All Select", "Cancel" and "Import". It refreshes in place when the picker changes.
class VXImportPickerView : public VXAlertBox {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;
    static constexpr int kScrollDelayMs = 400;
    static constexpr int kScrollMs = 300;

    // One row per patch name (the processor's patch list), numbered as `model` numbers them.
    VXImportPickerView(const QList<int>& preselected, int fileCount, VXDeviceModel model, const QStringList& patchNames,
                       std::function<void(const QList<int>&)> onConfirm, std::function<void()> optionalCallback,
                       const VXAlertStyle& style);

    VXImportPicker* picker() const { return _picker; }
    QList<List_checkBox*> rows() const { return _rows; }
    QScrollBar* scrollBar() const;
    QWidget* selectAll() const { return _selectAll; }
    QWidget* cancelButton() const { return _cancel; }
    QWidget* importButton() const { return _import; }
    QString countText() const;

    void attach(const VXOverlayRef& handle) override;

private:
    void refresh();
    void scrollToStart();

    VXImportPicker* _picker;
    QScrollArea* _scroll;
    QList<List_checkBox*> _rows;
    VXText* _count;
    QWidget* _selectAll;
    QWidget* _cancel;
    QWidget* _import;
};
