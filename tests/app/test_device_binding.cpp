// The app's binding of the native interface and its runtime ports, against a small stand-in for
// the library's exports defined in this program. The program is built with its symbols exported,
// so the app finds these functions by name exactly as it finds the real library's.
#include "support/QtTestHelpers.h"
#include "usb_tools/device_manager.h"
#include "usb_tools/runtime_ports.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the stand-in library saw and what it will answer.
struct FakeLib {
    int initCalls = 0;
    const RuntimeApiData* block = nullptr;
    RuntimePostObjectFunction post = nullptr;

    std::map<std::string, std::vector<int32_t>> inputs, outputs; // filter -> indices reported
    std::vector<std::string> scanFilters;

    void* nextHandle = reinterpret_cast<void*>(0x1234);
    int connectCalls = 0;
    int32_t connectIn = -1, connectOut = -1;
    std::string productId;
    VXReceiveCallback receive = nullptr;
    VXStateCallback state = nullptr;
    VXSentCallback sent = nullptr;
    VXProcessCallback process = nullptr;
    std::vector<std::pair<void*, int64_t>> registered;

    std::vector<int32_t> bootArgs;
    std::string lastPath;
};

FakeLib fake;

RuntimePostObjectFunction resolvePost(const RuntimeApiData* block)
{
    for (const RuntimeApiEntry* e = block->functions; e->name != nullptr; ++e)
        if (std::strcmp(e->name, "RuntimePostObject") == 0)
            return reinterpret_cast<RuntimePostObjectFunction>(e->function);
    return nullptr;
}

} // namespace

// The stand-in exports. getNormalWav is left out on purpose: a missing export must fail alone.
extern "C" {
__attribute__((visibility("default"))) intptr_t InitRuntimeApiDL(void* data)
{
    ++fake.initCalls;
    fake.block = static_cast<const RuntimeApiData*>(data);
    if (fake.block->major != 2)
        return -1;
    fake.post = resolvePost(fake.block);
    return 0;
}
__attribute__((visibility("default"))) void scanInDevice(const char* filter, VXScanCallback cb)
{
    fake.scanFilters.push_back(std::string("in:") + filter);
    auto& v = fake.inputs[filter];
    cb(v.empty() ? nullptr : v.data(), static_cast<int32_t>(v.size()));
}
__attribute__((visibility("default"))) void scanOutDevice(const char* filter, VXScanCallback cb)
{
    fake.scanFilters.push_back(std::string("out:") + filter);
    auto& v = fake.outputs[filter];
    cb(v.empty() ? nullptr : v.data(), static_cast<int32_t>(v.size()));
}
__attribute__((visibility("default"))) void* connectDevice(int32_t in, int32_t out, const char* productId,
                                                           VXReceiveCallback r, VXStateCallback s, VXSentCallback t)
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
__attribute__((visibility("default"))) void registerSendPort(void* device, int64_t port)
{
    fake.registered.emplace_back(device, port);
}
__attribute__((visibility("default"))) int32_t deviceProcessCallback(void* device, VXProcessCallback cb)
{
    if (device == nullptr)
        return -1;
    fake.process = cb;
    return 0;
}
__attribute__((visibility("default"))) int32_t sendMidiMessage(void*, int32_t, void*, int32_t, int32_t) { return 0; }
__attribute__((visibility("default"))) bool checkDeviceConnecting(void* device) { return device != nullptr; }
__attribute__((visibility("default"))) void disConnectDevice(void*) {}
__attribute__((visibility("default"))) int32_t deviceStartUpdate(void*, const char* path)
{
    fake.lastPath = path;
    return 0;
}
__attribute__((visibility("default"))) int32_t deviceStartBoot(void*, const char* path)
{
    fake.lastPath = path;
    return -4;
}
__attribute__((visibility("default"))) bool checkDeviceNeedUpdateBoot(void*, const char* path, int32_t a, int32_t b,
                                                                      int32_t c, int32_t d, int32_t e, int32_t f,
                                                                      int32_t g, int32_t h)
{
    fake.lastPath = path;
    fake.bootArgs = {a, b, c, d, e, f, g, h};
    return true;
}
__attribute__((visibility("default"))) int32_t toolStartCompress(uint8_t*, int32_t length, uint8_t*) { return length; }
__attribute__((visibility("default"))) int32_t toolStartDecompress(uint8_t*, int32_t, uint8_t*) { return -1; }
__attribute__((visibility("default"))) int32_t namConvertCloData(void*, const char*, const char*, const char*,
                                                                 uint8_t*, uint64_t*)
{
    return 8840;
}
}

