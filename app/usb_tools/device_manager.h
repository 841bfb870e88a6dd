// The app's gateway to VXDeviceKit: every call into the library goes through here, on the UI
// thread, and every event the library posts comes back through here as a call on the UI thread.
//
// The library calls back through six plain C functions (the scan results inside the scan calls;
// received messages, link state and progress as messages posted to the device's receive port).
// Each forwards to one handler slot, so there is one device at a time: a new scan or connect
// replaces the slot's handler.
#pragma once

#include "usb_tools/lib_tools.h"
#include "usb_tools/runtime_ports.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The kinds of the messages the library posts to a device's port.
enum class NativeMessageKind : int32_t { state = 0, receive = 1, process = 2 };

// The product identifier of the QX-720; the library parses framed traffic only for it.
inline constexpr const char* kProductIdQX720 = "97";

class DeviceManager {
public:
    // Indices valid only during the call.
    using ScanHandler = std::function<void(std::span<const int32_t> indices)>;
    // Takes ownership of `data` (a C-heap buffer of the library) and must free it.
    using ReceiveHandler = std::function<void(void* device, uint32_t address, void* data, uint32_t length, int32_t type)>;
    using StateHandler = std::function<void(void* device, int32_t state)>;
    using SentHandler = std::function<void(void* device, int32_t messageId, int32_t status, int32_t address)>;
    using ProcessHandler = std::function<void(void* device, int32_t phase, int32_t done, int32_t total, int32_t source)>;

    // Binds the library on first use: makes the export table and hands the library the runtime
    // API block, so that it can post to the app's ports.
    static DeviceManager& instance();

    static void initRuntimeApiDL(const RuntimeApiData* apiData);

    static void scanInDevice(const QString& nameFilter, ScanHandler handler);
    static void scanOutDevice(const QString& nameFilter, ScanHandler handler);

    // Connects with the product identifier "97". With a handle, registers `port` as the device's
    // port and listens on it; returns the handle, or null when the library gave none.
    static void* connectDevice(int inIndex, int outIndex, RuntimeReceivePort& port, ReceiveHandler onReceive,
                               StateHandler onState, SentHandler onSent);
    static void registerSendPort(void* device, int64_t port);
    static void setDeviceProcess(void* device, ProcessHandler handler);

    // The library copies `data` during the call. Returns the message's sequence number, or -1.
    static int sendMidiMessage(void* device, uint32_t address, const uint8_t* data, int length, int kind);
    static bool checkDeviceConnecting(void* device);
    static void disconnectDevice(void* device);

    static int deviceStartUpdateFirmware(void* device, const QString& firmwarePath);
    static int deviceStartBootload(void* device, const QString& firmwarePath);
    // `boot` and `app` hold the wireless module's type and version records, four values each.
    // Shorter records cannot be compared: false.
    static bool deviceCheckCanUpdateBoot(void* device, const QString& firmwarePath, const std::vector<int>& boot,
                                         const std::vector<int>& app);

    // LZO1X-1 compression and LZO1X decompression; the output length, or a value <= 0 on failure.
    static int toolStartCompress(uint8_t* source, int length, uint8_t* destination);
    static int toolStartDeCompress(uint8_t* source, int length, uint8_t* destination);

    // The path of the normalised copy of a WAV file; "" when the library made none.
    static QString getNormalWav(const QString& wavPath);
    // `outBuffer` and `outLength` stay the caller's and must outlive the conversion.
    static int namConvertCloData(void* device, const QString& inputWav, const QString& outputWav,
                                 const QString& modelPath, uint8_t* outBuffer, uint64_t* outLength);

    // One message from a device's port, on the UI thread.
    static void _handleNativeMessage(const RuntimeValue& message);
    // A message that can no longer be delivered (its port closed first): frees what it hands over.
    static void _dropNativeMessage(const RuntimeValue& message);

    // The callables the library is given; each forwards to its slot.
    static void onDataReceived1(const int32_t* indices, int32_t count);
    static void onDataReceived2(const int32_t* indices, int32_t count);
    static void onDataReceived3(void* device, uint32_t address, const uint8_t* data, uint32_t length, int32_t type);
    static void onDataReceived4(void* device, int32_t state);
    static void onDataReceived5(void* device, int32_t messageId, int32_t status, int32_t address);
    static void onDataReceivedPrecess(void* device, int32_t phase, int32_t done, int32_t total, int32_t source);

private:
    DeviceManager();
    static VXLibTools& tools();

    static DeviceManager* _instance;
    static VXLibTools* _vxLibTools;
    static ScanHandler _scanInDeviceCallbackReference;
    static ScanHandler _scanOutDeviceCallbackReference;
    static ReceiveHandler _reviceCallback;
    static StateHandler _stateCallback;
    static SentHandler _sendCallback;
    static ProcessHandler _processCallback;
};
