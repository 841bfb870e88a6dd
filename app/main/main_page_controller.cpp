/*
 * Holds the shared tab index and signals its changes; the first controller made stays registered
 * until it is destroyed, and the next one made then takes the place.
 */
#include "main/main_page_controller.h"

namespace {
MainPageController* g_registered = nullptr;
}

MainPageController::MainPageController(QObject* parent) : QObject(parent)
{
    if (g_registered == nullptr)
        g_registered = this;
}

MainPageController::~MainPageController()
{
    if (g_registered == this)
        g_registered = nullptr;
}

MainPageController* MainPageController::registered() { return g_registered; }

void MainPageController::setTabIndex(int index)
{
    if (index == _tabIndex)
        return;
    // Stored before the signal, so a slot that reads tabIndex() gets the new value.
    _tabIndex = index;
    Q_EMIT tabIndexChanged(index);
}
