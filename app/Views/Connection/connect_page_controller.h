// The connection page's logic, without widgets: it starts the connection (the device scan and the
// handshake, a service of the app model), decides from the connection's signals what the page
// shows (not connected, the main page, the update-mode page), holds the busy overlay and the
// processor's lock up or down, closes every dialog when the processor is unplugged and saves the
// window size after resizing. It also answers the processor's own questions to the user: a
// wireless module older than the last firmware file's brings the prompt to update its driver, and
// the transfer's progress dialog while it runs. The busy overlay, the lock and these dialogs open
// through the interactions port; the view (ConnectPage) shows the page the status says.
#pragma once

#include "main/vx_interactions.h"
#include "model/VXConnectionHandshake.h"

#include <QObject>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class Debouncer;
class GlobalSoftwareSettings;
class MainPageController;
class VXDeviceSession;

class ConnectPageController : public QObject {
    Q_OBJECT
public:
    // Every wait of the page: the handshake's and the window-size save's (tests shorten them).
    struct Timing : VXConnectionHandshake::Timing {
        int resizeDebounceMs = 500; // the window size is saved this long after the last resize
    };
    using Step = VXConnectionHandshake::Step;

    // The connection to bind to; the session asks for the wireless-driver update and reports its
    // transfer; the preferences give the look applied at start and keep the window size.
    ConnectPageController(VXConnectionHandshake& connection, VXDeviceSession& session,
                          GlobalSoftwareSettings& preferences, VXInteractions& interactions,
                          QObject* parent = nullptr);
    // The busy overlay goes with the page.
    ~ConnectPageController() override;

    void setTiming(const Timing& timing);
    const Timing& timing() const { return _timing; }
    // Reads the window's size when the resize wait ends (the app shell hands the window's; without
    // a reader nothing is saved).
    void setWindowSizeReader(std::function<QSizeF()> reader) { _readWindowSize = std::move(reader); }

    // The page starts: the look from the preferences, then the connection (the device scan).
    void start();

    // ---- state (read by the view) ------------------------------------------------------------
    MainPageController& tabController() { return *_tabs; }
    ConnectionStatus status() const { return _connection.status(); }
    bool isConnected() const { return _connection.isConnected(); }
    // The busy overlay of the handshake is up.
    bool busy() const { return _connection.busy(); }
    // The busy overlay's and the lock's handles while they are open, else null.
    VXInteractionRef busyOverlay() const { return _busyOverlay && _busyOverlay->isOpen() ? _busyOverlay : nullptr; }
    VXInteractionRef lockOverlay() const { return _lockOverlay && _lockOverlay->isOpen() ? _lockOverlay : nullptr; }
    // The wireless-driver prompt and the transfer's progress dialog while they are open, else null.
    VXInteractionRef wirelessDriverPrompt() const
    {
        return _driverPrompt && _driverPrompt->isOpen() ? _driverPrompt : nullptr;
    }
    VXProgressRef wirelessDriverProgress() const
    {
        return _driverProgress && _driverProgress->isOpen() ? _driverProgress : nullptr;
    }
    // The processor's lock overlay is up, with this title (a translation key).
    bool lockShown() const { return _connection.lockShown(); }
    QString lockTitle() const { return _connection.lockTitle(); }
    // Percent (0 to 100) of a running firmware update.
    double progress() const { return _connection.progress(); }
    QString pendingFirmwarePath() const { return _connection.pendingFirmwarePath(); }
    Step step() const { return _connection.step(); }
    // The handshake ended without the processor's answer.
    bool handshakeFailed() const { return _connection.handshakeFailed(); }
    bool probing() const { return _connection.probing(); }

    // The update-mode page: the processor's model (its pictures), and whether its "Firmware
    // Update" button shows (no update runs and no file is pending).
    VXDeviceModel deviceModel() const { return _connection.deviceModel(); }
    bool canPickFirmware() const { return progress() <= 0 && pendingFirmwarePath().isEmpty() && !_picking; }

    // ---- actions ---------------------------------------------------------------------------
    // "Try again" after a failed handshake: the probe and the chain start over.
    void retryHandshake();
    // "Firmware Update" of the update-mode page: the picker, then the file's checks (extension
    // exactly "bin", the whole header for the connected model), then the update with that file,
    // kept for the wireless-driver check. A refused file is said by a toast; nothing is written.
    void pickFirmware();
    // Every resize event of the window (the save follows after the last one).
    void onWindowResize();

Q_SIGNALS:
    void statusChanged(ConnectionStatus status);
    void busyChanged(bool busy);
    void lockChanged();
    void progressChanged(double progress);
    void handshakeFailedChanged();
    // The processor went away and every dialog of the window was closed.
    void processorGone();
    // canPickFirmware() may have changed.
    void firmwarePickChanged();

private:
    void onBusyChanged(bool busy);
    void onLockChanged(bool shown);
    void onProcessorGone();
    void saveWindowSize();
    void askForWirelessDriverUpdate();
    void startWirelessDriverUpdate();
    void onFirmwarePicked(const QStringList& paths);
    void firmwareTip(const QString& text);
    void onUpdateProgress(int source, int phase);

    VXConnectionHandshake& _connection;
    VXDeviceSession& _session;
    GlobalSoftwareSettings& _preferences;
    VXInteractions& _interactions;
    VXInteractionRef _busyOverlay;
    VXInteractionRef _lockOverlay;
    VXInteractionRef _driverPrompt;
    VXProgressRef _driverProgress;
    VXInteractionRef _pickBusy;
    VXInteractionRef _picker;
    bool _picking = false;
    bool _driverTransferRunning = false;
    Timing _timing;
    MainPageController* _tabs;
    std::function<QSizeF()> _readWindowSize;
    std::unique_ptr<Debouncer> _resizeSave;
};
