/*
 * Runs the link to the processor. A timer tick either checks the connected device or scans for the
 * known port names, and a name found in both directions is opened as the single entry of the
 * device list. Outgoing payloads are encoded, handed to the library and recorded as tasks;
 * incoming buffers are copied, freed, given to the message sink and then announced on the bus.
 * Transfer reports go out on the same bus and return through the manager's own subscription, which
 * turns them into progress signals.
 */
#include "usb_tools/VXDeviceManager.h"

#include "model/VXAppModel.h"
#include "model/VXConnectedDevice.h"
#include "model/VXFirmwareFile.h"
#include "thirdTools/EventBus/vx_events.h"
#include "usb_tools/VXDeviceMessageSink.h"
#include "usb_tools/device_manager.h"

#include <QDateTime>
#include <QPointer>
#include <QDebug>

#include <cstdlib>
#include <cstring>

namespace {

// The library's compression tools write at most this many bytes.
constexpr size_t kToolOutputBytes = 50000;

void fireState(EventBus& bus, ConnectionStatus status)
{
    VXDeviceStateChangeEvent event;
    event.status = status;
    bus.fire(std::move(event));
}

VXByteList runTool(const VXByteList& data, int (*tool)(uint8_t*, int, uint8_t*))
{
    // Zero-filled buffers of fixed size; the library never writes past kToolOutputBytes.
    std::vector<uint8_t> input(data.begin(), data.end());
    std::vector<uint8_t> output(kToolOutputBytes, 0);
    // data() of an empty vector may be null; the padding byte gives the tool a real pointer, while
    // the length passed on stays 0.
    if (input.empty())
        input.push_back(0);
    const int n = tool(input.data(), static_cast<int>(data.size()), output.data());
    // The return value is taken as the output length: 120 keeps the first 120 bytes, while 0, a
    // negative code or more than 50000 gives an empty list. Callers therefore cannot tell a
    // failure from an empty result.
    if (n <= 0 || static_cast<size_t>(n) > output.size())
        return {};
    return VXByteList(output.begin(), output.begin() + n);
}

} // namespace

// ---- VXDevice ----

VXDevice::VXDevice(QString name, VXDeviceManager* link)
    : _name(std::move(name)), _link(link), _receivePort(std::make_unique<RuntimeReceivePort>())
{
}

VXDevice::~VXDevice() { _receivePort->close(); }

std::shared_ptr<const VXMIDIMessageTask> VXDevice::requestMessage(uint32_t address, std::optional<VXPayloadMap> payload)
{
    if (!payload) {
        // The encoder still needs a map, so a bare request is given one "data" entry with an empty
        // value list.
        payload = VXPayloadMap();
        payload->insert(QStringLiteral("data"), VXMapDataEle(0, QStringLiteral("charArray"), std::vector<int64_t>()));
    }
    return sendMIDIMessage(address, *payload, kVXMessageKindRequest);
}

std::shared_ptr<const VXMIDIMessageTask> VXDevice::sendMessage(uint32_t address, const VXPayloadMap& payload)
{
    return sendMIDIMessage(address, payload, kVXMessageKindWrite);
}

std::shared_ptr<const VXMIDIMessageTask> VXDevice::sendMIDIMessage(uint32_t address, const VXPayloadMap& payload,
                                                                   int kind)
{
    auto task = std::make_shared<VXMIDIMessageTask>(address, payload, kind);
    std::optional<VXByteList> bytes = VXMessageManager::instance().makeDataList(payload);
    if (!bytes) {
        qWarning().noquote() << QStringLiteral("VXDevice: the payload for 0x%1 could not be encoded; not sent")
                                    .arg(address, 0, 16);
        return nullptr;
    }
    qDebug().noquote() << QDateTime::currentDateTime().toString(Qt::ISODateWithMs)
                              + QStringLiteral("-上位机发送的请求命令地址：") + QString::number(address, 16);
    // The task takes the id the library returns, which is how sendMessageOver finds it again. It
    // is recorded only after this succeeds, so a refused message never enters the list.
    task->id = DeviceManager::sendMidiMessage(_handle, address, bytes->data(), static_cast<int>(bytes->size()), kind);
    if (task->id < 0) {
        // Nothing left: no task, and the caller must not report it as sent.
        qWarning().noquote() << QStringLiteral("VXDevice: the library did not queue the message for 0x%1 (code %2)")
                                    .arg(address, 0, 16)
                                    .arg(task->id);
        return nullptr;
    }
    // Only the newest task is compared. Three writes in a row to one address leave one task, but
    // writes to A, B and A again leave three.
    if (!_tasks.empty() && _tasks.back()->address == address && _tasks.back()->kind == kind)
        _tasks.pop_back();
    _tasks.push_back(task);
    while (_tasks.size() > kMaxRecordedTasks)
        _tasks.pop_front();
    return task;
}

