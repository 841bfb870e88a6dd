#include "Views/Connection/connect_page_controller.h"

#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "main/main_page_controller.h"
#include "model/VXCompatible.h"
#include "model/GlobalDataStruct.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXAppModel.h"
#include "model/VXCaptureList.h"
#include "model/VXDeviceSession.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXLocalizations.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXUserIRList.h"
#include "usb_tools/VXDeviceManager.h"
#include "utils/fuc_ext.h"

#include <QDebug>

namespace {

ConnectionStatusController* g_statusController = nullptr;

constexpr uint32_t kProbe = 0x3800;
constexpr uint32_t kCaptureLock = 0x5000011;
constexpr uint32_t kCaptureUnlock = 0x5000012;
constexpr uint32_t kInternetLock = 0x5000014;
constexpr uint32_t kInternetUnlock = 0x5000015;
constexpr uint32_t kUserIrNames = 0x4000003;

VXModelPresetControl& control() { return VXAppModel::current().currentPatch(); }
VXPresetLibrary& library() { return VXAppModel::current().presetLibrary(); }
VXDeviceSession& session() { return VXAppModel::current().deviceSession(); }

} // namespace

// ---- ConnectionStatusController ----

ConnectionStatusController::ConnectionStatusController(QObject* parent) : QObject(parent)
{
    if (g_statusController == nullptr)
        g_statusController = this;
}

ConnectionStatusController::~ConnectionStatusController()
{
    if (g_statusController == this)
        g_statusController = nullptr;
}

ConnectionStatusController* ConnectionStatusController::registered() { return g_statusController; }

void ConnectionStatusController::setStatus(ConnectionStatus status)
{
    if (status == _status)
        return;
    _status = status;
    Q_EMIT statusChanged(status);
}

// ---- ConnectPageController ----

uint32_t ConnectPageController::stepAddress(Step step)
{
    switch (step) {
    case Step::none: return 0;
    case Step::index: return 0x90000;
    case Step::preset: return 0x1000000;
    case Step::scene: return 0x3000001;
    case Step::list: return 0x1080000;
    case Step::firmware: return 0x3000005;
    case Step::drum: return 0xA0000;
    case Step::star: return 0x3000003;
    case Step::irNames: return kUserIrNames;
    case Step::algTimes: return 0x300000A;
    case Step::captures: return 0x7000003;
    case Step::listAgain: return 0x1080000;
    }
    return 0;
}

ConnectPageController::ConnectPageController(GlobalSoftwareSettings& preferences, VXInteractions& interactions,
                                             QObject* parent)
    : QObject(parent), _preferences(preferences), _interactions(interactions), _tabs(new MainPageController(this))
{
    connect(&_status, &ConnectionStatusController::statusChanged, this, &ConnectPageController::statusChanged);
    connect(&_probeTimer, &QTimer::timeout, this, &ConnectPageController::probeTick);
    _lockQueryTimer.setSingleShot(true);
    connect(&_lockQueryTimer, &QTimer::timeout, this, [] { session().requestScreenLockState(); });
    _stepTimer.setSingleShot(true);
    connect(&_stepTimer, &QTimer::timeout, this, &ConnectPageController::stepTimedOut);
    _captureLockTimer.setSingleShot(true);
    connect(&_captureLockTimer, &QTimer::timeout, this, [this] { showLock(QString::fromLatin1(kDefaultLockTitle)); });
    _internetLockTimer.setSingleShot(true);
    connect(&_internetLockTimer, &QTimer::timeout, this, [this] {
        if (_internetLockPending)
            showLock(QString::fromLatin1(kInternetLockTitle));
    });
    setTiming(Timing());
}

ConnectPageController::~ConnectPageController()
{
    if (_busyOverlay)
        _busyOverlay->close();
}

void ConnectPageController::setTiming(const Timing& timing)
{
    _timing = timing;
    _resizeSave = std::make_unique<Debouncer>(timing.resizeDebounceMs);
}

void ConnectPageController::start()
{
    auto& bus = GlobalEventBus::sharedInstance().event();
    _jumpSubscription = bus.subscribe<VXJumpFirmwareEvent>([this](const VXJumpFirmwareEvent& e) { onJumpFirmware(e.path); });
    _preferences.applyLook();
    VXDeviceManager::instance().startScanTimer();
    _stateSubscription = bus.subscribe<VXDeviceStateChangeEvent>(
        [this](const VXDeviceStateChangeEvent& e) { onDeviceState(e.status); });
    _noticeSubscription = bus.subscribe<VXMessageNoticeEvent>(
        [this](const VXMessageNoticeEvent& e) { onNotice(uint32_t(e.address)); });
    _processSubscription = bus.subscribe<VXMessageProcessEvent>([this](const VXMessageProcessEvent& e) { onProcess(e); });
}

