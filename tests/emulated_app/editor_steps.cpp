// Steps on the Edit tab: a chain slot, a scene, the browser's list or grid, the notes panel, the
// tool bar's patch settings button and the dialog's tabs. They click the controls with mouse
// events, as a user would, so a control that does nothing fails here.
#include "steps.h"

#include "Views/Editor/PatchSettings/patch_settings_dialog.h"
#include "Views/Editor/effect_chain/effect_chain_widget.h"
#include "Views/Editor/model_note/edit_model_note.h"
#include "Views/Editor/model_select/vx_model_select.h"
#include "Views/Editor/scene_list/scene_list.h"
#include "Views/Editor/tool_bar/edit_tool_bar.h"
#include "Views/Editor/vx_editor_page.h"
#include "model/VXAppModel.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "Widgets/image_button.h"
#include "Widgets/overlay/VXOverlayHost.h"

namespace {

// The point is in the widget's own coordinates, as rect() is, and w must not be null because its
// rect is read here.
void click(QWidget* w) { clickAt(w, w->rect().center()); }

// The topmost open patch settings dialog of the window, or null.
PatchSettingsDialog* openDialog(const EmuAppContext& ctx)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(ctx.window);
    if (!host)
        return nullptr;
    // Kept in one local list, so rbegin and rend below belong to the same container even if
    // layers() returns a fresh copy on each call.
    const auto layers = host->layers();
    // Walks from the last layer to the first, so with two settings dialogs open the later one in
    // the list is returned. A layer that is still listed but no longer open is passed over, as is
    // one whose content is another kind of widget.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (auto* d = (*it)->isOpen() ? qobject_cast<PatchSettingsDialog*>((*it)->content()) : nullptr)
            return d;
    return nullptr;
}

// The shown editor page; while it is not shown yet the step waits (up to 5 s) or fails.
VXEditorPage* editorPage(const EmuAppContext& ctx, EmuStepCall& call, EmuStepStatus& status)
{
    auto* page = ctx.window->findChild<VXEditorPage*>();
    // isVisible is also false when a parent is hidden, so a page that exists inside a hidden tab
    // still counts as not shown.
    if (page && page->isVisible())
        return page;
    // At 4999 ms the step is still pending, at 5000 ms it fails. The error text is set in both
    // cases, but the runner prints it only on failure. status is written only on this path, so
    // callers may return it only when they got null.
    status = call.elapsedMs < 5000 ? EmuStepStatus::pending : EmuStepStatus::failed;
    *call.error = QStringLiteral("the Edit tab is not shown");
    return nullptr;
}

} // namespace

VX_EMU_STEP("slot", "slot <position 0..11>   (taps a chain slot: A1..A6 are 0..5, B1..B6 6..11)")
{
    EmuStepStatus status = EmuStepStatus::done;
    VXEditorPage* page = editorPage(ctx, call, status);
    if (!page)
        return status;
    const int position = intArg(call, 0, 0);
    clickAt(page->chainView(), page->chainView()->slotRect(position).center().toPoint());
    // The model is read right after the click, with no wait, so the selection has to change while
    // the click is being handled.
    if (VXAppModel::current().currentPatch().selectModelIndex() != position) {
        *call.error = QStringLiteral("slot: position %1 was not selected").arg(position);
        return EmuStepStatus::failed;
    }
    return EmuStepStatus::done;
}

VX_EMU_STEP("scene", "scene <0..4>   (taps a scene of the scene list)")
{
    EmuStepStatus status = EmuStepStatus::done;
    VXEditorPage* page = editorPage(ctx, call, status);
    if (!page)
        return status;
    // Done means that the click was sent; the selected scene is not read back here, unlike the
    // slot step, which checks the model.
    clickAt(page->sceneList(), page->sceneList()->buttonRect(intArg(call, 0, 0)).center().toPoint());
    return EmuStepStatus::done;
}

VX_EMU_STEP("browser", "browser list|grid   (the model browser's list or grid, by its mode button)")
{
    EmuStepStatus status = EmuStepStatus::done;
    VXEditorPage* page = editorPage(ctx, call, status);
    if (!page)
        return status;
    // Any word but "grid" asks for the list, and so does a missing argument, since value(0) then
    // gives an empty string.
    const bool grid = call.args.value(0) == QLatin1String("grid");
    // The button toggles, so it is clicked only when the browser is in the other mode. A second
    // "browser grid" in a row clicks nothing and still succeeds.
    if (page->modelSelect()->controller().showGrid() != grid)
        click(page->modelSelect()->modeButton());
    if (page->modelSelect()->controller().showGrid() != grid) {
        *call.error = QStringLiteral("browser: the mode button did not switch");
        return EmuStepStatus::failed;
    }
    return EmuStepStatus::done;
}

VX_EMU_STEP("notes", "notes open|close   (the model notes panel, by its button)")
{
    EmuStepStatus status = EmuStepStatus::done;
    VXEditorPage* page = editorPage(ctx, call, status);
    if (!page)
        return status;
    // Any word but "close" asks for the open panel, a missing one included. As with the browser,
    // the toggle is clicked only if the panel's state differs from the one asked for.
    const bool open = call.args.value(0) != QLatin1String("close");
    if (page->notes()->controller().isOpen() != open)
        click(page->notes()->toggleButton());
    if (page->notes()->controller().isOpen() != open) {
        *call.error = QStringLiteral("notes: the button did not switch the panel");
        return EmuStepStatus::failed;
    }
    return EmuStepStatus::done;
}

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
    // openDialog looks once, straight after the click, so the dialog must already be open when the
    // click returns.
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
    // This step does not wait: the dialog must be open already, for example from a patch-settings
    // step before it. The null test comes first because the size is read through d. With three
    // tabs, 0 to 2 pass and 3 fails.
    if (!d || index < 0 || index >= d->tabButtons().size()) {
        *call.error = QStringLiteral("settings-tab: no open dialog with tab %1").arg(index);
        return EmuStepStatus::failed;
    }
    click(d->tabButtons()[index]);
    return EmuStepStatus::done;
}
