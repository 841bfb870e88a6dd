// Steps that change what the processor or the current patch holds and check that it stays: the
// global tempo switched on the processor, the drum dialog's "Drum Sync", a slot dragged along
// the chain, "Save Patch", and the chain order the processor gives back afterwards.
#include "steps.h"

#include "EmulatedProcessor.h"

#include "Views/AppBar/drum_dialog.h"
#include "Views/Editor/effect_chain/effect_chain_widget.h"
#include "Views/Editor/tool_bar/edit_tool_bar.h"
#include "Views/Editor/vx_editor_page.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "Widgets/image_button.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "dialog/vx_preset_save_window.h"
#include "model/VXAppModel.h"
#include "model/VXDrumMachine.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "vx_components_package/vx_button.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

// Keeps the error text and the failed status together, so no step returns one without the other.
EmuStepStatus fail(EmuStepCall& call, const QString& why)
{
    *call.error = why;
    return EmuStepStatus::failed;
}

// Looked up afresh on each call, so a step that runs over many calls notices when the page is
// hidden or replaced.
VXEditorPage* shownEditor(const EmuAppContext& ctx)
{
    auto* page = ctx.window->findChild<VXEditorPage*>();
    return page && page->isVisible() ? page : nullptr;
}

// The category of the model at each chain position of the current patch (-1 for an empty slot).
QList<int> chainCategories()
{
    QList<int> out;
    // Without a current patch the list stays empty, which differs from a chain of empty slots,
    // where each position gives -1.
    const auto patch = VXAppModel::current().currentPatch().curretPreset();
    if (!patch)
        return out;
    for (qsizetype i = 0; i < patch->slot.seq.size(); ++i) {
        // Two lookups: `seq` gives the slot at a chain position, `mod` the category of that slot.
        // With seq 2, 0, -1 and mod 5, 7, 9 the result is 9, 5, -1. A slot number outside `mod`
        // also gives -1.
        const int slot = patch->slot.seq.at(i);
        out << (slot >= 0 && slot < patch->slot.mod.size() ? patch->slot.mod.at(slot) : -1);
    }
    return out;
}

// For the error messages: the list 9, 5, -1 becomes "9 5 -1".
QString describe(const QList<int>& categories)
{
    QStringList parts;
    for (int c : categories)
        parts << QString::number(c);
    return parts.join(QLatin1Char(' '));
}

// What the last slot-drag left the chain as; expect-chain compares the chain with it.
QList<int>& draggedChain()
{
    // Static, so the chain outlives the step that stored it and a later step can read it. It is
    // empty until a slot-drag has succeeded.
    static QList<int> chain;
    return chain;
}

void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    // Qt gives a move no button of its own and lists the held ones in `buttons`, while a press or
    // release names the button that changed. The caller passes what is held after the event, so
    // nothing for a release.
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Finds the highest open layer that holds a T, either as its content or somewhere inside it.
// Unlike a look at the top layer alone, this still finds a dialog with a toast or a menu above it.
template <typename T> T* topmost(const EmuAppContext& ctx)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(ctx.window);
    if (!host)
        return nullptr;
    // A copy of the list, so both iterators of the loop belong to the same container.
    const auto layers = host->layers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (!(*it)->isOpen())
            continue;
        if (auto* t = qobject_cast<T*>((*it)->content()))
            return t;
        if (auto* t = (*it)->content() ? (*it)->content()->findChild<T*>() : nullptr)
            return t;
    }
    return nullptr;
}

} // namespace

VX_EMU_STEP("global-tempo", "global-tempo on|off [BPM]   (the processor switches its global tempo and reports it)")
{
    // Anything but "off" switches the tempo on. A BPM of 0, the default, means that the stored
    // tempo stays as it is and is not reported.
    const bool on = call.args.value(0) != QLatin1String("off");
    const int bpm = intArg(call, 1, 0);
    // The controls block keeps the switch at byte 15 and the tempo at 16 (two bytes).
    ctx.processor->withState([on, bpm](emu::State& s) {
        // A missing block, or one shorter than 18 bytes, is left alone, because byte 17 is the
        // last one written.
        auto block = s.globalBlocks.find(0x70000);
        if (block == s.globalBlocks.end() || block->second.size() < 18)
            return;
        block->second[15] = on ? 1 : 0;
        if (bpm > 0) {
            // Low byte first: 300 BPM is 0x012C and is stored as 0x2C, 0x01. The tempo report
            // below uses the same order.
            block->second[16] = uint8_t(bpm & 0xFF);
            block->second[17] = uint8_t(bpm >> 8);
        }
    });
    // Sent after the state has changed, so if the editor reads the block in answer to the report
    // it finds the new values.
    ctx.processor->sendPacket(0x70006, emu::Bytes{uint8_t(on ? 1 : 0), 0, 0, 0});
    if (bpm > 0)
        ctx.processor->sendPacket(0x70007, emu::Bytes{uint8_t(bpm & 0xFF), uint8_t(bpm >> 8), 0, 0});
    return EmuStepStatus::done;
}

