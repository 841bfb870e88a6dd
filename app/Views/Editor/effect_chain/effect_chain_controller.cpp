/*
 * Decides what the slot menu offers and carries out its actions on the chain state, with toasts
 * reporting success only. Paste and delete may pass through a confirmation whose callback runs
 * later, so both callbacks hold a guarded pointer to the controller and do nothing once it is
 * gone. Positions are chain positions throughout; pasting translates them to a slot id at the last
 * moment.
 */
#include "Views/Editor/effect_chain/effect_chain_controller.h"

#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "main/vx_interactions.h"
#include "res/VXLocalizations.h"

#include <QPointer>

EffectChainController::EffectChainController(EffectChainProvider& chain, VXInteractions& interactions, QObject* parent)
    : QObject(parent), _chain(chain), _interactions(interactions)
{
}

EffectChainController::MenuEntries EffectChainController::menuFor(int position) const
{
    const bool occupied = _chain.slotLook(position).occupied;
    // The order follows MenuEntries: copy, paste, remove. An empty slot can therefore offer paste
    // alone.
    return {occupied, _chain.canPaste(), occupied};
}

void EffectChainController::copy(int position)
{
    if (_chain.copy(position))
        _interactions.toast(vxTr(QStringLiteral("Copy Success")), VXToastKind::ok);
}

void EffectChainController::paste(int position)
{
    if (!_chain.canPaste())
        return;
    // An empty slot has nothing to lose, so it is pasted into without asking.
    if (!_chain.slotLook(position).occupied) {
        pasteNow(position);
        return;
    }
    VXConfirmation confirmation;
    confirmation.title = vxTr(QStringLiteral("Paste"));
    confirmation.text = vxTr(QStringLiteral("The effect of the target effect slot will be replaced, will it continue?"));
    confirmation.onConfirm = [self = QPointer<EffectChainController>(this), position] {
        if (self)
            self->pasteNow(position);
    };
    _interactions.confirm(std::move(confirmation));
}

void EffectChainController::pasteNow(int position)
{
    // The target becomes the selected position before the paste. The slot id is looked up here
    // rather than when the prompt opened, so it matches the chain at the time of the paste.
    _chain.selectPosition(position);
    if (_chain.paset(_chain.slotLook(position).slot))
        _interactions.toast(vxTr(QStringLiteral("Paste Success")), VXToastKind::success);
}

void EffectChainController::askDelete(int position)
{
    if (!_chain.slotLook(position).occupied)
        return;
    VXConfirmation confirmation;
    confirmation.title = vxTr(QStringLiteral("Delete Effect Module"));
    confirmation.text =
        vxTr(QStringLiteral(" Caution: The effect in the selected slot will be cleared. Are you sure to continue? "));
    confirmation.onConfirm = [self = QPointer<EffectChainController>(this), position] {
        if (!self)
            return;
        // Only realIndex is set, so the position alone names the slot to delete.
        EffectItem target;
        target.realIndex = position;
        // Only a delete the current patch made is reported.
        if (self->_chain.deleteSlot(target))
            self->_interactions.toast(vxTr(QStringLiteral("Delete Success")), VXToastKind::success);
    };
    _interactions.confirm(std::move(confirmation));
}
