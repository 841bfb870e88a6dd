// Steps on the Edit tab's routing: the chain view's routing nodes, the routing panel's drop-downs,
// the tool bar's template menu and "Save Template". They click the controls with mouse events,
// as a user would, so a control that does nothing fails here.
#include "steps.h"

#include "Views/Editor/chain_select_menu/chain_select_menu.h"
#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "Views/Editor/effect_chain/effect_chain_widget.h"
#include "Views/Editor/routing/effect_operate_parameter_widget.h"
#include "Widgets/settings_rows/global_widges.h"
#include "Views/Editor/tool_bar/edit_tool_bar.h"
#include "Views/Editor/vx_editor_page.h"
#include "Widgets/image_button.h"
#include "Widgets/popupMenu/popup_menu.h"

namespace {

// Lets a step report its reason and end in one expression, which also fits the waiting form
// `elapsed < limit ? pending : fail(...)`.
EmuStepStatus fail(EmuStepCall& call, const QString& why)
{
    *call.error = why;
    return EmuStepStatus::failed;
}

// A page that exists but is hidden, as when another tab is open, counts as absent, so no step
// clicks on controls the user could not see.
VXEditorPage* shownPage(const EmuAppContext& ctx)
{
    auto* page = ctx.window->findChild<VXEditorPage*>();
    return page && page->isVisible() ? page : nullptr;
}

// Null means only that the page is not on show; the tool bar itself is taken for granted once
// there is a page.
ChainSelectMenu* templateMenu(const EmuAppContext& ctx)
{
    auto* page = shownPage(ctx);
    return page ? page->toolBar()->templateMenu() : nullptr;
}

// Clicks the tool bar's save button for the step `step`: the bar when its save menu opened;
// otherwise null, with the step's status (waiting for the page, or failed) in `status`.
EditToolBar* openSaveMenu(const EmuAppContext& ctx, EmuStepCall& call, const QString& step, EmuStepStatus& status)
{
    auto* page = shownPage(ctx);
    if (!page) {
        // While the page may still appear the caller gets pending and is expected to return it, so
        // that the whole step is tried again. The error text is written only after the 5 seconds.
        status = call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, step + QStringLiteral(": no editor page"));
        return nullptr;
    }
    EditToolBar* bar = page->toolBar();
    clickAt(bar->saveButton(), QPoint(16, 16));
    // Checked straight after the click, so the menu must open while the click is handled.
    if (!bar->saveMenu() || !bar->saveMenu()->isOpen()) {
        status = fail(call, step + QStringLiteral(": the save button opened no menu"));
        return nullptr;
    }
    // `status` is not touched on success. Callers set it to done beforehand, and that is what they
    // return.
    return bar;
}

} // namespace

VX_EMU_STEP("routing-node", "routing-node a-in|a-out|b-in|b-out|split|mix   (clicks a routing node of the chain view)")
{
    auto* page = shownPage(ctx);
    if (!page)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("routing-node: no editor page"));
    auto& chain = page->chainState();
    const QString which = call.args.value(0);
    // Null comes from an unknown word, or from the chain's own answer for a node it does not have;
    // the check below treats both alike.
    EffectItemRef node = which == QLatin1String("a-in")    ? chain.aInputItem()
                         : which == QLatin1String("a-out") ? chain.aOutputItem()
                         : which == QLatin1String("b-in")  ? chain.bInputItem()
                         : which == QLatin1String("b-out") ? chain.bOutputItem()
                         : which == QLatin1String("split") ? chain.splitItem()
                         : which == QLatin1String("mix")   ? chain.mixItem()
                                                           : nullptr;
    if (!node)
        return fail(call, QStringLiteral("routing-node: the chain has no node %1").arg(which));
    auto* view = page->chainView();
    // Split and mix are located with itemRect(), the inputs and outputs with nodeRect(). The test
    // goes by the item's own type, not by the word in the script, and the wrong rectangle would
    // send the click elsewhere.
    const bool inRow = node->effectType == EffectType::split || node->effectType == EffectType::mix;
    clickAt(view, (inRow ? view->itemRect(*node) : view->nodeRect(*node)).center().toPoint());
    // A click that landed but had no effect shows up here: the chain state has to ask for the
    // panel by the time clickAt() returns.
    if (!chain.showOperatePanel())
        return fail(call, QStringLiteral("routing-node: clicking %1 opened no routing panel").arg(which));
    return EmuStepStatus::done;
}

