// The app's interactions port: the kit's dialogs, toasts, busy overlay and lock in the overlay host
// of one window. Each handle follows its own layer: closing the handle closes that layer, and the
// layer closing (its buttons, Escape, a barrier tap, the window going) closes the handle. Without
// a window to show it in, a request hands back a handle that is closed already.
#pragma once

#include "dialog/vx_AlertWidget.h"
#include "main/vx_interactions.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// Opens the capture import dialog for a request in the window of `context`, its prompts and
// progress through `port`; hands back the dialog's layer, or none when its checks refused the files.
// The dialog is a screen of the editor and needs the processor's services, so the composition root
// hands the port this opener (VXCaptureImportDialog::opener).
using VXCaptureImportOpener =
    std::function<VXOverlayRef(QWidget* context, VXInteractions& port, VXCaptureImport request)>;

class VXOverlayInteractions final : public VXInteractions {
public:
    // Everything opens in the overlay host of the window that holds `context`. Without
    // `captureImport` a capture import request hands back a closed handle.
    explicit VXOverlayInteractions(QWidget* context, VXCaptureImportOpener captureImport = {});

    VXInteractionRef confirm(VXConfirmation request) override;
    VXInteractionRef prompt(VXTextPrompt request) override;
    VXProgressRef progress(const QString& title) override;
    VXProgressRef updateProgress(const QString& title, const QString& text) override;
    VXInteractionRef toast(const QString& text, VXToastKind kind) override;
    VXInteractionRef busy() override;
    VXInteractionRef busyWithText(const QString& text) override;
    VXInteractionRef lock(const QString& title) override;
    void closeAll() override;
    VXInteractionRef choose(VXChoice request) override;
    VXInteractionRef importDestinations(VXImportDestinations request) override;
    // The system's file dialog, opened window-modal with open() (no nested event loop).
    VXInteractionRef pick(VXFilePick request) override;
    VXInteractionRef saveAs(VXPatchSaveAs request) override;
    VXInteractionRef saveTemplate(VXTemplateSave request) override;
    // The capture import dialog with the request's files, through the opener.
    VXInteractionRef captureImport(VXCaptureImport request) override;

    // The window's alert set: it holds the one lock overlay of the window.
    const VXAlertWidget& alerts() const { return _alerts; }

private:
    QPointer<QWidget> _context;
    VXCaptureImportOpener _captureImport;
    VXAlertWidget _alerts;
};