namespace {

// Builds NativeMessage arrays in the library's layout; the objects live as long as the builder.
class MessageBuilder {
public:
    RuntimeObject* int32(int32_t v)
    {
        auto& o = make();
        o.type = RuntimeObject_kInt32;
        o.value.asInt32 = v;
        return &o;
    }
    RuntimeObject* int64(int64_t v)
    {
        auto& o = make();
        o.type = RuntimeObject_kInt64;
        o.value.asInt64 = v;
        return &o;
    }
    RuntimeObject* array(std::vector<RuntimeObject*> items)
    {
        _arrays.push_back(std::make_unique<std::vector<RuntimeObject*>>(std::move(items)));
        auto& o = make();
        o.type = RuntimeObject_kArray;
        o.value.asArray.length = static_cast<int64_t>(_arrays.back()->size());
        o.value.asArray.values = _arrays.back()->data();
        return &o;
    }
    RuntimeObject* state(void* device, int32_t state)
    {
        return array({int32(0), int64(fnAddress(fake.state)), int32(lo(device)), int32(state)});
    }
    RuntimeObject* receive(void* device, uint32_t address, const std::vector<uint8_t>& bytes, int32_t type = 0)
    {
        // The library hands over a C-heap buffer with the message.
        auto* buffer = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
        if (!bytes.empty())
            std::memcpy(buffer, bytes.data(), bytes.size());
        return array({int32(1), int64(fnAddress(fake.receive)), int64(reinterpret_cast<intptr_t>(device)),
                      int32(static_cast<int32_t>(address)), int64(reinterpret_cast<intptr_t>(buffer)),
                      int32(static_cast<int32_t>(bytes.size())), int32(type)});
    }
    RuntimeObject* process(void* device, int32_t phase, int32_t done, int32_t total, int32_t source)
    {
        return array({int32(2), int64(fnAddress(fake.process)), int32(lo(device)), int32(phase), int32(done),
                      int32(total), int32(source)});
    }

private:
    static int32_t lo(void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }
    template <typename F>
    static int64_t fnAddress(F f)
    {
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(f));
    }
    RuntimeObject& make()
    {
        _objects.push_back(std::make_unique<RuntimeObject>());
        std::memset(_objects.back().get(), 0, sizeof(RuntimeObject));
        return *_objects.back();
    }
    std::vector<std::unique_ptr<RuntimeObject>> _objects;
    std::vector<std::unique_ptr<std::vector<RuntimeObject*>>> _arrays;
};

struct Received {
    void* device;
    uint32_t address;
    std::vector<uint8_t> bytes;
    int32_t type;
};

// A device as the app sees it: a receive port and handlers recording what arrives.
struct Link {
    RuntimeReceivePort port;
    std::vector<Received> received;
    std::vector<std::pair<void*, int32_t>> states;
    std::vector<std::vector<int32_t>> progress;
    void* handle = nullptr;

    void connect(int in = 5, int out = 4)
    {
        handle = DeviceManager::connectDevice(
            in, out, port,
            [this](void* d, uint32_t a, void* data, uint32_t n, int32_t t) {
                auto* p = static_cast<uint8_t*>(data);
                received.push_back({d, a, std::vector<uint8_t>(p, p + n), t});
                std::free(data);
            },
            [this](void* d, int32_t s) { states.emplace_back(d, s); }, [](void*, int32_t, int32_t, int32_t) {});
        if (handle != nullptr)
            DeviceManager::setDeviceProcess(handle, [this](void*, int32_t ph, int32_t dn, int32_t tt, int32_t src) {
                progress.push_back({ph, dn, tt, src});
            });
    }
};

class DeviceBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceManager::instance();
        fake.nextHandle = reinterpret_cast<void*>(0x1234);
        fake.registered.clear();
        fake.scanFilters.clear();
        fake.inputs.clear();
        fake.outputs.clear();
    }
    static bool post(int64_t port, RuntimeObject* o) { return fake.post(port, o); }
};

TEST_F(DeviceBinding, FirstUseHandsTheLibraryOneRuntimeBlockWithRuntimePostObject)
{
    ASSERT_EQ(fake.initCalls, 1);
    ASSERT_NE(fake.block, nullptr);
    EXPECT_EQ(fake.block->major, 2);
    ASSERT_NE(fake.post, nullptr);
    // The table ends right after its one entry.
    EXPECT_STREQ(fake.block->functions[0].name, "RuntimePostObject");
    EXPECT_EQ(fake.block->functions[1].name, nullptr);
    DeviceManager::instance();
    EXPECT_EQ(fake.initCalls, 1);
}

TEST_F(DeviceBinding, ScanHandlersGetTheIndicesDuringTheCallAndTheLatestHandlerWins)
{
    fake.inputs["Oriska II Marun"] = {3, 5};
    std::vector<int32_t> first, second;
    bool firstCalled = false;
    DeviceManager::scanInDevice("Oriska II Marun", [&](std::span<const int32_t> idx) {
        firstCalled = true;
        first.assign(idx.begin(), idx.end());
    });
    EXPECT_EQ(first, (std::vector<int32_t>{3, 5}));

    // No match: the handler still runs, with nothing.
    firstCalled = false;
    bool secondCalled = false;
    DeviceManager::scanInDevice("Oriska II Kelvo", [&](std::span<const int32_t> idx) {
        secondCalled = true;
        second.assign(idx.begin(), idx.end());
    });
    EXPECT_FALSE(firstCalled);
    EXPECT_TRUE(secondCalled);
    EXPECT_TRUE(second.empty());

    // The filter reaches the library as UTF-8 text.
    DeviceManager::scanOutDevice(QStringLiteral("Oriska II Marun \u00e9"), [](std::span<const int32_t>) {});
    EXPECT_EQ(fake.scanFilters.back(), "out:Oriska II Marun \xc3\xa9");
}

TEST_F(DeviceBinding, ConnectPassesTheProductIdAndRegistersTheDevicePort)
{
    Link link;
    link.connect(5, 4);
    EXPECT_EQ(link.handle, fake.nextHandle);
    EXPECT_EQ(fake.connectIn, 5);
    EXPECT_EQ(fake.connectOut, 4);
    EXPECT_EQ(fake.productId, "97");
    ASSERT_EQ(fake.registered.size(), 1u);
    EXPECT_EQ(fake.registered[0].first, fake.nextHandle);
    EXPECT_EQ(fake.registered[0].second, link.port.nativePort());
    EXPECT_NE(link.port.nativePort(), 0);
}

TEST_F(DeviceBinding, ANullHandleRegistersNothing)
{
    fake.nextHandle = nullptr;
    Link link;
    link.connect();
    EXPECT_EQ(link.handle, nullptr);
    EXPECT_TRUE(fake.registered.empty());
}

