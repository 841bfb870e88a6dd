/*
 * Turns picked WAV files into an open import dialog: pickAndShow() runs the picker, gives the
 * paths to a new controller and, if that accepts them, show() wraps it in the dialog.
 */
#include "Views/Editor/ir_manager_page/vx_ir_import_dialog.h"

#include <QPointer>

VXIRImportDialog::VXIRImportDialog(IRImportDialogController* controller, const VXAlertStyle& style)
    : VXSlotPickDialog(controller, style), _ir(controller)
{
}

VXOverlayRef VXIRImportDialog::show(QWidget* context, IRImportDialogController* controller)
{
    return VXSlotPickDialog::show(context, new VXIRImportDialog(controller, style()));
}

void VXIRImportDialog::pickAndShow(QWidget* context, IRImportDialogController::Services services,
                                   const VXFilePicker& picker)
{
    // The picker may answer after the context widget is gone; the guarded pointer then reads null
    // and nothing is built.
    QPointer<QWidget> where(context);
    picker(context, QStringLiteral("WAV (*.wav *.WAV)"), [where, services](const QStringList& paths) {
        if (paths.isEmpty() || !where)
            return;
        auto* controller = new IRImportDialogController(services);
        if (!controller->takeFiles(paths)) {
            // No dialog has adopted the controller yet, so a refusal must delete it here.
            delete controller;
            return;
        }
        show(where, controller);
    });
}
