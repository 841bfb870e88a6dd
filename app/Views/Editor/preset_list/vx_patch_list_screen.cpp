/*
 * Wires up the patch list: it creates the state, the operations that act on it and the view that
 * shows both, then puts the view into the given area. The step buttons are placed separately by
 * placeStepButtons and drive the same source controller as the list.
 */
#include "Views/Editor/preset_list/vx_patch_list_screen.h"

#include "Views/Editor/preset_list/up_down_button.h"
#include "Views/Editor/preset_list/vx_preset_list.h"
#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "Views/Editor/preset_list_controller/vx_preset_list_operations.h"
#include "Views/Editor/preset_list_controller/vx_preset_list_state.h"
#include "model/VXAppModel.h"
#include "vx_components_package/vx_scaled.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

VXPatchListScreen::VXPatchListScreen(VXAppModel& services, PresetListSourceController& source,
                                     VXInteractions& interactions, QWidget* area, VXPatchListCommunity* community,
                                     QObject* parent)
    : QObject(parent), _source(&source)
{
    // The order is fixed: the operations take the state, and the view takes both.
    _state = new VXPresetListState(*_source, services.presetLibrary(), services.currentPatch(),
                                   services.connectedDevice(), this);
    const VXOperateServices operate{services.presetLibrary(), services.captures(),      services.userIRs(),
                                    services.presetLinks(),   services.deviceSession(), services.connectedDevice()};
    _operations = new VXPresetListOperations(*_source, *_state, operate, services.currentPatch(), interactions,
                                             community, this);
    // Created without a parent; adding it to the layout below hands it to the area, while state
    // and operations are children of this object.
    _view = new VXPresetList(*_state, *_operations);
    // The area must not have a layout yet, because Qt refuses a second one.
    auto* fill = new QVBoxLayout(area);
    VXScaled::margins(fill, 8, 6, 4, 8);
    fill->addWidget(_view);
}

VXPatchListScreen::~VXPatchListScreen() = default;

UpDownButton* VXPatchListScreen::placeStepButtons(QWidget* seat)
{
    // A null seat creates no buttons and returns null, so callers must check the result.
    if (!seat)
        return nullptr;
    // The layout makes the seat the parent of the buttons, so the seat deletes them.
    _buttons = new UpDownButton(*_source);
    auto* row = new QHBoxLayout(seat);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_buttons);
    return _buttons;
}
