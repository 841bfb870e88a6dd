// The "Global Settings" tab of the main page: the screen with its menu controller, and the page
// maker over the app's services. Made anew each time the tab is shown, so it starts at its first
// row.
#pragma once

#include "Views/Global/global_pages.h"

#include <QWidget>

class GlobalControllerWidget;
class GlobalSettingsController;
class VXAppModel;

class VXGlobalSettingsTab : public QWidget {
    Q_OBJECT
public:
    VXGlobalSettingsTab(VXAppModel& app, VXInteractions& interactions, VXDesktop& desktop, QWidget* parent = nullptr);
    // The same over services a test puts together.
    VXGlobalSettingsTab(const VXGlobalPageServices& services, QWidget* parent = nullptr);
    // The pages' services of the root.
    static VXGlobalPageServices servicesOf(VXAppModel& app, VXInteractions& interactions, VXDesktop& desktop);

    GlobalSettingsController& controller() const { return *_controller; }
    GlobalControllerWidget* screen() const { return _screen; }

private:
    VXGlobalPageServices _services;
    GlobalSettingsController* _controller;
    GlobalControllerWidget* _screen;
};
