// The built-in steps: waiting for what the connection page shows, screenshots, tabs, the drum
// dialog, the processor's locks, unplugging, the update flags and the first-run tips.
#include "steps.h"

#include "EmulatedProcessor.h"
#include "Views/AppBar/drum_dialog.h"
#include "Views/AppBar/drum_widget.h"
#include "Views/AppBar/vx_app_bar.h"
#include "Views/AppBar/vx_main_page.h"
#include "Views/Connection/connect_page.h"
#include "Views/Connection/connect_page_controller.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "dialog/vx_AlertWidget.h"
#include "dialog/vx_overlay_interactions.h"
#include "main/main_page_controller.h"
#include "main/my_app.h"
#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXDrumMachine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegularExpression>

// The list is created at the first call, so code that runs during static initialisation in another
// source file can use it whatever the order of the files.
std::vector<EmuStep>& emuSteps()
{
    static std::vector<EmuStep> steps;
    return steps;
}

// The first step of that name wins. The pointer leads into the vector, so it is good only until
// another step is added.
const EmuStep* findEmuStep(const QString& name)
{
    for (const auto& s : emuSteps())
        if (s.name == name)
            return &s;
    return nullptr;
}

// Steps are separated by semicolons and words by blanks: "tab 0; wait main 5000;" gives (tab, 0)
// and (wait, main, 5000). There is no quoting, so an argument can hold neither a blank nor a
// semicolon.
std::vector<QStringList> parseEmuSteps(const QString& script)
{
    std::vector<QStringList> out;
    for (const QString& part : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = part.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // A part made of blanks alone would give a step without a name, so it is dropped.
        if (!words.isEmpty())
            out.push_back(words);
    }
    return out;
}

int intArg(const EmuStepCall& call, int i, int fallback)
{
    // Starts as false, so a missing argument takes the fallback just as an unreadable one does.
    // Only decimal numbers are read: "0x10" gives the fallback.
    bool ok = false;
    const int v = i < call.args.size() ? call.args[i].toInt(&ok) : fallback;
    return ok ? v : fallback;
}

