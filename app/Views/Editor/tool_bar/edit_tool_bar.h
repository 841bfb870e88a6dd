// The editor tool bar: the patch name field, the tempo and volume sliders, the patch settings
// button, the chain template menu and the save button with its "Save Patch" and "Save Template"
// menu. The previous/next patch seat is filled by the patch list's screen.
#pragma once

#include "Views/Editor/tool_bar/edit_tool_bar_controller.h"
#include "Widgets/overlay/VXOverlayHost.h"

#include <QWidget>

class VXNameField;
class VxSliderApp;
class EditToolImageButton;
class QLabel;
class ChainSelectMenu;
class EventBus;
class GlobalDataStruct;
class VXConnectedDevice;
class VXInteraction;
class VXInteractions;
class VXModelManagerCenter;
class VXModelPresetControl;
class VXPresetLibrary;

// What the tool bar works with: the current patch it edits (and whose templates the template menu
// reads and applies), the patch list a rename or save goes to, the global tempo, what the patch
// settings dialog reads (the catalogue and the connected processor), and the bus on which a save
// is announced to the patch list.
struct EditToolBarServices {
    VXModelPresetControl& patch;
    VXPresetLibrary& library;
    GlobalDataStruct& globals;
    const VXModelManagerCenter& catalogue;
    const VXConnectedDevice& device;
    EventBus& bus;
};

class EditToolBar : public QWidget {
    Q_OBJECT
public:
    EditToolBar(EditToolBarServices services, VXInteractions& interactions, QWidget* parent = nullptr);

    EditToolBarController& controller() { return *_controller; }
    VXNameField* nameField() const { return _name; }
    VxSliderApp* tempoSlider() const { return _tempo; }
    VxSliderApp* volumeSlider() const { return _volume; }
    EditToolImageButton* settingsButton() const { return _settings; }
    EditToolImageButton* saveButton() const { return _save; }
    // The open save menu, or null.
    VXOverlayRef saveMenu() const { return _menu; }
    // Opens the save menu / the "Save As" window of the current patch (what the menu's entry does).
    void openSaveMenu();
    void openSaveAs();
    // The "Save Template" dialog (what the menu's second entry does).
    void openSaveTemplate();
    // The "Save As" or "Save Template" dialog opened last (through the interactions port), or null.
    const std::shared_ptr<VXInteraction>& saveDialog() const { return _saveDialog; }
    ChainSelectMenu* templateMenu() const { return _templates; }
    // The 64 x 32 seat of the previous/next patch buttons, to the right of the name field.
    QWidget* stepSeat() const { return _stepSeat; }

    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    EditToolBarServices _services;
    VXInteractions& _interactions;
    EditToolBarController* _controller;
    VXNameField* _name;
    QWidget* _stepSeat;
    QWidget* _tempoIcon;
    VxSliderApp* _tempo;
    VxSliderApp* _volume;
    EditToolImageButton* _settings;
    ChainSelectMenu* _templates;
    EditToolImageButton* _save;
    VXOverlayRef _menu;
    std::shared_ptr<VXInteraction> _saveDialog;
};
