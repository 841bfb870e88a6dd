// The app's interactions port over the overlay host: each request opens the kit's dialog for it,
// its handle and its layer close together whichever side closes first, and a port without a
// window hands back handles that are closed already.
#include "ui_helpers.h"

#include "Widgets/toasat.h"
#include "dialog/dialog_helper.h"
#include "dialog/loading_dialog.h"
#include "dialog/vx_AlertWidget.h"
#include "dialog/vx_name_filter.h"
#include "dialog/vx_overlay_interactions.h"
#include "support/QtTestHelpers.h"
#include "vx_components_package/vx_text.h"

#include <QSignalSpy>

namespace {

// Fixture that opens dialogs through the interactions port and looks at them from the host's side.
// Each test holds the handle the port returned, finds the matching dialog as the topmost modal,
// and checks that closing one closes the other. The port is created after the window it works on
// and released before that window is torn down. Toast timing is shared by the whole program, so it
// is shortened for these tests and put back to 1 afterwards.
class Interactions : public vxui::Window {
protected:
    void SetUp() override
    {
        vxui::Window::SetUp();
        Toast::setTimeScale(0.01);
        port = std::make_unique<VXOverlayInteractions>(window.get());
    }
    void TearDown() override
    {
        port.reset();
        Toast::dismiss();
        Toast::setTimeScale(1);
        vxui::Window::TearDown();
    }
    // Finds the dialog through the host because the port returns only a handle. The result is null
    // both when no modal is open and when the topmost one is of another type, so tests assert on
    // it before use.
    template <typename T>
    T* top() const
    {
        auto layer = host->topmostModal();
        return layer ? dynamic_cast<T*>(layer->content()) : nullptr;
    }
    // Searches all descendants of root, at any depth, for a text that matches exactly; a label
    // that merely contains the text does not count.
    static bool shows(QWidget* root, const QString& text)
    {
        for (auto* t : root->findChildren<VXText*>())
            if (t->text() == text)
                return true;
        return false;
    }