// Sends the press and the release directly, so the widget has handled both when this returns. `at`
// is in the widget's own coordinates, and `w` must not be null.
void clickAt(QWidget* w, QPoint at)
{
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

namespace {

// Null until the application object exists; callers check for it.
ConnectPageController* controller() { return MyApp::instance() ? &MyApp::instance()->controller() : nullptr; }

bool reached(const QString& what)
{
    ConnectPageController* c = controller();
    if (!c)
        return false;
    // The connected status alone is not enough, since the steps that follow need the main page, so
    // that has to exist as well.
    if (what == QLatin1String("main"))
        return c->status() == ConnectionStatus::connected && MyApp::instance()->connectPage()->mainPage();
    if (what == QLatin1String("busy"))
        return c->busy();
    if (what == QLatin1String("not-connected"))
        return c->status() == ConnectionStatus::notConnected;
    if (what == QLatin1String("update-mode"))
        return c->status() == ConnectionStatus::connected_Firmware;
    if (what == QLatin1String("failed"))
        return c->handshakeFailed();
    // The cast is not checked: it holds only while the application's interactions object is a
    // VXOverlayInteractions.
    if (what == QLatin1String("lock"))
        return static_cast<VXOverlayInteractions&>(MyApp::instance()->interactions()).alerts().isLockShown();
    return false;
}

} // namespace

VX_EMU_STEP("wait", "wait main|busy|not-connected|update-mode|failed|lock [timeout-ms, default 20000]")
{
    const QString what = call.args.value(0);
    // The same words as in reached(). A new state has to be added in both places, or it is refused
    // here or never reached there.
    static const QStringList known = {"main", "busy", "not-connected", "update-mode", "failed", "lock"};
    // A misspelt state fails at once, where it would otherwise use up the whole timeout.
    if (!known.contains(what)) {
        *call.error = QStringLiteral("wait: unknown state \"%1\"").arg(what);
        return EmuStepStatus::failed;
    }
    // Asked before the timeout is looked at, so a state that holds on the last call still counts.
    if (reached(what))
        return EmuStepStatus::done;
    if (call.elapsedMs > intArg(call, 1, 20000)) {
        *call.error = QStringLiteral("wait %1: not reached in time").arg(what);
        return EmuStepStatus::failed;
    }
    return EmuStepStatus::pending;
}

VX_EMU_STEP("sleep", "sleep <ms>")
{
    // Returns pending instead of blocking, so the application is not held up inside the step.
    // Without a number the step is done at once.
    return call.elapsedMs >= intArg(call, 0, 0) ? EmuStepStatus::done : EmuStepStatus::pending;
}

VX_EMU_STEP("shoot", "shoot <name>   (writes <shots>/<name>.png)")
{
    // Without a folder for pictures the step passes, so a script can run with or without
    // screenshots.
    if (ctx.shotDir.isEmpty())
        return EmuStepStatus::done;
    const QString name = call.args.value(0, QStringLiteral("shot"));
    // Creates missing parent folders too and does no harm when the folder exists. A failure here
    // shows up in save() below.
    QDir().mkpath(ctx.shotDir);
    const QString path = ctx.shotDir + QLatin1Char('/') + name + QStringLiteral(".png");
    // Renders the window's own widgets, not the screen, so other windows in front of it do not
    // appear in the picture.
    if (!ctx.window->grab().save(path)) {
        *call.error = QStringLiteral("shoot: cannot write %1").arg(path);
        return EmuStepStatus::failed;
    }
    return EmuStepStatus::done;
}

VX_EMU_STEP("tab", "tab <index>   (0 Edit, 2 Global Settings, 3 Velmora Community)")
{
    // Before the tab controller is registered this does nothing and still reports done, so a
    // script should put "wait main" first.
    if (auto* tabs = MainPageController::registered())
        tabs->setTabIndex(intArg(call, 0, 0));
    return EmuStepStatus::done;
}

VX_EMU_STEP("drum", "drum   (opens the drum dialog from the app bar's drum panel)")
{
    auto* page = MyApp::instance() ? MyApp::instance()->connectPage()->mainPage() : nullptr;
    if (!page) {
        *call.error = QStringLiteral("drum: the main page is not shown");
        return EmuStepStatus::failed;
    }
    // Needs the main page for its drum panel, but does not click there: the dialog is shown by a
    // direct call.
    DrumDialog::show(page->appBar()->drumPanel(), VXAppModel::current().drumMachine(), VXDrumMachine::patternNames(), {});
    return EmuStepStatus::done;
}

VX_EMU_STEP("pattern", "pattern <0..99>   (picks a drum pattern as the dialog's list does)")
{
    // Goes straight to the model, so the dialog need not be open. The number is passed on without
    // a range check.
    VXAppModel::current().drumMachine().selectPattern(intArg(call, 0, 0));
    return EmuStepStatus::done;
}

VX_EMU_STEP("lock", "lock capture|internet   (the processor locks the editor)")
{
    // Only "internet" selects that lock; another word, or none, gives the capture lock. "wait
    // lock" can then wait until the editor shows it.
    ctx.processor->sendLock(call.args.value(0) == QLatin1String("internet") ? emu::Lock::InternetRunning
                                                                            : emu::Lock::CaptureRunning);
    return EmuStepStatus::done;
}

VX_EMU_STEP("unlock", "unlock")
{
    ctx.processor->sendUnlock();
    return EmuStepStatus::done;
}

VX_EMU_STEP("unplug", "unplug")
{
    ctx.processor->unplug();
    return EmuStepStatus::done;
}

VX_EMU_STEP("plug", "plug")
{
    ctx.processor->plug();
    return EmuStepStatus::done;
}

VX_EMU_STEP("update-flags", "update-flags <software 0|1> <firmware 0|1>   (the red dot of Global Settings)")
{
    // Any number but 0 sets a flag. Both are written each time, so an argument left out clears its
    // flag.
    VXAppModel::current().globalSettings().setUpdateFlags(intArg(call, 0, 0) != 0, intArg(call, 1, 0) != 0);
    return EmuStepStatus::done;
}

VX_EMU_STEP("ok", "ok   (presses the first-run tips' OK)")
{
    auto* page = MyApp::instance() ? MyApp::instance()->connectPage()->mainPage() : nullptr;
    if (!page || !page->tips()) {
        *call.error = QStringLiteral("ok: no first-run tips are shown");
        return EmuStepStatus::failed;
    }
    // The cast needs okButton() to be a QAbstractButton, and nothing here checks it.
    static_cast<QAbstractButton*>(page->tips()->okButton())->click();
    return EmuStepStatus::done;
}

VX_EMU_STEP("close", "close   (closes every dialog of the window)")
{
    // Toasts are left standing; the other layers are closed. Without a host there is nothing to
    // close and the step still passes.
    if (VXOverlayHost* host = VXOverlayHost::forWidget(ctx.window))
        for (const auto& layer : host->layers())
            if (!layer->options().toast)
                layer->close();
    return EmuStepStatus::done;
}

VX_EMU_STEP("retry", "retry   (\"Try again\" after a failed handshake)")
{
    // Only starts the new attempt. Its outcome has to be awaited with a "wait" step.
    if (auto* c = controller())
        c->retryHandshake();
    return EmuStepStatus::done;
}

VX_EMU_STEP("quit", "quit")
{
    // Asks the event loop to end and returns, so the step can still report that it is done.
    QApplication::quit();
    return EmuStepStatus::done;
}
