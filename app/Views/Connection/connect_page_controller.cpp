#include "Views/Connection/connect_page_controller.h"

#include "main/main_page_controller.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXDeviceSession.h"
#include "res/VXLocalizations.h"
#include "utils/fuc_ext.h"

ConnectPageController::ConnectPageController(VXConnectionHandshake& connection, VXDeviceSession& session,
                                             GlobalSoftwareSettings& preferences, VXInteractions& interactions,
                                             QObject* parent)
    : QObject(parent),
      _connection(connection),
      _session(session),
      _preferences(preferences),
      _interactions(interactions),
      _tabs(new MainPageController(this))
{
    connect(&_connection, &VXConnectionHandshake::statusChanged, this, &ConnectPageController::statusChanged);
    // A processor that appears starts on the editor.
    connect(&_connection, &VXConnectionHandshake::connecting, this,
            [this] { _tabs->setTabIndex(MainPageController::editor); });
    connect(&_connection, &VXConnectionHandshake::busyChanged, this, &ConnectPageController::onBusyChanged);
    connect(&_connection, &VXConnectionHandshake::lockChanged, this, &ConnectPageController::onLockChanged);
    connect(&_connection, &VXConnectionHandshake::progressChanged, this, &ConnectPageController::progressChanged);
    connect(&_connection, &VXConnectionHandshake::handshakeFailedChanged, this,
            &ConnectPageController::handshakeFailedChanged);
    connect(&_connection, &VXConnectionHandshake::processorGone, this, &ConnectPageController::onProcessorGone);
    connect(&_session, &VXDeviceSession::wirelessDriverUpdateNeeded, this,
            &ConnectPageController::askForWirelessDriverUpdate);
    connect(&_session, &VXDeviceSession::wirelessDriverProgress, this, [this](double value, const QString& text) {
        if (const VXProgressRef progress = wirelessDriverProgress()) {
            progress->setValue(value);
            progress->setStatus(text);
        }
    });
    connect(&_session, &VXDeviceSession::wirelessDriverTransferEnded, this, [this] {
        if (auto progress = std::move(_driverProgress))
            progress->close();
    });
    setTiming(Timing());
    // A page made while the handshake runs shows its overlays at once.
    if (_connection.busy())
        onBusyChanged(true);
    if (_connection.lockShown())
        onLockChanged(true);
}

ConnectPageController::~ConnectPageController()
{
    if (_busyOverlay)
        _busyOverlay->close();
}

void ConnectPageController::askForWirelessDriverUpdate()
{
    // One question at a time: the check may run again (another device information answer) while
    // the user has not answered yet.
    if (wirelessDriverPrompt() || wirelessDriverProgress())
        return;
    VXConfirmation request;
    request.title = vxTr(QStringLiteral("Update"));
    request.text = vxTr(QStringLiteral("Wireless driver version low, Please update"));
    // The driver must match the firmware the processor runs now: there is no "Cancel".
    request.cancellable = false;
    request.onConfirm = [this] { startWirelessDriverUpdate(); };
    _driverPrompt = _interactions.confirm(std::move(request));
}

void ConnectPageController::startWirelessDriverUpdate()
{
    _driverPrompt.reset();
    _driverProgress = _interactions.progress(vxTr(QStringLiteral("Wireless driver Updating")));
    _session.startUpdateBootFromPrompt();
}

void ConnectPageController::setTiming(const Timing& timing)
{
    _timing = timing;
    _connection.setTiming(timing);
    _resizeSave = std::make_unique<Debouncer>(timing.resizeDebounceMs);
}

void ConnectPageController::start()
{
    _preferences.applyLook();
    _connection.start();
}

void ConnectPageController::retryHandshake() { _connection.retry(); }

void ConnectPageController::onBusyChanged(bool busy)
{
    if (busy && !busyOverlay()) {
        _busyOverlay = _interactions.busy();
    } else if (!busy) {
        // Exactly the busy overlay: a lock or another dialog above it stays.
        if (auto overlay = std::move(_busyOverlay))
            overlay->close();
    }
    Q_EMIT busyChanged(busy);
}

void ConnectPageController::onLockChanged(bool shown)
{
    if (shown) {
        if (!lockOverlay())
            _lockOverlay = _interactions.lock(vxTr(_connection.lockTitle()));
    } else if (auto lock = std::move(_lockOverlay)) {
        // Exactly the lock: what lies above or below it stays.
        lock->close();
    }
    Q_EMIT lockChanged();
}

void ConnectPageController::onProcessorGone()
{
    // The processor went away: every dialog of the window closes.
    _interactions.closeAll();
    Q_EMIT processorGone();
}

void ConnectPageController::onWindowResize()
{
    _resizeSave->call([this] { saveWindowSize(); });
}

void ConnectPageController::saveWindowSize()
{
    if (_readWindowSize)
        _preferences.saveWindowSize(_readWindowSize());
}
