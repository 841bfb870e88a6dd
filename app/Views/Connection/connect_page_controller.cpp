/*
 * Sits between the connection and session services on one side and the page on the other. Some
 * service signals pass straight on; busy and lock changes first go through a slot that opens or
 * closes the overlay and then emits the controller's own signal, so the view hears of a change
 * when the overlay already matches it. The dialog handles are the shared state, and the accessors
 * count a handle only while its dialog is open. A firmware pick runs from pickFirmware() to
 * onFirmwarePicked(), with _picking set in between, and losing the processor resets it.
 */
#include "Views/Connection/connect_page_controller.h"

#include "main/main_page_controller.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXDeviceSession.h"
#include "model/VXFirmwareFile.h"
#include "res/VXLocalizations.h"
#include "utils/fuc_ext.h"

#include <QFileInfo>

// The four references are kept but not owned, so they must outlive this object. The tab controller
// is a Qt child and is deleted with it.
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
        // The accessor gives null once the dialog is closed, so a late report changes nothing.
        if (const VXProgressRef progress = wirelessDriverProgress()) {
            progress->setValue(value);
            progress->setStatus(text);
        }
    });
    // Only the dialog goes here. _driverTransferRunning stays set, so that a failure reported
    // afterwards through onUpdateProgress() still brings its toast.
    connect(&_session, &VXDeviceSession::wirelessDriverTransferEnded, this, [this] {
        if (auto progress = std::move(_driverProgress))
            progress->close();
    });
    connect(&_session, &VXDeviceSession::updateProgressReported, this,
            [this](int source, int phase, int, int) { onUpdateProgress(source, phase); });
    connect(&_connection, &VXConnectionHandshake::firmwareUpdateFailed, this, [this](int) {
        firmwareTip(vxTr(QStringLiteral("The firmware update failed. Please check the file and try again.")));
    });
    // canPickFirmware() depends on the progress and the pending file, so both signals also
    // announce a possible change of the button. These connections come after the plain relays
    // above, so the view gets the new status or progress first.
    connect(&_connection, &VXConnectionHandshake::statusChanged, this, &ConnectPageController::firmwarePickChanged);
    connect(&_connection, &VXConnectionHandshake::progressChanged, this, &ConnectPageController::firmwarePickChanged);
    // This also creates _resizeSave, which onWindowResize() uses without a null check, so it must
    // happen in the constructor.
    setTiming(Timing());
    // A page made while the handshake runs shows its overlays at once.
    if (_connection.busy())
        onBusyChanged(true);
    if (_connection.lockShown())
        onLockChanged(true);
}

ConnectPageController::~ConnectPageController()
{
    for (const VXInteractionRef& open : {_busyOverlay, _pickBusy, _picker})
        if (open)
            open->close();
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
    // The prompt is answered, so its handle is dropped; from the next line on the progress dialog
    // is what stops a second question.
    _driverPrompt.reset();
    // The dialog opens before the transfer is started, so a report that arrives during the call
    // already finds it.
    _driverProgress = _interactions.progress(vxTr(QStringLiteral("Wireless driver Updating")));
    // -4: the library took the file; anything else means no progress will ever come, and the
    // dialog (which the user cannot close) must not stay.
    const int result = _session.startUpdateBootFromPrompt();
    // The success code differs from startFirmwareUpdate(), where 0 means started: here a 0 falls
    // through to the failure toast.
    if (result == -4) {
        _driverTransferRunning = true;
        return;
    }
    if (auto progress = std::move(_driverProgress))
        progress->close();
    _interactions.toast(vxTr(QStringLiteral("The wireless driver update failed.")), VXToastKind::error);
}

