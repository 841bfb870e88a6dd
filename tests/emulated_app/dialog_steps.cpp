// Steps that open the Edit tab's prompts and toasts: the processor's overload report, a dimmed
// model, a chain slot's menu and a user IR's menu with their entries, the scene rename and the
// patch name. They click the controls with mouse events, as a user would, so a control that does
// nothing fails here.
#include "steps.h"

#include "EmulatedProcessor.h"
#include "Views/Editor/effect_chain/effect_chain_widget.h"
#include "Views/Editor/model_select/vx_model_select.h"
#include "Views/Editor/scene_list/scene_list.h"
#include "Views/Editor/tool_bar/edit_tool_bar.h"
#include "Views/Editor/vx_editor_page.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "dialog/vx_name_filter.h"
#include "res/VXLocalizations.h"
#include "vx_components_package/vx_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>

namespace {

// Lets a step set its error text and fail in one return statement; the text goes to the string
// that call.error points at.
EmuStepStatus fail(EmuStepCall& call, const QString& why)
{
    *call.error = why;
    return EmuStepStatus::failed;
}

// A page that exists but is hidden gives null, so the steps wait until the user could see it and
// never click into a hidden tab.
VXEditorPage* shownPage(const EmuAppContext& ctx)
{
    auto* page = ctx.window->findChild<VXEditorPage*>();
    return page && page->isVisible() ? page : nullptr;
}

// Sends press and release directly to the widget, with `at` in its own coordinates. The global
// position is computed as well, as a menu may be placed by it.
void rightClickAt(QWidget* w, QPoint at)
{
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // On release the right button is still the one that caused the event, but it is no longer
    // held, hence NoButton for the pressed buttons.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The model area's entry n, scrolled into view; null when there is none.
QWidget* shownModelEntry(VXEditorPage* page, int n, QPoint& at)
{
    VXModelSelect* browser = page->modelSelect();
    // An empty rectangle is how a missing entry shows itself; `at` is then left unchanged and must
    // not be used.
    const QRect r = browser->modelRect(n);
    if (r.isEmpty())
        return nullptr;
    // The vertical margin is a full entry height around the centre. For an entry 40 high, 40 above
    // and below the centre are brought into view, which covers the entry with 20 to spare on each
    // side.
    browser->modelScroll()->ensureVisible(r.center().x(), r.center().y(), 0, r.height());
    // The point belongs to the model area, the widget returned below, so the two must be used
    // together.
    at = r.center();
    return browser->modelArea();
}

// The topmost open menu card of the window, or null.
VXPopupMenuLayer* openMenu(const EmuAppContext& ctx)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(ctx.window);
    if (!host)
        return nullptr;
    // One list is kept for the whole loop, so that rbegin and rend come from the same container.
    const auto layers = host->layers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (auto* menu = (*it)->isOpen() ? qobject_cast<VXPopupMenuLayer*>((*it)->content()) : nullptr)
            return menu;
    return nullptr;
}

} // namespace

VX_EMU_STEP("overload", "overload   (the processor reports that its processing is overloaded)")
{
    // Needs no editor page and no waiting. The step is done once the packet is sent and does not
    // check what the app shows in response.
    ctx.processor->sendPacket(0x3000008, {0x01, 0x00, 0x00, 0x00});
    return EmuStepStatus::done;
}

VX_EMU_STEP("model", "model <n>   (clicks entry n of the model browser's list or grid)")
{
    auto* page = shownPage(ctx);
    if (!page)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("model: no editor page"));
    QPoint at;
    // Fills `at` with the click position and returns the widget to click. Entry 0 is used when no
    // argument is given.
    QWidget* area = shownModelEntry(page, intArg(call, 0, 0), at);
    if (!area)
        return fail(call, QStringLiteral("model: the browser shows no entry %1").arg(call.args.value(0)));
    clickAt(area, at);
    return EmuStepStatus::done;
}

