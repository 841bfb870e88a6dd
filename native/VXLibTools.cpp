/*
 * Implements the library's C interface for scanning ports, connecting and driving devices,
 * updating firmware, compression and audio conversion. Each export runs its body inside
 * vxExceptionBarrier, and most device exports first turn the handle into a shared_ptr that lasts
 * for the call. Device events do not call the app's receive, state or progress callback directly:
 * the callback's address and arguments are posted to the device's sendPort. The first item of such
 * a message gives its kind: 0 state, 1 received bytes, 2 progress. The app therefore has to call
 * registerSendPort for a device to tell it where these messages go.
 */
#include "VXLibTools.h"

#include "VFileLog.h"
#include "VXBoot.h"
#include "VXExceptionBarrier.h"
#include "VXFirmware.h"
#include "VXLzo.h"
#include "VXMIDIManager.h"
#include "VXRuntimeApi.h"
#include "capture/NamConvertThread.h"
#include "capture/SampleRateConversion.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Null becomes an empty string, because constructing std::string from a null pointer is undefined.
std::string text(const char* s)
{
    return s == nullptr ? std::string() : std::string(s);
}

// The device a handle names, kept alive for the export's call; null for a handle that names
// no device the library holds now.
std::shared_ptr<VXMIDIDevice> heldDevice(void* handle)
{
    if (handle == nullptr)
        return nullptr;
    return VXMIDIManager::manager().find(handle);
}

// Indices are positions in the full port list, not among the matches: for ports A, QX and B the
// filter QX yields the single index 1. An empty or null filter matches each port. The callback
// runs before this returns, and its array is gone afterwards, so it must copy what it keeps. No
// match gives null and 0.
void scan(const std::vector<MidiPortInfo>& ports, const char* filter, ScanCallback callback)
{
    const std::string f = text(filter);
    std::vector<int32_t> indices;
    for (size_t i = 0; i < ports.size(); ++i)
        if (ports[i].name.find(f) != std::string::npos)
            indices.push_back(static_cast<int32_t>(i));
    if (callback != nullptr)
        callback(indices.empty() ? nullptr : indices.data(), static_cast<int32_t>(indices.size()));
}

// State and progress messages carry only the low half of the handle: 0x7F12345678 becomes
// 0x12345678. The receiver has to compare against the same low half.
int32_t low32(const void* handle)
{
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(handle) & 0xFFFFFFFFu);
}

// Received-bytes messages carry the handle at full width, unlike the messages that use low32().
int64_t handleItem(const VXMIDIDevice* device)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(device->handle()));
}

// Hands one received message to the app. The bytes are copied to a malloc buffer because ownership
// crosses the C border, where a vector could not be released. Empty input is still posted, with a
// null buffer and length 0; if the copy cannot be allocated, the message is dropped.
void postReceive(ReceiveCallback callback, VXMIDIDevice* device, int32_t address, std::vector<uint8_t> bytes, int32_t type)
{
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    std::printf("\nonIncoming\nCurrent timestamp: %lld\n", static_cast<long long>(now.count()));
    // The app takes over this buffer with the message and frees it.
    uint8_t* buffer = nullptr;
    if (!bytes.empty()) {
        buffer = static_cast<uint8_t*>(std::malloc(bytes.size()));
        if (buffer == nullptr)
            return;
        std::memcpy(buffer, bytes.data(), bytes.size());
    }
    char hex[32];
    std::snprintf(hex, sizeof hex, "%p", static_cast<void*>(buffer));
    VFileLog::log(std::string("onIncoming bytes at ") + hex);
    // The app reads these items by position, so their order and widths are part of the interface.
    // Without a callback nothing is posted, and the buffer is freed below. After a successful post
    // the buffer belongs to the app and must not be touched here.
    const bool posted = callback != nullptr
        && vxruntime::post(device->sendPort.load(), {
            vxruntime::int32Item(1),
            vxruntime::int64Item(static_cast<int64_t>(reinterpret_cast<intptr_t>(callback))),
            vxruntime::int64Item(handleItem(device)),
            vxruntime::int32Item(address),
            vxruntime::int64Item(static_cast<int64_t>(reinterpret_cast<intptr_t>(buffer))),
            vxruntime::int32Item(static_cast<int32_t>(bytes.size())),
            vxruntime::int32Item(type),
        });
    // Nobody took the buffer over: it would otherwise leak with every lost message.
    if (!posted)
        std::free(buffer);
}

