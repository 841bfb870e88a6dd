/*
 * Keeps both flags as function-local statics: each is made false on its first call.
 */
#include "Widgets/common/vx_app_flags.h"

VXObservable<bool>& knobHover()
{
    static VXObservable<bool> flag(false);
    return flag;
}

VXObservable<bool>& sliderMouseOnScroll()
{
    static VXObservable<bool> flag(false);
    return flag;
}
