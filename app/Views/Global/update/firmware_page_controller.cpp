/*
 * Brings a firmware file from the server, the file picker or a typed path to one last step,
 * jump(), which hands the path to the session and starts the restart timer. The file's contents
 * are checked before jump() on each of these roads. Browsing and jumping share one overlay, _busy,
 * which closeBusy() takes down. After a jump the wait ends when the processor goes away, when a
 * source 2 report arrives with a phase other than 1, or when the timer runs out. Changes in the
 * record and the device are passed on as changed(), so a view can read the getters again.
 */
#include "Views/Global/update/firmware_page_controller.h"

#include "main/platform/browser.h"
#include "main/vx_interactions.h"
#include "model/GlobalDataStruct.h"
#include "model/VXConnectedDevice.h"
#include "model/VXDeviceSession.h"
#include "res/VXLocalizations.h"
#include "utils/vx_private_temp.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

// These texts reach vxTr() exactly as written, trailing spaces included, so editing a character
// here also changes what vxTr() is given.
const char* kExtensionText = "Please check the file you want to update and try again. ";
const char* kModelText = "The firmware file is not compatible with your device. ";
const char* kPathText = "Please check the file path you want to update and try again. ";
const char* kDamagedText = "The firmware file is damaged. Please check the file and try again.";
const char* kNoRestartText = "The device did not restart in its update mode. Please try again.";

} // namespace

// Both _s and _flow keep the references in services, so the objects behind them must outlive this
// controller.
FirmwarePageController::FirmwarePageController(const Services& services, QObject* parent)
    : QObject(parent), _s(services), _flow(services.updates, services.interactions, services.browser)
{
    // One timeout per jump: a repeating timer would show the "did not restart" tip again and
    // again.
    _restartTimer.setSingleShot(true);
    connect(&_restartTimer, &QTimer::timeout, this, &FirmwarePageController::onRestartTimeout);
    connect(&_s.record, &GlobalDataStruct::firmwareVersionChanged, this, &FirmwarePageController::changed);
    connect(&_s.record, &GlobalDataStruct::updateFlagsChanged, this, &FirmwarePageController::changed);
    connect(&_s.device, &VXConnectedDevice::changed, this, &FirmwarePageController::changed);
    connect(&_s.session, &VXDeviceSession::updateProgressReported, this, &FirmwarePageController::onProgress);
    // The processor went away to restart: the connection page closes every dialog, ours with them.
    connect(&_s.session, &VXDeviceSession::processorGone, this, [this] {
        // Without this stop, onRestartTimeout() would later report a failure for a processor that
        // did go away.
        _restartTimer.stop();
        closeBusy();
    });
}

FirmwarePageController::~FirmwarePageController()
{
    closeBusy();
    // The picker's callback captures this, so the picker must not stay open after the controller
    // is gone.
    if (_picker)
        _picker->close();
}

QString FirmwarePageController::currentVersionText() const
{
    return vxTr(QStringLiteral("Current firmware version: ")) + _s.record.firwareVersion();
}

bool FirmwarePageController::hasNewFirmware() const { return _s.record.hasNewFirmware(); }

QString FirmwarePageController::pickedVersionText() const
{
    return vxTr(QStringLiteral("Firmware Version: ")) + _pickedVersion;
}

QString FirmwarePageController::instructionPicture(VXDeviceModel model)
{
    switch (model) {
    case VXDeviceModel::qx640: return QStringLiteral("assets/image/global/global_settings_img_firmware_update_note_640.png");
    case VXDeviceModel::qx510: return QStringLiteral("assets/image/global/global_settings_img_firmware_update_note_510.png");
    // Any other model, none included, gets the general picture, whereas stepTwoText() gives an
    // empty text for none.
    default: return QStringLiteral("assets/image/global/global_settings_img_firmware_update_note.png");
    }
}

