// A stand-in for the interactions port that shows nothing: it records every request in order,
// lets a test answer or dismiss what is open, and tells what is open now. Handles close as the
// app's do: close() on the handle, an answer, or a dismissal closes them once.
#pragma once

#include "main/vx_interactions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <deque>
#include <utility>
#include <vector>

namespace vxtest {

class RecordingInteractions final : public VXInteractions {
public:
    enum class Kind { confirm, prompt, progress, toast, busy, lock, choice, destinations, pick, captureImport, saveAs,
                      saveTemplate };

    struct Shown {
        Kind kind = Kind::confirm;
        QString title;
        QString text; // the confirmation's text, the prompt's label, the toast's or busy overlay's text
        bool cancellable = true;
        VXTextPrompt::Field field = VXTextPrompt::Field::name;
        QString initial;
        VXToastKind toastKind = VXToastKind::ok;
        std::function<void()> onConfirm;
        std::function<void(const QString&)> onAccept;
        VXInteractionRef handle;
        VXProgressRef progress;
        // A choice: its third button, whether a tap outside closes it, and its answers.
        QString extraButton;
        bool dismissible = true;
        std::function<void()> onExtra;
        std::function<void()> onCancel;
        std::function<void()> onDismiss;
        // The import destination picker.
        QList<int> preselected;
        QStringList paths;
        std::function<void(const QList<int>&)> onDestinations;
        // A file or folder picker.
        VXFilePick::Mode pickMode = VXFilePick::Mode::files;
        std::function<void(const QStringList&)> onPicked;
        // The save windows: the patch ("Save As") or template position chosen at first, the
        // patches offered and how they are numbered, and the report of "OK".
        int index = 0;
        int patchCount = 0;
        VXDeviceModel model = VXDeviceModel::none;
        std::function<void(int, const QString&)> onSave;

        bool isOpen() const { return handle && handle->isOpen(); }
        // "OK" of a confirmation: closes it, then reports.
        void confirm() const
        {
            auto run = onConfirm;
            handle->close();
            if (run)
                run();
        }
        // The prompt's "OK" or "Save" with this text: reports it, then closes.
        void accept(const QString& text) const
        {
            auto run = onAccept;
            if (run)
                run(text);
            handle->close();
        }
        // Closed without an answer ("Cancel", the close cross, a tap outside); a choice reports
        // the tap outside.
        void dismiss() const
        {
            auto run = onDismiss;
            handle->close();
            if (run)
                run();
        }
        // A choice's "Cancel" (or its close cross): reports, then closes.
        void cancel() const
        {
            auto run = onCancel;
            if (run)
                run();
            handle->close();
        }
        // A choice's third button: reports, then closes.
        void extra() const
        {
            auto run = onExtra;
            if (run)
                run();
            handle->close();
        }
        // The destination picker's "Import" with these patches (it stays open, as on screen).
        void chooseDestinations(const QList<int>& slots) const
        {
            if (onDestinations)
                onDestinations(slots);
        }
        // "OK" of a save window with this patch or position and name. "Save As" closes after
        // reporting; "Save Template" stays open (its owner closes it once the template is sent).
        void save(int at, const QString& name) const
        {
            auto run = onSave;
            if (run)
                run(at, name);
            if (kind == Kind::saveAs)
                handle->close();
        }
        // The picker's answer (no paths: cancelled); it closes.
        void pickPaths(const QStringList& chosen) const
        {
            auto run = onPicked;
            handle->close();
            if (run)
                run(chosen);
        }
    };

