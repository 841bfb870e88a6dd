// The connection page's logic, without widgets: it starts the device scan, runs the handshake
// with a processor that was found (the boot-mode probe, then a chain of read requests, each sent
// when the answer before it came), decides what the page shows (not connected, the main page, the
// update-mode page), holds the busy overlay and the processor's lock up or down, forgets the
// processor's state when it is unplugged, follows firmware-update progress and saves the window
// size after resizing. The busy overlay and the lock open through the interactions port; the view
// (ConnectPage) shows the page the status says.
//
// The chain waits for one address at a time and moves on only when that address is answered, so
// a report the processor sends on its own (a scene change) never starts a second chain. Each step
// is resent when its answer does not come (2 s, at most 3 resends); a step that stays silent ends
// the handshake with a failure the not-connected view shows, with "Try again".
#pragma once

#include "main/vx_interactions.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Debouncer;
class GlobalSoftwareSettings;
class MainPageController;

// The connection status the page shows. The first one made is the registered one.
class ConnectionStatusController : public QObject {
    Q_OBJECT
public:
    explicit ConnectionStatusController(QObject* parent = nullptr);
    ~ConnectionStatusController() override;
    static ConnectionStatusController* registered();

    ConnectionStatus status() const { return _status; }
    void setStatus(ConnectionStatus status);

Q_SIGNALS:
    void statusChanged(ConnectionStatus status);

private:
    ConnectionStatus _status = ConnectionStatus::notConnected;
};

class ConnectPageController : public QObject {
    Q_OBJECT
public:
    // Every wait of the page (tests shorten them).
    struct Timing {
        int probeIntervalMs = 200;   // boot-mode probe ticks
        int probeTicks = 5;          // the last tick opens the busy overlay and starts the chain
        int lockQueryDelayMs = 100;  // the screen-lock query after "connecting"
        int stepTimeoutMs = 2000;    // a chain step's wait for its answer
        int maxResends = 3;          // then the step has failed
        int lockDelayMs = 5000;      // a lock notice before the end of the handshake shows this late
        int resizeDebounceMs = 500;  // the window size is saved this long after the last resize
    };

    static constexpr const char* kDefaultLockTitle = "Dodod Evuda is in progress.";
    static constexpr const char* kInternetLockTitle = "Internet function is in progress.";

    // The chain's steps, by the address each waits for.
    enum class Step { none, index, preset, scene, list, firmware, drum, star, irNames, algTimes, captures, listAgain };
    static uint32_t stepAddress(Step step);

    // The preferences give the look applied at start and keep the window size.
    ConnectPageController(GlobalSoftwareSettings& preferences, VXInteractions& interactions, QObject* parent = nullptr);
    // The busy overlay goes with the page.
    ~ConnectPageController() override;

    void setTiming(const Timing& timing);
    const Timing& timing() const { return _timing; }
    // Reads the window's size when the resize wait ends (the app shell hands the window's; without
    // a reader nothing is saved).
    void setWindowSizeReader(std::function<QSizeF()> reader) { _readWindowSize = std::move(reader); }

    // The page starts: display settings from the preferences, the device scan, the subscriptions.
    void start();

    // ---- state (read by the view) ------------------------------------------------------------
    ConnectionStatusController& statusController() { return _status; }
    MainPageController& tabController() { return *_tabs; }
    ConnectionStatus status() const { return _status.status(); }
    bool isConnected() const { return _connected; }
    // The busy overlay of the handshake is up.
    bool busy() const { return _busy; }
    // The busy overlay's and the lock's handles while they are open, else null.
    VXInteractionRef busyOverlay() const { return _busyOverlay && _busyOverlay->isOpen() ? _busyOverlay : nullptr; }
    VXInteractionRef lockOverlay() const { return _lockOverlay && _lockOverlay->isOpen() ? _lockOverlay : nullptr; }
    // The processor's lock overlay is up, with this title (a translation key).
    bool lockShown() const { return _lockShown; }
    QString lockTitle() const { return _lockTitle; }
    // Percent (0 to 100) of a running firmware update.
    double progress() const { return _progress; }
    QString pendingFirmwarePath() const { return _pendingFirmwarePath; }
    Step step() const { return _step; }
    // The handshake ended without the processor's answer; the address it waited for.
    bool handshakeFailed() const { return _failedAddress.has_value(); }
    std::optional<uint32_t> failedAddress() const { return _failedAddress; }
    bool probing() const { return _probeTimer.isActive(); }

    // ---- actions ---------------------------------------------------------------------------
    // "Try again" after a failed handshake: the probe and the chain start over.
    void retryHandshake();
    // Every resize event of the window (the save follows after the last one).
    void onWindowResize();

Q_SIGNALS:
    void statusChanged(ConnectionStatus status);
    void busyChanged(bool busy);
    void lockChanged();
    void progressChanged(double progress);
    void handshakeFailedChanged();

private:
    void onDeviceState(ConnectionStatus status);
    void onNotice(uint32_t address);
    void onProcess(const VXMessageProcessEvent& event);
    void onJumpFirmware(const QString& path);
    void startProbe();
    void probeTick();
    void enterStep(Step step);
    void sendStep(Step step, bool resend);
    void stepTimedOut();
    void advanceFrom(Step step);
    void endOfChain();
    void setConnected();
    void failHandshake();
    void enterUpdateMode();
    void resetHandshake();
    void onLockNotice(uint32_t address);
    void showLock(const QString& title);
    void hideLock();
    void setBusy(bool busy);
    void setProgress(double progress);
    void setFailure(std::optional<uint32_t> address);
    void saveWindowSize();

    GlobalSoftwareSettings& _preferences;
    VXInteractions& _interactions;
    VXInteractionRef _busyOverlay;
    VXInteractionRef _lockOverlay;
    Timing _timing;
    ConnectionStatusController _status;
    MainPageController* _tabs;
    std::function<QSizeF()> _readWindowSize;

    bool _connected = false;
    bool _busy = false;
    bool _lockShown = false;
    QString _lockTitle;
    bool _internetLockPending = true;
    double _progress = 0.0;
    QString _pendingFirmwarePath;

    QTimer _probeTimer;
    int _probeTick = 0;
    QTimer _lockQueryTimer;
    Step _step = Step::none;
    int _resends = 0;
    QTimer _stepTimer;
    std::optional<uint32_t> _failedAddress;
    QTimer _captureLockTimer;
    QTimer _internetLockTimer;
    std::unique_ptr<Debouncer> _resizeSave;

    EventSubscription _jumpSubscription;
    EventSubscription _stateSubscription;
    EventSubscription _noticeSubscription;
    EventSubscription _processSubscription;
};
