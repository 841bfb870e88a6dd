/*
 * Answers the library's C exports from one global record, fake: the exports note what they were
 * given and return what a test has set there. MessageBuilder covers the other direction and builds
 * the messages the library would post. It reads the callback addresses out of fake, so
 * connectDevice() or deviceProcessCallback() has to store them before a message that carries them
 * is built.
 */
#include "fake_device_lib.h"

#include <cstdlib>
#include <cstring>

FakeLib fake;

// The stored callbacks, productId, bootArgs and lastPath are not cleared, so after a reset they
// still show the last call that set them.
void FakeLib::resetDevice()
{
    inputs.clear();
    outputs.clear();
    scanFilters.clear();
    nextHandle = reinterpret_cast<void*>(0x1234);
    connectCalls = 0;
    registered.clear();
    present = true;
    checked.clear();
    disconnected.clear();
    sentMessages.clear();
    nextSequence = 0;
    updateResult = 0;
    bootResult = -4;
    refuseSendsWith = 0;
}

namespace {
// Walks the table up to the entry with a null name that ends it; nullptr means the function is not
// listed.
RuntimePostObjectFunction resolvePost(const RuntimeApiData* block)
{
    for (const RuntimeApiEntry* e = block->functions; e->name != nullptr; ++e)
        if (std::strcmp(e->name, "RuntimePostObject") == 0)
            return reinterpret_cast<RuntimePostObjectFunction>(e->function);
    return nullptr;
}

// Keeps the low 32 bits of a handle, so 0x100001234 and 0x1234 both give 0x1234. state() and
// process() carry this short form, while receive() carries the whole pointer.
int32_t lo(void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

template <typename F>
int64_t fnAddress(F f)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(f));
}
} // namespace

// C linkage keeps the names unmangled and default visibility lets them be exported, both of which
// a lookup by name needs.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT int64_t InitRuntimeApiDL(void* data)
{
    ++fake.initCalls;
    fake.block = static_cast<const RuntimeApiData*>(data);
    // The call and the block are recorded before this check, so a test can see a refused block
    // too; post then keeps its earlier value.
    if (fake.block->major != 2)
        return -1;
    fake.post = resolvePost(fake.block);
    return 0;
}
FAKE_EXPORT void scanInDevice(const char* filter, VXScanCallback cb)
{
    fake.scanFilters.push_back(std::string("in:") + filter);
    // Looking up an unknown filter adds an empty list, which is reported as nullptr with count 0.
    // The callback runs before the scan returns and is given a pointer into fake's own list, not a
    // copy.
    auto& v = fake.inputs[filter];
    cb(v.empty() ? nullptr : v.data(), static_cast<int32_t>(v.size()));
}
FAKE_EXPORT void scanOutDevice(const char* filter, VXScanCallback cb)
{
    fake.scanFilters.push_back(std::string("out:") + filter);
    auto& v = fake.outputs[filter];
    cb(v.empty() ? nullptr : v.data(), static_cast<int32_t>(v.size()));
}
FAKE_EXPORT void* connectDevice(int32_t in, int32_t out, const char* productId, VXReceiveCallback r,
                                VXStateCallback s, VXSentCallback t)
{
    ++fake.connectCalls;
    fake.connectIn = in;
    fake.connectOut = out;
    fake.productId = productId;
    fake.receive = r;
    fake.state = s;
    fake.sent = t;
    return fake.nextHandle;
}
FAKE_EXPORT void registerSendPort(void* device, int64_t port) { fake.registered.emplace_back(device, port); }
FAKE_EXPORT int32_t deviceProcessCallback(void* device, VXProcessCallback cb)
{
    if (device == nullptr)
        return -1;
    fake.process = cb;
    return 0;
}
FAKE_EXPORT int32_t sendMidiMessage(void* device, int32_t address, const uint8_t* data, int32_t length, int32_t kind)
{
    if (device == nullptr)
        return -1;
    // A refused message is neither recorded nor numbered, so after a reset the accepted ones are
    // numbered 0, 1, 2 without gaps.
    if (fake.refuseSendsWith < 0)
        return fake.refuseSendsWith;
    const auto* p = static_cast<const uint8_t*>(data);
    fake.sentMessages.push_back({device, static_cast<uint32_t>(address),
                                 length > 0 ? std::vector<uint8_t>(p, p + length) : std::vector<uint8_t>(), kind});
    return fake.nextSequence++;
}
FAKE_EXPORT bool checkDeviceConnecting(void* device)
{
    fake.checked.push_back(device);
    return device != nullptr && fake.present;
}
FAKE_EXPORT void disConnectDevice(void* device) { fake.disconnected.push_back(device); }
FAKE_EXPORT int32_t deviceStartUpdate(void*, const char* path)
{
    fake.lastPath = path;
    return fake.updateResult;
}
FAKE_EXPORT int32_t deviceStartBoot(void*, const char* path)
{
    fake.lastPath = path;
    return fake.bootResult;
}
FAKE_EXPORT bool checkDeviceNeedUpdateBoot(void*, const char* path, int32_t a, int32_t b, int32_t c, int32_t d,
                                           int32_t e, int32_t f, int32_t g, int32_t h)
{
    fake.lastPath = path;
    fake.bootArgs = {a, b, c, d, e, f, g, h};
    return true;
}
// Compression stand-in: reverses the bytes; decompression refuses anything starting with 0xFF.
FAKE_EXPORT int32_t toolStartCompress(const uint8_t* src, int32_t length, uint8_t* dst)
{
    // {1, 2, 3} becomes {3, 2, 1}, and a second reversal restores it. The buffers must not
    // overlap, or bytes would be overwritten before they are read.
    for (int32_t i = 0; i < length; ++i)
        dst[i] = src[length - 1 - i];
    return length;
}
FAKE_EXPORT int32_t toolStartDecompress(const uint8_t* src, int32_t length, uint8_t* dst)
{
    // Compressed data starts with the last source byte, so a source ending in 0xFF, such as {1,
    // 0xFF}, compresses but is refused here.
    if (length > 0 && src[0] == 0xFF)
        return -1;
    for (int32_t i = 0; i < length; ++i)
        dst[i] = src[length - 1 - i];
    return length;
}
// Gives a fixed result and leaves both output pointers untouched.
FAKE_EXPORT int32_t namConvertCloData(void*, const char*, const char*, const char*, uint8_t*, uint64_t*)
{
    return 8840;
}

