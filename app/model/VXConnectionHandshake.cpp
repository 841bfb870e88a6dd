/*
 * Brings a processor from found to connected. A run of boot probes comes first; then a chain of
 * steps runs, where the notice for the awaited address starts the next step and a timer asks again
 * or gives up. Events from the bus drive all this, and losing the processor resets it. A notice
 * for the boot probe leaves the chain for update mode at whatever point it comes. Lock notices run
 * beside the chain and are held back for a while until the connection stands.
 */
#include "model/VXConnectionHandshake.h"

#include "model/GlobalDataStruct.h"
#include "model/VXCaptureList.h"
#include "model/VXCmdCodeAddr.h"
#include "model/VXConnectedDevice.h"
#include "model/VXDeviceSession.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXUserIRList.h"
#include "usb_tools/VXDeviceManager.h"

#include <QDebug>

#include <utility>

using Addr = VXCmdCodeAddr;

// Every entry from outside (an event of the link, a timer, a call) is one operation: its signals go
// out when the outermost entry returns, in one order (the status first, the processor gone last),
// and only for what changed.
class VXConnectionHandshake::Operation {
public:
    // A nested entry finds the depth above zero and leaves the signals to the outermost one, whose
    // snapshot was taken before any of the changes.
    explicit Operation(VXConnectionHandshake& h) : _h(h), _outer(h._depth++ == 0), _before(snapshot(h)) {}
    ~Operation()
    {
        // The depth is back at zero before the first signal, so a slot that calls retry() opens an
        // outermost operation of its own.
        if (--_h._depth != 0 || !_outer)
            return;
        const Snapshot now = snapshot(_h);
        if (now.status != _before.status)
            Q_EMIT _h.statusChanged(now.status);
        // This is a flag and not a compared value, so a repeated connecting event is announced
        // even when the status stays the same. It is cleared before the signal, so a slot that
        // enters again doesn't send it twice.
        if (std::exchange(_h._connectingHeard, false))
            Q_EMIT _h.connecting();
        if (now.busy != _before.busy)
            Q_EMIT _h.busyChanged(now.busy);
        if (now.lock != _before.lock)
            Q_EMIT _h.lockChanged(now.lock);
        if (now.progress != _before.progress)
            Q_EMIT _h.progressChanged(now.progress);
        if (now.failed != _before.failed)
            Q_EMIT _h.handshakeFailedChanged(now.failed);
        if (std::exchange(_h._goneHeard, false))
            Q_EMIT _h.processorGone();
    }

private:
    // Only the end values are compared: something that changes and changes back within one
    // operation sends no signal.
    struct Snapshot {
        ConnectionStatus status;
        bool busy, lock, failed;
        double progress;
    };
    static Snapshot snapshot(const VXConnectionHandshake& h)
    {
        return {h._status, h._busy, h._lockShown, h.handshakeFailed(), h._progress};
    }
    VXConnectionHandshake& _h;
    bool _outer;
    Snapshot _before;
};

// Gives the address whose notice completes the step. The two list steps share one address, so only
// _step tells them apart.
uint32_t VXConnectionHandshake::stepAddress(Step step)
{
    switch (step) {
    case Step::none: return 0;
    case Step::index: return Addr::VX_CMD_CODE_ADDR_CURRENT_PRESET_INDEX;
    case Step::preset: return Addr::VX_CMD_CODE_ADDR_PRESET_DATA;
    case Step::scene: return Addr::VX_CMD_CODE_ADDR_CURRENT_SCENE;
    case Step::list: return Addr::VX_CMD_CODE_ADDR_PRESET_LIST;
    case Step::firmware: return Addr::VX_CMD_CODE_ADDR_FIRMWARE_VERSION;
    case Step::drum: return Addr::VX_CMD_CODE_ADDR_DRUM;
    case Step::star: return Addr::VX_CMD_CODE_ADDR_PRESET_CHANGED;
    case Step::irNames: return Addr::VX_CMD_CODE_ADDR_IR_NAMES;
    case Step::algTimes: return Addr::VX_CMD_CODE_ADDR_ALG_TIMES;
    case Step::captures: return Addr::VX_CMD_CODE_ADDR_CAPTURE_LIST;
    case Step::listAgain: return Addr::VX_CMD_CODE_ADDR_PRESET_LIST;
    }
    return 0;
}

