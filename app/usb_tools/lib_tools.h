// The 16 exports of VXDeviceKit that the app uses, bound by name from the app's own process.
//
// The runner links the library, so nothing is loaded here: each export is looked up in the
// process's symbol table the first time it is called, and kept for the rest of the run. The app
// never includes the library's headers; the signatures below are the app's declaration of them,
// and must match the library's exactly: a call through a pointer of another type is undefined
// (the sanitizers report it).
#pragma once

#include <cstdint>

extern "C" {
typedef void (*VXScanCallback)(const int32_t* indices, int32_t count);
typedef void (*VXReceiveCallback)(void* device, uint32_t address, const uint8_t* data, uint32_t length, int32_t type);
typedef void (*VXStateCallback)(void* device, int32_t state);
typedef void (*VXSentCallback)(void* device, int32_t messageId, int32_t status, int32_t address);
typedef void (*VXProcessCallback)(void* device, int32_t phase, int32_t done, int32_t total, int32_t source);
}

class VXLibTools {
public:
    // Finds an export by name; null when the process has none of that name.
    using Resolver = void* (*)(const char* name);

    explicit VXLibTools(Resolver resolver = nullptr); // nullptr: the process's own symbol table

    // Each returns the export, or null (after reporting the missing name once) when the process
    // has no such symbol; callers then return their failure value.
    using InitRuntimeApiDLFn = int64_t (*)(void* apiData);
    using RegisterSendPortFn = void (*)(void* device, int64_t port);
    using ScanFn = void (*)(const char* nameFilter, VXScanCallback callback);
    using ConnectDeviceFn = void* (*)(int32_t inIndex, int32_t outIndex, const char* productId,
                                       VXReceiveCallback, VXStateCallback, VXSentCallback);
    using SetMidiProcessFn = int32_t (*)(void* device, VXProcessCallback callback);
    using SendMidiMessageFn = int32_t (*)(void* device, int32_t address, const uint8_t* data, int32_t length, int32_t kind);
    using CheckDeviceConnectingFn = bool (*)(void* device);
    using DisConnectDeviceFn = void (*)(void* device);
    using DeviceStartFn = int32_t (*)(void* device, const char* firmwarePath);
    using DeviceCanUpdateBootFn = bool (*)(void* device, const char* firmwarePath, int32_t, int32_t, int32_t,
                                           int32_t, int32_t, int32_t, int32_t, int32_t);
    using ToolFn = int32_t (*)(const uint8_t* source, int32_t length, uint8_t* destination);
    using GetNormalWavFn = const char* (*)(const char* wavPath);
    using NamConvertCloDataFn = int32_t (*)(void* device, const char* inputWav, const char* outputWav,
                                            const char* modelPath, uint8_t* outBuffer, uint64_t* outLength);

    InitRuntimeApiDLFn initRuntimeApiDL();
    RegisterSendPortFn registerSendPort();
    ScanFn scanInDevice();
    ScanFn scanOutDevice();
    ConnectDeviceFn connectDevice();
    SetMidiProcessFn setMidiProcess();
    SendMidiMessageFn sendMidiMessage();
    CheckDeviceConnectingFn checkDeviceConnecting();
    DisConnectDeviceFn disConnectDevice();
    DeviceStartFn deviceStartUpdate();
    DeviceStartFn deviceStartBoot();
    DeviceCanUpdateBootFn deviceCanUpdateBoot();
    ToolFn toolStartCompress();
    ToolFn toolStartDecompress();
    GetNormalWavFn getNormalWav();
    NamConvertCloDataFn namConvertCloData();

private:
    struct Slot {
        void* function = nullptr;
        bool looked = false;
    };
    void* lookup(Slot& slot, const char* name);

    Resolver _resolver;
    Slot _initRuntimeApiDL, _registerSendPort, _scanInDevice, _scanOutDevice, _connectDevice, _setMidiProcess,
        _sendMidiMessage, _checkDeviceConnecting, _disConnectDevice, _deviceStartUpdate, _deviceStartBoot,
        _deviceCanUpdateBoot, _toolStartCompress, _toolStartDecompress, _getNormalWav, _namConvertCloData;
};
