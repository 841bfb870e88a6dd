// Steps of the capture manager: captures stored in the emulated processor, the manager opened
// from the Edit page, its select mode, ticks and slot menus, its import from the downloads.
#include "steps.h"

#include "Views/Editor/knob_view/vx_knob_view.h"
#include "Views/Editor/ir_manager_page/slot_selection.h"
#include "Views/Editor/tone_catch_manage/vx_capture_import_dialog.h"
#include "Views/Editor/tone_catch_manage/vx_tone_catch_manage.h"
#include "Views/Editor/vx_editor_page.h"
#include "Widgets/list_checkBox.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "support/IntactCapture.h"
#include "support/EmulatedProcessor.h"

#include <QAbstractButton>
#include <QWidget>

namespace {

// Finds the manager in the first open layer that holds one, either as the layer's content or
// anywhere below it. The steps call this anew each time and keep no pointer between them, so a
// closed manager is noticed.
VXToneCatchManage* openManager(const EmuAppContext& ctx)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(ctx.window);
    if (!host)
        return nullptr;
    for (const auto& layer : host->layers()) {
        if (!layer->isOpen() || !layer->content())
            continue;
        // The content itself is tested first because findChild searches only descendants and would
        // miss a manager that is the content.
        if (auto* m = qobject_cast<VXToneCatchManage*>(layer->content()))
            return m;
        if (auto* m = layer->content()->findChild<VXToneCatchManage*>())
            return m;
    }
    return nullptr;
}

// Shared failure for steps that need an open manager. They fail at once instead of waiting, so the
// manager must have been opened by an earlier step.
EmuStepStatus noManager(EmuStepCall& call, const char* step)
{
    *call.error = QStringLiteral("%1: no capture manager is open").arg(QString::fromLatin1(step));
    return EmuStepStatus::failed;
}

} // namespace

VX_EMU_STEP("captures", "captures <slot>=<name> ...   (the emulated processor holds captures in these slots)")
{
    if (!ctx.processor)
        return EmuStepStatus::failed;
    // All slots are written inside one withState call, and slots that are not named in the
    // arguments keep what they hold.
    ctx.processor->withState([&](emu::State& s) {
        for (const QString& arg : call.args) {
            // For "3=My_Amp" eq is 1, the slot is 3 and the name becomes "My Amp". For a plain "3"
            // eq is -1, left(-1) returns the whole text, and slot 3 gets an empty name. Text that
            // is no number converts to 0 and so means slot 0.
            const int eq = arg.indexOf(QLatin1Char('='));
            const int slot = arg.left(eq).toInt();
            // A slot outside the range is skipped, which keeps the array accesses below in bounds;
            // the remaining arguments still apply.
            if (slot < 0 || slot >= emu::State::kCaptureSlots)
                continue;
            // The argument is the slot plus one, so slot 0 passes 1 and neighbouring slots get
            // different values.
            s.captures[size_t(slot)] = vxtest::intactCapture(uint8_t(slot + 1));
            // Underscores stand for spaces, so a name with spaces can be written as one argument.
            s.captureNames[size_t(slot)] = eq > 0 ? arg.mid(eq + 1).replace(QLatin1Char('_'), QLatin1Char(' ')).toStdString()
                                                  : std::string();
        }
    });
    return EmuStepStatus::done;
}

VX_EMU_STEP("capture-manager", "capture-manager   (opens \"Dodod Evuda Manage\" as the knob panel's button does)")
{
    auto* page = ctx.window->findChild<VXEditorPage*>();
    // The page may not be up yet just after the start, so its absence is tolerated for five
    // seconds.
    if (!page || !page->isVisible())
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : EmuStepStatus::failed;
    // Calls the page directly and then looks for the manager at once, so the manager must be open
    // when openCaptureManager returns.
    page->openCaptureManager();
    return openManager(ctx) ? EmuStepStatus::done : noManager(call, "capture-manager");
}

VX_EMU_STEP("knob-more", "knob-more   (clicks the knob panel's \"Import IR\" or \"Dodod Evuda Manage\" button of the tapped slot)")
{
    QAbstractButton* more = nullptr;
    // The window can hold several knob views, so hidden ones are passed over, as are views whose
    // button is hidden. The loop does not stop at a match: with two visible buttons the last one
    // found is used.
    for (auto* knobs : ctx.window->findChildren<VXKnobView*>())
        if (knobs->isVisible())
            if (auto* b = qobject_cast<QAbstractButton*>(knobs->moreButton()); b && b->isVisible())
                more = b;
    if (!more) {
        if (call.elapsedMs < 5000)
            return EmuStepStatus::pending;
        *call.error = QStringLiteral("knob-more: the knob panel shows no import or manage button");
        return EmuStepStatus::failed;
    }
    // click() triggers the button without mouse events, so its position does not matter. A
    // disabled button ignores it.
    more->click();
    return EmuStepStatus::done;
}