VXConnectionHandshake::VXConnectionHandshake(const Services& services, QObject* parent) : QObject(parent), _s(services)
{
    // Wraps a member function for a timer, so that a timeout counts as an entry from outside and
    // its changes are announced.
    const auto operation = [this](void (VXConnectionHandshake::*member)()) {
        return [this, member] {
            Operation op(*this);
            (this->*member)();
        };
    };
    connect(&_probeTimer, &QTimer::timeout, this, operation(&VXConnectionHandshake::probeTick));
    _lockQueryTimer.setSingleShot(true);
    connect(&_lockQueryTimer, &QTimer::timeout, this, [this] { _s.session.requestScreenLockState(); });
    _stepTimer.setSingleShot(true);
    connect(&_stepTimer, &QTimer::timeout, this, operation(&VXConnectionHandshake::stepTimedOut));
    _captureLockTimer.setSingleShot(true);
    connect(&_captureLockTimer, &QTimer::timeout, this, [this] {
        Operation op(*this);
        showLock(QString::fromLatin1(kDefaultLockTitle));
    });
    _internetLockTimer.setSingleShot(true);
    connect(&_internetLockTimer, &QTimer::timeout, this, [this] {
        Operation op(*this);
        // The unlock notice clears this flag, and then a timeout shows nothing.
        if (_internetLockPending)
            showLock(QString::fromLatin1(kInternetLockTitle));
    });
}

VXConnectionHandshake::~VXConnectionHandshake() = default;

void VXConnectionHandshake::start()
{
    // A further call skips the subscriptions and only starts the scan timer.
    if (!_started) {
        _started = true;
        EventBus& bus = _s.bus;
        // Only stores a path, which no snapshot compares, so it needs no Operation.
        _jumpSubscription = bus.subscribe<VXJumpFirmwareEvent>([this](const VXJumpFirmwareEvent& e) { onJumpFirmware(e.path); });
        _stateSubscription = bus.subscribe<VXDeviceStateChangeEvent>([this](const VXDeviceStateChangeEvent& e) {
            Operation op(*this);
            onDeviceState(e.status);
        });
        // The chain follows the notices of the link (after each message's owner stored it, in the
        // order the messages came), not the services' signals: an answer that changes nothing
        // (scene 0 again) still moves the chain on.
        _noticeSubscription = bus.subscribe<VXMessageNoticeEvent>([this](const VXMessageNoticeEvent& e) {
            Operation op(*this);
            onNotice(uint32_t(e.address));
        });
        _processSubscription = bus.subscribe<VXMessageProcessEvent>([this](const VXMessageProcessEvent& e) {
            Operation op(*this);
            onProcess(e);
        });
    }
    // Comes after the subscriptions, so that they are in place for the first state event of the
    // scan.
    _s.link.startScanTimer();
}

// The path waits here until enterUpdateMode takes it.
void VXConnectionHandshake::onJumpFirmware(const QString& path)
{
    _pendingFirmwarePath = path;
    // Kept by the link too: the wireless-driver check after the update reads the same file.
    _s.link.firmwarePath = path;
}

void VXConnectionHandshake::onDeviceState(ConnectionStatus status)
{
    setStatus(status);
    if (status == ConnectionStatus::connecting) {
        if (!_connected) {
            _connectingHeard = true;
            setProgress(0.0);
            startProbe();
        }
        // Starting a running timer begins its delay anew, so repeated events push the query back.
        _lockQueryTimer.start(_timing.lockQueryDelayMs);
        return;
    }
    // Any status other than these two is only stored.
    if (status != ConnectionStatus::notConnected)
        return;

    _s.library.setCopyIndex(-1);
    _lockQueryTimer.stop();
    resetHandshake();
    setProgress(0.0);
    // endOfChain takes a list with entries as proof that the patches have arrived. Entries left
    // from the last processor would pass that check for the next one.
    _s.library.setPresetList({});
    _connected = false;
    // A lock that was only waiting must not open over the not-connected view.
    _captureLockTimer.stop();
    _internetLockTimer.stop();
    hideLock();
    _goneHeard = true;
}

