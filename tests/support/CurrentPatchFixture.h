#pragma once
// A current patch whose twelve chain positions each hold an effect, installed in the controller:
// the starting point of tests that edit or receive slot parameters.
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"

#include <memory>

namespace vxtest {

inline std::shared_ptr<VXModelPreset> installFilledCurrentPatch()
{
    auto p = std::make_shared<VXModelPreset>();
    p->init();
    p->initSubData();
    for (int k = 0; k < 12; ++k) {
        p->slot.seq[k] = k;
        p->slot.mod[k] = 1;
        p->slot.alg[k] = 0x100;
    }
    p->scene.empty[0] = 1;
    VXModelPresetControl::sharedInstance().setCurretPreset(p);
    return p;
}

} // namespace vxtest