void ConnectPageController::onJumpFirmware(const QString& path)
{
    _pendingFirmwarePath = path;
    // Kept by the manager too: the wireless-driver check after the update reads the same file.
    VXDeviceManager::instance().firmwarePath = path;
}

void ConnectPageController::onDeviceState(ConnectionStatus status)
{
    _status.setStatus(status);
    if (status == ConnectionStatus::connecting) {
        if (!_connected) {
            _tabs->setTabIndex(MainPageController::editor);
            setProgress(0.0);
            startProbe();
        }
        _lockQueryTimer.start(_timing.lockQueryDelayMs);
        return;
    }
    if (status != ConnectionStatus::notConnected)
        return;

    if (auto* chain = EffectChainProvider::existing())
        chain->clearCopyData();
    library().setCopyIndex(-1);
    _lockQueryTimer.stop();
    resetHandshake();
    setProgress(0.0);
    library().setPresetList({});
    _connected = false;
    // A lock that was only waiting must not open over the not-connected view.
    _captureLockTimer.stop();
    _internetLockTimer.stop();
    hideLock();
    // The processor went away: every dialog of the window closes.
    _interactions.closeAll();
}

void ConnectPageController::resetHandshake()
{
    _probeTimer.stop();
    _stepTimer.stop();
    _step = Step::none;
    _resends = 0;
    setBusy(false);
    setFailure(std::nullopt);
}

void ConnectPageController::startProbe()
{
    resetHandshake();
    _probeTick = 0;
    _probeTimer.start(_timing.probeIntervalMs);
}

void ConnectPageController::retryHandshake()
{
    if (!handshakeFailed() || _status.status() != ConnectionStatus::connecting)
        return;
    qDebug() << "handshake: trying again";
    startProbe();
}

void ConnectPageController::probeTick()
{
    session().requestBootProbe();
    if (_probeTick >= _timing.probeTicks - 1) {
        _probeTimer.stop();
        setBusy(true);
        enterStep(Step::index);
    }
    ++_probeTick;
}

void ConnectPageController::enterStep(Step step)
{
    _step = step;
    _resends = 0;
    sendStep(step, false);
    _stepTimer.start(_timing.stepTimeoutMs);
}

void ConnectPageController::sendStep(Step step, bool resend)
{
    auto& c = control();
    switch (step) {
    case Step::none: break;
    case Step::index: c.requestCurretIndex(); break;
    // The dispatcher asks for these two itself when the answer before arrives; the page only
    // asks again when that request went unanswered.
    case Step::preset:
        if (resend)
            c.requestCurretPreset(c.curretIndex());
        break;
    case Step::scene:
        if (resend)
            c.requesetCurretScene();
        break;
    case Step::list:
    case Step::listAgain: library().startLoadPresetList(); break;
    case Step::firmware: c.requestFirwareVersion(); break;
    case Step::drum: VXAppModel::current().globalSettings().requestBlock(GlobalDataStruct::Block::drum); break;
    case Step::star: c.requestPersetStar(); break;
    case Step::irNames: VXAppModel::current().userIRs().requestNames(); break;
    case Step::algTimes: c.requestAlgTimes(); break;
    case Step::captures: VXAppModel::current().captures().getToneCatchList(); break;
    }
}