TEST_F(DeviceBinding, EachKindOfMessageReachesItsHandlerOnTheUiThreadInPostingOrder)
{
    Link link;
    link.connect();
    std::atomic<bool> allPosted{false};
    std::thread midi([&] {
        MessageBuilder b;
        EXPECT_TRUE(post(link.port.nativePort(), b.receive(link.handle, 0x90000, {0x07, 0x00, 0x00, 0x00}, 1)));
        EXPECT_TRUE(post(link.port.nativePort(), b.process(link.handle, 1, 10, 40, 1)));
        EXPECT_TRUE(post(link.port.nativePort(), b.state(link.handle, -1)));
        EXPECT_TRUE(post(link.port.nativePort(), b.receive(link.handle, 0x1040003, {}, 0)));
        allPosted = true;
        // b goes out of scope here: the app must have copied every message already.
    });
    midi.join();
    ASSERT_TRUE(allPosted);
    // Nothing is delivered on the posting thread or before the UI loop runs.
    EXPECT_TRUE(link.received.empty());
    ASSERT_TRUE(vxtest::spinUntil([&] { return link.received.size() == 2 && link.states.size() == 1; }));
    EXPECT_EQ(link.received[0].address, 0x90000u);
    EXPECT_EQ(link.received[0].bytes, (std::vector<uint8_t>{0x07, 0x00, 0x00, 0x00}));
    EXPECT_EQ(link.received[0].device, link.handle);
    EXPECT_EQ(link.received[0].type, 1);
    EXPECT_EQ(link.received[1].address, 0x1040003u);
    EXPECT_TRUE(link.received[1].bytes.empty());
    ASSERT_EQ(link.progress.size(), 1u);
    EXPECT_EQ(link.progress[0], (std::vector<int32_t>{1, 10, 40, 1}));
    EXPECT_EQ(link.states[0].second, -1);
}

