// The pages of the Global Settings menu, made from the services the composition root hands the
// screen: each page gets only what it needs, and its controller lives and dies with it.
#pragma once

#include <QString>

class GlobalDataStruct;
class VXBrowser;
class VXUpdateCheck;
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
    // The update check and downloads, and the browser of "View Updates >"; without them the
    // "Check Update" buttons do nothing.
    VXUpdateCheck* updates = nullptr;
    VXBrowser* browser = nullptr;
    int setupDelayMs = 1000;     // the installer's offer after its download
    int restartLimitMs = 20000;  // the firmware page's wait for the processor to restart
};

// The page of menu row `row` (GlobalSettingsController::Row); null for a row without one (the
// update pages without the update services).
QWidget* makeGlobalPage(int row, const VXGlobalPageServices& services, QWidget* parent);