void VXDevice::receiveMessage(uint32_t address, void* data, uint32_t length)
{
    if (data == nullptr && length > 0) {
        qWarning().noquote() << QStringLiteral("VXDevice: message 0x%1 announced %2 bytes without a buffer; dropped")
                                    .arg(address, 0, 16)
                                    .arg(length);
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    VXByteList payload = length > 0 ? VXByteList(bytes, bytes + length) : VXByteList();
    // The buffer belongs to this method, so it is freed before the early return below and after
    // the bytes were copied. A null buffer with length 0 also gets here; freeing null does
    // nothing.
    std::free(data);

    if (!_link)
        return;
    // The sink runs before the notice is queued, so handlers of the notice find its work done. The
    // payload is moved into the notice only afterwards, because the sink still reads it.
    _link->messageSink().analysisData(address, payload);

    VXMessageNoticeEvent notice(address);
    notice.value = 0;
    notice.data = std::move(payload);
    _link->eventBus().fire(std::move(notice));
    // Like the end of one step of the event loop: what this message fired (its notice above all)
    // is delivered before the next message is handled.
    _link->eventBus().deliverPending();
}

void VXDevice::sendMessageOver(int id, int /*status*/)
{
    // Requests stay recorded: only writes are retired by a sent report.
    for (auto it = _tasks.begin(); it != _tasks.end(); ++it) {
        if ((*it)->id == id && (*it)->kind != kVXMessageKindRequest) {
            // Erasing invalidates the iterator, so the search has to end here.
            _tasks.erase(it);
            return;
        }
    }
}

void VXDevice::deviceStateChange() { qDebug() << "deviceStateChange"; }

// Forgets the handle without telling the library, so callers must disconnect it there first. The
// port is closed here and again by the destructor, so closing has to tolerate a second call.
void VXDevice::dispose()
{
    qDebug() << "VXDevice disposed";
    _handle = nullptr;
    _receivePort->close();
}

bool VXDevice::isDevice720() const { return _name == QLatin1String(kPortNameQX720); }
bool VXDevice::isDevice510() const { return _name == QLatin1String(kPortNameQX510); }
bool VXDevice::isDevice640() const { return _name == QLatin1String(kPortNameQX640); }

// The bytes are wrapped without a copy, so the wrapped array must not be kept beyond this call.
bool VXDevice::isDeviceFirmware(const VXByteList& bytes) const
{
    // The whole header must be there: the version shown beside the file is read from byte 33.
    return VXFirmwareFile::isForModel(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), model());
}

int VXDevice::startUpdateFirmware(const QString& path) { return DeviceManager::deviceStartUpdateFirmware(_handle, path); }

int VXDevice::startUpdateBootload(const QString& path) { return DeviceManager::deviceStartBootload(_handle, path); }

bool VXDevice::checkCanUpdateBoot(const QString& path, const std::vector<int>& boot, const std::vector<int>& app)
{
    return DeviceManager::deviceCheckCanUpdateBoot(_handle, path, boot, app);
}

// ---- VXDeviceManager ----

VXDeviceManager& VXDeviceManager::instance() { return VXAppModel::current().deviceLink(); }

const QStringList& VXDeviceManager::portNames()
{
    static const QStringList names = {QLatin1String(kPortNameQX720), QLatin1String(kPortNameQX510),
                                      QLatin1String(kPortNameQX640)};
    return names;
}