QString FirmwarePageController::stepTwoText(VXDeviceModel model)
{
    // There is no default case, so a model without a case of its own ends at the empty text below.
    switch (model) {
    case VXDeviceModel::qx720:
        return QStringLiteral("2, Press and hold the \"MODE\" , 6, 7 footswitches together, then power on.");
    case VXDeviceModel::qx640:
        return QStringLiteral("2, Press and hold the 3, 4 footswitches along with the MENU/VALUE knob, then power on.");
    case VXDeviceModel::qx510:
        return QStringLiteral("2, Press and hold the middle and the right footswitches along with the MENU/VALUE knob, "
                              "then power on.");
    case VXDeviceModel::none: break;
    }
    return {};
}

QString FirmwarePageController::instructionPicture() const { return instructionPicture(_s.device.model()); }
QString FirmwarePageController::stepTwoText() const { return stepTwoText(_s.device.model()); }

void FirmwarePageController::checkUpdate()
{
    // A unique file of the editor's private folder, kept until the editor ends: the wireless-driver
    // check after the update reads the same file.
    const QString path = vxPrivateTempFile(QStringLiteral("firmware-XXXXXX.bin"));
    // Without a file to write to, the user gets the download-failed tip at once and no check is
    // started.
    if (path.isEmpty()) {
        tip(VXUpdateFlow::downloadFailedText());
        return;
    }
    VXUpdateFlow::Request request;
    request.kind = VXUpdateFlow::Kind::firmware;
    // The address follows the model connected now; onDownloaded() checks the file against the
    // model connected when the download ends.
    request.fileUrl = _s.updates.bases().file(vxFirmwareDownloadPath(_s.device.model()));
    request.savePath = path;
    request.maxBytes = VXFirmwareFile::kMaxFileBytes;
    request.onDownloaded = [this](const QString& file, const VXUpdateFindings&) { onDownloaded(file); };
    if (!_flow.run(std::move(request)))
        QFile::remove(path);
}

void FirmwarePageController::onDownloaded(const QString& path)
{
    // The server's file is outside input like any other: the same checks as a picked file.
    switch (VXFirmwareFile::checkFile(path, _s.device.model())) {
    // Only a file for another model has its own text here. Unreadable and damaged share one,
    // because the user chose no path that could be corrected; updateNow() tells them apart.
    case VXFirmwareFile::Verdict::ok: break;
    case VXFirmwareFile::Verdict::otherModel:
        QFile::remove(path);
        tip(vxTr(QString::fromLatin1(kModelText)));
        return;
    default:
        QFile::remove(path);
        tip(vxTr(QString::fromLatin1(kDamagedText)));
        return;
    }
    VXConfirmation offer;
    offer.title = vxTr(QStringLiteral("Download complete."));
    offer.text = vxTr(QStringLiteral("Download complete, do you want to update the firmware now? "));
    // The path is captured by value, because the confirmation can be answered after onDownloaded()
    // has returned.
    offer.onConfirm = [this, path] { jump(path); };
    _s.interactions.confirm(std::move(offer));
}

void FirmwarePageController::browse()
{
    // One picker at a time: a second one would overwrite _picker and _busy while the first is
    // still open.
    if (_picker && _picker->isOpen())
        return;
    _busy = _s.interactions.busy();
    VXFilePick pick;
    pick.mode = VXFilePick::Mode::files;
    pick.title = vxTr(QStringLiteral("Firmware Update"));
    pick.onPicked = [this](const QStringList& paths) {
        _picker.reset();
        // Closed before the tests below, so a cancelled or refused pick also takes the overlay
        // down.
        closeBusy();
        if (paths.isEmpty())
            return; // cancelled: nothing changes
        // section() with -1 takes the text after the last dot: "a.b.bin" gives "bin". A file named
        // just "bin" gives "bin" too, which is why the name must also contain a dot.
        const QString path = paths.first();
        // Exactly "bin", as the file names it: "update.BIN" is refused.
        if (QFileInfo(path).fileName().section(QLatin1Char('.'), -1) != QLatin1String("bin")
            || !QFileInfo(path).fileName().contains(QLatin1Char('.'))) {
            toast(vxTr(QString::fromLatin1(kExtensionText)));
            return;
        }
        // Only reading and the model are tested here; the full verdict of checkFile() waits for
        // updateNow(). A refused file leaves the earlier path and version as they were.
        const auto bytes = VXFirmwareFile::read(path);
        if (!bytes || !VXFirmwareFile::isForModel(*bytes, _s.device.model())) {
            toast(vxTr(QString::fromLatin1(kModelText)));
            return;
        }
        // Path and version are both set before changed(), so a listener sees the two of the same
        // file.
        _path = path;
        _pickedVersion = VXFirmwareFile::versionText(*bytes);
        Q_EMIT changed();
    };
    _picker = _s.interactions.pick(std::move(pick));
}

