// The interactions port: what a controller may put in front of the user (a confirmation, a text
// prompt, a progress dialog, a toast, the busy overlay, the processor's lock) without knowing how
// it is drawn. The app's one implementation opens everything in its window's overlay host
// (VXOverlayInteractions); tests answer prompts and read what was shown through a recording
// stand-in. Services never hold one: they report by signal and the screen decides what to show.
//
// Every operation returns at once with a handle of what it opened: close() takes exactly that
// away, and closed() tells when it went, however it went. No operation waits for an answer;
// answers come through the request's callbacks, on the UI thread. Texts are shown as given:
// callers translate them.
#pragma once

#include "model/VXDeviceModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// One thing the port put on screen.
class VXInteraction : public QObject {
    Q_OBJECT
public:
    explicit VXInteraction(QObject* parent = nullptr);
    ~VXInteraction() override;

    bool isOpen() const { return _open; }
    // Takes exactly this away (never anything else); does nothing once it is closed.
    void close();

    // For implementations of the port: how close() takes the thing off screen, and the report
    // that it is gone (emits closed() the first time only).
    void setCloser(std::function<void()> closer);
    void markClosed();

Q_SIGNALS:
    // Once: after an answer, the user dismissing it, the owner closing it, or the window going.
    void closed();

private:
    std::function<void()> _closer;
    bool _open = true;
};
using VXInteractionRef = std::shared_ptr<VXInteraction>;

// A progress dialog: the bar (0 to 1) and the status line below the title follow the owner.
class VXProgressInteraction : public VXInteraction {
    Q_OBJECT
public:
    using VXInteraction::VXInteraction;
    double value() const { return _value; }
    QString status() const { return _status; }
    void setValue(double value);
    void setStatus(const QString& status);

Q_SIGNALS:
    void valueChanged(double value);
    void statusChanged(const QString& status);

private:
    double _value = 0.0;
    QString _status;
};
using VXProgressRef = std::shared_ptr<VXProgressInteraction>;

enum class VXToastKind { success, hint, ok, error };

// A message with "OK".
struct VXConfirmation {
    QString title;
    QString text;
    // "Cancel" beside "OK", and a tap outside closes it; without, only "OK" and the close cross do.
    bool cancellable = true;
    std::function<void()> onConfirm; // "OK"
};

// A one-line text input.
struct VXTextPrompt {
    enum class Field {
        // A name of up to 16 characters of the name filter; `label` is the hint below the field;
        // "OK" hands over whatever the field holds, an empty text too.
        name,
        // A short label of up to 7 characters; `label` stands before the field; "Save" hands over
        // a text that is not empty (on an empty field it does nothing).
        label,
        // A patch name of up to 16 characters of the name filter with its length hint; `label`
        // (the patch number) stands above the field; "OK" hands over a name that is not empty (on
        // an empty field it does nothing).
        rename,
    };
    Field field = Field::name;
    QString title;
    QString label;
    QString initial;
    std::function<void(const QString&)> onAccept;
};

// A message with "OK", "Cancel" and, when named, a third button between them.
struct VXChoice {
    QString title;
    QString text;
    QString extraButton; // the third button's text; empty: none
    bool cancelButton = true;
    // A tap outside (or the owner) may close it without an answer; else only its buttons and
    // the close cross do.
    bool dismissible = true;
    std::function<void()> onConfirm; // "OK"
    std::function<void()> onExtra;   // the third button
    std::function<void()> onCancel;  // "Cancel", the close cross and Escape
    std::function<void()> onDismiss; // a tap outside
};

// The patch import destination picker: one destination patch per file, `preselected` ticked at
// first. "Import" with as many destinations as files reports them in ascending order and leaves
// the picker open (its owner closes it when the import ends); "Cancel" closes it.
struct VXImportDestinations {
    QList<int> preselected;
    QStringList paths;
    // The processor's patches the picker lists, numbered as its model numbers them.
    VXDeviceModel model = VXDeviceModel::none;
    QStringList patchNames;
    std::function<void(const QList<int>&)> onConfirm;
};

