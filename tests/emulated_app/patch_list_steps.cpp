// Steps on the patch list at the left of the Edit tab and its previous/next buttons: rows clicked
// with or without Ctrl and Shift, the tabs, the style groups, a row's menu and its entries, the
// processor's unsaved-change mark and its acknowledgements held back, the prompts' OK, and the
// pointer over a step button. They use mouse events as a user would.
#include "steps.h"

#include "EmulatedProcessor.h"

#include "Views/Editor/preset_list/editable_text_widget.h"
#include "Views/Editor/preset_list/up_down_button.h"
#include "Views/Editor/preset_list/vx_patch_list_screen.h"
#include "Views/Editor/preset_list/vx_preset_list.h"
#include "Views/Editor/preset_list/vx_preset_rows_view.h"
#include "Views/Editor/vx_editor_page.h"
#include "Widgets/contextmenu/context_menu.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "dialog/dialog_helper.h"
#include "res/VXLocalizations.h"
#include "vx_components_package/vx_button.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// Stores the reason and hands back the failed status in one go, so a step can end with a single
// return statement. `call.error` is written without a check, so it has to point at a string.
EmuStepStatus fail(EmuStepCall& call, const QString& why)
{
    *call.error = why;
    return EmuStepStatus::failed;
}

// Null covers three cases alike: no editor page, a hidden page, or a page without its list.
// Callers cannot tell them apart, so they either wait for the list or report it as missing.
VXPresetList* patchList(const EmuAppContext& ctx)
{
    auto* page = ctx.window->findChild<VXEditorPage*>();
    if (!page || !page->isVisible() || !page->patchList())
        return nullptr;
    return page->patchList()->view();
}

// Rows of both tabs exist side by side, and line numbers of one view mean nothing in the other. A
// step must therefore take its line and its rectangles from the view returned here.
VXPresetRowsView* shownRows(VXPresetList* list)
{
    return list->state().tab() == VXPresetListState::Tab::all ? list->allRows() : list->styleRows();
}

// The events are sent, not posted, so the widget's handlers have run when this returns. Steps such
// as patch-tab and patch-menu rely on that when they check the result on their next line. The
// release names the button but lists none as still held, as Qt does for a real click.
void mouse(QWidget* w, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, mods);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, mods);
    QApplication::sendEvent(w, &release);
}

// The row of patch `index` in the shown tab, scrolled into view; -1 when it is not shown.
int rowLine(VXPresetRowsView* rows, int index)
{
    const int line = rows->lineOfPatch(index);
    if (line < 0)
        return -1;
    // A row partly or wholly outside the viewport is brought to about a third of its height. With
    // the bar at 0, a row top of 900 and a viewport 600 high, the bar goes to 0 + 900 - 200 = 700,
    // which leaves the row near 200. Near either end of the list the bar's range limits the move.
    QScrollBar* bar = rows->verticalScrollBar();
    const QRect r = rows->lineRect(line);
    if (r.top() < 0 || r.bottom() > rows->viewport()->height())
        bar->setValue(bar->value() + r.top() - rows->viewport()->height() / 3);
    return line;
}

// Null when there is no host, no layer, a closed layer, or something other than a menu on top. A
// prompt standing over a menu thus hides the menu from the steps.
ContextMenu* topMenu(const EmuAppContext& ctx)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(ctx.window);
    // The topmost layer that is not a toast (a toast may stand above an open menu).
    const auto layer = host ? host->topmostModal() : nullptr;
    return layer && layer->isOpen() ? qobject_cast<ContextMenu*>(layer->content()) : nullptr;
}

} // namespace