// The bus and the sink are held by reference and must outlive the manager.
VXDeviceManager::VXDeviceManager(EventBus& bus, VXDeviceMessageSink& sink, QObject* parent)
    : QObject(parent), _bus(bus), _sink(sink)
{
    connect(&_scanTimer, &QTimer::timeout, this, &VXDeviceManager::onScanTick);
    // The handle is a member, so the subscription ends with the manager and the captured pointer
    // is not used after that.
    _processSubscription
        = _bus.subscribe<VXMessageProcessEvent>([this](const VXMessageProcessEvent& e) { onProcessEvent(e); });
}

VXDeviceManager::~VXDeviceManager()
{
    _scanTimer.stop();
    for (auto& device : _devices) {
        // The library needs the handle that dispose clears. Unlike disConnectDevice, this teardown
        // fires no state event and emits no signal.
        DeviceManager::disconnectDevice(device->handle());
        device->dispose();
    }
    _devices.clear();
}

void VXDeviceManager::startScanTimer()
{
    _scanTimer.stop();
    // The first scan comes one full interval after the start, not at once.
    _scanTimer.start(_scanIntervalMs);
}

void VXDeviceManager::stopScanTimer() { _scanTimer.stop(); }

void VXDeviceManager::onScanTick()
{
    if (auto device = getCurrentDevice()) {
        if (!checkDeviceConnecting(device))
            disConnectDevice(device);
        // This also ends the tick after a disconnect, so the search for a new device begins with
        // the next tick.
        return;
    }
    startScanDevices();
}

void VXDeviceManager::startScanDevices()
{
    _searchNames = portNames();
    // The loop does not stop at a success; connectDevice refuses the later names once a device is
    // held. The first name whose ports open wins, and one that fails to open leaves the next its
    // chance.
    for (const QString& name : _searchNames)
        scanDeviceWithName(name);
}

void VXDeviceManager::scanDeviceWithName(const QString& name)
{
    // -1 means not found. If a scan reports several ports, the last one counts: indices 0 and 2
    // leave 2. The callbacks write to these locals by reference, so they must run before the scan
    // call returns.
    int inIndex = -1;
    int outIndex = -1;
    DeviceManager::scanInDevice(name, [&inIndex](std::span<const int32_t> indices) {
        for (int32_t i : indices) {
            qDebug() << "scanInDevice---" << i;
            inIndex = i;
        }
    });
    DeviceManager::scanOutDevice(name, [&outIndex](std::span<const int32_t> indices) {
        for (int32_t i : indices) {
            qDebug() << "scanOutDevice---" << i;
            outIndex = i;
        }
    });
    // Connect once the library's scan call has returned, not from inside its callback.
    if (inIndex != -1 && outIndex != -1)
        connectDevice(inIndex, outIndex, name);
}

std::shared_ptr<VXDevice> VXDeviceManager::connectDevice(int inIndex, int outIndex, const QString& name)
{
    if (!_devices.empty())
        return nullptr;
    auto device = std::make_shared<VXDevice>(name, this);
    // The library's callbacks hold only a weak pointer, so they do not keep a removed device
    // alive. While one runs, its locked pointer does, even if a handler disconnects the device
    // meanwhile. A message that arrives too late is just freed.
    std::weak_ptr<VXDevice> weak = device;
    void* handle = DeviceManager::connectDevice(
        inIndex, outIndex, device->receivePort(),
        [weak](void*, uint32_t address, void* data, uint32_t length, int32_t) {
            if (auto d = weak.lock())
                d->receiveMessage(address, data, length);
            else
                std::free(data);
        },
        [weak](void*, int32_t) {
            if (auto d = weak.lock())
                d->deviceStateChange();
        },
        [weak](void*, int32_t id, int32_t status, int32_t) {
            if (auto d = weak.lock())
                d->sendMessageOver(id, status);
        });
    if (handle == nullptr) {
        // The ports did not open: no connection, and the next tick tries again.
        qWarning().noquote() << QStringLiteral("VXDeviceManager: could not open the ports of \"%1\"").arg(name);
        device->receivePort().close();
        return nullptr;
    }
    // The handle and the list entry must be in place before the signal below, whose directly
    // connected listeners may fetch the device and send at once. The "connecting" event is only
    // queued, so its handlers run after them.
    device->_handle = handle;
    _devices.push_back(device);
    fireState(_bus, ConnectionStatus::connecting);
    Q_EMIT currentDeviceChanged();
    // The process callback may outlive the manager; the guarded pointer turns null then and the
    // report is dropped.
    QPointer<VXDeviceManager> self(this);
    DeviceManager::setDeviceProcess(handle, [self](void*, int32_t phase, int32_t done, int32_t total, int32_t source) {
        if (!self)
            return;
        VXMessageProcessEvent event;
        event.source = source;
        event.phase = phase;
        event.done = done;
        event.total = total;
        self->_bus.fire(std::move(event));
        self->_bus.deliverPending();
    });
    return device;
}