TEST_F(DeviceBinding, ManyPostsFromAnotherThreadArriveOnceEachInOrder)
{
    Link link;
    link.connect();
    constexpr int kCount = 500;
    std::thread midi([&] {
        for (int i = 0; i < kCount; ++i) {
            MessageBuilder b;
            ASSERT_TRUE(post(link.port.nativePort(), b.receive(link.handle, static_cast<uint32_t>(i), {uint8_t(i)})));
        }
    });
    ASSERT_TRUE(vxtest::spinUntil([&] { return link.received.size() >= kCount; }, 5000));
    midi.join();
    vxtest::drainPosted();
    ASSERT_EQ(link.received.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(link.received[size_t(i)].address, uint32_t(i));
}

TEST_F(DeviceBinding, MalformedMessagesNeverReachAHandler)
{
    Link link;
    link.connect();
    MessageBuilder b;
    const int64_t port = link.port.nativePort();
    const int64_t receiveFn = static_cast<int64_t>(reinterpret_cast<intptr_t>(fake.receive));
    // Not a list; an unknown kind; too few items; a non-integer item; a callback that is not ours.
    EXPECT_TRUE(post(port, b.int32(1)));
    EXPECT_TRUE(post(port, b.array({b.int32(7), b.int64(receiveFn), b.int32(0), b.int32(0)})));
    EXPECT_TRUE(post(port, b.array({b.int32(2), b.int64(receiveFn), b.int32(0)})));
    EXPECT_TRUE(post(port, b.array({b.int32(0), b.array({}), b.int32(0), b.int32(-1)})));
    auto* forged = static_cast<uint8_t*>(std::malloc(4));
    EXPECT_TRUE(post(port, b.array({b.int32(1), b.int64(0x4242), b.int64(1), b.int32(5),
                                    b.int64(reinterpret_cast<intptr_t>(forged)), b.int32(4), b.int32(0)})));
    // A well-formed message after them still arrives.
    EXPECT_TRUE(post(port, b.receive(link.handle, 0x5000017, {1})));
    ASSERT_TRUE(vxtest::spinUntil([&] { return !link.received.empty(); }));
    vxtest::drainPosted();
    ASSERT_EQ(link.received.size(), 1u);
    EXPECT_EQ(link.received[0].address, 0x5000017u);
    EXPECT_TRUE(link.states.empty());
    EXPECT_TRUE(link.progress.empty());
}

TEST_F(DeviceBinding, PostsFailForPortZeroClosedPortsAndObjectsTheRuntimeDoesNotCarry)
{
    MessageBuilder b;
    EXPECT_FALSE(post(0, b.int32(1)));
    int64_t closedPort = 0;
    {
        RuntimeReceivePort port;
        closedPort = port.nativePort();
        EXPECT_TRUE(port.isOpen());
    }
    EXPECT_FALSE(post(closedPort, b.int32(1)));

    RuntimeReceivePort port;
    RuntimeObject unknown{};
    unknown.type = 4;
    EXPECT_FALSE(post(port.nativePort(), &unknown));
    RuntimeObject negative{};
    negative.type = RuntimeObject_kArray;
    negative.value.asArray.length = -1;
    EXPECT_FALSE(post(port.nativePort(), &negative));
    RuntimeObject* nested = b.int32(0);
    for (int i = 0; i <= kRuntimeMaxNesting; ++i)
        nested = b.array({nested});
    EXPECT_FALSE(post(port.nativePort(), nested));
    EXPECT_FALSE(post(port.nativePort(), nullptr));
    EXPECT_TRUE(post(port.nativePort(), b.array({b.array({b.int64(1)})})));
}

TEST_F(DeviceBinding, ClosingAPortHandsItsQueuedMessagesToTheUndeliveredHandler)
{
    auto port = std::make_unique<RuntimeReceivePort>();
    std::vector<int64_t> delivered, dropped;
    port->listen([&](const RuntimeValue& v) { delivered.push_back(v.integer); },
                 [&](const RuntimeValue& v) { dropped.push_back(v.integer); });
    MessageBuilder b;
    ASSERT_TRUE(post(port->nativePort(), b.int32(1)));
    ASSERT_TRUE(post(port->nativePort(), b.int32(2)));
    port->close();
    vxtest::drainPosted();
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(dropped, (std::vector<int64_t>{1, 2}));
    EXPECT_FALSE(post(port->nativePort(), b.int32(3)));
}

TEST_F(DeviceBinding, MessagesWaitForAHandlerAndAHandlerMayCloseItsPort)
{
    RuntimeReceivePort port;
    MessageBuilder b;
    ASSERT_TRUE(post(port.nativePort(), b.int32(1)));
    ASSERT_TRUE(post(port.nativePort(), b.int32(2)));
    vxtest::drainPosted();
    std::vector<int64_t> delivered, dropped;
    port.listen(
        [&](const RuntimeValue& v) {
            delivered.push_back(v.integer);
            port.close();
        },
        [&](const RuntimeValue& v) { dropped.push_back(v.integer); });
    vxtest::drainPosted();
    EXPECT_EQ(delivered, (std::vector<int64_t>{1}));
    EXPECT_EQ(dropped, (std::vector<int64_t>{2}));
}

TEST_F(DeviceBinding, CallsMarshalTextsAndRecordsAndAMissingExportFailsAlone)
{
    void* h = fake.nextHandle;
    EXPECT_EQ(DeviceManager::deviceStartUpdateFirmware(h, QStringLiteral("/tmp/fw \u00fc.bin")), 0);
    EXPECT_EQ(fake.lastPath, "/tmp/fw \xc3\xbc.bin");
    EXPECT_EQ(DeviceManager::deviceStartBootload(h, QStringLiteral("/tmp/b.bin")), -4);
    EXPECT_TRUE(DeviceManager::deviceCheckCanUpdateBoot(h, QStringLiteral("/tmp/c.bin"), {1, 2, 3, 4}, {5, 6, 7, 8}));
    EXPECT_EQ(fake.bootArgs, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    fake.bootArgs.clear();
    EXPECT_FALSE(DeviceManager::deviceCheckCanUpdateBoot(h, QStringLiteral("/tmp/c.bin"), {1, 2, 3}, {5, 6, 7, 8}));
    EXPECT_TRUE(fake.bootArgs.empty());
    EXPECT_EQ(DeviceManager::namConvertCloData(h, "a.wav", "b.wav", "m.nam", nullptr, nullptr), 8840);
    // getNormalWav is not in this process: "" and the other exports keep working.
    EXPECT_EQ(DeviceManager::getNormalWav(QStringLiteral("x.wav")), QString());
    EXPECT_EQ(DeviceManager::getNormalWav(QStringLiteral("x.wav")), QString());
    EXPECT_TRUE(DeviceManager::checkDeviceConnecting(h));
}

} // namespace
