// The kit's modal dialogs, each opened in the overlay host of the window that holds `context`
// (the current host when none is given) and returned as its handle: the owner closes its own
// dialog through it, and closed(reason) tells when it is gone. No entry waits: answers come
// through the callbacks. Texts that callers pass are shown unchanged (callers translate them);
// the dialogs translate their own fixed texts, the input hint and the extra button's text.
#pragma once

#include "Widgets/overlay/VXOverlayHost.h"
#include "dialog/vx_dialog_panel.h"
#include "vx_components_package/vx_observable.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class ConfirmButton;
class CancelButton;
class VXCloseIcon;
class VXDialogButton;
class VXNameField;
class VXText;

using VXProgressValue = VXObservable<double>;
using VXStatusText = VXObservable<QString>;

struct VXPromptOptions {
    bool barrierDismissible = true;
    bool ifCancelBtn = true;
    bool isPop = true;
    std::function<void()> onCancel;
};

// Base of the dialogs: a panel that closes through its own layer's handle.
class VXDialog : public VXDialogPanel {
    Q_OBJECT
public:
    using VXDialogPanel::VXDialogPanel;
    // Called by the opener once the layer exists.
    virtual void attach(const VXOverlayRef& handle);
    // Closes this dialog's layer (never another one).
    void closeSelf();
    bool isOpen() const;

protected:
    // Runs after the layer closed, with the reason (Escape, barrier tap, owner).
    virtual void onClosed(VXCloseReason) {}
    std::weak_ptr<VXOverlayHandle> _handle;
};

// The message prompt with up to three buttons ("Cancel", the extra button, "OK").
class PromptDialog : public VXDialog {
    Q_OBJECT
public:
    struct Config {
        QString content;
        QString title;
        std::function<void()> onConfirm;
        bool barrierDismissible = true;
        bool ifCancelBtn = true;
        std::function<void()> onCancel;
        bool ifExpBtn = false;
        std::function<void()> onExp;
        QString expText;
        bool isPop = true;
    };
    explicit PromptDialog(Config config);

    VXDialogButton* okButton() const;
    VXDialogButton* cancelButton() const; // null without "Cancel"
    VXDialogButton* extraButton() const;  // null without the extra button
    VXCloseIcon* closeIcon() const { return _close; }

protected:
    void onClosed(VXCloseReason reason) override;

private:
    Config _config;
    VXDialogButton* _ok = nullptr;
    VXDialogButton* _cancel = nullptr;
    VXDialogButton* _extra = nullptr;
    VXCloseIcon* _close = nullptr;
};

// A prompt whose title and body are ready-made controls, with a single "OK".
class WidgetPromptDialog : public VXDialog {
    Q_OBJECT
public:
    WidgetPromptDialog(QWidget* content, QWidget* title, std::function<void()> onConfirm, std::function<void()> onCancel);
    VXDialogButton* okButton() const { return _ok; }
    VXCloseIcon* closeIcon() const { return _close; }

protected:
    void onClosed(VXCloseReason reason) override;

private:
    std::function<void()> _onConfirm;
    std::function<void()> _onCancel;
    VXDialogButton* _ok;
    VXCloseIcon* _close;
};

// The one-line name input (16 characters, the name filter with the previous text kept).
class SingleInputDialog : public VXDialog {
    Q_OBJECT
public:
    SingleInputDialog(const QString& hint, std::function<void(const QString&)> onConfirm, const QString& initial,
                      const QString& title);
    VXNameField* field() const { return _field; }
    VXDialogButton* okButton() const { return _ok; }
    VXDialogButton* cancelButton() const { return _cancel; }
    VXCloseIcon* closeIcon() const { return _close; }
    // The text the dialog holds (the field's).
    QString text() const;

private:
    std::function<void(const QString&)> _onConfirm;
    VXNameField* _field;
    VXDialogButton* _ok;
    VXDialogButton* _cancel;
    VXCloseIcon* _close;
};

