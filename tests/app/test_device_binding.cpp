// The app's binding of the native interface and its runtime ports, against the stand-in exports
// of fake_device_lib.
#include "fake_device_lib.h"
#include "support/QtTestHelpers.h"
#include "usb_tools/device_manager.h"
#include "usb_tools/runtime_ports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Holds its own copy of the bytes, because the buffer a message arrives in is freed before the
// receive handler returns.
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

    // The handlers capture this, so a Link must stay at its address once connected; moving or
    // copying it would leave them writing into the old object.
    void connect(int in = 5, int out = 4)
    {
        handle = DeviceManager::connectDevice(
            in, out, port,
            [this](void* d, uint32_t a, void* data, uint32_t n, int32_t t) {
                // The bytes are copied out before the buffer is released. With a length of zero
                // the range is empty and the record gets an empty vector.
                auto* p = static_cast<uint8_t*>(data);
                received.push_back({d, a, std::vector<uint8_t>(p, p + n), t});
                // The receive handler owns the buffer it is given and has to release it with free,
                // which matches the malloc used for hand-built messages further down.
                std::free(data);
            },
            [this](void* d, int32_t s) { states.emplace_back(d, s); }, [](void*, int32_t, int32_t, int32_t) {});
        // A failed connection has no handle to attach a progress handler to, so a Link with a null
        // handle stays without one.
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
        // The first use initialises the library, and later calls leave that alone. The reset after
        // it clears what one test recorded about devices, but the count of initialisations has to
        // survive it, since the first test below expects 1 after this set-up.
        DeviceManager::instance();
        fake.resetDevice();
    }
    // Posts through the function the app handed to the library. True means the message was
    // accepted for the port, not that a handler has seen it or that its contents make sense.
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
    // The entry with a null name ends the table, so a reader can walk it without being given a
    // length.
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
        // The indices are a view that is good only during the call, so they are copied. The scan
        // calls its handler before it returns, which is why the result can be checked without
        // running the event loop.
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
    // Zero is kept as the number of no port; a post to it is refused.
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
    // Progress is left out of the condition on purpose. It was posted before the state and the
    // last received message, so if posting order holds it has arrived by the time those have, and
    // the size check below proves it.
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
            // The address carries the running number because the single payload byte wraps: 256
            // becomes 0 again. The builder lives for one iteration, so each message has to be
            // copied during its post.
            ASSERT_TRUE(post(link.port.nativePort(), b.receive(link.handle, static_cast<uint32_t>(i), {uint8_t(i)})));
        }
    });
    // Waits while the other thread may still be posting, so posting and delivery can overlap.
    ASSERT_TRUE(vxtest::spinUntil([&] { return link.received.size() >= kCount; }, 5000));
    midi.join();
    // The wait ends at 500 messages; draining the loop afterwards lets a message delivered twice
    // show up in the exact count that follows.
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
    // Messages carry the callback's address as a 64-bit integer, so a hand-built message has to
    // name the real one to be taken for a receive message.
    const int64_t receiveFn = static_cast<int64_t>(reinterpret_cast<intptr_t>(fake.receive));
    // Not a list; an unknown kind; too few items; a non-integer item; a callback that is not ours.
    EXPECT_TRUE(post(port, b.int32(1)));
    // These posts succeed although no handler may see them: posting checks that the object can be
    // carried, and the shape of a message is judged later, on delivery.
    EXPECT_TRUE(post(port, b.array({b.int32(7), b.int64(receiveFn), b.int32(0), b.int32(0)})));
    EXPECT_TRUE(post(port, b.array({b.int32(2), b.int64(receiveFn), b.int32(0)})));
    EXPECT_TRUE(post(port, b.array({b.int32(0), b.array({}), b.int32(0), b.int32(-1)})));
    auto* forged = static_cast<uint8_t*>(std::malloc(4));
    EXPECT_TRUE(post(port, b.array({b.int32(1), b.int64(0x4242), b.int64(1), b.int32(5),
                                    b.int64(reinterpret_cast<intptr_t>(forged)), b.int32(4), b.int32(0)})));
    // Received messages whose other items are damaged still hand over their buffer, which is freed
    // (the sanitizer run's leak check fails otherwise): a frame type that is no integer, too few items.
    auto* typeless = static_cast<uint8_t*>(std::malloc(4));
    // A complete receive message has seven items: kind, callback, device, address, buffer, length
    // and frame type. Here the last is a list instead of an integer; the next message stops after
    // the buffer.
    EXPECT_TRUE(post(port, b.array({b.int32(1), b.int64(receiveFn), b.int64(1), b.int32(5),
                                    b.int64(reinterpret_cast<intptr_t>(typeless)), b.int32(4), b.array({})})));
    auto* cut = static_cast<uint8_t*>(std::malloc(4));
    EXPECT_TRUE(post(port, b.array({b.int32(1), b.int64(receiveFn), b.int64(1), b.int32(5),
                                    b.int64(reinterpret_cast<intptr_t>(cut))})));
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
        // The number is kept beyond the port's life; leaving the block destroys the port, and that
        // must close it for later posts.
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
    // The loop runs kRuntimeMaxNesting + 1 times, which wraps the integer in one list more than
    // the limit allows. With < in place of <= the depth would be exactly the limit.
    for (int i = 0; i <= kRuntimeMaxNesting; ++i)
        nested = b.array({nested});
    EXPECT_FALSE(post(port.nativePort(), nested));
    EXPECT_FALSE(post(port.nativePort(), nullptr));
    // After all the refusals the same port still accepts a well-formed object, here a list within
    // a list.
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
    // Both messages are still queued because the event loop has not run since they were posted.
    // Closing must pass them to the second handler in posting order, so that whatever they own can
    // be released.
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
            // Closing from inside the handler takes effect at once: the second message is already
            // queued, yet it goes to the undelivered handler.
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
    // A negative result from the export is passed through unchanged instead of being turned into a
    // general failure.
    EXPECT_EQ(DeviceManager::deviceStartBootload(h, QStringLiteral("/tmp/b.bin")), -4);
    EXPECT_TRUE(DeviceManager::deviceCheckCanUpdateBoot(h, QStringLiteral("/tmp/c.bin"), {1, 2, 3, 4}, {5, 6, 7, 8}));
    EXPECT_EQ(fake.bootArgs, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    fake.bootArgs.clear();
    // A record with three numbers instead of four is refused before the library is called; the
    // arguments were cleared just above and must stay empty.
    EXPECT_FALSE(DeviceManager::deviceCheckCanUpdateBoot(h, QStringLiteral("/tmp/c.bin"), {1, 2, 3}, {5, 6, 7, 8}));
    EXPECT_TRUE(fake.bootArgs.empty());
    EXPECT_EQ(DeviceManager::namConvertCloData(h, "a.wav", "b.wav", "m.nam", nullptr, nullptr), 8840);
    // getNormalWav is not in this process: "" and the other exports keep working.
    EXPECT_EQ(DeviceManager::getNormalWav(QStringLiteral("x.wav")), QString());
    // Asked a second time because a failed lookup must give the same empty result again, not just
    // on first use.
    EXPECT_EQ(DeviceManager::getNormalWav(QStringLiteral("x.wav")), QString());
    EXPECT_TRUE(DeviceManager::checkDeviceConnecting(h));
}

} // namespace