// Ends the driver transfer. Only source 1 counts, and only while a transfer runs; phase 1 leaves
// the dialog up and any other phase closes it. So (1, 1) does nothing, (1, 0) closes silently, (1,
// -1) closes and shows the error, and (0, -1) is ignored.
void ConnectPageController::onUpdateProgress(int source, int phase)
{
    if (source != 1 || !_driverTransferRunning || phase == 1)
        return;
    // Cleared first, so a second end report cannot show the toast again.
    _driverTransferRunning = false;
    if (auto progress = std::move(_driverProgress))
        progress->close();
    if (phase == -1)
        _interactions.toast(vxTr(QStringLiteral("The wireless driver update failed.")), VXToastKind::error);
}

void ConnectPageController::pickFirmware()
{
    if (!canPickFirmware())
        return;
    // Set and announced before the picker opens: canPickFirmware() turns false, the button hides
    // and a second click returns at the guard above.
    _picking = true;
    Q_EMIT firmwarePickChanged();
    _pickBusy = _interactions.busy();
    VXFilePick pick;
    pick.mode = VXFilePick::Mode::files;
    pick.title = vxTr(QStringLiteral("Firmware Update"));
    pick.onPicked = [this](const QStringList& paths) { onFirmwarePicked(paths); };
    _picker = _interactions.pick(std::move(pick));
}

void ConnectPageController::onFirmwarePicked(const QStringList& paths)
{
    // An empty list is a valid result: the picking state is undone and no message appears.
    _picker.reset();
    if (auto busy = std::move(_pickBusy))
        busy->close();
    _picking = false;
    if (!paths.isEmpty()) {
        const QString path = paths.first();
        const QString name = QFileInfo(path).fileName();
        // The last dot decides: "fw.v2.bin" has it at 5 and leaves "bin", while a file named just
        // "bin" has none, gives -1 and is refused.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // Exactly "bin": "update.BIN" is refused.
        if (dot < 0 || name.mid(dot + 1) != QLatin1String("bin")) {
            _interactions.toast(vxTr(QStringLiteral("Please check the file you want to update and try again. ")),
                                VXToastKind::error);
        } else if (VXFirmwareFile::checkFile(path, deviceModel()) != VXFirmwareFile::Verdict::ok) {
            _interactions.toast(vxTr(QStringLiteral("The firmware file is not compatible with your device. ")),
                                VXToastKind::error);
        } else if (const int result = _session.startFirmwareUpdate(path); result != 0) {
            // This covers a start that is refused at once; a failure during the update comes
            // through firmwareUpdateFailed and shows the same text.
            firmwareTip(vxTr(QStringLiteral("The firmware update failed. Please check the file and try again.")));
        }
    }
    // Sent after every outcome, so the button comes back when the pick was cancelled or the file
    // refused.
    Q_EMIT firmwarePickChanged();
}

void ConnectPageController::firmwareTip(const QString& text)
{
    VXConfirmation tip;
    tip.title = vxTr(QStringLiteral("Firmware Update"));
    tip.text = text;
    tip.cancellable = false;
    _interactions.confirm(std::move(tip));
}

void ConnectPageController::setTiming(const Timing& timing)
{
    _timing = timing;
    _connection.setTiming(timing);
    // The debouncer gets its delay when it is made, so a new delay needs a new one.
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
    // A repeated true keeps the overlay that is already open instead of stacking a second one.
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
    // The processor went away: every dialog of the window closes, a firmware picker with them.
    _interactions.closeAll();
    // The dialogs are closed already, so these handles are only dropped. _picking must be cleared
    // by hand: if it stayed true, the update button would remain hidden for the next processor.
    _picker.reset();
    _pickBusy.reset();
    _picking = false;
    _driverTransferRunning = false;
    Q_EMIT processorGone();
}

void ConnectPageController::onWindowResize()
{
    // The size is read when the wait ends, not at the event, so a drag with many resize events
    // saves its final size.
    _resizeSave->call([this] { saveWindowSize(); });
}

void ConnectPageController::saveWindowSize()
{
    if (_readWindowSize)
        _preferences.saveWindowSize(_readWindowSize());
}