VX_EMU_STEP("drum-sync", "drum-sync   (clicks \"Drum Sync\" in the open drum dialog; waits for the processor's echo)")
{
    // The step is called again while it is pending, so the value from before the click must
    // survive between calls. -1 stands for "not clicked yet", which requires that sync() itself is
    // not negative.
    static int64_t before = -1;
    auto* dialog = topmost<DrumDialog>(ctx);
    if (!dialog)
        return fail(call, QStringLiteral("drum-sync: no drum dialog is open"));
    VXDrumMachine& drum = VXAppModel::current().drumMachine();
    // Clicks once per run of the step. A second click while waiting for the echo would turn the
    // switch back.
    if (before < 0) {
        before = drum.sync();
        clickAt(dialog->syncSwitch(), dialog->syncSwitch()->rect().center());
    }
    if (drum.sync() == before) {
        if (call.elapsedMs < 3000)
            return EmuStepStatus::pending;
        // Cleared on failure as on success, so that the next drum-sync clicks again.
        before = -1;
        return fail(call, QStringLiteral("drum-sync: the switch changed nothing"));
    }
    before = -1;
    return EmuStepStatus::done;
}

VX_EMU_STEP("slot-drag", "slot-drag FROM TO   (drags the slot at chain position FROM onto position TO; waits until the chain changed)")
{
    // Both survive the pending calls: `dragging` says that the events have been sent, `before`
    // holds the chain to compare with.
    static bool dragging = false;
    static QList<int> before;
    VXEditorPage* page = shownEditor(ctx);
    if (!page)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("slot-drag: no editor page"));
    EffectChainWidget* view = page->chainView();
    if (!dragging) {
        const QPointF from = view->slotRect(intArg(call, 0, 0)).center();
        const QRectF target = view->slotRect(intArg(call, 1, 1));
        // Taken before the press, since the chain may already change while the release is handled.
        before = chainCategories();
        mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
        // A short move of 12 pixels with the button held comes before the jump to the target, so
        // the view sees the pointer leave the spot where it was pressed.
        mouse(view, QEvent::MouseMove, from + QPointF(12, 0), Qt::LeftButton);
        // Onto the right part of the target: the slot goes after it.
        mouse(view, QEvent::MouseMove, QPointF(target.right() - target.width() * 0.15, target.center().y()),
              Qt::LeftButton);
        // Released where the last move ended. For a target from x 100 to 160 that is 160 - 9 =
        // 151, well right of its centre at 130.
        mouse(view, QEvent::MouseButtonRelease, QPointF(target.right() - target.width() * 0.15, target.center().y()),
              Qt::NoButton);
        dragging = true;
    }
    // Compares categories, not slots, so the drag has to move a slot past one of another category
    // for the change to show.
    if (chainCategories() == before) {
        if (call.elapsedMs < 3000)
            return EmuStepStatus::pending;
        dragging = false;
        return fail(call, QStringLiteral("slot-drag: the chain did not change (%1)").arg(describe(before)));
    }
    dragging = false;
    // Stored only after a real change, as the chain that expect-chain will look for.
    draggedChain() = chainCategories();
    return EmuStepStatus::done;
}

VX_EMU_STEP("save-patch", "save-patch   (the tool bar's save button, \"Save Patch\", then OK in the Save As window)")
{
    VXEditorPage* page = shownEditor(ctx);
    if (!page)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("save-patch: no editor page"));
    // Looked for first, because the step comes back here after its menu click. A window that is
    // already open is simply confirmed.
    if (auto* window = topmost<VXPresetSaveWindow>(ctx)) {
        clickAt(window->okButton(), window->okButton()->rect().center());
        return EmuStepStatus::done;
    }
    // The menu is clicked only in the call at time 0, so the editor page has to be on show by
    // then. Later calls just wait for the window, up to 3 seconds, and do not open the menu again.
    if (call.elapsedMs > 0)
        return call.elapsedMs < 3000 ? EmuStepStatus::pending : fail(call, QStringLiteral("save-patch: no Save As window"));
    EditToolBar* bar = page->toolBar();
    clickAt(bar->saveButton(), QPoint(16, 16));
    auto* layer = bar->saveMenu() ? qobject_cast<VXPopupMenuLayer*>(bar->saveMenu()->content()) : nullptr;
    const auto entries = layer ? layer->findChildren<CustomPopupMenuItem*>() : QList<CustomPopupMenuItem*>();
    if (entries.isEmpty())
        return fail(call, QStringLiteral("save-patch: the save button opened no menu"));
    // "Save Patch" is taken by place, as the first entry of the menu.
    clickAt(entries.first()->content(), QPoint(20, 20));
    // Pending, not done: the OK in the window belongs to a later call.
    return EmuStepStatus::pending;
}

VX_EMU_STEP("expect-chain", "expect-chain   (waits until the current patch's chain is the one the last slot-drag left)")
{
    // An empty chain would also match a missing patch, so the step insists on a slot-drag that
    // stored something.
    if (draggedChain().isEmpty())
        return fail(call, QStringLiteral("expect-chain: no slot-drag before"));
    // Tested before the time limit, so a chain that is right at the last moment still passes. This
    // gives the processor time to send the patch again after a reload.
    if (chainCategories() == draggedChain())
        return EmuStepStatus::done;
    if (call.elapsedMs < 5000)
        return EmuStepStatus::pending;
    return fail(call, QStringLiteral("expect-chain: the chain is %1, not %2")
                          .arg(describe(chainCategories()), describe(draggedChain())));
}