void ConnectPageController::stepTimedOut()
{
    if (_step == Step::none)
        return;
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

void ConnectPageController::onNotice(uint32_t address)
{
    if (address == kProbe) {
        enterUpdateMode();
        return;
    }
    if (address == kCaptureLock || address == kCaptureUnlock || address == kInternetLock || address == kInternetUnlock) {
        onLockNotice(address);
        return;
    }
    if (_connected) {
        // The one step that still acts after the handshake: new user IR names bring new costs.
        if (address == kUserIrNames)
            control().requestAlgTimes();
        return;
    }
    if (_step == Step::none || address != stepAddress(_step))
        return;
    advanceFrom(_step);
}

void ConnectPageController::advanceFrom(Step step)
{
    switch (step) {
    case Step::none: return;
    case Step::index: enterStep(Step::preset); return;
    case Step::preset: enterStep(Step::scene); return;
    case Step::scene: enterStep(Step::list); return;
    case Step::list: enterStep(Step::firmware); return;
    // The dispatcher has stored the version and started loading the catalogue; no waiting for it.
    case Step::firmware: enterStep(Step::drum); return;
    case Step::drum: enterStep(Step::star); return;
    case Step::star: enterStep(Step::irNames); return;
    case Step::irNames: enterStep(Step::algTimes); return;
    case Step::algTimes:
        if (canUseToneCatch())
            enterStep(Step::captures);
        else
            endOfChain();
        return;
    case Step::captures: endOfChain(); return;
    case Step::listAgain:
        // Still empty: the step's timer asks again, and fails after the last resend.
        if (!library().presetList().isEmpty())
            setConnected();
        return;
    }
}

void ConnectPageController::endOfChain()
{
    if (!library().presetList().isEmpty()) {
        setConnected();
        return;
    }
    qWarning("handshake: the patch list is empty at the end; asking for it again");
    enterStep(Step::listAgain);
}

void ConnectPageController::setConnected()
{
    _stepTimer.stop();
    _step = Step::none;
    _connected = true;
    setBusy(false);
    _status.setStatus(ConnectionStatus::connected);
    session().requestDeviceInfo();
}

void ConnectPageController::failHandshake()
{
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
    setFailure(address);
}

void ConnectPageController::enterUpdateMode()
{
    // Only a processor in its update mode answers the probe.
    _probeTimer.stop();
    _stepTimer.stop();
    _step = Step::none;
    setBusy(false);
    setFailure(std::nullopt);
    _status.setStatus(ConnectionStatus::connected_Firmware);
    if (_pendingFirmwarePath.isEmpty())
        return;
    const QString path = _pendingFirmwarePath;
    _pendingFirmwarePath.clear();
    if (auto device = VXDeviceManager::instance().getCurrentDevice())
        device->startUpdateFirmware(path);
}

void ConnectPageController::onProcess(const VXMessageProcessEvent& e)
{
    if (e.phase == 1) {
        if (e.total != 0)
            setProgress(double(e.done) / double(e.total) * 100.0);
    } else if (e.phase != 0) {
        setProgress(0.0);
    }
}

void ConnectPageController::onLockNotice(uint32_t address)
{
    switch (address) {
    case kCaptureLock:
        if (_connected)
            showLock(QString::fromLatin1(kDefaultLockTitle));
        else if (!_captureLockTimer.isActive())
            _captureLockTimer.start(_timing.lockDelayMs);
        return;
    case kCaptureUnlock:
        _captureLockTimer.stop();
        hideLock();
        return;
    case kInternetLock:
        if (_connected) {
            showLock(QString::fromLatin1(kInternetLockTitle));
        } else {
            _internetLockPending = true;
            if (!_internetLockTimer.isActive())
                _internetLockTimer.start(_timing.lockDelayMs);
        }
        return;
    case kInternetUnlock:
        _internetLockPending = false;
        _internetLockTimer.stop();
        hideLock();
        return;
    default: return;
    }
}

void ConnectPageController::showLock(const QString& title)
{
    // One lock at a time: a second lock keeps the first one's text.
    if (_lockShown)
        return;
    _lockShown = true;
    _lockTitle = title;
    if (!lockOverlay())
        _lockOverlay = _interactions.lock(vxTr(title));
    Q_EMIT lockChanged();
}

void ConnectPageController::hideLock()
{
    if (!_lockShown)
        return;
    _lockShown = false;
    // Exactly the lock: what lies above or below it stays.
    if (auto lock = std::move(_lockOverlay))
        lock->close();
    Q_EMIT lockChanged();
}

void ConnectPageController::setBusy(bool busy)
{
    if (busy == _busy)
        return;
    _busy = busy;
    if (busy && !busyOverlay()) {
        _busyOverlay = _interactions.busy();
    } else if (!busy) {
        // Exactly the busy overlay: a lock or another dialog above it stays.
        if (auto overlay = std::move(_busyOverlay))
            overlay->close();
    }
    Q_EMIT busyChanged(busy);
}

void ConnectPageController::setProgress(double progress)
{
    if (progress == _progress)
        return;
    _progress = progress;
    Q_EMIT progressChanged(progress);
}

void ConnectPageController::setFailure(std::optional<uint32_t> address)
{
    if (address == _failedAddress)
        return;
    _failedAddress = address;
    Q_EMIT handshakeFailedChanged();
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