VX_EMU_STEP("model-menu", "model-menu <n>   (right-clicks entry n of the model browser: a user IR's menu)")
{
    auto* page = shownPage(ctx);
    if (!page)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("model-menu: no editor page"));
    QPoint at;
    QWidget* area = shownModelEntry(page, intArg(call, 0, 0), at);
    if (!area)
        return fail(call, QStringLiteral("model-menu: the browser shows no entry %1").arg(call.args.value(0)));
    rightClickAt(area, at);
    // The menu object can be there while closed, so its existence alone does not prove that the
    // click opened it.
    if (!page->modelSelect()->userIrMenu() || !page->modelSelect()->userIrMenu()->isOpen())
        return fail(call, QStringLiteral("model-menu: entry %1 opened no menu").arg(call.args.value(0)));
    return EmuStepStatus::done;
}

VX_EMU_STEP("slot-menu", "slot-menu <position 0..11>   (right-clicks a chain slot: its Copy, Paste, Delete menu)")
{
    auto* page = shownPage(ctx);
    if (!page)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("slot-menu: no editor page"));
    EffectChainWidget* chain = page->chainView();
    // The slots are areas inside the chain widget, so the right click goes to the chain at the
    // slot's centre.
    rightClickAt(chain, chain->slotRect(intArg(call, 0, 0)).center().toPoint());
    if (!openMenu(ctx))
        return fail(call, QStringLiteral("slot-menu: slot %1 opened no menu").arg(call.args.value(0)));
    return EmuStepStatus::done;
}

VX_EMU_STEP("menu-pick", "menu-pick <text>   (clicks the entry of the open menu that shows this text or its translation)")
{
    // The menu must have been opened by an earlier step; there is no waiting for it here.
    VXPopupMenuLayer* menu = openMenu(ctx);
    if (!menu)
        return fail(call, QStringLiteral("menu-pick: no menu is open"));
    const QString wanted = call.args.join(QLatin1Char(' '));
    // Both forms are compared, so the same step finds its entry whether the menu shows the given
    // text or the current language's translation.
    const QString translated = vxTr(wanted);
    for (auto* item : menu->findChildren<CustomPopupMenuItem*>()) {
        // An entry can contain several texts, and any one that matches selects it. The comparison
        // is exact, so part of a label is not enough.
        for (auto* text : item->findChildren<VXText*>()) {
            if (text->text() == wanted || text->text() == translated) {
                // The click goes to the entry's content widget, 20 pixels in from its top left
                // corner.
                clickAt(item->content(), QPoint(20, 20));
                return EmuStepStatus::done;
            }
        }
    }
    return fail(call, QStringLiteral("menu-pick: the open menu has no entry \"%1\"").arg(wanted));
}

VX_EMU_STEP("scene-rename", "scene-rename   (clicks the rename button of the selected scene)")
{
    auto* page = shownPage(ctx);
    if (!page)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("scene-rename: no editor page"));
    SceneList* scenes = page->sceneList();
    // Checked first so that firmware without scene names gives a clear message instead of a click
    // that does nothing.
    if (!scenes->controller().canRename())
        return fail(call, QStringLiteral("scene-rename: this firmware has no scene names"));
    // The button is an area of the list that depends on the selected scene, so select the wanted
    // scene before this step.
    clickAt(scenes, scenes->renameRect(scenes->controller().selectIndex()).center().toPoint());
    return EmuStepStatus::done;
}

VX_EMU_STEP("patch-name", "patch-name <text>   (types a patch name into the tool bar's field and presses Enter)")
{
    auto* page = shownPage(ctx);
    if (!page)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("patch-name: no editor page"));
    QLineEdit* field = page->toolBar()->nameField();
    // The focus reason is the one a mouse click would give, in case the field treats focus
    // differently by its cause.
    field->setFocus(Qt::MouseFocusReason);
    field->selectAll();
    // insert() replaces the selection, here the whole old name, and the result still has to pass
    // the field's validator and length limit.
    field->insert(call.args.join(QLatin1Char(' ')));
    // Return is what commits a line edit, so the new name is entered as by a user and not just
    // left in the field.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &release);
    return EmuStepStatus::done;
}