    VXInteractionRef confirm(VXConfirmation request) override
    {
        Shown s;
        s.kind = Kind::confirm;
        s.title = request.title;
        s.text = request.text;
        s.cancellable = request.cancellable;
        s.onConfirm = std::move(request.onConfirm);
        return record(std::move(s));
    }
    VXInteractionRef prompt(VXTextPrompt request) override
    {
        Shown s;
        s.kind = Kind::prompt;
        s.title = request.title;
        s.text = request.label;
        s.field = request.field;
        s.initial = request.initial;
        s.onAccept = std::move(request.onAccept);
        return record(std::move(s));
    }
    VXProgressRef progress(const QString& title) override
    {
        Shown s;
        s.kind = Kind::progress;
        s.title = title;
        s.progress = std::make_shared<VXProgressInteraction>();
        s.handle = s.progress;
        record(std::move(s));
        return shown.back().progress;
    }
    VXInteractionRef choose(VXChoice request) override
    {
        Shown s;
        s.kind = Kind::choice;
        s.title = request.title;
        s.text = request.text;
        s.cancellable = request.cancelButton;
        s.extraButton = request.extraButton;
        s.dismissible = request.dismissible;
        s.onConfirm = std::move(request.onConfirm);
        s.onExtra = std::move(request.onExtra);
        s.onCancel = std::move(request.onCancel);
        s.onDismiss = std::move(request.onDismiss);
        return record(std::move(s));
    }
    VXInteractionRef importDestinations(VXImportDestinations request) override
    {
        Shown s;
        s.kind = Kind::destinations;
        s.preselected = request.preselected;
        s.paths = request.paths;
        s.onDestinations = std::move(request.onConfirm);
        return record(std::move(s));
    }
    VXInteractionRef captureImport(VXCaptureImport request) override
    {
        Shown s;
        s.kind = Kind::captureImport;
        s.paths = request.paths;
        s.preselected = request.preselected;
        // dismiss(): the close control; confirm(): the files went through and "OK" was pressed.
        s.onDismiss = std::move(request.onClosed);
        s.onConfirm = std::move(request.onImported);
        return record(std::move(s));
    }
    VXInteractionRef pick(VXFilePick request) override
    {
        Shown s;
        s.kind = Kind::pick;
        s.title = request.title;
        s.pickMode = request.mode;
        s.onPicked = std::move(request.onPicked);
        return record(std::move(s));
    }
    VXInteractionRef saveAs(VXPatchSaveAs request) override
    {
        Shown s;
        s.kind = Kind::saveAs;
        s.title = request.title;
        s.initial = request.name;
        s.index = request.index;
        s.model = request.model;
        s.patchCount = request.patchCount;
        s.onSave = std::move(request.onConfirm);
        return record(std::move(s));
    }
    VXInteractionRef saveTemplate(VXTemplateSave request) override
    {
        Shown s;
        s.kind = Kind::saveTemplate;
        s.initial = request.name;
        s.index = request.position;
        s.onSave = std::move(request.onSave);
        return record(std::move(s));
    }
    VXInteractionRef toast(const QString& text, VXToastKind kind) override
    {
        Shown s;
        s.kind = Kind::toast;
        s.text = text;
        s.toastKind = kind;
        // One toast at a time, as on screen.
        for (const auto& earlier : shown)
            if (earlier.kind == Kind::toast && earlier.isOpen())
                earlier.handle->close();
        return record(std::move(s));
    }
    VXInteractionRef busy() override { return busyWithText(QString()); }
    VXInteractionRef busyWithText(const QString& text) override
    {
        Shown s;
        s.kind = Kind::busy;
        s.text = text;
        return record(std::move(s));
    }
    VXInteractionRef lock(const QString& title) override
    {
        for (const auto& earlier : shown)
            if (earlier.kind == Kind::lock && earlier.isOpen())
                return earlier.handle;
        Shown s;
        s.kind = Kind::lock;
        s.title = title;
        return record(std::move(s));
    }
    void closeAll() override
    {
        ++closeAllCount;
        for (const auto& s : shown)
            if (s.kind != Kind::toast && s.isOpen())
                s.handle->close();
    }

    // Everything requested, in order (entries stay where they are as more come).
    std::deque<Shown> shown;
    int closeAllCount = 0;

    // The requests of one kind, in order.
    std::vector<const Shown*> all(Kind kind) const
    {
        std::vector<const Shown*> out;
        for (const auto& s : shown)
            if (s.kind == kind)
                out.push_back(&s);
        return out;
    }
    // The latest request of a kind that is still open, or null.
    const Shown* open(Kind kind) const
    {
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (it->kind == kind && it->isOpen())
                return &*it;
        return nullptr;
    }
    size_t openCount(Kind kind) const
    {
        size_t n = 0;
        for (const auto& s : shown)
            n += s.kind == kind && s.isOpen();
        return n;
    }
    // The toasts' texts and kinds, in order.
    std::vector<std::pair<QString, VXToastKind>> toasts() const
    {
        std::vector<std::pair<QString, VXToastKind>> out;
        for (const auto& s : shown)
            if (s.kind == Kind::toast)
                out.emplace_back(s.text, s.toastKind);
        return out;
    }

private:
    VXInteractionRef record(Shown s)
    {
        if (!s.handle)
            s.handle = std::make_shared<VXInteraction>();
        shown.push_back(std::move(s));
        return shown.back().handle;
    }
};

} // namespace vxtest
