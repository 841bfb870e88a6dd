#include "Views/Connection/connect_page.h"

#include "Views/AppBar/vx_main_page.h"
#include "Views/Connection/connect_page_controller.h"
#include "Views/Connection/not_connected_view.h"
#include "Views/Connection/update_mode_view.h"
#include "dialog/dialog_helper.h"
#include "dialog/vx_AlertWidget.h"
#include "res/VXLocalizations.h"

#include <QStackedLayout>

ConnectPage::ConnectPage(ConnectPageController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller), _stack(new QStackedLayout(this))
{
    _notConnected = new NotConnectedView(controller, this);
    _updateMode = new UpdateModeView(controller, this);
    _stack->addWidget(_notConnected);
    _stack->addWidget(_updateMode);
    connect(&controller, &ConnectPageController::statusChanged, this, &ConnectPage::showStatus);
    connect(&controller, &ConnectPageController::busyChanged, this, &ConnectPage::showBusy);
    connect(&controller, &ConnectPageController::lockChanged, this, &ConnectPage::showLock);
    connect(&controller, &ConnectPageController::closeAllDialogs, this, &ConnectPage::closeAllDialogs);
    showStatus();
}

ConnectPage::~ConnectPage()
{
    if (_busy)
        _busy->close();
}

QWidget* ConnectPage::currentView() const { return _stack->currentWidget(); }

void ConnectPage::showStatus()
{
    const ConnectionStatus status = _controller.status();
    if (status == ConnectionStatus::connected) {
        if (!_main) {
            _main = new VXMainPage(_controller.tabController(), this);
            _stack->addWidget(_main);
        }
        _stack->setCurrentWidget(_main);
        return;
    }
    // Each connection builds its main page anew.
    if (_main) {
        _stack->removeWidget(_main);
        _main->deleteLater();
        _main = nullptr;
    }
    _stack->setCurrentWidget(status == ConnectionStatus::connected_Firmware ? static_cast<QWidget*>(_updateMode)
                                                                             : _notConnected);
}

void ConnectPage::showBusy(bool busy)
{
    if (busy) {
        if (!_busy || !_busy->isOpen())
            _busy = DialogHelper::showBusyOverlay(this);
        return;
    }
    // Exactly the busy overlay: a lock or another dialog above it stays.
    if (_busy) {
        _busy->close();
        _busy.reset();
    }
}

void ConnectPage::showLock()
{
    const bool shown = _controller.lockShown();
    VXAlertWidget::sharedInstance().showShowLockAlert(this, shown,
                                                      shown ? std::optional<QString>(vxTr(_controller.lockTitle()))
                                                            : std::nullopt);
}

void ConnectPage::closeAllDialogs()
{
    VXOverlayHost* host = VXOverlayHost::forWidget(this);
    if (!host)
        return;
    for (const VXOverlayRef& layer : host->layers())
        if (layer && !layer->options().toast)
            layer->close();
}