VX_EMU_STEP("capture-select", "capture-select   (the manager's \"Select\"; again: \"Finished\")")
{
    VXToneCatchManage* m = openManager(ctx);
    if (!m)
        return noManager(call, "capture-select");
    // The manager's current mode decides which button is pressed, so running the step twice enters
    // select mode and leaves it again.
    QAbstractButton* b = m->controller()->selectMode() ? m->finishedButton() : m->selectButton();
    clickAt(b, b->rect().center());
    return EmuStepStatus::done;
}

VX_EMU_STEP("capture-tick", "capture-tick <slot>   (taps a slot's tick box in select mode)")
{
    VXToneCatchManage* m = openManager(ctx);
    if (!m)
        return noManager(call, "capture-tick");
    // Without an argument slot 0 is taken. A box that is missing or hidden, as when select mode is
    // off, is reported as a failure without waiting.
    List_checkBox* box = m->tickBox(intArg(call, 0, 0));
    if (!box || !box->isVisible()) {
        *call.error = QStringLiteral("capture-tick: slot %1 shows no tick box").arg(call.args.value(0));
        return EmuStepStatus::failed;
    }
    // The click aims at the box's own rectangle, not the centre of the widget, which can lie
    // outside the part that is drawn as a tick box.
    clickAt(box, box->boxRect().center());
    return EmuStepStatus::done;
}

VX_EMU_STEP("capture-more", "capture-more <slot>   (a slot's \"more options\": opens its menu, or closes it)")
{
    VXToneCatchManage* m = openManager(ctx);
    if (!m)
        return noManager(call, "capture-more");
    // The same button opens and closes the menu, so this step does not check which of the two
    // happened.
    QAbstractButton* more = m->moreButton(intArg(call, 0, 0));
    if (!more || !more->isVisible()) {
        *call.error = QStringLiteral("capture-more: slot %1 shows no menu button").arg(call.args.value(0));
        return EmuStepStatus::failed;
    }
    clickAt(more, more->rect().center());
    return EmuStepStatus::done;
}

VX_EMU_STEP("capture-import-cloud", "capture-import-cloud   (the manager's \"Import from cloud\": the import page of downloaded clone files)")
{
    VXToneCatchManage* m = openManager(ctx);
    if (!m)
        return noManager(call, "capture-import-cloud");
    // Visibility is tested before clicking because clickAt sends the events to the widget it is
    // given, and a hidden button must count as absent for the user.
    QAbstractButton* b = m->importCloudButton();
    if (!b || !b->isVisible()) {
        *call.error = QStringLiteral("capture-import-cloud: the manager shows no \"Import from cloud\"");
        return EmuStepStatus::failed;
    }
    clickAt(b, b->rect().center());
    return EmuStepStatus::done;
}

VX_EMU_STEP("expect-capture-import", "expect-capture-import <files> [ticked]   (waits for the capture import dialog with so many files, and so many slots ticked)")
{
    VXOverlayHost* host = VXOverlayHost::forWidget(ctx.window);
    VXCaptureImportDialog* dialog = nullptr;
    // Only the topmost modal layer is examined. A dialog covered by another modal therefore does
    // not count, even if its numbers are right.
    if (auto top = host ? host->topmostModal() : nullptr; top && top->content()) {
        dialog = qobject_cast<VXCaptureImportDialog*>(top->content());
        if (!dialog)
            dialog = top->content()->findChild<VXCaptureImportDialog*>();
    }
    // A missing tick count becomes -1 and is then not compared. "expect-capture-import 3" accepts
    // three files with any ticks, while "expect-capture-import 3 2" also wants exactly two slots
    // ticked.
    const int files = intArg(call, 0, -1), ticked = intArg(call, 1, -1);
    const bool matches = dialog && dialog->controller()->fileCount() == files &&
                         (ticked < 0 || dialog->controller()->selection()->selectedCount() == ticked);
    if (matches)
        return EmuStepStatus::done;
    // Wrong counts are waited on just like a missing dialog, since files and ticks may still be
    // changing. After five seconds the message gives the actual counts, or says that no dialog is
    // on top.
    if (call.elapsedMs < 5000)
        return EmuStepStatus::pending;
    *call.error = dialog ? QStringLiteral("expect-capture-import: the dialog has %1 files, %2 ticked")
                               .arg(dialog->controller()->fileCount())
                               .arg(dialog->controller()->selection()->selectedCount())
                         : QStringLiteral("expect-capture-import: no capture import dialog on top");
    return EmuStepStatus::failed;
}
