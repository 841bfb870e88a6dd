/*
 * Builds the running app around one window. The constructor sets language, theme and scaling, then
 * makes the overlay host, the interactions over it, the editor's lasting state, the page
 * factories, the connection controller and, last, the connection page. Pages for the tabs are made
 * later, when VXMainPage calls a factory, and they borrow what this root owns. The destructor
 * therefore removes the page and the factories before the owned objects go.
 */
#include "main/my_app.h"

#include "Views/AppBar/vx_main_page.h"
#include "Views/Cloud/community_page.h"
#include "Views/Cloud/downloads_services.h"
#include "Views/Cloud/downloads_view.h"
#include "Views/Connection/connect_page.h"
#include "Views/Connection/connect_page_controller.h"
#include "Views/Editor/editor_session.h"
#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "Views/Editor/tone_catch_manage/vx_capture_import_dialog.h"
#include "Views/Editor/vx_editor_page.h"
#include "Views/Global/global_settings_tab.h"
#include "Views/Manage/patch_manage.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "dialog/vx_overlay_interactions.h"
#include "main/platform/window_control.h"
#include "main/vx_desktop.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXAppModel.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/PreListenerManage.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/cloud/vx_file_manager.h"
#include "provider/filter_control.h"
#include "provider/user_menu_controller.h"
#include "provider/user_provider.h"
#include "provider/velmora_community_controller.h"
#include "res/http_request.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "utils/vx_picture_fetch.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QVBoxLayout>

namespace {
// The latest root made replaces an earlier one here; instance() and navigatorContext() read it.
MyApp* g_root = nullptr;
}

