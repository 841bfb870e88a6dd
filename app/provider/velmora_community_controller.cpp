/*
 * Holds the selected menu row and tells listeners about a real change, once the new row can be
 * read back.
 */
#include "provider/velmora_community_controller.h"

VelmoraCommunityController::VelmoraCommunityController(QObject* parent) : QObject(parent) {}

VelmoraCommunityController::~VelmoraCommunityController() = default;

void VelmoraCommunityController::setMenuIndex(int index)
{
    if (index < presets || index > mySubscription || index == _menuIndex)
        return;
    _menuIndex = index;
    Q_EMIT menuIndexChanged(index);
}
