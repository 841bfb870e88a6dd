/*
 * Copies the stored look preferences into the shared colour and font state; setAllFont comes last
 * because it reads the shift set before it.
 */
#include "res/look_preferences.h"

#include "res/colors.h"
#include "res/font.h"
#include "utils/sp_utils.h"

void VXLook::applyPreferences()
{
    VXColors::setAppMainColor(PreferenceUtils::getInt(VXPrefKeys::colorId, VXPrefKeys::defaultColorId));
    VXFonts::setDeltaFromPreference(PreferenceUtils::getInt(VXPrefKeys::fontSize, VXPrefKeys::defaultFontSize));
    VXFonts::setAllFont();
}