    std::unique_ptr<VXOverlayInteractions> port;
};

// Follows the plain case to its end: the action runs once, the handle closes, its signal comes
// once and the layer is gone.
TEST_F(Interactions, ConfirmationOkRunsItsActionOnceAndClosesTheHandle)
{
    int confirmed = 0;
    VXConfirmation request;
    request.title = QStringLiteral("Delete");
    request.text = QStringLiteral("Sure?");
    request.onConfirm = [&] { ++confirmed; };
    const VXInteractionRef handle = port->confirm(request);
    // Attached before the tap, so it sees the closing itself and can later show that a repeated
    // close() sends no second signal.
    QSignalSpy closed(handle.get(), &VXInteraction::closed);
    auto* dialog = top<PromptDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(shows(dialog, QStringLiteral("Delete")));
    EXPECT_TRUE(shows(dialog, QStringLiteral("Sure?")));
    // The request leaves cancellable at its default, and that default offers a cancel button.
    ASSERT_NE(dialog->cancelButton(), nullptr);
    EXPECT_TRUE(handle->isOpen());
    tap(dialog->okButton());
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(handle->isOpen());
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(host->topmostModal(), nullptr);
    handle->close(); // closed already: nothing
    EXPECT_EQ(closed.size(), 1);
}

// Each row closes the dialog in a different way, and none of them may run the confirm action.
TEST_F(Interactions, EveryWayAConfirmationCloses)
{
    struct Row {
        const char* how;
        bool cancellable;
        // Looks the dialog up only when called, since no dialog exists yet while the table is
        // being built.
        std::function<void(const VXInteractionRef&)> close;
        bool closes;
    };
    const Row rows[] = {
        {"Cancel", true, [this](const VXInteractionRef&) { tap(top<PromptDialog>()->cancelButton()); }, true},
        {"a tap outside", true, [this](const VXInteractionRef&) { tapAt({5, 5}); }, true},
        {"Escape", true, [this](const VXInteractionRef&) { escape(); }, true},
        {"its owner", false, [](const VXInteractionRef& h) { h->close(); }, true},
        {"the close cross", false, [this](const VXInteractionRef&) { tap(top<PromptDialog>()->closeIcon()); }, true},
        // Without "Cancel" a tap outside leaves it open.
        {"a tap outside, not cancellable", false, [this](const VXInteractionRef&) { tapAt({5, 5}); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        int confirmed = 0;
        VXConfirmation request;
        request.title = QStringLiteral("CAUTION");
        request.text = QStringLiteral("Overload");
        request.cancellable = row.cancellable;
        request.onConfirm = [&] { ++confirmed; };
        const VXInteractionRef handle = port->confirm(request);
        ASSERT_NE(top<PromptDialog>(), nullptr);
        // The cancel button is there exactly when the request is cancellable.
        EXPECT_EQ(top<PromptDialog>()->cancelButton() != nullptr, row.cancellable);
        row.close(handle);
        // Handle and layer are checked together, so a row in which only one of them closed would
        // fail.
        EXPECT_EQ(handle->isOpen(), !row.closes);
        EXPECT_EQ(host->topmostModal() == nullptr, row.closes);
        EXPECT_EQ(confirmed, 0);
        // Closes the dialog that the last row leaves open; for the other rows it is a repeated
        // close without effect. Every round then starts with no modal.
        handle->close();
        EXPECT_EQ(host->topmostModal(), nullptr);
    }
}

// The two kinds of prompt open different dialogs and treat an empty field differently, so each
// gets its own list of accepted texts.
TEST_F(Interactions, PromptsHandOverTheTextOfTheirKind)
{
    // The name prompt: 16 characters, "OK" hands over whatever it holds.
    std::vector<QString> names;
    VXTextPrompt name;
    name.title = QStringLiteral("Rename");
    name.label = QStringLiteral("Hint");
    name.initial = QStringLiteral("Room");
    name.onAccept = [&](const QString& t) { names.push_back(t); };
    VXInteractionRef handle = port->prompt(name);
    auto* single = top<SingleInputDialog>();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->field()->text(), QStringLiteral("Room"));
    EXPECT_EQ(single->field()->maxLength(), 16);
    single->field()->clear();
    tap(single->okButton());
    // One entry holding an empty string, which is not the same as an empty list: the callback did
    // run.
    EXPECT_EQ(names, std::vector<QString>{QString()});
    EXPECT_FALSE(handle->isOpen());

    // The label prompt: 7 characters, "Save" on an empty field does nothing.
    std::vector<QString> labels;
    VXTextPrompt label;
    // This choice selects the short label dialog; the first prompt left it at its default and got
    // the name dialog.
    label.field = VXTextPrompt::Field::label;
    label.title = QStringLiteral("Scene Rename");
    label.label = QStringLiteral("Scene1Name");
    label.initial = QStringLiteral("Verse");
    label.onAccept = [&](const QString& t) { labels.push_back(t); };
    handle = port->prompt(label);
    auto* shortLabel = top<TextFieldDialog2>();
    ASSERT_NE(shortLabel, nullptr);
    EXPECT_EQ(shortLabel->field()->text(), QStringLiteral("Verse"));
    EXPECT_TRUE(shows(shortLabel, QStringLiteral("Scene1Name")));
    shortLabel->field()->clear();
    tap(shortLabel->saveButton());
    // Nothing was handed over and the prompt stays open, so the user can still type a label and
    // save it.
    EXPECT_TRUE(labels.empty());
    EXPECT_TRUE(handle->isOpen());
    shortLabel->field()->setText(QStringLiteral("Chorus"));
    tap(shortLabel->saveButton());
    EXPECT_EQ(labels, std::vector<QString>{QStringLiteral("Chorus")});
    EXPECT_FALSE(handle->isOpen());
}

// The handle drives the dialog: value and status set on it appear in the bar and the text below.
TEST_F(Interactions, ProgressFollowsItsHandleAndOnlyItsOwnerClosesIt)
{
    const VXProgressRef progress = port->progress(QStringLiteral("Converting"));
    auto* dialog = top<LinearProgressDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(shows(dialog, QStringLiteral("Converting")));
    progress->setValue(0.4);
    progress->setStatus(QStringLiteral("1 / 3"));
    EXPECT_DOUBLE_EQ(dialog->bar()->value(), 0.4);
    EXPECT_EQ(dialog->statusText()->text(), QStringLiteral("1 / 3"));
    // Neither Escape nor a tap outside may end a running job's dialog; only close() on the handle
    // does.
    escape();
    tapAt({5, 5});
    EXPECT_TRUE(progress->isOpen());
    progress->close();
    EXPECT_EQ(host->topmostModal(), nullptr);
}

TEST_F(Interactions, BusyAndLockStayUntilTheirOwnerClosesThemAndALockIsShared)
{
    const VXInteractionRef busy = port->busy();
    ASSERT_NE(top<LoadingDialog>(), nullptr);
    const VXInteractionRef lock = port->lock(QStringLiteral("Internet function is in progress."));
    EXPECT_TRUE(port->alerts().isLockShown());
    // The lock opens above the busy overlay, so it is now the topmost modal.
    EXPECT_EQ(host->topmostModal(), port->alerts().lockHandle());
    EXPECT_TRUE(shows(host->topmostModal()->content(), QStringLiteral("Internet function is in progress.")));
    // A second lock request while one is up hands back that same lock.
    const VXInteractionRef again = port->lock(QStringLiteral("Another"));
    // Two layers, busy and lock; a second lock layer would make three.
    EXPECT_EQ(host->layers().size(), 2);
    escape();
    tapAt({5, 5});
    EXPECT_TRUE(busy->isOpen());
    EXPECT_TRUE(lock->isOpen());
    // Closing the busy overlay leaves the lock above it.
    busy->close();
    EXPECT_EQ(host->topmostModal(), port->alerts().lockHandle());
    // Closed through the second handle on purpose, to show that the first one follows.
    again->close();
    EXPECT_FALSE(lock->isOpen()) << "both handles follow the one lock";
    EXPECT_FALSE(port->alerts().isLockShown());
    EXPECT_TRUE(host->layers().isEmpty());
}

TEST_F(Interactions, CloseAllClosesEveryDialogAlsoThoseOpenedElsewhereButNotTheToast)
{
    const VXInteractionRef busy = port->busy();
    // Opened directly on the window and not through the port, so closeAll() has to go by what the
    // host shows and not by the handles it gave out.
    const VXOverlayRef other = DialogHelper::showLoading(window.get());
    const VXInteractionRef toast = port->toast(QStringLiteral("Saved"), VXToastKind::success);
    ASSERT_TRUE(toast->isOpen());
    auto* pill = dynamic_cast<ToastWidget*>(Toast::current()->content());
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(), QStringLiteral("Saved"));
    EXPECT_EQ(pill->type(), ToastMessageType::success);
    // Both loading dialogs go, but the toast is not one of the dialogs and stays.
    port->closeAll();
    EXPECT_FALSE(busy->isOpen());
    EXPECT_FALSE(other->isOpen());
    EXPECT_TRUE(toast->isOpen());
    // A new toast replaces the one shown: its handle closes.
    const VXInteractionRef next = port->toast(QStringLiteral("Failed"), VXToastKind::error);
    EXPECT_FALSE(toast->isOpen());
    EXPECT_TRUE(next->isOpen());
    // The shortened time scale from SetUp lets the toast run out well within these two seconds.
    ASSERT_TRUE(vxtest::spinUntil([&] { return !next->isOpen(); }, 2000)) << "a toast goes by itself";
}

// Uses no fixture, since the fixture would create a window.
TEST(InteractionsWithoutAWindow, HandBackClosedHandles)
{
    // Clears the current host as well, so that the port cannot fall back on one that is still
    // registered.
    VXOverlayHost::setCurrent(nullptr);
    VXOverlayInteractions port(nullptr);
    int confirmed = 0;
    VXConfirmation request;
    request.onConfirm = [&] { ++confirmed; };
    // The handle is used at once, so the port must return a real, closed one and not null; callers
    // need no check of their own.
    EXPECT_FALSE(port.confirm(request)->isOpen());
    EXPECT_FALSE(port.prompt({})->isOpen());
    EXPECT_FALSE(port.progress(QStringLiteral("Converting"))->isOpen());
    EXPECT_FALSE(port.busy()->isOpen());
    // With no host there is nothing to close, and the call must simply return.
    port.closeAll();
    EXPECT_EQ(confirmed, 0);
}

} // namespace
