// The connection page: the app's one root page. It shows what its controller's status says (the
// not-connected view, the main page, the update-mode view); the controller opens the busy overlay
// and the processor's lock itself, through the interactions port the page hands down with it.
#pragma once

#include <QPointer>
#include <QWidget>

class ConnectPageController;
class NotConnectedView;
class QStackedLayout;
class UpdateModeView;
class VXAppModel;
class VXInteractions;
class VXMainPage;

class ConnectPage : public QWidget {
    Q_OBJECT
public:
    // Each main page gets the app's services and `interactions` for its screens.
    ConnectPage(ConnectPageController& controller, VXAppModel& services, VXInteractions& interactions,
                QWidget* parent = nullptr);
    ~ConnectPage() override;

    ConnectPageController& controller() const { return _controller; }
    NotConnectedView* notConnectedView() const { return _notConnected; }
    UpdateModeView* updateModeView() const { return _updateMode; }
    // The main page while connected (a new one for each connection), else null.
    VXMainPage* mainPage() const { return _main; }
    // The widget shown now.
    QWidget* currentView() const;

private:
    void showStatus();

    ConnectPageController& _controller;
    VXAppModel& _services;
    VXInteractions& _interactions;
    QStackedLayout* _stack;
    NotConnectedView* _notConnected;
    UpdateModeView* _updateMode;
    QPointer<VXMainPage> _main;
};
