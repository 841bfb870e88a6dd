#pragma once
// Current patches for tests: a blank 12-slot patch in chain order, one whose twelve positions each
// hold an effect, and a model placed in a slot with its catalogue defaults.
#include "model/VXAppModel.h"
#include "model/VXModelManager/VXModel.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"

#include <memory>

namespace vxtest {

// Twelve empty slots in chain order 0..11; scene 0 holds the data.
inline std::shared_ptr<VXModelPreset> blankPatch()
{
    auto p = std::make_shared<VXModelPreset>();
    p->init();
    p->initSubData();
    for (int k = 0; k < 12; ++k)
        p->slot.seq[k] = k;
    p->scene.empty[0] = 1;
    return p;
}

// `model` of `category` in `slot` with its catalogue defaults, as a model choice leaves it.
inline void placeModel(VXModelPreset& p, int slot, int category, const VXModel& model)
{
    p.slot.mod[slot] = category;
    p.slot.alg[slot] = int(model.code);
    for (const auto& k : model.knobs)
        if (k->id >= 0 && k->id < VXModelPresetControl::kParamsPerSlot)
            p.scene.effectSlotAlgroParam[slot * VXModelPresetControl::kParamsPerSlot + k->id] = k->defaultValue;
}

// Every position holds an effect (category 1, model 0x100), installed in the current patch of the
// app model that is current.
inline std::shared_ptr<VXModelPreset> installFilledCurrentPatch()
{
    auto p = blankPatch();
    for (int k = 0; k < 12; ++k) {
        p->slot.mod[k] = 1;
        p->slot.alg[k] = 0x100;
    }
    VXAppModel::current().currentPatch().setCurretPreset(p);
    return p;
}

} // namespace vxtest
