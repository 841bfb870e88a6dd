#include "model/VXModelOperate.h"

#include "model/VXBaseDefine.h"
#include "model/VXCaptureList.h"
#include "model/VXCmdCodeAddr.h"
#include "model/VXConnectedDevice.h"
#include "model/VXDeviceSession.h"
#include "model/VXModelManager/VXPresetFile.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXUserIRList.h"

#include <QDebug>

#include <algorithm>

namespace {

constexpr uint32_t kStyleAcknowledged = VXCmdCodeAddr::VX_CMD_CODE_ADDR_PRESET_INFO;

bool isUserIrCommand(uint32_t address) { return address >= 0x4000000 && address <= 0x4000002; }

VXByteList withAddress(uint32_t address, const VXByteList& payload)
{
    VXByteList out = coverIntToList4(int64_t(address));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

} // namespace

VXModelOperate::VXModelOperate(QList<int> indices, uint32_t command, VXOperateServices services, QObject* parent)
    : QObject(parent), _indices(std::move(indices)), _command(command), _services(services)
{
    _timer.setSingleShot(true);
    _timer.setTimerType(Qt::PreciseTimer); // resends and time-outs are counted against the clock
    connect(&_timer, &QTimer::timeout, this, &VXModelOperate::onTimeout);
    connect(&_services.session, &VXDeviceSession::operationResult, this,
            [this](const VXByteList& data) { checkTask(data); });
    // A user IR rename is answered under its own address, [result][item]: the same acknowledgement.
    connect(&_services.userIRs, &VXUserIRList::renameAnswered, this,
            [this](const VXByteList& data) { checkTask(withAddress(kRenameUserIr, data)); });
    // Nothing will answer once the processor is gone: the operation ends at once instead of
    // resending into nowhere.
    connect(&_services.device, &VXConnectedDevice::changed, this, [this] {
        if (_services.device.model() == VXDeviceModel::none && isRunning())
            finish(timedOut);
    });
}

VXModelOperate::~VXModelOperate() = default;

void VXModelOperate::stop()
{
    if (isRunning())
        finish(stopped);
}

void VXModelOperate::startOperate()
{
    if (_started || _status != running)
        return;
    _started = true;
    _position = 0;
    if (_indices.isEmpty()) {
        finish(done);
        return;
    }
    goNext();
}

void VXModelOperate::goNext()
{
    if (sendCurrent())
        armTimer();
}

bool VXModelOperate::sendCurrent()
{
    const int item = _indices.value(_position);
    _allowanceMs = 0;
    switch (_command) {
    case kImportPatchFiles: {
        const VXPresetImportResult result =
            VXPresetFile::importPreset(_paths.value(_position), item, _services.presetLinks);
        using Code = VXPresetImportResult::Code;
        // A file that is no patch (or a slot that is no patch) will not become one by resending;
        // a message that did not leave is sent again by the time-out like an unanswered one.
        if (!result.ok() && result.code != Code::noDevice && result.code != Code::notSent) {
            finish(fileRefused);
            return false;
        }
        _allowanceMs = transferAllowanceMs(result.streamBytes, _services.device.model());
        return true;
    }
    case kBindStyle:
        _services.library.patchBindStyle(_style, item);
        return true;
    case kDeleteUserIr:
        _services.userIRs.remove(item);
        return true;
    case kRenameUserIr:
        _services.userIRs.rename(item, _names.value(item));
        return true;
    case kClearPatch:
        _services.library.deletePreset(item);
        return true;
    case kDeleteCapture:
        _services.captures.deleteToneCatch(item);
        return true;
    default:
        // An operation of no known kind sends nothing; its time-out ends it.
        return true;
    }
}

int VXModelOperate::expectedItem() const
{
    const int item = _indices.value(_position);
    return isUserIrCommand(_command) ? VXCmdCodeAddr::userIrToWire(item) : item;
}

void VXModelOperate::checkTask(const VXByteList& ack)
{
    if (!isRunning() || _done >= _indices.size())
        return;
    // Shorter than [address][result]: nothing to go by.
    if (ack.size() < 8)
        return;
    const VXByteSpan d(ack);
    const auto address = uint32_t(CoverCharListToInt(d, 4));
    if (address != _command && !(address == kStyleAcknowledged && _command == kBindStyle))
        return;
    if (CoverCharListToInt(d.subspan(4), 4) != 1)
        return;
    const bool withItem = ack.size() >= 12;
    // Only the capture delete is acknowledged without its item; any other short answer could be
    // another item's and would count this one as written unconfirmed.
    if (!withItem && _command != kDeleteCapture)
        return;
    if (withItem && CoverCharListToInt(d.subspan(8), 4) != expectedItem())
        return;

    if (_command == kClearPatch && withItem)
        _services.library.setRowTexts(_indices.value(_position), QStringLiteral("Empty"), QString(), QString(),
                                      QString());
    ++_done;
    ++_position;
    _retries = 0;
    _timer.stop();
    if (_done >= _indices.size()) {
        finish(done);
        return;
    }
    Q_EMIT stepped(_done);
    if (isRunning())
        goNext();
}

int VXModelOperate::transferAllowanceMs(int bytes, VXDeviceModel model)
{
    constexpr int kPacketHead = 8, kFrameBytes = 183;
    const int frames = (std::max(0, bytes) + kPacketHead + kFrameBytes - 1) / kFrameBytes;
    // Each frame leaves on its own tick and the packet is retired on the tick after the last.
    return (frames + 1) * (model == VXDeviceModel::qx510 ? 60 : 33);
}

void VXModelOperate::armTimer() { _timer.start(_timing.itemTimeoutMs + _allowanceMs); }

void VXModelOperate::onTimeout()
{
    if (!isRunning())
        return;
    if (_retries < _timing.maxResends) {
        ++_retries;
        qDebug().noquote() << QStringLiteral("operation 0x%1: item %2 unanswered, sent again (%3)")
                                  .arg(_command, 0, 16)
                                  .arg(_indices.value(_position))
                                  .arg(_retries);
        goNext();
        return;
    }
    finish(timedOut);
}

void VXModelOperate::finish(int status)
{
    _timer.stop();
    _status = status;
    Q_EMIT ended(status);
}
