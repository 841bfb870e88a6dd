/*
 * Turns each app request into a call through the library's export table, and turns the library's
 * callbacks and posted messages back into handler calls. State is static: one export table and one
 * handler slot per callback, so a later scan or connect overwrites the earlier handlers. Outgoing
 * calls fetch their export first and return a failure value, or do nothing, when it is missing.
 * Incoming port messages pass through _handleNativeMessage, which checks their shape before
 * calling the matching callback. A received payload is a heap buffer that changes hands on the
 * way, so each path that drops such a message must free it.
 */
#include "usb_tools/device_manager.h"

#include <QByteArray>
#include <QDebug>

#include <cstdlib>

// Both pointers stay null until instance() first runs, and neither object is deleted afterwards.
DeviceManager* DeviceManager::_instance = nullptr;
VXLibTools* DeviceManager::_vxLibTools = nullptr;
// An empty slot is legal: the callbacks test theirs before calling it.
DeviceManager::ScanHandler DeviceManager::_scanInDeviceCallbackReference;
DeviceManager::ScanHandler DeviceManager::_scanOutDeviceCallbackReference;
DeviceManager::ReceiveHandler DeviceManager::_reviceCallback;
DeviceManager::StateHandler DeviceManager::_stateCallback;
DeviceManager::SentHandler DeviceManager::_sendCallback;
DeviceManager::ProcessHandler DeviceManager::_processCallback;

namespace {

// Counts include the kind and the callable: a state message is kind, callable, device, state. The
// other two kinds carry five values after the callable.
constexpr size_t kItemsOfState = 4;
constexpr size_t kItemsOfReceiveOrProcess = 7;

// Pointers travel in messages as 64-bit integers; going through intptr_t gives the conversion the
// platform's pointer width.
void* asPointer(int64_t value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }

int64_t callableAddress(auto* function) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(function)); }

// A kind-1 message hands over the library's buffer of the payload (item 4); it is the app's
// to free whatever becomes of the message, also when the rest of the message is damaged.
void freeReceiveBuffer(const RuntimeValue& message)
{
    // Needs only items 0 and 4 to be readable, not all seven: a receive message cut off after five
    // items still gives up its buffer, while one with four items holds no pointer to free.
    if (message.isArray() && message.items.size() > 4 && message.items[0].isInteger()
        && message.items[0].integer == static_cast<int64_t>(NativeMessageKind::receive) && message.items[4].isInteger())
        std::free(asPointer(message.items[4].integer));
}

} // namespace

DeviceManager::DeviceManager() = default;

// Both pointers must be set before initRuntimeApiDL runs, because it calls tools(), which comes
// back here; with _instance still null that would recurse without end.
DeviceManager& DeviceManager::instance()
{
    if (_instance == nullptr) {
        _instance = new DeviceManager;
        _vxLibTools = new VXLibTools;
        initRuntimeApiDL(runtimeApiData());
    }
    return *_instance;
}

// Going through instance() means any static method can be the first one called: the table exists
// and the runtime API block has been offered before an export is used.
VXLibTools& DeviceManager::tools()
{
    instance();
    return *_vxLibTools;
}

void DeviceManager::initRuntimeApiDL(const RuntimeApiData* apiData)
{
    auto fn = tools().initRuntimeApiDL();
    if (fn == nullptr)
        return;
    // Zero means the library accepted the block. The cast is there because the export takes a
    // non-const pointer.
    if (fn(const_cast<RuntimeApiData*>(apiData)) != 0)
        qWarning() << "VXDeviceKit refused the runtime API block: no device events will reach the app";
}

void DeviceManager::scanInDevice(const QString& nameFilter, ScanHandler handler)
{
    // Stored before the library is called, since results arrive inside that call; set afterwards,
    // they would go to the previous handler.
    _scanInDeviceCallbackReference = std::move(handler);
    auto fn = tools().scanInDevice();
    if (fn == nullptr)
        return;
    // The named byte array keeps the UTF-8 text alive until the library returns.
    const QByteArray filter = nameFilter.toUtf8();
    fn(filter.constData(), &DeviceManager::onDataReceived1);
}

void DeviceManager::scanOutDevice(const QString& nameFilter, ScanHandler handler)
{
    _scanOutDeviceCallbackReference = std::move(handler);
    auto fn = tools().scanOutDevice();
    if (fn == nullptr)
        return;
    const QByteArray filter = nameFilter.toUtf8();
    fn(filter.constData(), &DeviceManager::onDataReceived2);
}