// No memory is handed over, so unlike in postReceive() the result of the post needs no handling.
void postState(StateCallback callback, VXMIDIDevice* device, int32_t state)
{
    if (callback == nullptr)
        return;
    vxruntime::post(device->sendPort.load(), {
        vxruntime::int32Item(0),
        vxruntime::int64Item(static_cast<int64_t>(reinterpret_cast<intptr_t>(callback))),
        vxruntime::int32Item(low32(device->handle())),
        vxruntime::int32Item(state),
    });
}

// The kind 2 is followed by callback, low handle half, phase, done, total and source; the app
// depends on this order.
void postProcess(ProcessCallback callback, VXMIDIDevice* device, int32_t phase, int32_t done, int32_t total, int32_t source)
{
    if (callback == nullptr)
        return;
    vxruntime::post(device->sendPort.load(), {
        vxruntime::int32Item(2),
        vxruntime::int64Item(static_cast<int64_t>(reinterpret_cast<intptr_t>(callback))),
        vxruntime::int32Item(low32(device->handle())),
        vxruntime::int32Item(phase),
        vxruntime::int32Item(done),
        vxruntime::int32Item(total),
        vxruntime::int32Item(source),
    });
}

} // namespace

VX_EXPORT int64_t InitRuntimeApiDL(void* data)
{
    return vxExceptionBarrier("InitRuntimeApiDL", int64_t(-1), [&] { return vxruntime::init(data); });
}

VX_EXPORT void scanInDevice(const char* filter, ScanCallback callback)
{
    vxExceptionBarrier("scanInDevice", [&] {
        VFileLog::log("scanInDevice-----");
        scan(VXMIDIManager::manager().ports().inputs(), filter, callback);
    });
}

VX_EXPORT void scanOutDevice(const char* filter, ScanCallback callback)
{
    vxExceptionBarrier("scanOutDevice", [&] { scan(VXMIDIManager::manager().ports().outputs(), filter, callback); });
}

// Indices refer to the port lists as they are at this moment, so they match an earlier scan only
// while the ports are unchanged. Returns the handle that the other exports take, or null when no
// device results.
VX_EXPORT void* connectDevice(int32_t inIndex, int32_t outIndex, const char* productId, ReceiveCallback receive,
    StateCallback state, SentCallback sent)
{
    (void)sent; // the app's sent callback is never called
    return vxExceptionBarrier("connectDevice", static_cast<void*>(nullptr), [&]() -> void* {
        auto& m = VXMIDIManager::manager();
        const auto ins = m.ports().inputs();
        const auto outs = m.ports().outputs();
        // A negative or too large index becomes an empty identifier and is passed on to the
        // manager, not refused here.
        const std::string inId = inIndex >= 0 && size_t(inIndex) < ins.size() ? ins[size_t(inIndex)].identifier : "";
        const std::string outId = outIndex >= 0 && size_t(outIndex) < outs.size() ? outs[size_t(outIndex)].identifier : "";
        void* handle = m.connectDevice(inId, outId, text(productId));
        std::fputs("\n connectDevice: ", stdout);
        // The lookup gives a shared_ptr that keeps the device alive while its functions are set.
        auto device = m.find(handle);
        if (device == nullptr)
            return nullptr;
        // These functions outlive the call, so they capture the callback pointers by value;
        // capturing by reference, as the surrounding body does, would leave them pointing at dead
        // parameters.
        device->setFunctions(
            [receive](VXMIDIDevice* d, int32_t address, std::vector<uint8_t> bytes, int32_t type) {
                postReceive(receive, d, address, std::move(bytes), type);
            },
            [](VXMIDIDevice*, int32_t, int32_t, int32_t) {},
            [state](VXMIDIDevice* d, int32_t s) { postState(state, d, s); });
        return handle;
    });
}