VX_EMU_STEP("patch-row", "patch-row <patch 0..299> [ctrl|shift]   (clicks a row of the patch list's shown tab)")
{
    VXPresetList* list = patchList(ctx);
    // The list may still be on its way after a connection, so the step stays pending for up to 5
    // seconds. A patch absent from a list that is there fails at once, further down.
    if (!list)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("patch-row: no patch list"));
    VXPresetRowsView* rows = shownRows(list);
    const int line = rowLine(rows, intArg(call, 0, 0));
    if (line < 0)
        return fail(call, QStringLiteral("patch-row: patch %1 is not shown").arg(intArg(call, 0, 0)));
    // Only the exact words "ctrl" and "shift" count; another word, or none, gives a plain click.
    const QString mod = call.args.value(1);
    const Qt::KeyboardModifiers mods = mod == QLatin1String("ctrl")    ? Qt::ControlModifier
                                       : mod == QLatin1String("shift") ? Qt::ShiftModifier
                                                                       : Qt::NoModifier;
    // The name's rectangle is asked for after rowLine(), because scrolling moves it. The event
    // goes to the viewport, whose coordinates the rectangles use.
    mouse(rows->viewport(), rows->nameRect(line).center(), Qt::LeftButton, mods);
    return EmuStepStatus::done;
}

VX_EMU_STEP("patch-tab", "patch-tab all|style   (clicks a tab of the patch list)")
{
    VXPresetList* list = patchList(ctx);
    if (!list)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("patch-tab: no patch list"));
    QWidget* tabs = list->tabBar();
    const bool style = call.args.value(0) == QLatin1String("style");
    // The click lands in the middle of the left or right half of the bar: with a width of 200, x
    // is 50 for "all" and 150 for "style". This holds as long as the bar shows two tabs of about
    // equal width.
    mouse(tabs, QPoint(style ? tabs->width() * 3 / 4 : tabs->width() / 4, tabs->height() / 2), Qt::LeftButton, {});
    // Compares the tab now shown with the one asked for, so asking for the tab already on show
    // passes too.
    if ((list->state().tab() == VXPresetListState::Tab::style) != style)
        return fail(call, QStringLiteral("patch-tab: the tab did not change"));
    return EmuStepStatus::done;
}

VX_EMU_STEP("patch-group", "patch-group <0..9>   (opens or closes a style group of the Style tab)")
{
    VXPresetList* list = patchList(ctx);
    // No waiting here: the Style tab has to be on show already, for example through patch-tab
    // style.
    if (!list || list->state().tab() != VXPresetListState::Tab::style)
        return fail(call, QStringLiteral("patch-group: the Style tab is not shown"));
    VXPresetRowsView* rows = list->styleRows();
    const int group = intArg(call, 0, 0);
    // Headers and patches share one list of lines, so a line counts only when it is a header and
    // its group number matches. The header is clicked where it stands, without the scrolling that
    // rowLine() does for patches.
    for (int n = 0; n < rows->lines().size(); ++n)
        if (rows->lines()[n].header && rows->lines()[n].group == group) {
            mouse(rows->viewport(), rows->lineRect(n).center(), Qt::LeftButton, {});
            return EmuStepStatus::done;
        }
    return fail(call, QStringLiteral("patch-group: no group %1").arg(group));
}

VX_EMU_STEP("patch-menu", "patch-menu <patch 0..299>   (right-clicks the name of a row of the shown tab)")
{
    VXPresetList* list = patchList(ctx);
    if (!list)
        return fail(call, QStringLiteral("patch-menu: no patch list"));
    VXPresetRowsView* rows = shownRows(list);
    const int line = rowLine(rows, intArg(call, 0, 0));
    if (line < 0)
        return fail(call, QStringLiteral("patch-menu: patch %1 is not shown").arg(intArg(call, 0, 0)));
    mouse(rows->viewport(), rows->nameRect(line).center(), Qt::RightButton, {});
    // The menu has to open during the click itself; one that opened later would be reported as
    // missing.
    if (!topMenu(ctx))
        return fail(call, QStringLiteral("patch-menu: no menu opened"));
    return EmuStepStatus::done;
}

