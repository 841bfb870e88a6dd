// The patch list at the left of the editor page: two tabs, "All Patch" (the search field and every
// patch in the processor's order, reordered by dragging) and "Style" (the patches grouped by
// style). The list's state and its operations are its controllers'; this is the screen.
#pragma once

#include "Views/Editor/preset_list_controller/vx_preset_list_state.h"

#include <QWidget>

class QLineEdit;
class QStackedLayout;
class VXPresetListOperations;
class VXPresetListTabs;
class VXPresetRowsView;

class VXPresetList : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 258;
    static constexpr double kTabHeight = 36;
    static constexpr double kSearchHeight = 34;

    VXPresetList(VXPresetListState& state, VXPresetListOperations& operations, QWidget* parent = nullptr);
    ~VXPresetList() override;

    VXPresetListState& state() const { return _state; }
    QLineEdit* searchField() const { return _search; }
    VXPresetRowsView* allRows() const { return _all; }
    VXPresetRowsView* styleRows() const { return _style; }
    QWidget* tabBar() const;
    // Shows a tab as a click on its label does.
    void showTab(VXPresetListState::Tab tab);

private:
    VXPresetListState& _state;
    VXPresetListTabs* _tabs;
    QLineEdit* _search;
    VXPresetRowsView* _all;
    VXPresetRowsView* _style;
    QStackedLayout* _pages;
};