// The port is atomic, since the post functions may load it on another thread. An unknown handle is
// ignored without a report.
VX_EXPORT void registerSendPort(void* handle, int64_t port)
{
    vxExceptionBarrier("registerSendPort", [&] {
        if (auto d = heldDevice(handle))
            d->sendPort.store(port);
    });
}

// A null callback is accepted and returns 0; postProcess() then posts nothing. The result -1 means
// the handle names no held device or an exception was caught.
VX_EXPORT int32_t deviceProcessCallback(void* handle, ProcessCallback callback)
{
    return vxExceptionBarrier("deviceProcessCallback", -1, [&]() -> int32_t {
        auto d = heldDevice(handle);
        if (d == nullptr)
            return -1;
        d->setProcessFunction([callback](VXMIDIDevice* dev, int32_t phase, int32_t done, int32_t total, int32_t source) {
            postProcess(callback, dev, phase, done, total, source);
        });
        return 0;
    });
}

VX_EXPORT int32_t sendMidiMessage(void* handle, int32_t address, const uint8_t* data, int32_t length, int32_t type)
{
    return vxExceptionBarrier("sendMidiMessage", -1, [&]() -> int32_t {
        auto d = heldDevice(handle);
        // Null data is allowed with length 0, for a message without bytes.
        if (d == nullptr || (data == nullptr && length > 0))
            return -1;
        return d->queueMessage(address, data, length, type);
    });
}

// More than a query: when the ports are gone it also reports state -1 and removes the device,
// after which the app must stop using the handle.
VX_EXPORT bool checkDeviceConnecting(void* handle)
{
    return vxExceptionBarrier("checkDeviceConnecting", false, [&] {
        auto d = heldDevice(handle);
        if (d == nullptr)
            return false;
        if (d->portsPresent())
            return true;
        // The notice goes out before the removal. The local shared_ptr keeps the device valid
        // through both steps.
        d->notifyState(-1);
        VXMIDIManager::manager().removeDevice(handle);
        return false;
    });
}

// An export still running on another thread holds its own shared_ptr, so the device object lasts
// at least until that call ends.
VX_EXPORT void disConnectDevice(void* handle)
{
    vxExceptionBarrier("disConnectDevice", [&] {
        VXMIDIManager::manager().removeDevice(handle);
    });
}

VX_EXPORT int32_t deviceStartUpdate(void* handle, const char* path)
{
    return vxExceptionBarrier("deviceStartUpdate", -1, [&]() -> int32_t {
        auto d = heldDevice(handle);
        if (d == nullptr)
            return -1;
        // A null path arrives as an empty string, so startUpdate() decides the result for it.
        return d->startUpdate(text(path));
    });
}

VX_EXPORT int32_t deviceStartBoot(void* handle, const char* path)
{
    return vxExceptionBarrier("deviceStartBoot", -1, [&]() -> int32_t {
        auto d = heldDevice(handle);
        if (d == nullptr)
            return -1;
        return d->startBoot(text(path));
    });
}

// The current kinds and versions come from the app's arguments; the device is only looked up to
// confirm the handle. False can mean an unknown handle, a null path or a refused file as well as
// no update needed, and only the refused file is logged.
VX_EXPORT bool checkDeviceNeedUpdateBoot(void* handle, const char* path, int32_t bootType, int32_t bootV1, int32_t bootV2,
    int32_t bootV3, int32_t appType, int32_t appV1, int32_t appV2, int32_t appV3)
{
    return vxExceptionBarrier("checkDeviceNeedUpdateBoot", false, [&] {
        if (heldDevice(handle) == nullptr || path == nullptr)
            return false;
        // Only a file the wireless-driver transfer would take can say that the driver is old: the
        // same test as deviceStartBoot, so the user is never asked for an update that is then refused.
        std::string why;
        const auto image = VXFirmwareImage::load(path, &why);
        if (!image) {
            VFileLog::log("wireless driver check: " + why);
            return false;
        }
        return vxboot::needUpdateBoot(image->header, { bootType, { bootV1, bootV2, bootV3 }, appType, { appV1, appV2, appV3 } });
    });
}

