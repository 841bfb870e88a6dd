/*
 * Shows one of three views in a stack, chosen from the controller's status. The not-connected and
 * update-mode views live as long as the page, while the main page exists only during a connection.
 * A status signal carries the change here, and the status is then read afresh from the controller.
 */
#include "Views/Connection/connect_page.h"

#include "Views/AppBar/vx_main_page.h"
#include "Views/Connection/connect_page_controller.h"
#include "Views/Connection/not_connected_view.h"
#include "Views/Connection/update_mode_view.h"

#include <QStackedLayout>

ConnectPage::ConnectPage(ConnectPageController& controller, VXAppModel& services, VXInteractions& interactions,
                         QWidget* parent)
    : QWidget(parent), _controller(controller), _services(services), _interactions(interactions), _stack(new QStackedLayout(this))
{
    _notConnected = new NotConnectedView(controller, this);
    _updateMode = new UpdateModeView(controller, this);
    _stack->addWidget(_notConnected);
    _stack->addWidget(_updateMode);
    connect(&controller, &ConnectPageController::statusChanged, this, &ConnectPage::showStatus);
    // The signal reports only later changes, so this call picks the view for the status at
    // construction.
    showStatus();
}

ConnectPage::~ConnectPage() = default;

QWidget* ConnectPage::currentView() const { return _stack->currentWidget(); }

void ConnectPage::showStatus()
{
    const ConnectionStatus status = _controller.status();
    if (status == ConnectionStatus::connected) {
        // A repeated connected status keeps the existing main page and its state.
        if (!_main) {
            _main = new VXMainPage(_controller.tabController(), _services, _interactions, this);
            _stack->addWidget(_main);
        }
        _stack->setCurrentWidget(_main);
        return;
    }
    // Each connection builds its main page anew.
    if (_main) {
        _stack->removeWidget(_main);
        // Deletion waits for the event loop, as the page's own code may still be on the call
        // stack.
        _main->deleteLater();
        _main = nullptr;
    }
    // Every status but the two handled ones falls back to the not-connected view.
    _stack->setCurrentWidget(status == ConnectionStatus::connected_Firmware ? static_cast<QWidget*>(_updateMode)
                                                                             : _notConnected);
}