void FirmwarePageController::setPathText(const QString& text)
{
    // Unchanged text emits nothing, which ends the circle if a view writes the path back into its
    // field on changed().
    if (text == _path)
        return;
    _path = text;
    Q_EMIT changed();
}

void FirmwarePageController::updateNow()
{
    // isFile() is false for a missing path and for a folder, so both get the path text.
    if (_path.isEmpty() || !QFileInfo(_path).isFile()) {
        tip(vxTr(QString::fromLatin1(kPathText)));
        return;
    }
    // A typed path is not tested for its extension, only for what it holds.
    switch (VXFirmwareFile::checkFile(_path, _s.device.model())) {
    // The check runs at each press, even after browse(), since the file may have changed on disk
    // or another path been typed. An unreadable file gets the same text as a missing one.
    case VXFirmwareFile::Verdict::ok: jump(_path); return;
    case VXFirmwareFile::Verdict::otherModel: tip(vxTr(QString::fromLatin1(kModelText))); return;
    case VXFirmwareFile::Verdict::unreadable: tip(vxTr(QString::fromLatin1(kPathText))); return;
    case VXFirmwareFile::Verdict::damaged: tip(vxTr(QString::fromLatin1(kDamagedText))); return;
    }
}

void FirmwarePageController::jump(const QString& path)
{
    // Putting a new overlay into _busy would not call close() on an old one, so that is done
    // first.
    closeBusy();
    _busy = _s.interactions.busy();
    // A false result means that no restart is coming: the overlay goes and the timer is not
    // started.
    if (!_s.session.jumpToUpdateMode(path)) {
        closeBusy();
        tip(vxTr(QStringLiteral("No Device Connected")));
        return;
    }
    // Starting an already active timer begins the full limit anew, 20000 ms unless
    // setRestartLimitMs() changed it.
    _restartTimer.start(_restartLimitMs);
}

void FirmwarePageController::onRestartTimeout()
{
    // A single-shot timer is inactive by the time it fires, so waitingForRestart() is already
    // false here.
    closeBusy();
    tip(vxTr(QString::fromLatin1(kNoRestartText)));
}

void FirmwarePageController::onProgress(int source, int phase, int done, int total)
{
    // The firmware's own sections only; the wireless driver has its own dialog.
    if (source != 2)
        return;
    if (phase == 1) {
        // With done 3 and total 12 this gives 25.0; the casts keep integer division from making it
        // 0. A total of 0 leaves the last percentage in place.
        if (total != 0)
            _progress = double(done) / double(total) * 100.0;
        return;
    }
    // Any phase other than 1 ends the wait: the percentage returns to 0, and the timer must stop
    // or its tip would still follow.
    _progress = 0.0;
    _restartTimer.stop();
    closeBusy();
}

void FirmwarePageController::openSupportPage()
{
    // An invalid address is not handed to the browser, and either failure is only logged.
    const QUrl page = _s.updates.bases().firmwareSupportPage();
    if (!page.isValid() || !_s.browser.open(page))
        qDebug().noquote() << QStringLiteral("the firmware support page could not be opened");
}

void FirmwarePageController::closeBusy()
{
    // Moving the pointer out empties _busy before close() runs, so a call that comes back here
    // from close() finds nothing to do. With no overlay this does nothing.
    if (auto busy = std::move(_busy))
        busy->close();
}

void FirmwarePageController::tip(const QString& text)
{
    VXConfirmation tip;
    tip.title = vxTr(QStringLiteral("Firmware Update"));
    tip.text = text;
    tip.cancellable = false;
    _s.interactions.confirm(std::move(tip));
}

// The refusals in browse() are toasts; the other messages to the user go through tip() as a
// confirmation.
void FirmwarePageController::toast(const QString& text) { _s.interactions.toast(text, VXToastKind::error); }