// The short label input (7 characters; a refused character empties the field).
class TextFieldDialog2 : public VXDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 7;
    TextFieldDialog2(const QString& title, const QString& label, std::function<void(const QString&)> onSave,
                     const QString& initial);
    VXNameField* field() const { return _field; }
    VXDialogButton* saveButton() const { return _save; }
    VXDialogButton* cancelButton() const { return _cancel; }
    VXCloseIcon* closeIcon() const { return _close; }

private:
    std::function<void(const QString&)> _onSave;
    VXNameField* _field;
    VXDialogButton* _save;
    VXDialogButton* _cancel;
    VXCloseIcon* _close;
};

// The bar of the progress dialog: accent on 0xFF3A3B43, at least 12 high.
class VXLinearProgress : public QWidget {
    Q_OBJECT
public:
    explicit VXLinearProgress(QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return _value; }
    QSize sizeHint() const override { return {100, 12}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double _value = 0;
};

// The progress dialog the user cannot close. onFinish runs once each time the progress reaches
// 1 from below (also once when it opens at 1 or more).
class LinearProgressDialog : public VXDialog {
    Q_OBJECT
public:
    LinearProgressDialog(std::shared_ptr<VXProgressValue> progress, std::shared_ptr<VXStatusText> status,
                         const QString& title, std::function<void()> onFinish);
    void attach(const VXOverlayRef& handle) override;
    VXLinearProgress* bar() const { return _bar; }
    VXText* statusText() const { return _status; }

private:
    void progressChanged();

    std::shared_ptr<VXProgressValue> _progress;
    std::shared_ptr<VXStatusText> _statusValue;
    std::function<void()> _onFinish;
    VXLinearProgress* _bar;
    VXText* _status;
    bool _atEnd = false;
};

class DialogHelper {
public:
    static VXOverlayRef textPromptDialog(std::function<void()> onConfirm, const QString& content, const QString& title,
                                         VXPromptOptions options = {}, QWidget* context = nullptr);
    // The prompt with every default: dismissible, "Cancel" and "OK", closes on "OK".
    static VXOverlayRef deletePromptDialog(std::function<void()> onConfirm, const QString& content,
                                           const QString& title, QWidget* context = nullptr);
    // "Cancel", the extra button and "OK"; a tap outside does not close it.
    static VXOverlayRef textPromptDialogExp(const QString& expText, std::function<void()> onCancel,
                                            std::function<void()> onConfirm, std::function<void()> onExp,
                                            const QString& content, const QString& title, QWidget* context = nullptr);
    // Takes both widgets. A tap outside does not close it.
    static VXOverlayRef widgetTextPromptDialog(std::function<void()> onConfirm, QWidget* content, QWidget* title,
                                               std::function<void()> onCancel = {}, QWidget* context = nullptr);
    static VXOverlayRef sinlgeInputDialog(const QString& hint, std::function<void(const QString&)> onConfirm,
                                          const QString& initial, const QString& title, QWidget* context = nullptr);
    static VXOverlayRef textFieldDialog2(std::function<void(const QString&)> onSave, const QString& label,
                                         const QString& title, const QString& initial, QWidget* context = nullptr);
    static VXOverlayRef linearProgressDialog(std::shared_ptr<VXProgressValue> progress,
                                             std::shared_ptr<VXStatusText> status, const QString& title,
                                             std::function<void()> onFinish = {}, QWidget* context = nullptr);
    // The spinner panel (180 x 300, empty text) that the user cannot close; the caller closes it.
    static VXOverlayRef showLoading(QWidget* context = nullptr);
    // The busy overlay of the connection handshake: the spinner panel as wide as the window less
    // 180 scaled points and 300 scaled points high, not closable by the user. With a text, the
    // sign-in's variant: the text under the spinner at 14 points.
    static VXOverlayRef showBusyOverlay(QWidget* context = nullptr, const QString& text = QString());

    // Opens any dialog panel with the given layer options (the alerts use it too).
    static VXOverlayRef open(QWidget* context, QWidget* content, const VXLayerOptions& options);
};
