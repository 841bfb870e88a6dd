/*
 * Joins the menu controller, the screen and the page maker in one widget. The services are copied
 * into the tab before the screen is built, because the screen's constructor already asks for the
 * first page through them. The copy holds references, so the app's objects must outlive the tab.
 */
#include "Views/Global/global_settings_tab.h"

#include "Views/Global/global_settings_screen.h"
#include "model/VXAppModel.h"

#include <QVBoxLayout>

VXGlobalSettingsTab::VXGlobalSettingsTab(VXAppModel& app, VXInteractions& interactions, VXDesktop& desktop,
                                         QWidget* parent)
    : VXGlobalSettingsTab(servicesOf(app, interactions, desktop), parent)
{
}

VXGlobalPageServices VXGlobalSettingsTab::servicesOf(VXAppModel& app, VXInteractions& interactions, VXDesktop& desktop)
{
    // Filled by position in the order the struct declares its members; the waits keep their
    // defaults.
    VXGlobalPageServices s{app.globalSettings(), app.globalEQ(), app.connectedDevice(), app.deviceSession(),
                           app.presetLibrary(),  app.preferences(), interactions,         desktop};
    s.updates = &app.updateCheck();
    s.browser = &app.browser();
    return s;
}

VXGlobalSettingsTab::VXGlobalSettingsTab(const VXGlobalPageServices& services, QWidget* parent)
    : QWidget(parent), _services(services)
{
    _controller = new GlobalSettingsController(_services.record, _services.preferences, this);
    _screen = new GlobalControllerWidget(
        *_controller, [this](int row, QWidget* area) { return makeGlobalPage(row, _services, area); }, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_screen);
}
