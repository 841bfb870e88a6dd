// The root of the app's view tree inside the main window: it installs the screen-size scaling,
// the translation table's locale and the theme, owns the window's overlay host (where every
// dialog, alert and toast opens) and the interactions port over it, which it hands down through
// the page constructors to every controller that opens a dialog, and shows the first and only
// root page, the connection page. It also owns the editor's state that outlives a visit of the
// "Edit" tab: the chain state and the patch list's controller, handed to each Edit page it makes,
// and the editor session, whose reactions run as long as the app.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class ConnectPage;
class ConnectPageController;
class EffectChainProvider;
class PresetListSourceController;
class VXEditorSession;
class VXAppModel;
class VXDesktop;
class VXInteractions;
class VXOverlayHost;
class VXPictureFetcher;
class VXWindowControl;

class MyApp : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDesignWidth = 1300;
    static constexpr double kDesignHeight = 740;

    // `window` is the top-level window the root lives in (the overlay host covers it).
    // `services` is the app's composition root; the pages take what they need of it.
    // `control`, the platform's control of that window when there is one, has its size kept after
    // each resize and becomes resizable when the first-run tips are dismissed.
    MyApp(VXAppModel& services, const QString& languageCode, QWidget* window, VXWindowControl* control = nullptr);
    ~MyApp() override;

    // The root made last, or null: code outside the view tree opens dialogs through it.
    static MyApp* instance();

    QString languageCode() const { return _language; }
    ConnectPageController& controller() const { return *_controller; }
    ConnectPage* connectPage() const { return _page; }
    VXOverlayHost* overlayHost() const { return _host.get(); }
    VXInteractions& interactions() const { return *_interactions; }
    EffectChainProvider& chainState() const { return *_chain; }
    PresetListSourceController& patchList() const { return *_patchList; }
    VXEditorSession& editorSession() const { return *_editorSession; }

private:
    VXAppModel& _services;
    QString _language;
    QPointer<QWidget> _window;
    std::unique_ptr<VXOverlayHost> _host;
    std::unique_ptr<VXInteractions> _interactions;
    std::unique_ptr<VXDesktop> _desktop;
    // The community cards' pictures, kept while the editor runs (a list is made anew each visit).
    std::unique_ptr<VXPictureFetcher> _pictures;
    std::unique_ptr<EffectChainProvider> _chain;
    std::unique_ptr<PresetListSourceController> _patchList;
    std::unique_ptr<VXEditorSession> _editorSession;
    std::unique_ptr<ConnectPageController> _controller;
    ConnectPage* _page = nullptr;
};

// The build context of the root: the root widget (for dialogs opened from outside the tree).
// Using it before the root exists is a programming error.
QWidget* navigatorContext();
