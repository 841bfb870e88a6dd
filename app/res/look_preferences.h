// Applying and changing the two look preferences: the accent colour ("color_id") and the font
// size ("font_size").
#pragma once

#include <cstdint>

struct VXLook {
    // At start, before the first screen builds: the stored accent colour (absent: the default)
    // and font size (absent: normal; an unknown value keeps the current shift), then every size
    // is recomputed.
    static void applyPreferences();

    // The Software Settings page's handlers: store the choice, apply it and announce it on the
    // event bus (VXFontSizeEvent / VXAppMainColorEvent) so the screens that listen rebuild.
    static void changeFontSize(int index);
    static void changeAppMainColor(int64_t argb);
};
