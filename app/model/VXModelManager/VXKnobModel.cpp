/*
 * Picks a knob's display type and swaps its live definition between the tempo-note form and the
 * saved catalogue one.
 */
#include "model/VXModelManager/VXKnobModel.h"

#include "res/VXKnobValueFormat.h"

int VXKnobModel::getTpye(int t) const
{
    if (codeing == QLatin1String(VXKnobValueFormat::kSyncCode))
        return 2;
    // A range of 0 to 10 in steps of 1 gives 2; with step 0.5 it keeps t.
    if (displayMax - displayMin <= 12 && step >= 1)
        return 2;
    return t;
}

void VXKnobModel::applySyncDefinition()
{
    codeing = QString::fromLatin1(VXKnobValueFormat::kSyncCode);
    displayMin = 0;
    displayMax = 10;
    defaultValue = syncDefault;
    step = 1;
}

void VXKnobModel::restoreSavedDefinition()
{
    codeing = savedCodeing;
    displayMin = savedDisplayMin;
    displayMax = savedDisplayMax;
    defaultValue = savedDefaultValue;
    step = savedStep;
}

bool VXKnobModel::hasSyncDefinition() const
{
    return codeing == QLatin1String(VXKnobValueFormat::kSyncCode);
}
