// The connection to the processor as the connection page shows it, without a screen: the device
// scan, the handshake with a processor that was found, its update mode, the locks it puts on the
// editor and the progress of a firmware update.
//
// The handshake: from "connecting" on, the boot-mode probe is requested on each of five ticks
// (200 ms); the fifth also marks the handshake busy and asks for the current patch index. The
// screen-lock state is asked for once, 100 ms after "connecting". Then each request goes when the
// answer before it came: current patch, scene, patch list, firmware version, drum block, the patch
// changed mark, user IR names, the processing-cost tables and, where the model and firmware have
// them, the captures. The chain waits for one address at a time and moves on only when that address
// is answered, so a report the processor sends on its own (a scene change) never starts a second
// chain. Each step is asked again when its answer does not come (2 s, at most 3 times); a step that
// stays silent ends the handshake failed. At the end the processor is connected when its patch list
// is not empty (else the list is asked for again, as a step of its own), and its device
// information is requested. An answer to the probe instead means the processor is in its update
// mode: a firmware file announced before starts its update.
//
// Locks: the processor's capture and internet locks show at once once connected; before that they
// wait 5 s (an unlock in between cancels its own lock's wait). After the handshake, new user IR
// names bring new cost tables.
//
// Unplugging forgets the processor's state: the handshake, the patch list and its copy mark, the
// locks and the progress go, and processorGone() tells the screens to close what they opened.
#pragma once

#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"
#include "model/VXDeviceModel.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <optional>

class GlobalDataStruct;
class VXCaptureList;
class VXConnectedDevice;
class VXDeviceManager;
class VXDeviceSession;
class VXModelPresetControl;
class VXPresetLibrary;
class VXUserIRList;

class VXConnectionHandshake : public QObject {
    Q_OBJECT
public:
    // Every wait of the handshake (tests shorten them).
    struct Timing {
        int probeIntervalMs = 200;   // boot-mode probe ticks
        int probeTicks = 5;          // the last tick marks the handshake busy and starts the chain
        int lockQueryDelayMs = 100;  // the screen-lock query after "connecting"
        int stepTimeoutMs = 2000;    // a chain step's wait for its answer
        int maxResends = 3;          // then the step has failed
        int lockDelayMs = 5000;      // a lock notice before the end of the handshake shows this late
    };

    // The lock titles, as translation keys.
    static constexpr const char* kDefaultLockTitle = "Dodod Evuda is in progress.";
    static constexpr const char* kInternetLockTitle = "Internet function is in progress.";

    // The chain's steps, by the address each waits for.
    enum class Step { none, index, preset, scene, list, firmware, drum, star, irNames, algTimes, captures, listAgain };
    static uint32_t stepAddress(Step step);

    struct Services {
        VXDeviceManager& link;
        EventBus& bus;
        VXModelPresetControl& patch;
        VXPresetLibrary& library;
        GlobalDataStruct& globals;
        VXUserIRList& userIRs;
        VXCaptureList& captures;
        VXDeviceSession& session;
        const VXConnectedDevice& device;
    };
    explicit VXConnectionHandshake(const Services& services, QObject* parent = nullptr);
    ~VXConnectionHandshake() override;

    void setTiming(const Timing& timing) { _timing = timing; }
    const Timing& timing() const { return _timing; }

    // Listens to the device link and starts scanning for the processor. A second call only starts
    // the scan again.
    void start();

    // ---- state ------------------------------------------------------------------------------
    ConnectionStatus status() const { return _status; }
    bool isConnected() const { return _connected; }
    // The handshake runs its chain (the busy overlay's time).
    bool busy() const { return _busy; }
    // A processor's lock is shown, with this title (a translation key).
    bool lockShown() const { return _lockShown; }
    QString lockTitle() const { return _lockTitle; }
    // Percent (0 to 100) of a running firmware update.
    double progress() const { return _progress; }
    // The firmware file an update waits to start with (announced before the processor restarts).
    QString pendingFirmwarePath() const { return _pendingFirmwarePath; }
    // The model of the connected processor (none without one).
    VXDeviceModel deviceModel() const;
    Step step() const { return _step; }
    bool probing() const { return _probeTimer.isActive(); }
    // The handshake ended without the processor's answer to this address.
    bool handshakeFailed() const { return _failedAddress.has_value(); }
    std::optional<uint32_t> failedAddress() const { return _failedAddress; }

    // ---- actions ----------------------------------------------------------------------------
    // After a failure, while the processor is still there: the probe and the chain start over.
    void retry();

Q_SIGNALS:
    // Each is emitted once the operation that changed it is complete, and only on a change.
    void statusChanged(ConnectionStatus status);
    void busyChanged(bool busy);
    void lockChanged(bool shown);
    void progressChanged(double progress);
    void handshakeFailedChanged(bool failed);
    // A processor appeared and its handshake starts: the screens start on the editor again.
    void connecting();
    // The processor went away and its state is forgotten: what was open for it closes.
    void processorGone();
    // In update mode: the library refused to start the firmware update (its answer), or the
    // update ended without success (-1).
    void firmwareUpdateFailed(int code);

private:
    class Operation;
    friend class Operation;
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
    void setStatus(ConnectionStatus status);
    void setBusy(bool busy);
    void setProgress(double progress);
    void setFailure(std::optional<uint32_t> address);

    Services _s;
    Timing _timing;
    bool _started = false;
    int _depth = 0;               // operations in progress (Operation)
    bool _connectingHeard = false; // announced as connecting() when the operation ends
    bool _goneHeard = false;       // announced as processorGone()
    ConnectionStatus _status = ConnectionStatus::notConnected;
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

    EventSubscription _jumpSubscription;
    EventSubscription _stateSubscription;
    EventSubscription _noticeSubscription;
    EventSubscription _processSubscription;
};
