#include "res/look_preferences.h"

#include "res/colors.h"
#include "res/font.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"
#include "utils/sp_utils.h"

void VXLook::applyPreferences()
{
    VXColors::setAppMainColor(PreferenceUtils::getInt(VXPrefKeys::colorId, VXPrefKeys::defaultColorId));
    VXFonts::setDeltaFromPreference(PreferenceUtils::getInt(VXPrefKeys::fontSize, VXPrefKeys::defaultFontSize));
    VXFonts::setAllFont();
}

void VXLook::changeFontSize(int index)
{
    PreferenceUtils::setInt(VXPrefKeys::fontSize, index);
    VXFonts::setDeltaFromPreference(index);
    VXFonts::setAllFont();
    GlobalEventBus::sharedInstance().event().fire(VXFontSizeEvent{});
}

void VXLook::changeAppMainColor(int64_t argb)
{
    PreferenceUtils::setInt(VXPrefKeys::colorId, argb);
    VXColors::setAppMainColor(argb);
    GlobalEventBus::sharedInstance().event().fire(VXAppMainColorEvent{});
}
