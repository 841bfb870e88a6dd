// A stand-in for the interactions port that shows nothing: it records every request in order,
// lets a test answer or dismiss what is open, and tells what is open now. Handles close as the
// app's do: close() on the handle, an answer, or a dismissal closes them once.
#pragma once

#include "main/vx_interactions.h"

#include <QString>

#include <functional>
#include <memory>
#include <deque>
#include <utility>
#include <vector>

namespace vxtest {

class RecordingInteractions final : public VXInteractions {
public:
    enum class Kind { confirm, prompt, progress, toast, busy, lock };

    struct Shown {
        Kind kind = Kind::confirm;
        QString title;
        QString text; // the confirmation's text, the prompt's label, the toast's text
        bool cancellable = true;
        VXTextPrompt::Field field = VXTextPrompt::Field::name;
        QString initial;
        VXToastKind toastKind = VXToastKind::ok;
        std::function<void()> onConfirm;
        std::function<void(const QString&)> onAccept;
        VXInteractionRef handle;
        VXProgressRef progress;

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
        // Closed without an answer ("Cancel", the close cross, a tap outside).
        void dismiss() const { handle->close(); }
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
    VXInteractionRef busy() override
    {
        Shown s;
        s.kind = Kind::busy;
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
