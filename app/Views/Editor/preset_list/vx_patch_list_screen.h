// The patch list's part of the editor page: the list's state and operations, built on the
// services they need over the root view's long-lived list controller (its selection, search and
// stepping outlive a visit of the tab), the list view inside the page's left column, and the
// previous/next buttons for the tool bar's seat. The editor page makes one on every visit.
#pragma once

#include <QObject>

class PresetListSourceController;
class UpDownButton;
class VXAppModel;
class VXInteractions;
class VXPatchListCommunity;
class VXPresetList;
class VXPresetListOperations;
class VXPresetListState;
class QWidget;

class VXPatchListScreen : public QObject {
    Q_OBJECT
public:
    // Fills `area` (the page's framed left column) with the list. `community` may be null while
    // the community screens are not there: the entries that need them are greyed.
    VXPatchListScreen(VXAppModel& services, PresetListSourceController& source, VXInteractions& interactions,
                      QWidget* area, VXPatchListCommunity* community = nullptr, QObject* parent = nullptr);
    ~VXPatchListScreen() override;

    PresetListSourceController& source() const { return *_source; }
    VXPresetListState& state() const { return *_state; }
    VXPresetListOperations& operations() const { return *_operations; }
    VXPresetList* view() const { return _view; }
    UpDownButton* stepButtons() const { return _buttons; }

    // Puts the previous/next buttons into the tool bar's seat.
    UpDownButton* placeStepButtons(QWidget* seat);

private:
    PresetListSourceController* _source; // the root view's
    VXPresetListState* _state;
    VXPresetListOperations* _operations;
    VXPresetList* _view;
    UpDownButton* _buttons = nullptr;
};
