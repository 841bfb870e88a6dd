// The connection page: the app's one root page. It shows what its controller's status says (the
// not-connected view, the main page, the update-mode view) and opens the overlays the controller
// holds up: the busy overlay of the handshake and the processor's lock, each closed through its
// own handle. When the processor goes away every dialog of the window closes.
#pragma once

#include "Widgets/overlay/VXOverlayHost.h"

#include <QPointer>
#include <QWidget>

class ConnectPageController;
class NotConnectedView;
class QStackedLayout;
class UpdateModeView;
class VXMainPage;

class ConnectPage : public QWidget {
    Q_OBJECT
public:
    explicit ConnectPage(ConnectPageController& controller, QWidget* parent = nullptr);
    ~ConnectPage() override;

    ConnectPageController& controller() const { return _controller; }
    NotConnectedView* notConnectedView() const { return _notConnected; }
    UpdateModeView* updateModeView() const { return _updateMode; }
    // The main page while connected (a new one for each connection), else null.
    VXMainPage* mainPage() const { return _main; }
    // The busy overlay's handle while it is up.
    VXOverlayRef busyOverlay() const { return _busy; }
    // The widget shown now.
    QWidget* currentView() const;

private:
    void showStatus();
    void showBusy(bool busy);
    void showLock();
    void closeAllDialogs();

    ConnectPageController& _controller;
    QStackedLayout* _stack;
    NotConnectedView* _notConnected;
    UpdateModeView* _updateMode;
    QPointer<VXMainPage> _main;
    VXOverlayRef _busy;
};