bool VXDeviceManager::checkDeviceConnecting(const std::shared_ptr<VXDevice>& device)
{
    // Membership is tested first, so the library is not asked about the handle of a device already
    // removed.
    if (!device || std::find(_devices.begin(), _devices.end(), device) == _devices.end())
        return false;
    return DeviceManager::checkDeviceConnecting(device->handle());
}

void VXDeviceManager::disConnectDevice(const std::shared_ptr<VXDevice>& device)
{
    fireState(_bus, ConnectionStatus::notConnected);
    auto it = std::find(_devices.begin(), _devices.end(), device);
    if (!device || it == _devices.end())
        return;
    // The library gets the handle before dispose clears it, and the entry is erased before the
    // signal, so its listeners find no current device.
    DeviceManager::disconnectDevice(device->handle());
    device->dispose();
    _devices.erase(it);
    // Before the event above is delivered: its handlers already see no current patch.
    _sink.resetCurrentPatch();
    Q_EMIT currentDeviceChanged();
}

std::shared_ptr<VXDevice> VXDeviceManager::getCurrentDevice() const
{
    return _devices.empty() ? nullptr : _devices.front();
}

namespace {
// With nothing connected, the patch numbering is computed for the model "none".
VXDeviceModel modelOf(const std::shared_ptr<VXDevice>& device) { return device ? device->model() : VXDeviceModel::none; }
} // namespace

int VXDeviceManager::getPresetNum() const { return vxPresetsPerBank(modelOf(getCurrentDevice())); }

int VXDeviceManager::getPresertMIndex(int index) const
{
    return vxPresetPositionInBank(modelOf(getCurrentDevice()), index);
}

int VXDeviceManager::getPresertPIndex(int index) const { return vxPresetBank(modelOf(getCurrentDevice()), index); }

VXByteList VXDeviceManager::startCompressData(const VXByteList& data)
{
    return runTool(data, &DeviceManager::toolStartCompress);
}

VXByteList VXDeviceManager::startDecompressData(const VXByteList& data)
{
    return runTool(data, &DeviceManager::toolStartDeCompress);
}

void VXDeviceManager::onProcessEvent(const VXMessageProcessEvent& event)
{
    // Other sources, such as a firmware update, share this event type but must not move the
    // wireless-driver progress.
    if (event.source != 1)
        return;
    if (event.phase == 1) {
        // A zero total would divide by zero, so such a report is ignored. Otherwise 256 of 1024
        // becomes 0.25 with the text "256/1024".
        if (event.total == 0)
            return;
        setProgress(static_cast<double>(event.done) / static_cast<double>(event.total),
                    QStringLiteral("%1/%2").arg(event.done).arg(event.total));
    } else if (event.phase == 0) {
        // A finished transfer leaves the last progress and text standing.
        Q_EMIT wirelessDriverTransferEnded();
    } else {
        // Any phase other than 1 or 0 counts as a failure: the value returns to 0 while the text
        // stays, so only progressChanged can be emitted.
        setProgress(0.0, _progressText);
        Q_EMIT wirelessDriverTransferEnded();
    }
}

void VXDeviceManager::setProgress(double progress, const QString& text)
{
    // Both are stored before either is announced: a listener of one reads the other as reported.
    const bool valueChanged = progress != _progress;
    // Both comparisons must come before the assignments, or no change would be seen. The text may
    // be _progressText itself, which then compares equal and is assigned to itself harmlessly.
    const bool textChanged = text != _progressText;
    _progress = progress;
    _progressText = text;
    if (valueChanged)
        Q_EMIT progressChanged(progress);
    if (textChanged)
        Q_EMIT progressTextChanged(text);
}