// Returns the compressed length. The destination's size is not passed, so the caller must provide
// enough room; LZO output can be longer than its input when the data does not compress. An empty
// input may come with a null source.
VX_EXPORT int32_t toolStartCompress(const uint8_t* source, int32_t length, uint8_t* destination)
{
    return vxExceptionBarrier("toolStartCompress", -1, [&]() -> int32_t {
        if (length < 0 || destination == nullptr || (source == nullptr && length > 0))
            return -1;
        std::vector<uint8_t> out;
        if (!vxlzo::compress(source, static_cast<size_t>(length), out))
            return -1;
        std::memcpy(destination, out.data(), out.size());
        return static_cast<int32_t>(out.size());
    });
}

// Returns the number of bytes written, or -1. The result is bounded by kScratchSize, not by the
// destination, whose size is unknown here, so the caller must have room for the full result.
VX_EXPORT int32_t toolStartDecompress(const uint8_t* source, int32_t length, uint8_t* destination)
{
    return vxExceptionBarrier("toolStartDecompress", -1, [&]() -> int32_t {
        if (length < 0 || source == nullptr || destination == nullptr)
            return -1;
        // Decompress into the call's own scratch buffer, so a failure leaves the destination as it was.
        std::vector<uint8_t> scratch(vxlzo::kScratchSize);
        const int n = vxlzo::decompress(source, static_cast<size_t>(length), scratch.data(), scratch.size());
        if (n < 0)
            return -1;
        std::memcpy(destination, scratch.data(), static_cast<size_t>(n));
        return n;
    });
}

// The returned text belongs to the library and must not be freed. It lasts until the next
// successful call, which replaces it for all callers, so calls must not overlap and the app should
// copy the path at once. A failed call returns null and leaves the earlier path in place.
VX_EXPORT const char* getNormalWav(const char* path)
{
    return vxExceptionBarrier("getNormalWav", static_cast<const char*>(nullptr), [&]() -> const char* {
        static std::string lastPath;
        if (path == nullptr)
            return nullptr;
        std::string out = vxGetNormalWav(path);
        if (out.empty())
            return nullptr;
        lastPath = std::move(out);
        return lastPath.c_str();
    });
}

// The device pointer is passed on as it came, without the lookup the other device exports make.
// The memory and file variants differ only in where the result goes, and both return -1 when an
// exception is caught.
VX_EXPORT int32_t namConvertCloData(void* device, const char* inputWav, const char* outputWav, const char* modelPath,
    uint8_t* buffer, uint64_t* length)
{
    return vxExceptionBarrier("namConvertCloData", -1,
        [&] { return startNamConvertToMemory(device, inputWav, outputWav, modelPath, buffer, length); });
}

VX_EXPORT int32_t namConvertClo(void* device, const char* inputWav, const char* outputWav, const char* modelPath,
    const char* capturePath)
{
    return vxExceptionBarrier("namConvertClo", -1,
        [&] { return startNamConvertToFile(device, inputWav, outputWav, modelPath, capturePath); });
}

// Only the value 1 switches compression on; 0, 2 or -1 switch it off. True means the device was
// found, not that compression is on.
VX_EXPORT bool setDeviceCompress(void* handle, int32_t value)
{
    return vxExceptionBarrier("setDeviceCompress", false, [&] {
        auto d = heldDevice(handle);
        if (d == nullptr)
            return false;
        d->setCompress(value == 1);
        return true;
    });
}

VX_EXPORT void timerCallback(void* handle, int32_t timerId)
{
    vxExceptionBarrier("timerCallback", [&] {
        if (auto d = heldDevice(handle))
            d->timerCallback(timerId);
    });
}

// The four unnamed arguments are ignored and fixed values take their place: a call with 9, 9, 9, 9
// and 5 runs fn(0, 1, 0, 1, 1, 5). The result 0 can come from fn itself, from a null fn or from a
// caught exception.
VX_EXPORT intptr_t executeCallback(ExecuteFunction fn, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t a6)
{
    return vxExceptionBarrier("executeCallback", intptr_t(0), [&]() -> intptr_t {
        if (fn == nullptr)
            return 0;
        return fn(0, 1, 0, 1, 1, a6);
    });
}