VX_EMU_STEP("patch-menu-pick", "patch-menu-pick <text>   (clicks an entry of the topmost patch menu, by its English text)")
{
    ContextMenu* menu = topMenu(ctx);
    if (!menu)
        return fail(call, QStringLiteral("patch-menu-pick: no menu is open"));
    // The script is split at blanks, so an entry of several words arrives as several arguments and
    // is put together again with single blanks.
    const QString wanted = call.args.join(QLatin1Char(' '));
    // Both the English text and its translation are accepted, so the same script works whatever
    // language the editor runs in.
    const QString translated = vxTr(wanted);
    for (QWidget* w : menu->entries()) {
        // Entries of another type give null and are passed over. The first match is clicked and
        // ends the loop, so the entries are not walked any further once the click has been
        // handled.
        auto* item = qobject_cast<VXPatchMenuItem*>(w);
        if (item && (item->text() == wanted || item->text() == translated)) {
            mouse(item, item->rect().center(), Qt::LeftButton, {});
            return EmuStepStatus::done;
        }
    }
    return fail(call, QStringLiteral("patch-menu-pick: no entry \"%1\"").arg(wanted));
}

VX_EMU_STEP("patch-star", "patch-star 0|1   (the processor reports the current patch's unsaved-change mark)")
{
    const int star = intArg(call, 0, 1);
    // The processor's own state changes before the report goes out, so a later read of that state
    // agrees with what was reported. Without an argument the mark is set.
    ctx.processor->withState([star](emu::State& s) { s.unsavedMark = star; });
    // The mark travels in the first of four bytes: a mark of 1 is sent as 1, 0, 0, 0.
    ctx.processor->sendPacket(0x3000003, emu::Bytes{uint8_t(star), 0, 0, 0});
    return EmuStepStatus::done;
}

VX_EMU_STEP("ack-hold", "ack-hold <address>   (the processor holds back its acknowledgements of this operation)")
{
    bool ok = false;
    // Base 0 lets the prefix decide, so 0x3000003 and 50331651 name the same address. A missing or
    // unreadable number leaves `ok` false and the step fails before it touches the processor.
    const int address = call.args.value(0).toInt(&ok, 0);
    if (!ok)
        return fail(call, QStringLiteral("ack-hold: no address"));
    ctx.processor->setAckFault(address, {emu::AckFault::Late, -1, 0});
    return EmuStepStatus::done;
}

VX_EMU_STEP("prompt-ok", "prompt-ok   (presses OK of the topmost prompt)")
{
    VXOverlayHost* host = VXOverlayHost::forWidget(ctx.window);
    const auto layer = host ? host->topmostModal() : nullptr;
    auto* prompt = layer ? qobject_cast<PromptDialog*>(layer->content()) : nullptr;
    // A prompt may come up some time after the action that asks for it, hence up to 3 seconds of
    // waiting. A menu or another dialog on top counts as no prompt.
    if (!prompt)
        return call.elapsedMs < 3000 ? EmuStepStatus::pending : fail(call, QStringLiteral("prompt-ok: no prompt"));
    prompt->okButton()->click();
    return EmuStepStatus::done;
}

VX_EMU_STEP("step-hover", "step-hover previous|next   (moves the pointer over a previous/next patch button)")
{
    auto* buttons = ctx.window->findChild<UpDownButton*>();
    if (!buttons || !buttons->isVisible())
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("step-hover: no buttons"));
    // One widget draws both buttons, so the choice is only a matter of which rectangle to aim at.
    // A word other than "next" means the previous button.
    const QRect r = call.args.value(0) == QLatin1String("next") ? buttons->nextRect() : buttons->previousRect();
    // No button is held, which makes this a hover and not a drag. Qt hands such a move only to a
    // widget with mouse tracking on, so the step depends on the buttons having it. The real
    // pointer stays where it is.
    QMouseEvent move(QEvent::MouseMove, QPointF(r.center()), QPointF(buttons->mapToGlobal(r.center())), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(buttons, &move);
    return EmuStepStatus::done;
}
