// The user IR import dialog: "Import IR" over the destination picker of the processor's user IR
// slots, bound to its controller.
#pragma once

#include "Views/Editor/ir_manager_page/ir_import_dialog_controller.h"
#include "Views/Editor/ir_manager_page/vx_slot_pick_dialog.h"

class VXIRImportDialog : public VXSlotPickDialog {
    Q_OBJECT
public:
    // Takes the controller (it lives as long as the dialog).
    VXIRImportDialog(IRImportDialogController* controller, const VXAlertStyle& style);

    // Shows the dialog for a controller that took its files.
    static VXOverlayRef show(QWidget* context, IRImportDialogController* controller);
    // The whole road: the picker, the checks, then the dialog.
    static void pickAndShow(QWidget* context, IRImportDialogController::Services services,
                            const VXFilePicker& picker = vxPickFiles);

    IRImportDialogController* controller() const { return _ir; }

private:
    IRImportDialogController* _ir;
};
