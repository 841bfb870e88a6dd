// The patch list screen's own state: the multi-selection the menu operations work on, the row
// taps (a plain click loads a patch; Command/Ctrl adds a patch, Shift a range; a click waits
// while the processor loads the last one), Command/Ctrl+A, the arrow keys (a step on release),
// drag reordering of the "All Patch" list, and the ten style groups of the "Style" tab.
//
// No widget code: the view reports input here and redraws on the signals.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class PresetListSourceController;
class VXConnectedDevice;
class VXModelPresetControl;
class VXPresetLibrary;

class VXPresetListState : public QObject {
    Q_OBJECT
public:
    enum class Tab { all = 0, style = 1 };
    static constexpr int kStyleCount = 10;

    struct Timing {
        int tapReopenMs = 1000;  // a dropped tap opens the tap gate again 1 s later
        int patchReopenMs = 200; // the tap gate after the processor's patch answer
    };

    // One style group: its untranslated style, its shown title and its patches in patch order.
    struct StyleGroup {
        QString style;
        QString title;
        QList<int> cells;
    };

    VXPresetListState(PresetListSourceController& source, VXPresetLibrary& library, VXModelPresetControl& currentPatch,
                      const VXConnectedDevice& device, QObject* parent = nullptr);
    ~VXPresetListState() override;

    void setTiming(Timing timing) { _timing = timing; }
    PresetListSourceController& source() const { return _source; }

    // ---- what the rows show ------------------------------------------------------------------
    // The patch number: "A", the bank as two digits, "-", the position ("A02-3").
    QString numberText(int index) const;
    // The row's background is the highlight: the multi-selection's patches while there is one,
    // else the selected patch.
    bool isHighlighted(int index) const;
    // The number (and name) in the accent colour: the selected patch.
    bool isSelected(int index) const;
    // The name the row shows: the patch's name, with " *" on the selected patch while it has
    // unsaved changes.
    QString shownName(int index) const;

    // ---- multi-selection and taps ------------------------------------------------------------
    const QList<int>& selectList() const { return _selectList; }
    bool multiSelecting() const { return !_selectList.isEmpty(); }
    bool canTapRow() const { return _canTapRow; }
    Tab tab() const { return _tab; }
    void setTab(Tab tab);
    // A tap on the row of patch `index`, shown at `displayIndex` (its position in the All Patch
    // list, or in its style group), with Command/Ctrl or Shift held.
    void tapRow(int index, int displayIndex, bool commandHeld, bool shiftHeld);
    // Command/Ctrl+A: every row shown in the current tab.
    void selectAll();
    // An arrow key was released: one step (after the save prompt for an edited patch).
    void arrowReleased(bool isDown);
    // A drag of the All Patch list ended: the row at `oldPosition` was dropped before the row at
    // `newPosition` (counted before the row is taken out).
    void dragMoved(int oldPosition, int newPosition);
    // The tap gate opens again shortly (a clear finished: the processor is ready again).
    void reopenTapsSoon();

    // ---- style groups --------------------------------------------------------------------------
    const QList<StyleGroup>& cataList() const { return _cataList; }
    QList<int> getCataListLenght(int group) const;
    bool isExpanded(int group) const;
    void setExpanded(int group, bool expanded);
    // The group and position of patch `index`; false when it is in none.
    bool groupOf(int index, int* group, int* position) const;

Q_SIGNALS:
    // The highlight or multi-selection changed.
    void selectionChanged();
    // The style groups were built again or a group opened or closed.
    void groupsChanged();
    void tabChanged(VXPresetListState::Tab tab);

private:
    void getCataListInfor();
    void setMovePreset(int newPosition, int oldPosition);
    void addToSelection(int index);

    PresetListSourceController& _source;
    VXPresetLibrary& _library;
    VXModelPresetControl& _current;
    const VXConnectedDevice& _device;
    Timing _timing;
    QList<int> _selectList;
    bool _canTapRow = true;
    Tab _tab = Tab::all;
    QTimer _tapTimer;
    QList<StyleGroup> _cataList;
    QList<bool> _expanded;
};