RuntimeObject& MessageBuilder::make()
{
    // Each object has its own allocation, so pointers already handed out stay valid when _objects
    // grows.
    _objects.push_back(std::make_unique<RuntimeObject>());
    std::memset(_objects.back().get(), 0, sizeof(RuntimeObject));
    return *_objects.back();
}
RuntimeObject* MessageBuilder::int32(int32_t v)
{
    auto& o = make();
    o.type = RuntimeObject_kInt32;
    o.value.asInt32 = v;
    return &o;
}
RuntimeObject* MessageBuilder::int64(int64_t v)
{
    auto& o = make();
    o.type = RuntimeObject_kInt64;
    o.value.asInt64 = v;
    return &o;
}
RuntimeObject* MessageBuilder::array(std::vector<RuntimeObject*> items)
{
    // The message points into this list, so the builder has to keep it. The items are only pointed
    // to and must live as long as the array.
    _arrays.push_back(std::make_unique<std::vector<RuntimeObject*>>(std::move(items)));
    auto& o = make();
    o.type = RuntimeObject_kArray;
    o.value.asArray.length = static_cast<int64_t>(_arrays.back()->size());
    o.value.asArray.values = _arrays.back()->data();
    return &o;
}
RuntimeObject* MessageBuilder::state(void* device, int32_t state)
{
    // In the three messages below, the first number tells the kind (0 state, 1 receive, 2 process)
    // and the second is the address of the callback it is meant for.
    return array({int32(0), int64(fnAddress(fake.state)), int32(lo(device)), int32(state)});
}
RuntimeObject* MessageBuilder::receive(void* device, uint32_t address, const std::vector<uint8_t>& bytes, int32_t type)
{
    // The builder does not free this buffer; it passes to whoever takes the message. Empty input
    // still gets one byte, since malloc(0) may return null, but its length is sent as 0.
    auto* buffer = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    return array({int32(1), int64(fnAddress(fake.receive)), int64(reinterpret_cast<intptr_t>(device)),
                  int32(static_cast<int32_t>(address)), int64(reinterpret_cast<intptr_t>(buffer)),
                  int32(static_cast<int32_t>(bytes.size())), int32(type)});
}
RuntimeObject* MessageBuilder::process(void* device, int32_t phase, int32_t done, int32_t total, int32_t source)
{
    return array({int32(2), int64(fnAddress(fake.process)), int32(lo(device)), int32(phase), int32(done),
                  int32(total), int32(source)});
}
