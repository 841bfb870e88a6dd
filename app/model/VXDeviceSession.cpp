/*
 * Turns the processor's raw replies into signals, and passes acknowledgements and overload reports
 * to the event bus as well. Requests leave through the outbox and return at once; their answers
 * arrive later through the router in onMessage. The link's firmwarePath ties the wireless-driver
 * steps together: a started firmware update sets it, a device-information reply leads to a check
 * that reads it, and the prompt's transfer uses it and clears it. The check also needs the two
 * records which that reply stores on the current device.
 */
#include "model/VXDeviceSession.h"

#include "model/VXBaseDefine.h"
#include "model/VXCmdCodeAddr.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"
#include "usb_tools/VXDeviceManager.h"
#include "usb_tools/VXOutbox.h"
#include "usb_tools/VXReplyRouter.h"

#include <QDebug>
#include <QFileInfo>
#include <QTimer>

using Addr = VXCmdCodeAddr;

// The outbox, link and bus are kept as references and must outlive the session. The router is used
// only here, to register one handler for the addresses below, so a new address needs both a
// registration here and a case in onMessage.
VXDeviceSession::VXDeviceSession(VXOutbox& outbox, VXReplyRouter& router, VXDeviceManager& link, EventBus& bus,
                                 QObject* parent)
    : QObject(parent), _outbox(outbox), _link(link), _bus(bus)
{
    const auto handler = [this](uint32_t address, const VXByteList& data) { onMessage(address, data); };
    // The boot-loader's own addresses: only a processor in update mode answers them.
    router.ownRange(Addr::VX_CMD_CODE_ADDR_BOOT_PROBE, Addr::VX_CMD_CODE_ADDR_BOOT_PROBE, this, handler);
    router.own(Addr::VX_CMD_CODE_ADDR_BOOT, this, handler);
    router.own(Addr::VX_CMD_CODE_ADDR_BOOT_JUMP, this, handler);
    connect(&router, &VXReplyRouter::deviceGone, this, &VXDeviceSession::processorGone);
    router.ownRange(Addr::VX_CMD_CODE_ADDR_LEVEL_REPORT, Addr::VX_DYNAMIC_DATA_SINGLE_OVERLOAD, this, handler);
    router.own(Addr::VX_CMD_CODE_ADDR_FACTORY_RESET, this, handler);
    router.own(0x5000008, this, handler);
    router.ownRange(Addr::VX_CMD_CODE_ADDR_WIRELESS_INFO, Addr::VX_CMD_CODE_ADDR_SCREEN_LOCK_STATE, this, handler);
    router.own(Addr::VX_CMD_CODE_ADDR_OPERATION_RESULT, this, handler);
    // The link keeps the transfer's progress; the screens hear it from here, never from the link.
    const auto progress = [this] { announceTransferProgress(); };
    connect(&_link, &VXDeviceManager::progressChanged, this, progress);
    connect(&_link, &VXDeviceManager::progressTextChanged, this, progress);
    connect(&_link, &VXDeviceManager::wirelessDriverTransferEnded, this,
            &VXDeviceSession::wirelessDriverTransferEnded);
    _processSubscription = bus.subscribe<VXMessageProcessEvent>([this](const VXMessageProcessEvent& e) {
        // Reports from other sources stop here; these two pass on unchanged, and it is left to the
        // listener to tell them apart by source.
        if (e.source == 1 || e.source == 2)
            Q_EMIT updateProgressReported(e.source, e.phase, e.done, e.total);
    });
}

VXDeviceSession::~VXDeviceSession() = default;

void VXDeviceSession::requestBootProbe() { _outbox.request(Addr::VX_CMD_CODE_ADDR_BOOT_PROBE); }
void VXDeviceSession::requestScreenLockState() { _outbox.request(Addr::VX_CMD_CODE_ADDR_SCREEN_LOCK_STATE); }
void VXDeviceSession::requestDeviceInfo() { _outbox.request(Addr::VX_CMD_CODE_ADDR_DEVICE_INFO); }

bool VXDeviceSession::factoryReset(int kind)
{
    const uint32_t address = Addr::VX_CMD_CODE_ADDR_FACTORY_RESET;
    VXPayloadMap payload;
    // The value is keyed by the address written as decimal text. The result only says whether the
    // message left; the processor's own answer comes later through onMessage.
    payload.insert(QString::number(address), VXMapDataEle(4, QStringLiteral("int"), int64_t(kind)));
    return _outbox.write(address, payload);
}

bool VXDeviceSession::requestSystemLog() { return _outbox.request(Addr::VX_CMD_CODE_ADDR_SYSTEM_LOG); }

