// The pages of the Global Settings menu, made from the services the composition root hands the
// screen: each page gets only what it needs, and its controller lives and dies with it.
#pragma once

#include <QString>

class GlobalDataStruct;
class GlobalSoftwareSettings;
class QWidget;
class VXConnectedDevice;
class VXDesktop;
class VXDeviceSession;
class VXGlobalEQModel;
class VXInteractions;
class VXPresetLibrary;

struct VXGlobalPageServices {
    GlobalDataStruct& record;
    VXGlobalEQModel& eq;
    const VXConnectedDevice& device;
    VXDeviceSession& session;
    VXPresetLibrary& patches;
    GlobalSoftwareSettings& preferences;
    VXInteractions& interactions;
    VXDesktop& desktop;
    // Waits the pages use (tests shorten them).
    int controlsDisplayDelayMs = 500;
    int eqRetryMs = 2000;
    int resetTimeoutMs = 30000;
};

// The page of menu row `row` (GlobalSettingsController::Row); null for a row whose page is made
// elsewhere (the firmware page).
QWidget* makeGlobalPage(int row, const VXGlobalPageServices& services, QWidget* parent);