// Clearing the step makes onNotice ignore answers that still arrive for the old chain. The status
// and _connected are left to the callers.
void VXConnectionHandshake::resetHandshake()
{
    _probeTimer.stop();
    _stepTimer.stop();
    _step = Step::none;
    _resends = 0;
    setBusy(false);
    setFailure(std::nullopt);
}

void VXConnectionHandshake::startProbe()
{
    resetHandshake();
    _probeTick = 0;
    _probeTimer.start(_timing.probeIntervalMs);
}

void VXConnectionHandshake::retry()
{
    Operation op(*this);
    // A failed handshake leaves the status at connecting, and only that combination may start
    // over. While the chain still runs, a call does nothing.
    if (!handshakeFailed() || _status != ConnectionStatus::connecting)
        return;
    qDebug() << "handshake: trying again";
    startProbe();
}

// Silence is the normal result here, so the chain starts by count and not by an answer. With
// probeTicks at 3, the probes go out on ticks 0, 1 and 2, and the last tick also stops the timer
// and sends the index request. The first probe waits one full interval.
void VXConnectionHandshake::probeTick()
{
    _s.session.requestBootProbe();
    if (_probeTick >= _timing.probeTicks - 1) {
        _probeTimer.stop();
        setBusy(true);
        enterStep(Step::index);
    }
    ++_probeTick;
}

void VXConnectionHandshake::enterStep(Step step)
{
    _step = step;
    // Each step gets its full number of resends, whatever the step before it used up.
    _resends = 0;
    sendStep(step, false);
    _stepTimer.start(_timing.stepTimeoutMs);
}

// The resend flag matters only for the preset and scene steps; the others send the same request
// each time.
void VXConnectionHandshake::sendStep(Step step, bool resend)
{
    VXModelPresetControl& c = _s.patch;
    switch (step) {
    case Step::none: break;
    case Step::index: c.requestCurretIndex(); break;
    // The current patch asks for these two itself when the answer before arrives; the handshake
    // only asks again when that request went unanswered.
    case Step::preset:
        if (resend)
            c.requestCurretPreset(c.curretIndex());
        break;
    case Step::scene:
        if (resend)
            c.requesetCurretScene();
        break;
    case Step::list:
    case Step::listAgain: _s.library.startLoadPresetList(); break;
    case Step::firmware: c.requestFirwareVersion(); break;
    case Step::drum: _s.globals.requestBlock(GlobalDataStruct::Block::drum); break;
    case Step::star: c.requestPersetStar(); break;
    case Step::irNames: _s.userIRs.requestNames(); break;
    case Step::algTimes: c.requestAlgTimes(); break;
    case Step::captures: _s.captures.getToneCatchList(); break;
    }
}

void VXConnectionHandshake::stepTimedOut()
{
    if (_step == Step::none)
        return;
    // With maxResends at 2, the first two timeouts ask again and the third fails the handshake.
    // That makes three requests, the maxResends + 1 of the log text, and a silent step lasts three
    // times stepTimeoutMs.
    if (_resends >= _timing.maxResends) {
        failHandshake();
        return;
    }
    ++_resends;
    qDebug().noquote() << QStringLiteral("handshake: 0x%1 unanswered, asking again (%2 of %3)")
                              .arg(stepAddress(_step), 0, 16)
                              .arg(_resends)
                              .arg(_timing.maxResends);
    sendStep(_step, true);
    _stepTimer.start(_timing.stepTimeoutMs);
}

