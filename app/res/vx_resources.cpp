/*
 * A function-local static makes the registration run on the first call only.
 */
#include "res/vx_resources.h"

#include <QtGlobal>

static void initOnce() { Q_INIT_RESOURCE(vx_app_assets); }

void vxInitAppResources()
{
    static const bool done = (initOnce(), true);
    (void)done;
}