void* DeviceManager::connectDevice(int inIndex, int outIndex, RuntimeReceivePort& port, ReceiveHandler onReceive,
                                   StateHandler onState, SentHandler onSent)
{
    // The slots are replaced before the attempt, so a failed connect has already discarded the
    // previous connection's handlers.
    _reviceCallback = std::move(onReceive);
    _stateCallback = std::move(onState);
    _sendCallback = std::move(onSent);
    auto fn = tools().connectDevice();
    if (fn == nullptr)
        return nullptr;
    void* handle = fn(inIndex, outIndex, kProductIdQX720, &DeviceManager::onDataReceived3,
                      &DeviceManager::onDataReceived4, &DeviceManager::onDataReceived5);
    if (handle == nullptr)
        return nullptr;
    // Messages posted between these two calls are not lost: the port queues them, and listen()
    // wakes the queue once the handler is in place.
    registerSendPort(handle, port.nativePort());
    port.listen(&DeviceManager::_handleNativeMessage, &DeviceManager::_dropNativeMessage);
    return handle;
}

void DeviceManager::registerSendPort(void* device, int64_t port)
{
    if (auto fn = tools().registerSendPort())
        fn(device, port);
}

void DeviceManager::setDeviceProcess(void* device, ProcessHandler handler)
{
    // The handler goes in before registration, so progress reported right away finds it.
    _processCallback = std::move(handler);
    if (auto fn = tools().setMidiProcess())
        fn(device, &DeviceManager::onDataReceivedPrecess);
}

int DeviceManager::sendMidiMessage(void* device, uint32_t address, const uint8_t* data, int length, int kind)
{
    auto fn = tools().sendMidiMessage();
    if (fn == nullptr)
        return -1;
    // The cast keeps all 32 bits: address 0x80000000 travels as a negative number with the same
    // bit pattern.
    return fn(device, static_cast<int32_t>(address), data, length, kind);
}

bool DeviceManager::checkDeviceConnecting(void* device)
{
    auto fn = tools().checkDeviceConnecting();
    // A missing export reads the same as a device that is not connected.
    return fn != nullptr && fn(device);
}

// Only the library is told; the handler slots and the receive port stay as they are.
void DeviceManager::disconnectDevice(void* device)
{
    if (auto fn = tools().disConnectDevice())
        fn(device);
}

int DeviceManager::deviceStartUpdateFirmware(void* device, const QString& firmwarePath)
{
    auto fn = tools().deviceStartUpdate();
    if (fn == nullptr)
        return -1;
    const QByteArray path = firmwarePath.toUtf8();
    return fn(device, path.constData());
}

int DeviceManager::deviceStartBootload(void* device, const QString& firmwarePath)
{
    auto fn = tools().deviceStartBoot();
    if (fn == nullptr)
        return -1;
    const QByteArray path = firmwarePath.toUtf8();
    return fn(device, path.constData());
}

bool DeviceManager::deviceCheckCanUpdateBoot(void* device, const QString& firmwarePath, const std::vector<int>& boot,
                                             const std::vector<int>& app)
{
    // Guards the fixed indices 0 to 3 below; values beyond the fourth are ignored.
    if (boot.size() < 4 || app.size() < 4) {
        qWarning() << "deviceCheckCanUpdateBoot: the wireless module's version records are incomplete";
        return false;
    }
    auto fn = tools().deviceCanUpdateBoot();
    if (fn == nullptr)
        return false;
    const QByteArray path = firmwarePath.toUtf8();
    return fn(device, path.constData(), boot[0], boot[1], boot[2], boot[3], app[0], app[1], app[2], app[3]);
}

int DeviceManager::toolStartCompress(uint8_t* source, int length, uint8_t* destination)
{
    // No capacity is passed along, so the caller must supply a destination large enough for the
    // whole output.
    auto fn = tools().toolStartCompress();
    return fn == nullptr ? -1 : fn(source, length, destination);
}

int DeviceManager::toolStartDeCompress(uint8_t* source, int length, uint8_t* destination)
{
    auto fn = tools().toolStartDecompress();
    return fn == nullptr ? -1 : fn(source, length, destination);
}

QString DeviceManager::getNormalWav(const QString& wavPath)
{
    auto fn = tools().getNormalWav();
    if (fn == nullptr)
        return {};
    const QByteArray path = wavPath.toUtf8();
    // The library reuses its buffer on the next call: copy before anything else runs.
    const char* result = fn(path.constData());
    return result == nullptr ? QString() : QString::fromUtf8(result);
}

int DeviceManager::namConvertCloData(void* device, const QString& inputWav, const QString& outputWav,
                                     const QString& modelPath, uint8_t* outBuffer, uint64_t* outLength)
{
    auto fn = tools().namConvertCloData();
    if (fn == nullptr)
        return -1;
    const QByteArray in = inputWav.toUtf8();
    const QByteArray out = outputWav.toUtf8();
    const QByteArray model = modelPath.toUtf8();
    return fn(device, in.constData(), out.constData(), model.constData(), outBuffer, outLength);
}

