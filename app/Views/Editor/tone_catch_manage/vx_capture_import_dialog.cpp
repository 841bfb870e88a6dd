/*
 * Three entry points lead into one helper, which builds the controller, lets it check the files
 * and only then creates the dialog. Given paths get there at once and can return the dialog's
 * layer, while picked paths arrive through the picker's callback, so that route returns nothing.
 * Objects that may go away before a callback runs are held by QPointer.
 */
#include "Views/Editor/tone_catch_manage/vx_capture_import_dialog.h"

#include "Views/Editor/capture_manager/conversion_progress_controller.h"
#include "utils/tc_helper.h"

#include <QPointer>

namespace {

// The checks and their prompts, then the dialog: the one road of both modes once the files are
// known. Returns the dialog's layer, or none when the files were refused.
VXOverlayRef openWith(QWidget* context, CaptureImportDialogController::Services services, TcHelper* conversion,
                      CaptureImportDialogController::Mode mode, VXCaptureImport request)
{
    // No controller exists yet, so there is nothing to free; the request's callbacks are not run
    // on this path.
    if (!context || request.paths.isEmpty())
        return {};
    // The services came by value, so the converter is set on this copy only. Without a helper,
    // whatever the caller put in convert stays.
    if (conversion)
        services.convert = conversion->modelConverter();
    // The controller has no owner until the dialog takes it, which is why a refusal must delete it
    // by hand.
    auto* controller = new CaptureImportDialogController(services, mode, std::move(request.onClosed));
    if (!controller->takeFiles(request.paths)) {
        delete controller;
        return {};
    }
    controller->preselect(request.preselected);
    // An empty std::function would throw when called, so it is connected only when set. With the
    // controller as context, the connection ends with it.
    if (request.onImported)
        QObject::connect(controller, &CaptureImportDialogController::callerCloseRequested, controller,
                         std::move(request.onImported));
    // The conversion's dialog lives with this import.
    if (conversion)
        new ConversionProgressController(*conversion, services.interactions, controller);
    return VXCaptureImportDialog::show(context, controller);
}

} // namespace

VXCaptureImportDialog::VXCaptureImportDialog(CaptureImportDialogController* controller, const VXAlertStyle& style)
    : VXSlotPickDialog(controller, style, /*closeCross=*/true), _capture(controller)
{
}

VXOverlayRef VXCaptureImportDialog::show(QWidget* context, CaptureImportDialogController* controller)
{
    return VXSlotPickDialog::show(context, new VXCaptureImportDialog(controller, style()));
}

VXOverlayRef VXCaptureImportDialog::openGiven(QWidget* context, CaptureImportDialogController::Services services,
                                              TcHelper* conversion, VXCaptureImport request)
{
    return openWith(context, std::move(services), conversion, CaptureImportDialogController::Mode::givenPaths,
                    std::move(request));
}

VXCaptureImportOpener VXCaptureImportDialog::opener(VXCaptureList& captures, VXDeviceSession& session,
                                                    TcHelper* conversion)
{
    // The opener can be called long after this returns. A helper gone by then reads as null and
    // the import runs without conversion, but the captures and the session are held by reference
    // and must outlive the opener.
    QPointer<TcHelper> helper(conversion);
    return [&captures, &session, helper](QWidget* context, VXInteractions& port, VXCaptureImport request) {
        return openGiven(context, CaptureImportDialogController::Services{captures, session, port, {}}, helper,
                         std::move(request));
    };
}

void VXCaptureImportDialog::open(QWidget* context, CaptureImportDialogController::Services services,
                                 TcHelper* conversion, CaptureImportDialogController::Mode mode,
                                 const QStringList& givenPaths, std::function<void()> optionalCallback,
                                 const VXFilePicker& picker)
{
    if (mode == CaptureImportDialogController::Mode::givenPaths) {
        openWith(context, std::move(services), conversion, mode,
                 VXCaptureImport{givenPaths, std::move(optionalCallback), {}, {}});
        return;
    }
    QPointer<QWidget> where(context);
    QPointer<TcHelper> helper(conversion);
    picker(context, QStringLiteral("Clone files (*.tone *.nam *.clo)"),
           [where, helper, services, mode, optionalCallback](const QStringList& paths) {
               // If the window went away while the picker was open, the picked paths are dropped.
               if (where)
                   openWith(where, services, helper, mode, VXCaptureImport{paths, optionalCallback, {}, {}});
           });
}