void VXConnectionHandshake::onNotice(uint32_t address)
{
    // Tested before all else, so update mode is entered from the middle of the chain and from a
    // finished connection alike.
    if (address == Addr::VX_CMD_CODE_ADDR_BOOT_PROBE) {
        enterUpdateMode();
        return;
    }
    // Locks can come at any time and answer no step, so they are handled before the chain is
    // looked at.
    if (address == Addr::VX_CMD_CODE_ADDR_LOCK_CAPTURE || address == Addr::VX_CMD_CODE_ADDR_UNLOCK
        || address == Addr::VX_CMD_CODE_ADDR_LOCK_INTERNET || address == Addr::VX_CMD_CODE_ADDR_UNLOCK_INTERNET) {
        onLockNotice(address);
        return;
    }
    if (_connected) {
        // The one step that still acts after the handshake: new user IR names bring new costs.
        if (address == Addr::VX_CMD_CODE_ADDR_IR_NAMES)
            _s.patch.requestAlgTimes();
        return;
    }
    // Only the awaited address moves the chain. A second preset notice during the scene step is
    // dropped, so a duplicate can't skip a step. The test for none comes first because stepAddress
    // gives 0 for it, which a notice with address 0 would match.
    if (_step == Step::none || address != stepAddress(_step))
        return;
    advanceFrom(_step);
}

void VXConnectionHandshake::advanceFrom(Step step)
{
    switch (step) {
    case Step::none: return;
    case Step::index: enterStep(Step::preset); return;
    case Step::preset: enterStep(Step::scene); return;
    case Step::scene: enterStep(Step::list); return;
    case Step::list: enterStep(Step::firmware); return;
    // The record has stored the version and the catalogue is loading; no waiting for it.
    case Step::firmware: enterStep(Step::drum); return;
    case Step::drum: enterStep(Step::star); return;
    case Step::star: enterStep(Step::irNames); return;
    case Step::irNames: enterStep(Step::algTimes); return;
    case Step::algTimes:
        // The answer depends on the firmware text, so the firmware step has to stay ahead of this
        // one. Without captures the chain ends here, since waiting for their list could run into a
        // timeout.
        if (_s.device.canUseToneCatch())
            enterStep(Step::captures);
        else
            endOfChain();
        return;
    case Step::captures: endOfChain(); return;
    case Step::listAgain:
        // Still empty: the step's timer asks again, and fails after the last resend.
        if (!_s.library.presetList().isEmpty())
            setConnected();
        return;
    }
}

// An answered list step doesn't prove that the list has entries, so it is checked before the
// connection is declared. With an empty list one more step follows, with resends of its own.
void VXConnectionHandshake::endOfChain()
{
    if (!_s.library.presetList().isEmpty()) {
        setConnected();
        return;
    }
    qWarning("handshake: the patch list is empty at the end; asking for it again");
    enterStep(Step::listAgain);
}

// From here on onNotice no longer moves the chain, and locks show at once. The step timer must be
// stopped, as listAgain arrives here with it running. The device info is requested before
// statusChanged goes out, because the signals wait for the end of the operation.
void VXConnectionHandshake::setConnected()
{
    _stepTimer.stop();
    _step = Step::none;
    _connected = true;
    setBusy(false);
    setStatus(ConnectionStatus::connected);
    _s.session.requestDeviceInfo();
}

void VXConnectionHandshake::failHandshake()
{
    // Read before the step is cleared below; afterwards stepAddress would give 0.
    const uint32_t address = stepAddress(_step);
    if (_step == Step::listAgain)
        qWarning().noquote() << QStringLiteral("handshake failed: the patch list (0x%1) stayed empty after %2 requests")
                                    .arg(address, 0, 16)
                                    .arg(_timing.maxResends + 1);
    else
        qWarning().noquote() << QStringLiteral("handshake failed: no answer to 0x%1 after %2 requests")
                                    .arg(address, 0, 16)
                                    .arg(_timing.maxResends + 1);
    _stepTimer.stop();
    _step = Step::none;
    setBusy(false);
    // The status stays at connecting, which is what retry() asks for.
    setFailure(address);
}

