/*
 * Turns the app's requests for dialogs, toasts, progress and locks into layers above one window. A
 * typical method copies the request into the arguments of a dialog helper, lets it open a layer,
 * and passes that layer to follow(), which returns a handle that closes together with it. Progress
 * handles also push their values into shared objects that the dialog was given. The file dialog is
 * no layer, so pick() does the same linking by hand through the dialog's signals. Callers close
 * what they opened through the returned handle, while closeAll() goes through the window's host
 * instead.
 */
#include "dialog/vx_overlay_interactions.h"

#include "Widgets/overlay/VXOverlayHost.h"
#include "Widgets/settings_rows/global_widges.h"
#include "Widgets/toasat.h"
#include "dialog/dialog_helper.h"
#include "dialog/save_template_dialog.h"
#include "dialog/vx_AlertWidget.h"
#include "dialog/vx_preset_save_window.h"
#include "vx_components_package/vx_button.h"

#include <QFileDialog>

namespace {

// Ties `handle` to the layer: either one closing closes the other.
template <typename Handle>
std::shared_ptr<Handle> follow(const VXOverlayRef& layer, std::shared_ptr<Handle> handle)
{
    // Waiting for closed() would be no use when there is no layer or it has already closed, so the
    // handle is marked at once.
    if (!layer || !layer->isOpen()) {
        handle->markClosed();
        return handle;
    }
    // The lambda holds a raw pointer because a shared one would keep the handle alive through its
    // own connection. With the handle as receiver, Qt drops the connection when the handle is
    // destroyed, so the pointer cannot dangle.
    QObject::connect(layer.get(), &VXOverlayHandle::closed, handle.get(), [h = handle.get()] { h->markClosed(); });
    // A weak pointer, so that keeping a handle does not keep its layer alive; once the layer is
    // gone, closing does nothing.
    handle->setCloser([weak = std::weak_ptr<VXOverlayHandle>(layer)] {
        if (auto l = weak.lock())
            l->close();
    });
    return handle;
}

VXInteractionRef follow(const VXOverlayRef& layer) { return follow(layer, std::make_shared<VXInteraction>()); }

ToastMessageType toastType(VXToastKind kind)
{
    switch (kind) {
    case VXToastKind::success: return ToastMessageType::success;
    case VXToastKind::hint: return ToastMessageType::hint;
    case VXToastKind::error: return ToastMessageType::error;
    case VXToastKind::ok: break;
    }
    return ToastMessageType::ok;
}

} // namespace

VXOverlayInteractions::VXOverlayInteractions(QWidget* context, VXCaptureImportOpener captureImport)
    : _context(context), _captureImport(std::move(captureImport))
{
}

VXInteractionRef VXOverlayInteractions::confirm(VXConfirmation request)
{
    VXPromptOptions options;
    // One flag rules both ways out: when it is false, neither a barrier tap nor a Cancel button is
    // offered.
    options.barrierDismissible = request.cancellable;
    options.ifCancelBtn = request.cancellable;
    return follow(DialogHelper::textPromptDialog(std::move(request.onConfirm), request.text, request.title, options,
                                                 _context));
}

VXInteractionRef VXOverlayInteractions::prompt(VXTextPrompt request)
{
    if (request.field == VXTextPrompt::Field::label)
        return follow(DialogHelper::textFieldDialog2(std::move(request.onAccept), request.label, request.title,
                                                     request.initial, _context));
    if (request.field == VXTextPrompt::Field::rename)
        return follow(VXAlertWidget::getReName(_context, request.label, request.title,
                                                                request.initial, std::move(request.onAccept)));
    return follow(DialogHelper::sinlgeInputDialog(request.label, std::move(request.onAccept), request.initial,
                                                  request.title, _context));
}

VXProgressRef VXOverlayInteractions::progress(const QString& title)
{
    auto handle = std::make_shared<VXProgressInteraction>();
    // The dialog is given these shared objects, seeded with the handle's current state. Each
    // connection below holds its own reference, so a later change on the handle still has a valid
    // target after the dialog has gone.
    auto value = std::make_shared<VXProgressValue>(handle->value());
    auto status = std::make_shared<VXStatusText>(handle->status());
    QObject::connect(handle.get(), &VXProgressInteraction::valueChanged, handle.get(),
                     [value](double v) { value->setValue(v); });
    QObject::connect(handle.get(), &VXProgressInteraction::statusChanged, handle.get(),
                     [status](const QString& s) { status->setValue(s); });
    return follow(DialogHelper::linearProgressDialog(value, status, title, {}, _context), std::move(handle));
}

VXProgressRef VXOverlayInteractions::updateProgress(const QString& title, const QString& text)
{
    auto handle = std::make_shared<VXProgressInteraction>();
    handle->setStatus(text);
    // The alert gets the handle's value times 100: 0.25 becomes 25, here for the start and below
    // for each change.
    auto percent = std::make_shared<VXProgressPercent>(handle->value() * 100.0);
    QObject::connect(handle.get(), &VXProgressInteraction::valueChanged, handle.get(),
                     [percent](double v) { percent->setValue(v * 100.0); });
    return follow(GlobalWidgets::getProgressAlert(_context, title, text, percent), std::move(handle));
}

