// The app's link to the processor: the manager that looks for it every second, connects, and
// notices when it is unplugged; and the one connected device through which every request and
// write leaves the app and every message of the processor enters it.
#pragma once

#include "model/VXByteList.h"
#include "model/VXDeviceModel.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "usb_tools/VXMIDIMessageTask.h"
#include "usb_tools/runtime_ports.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class VXDeviceManager;
class VXDeviceMessageSink;

class VXDevice : public std::enable_shared_from_this<VXDevice> {
public:
    // A device hands what it receives to its link's message sink and fires the notice on the
    // link's bus.
    // The task list records what was sent; the library never reports sends, so without a bound it
    // would grow for the whole session. Only its tail matters (same-address replacement).
    static constexpr size_t kMaxRecordedTasks = 256;

    VXDevice(QString name, VXDeviceManager* link);
    ~VXDevice();
    VXDevice(const VXDevice&) = delete;
    VXDevice& operator=(const VXDevice&) = delete;

    // The port name the device was found by; it tells the model.
    const QString& name() const { return _name; }
    void* handle() const { return _handle; }
    RuntimeReceivePort& receivePort() { return *_receivePort; }
    const std::deque<std::shared_ptr<const VXMIDIMessageTask>>& tasks() const { return _tasks; }

    // The wireless module's boot and application records (type and version, four values each),
    // from the device-information answer.
    std::vector<int> bootRecord;
    std::vector<int> applicationRecord;

    // A request (kind 17); without a payload the request carries no bytes.
    std::shared_ptr<const VXMIDIMessageTask> requestMessage(uint32_t address,
                                                            std::optional<VXPayloadMap> payload = std::nullopt);
    // A write (kind 18).
    std::shared_ptr<const VXMIDIMessageTask> sendMessage(uint32_t address, const VXPayloadMap& payload);
    // Encodes and sends; the recorded task, or null when nothing was sent: the payload could not
    // be encoded, or the library refused the message (no device, a stale handle, too large).
    std::shared_ptr<const VXMIDIMessageTask> sendMIDIMessage(uint32_t address, const VXPayloadMap& payload, int kind);

    // One received message: takes over the library's buffer `data`, hands a copy of the bytes to
    // the message sink and then fires the notice with the same bytes.
    void receiveMessage(uint32_t address, void* data, uint32_t length);
    void sendMessageOver(int id, int status);
    void deviceStateChange();
    void dispose();

    bool isDevice720() const;
    bool isDevice510() const;
    bool isDevice640() const;
    VXDeviceModel model() const { return vxModelFromPortName(_name); }
    // Whether a firmware file is meant for this model (bytes 16 to 20 name it; the whole 96-byte
    // header must be there).
    bool isDeviceFirmware(const VXByteList& bytes) const;

    int startUpdateFirmware(const QString& path);
    int startUpdateBootload(const QString& path);
    bool checkCanUpdateBoot(const QString& path, const std::vector<int>& boot, const std::vector<int>& app);

private:
    friend class VXDeviceManager;
    QString _name;
    VXDeviceManager* _link = nullptr;
    void* _handle = nullptr;
    std::unique_ptr<RuntimeReceivePort> _receivePort;
    std::deque<std::shared_ptr<const VXMIDIMessageTask>> _tasks;
};

class VXDeviceManager : public QObject {
    Q_OBJECT
public:
    // The device link of the app: it fires link and progress events on `bus` and hands every
    // message of the processor to `sink` (the reply router) before the notice of its address.
    VXDeviceManager(EventBus& bus, VXDeviceMessageSink& sink, QObject* parent = nullptr);
    ~VXDeviceManager() override;

    // The link of the app's composition root, for code not yet handed it (screens being moved to
    // constructor injection).
    static VXDeviceManager& instance();

    VXDeviceMessageSink& messageSink() const { return _sink; }
    EventBus& eventBus() const { return _bus; }

    // The three port names in the order they are searched.
    static const QStringList& portNames();

    void startScanTimer();
    void stopScanTimer();
    // 1000 ms unless a test shortens it; takes effect at the next startScanTimer.
    void setScanInterval(int ms) { _scanIntervalMs = ms; }
    void startScanDevices();
    void scanDeviceWithName(const QString& name);
    std::shared_ptr<VXDevice> connectDevice(int inIndex, int outIndex, const QString& name);
    bool checkDeviceConnecting(const std::shared_ptr<VXDevice>& device);
    void disConnectDevice(const std::shared_ptr<VXDevice>& device);
    bool hasDeviceConnect() const { return !_devices.empty(); }
    std::shared_ptr<VXDevice> getCurrentDevice() const;
    const QStringList& searchNames() const { return _searchNames; }

    // The firmware file of the last update, kept across disconnects for the wireless-driver check.
    QString firmwarePath;
    // Progress of the wireless-driver transfer, for its progress dialog.
    double progress() const { return _progress; }
    QString progressText() const { return _progressText; }

    // Patch numbering of the connected processor's model: patches per bank, and the bank and
    // position of patch `index`.
    int getPresetNum() const;
    int getPresertMIndex(int index) const;
    int getPresertPIndex(int index) const;

    // LZO1X-1 compression and decompression of at most 50000 output bytes; empty on failure.
    static VXByteList startCompressData(const VXByteList& data);
    static VXByteList startDecompressData(const VXByteList& data);

Q_SIGNALS:
    // getCurrentDevice changed: a processor was connected (after "connecting" is fired) or the
    // connected one went away (after the current patch was dropped).
    void currentDeviceChanged();
    void progressChanged(double progress);
    void progressTextChanged(const QString& text);
    // The wireless-driver transfer finished or was refused: its progress dialog closes.
    void wirelessDriverTransferEnded();

private:
    void onScanTick();
    void onProcessEvent(const struct VXMessageProcessEvent& event);
    void setProgress(double progress, const QString& text);

    std::vector<std::shared_ptr<VXDevice>> _devices;
    QTimer _scanTimer;
    int _scanIntervalMs = 1000;
    QStringList _searchNames;
    double _progress = 0.0;
    QString _progressText;
    EventSubscription _processSubscription;
    EventBus& _bus;
    VXDeviceMessageSink& _sink;
};