MyApp::MyApp(VXAppModel& services, const QString& languageCode, QWidget* window, VXWindowControl* control)
    : QWidget(nullptr), _services(services), _language(languageCode), _window(window)
{
    g_root = this;
    // The translation table and the locale: Chinese (China) for "zh", English (United States) otherwise.
    const QString locale = VXLocalizations::localeForLanguage(languageCode);
    // Set before any page is built, because widgets may look up their text in their constructor
    // and keep it, as the select-all box of the pickers does.
    VXLocalizations::sharedInstance().setLocale(locale);
    QLocale::setDefault(QLocale(locale));

    // The theme: the accent colour as it stands now, the page background and the app's family.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, QColor(0xFF050505u));
    palette.setColor(QPalette::Base, QColor(0xFF050505u));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Highlight, VXColors::appMain());
    setPalette(palette);
    // A plain child widget does not paint its palette's Window colour by itself; without this the
    // dark background set above would not show.
    setAutoFillBackground(true);
    VXScaled::font(this, VXFonts::font_14);

    // Sizes follow the window from the 1300 x 740 design size.
    if (_window) {
        VXSize::follow(_window);
        // Made before the interactions, whose dialogs open in the current host.
        _host = std::make_unique<VXOverlayHost>(_window);
        VXOverlayHost::setCurrent(_host.get());
    }

    // Everything the controllers open lands in this window's host (the current one without a window).
    _interactions = std::make_unique<VXOverlayInteractions>(
        _window ? _window.data() : this,
        VXCaptureImportDialog::opener(services.captures(), services.deviceSession(), &services.captureConversion()));
    // The editor's state that outlives a visit of its tab; the Edit page is made on each visit.
    _chain = std::make_unique<EffectChainProvider>(services.currentPatch(), services.eventBus());
    // The patch list keeps working with the interactions and the session below is given the chain
    // and the patch list, so this order of creation matters. The members are declared in the same
    // order in the header, and C++ destroys them in reverse: the session goes first, then the
    // patch list, the chain and, later, the interactions.
    _patchList = std::make_unique<PresetListSourceController>(services.presetLibrary(), services.currentPatch(),
                                                              *_interactions, services.eventBus());
    _editorSession = std::make_unique<VXEditorSession>(VXEditorSessionServices{
        services.currentPatch(), *_chain, *_patchList, services.deviceSession(),
        services.userIRs(), services.globalSettings(), services.presetLibrary(), services.captures(),
        services.eventBus()});
    // The factories are registered on the VXMainPage class, not on this root, and hold plain
    // pointers to objects this root owns. They are valid only until the destructor clears them.
    // The index is the tab number of MainPageController.
    VXMainPage::setPageFactory(0, [chain = _chain.get(), list = _patchList.get()](
                                      VXAppModel& app, VXInteractions& interactions, QWidget* parent) {
        // Each call makes a new page over the same chain and patch list, which is how the editor's
        // state survives a change of tab.
        return new VXEditorPage(app, *chain, *list, interactions, parent);
    });
    _desktop = makeSystemDesktop(_window ? _window.data() : this);
    VXMainPage::setPageFactory(2, [desktop = _desktop.get()](VXAppModel& app, VXInteractions& interactions, QWidget* parent) {
        return new VXGlobalSettingsTab(app, interactions, *desktop, parent);
    });
    // One fetcher serves every community page made by the factory below.
    _pictures = std::make_unique<VXPictureFetcher>(services.network());
    VXMainPage::setPageFactory(3, [desktop = _desktop.get(), pictures = _pictures.get()](
                                      VXAppModel& app, VXInteractions& interactions, QWidget* parent) {
        // The nested services are built anew for each page, but their parts come from the app
        // model and this root.
        return new CommunityPage(
            CommunityPage::Services{
                CloudListView::Services{
                    CloudListController::Services{app.communityRequests(), app.userProvider(), app.signInGate(),
                                                  app.downloadsStore(), interactions, *desktop},
                    app.filterControl(), *pictures},
                app.communityMenu()},
            [&app, &interactions](QWidget* downloadsParent) -> QWidget* {
                // The downloads view is made only when this callback runs. It captures references
                // to the app model and the interactions themselves, not to the factory's
                // parameters, so it may run after the factory has returned.
                return new DownloadsView(downloadsServices(app, interactions), downloadsParent);
            },
            parent);
    });
    // Tab 1, which no tab of the app bar selects: the placeholder patch management page.
    VXMainPage::setPageFactory(1, [](VXAppModel&, VXInteractions&, QWidget* parent) { return new PatchManage(parent); });
    GlobalSoftwareSettings& preferences = _services.preferences();
    _controller = std::make_unique<ConnectPageController>(_services.connectionHandshake(), _services.deviceSession(),
                                                          preferences, *_interactions);
    _controller->start();
    if (control) {
        // The control belongs to its creator, not to this root, and may be destroyed first. The
        // guarded pointer then turns null and the reader returns an invalid size instead of using
        // a dead object.
        const QPointer<VXWindowControl> window = control;
        _controller->setWindowSizeReader([window] { return window ? window->size() : QSizeF(); });
        connect(control, &VXWindowControl::resized, _controller.get(), &ConnectPageController::onWindowResize);
        // The first run keeps the window's size until its tips are dismissed.
        connect(&preferences, &GlobalSoftwareSettings::firstInstallationChanged, control, [control](bool first) {
            // The control is also the connection's context object, so Qt drops the connection with
            // it and the plain pointer captured here is not used afterwards.
            if (!first)
                control->setResizable(true);
        });
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Made last, since it takes the controller and the interactions by reference and the tab
    // factories must be in place before a main page asks for one.
    _page = new ConnectPage(*_controller, _services, *_interactions, this);
    column->addWidget(_page);
}

MyApp::~MyApp()
{
    // The page is a child widget, which Qt would delete only in the base class destructor, after
    // the members are gone. Deleting it here lets it go while the controller and the interactions
    // it refers to still exist.
    delete _page;
    _page = nullptr;
    // An empty function replaces each factory, so none is left holding pointers to the chain, the
    // patch list, the desktop or the pictures.
    VXMainPage::setPageFactory(0, {});
    VXMainPage::setPageFactory(2, {});
    VXMainPage::setPageFactory(1, {});
    VXMainPage::setPageFactory(3, {});
    // A newer root may have taken the place; it must stay registered when an older one goes.
    if (g_root == this)
        g_root = nullptr;
}

MyApp* MyApp::instance() { return g_root; }

QWidget* navigatorContext()
{
    // The check works in debug builds only; where assertions are compiled out, a missing root
    // gives null.
    Q_ASSERT_X(g_root, "navigatorContext", "the root app is not built yet");
    return g_root;
}
