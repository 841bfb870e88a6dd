#include "Widgets/common/vx_app_flags.h"

VXAppFlag& knobHover()
{
    static VXAppFlag flag;
    return flag;
}

VXAppFlag& sliderMouseOnScroll()
{
    static VXAppFlag flag;
    return flag;
}
