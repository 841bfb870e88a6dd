// Applying the two look preferences at start: the accent colour ("color_id") and the font size
// ("font_size"). The Software Settings page changes them through the preferences service
// (GlobalSoftwareSettings::setAccentColour, setFontSizeIndex), which announces them.
#pragma once

#include <cstdint>

struct VXLook {
    // At start, before the first screen builds: the stored accent colour (absent: the default)
    // and font size (absent: normal; an unknown value keeps the current shift), then every size
    // is recomputed.
    static void applyPreferences();
};
