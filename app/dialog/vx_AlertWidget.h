// The alert set: the tip (confirmation) alert, the delete confirmation, the rename alert, the patch
// pickers, the lock overlay the processor can force over the editor, and the file-extension check.
// Every alert is a layer of the overlay host of the caller's window and is returned as its handle;
// each alert closes only its own layer. The alerts are made by static functions; an instance holds
// the one lock overlay of a window (the window's interactions port owns it).
#pragma once

#include "dialog/dialog_helper.h"
#include "model/VXDeviceModel.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class VXPresetSaveWindow;

// How an alert box looks and behaves: it slides in from the bottom over a black barrier 87 %
// opaque.
struct VXAlertStyle {
    QColor background{0xFF080808u};
    qreal borderWidth = 0;
    QColor borderColour{Qt::transparent};
    qreal radius = 5;
    bool isCloseButton = false;      // a close cross at the top right (closes, no callback)
    bool isOverlayTapDismiss = true; // a tap on the barrier closes (no callback)
    int animationMs = 400;
};

// The panel of an alert box: its column holds the alert's content.
class VXAlertBox : public VXDialog {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 400;
    explicit VXAlertBox(const VXAlertStyle& style);
    VXCloseIcon* closeIcon() const { return _close; }

private:
    VXCloseIcon* _close = nullptr;
};

class VXAlertWidget {
public:
    VXAlertWidget() = default;
    VXAlertWidget(const VXAlertWidget&) = delete;
    VXAlertWidget& operator=(const VXAlertWidget&) = delete;

    // The default alert style: 0xFF080808, rounded 5, no visible border, no close cross,
    // closed by a barrier tap.
    static VXAlertStyle getAppDefaultStyle();

    // Shows `box` (built with its style) as an alert box over the window of `context`.
    static VXOverlayRef showAlertBox(QWidget* context, VXAlertBox* box, const VXAlertStyle& style,
                                     bool escapeCloses = true);

    // Title, a rule, the message, "Cancel" (when cancelBut) and "OK". "OK" reports true through
    // onOk. Every other way the alert closes ("Cancel", a barrier tap, Escape) reports
    // cancelChange(true) exactly once. Without cancelBut only "OK" closes it.
    static VXOverlayRef getTipAlert(QWidget* context, const QString& title, const QString& message,
                             std::function<void(bool)> onOk, bool cancelBut = true,
                             std::function<void(bool)> cancelChange = {});

    // "Delete" reports true, "Cancel" false; a barrier tap or Escape reports nothing.
    static VXOverlayRef getDeleteAlert(QWidget* context, const QString& title, const QString& message,
                                std::function<void(bool)> onResult);

    // A name field (16 characters, the name filter) with the length hint; "OK" with a name
    // reports it and closes, "OK" on an empty field does nothing.
    static VXOverlayRef getReName(QWidget* context, const QString& label, const QString& title, const QString& initial,
                           std::function<void(const QString&)> onConfirm);

    // The "Save As" window (not shown yet: the caller shows it with showAlertBox and the default
    // style). Its patch numbers, named as the processor's model names them, cover `patchCount`
    // patches: every patch while there is a current patch, else none.
    static VXPresetSaveWindow* getPresetSaveWindow(QWidget* context, const QString& title, const QString& initialName,
                                                   int selectedIndex, VXDeviceModel model, int patchCount,
                                                   std::function<void(int, const QString&)> onConfirm);

    // The patch import destination picker: one destination patch per file. "Import" reports the
    // chosen patch indices in ascending order once as many are chosen as there are files (the
    // picker stays open: the caller closes it through the handle when its import ends).
    // "Cancel" runs optionalCallback and closes. The rows are the processor's patch list: one per
    // name, numbered as its model numbers them.
    static VXOverlayRef getImprtAlert(const QList<int>& preselected, QWidget* context, const QStringList& paths,
                                      VXDeviceModel model, const QStringList& patchNames,
                                      std::function<void(const QList<int>&)> onConfirm,
                                      std::function<void()> optionalCallback = {});

    // Shows or hides the lock overlay. A request that matches the current state does nothing.
    // Showing opens a panel half as wide as the window, a little above the middle, with the title
    // (default: "Dodod Evuda is in progress.") and a spinner; the user cannot close it. Hiding
    // closes exactly the lock's own layer, whatever lies above it.
    void showShowLockAlert(QWidget* context, bool show, const std::optional<QString>& title = std::nullopt);
    // Whether the lock overlay is up: its own layer is open.
    bool isLockShown() const { return _lock && _lock->isOpen(); }
    VXOverlayRef lockHandle() const { return _lock; }

    // True when every path's file name ends in one of the extensions (compared in lower case,
    // given without the dot). A name without a dot is its own extension. An empty list of paths
    // passes.
    static bool checkFileLegality(const QStringList& paths, const QStringList& extensions);

private:
    VXOverlayRef _lock;
};