VX_EMU_STEP("routing-pick", "routing-pick <row title, _ for blanks> <n>   (picks the n-th offered entry of a panel drop-down)")
{
    auto* page = shownPage(ctx);
    auto* panel = page ? page->routingPanel() : nullptr;
    // Blanks separate arguments in a script, so a title of two words is written as one:
    // "Row_Title" looks for "Row Title".
    const QString key = call.args.value(0).replace(QLatin1Char('_'), QLatin1Char(' '));
    QWidget* row = panel ? panel->rowWidget(key) : nullptr;
    // Two kinds of row carry the same kind of field, so after this choice the rest works for both.
    // With no page, panel or row the casts yield null, and one check covers all these cases.
    DropdownSearch<QString>* field = nullptr;
    if (auto* r = qobject_cast<VXDownboxRow*>(row))
        field = r->field();
    else if (auto* m = qobject_cast<VXDownboxMapRow*>(row))
        field = m->field();
    if (!field)
        return fail(call, QStringLiteral("routing-pick: no drop-down row \"%1\" on show").arg(key));
    clickAt(field, QPoint(10, 10));
    // Entries count from 0. value() gives null for an index outside the list instead of failing,
    // so a closed popup and a number too high end in the same message. Text that is not a number
    // reads as 0, the first entry.
    QWidget* entry = field->isPopupOpen() ? field->selectionWidget()->rows().value(call.args.value(1).toInt()) : nullptr;
    if (!entry)
        return fail(call, QStringLiteral("routing-pick: \"%1\" offers no entry %2").arg(key, call.args.value(1)));
    clickAt(entry, QPoint(20, 10));
    return EmuStepStatus::done;
}

VX_EMU_STEP("templates", "templates   (clicks the tool bar's template button)")
{
    // Waits for the page only; once the button has been clicked the menu must be open, or the step
    // fails without another try.
    auto* menu = templateMenu(ctx);
    if (!menu)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("templates: no tool bar"));
    clickAt(menu->button(), QPoint(16, 16));
    return menu->isMenuOpen() ? EmuStepStatus::done : fail(call, QStringLiteral("templates: the menu did not open"));
}

VX_EMU_STEP("template-sub", "template-sub factory|user   (opens a submenu of the open template menu)")
{
    auto* menu = templateMenu(ctx);
    ChainSelectMenuLayer* layer = menu ? menu->menuLayer() : nullptr;
    // The layer belongs to the open menu, so the templates step has to come first. No waiting
    // takes place here.
    if (!layer)
        return fail(call, QStringLiteral("template-sub: the template menu is not open"));
    // Only "user" selects the user submenu; another word opens the factory one.
    clickAt(call.args.value(0) == QLatin1String("user") ? layer->userEntry() : layer->factoryEntry(), QPoint(20, 20));
    return EmuStepStatus::done;
}

VX_EMU_STEP("template-pick", "template-pick <n>   (chooses entry n of the open template submenu)")
{
    auto* menu = templateMenu(ctx);
    ChainSelectMenuLayer* layer = menu ? menu->menuLayer() : nullptr;
    const int n = call.args.value(0).toInt();
    // Needs templates and then template-sub before it, since the entries are those of the open
    // submenu. With three entries n may be 0, 1 or 2, and the range test keeps at() within the
    // list.
    if (!layer || n < 0 || n >= layer->subEntries().size())
        return fail(call, QStringLiteral("template-pick: no open submenu with entry %1").arg(n));
    clickAt(layer->subEntries().at(n), QPoint(20, 20));
    return EmuStepStatus::done;
}

VX_EMU_STEP("save-menu", "save-menu   (opens the tool bar's save menu)")
{
    EmuStepStatus status = EmuStepStatus::done;
    // The returned bar is not needed here: `status` tells whether the menu opened, is still
    // awaited or failed.
    openSaveMenu(ctx, call, QStringLiteral("save-menu"), status);
    return status;
}

VX_EMU_STEP("save-template", "save-template   (the tool bar's save button, then \"Save Template\")")
{
    EmuStepStatus status = EmuStepStatus::done;
    EditToolBar* bar = openSaveMenu(ctx, call, QStringLiteral("save-template"), status);
    if (!bar)
        return status;
    // saveMenu() can be used without a check, because openSaveMenu() returned a bar only after
    // seeing the menu open.
    auto* layer = qobject_cast<VXPopupMenuLayer*>(bar->saveMenu()->content());
    const auto entries = layer ? layer->findChildren<CustomPopupMenuItem*>() : QList<CustomPopupMenuItem*>();
    // "Save Template" is found by its place, the second entry, and not by its text, so the step
    // does not depend on the language. A change in the order of the menu has to be followed here.
    if (entries.size() < 2)
        return fail(call, QStringLiteral("save-template: the save menu has no \"Save Template\""));
    clickAt(entries.at(1)->content(), QPoint(20, 20));
    return EmuStepStatus::done;
}