void VXDeviceSession::onMessage(uint32_t address, const VXByteList& data)
{
    const VXByteSpan d(data);
    switch (address) {
    case Addr::VX_CMD_CODE_ADDR_OPERATION_RESULT:
        // The signal goes first, so directly connected listeners have handled the acknowledgement
        // before the bus event is fired with the same payload.
        Q_EMIT operationResult(data);
        _bus.fire(VXOperateEvent(data, Addr::VX_CMD_CODE_ADDR_OPERATION_RESULT));
        return;
    case Addr::VX_CMD_CODE_ADDR_BOOT_PROBE:
        Q_EMIT bootProbeAnswered();
        return;
    case Addr::VX_CMD_CODE_ADDR_LOCK_CAPTURE:
        Q_EMIT lockChanged(Lock::capture, true);
        return;
    case Addr::VX_CMD_CODE_ADDR_UNLOCK:
        Q_EMIT lockChanged(Lock::capture, false);
        return;
    case Addr::VX_CMD_CODE_ADDR_LOCK_INTERNET:
        Q_EMIT lockChanged(Lock::internet, true);
        return;
    case Addr::VX_CMD_CODE_ADDR_UNLOCK_INTERNET:
        Q_EMIT lockChanged(Lock::internet, false);
        return;
    case Addr::VX_CMD_CODE_ADDR_SCREEN_LOCK_STATE:
        Q_EMIT screenLockStateAnswered(data);
        return;
    case Addr::VX_CMD_CODE_ADDR_FACTORY_RESET:
        Q_EMIT factoryResetAnswered(data);
        return;
    case Addr::VX_CMD_CODE_ADDR_SYSTEM_LOG:
        Q_EMIT systemLogAnswered(data);
        return;
    case Addr::VX_DYNAMIC_DATA_SINGLE_OVERLOAD: {
        // The value is read from four bytes, so a shorter report is dropped before the read and
        // neither the signal nor the bus event goes out.
        if (d.size() < 4)
            return;
        const int64_t value = CoverCharListToInt(d, 4);
        Q_EMIT overloadReported(value);
        VXMessageNoticeEvent overload(Addr::VX_DYNAMIC_DATA_SINGLE_OVERLOAD);
        overload.value = value;
        _bus.fire(std::move(overload));
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_DEVICE_INFO: {
        const auto device = _link.getCurrentDevice();
        // Without a current device there is nowhere to keep the records, and another length cannot
        // be split into two groups of four; either way the old records stay and no check is
        // scheduled.
        if (!device || d.size() != 8)
            return;
        // The first four bytes are the boot record and the last four the application record: 1 2 3
        // 4 5 6 7 8 becomes {1, 2, 3, 4} and {5, 6, 7, 8}.
        device->bootRecord = std::vector<int>(d.begin(), d.begin() + 4);
        device->applicationRecord = std::vector<int>(d.begin() + 4, d.end());
        // The file test may take a moment; the notice of this message does not wait for it.
        QTimer::singleShot(0, this, [this] { checkWirelessDriver(); });
        return;
    }
    default:
        // Level reports, status flags and the boot-loader's other answers carry nothing the
        // editor shows.
        return;
    }
}

void VXDeviceSession::checkWirelessDriver()
{
    // The device is fetched again because this runs from the event loop, after the reply was
    // handled, and it may have gone by then.
    const auto device = _link.getCurrentDevice();
    const QString path = _link.firmwarePath;
    // The order matters: the device and the path are tested before the file is looked up, and
    // checkCanUpdateBoot is called only with a device and an existing file.
    if (device && !path.isEmpty() && QFileInfo(path).isFile()
        && device->checkCanUpdateBoot(path, device->bootRecord, device->applicationRecord)) {
        Q_EMIT wirelessDriverUpdateNeeded();
        return;
    }
    qDebug().noquote() << QStringLiteral("wireless driver: no update needed");
}

void VXDeviceSession::announceTransferProgress()
{
    // One report of the link changes the value and the text: it is announced once.
    const double value = _link.progress();
    const QString text = _link.progressText();
    if (value == _shownProgress && text == _shownProgressText)
        return;
    // The pair is remembered before the signal, so a listener that leads back here finds it
    // already announced and causes no second emission.
    _shownProgress = value;
    _shownProgressText = text;
    Q_EMIT wirelessDriverProgress(value, text);
}

int VXDeviceSession::startUpdateBootFromPrompt()
{
    const QString path = _link.firmwarePath;
    int result = -1;
    if (const auto device = _link.getCurrentDevice())
        result = device->startUpdateBootload(path);
    // The path is cleared whatever the result, even when the transfer was refused or no device was
    // there. It was copied above, so the call still had it.
    _link.firmwarePath = QString();
    return result;
}

bool VXDeviceSession::jumpToUpdateMode(const QString& firmwarePath)
{
    if (!_outbox.write(Addr::VX_CMD_CODE_ADDR_ENTER_UPDATE_MODE, VXPayloadMap()))
        return false;
    VXJumpFirmwareEvent jump;
    jump.path = firmwarePath;
    // Fired only after the write succeeded. The path travels in the event and is not put in the
    // link's firmwarePath, which startFirmwareUpdate sets later, once the update has really
    // started.
    _bus.fire(std::move(jump));
    return true;
}

int VXDeviceSession::startFirmwareUpdate(const QString& firmwarePath)
{
    const auto device = _link.getCurrentDevice();
    if (!device)
        return -1;
    const int result = device->startUpdateFirmware(firmwarePath);
    // A refused start leaves the path of an earlier update in place.
    if (result == 0)
        _link.firmwarePath = firmwarePath; // the wireless-driver check after the update reads it
    return result;
}