void DeviceManager::_handleNativeMessage(const RuntimeValue& message)
{
    // Without an array there is no item 4, hence no buffer to release.
    if (!message.isArray())
        return;
    const auto& items = message.items;
    if (items.empty() || !items[0].isInteger()) {
        qWarning() << "VXDeviceKit posted a message without a kind; dropped";
        return;
    }
    const int64_t kind = items[0].integer;
    // An out-of-range kind also gets seven here, but it leaves at the next check before the count
    // is used.
    const size_t needed = kind == static_cast<int64_t>(NativeMessageKind::state) ? kItemsOfState
                                                                                 : kItemsOfReceiveOrProcess;
    if (kind < 0 || kind > 2)
        return;
    if (items.size() < needed) {
        qWarning() << "VXDeviceKit posted a kind" << kind << "message with" << items.size() << "items; dropped";
        freeReceiveBuffer(message);
        return;
    }
    // Every needed item must be an integer, because the calls below read the integer field without
    // looking at the type again. Surplus items are ignored.
    for (size_t i = 0; i < needed; ++i) {
        if (!items[i].isInteger()) {
            qWarning() << "VXDeviceKit posted a kind" << kind << "message whose item" << i
                       << "is not an integer; dropped";
            freeReceiveBuffer(message);
            return;
        }
    }
    // Item 1 names the callable to run. Only the app's own callables were ever given to the
    // library, so anything else is a corrupt message and is never called.
    const int64_t expected = kind == 0   ? callableAddress(&DeviceManager::onDataReceived4)
                             : kind == 1 ? callableAddress(&DeviceManager::onDataReceived3)
                                         : callableAddress(&DeviceManager::onDataReceivedPrecess);
    if (items[1].integer != expected) {
        qWarning() << "VXDeviceKit posted a kind" << kind << "message for an unknown callback; dropped";
        freeReceiveBuffer(message);
        return;
    }
    auto i32 = [&](size_t i) { return static_cast<int32_t>(items[i].integer); };
    // Addresses and lengths are unsigned. An address posted as a 32-bit -1 is widened to a 64-bit
    // -1, and this cast brings it back to 0xFFFFFFFF.
    auto u32 = [&](size_t i) { return static_cast<uint32_t>(items[i].integer); };
    switch (static_cast<NativeMessageKind>(kind)) {
    case NativeMessageKind::state:
        onDataReceived4(asPointer(items[2].integer), i32(3));
        break;
    case NativeMessageKind::receive:
        // From here the buffer belongs to onDataReceived3; freeing it again after this call would
        // be a double free.
        onDataReceived3(asPointer(items[2].integer), u32(3), static_cast<const uint8_t*>(asPointer(items[4].integer)), u32(5),
                        i32(6));
        break;
    case NativeMessageKind::process:
        onDataReceivedPrecess(asPointer(items[2].integer), i32(3), i32(4), i32(5), i32(6));
        break;
    }
}

// Passed to the port as its undelivered handler: closing the port runs it for each message still
// queued, so waiting payloads are not leaked.
void DeviceManager::_dropNativeMessage(const RuntimeValue& message) { freeReceiveBuffer(message); }

// A null list or a count of zero or less becomes an empty span, so the handler still learns that
// the scan found nothing. Cast directly, a count of -1 would become an enormous size.
void DeviceManager::onDataReceived1(const int32_t* indices, int32_t count)
{
    if (_scanInDeviceCallbackReference)
        _scanInDeviceCallbackReference(indices == nullptr || count <= 0
                                           ? std::span<const int32_t>()
                                           : std::span<const int32_t>(indices, static_cast<size_t>(count)));
}

void DeviceManager::onDataReceived2(const int32_t* indices, int32_t count)
{
    if (_scanOutDeviceCallbackReference)
        _scanOutDeviceCallbackReference(indices == nullptr || count <= 0
                                            ? std::span<const int32_t>()
                                            : std::span<const int32_t>(indices, static_cast<size_t>(count)));
}

// Exactly one side disposes of the buffer: the handler when one is set, otherwise the free below.
void DeviceManager::onDataReceived3(void* device, uint32_t address, const uint8_t* data, uint32_t length, int32_t type)
{
    // The library allocated the buffer and handed it over with the message: it is ours to free.
    void* buffer = const_cast<uint8_t*>(data);
    if (_reviceCallback)
        _reviceCallback(device, address, buffer, length, type);
    else
        std::free(buffer);
}

void DeviceManager::onDataReceived4(void* device, int32_t state)
{
    if (_stateCallback)
        _stateCallback(device, state);
}

// No message kind leads here; it runs only when the library calls the pointer given to it at
// connect.
void DeviceManager::onDataReceived5(void* device, int32_t messageId, int32_t status, int32_t address)
{
    if (_sendCallback)
        _sendCallback(device, messageId, status, address);
}

// Reached through process messages, whose callable must equal this function's address; without a
// handler the progress report is simply discarded.
void DeviceManager::onDataReceivedPrecess(void* device, int32_t phase, int32_t done, int32_t total, int32_t source)
{
    if (_processCallback)
        _processCallback(device, phase, done, total, source);
}
