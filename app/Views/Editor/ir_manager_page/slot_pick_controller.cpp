/*
 * Holds the slot names and one VXSlotSelection, and passes the view's ticks to it while no import
 * is running. resetSelection() builds that selection and wires its signals outward: changes are
 * re-emitted, refusals become a toast. Until it has been called there is no selection, so the
 * counts read 0 and ticks are ignored.
 */
#include "Views/Editor/ir_manager_page/slot_pick_controller.h"

#include "Views/Editor/ir_manager_page/slot_selection.h"
#include "main/vx_interactions.h"
#include "res/VXLocalizations.h"

int VXSlotPickController::fileCount() const { return _selection ? _selection->fileCount() : 0; }

QString VXSlotPickController::countText() const
{
    return vxTr(QStringLiteral("Select Location")) + QStringLiteral(" (")
        + QString::number(_selection ? _selection->selectedCount() : 0) + QStringLiteral(" / ")
        + QString::number(fileCount()) + QStringLiteral(")");
}

void VXSlotPickController::tick(int row, bool value)
{
    if (_selection && !importing())
        _selection->tick(row, value);
}

void VXSlotPickController::setAllSelect(bool value)
{
    if (_selection && !importing())
        _selection->setAllSelect(value);
}

void VXSlotPickController::tapAllSelectText()
{
    if (_selection && !importing())
        _selection->tapAllSelectText();
}

void VXSlotPickController::resetSelection(const QStringList& slotNames, int files, int walkLimit,
                                          VXInteractions& interactions, const QString& refusedHint)
{
    _slotNames = slotNames;
    // Deleting the old selection also drops its connections, so only the new one reaches this
    // controller.
    delete _selection;
    _selection = new VXSlotSelection(int(_slotNames.size()), files, walkLimit, this);
    connect(_selection, &VXSlotSelection::changed, this, &VXSlotPickController::changed);
    connect(_selection, &VXSlotSelection::refused, this,
            [&interactions, refusedHint] { interactions.toast(refusedHint, VXToastKind::hint); });
}
