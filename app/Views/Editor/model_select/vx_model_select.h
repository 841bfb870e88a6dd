// The model browser: the category column, the class filter with the list/grid switch, and the
// models of the chosen category as names or icon tiles. Entries that do not fit the slot's
// processing time are dimmed; a refused tap shows the "CAUTION" prompt in scene 0 (the
// controller opens it).
#pragma once

#include "Views/Editor/model_select/model_select_controller.h"
#include "Widgets/overlay/VXOverlayHost.h"

#include <QWidget>

class QScrollArea;
class DropdownSearchBase;

class VXModelSelect : public QWidget {
    Q_OBJECT
public:
    VXModelSelect(VXModelPresetControl& patch, VXModelManagerCenter& catalogue, VXUserIRList& userIRs,
                  VXCaptureList& captures, GlobalSoftwareSettings& preferences, VXInteractions& interactions,
                  QWidget* parent = nullptr);

    VXModelSelectController& controller() { return *_controller; }
    QWidget* categoryColumn() const { return _categories; }
    QWidget* modelArea() const { return _models; }
    QScrollArea* categoryScroll() const { return _categoryScroll; }
    QScrollArea* modelScroll() const { return _modelScroll; }
    QWidget* modeButton() const { return _mode; }
    // Where row r of the category column and entry i of the model area lie, in their widgets.
    QRect categoryRowRect(int row) const;
    QRect modelRect(int position) const;
    // The names of the entries the model area shows now, in order (tests).
    QStringList shownModelNames() const;
    // The open user IR menu, or null.
    VXOverlayRef userIrMenu() const { return _menu; }
    void openUserIrMenu(int position, const QPoint& globalPosition);

    void refresh();

Q_SIGNALS:
    // The user IR menu's "Import IR": the user IR import should open.
    void userIrImportRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scrollTo(int categoryPosition, int modelPosition);
    void rebuildFilter();

    VXModelSelectController* _controller;
    QWidget* _categories;
    QWidget* _models;
    QScrollArea* _categoryScroll;
    QScrollArea* _modelScroll;
    QWidget* _filterSeat;
    DropdownSearchBase* _filter = nullptr;
    QStringList _filterItems;
    QWidget* _mode;
    VXOverlayRef _menu;
};
