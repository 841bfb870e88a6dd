// Steps on the Edit tab: the tool bar's patch settings button and the dialog's tabs. They click
// the controls with mouse events, as a user would, so a control that does nothing fails here.
#include "steps.h"

#include "Views/Editor/PatchSettings/patch_settings_dialog.h"
#include "Views/Editor/tool_bar/edit_tool_bar.h"
#include "Widgets/image_button.h"
#include "Widgets/overlay/VXOverlayHost.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

int intArg(const EmuStepCall& call, int i, int fallback)
{
    bool ok = false;
    const int v = i < call.args.size() ? call.args[i].toInt(&ok) : fallback;
    return ok ? v : fallback;
}

void clickAt(QWidget* w, QPoint at)
{
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void click(QWidget* w) { clickAt(w, w->rect().center()); }

// The topmost open patch settings dialog of the window, or null.
PatchSettingsDialog* openDialog(const EmuAppContext& ctx)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(ctx.window);
    if (!host)
        return nullptr;
    const auto layers = host->layers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (auto* d = (*it)->isOpen() ? qobject_cast<PatchSettingsDialog*>((*it)->content()) : nullptr)
            return d;
    return nullptr;
}

} // namespace

VX_EMU_STEP("patch-settings", "patch-settings   (clicks the Edit tab tool bar's patch settings button)")
{
    auto* bar = ctx.window->findChild<EditToolBar*>();
    if (!bar || !bar->isVisible()) {
        if (call.elapsedMs < 5000)
            return EmuStepStatus::pending;
        *call.error = QStringLiteral("patch-settings: the Edit tab's tool bar is not shown");
        return EmuStepStatus::failed;
    }
    click(bar->settingsButton());
    if (!openDialog(ctx)) {
        *call.error = QStringLiteral("patch-settings: the button opened no dialog");
        return EmuStepStatus::failed;
    }
    return EmuStepStatus::done;
}

VX_EMU_STEP("settings-tab", "settings-tab <index>   (clicks a tab of the open patch settings dialog)")
{
    PatchSettingsDialog* d = openDialog(ctx);
    const int index = intArg(call, 0, 0);
    if (!d || index < 0 || index >= d->tabButtons().size()) {
        *call.error = QStringLiteral("settings-tab: no open dialog with tab %1").arg(index);
        return EmuStepStatus::failed;
    }
    click(d->tabButtons()[index]);
    return EmuStepStatus::done;
}
