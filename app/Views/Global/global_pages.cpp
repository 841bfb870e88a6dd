/*
 * Builds the page for a menu row by pairing a controller with the view that shows it. The
 * controller is made first, because the view takes a reference to it, and is then handed to the
 * view as a child. The controllers are given the service objects themselves, so those must outlive
 * the page. The caller gets a page parented to the widget it passed in, or null.
 */
#include "Views/Global/global_pages.h"

#include "Views/Global/eq/vx_global_eq_controller.h"
#include "Views/Global/eq/vx_global_eq_page.h"
#include "Views/Global/global_settings_screen.h"
#include "Views/Global/pages/device_pages.h"
#include "Views/Global/pages/other_pages.h"
#include "Views/Global/pages/settings_page_view.h"
#include "Views/Global/update/firmware_page.h"
#include "Views/Global/update/firmware_page_controller.h"
#include "Views/Global/update/software_download.h"

QWidget* makeGlobalPage(int row, const VXGlobalPageServices& s, QWidget* parent)
{
    using Row = GlobalSettingsController::Row;
    // Each controller is made a child of its view, so it goes with the page.
    auto rowsPage = [&](VXSettingsPageController* c) {
        // The view's own destructor body and members are finished before QWidget deletes its
        // children, so the controller is still there while the view is taken down.
        auto* view = new VXSettingsPageView(*c, parent);
        c->setParent(view);
        return view;
    };
    switch (row) {
    case Row::inputsOutputs: return rowsPage(new InputsOutputsController(s.record, s.device));
    case Row::usbAudio: return rowsPage(new UsbAudioController(s.record, s.device));
    case Row::controls: return rowsPage(new ControlsController(s.record, s.device, s.controlsDisplayDelayMs));
    case Row::midi: return rowsPage(new MidiSettingsController(s.record, s.device));
    case Row::deviceDisplay: return rowsPage(new DeviceDisplayController(s.record, s.device));
    case Row::globalEQ: {
        auto* c = new VXGlobalEQController(s.eq, s.device, s.interactions, s.eqRetryMs);
        // The height comes before the width here, the reverse of Qt's usual order.
        auto* view = new VXGlobalEQ(*c, 580, 954, parent);
        c->setParent(view);
        return view;
    }
    case Row::factoryReset: {
        auto* c = new FactoryResetController(s.session, s.patches, s.device, s.interactions, s.resetTimeoutMs);
        auto* view = new FactoryResetPage(*c, parent);
        c->setParent(view);
        return view;
    }
    case Row::help: {
        auto* c = new HelpController(s.session, s.desktop, s.interactions);
        auto* view = new HelpPage(*c, parent);
        c->setParent(view);
        return view;
    }
    case Row::softwareSettings: {
        auto* c = new SoftwareSettingsController(s.preferences, s.record, s.desktop, s.interactions);
        auto* view = new SoftwareSettingsPage(*c, parent);
        c->setParent(view);
        // The page is useful without the update services, so only the download part is left out;
        // the signal then has no receiver here. The download controller belongs to the view and
        // takes its delay before the signal can reach it.
        if (s.updates && s.browser) {
            auto* download = new SoftwareDownloadController(*s.updates, s.interactions, *s.browser, s.desktop, view);
            download->setSetupDelayMs(s.setupDelayMs);
            QObject::connect(c, &SoftwareSettingsController::checkUpdateRequested, download,
                             &SoftwareDownloadController::checkUpdate);
        }
        return view;
    }
    case Row::firmwareSettings: {
        // This check comes before anything is allocated, so returning null leaves no controller
        // behind without an owner.
        if (!s.updates || !s.browser)
            return nullptr;
        auto* c = new FirmwarePageController(
            FirmwarePageController::Services{s.record, s.device, s.session, *s.updates, s.interactions, *s.browser});
        c->setRestartLimitMs(s.restartLimitMs);
        auto* view = new FirmwarePage(*c, parent);
        c->setParent(view);
        return view;
    }
    default: return nullptr;
    }
}
