// The capture import dialog: "Import clone files" over the destination picker of the processor's
// capture slots, with a close cross that cancels like "Cancel" (both run the opener's callback).
// Opened with local files the user picks (mode 1, the capture manager) or with given paths
// (mode 0, the downloads); model files among picked ones are converted under the "Converting"
// dialog first.
#pragma once

#include "Views/Editor/ir_manager_page/vx_slot_pick_dialog.h"
#include "Views/Editor/tone_catch_manage/capture_import_dialog_controller.h"
#include "dialog/vx_overlay_interactions.h"

class TcHelper;

class VXCaptureImportDialog : public VXSlotPickDialog {
    Q_OBJECT
public:
    // Takes the controller (it lives as long as the dialog).
    VXCaptureImportDialog(CaptureImportDialogController* controller, const VXAlertStyle& style);

    // Shows the dialog for a controller that took its files.
    static VXOverlayRef show(QWidget* context, CaptureImportDialogController* controller);
    // The whole road: in mode 1 the picker first (a cancelled picker shows nothing), then the
    // checks and their prompts, then the dialog. With `conversion`, model files are converted by
    // it (services.convert is set over it) and its batch shows the "Converting" dialog.
    static void open(QWidget* context, CaptureImportDialogController::Services services, TcHelper* conversion,
                     CaptureImportDialogController::Mode mode, const QStringList& givenPaths = {},
                     std::function<void()> optionalCallback = {}, const VXFilePicker& picker = vxPickFiles);

    // Given files (mode 0) as the interactions port hands them over: the checks and their prompts,
    // then the dialog with the request's slots ticked. The dialog's layer, or none when a prompt
    // refused the files.
    static VXOverlayRef openGiven(QWidget* context, CaptureImportDialogController::Services services,
                                  TcHelper* conversion, VXCaptureImport request);
    // What the app's interactions port opens for a capture import request: the dialog over these
    // services, its prompts and progress through the port itself.
    static VXCaptureImportOpener opener(VXCaptureList& captures, VXDeviceSession& session, TcHelper* conversion);

    CaptureImportDialogController* controller() const { return _capture; }

private:
    CaptureImportDialogController* _capture;
};