void VXConnectionHandshake::enterUpdateMode()
{
    // Only a processor in its update mode answers the probe.
    _probeTimer.stop();
    // Ends a chain that may already be running: the last probe and the index request leave in the
    // same tick, so the probe's answer can arrive during the index step.
    _stepTimer.stop();
    _step = Step::none;
    setBusy(false);
    setFailure(std::nullopt);
    setStatus(ConnectionStatus::connected_Firmware);
    // Without a waiting path only the mode is reported and no update starts.
    if (_pendingFirmwarePath.isEmpty())
        return;
    // Copied and cleared before the start, so a further probe notice doesn't start the same update
    // again.
    const QString path = _pendingFirmwarePath;
    _pendingFirmwarePath.clear();
    // Started or not, the path is no longer pending: the page offers its button again on a refusal.
    const int result = _s.session.startFirmwareUpdate(path);
    if (result != 0) {
        qWarning().noquote() << QStringLiteral("the firmware update did not start (%1)").arg(result);
        Q_EMIT firmwareUpdateFailed(result);
    }
}

VXDeviceModel VXConnectionHandshake::deviceModel() const { return _s.device.model(); }

// Phase 1 carries the progress, phase 0 leaves it as it is, and any other phase sets it back to
// zero.
void VXConnectionHandshake::onProcess(const VXMessageProcessEvent& e)
{
    if (e.phase == 1) {
        // A total of zero would divide by zero, so the last value stays. Both counts become double
        // first: 30 of 120 gives 25.0, where whole numbers would give 0.
        if (e.total != 0)
            setProgress(double(e.done) / double(e.total) * 100.0);
    } else if (e.phase != 0) {
        setProgress(0.0);
        // A failure that only brought the button back went unnoticed: it is said.
        if (e.phase == -1 && _status == ConnectionStatus::connected_Firmware)
            Q_EMIT firmwareUpdateFailed(-1);
    }
}

void VXConnectionHandshake::onLockNotice(uint32_t address)
{
    switch (address) {
    case Addr::VX_CMD_CODE_ADDR_LOCK_CAPTURE:
        // Before the connection stands, a lock waits lockDelayMs, so one that is released within
        // that time never shows. A repeated notice leaves the running timer alone and doesn't
        // lengthen the wait.
        if (_connected)
            showLock(QString::fromLatin1(kDefaultLockTitle));
        else if (!_captureLockTimer.isActive())
            _captureLockTimer.start(_timing.lockDelayMs);
        return;
    case Addr::VX_CMD_CODE_ADDR_UNLOCK:
        // The timer is stopped as well, or a lock still waiting would open after its release.
        _captureLockTimer.stop();
        hideLock();
        return;
    case Addr::VX_CMD_CODE_ADDR_LOCK_INTERNET:
        if (_connected) {
            showLock(QString::fromLatin1(kInternetLockTitle));
        } else {
            _internetLockPending = true;
            if (!_internetLockTimer.isActive())
                _internetLockTimer.start(_timing.lockDelayMs);
        }
        return;
    case Addr::VX_CMD_CODE_ADDR_UNLOCK_INTERNET:
        // Drops the waiting lock by flag and timer, then closes one that already shows.
        _internetLockPending = false;
        _internetLockTimer.stop();
        hideLock();
        return;
    default: return;
    }
}

void VXConnectionHandshake::showLock(const QString& title)
{
    // One lock at a time: a second lock keeps the first one's text.
    if (_lockShown)
        return;
    _lockShown = true;
    _lockTitle = title;
}

// The title stays behind; the next showLock overwrites it.
void VXConnectionHandshake::hideLock() { _lockShown = false; }

// These setters only store. The signals come from the Operation around the call, so a change made
// outside one goes unannounced: the next snapshot already contains it.
void VXConnectionHandshake::setStatus(ConnectionStatus status) { _status = status; }
void VXConnectionHandshake::setBusy(bool busy) { _busy = busy; }
void VXConnectionHandshake::setProgress(double progress) { _progress = progress; }
void VXConnectionHandshake::setFailure(std::optional<uint32_t> address) { _failedAddress = address; }
