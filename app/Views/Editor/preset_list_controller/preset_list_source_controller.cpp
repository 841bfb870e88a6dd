#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"

namespace {
std::unique_ptr<PresetListSourceController>& instanceSlot()
{
    static std::unique_ptr<PresetListSourceController> s;
    return s;
}
} // namespace

PresetListSourceController& PresetListSourceController::sharedInstance()
{
    if (!instanceSlot())
        instanceSlot().reset(new PresetListSourceController());
    return *instanceSlot();
}

void PresetListSourceController::resetSharedInstance() { instanceSlot().reset(); }

bool PresetListSourceController::takeStep()
{
    if (!_canChangePreset)
        return false;
    _canChangePreset = false;
    return true;
}