// A file or folder picker. `onPicked` runs once: with the chosen paths, or with none when the
// user cancelled.
struct VXFilePick {
    enum class Mode { files, folder };
    Mode mode = Mode::files;
    QString title;
    // Files only: the kinds offered, as a file dialog's name filter ("WAV (*.wav)"); empty: any.
    QString nameFilter;
    std::function<void(const QStringList&)> onPicked;
};

// The capture import dialog with given files (downloaded clone files); it imports them itself.
// `onClosed` runs when the dialog is closed by its close control ("Cancel" or the close cross).
struct VXCaptureImport {
    QStringList paths;
    std::function<void()> onClosed;
    // Capture slots ticked at first, in this order, as many as there are files at most.
    QList<int> preselected;
    // The files went to the processor and the user said "OK": the screen that opened the dialog
    // closes too.
    std::function<void()> onImported;
};

// "Save As": the current patch goes to one of the processor's patches under a name. The window
// lists `patchCount` patches numbered as `model` numbers them, with `index` chosen and `name` in
// the field at first; "OK" reports (patch, name).
struct VXPatchSaveAs {
    QString title;
    QString name;
    int index = 0;
    VXDeviceModel model = VXDeviceModel::none;
    int patchCount = 0;
    std::function<void(int, const QString&)> onConfirm;
};

// "Save Template": one of the five user template positions (0 to 4, `position` at first) and a
// name. "OK" reports (position, name) and leaves the dialog open: its owner ignores an empty name
// and closes it once the template is sent. "Cancel" closes it.
struct VXTemplateSave {
    int position = 0;
    QString name;
    std::function<void(int, const QString&)> onSave;
};

class VXInteractions {
public:
    virtual ~VXInteractions() = default;

    virtual VXInteractionRef confirm(VXConfirmation request) = 0;
    virtual VXInteractionRef prompt(VXTextPrompt request) = 0;
    // A progress dialog the user cannot close; its owner closes it when the work ends.
    virtual VXProgressRef progress(const QString& title) = 0;
    // The update dialog's download bar: `title`, a rule, `text` and a read-only bar that shows the
    // value (0 to 1) as a percentage; no buttons, the owner closes it. A port that has no such look
    // shows the plain progress dialog with `text` as its status line.
    virtual VXProgressRef updateProgress(const QString& title, const QString& text)
    {
        VXProgressRef handle = progress(title);
        handle->setStatus(text);
        return handle;
    }
    // The short notice that goes by itself (one at a time: a new one replaces the one shown).
    virtual VXInteractionRef toast(const QString& text, VXToastKind kind) = 0;
    // The spinner over the window while the processor is being read; the user cannot close it.
    virtual VXInteractionRef busy() = 0;
    // The same with a short line under the spinner (the sign-in's "Please Wait..."). A port that
    // has no such look shows the plain overlay.
    virtual VXInteractionRef busyWithText(const QString& text)
    {
        Q_UNUSED(text);
        return busy();
    }
    // The processor's lock over the editor, with its title; the user cannot close it. While one
    // is up, another request hands back that same lock.
    virtual VXInteractionRef lock(const QString& title) = 0;
    // Closes every dialog, alert and menu of the window, also those the port did not open
    // (toasts stay): the processor went away.
    virtual void closeAll() = 0;

    // The requests below belong to the patch list; a port that cannot show one hands back a
    // handle that is closed already (a picker reports it as cancelled, the others answer
    // nothing).
    virtual VXInteractionRef choose(VXChoice request);
    virtual VXInteractionRef importDestinations(VXImportDestinations request);
    virtual VXInteractionRef pick(VXFilePick request);
    // The capture import dialog; a port without it hands back a closed handle.
    virtual VXInteractionRef captureImport(VXCaptureImport request);

    // The editor tool bar's save windows; a port that cannot show one hands back a closed handle
    // and answers nothing.
    virtual VXInteractionRef saveAs(VXPatchSaveAs request);
    virtual VXInteractionRef saveTemplate(VXTemplateSave request);
};