VXInteractionRef VXOverlayInteractions::toast(const QString& text, VXToastKind kind)
{
    return follow(Toast::showToast(text, toastType(kind)));
}

VXInteractionRef VXOverlayInteractions::busy() { return follow(DialogHelper::showBusyOverlay(_context)); }

VXInteractionRef VXOverlayInteractions::busyWithText(const QString& text)
{
    return follow(DialogHelper::showBusyOverlay(_context, text));
}

VXInteractionRef VXOverlayInteractions::lock(const QString& title)
{
    _alerts.showShowLockAlert(_context, true, title);
    // Read after the alert is shown, since the layer belongs to _alerts and is fetched through
    // lockHandle().
    return follow(_alerts.lockHandle());
}

void VXOverlayInteractions::closeAll()
{
    VXOverlayHost* host = VXOverlayHost::forWidget(_context);
    if (!host)
        return;
    // Toast layers stay open. Closing one of the others also marks its handle closed, through the
    // link made in follow().
    for (const VXOverlayRef& layer : host->layers())
        if (layer && !layer->options().toast)
            layer->close();
}

VXInteractionRef VXOverlayInteractions::choose(VXChoice request)
{
    PromptDialog::Config config;
    config.title = request.title;
    config.content = request.text;
    config.barrierDismissible = request.dismissible;
    config.ifCancelBtn = request.cancelButton;
    config.onConfirm = std::move(request.onConfirm);
    config.onCancel = std::move(request.onCancel);
    config.ifExpBtn = !request.extraButton.isEmpty();
    config.expText = request.extraButton;
    config.onExp = std::move(request.onExtra);
    auto* dialog = new PromptDialog(std::move(config));
    // The prompts' own look: a 20 % barrier, a fade.
    VXLayerOptions options;
    options.barrierColor = QColor(0, 0, 0, 51);
    options.barrierDismissible = request.dismissible;
    const VXOverlayRef layer = DialogHelper::open(_context, dialog, options);
    if (layer && layer->isOpen())
        dialog->okButton()->setFocus();
    // Only a barrier tap counts as dismissal here. This is connected before follow() adds its own
    // slot, so onDismiss runs before the handle is marked closed.
    if (layer && request.onDismiss)
        QObject::connect(layer.get(), &VXOverlayHandle::closed, layer.get(),
                         [onDismiss = std::move(request.onDismiss)](VXCloseReason reason) {
                             if (reason == VXCloseReason::Barrier)
                                 onDismiss();
                         });
    return follow(layer);
}

VXInteractionRef VXOverlayInteractions::importDestinations(VXImportDestinations request)
{
    return follow(VXAlertWidget::getImprtAlert(request.preselected, _context, request.paths, request.model,
                                                request.patchNames, std::move(request.onConfirm)));
}

VXInteractionRef VXOverlayInteractions::saveAs(VXPatchSaveAs request)
{
    auto* window = VXAlertWidget::getPresetSaveWindow(_context, request.title, request.name, request.index, request.model,
                                                      request.patchCount, std::move(request.onConfirm));
    // Shown with the same style the window's constructor gives its base class.
    return follow(VXAlertWidget::showAlertBox(_context, window, VXAlertWidget::getAppDefaultStyle()));
}

VXInteractionRef VXOverlayInteractions::saveTemplate(VXTemplateSave request)
{
    return follow(SaveTemplateDialog::show(std::move(request.onSave), request.position, request.name, _context));
}

VXInteractionRef VXOverlayInteractions::captureImport(VXCaptureImport request)
{
    if (!_captureImport || !_context)
        return VXInteractions::captureImport(std::move(request));
    return follow(_captureImport(_context, *this, std::move(request)));
}

VXInteractionRef VXOverlayInteractions::pick(VXFilePick request)
{
    QWidget* window = _context ? _context->window() : nullptr;
    auto* dialog = new QFileDialog(window, request.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (request.mode == VXFilePick::Mode::folder) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFiles);
        if (!request.nameFilter.isEmpty())
            dialog->setNameFilter(request.nameFilter);
    }
    auto handle = std::make_shared<VXInteraction>();
    // Shared by both copies of report, so that one answer gets through. After a pick, the empty
    // list sent by finished is ignored; after a cancel it is the only report, and onPicked
    // receives no paths.
    auto answered = std::make_shared<bool>(false);
    auto report = [onPicked = std::move(request.onPicked), answered](const QStringList& paths) {
        if (*answered)
            return;
        *answered = true;
        if (onPicked)
            onPicked(paths);
    };
    // The handle is the receiver, so a pick is reported only while someone keeps the handle.
    QObject::connect(dialog, &QFileDialog::filesSelected, handle.get(), report);
    QObject::connect(dialog, &QDialog::finished, handle.get(), [report, h = handle.get()](int) {
        report({});
        h->markClosed();
    });
    // reject() makes the dialog emit finished, so closing the handle counts as a cancel. The
    // QPointer turns null once the dialog has deleted itself.
    handle->setCloser([d = QPointer<QFileDialog>(dialog)] {
        if (d)
            d->reject();
    });
    dialog->open();
    return handle;
}
