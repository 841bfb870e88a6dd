#include "Views/Editor/tone_catch_manage/vx_capture_import_dialog.h"

#include "Views/Editor/capture_manager/conversion_progress_controller.h"
#include "utils/tc_helper.h"

#include <QPointer>

VXCaptureImportDialog::VXCaptureImportDialog(CaptureImportDialogController* controller, const VXAlertStyle& style)
    : VXSlotPickDialog(controller, style, /*closeCross=*/true), _capture(controller)
{
}

VXOverlayRef VXCaptureImportDialog::show(QWidget* context, CaptureImportDialogController* controller)
{
    return VXSlotPickDialog::show(context, new VXCaptureImportDialog(controller, style()));
}

void VXCaptureImportDialog::open(QWidget* context, CaptureImportDialogController::Services services,
                                 TcHelper* conversion, CaptureImportDialogController::Mode mode,
                                 const QStringList& givenPaths, std::function<void()> optionalCallback,
                                 const VXFilePicker& picker)
{
    QPointer<QWidget> where(context);
    QPointer<TcHelper> helper(conversion);
    if (conversion)
        services.convert = conversion->modelConverter();
    auto take = [where, helper, services, mode, optionalCallback](const QStringList& paths) {
        if (paths.isEmpty() || !where)
            return;
        auto* controller = new CaptureImportDialogController(services, mode, optionalCallback);
        if (!controller->takeFiles(paths)) {
            delete controller;
            return;
        }
        // The conversion's dialog lives with this import.
        if (helper)
            new ConversionProgressController(*helper, services.interactions, controller);
        show(where, controller);
    };
    if (mode == CaptureImportDialogController::Mode::givenPaths) {
        take(givenPaths);
        return;
    }
    picker(context, QStringLiteral("Clone files (*.tone *.nam *.clo)"), take);
}
