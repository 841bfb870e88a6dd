// The device manager and device connection against the stand-in exports: scanning, connecting,
// sending, receiving, unplugging and progress, as the app sees them.
#include "fake_device_lib.h"
#include "support/DeviceLinkJournal.h"
#include "support/QtTestHelpers.h"
#include "thirdTools/EventBus/vx_events.h"
#include "usb_tools/VXDeviceManager.h"
#include "usb_tools/VXDeviceMessageSink.h"
#include "usb_tools/device_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The keys under which the tests plug in ports. A scan asks for them in this order, and the first
// name with both an input and an output wins.
const std::string kMarun = "Oriska II Marun";
const std::string kKelvo = "Oriska II Kelvo";
const std::string kMidi = "Oriska II MIDI";

class DeviceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceManager::instance();
        fake.resetDevice();
        // The journal is listening on the bus before a link exists, so it can't miss an event from
        // the link's first scan.
        journal = std::make_unique<DeviceLinkJournal>();
        journal->listen(bus);
        freshLink();
    }
    void TearDown() override
    {
        // The link refers to the bus and the journal, so it goes first, while both still exist.
        // Events it has already posted are then run off before the journal is destroyed.
        link.reset();
        vxtest::drainPosted();
    }
    // A new device link on the test's bus, the journal its sink.
    void freshLink()
    {
        // The old link is destroyed before the new one is built. Assigning directly would
        // construct the new link first, and for a moment two would share the bus and the journal.
        link.reset();
        link = std::make_unique<VXDeviceManager>(bus, *journal);
    }
    VXDeviceManager& manager() { return *link; }
    // One scan is enough to connect, and it does so before it returns, so no waiting is needed.
    // The result is null if the connection failed.
    std::shared_ptr<VXDevice> plugAndConnect(const std::string& name = kMarun)
    {
        fake.inputs[name] = {1};
        fake.outputs[name] = {2};
        manager().startScanDevices();
        return manager().getCurrentDevice();
    }
    // Needs a connected device, because the current device is used without a null check.
    bool post(RuntimeObject* o)
    {
        return fake.post(manager().getCurrentDevice()->receivePort().nativePort(), o);
    }

    EventBus bus;
    std::unique_ptr<DeviceLinkJournal> journal;
    std::unique_ptr<VXDeviceManager> link;
};

struct ScanCase {
    const char* what;
    std::map<std::string, std::vector<int32_t>> inputs, outputs;
    bool connects;
    // The -1 values in rows that don't connect are fillers; the ports are compared only when a
    // connection is expected.
    int32_t in, out;
    std::string name;
};

TEST_F(DeviceManagerTest, ScanConnectsWithTheLastIndicesOfTheFirstNameThatHasBothPorts)
{
    // With inputs 3 and 5 the last one, 5, is used. In the last row the first name has an input,
    // 9, but no output; that 9 must not be paired with the other name's output, so the result is 6
    // and 7.
    const std::vector<ScanCase> cases = {
        {"two inputs and one output", {{kMarun, {3, 5}}}, {{kMarun, {4}}}, true, 5, 4, kMarun},
        {"only an input", {{kMarun, {3}}}, {}, false, -1, -1, ""},
        {"only an output", {}, {{kMarun, {3}}}, false, -1, -1, ""},
        {"QX-510 before QX-640", {{kKelvo, {0}}, {kMidi, {2}}}, {{kKelvo, {1}}, {kMidi, {3}}}, true, 0, 1, kKelvo},
        {"a half-found QX-720 leaves the QX-640", {{kMarun, {9}}, {kMidi, {6}}}, {{kMidi, {7}}}, true, 6, 7, kMidi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old link goes before the records are reset, so a disconnect caused by destroying it
        // can't leak into the next case.
        freshLink();
        fake.resetDevice();
        fake.inputs = c.inputs;
        fake.outputs = c.outputs;
        manager().startScanDevices();
        // Every name is scanned, inputs before outputs, in the fixed order.
        EXPECT_EQ(fake.scanFilters, (std::vector<std::string>{"in:" + kMarun, "out:" + kMarun, "in:" + kKelvo,
                                                              "out:" + kKelvo, "in:" + kMidi, "out:" + kMidi}));
        EXPECT_EQ(fake.connectCalls, c.connects ? 1 : 0);
        auto device = manager().getCurrentDevice();
        ASSERT_EQ(device != nullptr, c.connects);
        if (c.connects) {
            EXPECT_EQ(fake.connectIn, c.in);
            EXPECT_EQ(fake.connectOut, c.out);
            EXPECT_EQ(fake.productId, "97");
            EXPECT_EQ(device->name().toStdString(), c.name);
            EXPECT_EQ(device->handle(), fake.nextHandle);
        }
    }
}

TEST_F(DeviceManagerTest, ConnectingIsAnnouncedOnceAndProgressBecomesProcessEvents)
{
    auto device = plugAndConnect();
    ASSERT_TRUE(device);
    ASSERT_NE(fake.process, nullptr);
    MessageBuilder b;
    ASSERT_TRUE(post(b.process(device->handle(), 2, 5, 9, 111)));
    ASSERT_TRUE(vxtest::spinUntil([&] { return !journal->progress.empty(); }));
    EXPECT_EQ(journal->states, (std::vector<ConnectionStatus>{ConnectionStatus::connecting}));
    EXPECT_EQ(journal->progress[0], (std::vector<int64_t>{2, 5, 9, 111}));

    // A second processor while one is connected: the tick only checks the first.
    fake.inputs[kKelvo] = {7};
    fake.outputs[kKelvo] = {8};
    // A direct request for a second connection returns null and makes no call to the library; the
    // count of connect calls below stays at 1.
    EXPECT_EQ(manager().connectDevice(7, 8, QString::fromStdString(kKelvo)), nullptr);
    manager().setScanInterval(10);
    manager().startScanTimer();
    // Three checks show that the timer keeps asking about the connected device instead of
    // connecting again.
    ASSERT_TRUE(vxtest::spinUntil([&] { return fake.checked.size() >= 3; }));
    EXPECT_EQ(fake.connectCalls, 1);
    EXPECT_EQ(manager().getCurrentDevice(), device);
    EXPECT_EQ(journal->states.size(), 1u);
}

TEST_F(DeviceManagerTest, ANullHandleIsNoConnectionAndTheNextTickTriesAgain)
{
    fake.inputs[kMarun] = {1};
    fake.outputs[kMarun] = {2};
    fake.nextHandle = nullptr;
    manager().startScanDevices();
    EXPECT_EQ(fake.connectCalls, 1);
    EXPECT_FALSE(manager().hasDeviceConnect());
    EXPECT_TRUE(fake.registered.empty());

    manager().setScanInterval(10);
    manager().startScanTimer();
    // The first attempt came from the direct scan, so a second one proves that the timer tries
    // again after a null handle.
    ASSERT_TRUE(vxtest::spinUntil([&] { return fake.connectCalls >= 2; }));
    EXPECT_FALSE(manager().hasDeviceConnect());
    fake.nextHandle = reinterpret_cast<void*>(0x5678);
    ASSERT_TRUE(vxtest::spinUntil([&] { return manager().hasDeviceConnect(); }));
    vxtest::drainPosted();
    // However many attempts failed before, one event is announced, for the one that succeeded.
    EXPECT_EQ(journal->states, (std::vector<ConnectionStatus>{ConnectionStatus::connecting}));
}

TEST_F(DeviceManagerTest, CurrentDeviceChangedComesWithTheConnectionAndWithTheUnplug)
{
    // What the handler sees: the device, and whether the model already dropped its patch.
    std::vector<std::string> seen;
    // The link outlives the test body, since TearDown destroys it. The context is declared after
    // the vector and so destroyed before it, which ends the connection while the vector the lambda
    // writes to still exists.
    QObject context;
    QObject::connect(&manager(), &VXDeviceManager::currentDeviceChanged, &context, [&] {
        seen.push_back(manager().getCurrentDevice() ? "device" : "none");
        seen.back() += journal->lines.empty() || journal->lines.back() != "reset" ? "" : " after reset";
    });
    ASSERT_TRUE(plugAndConnect());
    EXPECT_EQ(seen, (std::vector<std::string>{"device"}));
    manager().startScanDevices(); // a scan while connected changes nothing
    EXPECT_EQ(seen.size(), 1u);

    // The ports have to vanish together with the device; otherwise the scan after the unplug would
    // find them and connect again.
    fake.present = false;
    fake.inputs.clear();
    fake.outputs.clear();
    manager().setScanInterval(10);
    manager().startScanTimer();
    ASSERT_TRUE(vxtest::spinUntil([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen.size(), 2u);
    // The suffix is added only while "reset" is the journal's last line, so this also shows that
    // the signal comes before the "not connected" event is recorded.
    EXPECT_EQ(seen[1], "none after reset");
}

TEST_F(DeviceManagerTest, UnplugDisconnectsResetsThePatchBeforeTheEventAndScansAgain)
{
    auto device = plugAndConnect();
    ASSERT_TRUE(device);
    // Handle and port number are noted now, because the unplug clears the device's handle. The
    // shared pointer keeps the device itself alive after the manager has let go of it.
    void* handle = device->handle();
    const int64_t port = device->receivePort().nativePort();
    vxtest::drainPosted();
    journal->lines.clear();

    fake.present = false;
    fake.inputs.clear();
    fake.outputs.clear();
    // Cleared so that new entries can come only from a scan made after the device vanished.
    fake.scanFilters.clear();
    manager().setScanInterval(10);
    manager().startScanTimer();
    ASSERT_TRUE(vxtest::spinUntil([&] { return !journal->lines.empty() && !fake.scanFilters.empty(); }));
    EXPECT_FALSE(manager().hasDeviceConnect());
    EXPECT_EQ(fake.disconnected, (std::vector<void*>{handle}));
    EXPECT_EQ(device->handle(), nullptr);
    ASSERT_GE(journal->lines.size(), 2u);
    EXPECT_EQ(journal->lines[0], "reset");
    EXPECT_EQ(journal->lines[1], "not connected");

    // The old port is closed: what the library still posts to it goes nowhere.
    MessageBuilder b;
    EXPECT_FALSE(fake.post(port, b.int32(1)));

    // Plugged back in: connected again on the next tick.
    fake.present = true;
    fake.inputs[kMarun] = {1};
    fake.outputs[kMarun] = {2};
    ASSERT_TRUE(vxtest::spinUntil([&] { return manager().hasDeviceConnect(); }));
}

TEST_F(DeviceManagerTest, EachReceivedMessageReachesTheSinkThenItsNoticeBeforeTheNextMessage)
{
    auto device = plugAndConnect();
    MessageBuilder b;
    const std::vector<uint8_t> answer = {0x2A, 0x00, 0x00, 0x00};
    ASSERT_TRUE(post(b.receive(device->handle(), 0x90000, answer)));
    // Posted before the event loop runs, so both wait in the queue together. The journal writes
    // addresses in decimal: 0x90000 is 589824 and 0x5000017 is 83886103.
    ASSERT_TRUE(post(b.receive(device->handle(), 0x5000017, {})));
    ASSERT_TRUE(vxtest::spinUntil([&] { return journal->notices.size() == 2; }));
    // Both messages were queued before either was handled: still, the notice of the first is
    // handled before the second message reaches the model.
    EXPECT_EQ(journal->messageOrder(), (std::vector<std::string>{"sink 589824", "notice 589824", "sink 83886103", "notice 83886103"}));
    EXPECT_EQ(journal->analysed[0].second, answer);
    EXPECT_EQ(journal->notices[0].second, answer);
    EXPECT_TRUE(journal->notices[1].second.empty());
}

TEST_F(DeviceManagerTest, RequestsAndWritesGoOutWithTheirEncodedPayloads)
{
    auto device = plugAndConnect();
    ASSERT_TRUE(device->requestMessage(0x90000));
    device->sendMessage(0x1040003, VXPayloadMap{{"slot", VXMapDataEle(2, "int", 3)},
                                                {"parameter", VXMapDataEle(2, "int", 7)},
                                                {"value", VXMapDataEle(4, "float", VXFieldValue{0.5})}});
    ASSERT_EQ(fake.sentMessages.size(), 2u);
    EXPECT_EQ(fake.sentMessages[0].address, 0x90000u);
    EXPECT_EQ(fake.sentMessages[0].kind, 17);
    EXPECT_TRUE(fake.sentMessages[0].bytes.empty());
    EXPECT_EQ(fake.sentMessages[1].address, 0x1040003u);
    EXPECT_EQ(fake.sentMessages[1].kind, 18);
    // The fields follow in the order the payload lists them, not sorted by name, each in its
    // stated width with the low byte first: 3 becomes 03 00, 7 becomes 07 00, and 0.5 as a 32-bit
    // float is 0x3F000000, hence 00 00 00 3F.
    EXPECT_EQ(fake.sentMessages[1].bytes, (std::vector<uint8_t>{0x03, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x3F}));
    EXPECT_EQ(device->tasks().back()->id, 1);
}

TEST_F(DeviceManagerTest, TheTaskListKeepsOnlyTheLatestOfARepeatedMessageAndStaysBounded)
{
    auto device = plugAndConnect();
    const VXPayloadMap one{{"v", VXMapDataEle(1, "int", 1)}};
    device->sendMessage(0x1040003, one);
    device->sendMessage(0x1040003, one);
    ASSERT_EQ(device->tasks().size(), 1u);
    // Numbers start at 0, so id 1 shows that the second send replaced the first in the list, not
    // that it was dropped as a duplicate.
    EXPECT_EQ(device->tasks().back()->id, 1);
    // A request after a write of the same address is another kind: both stay.
    device->requestMessage(0x1040003);
    EXPECT_EQ(device->tasks().size(), 2u);

    // A payload the encoder refuses sends nothing and records nothing.
    const size_t sent = fake.sentMessages.size();
    EXPECT_EQ(device->sendMessage(0x30002, VXPayloadMap{{"value", VXMapDataEle(4, "float", 1)}}), nullptr);
    EXPECT_EQ(fake.sentMessages.size(), sent);
    EXPECT_EQ(device->tasks().size(), 2u);

    // A long session of edits to alternating addresses: the record stays bounded and keeps the newest.
    for (uint32_t i = 0; i < 10000; ++i)
        device->sendMessage(0x1040003 + (i % 2), one);
    // The two addresses alternate so that no send directly repeats the one before it, and the list
    // grows until it reaches its limit.
    EXPECT_EQ(device->tasks().size(), VXDevice::kMaxRecordedTasks);
    // The last i is 9999, which is odd, so the newest task has the base address plus 1.
    EXPECT_EQ(device->tasks().back()->address, 0x1040004u);
    EXPECT_EQ(device->tasks().back()->id, fake.nextSequence - 1);
}

TEST_F(DeviceManagerTest, WirelessDriverProgressFollowsSourceOneOnly)
{
    plugAndConnect();
    int ended = 0;
    QObject::connect(&manager(), &VXDeviceManager::wirelessDriverTransferEnded, [&ended] { ++ended; });
    struct Step {
        int64_t source, phase, done, total;
        double progress;
        const char* text;
        int endedSignals;
    };
    // The steps build on one another, so their order matters. 10 of 40 gives 0.25; a total of 0 is
    // left out, as it could not be divided by. Phase 0 signals the end and keeps the progress,
    // while phase -1 signals it and sets the progress back to 0 but leaves the text.
    const std::vector<Step> steps = {
        {1, 1, 10, 0, 0.0, "", 0},     // total 0 changes nothing
        {1, 1, 10, 40, 0.25, "10/40", 0},
        {2, 1, 40, 40, 0.25, "10/40", 0}, // the firmware update's own progress is not ours
        {1, 0, 0, 0, 0.25, "10/40", 1},
        {1, -1, 0, 0, 0.0, "10/40", 2},
    };
    for (const auto& s : steps) {
        VXMessageProcessEvent e;
        e.source = s.source;
        e.phase = s.phase;
        e.done = s.done;
        e.total = s.total;
        bus.fire(std::move(e));
        // Events fired on the bus are handled from the event loop, so it has to run before the
        // result is read.
        vxtest::drainPosted();
        EXPECT_DOUBLE_EQ(manager().progress(), s.progress);
        EXPECT_EQ(manager().progressText().toStdString(), s.text);
        EXPECT_EQ(ended, s.endedSignals);
    }
}

TEST_F(DeviceManagerTest, TheModelComesFromThePortNameTheDeviceWasFoundBy)
{
    struct ModelCase {
        std::string name;
        bool is720, is510, is640;
        int perBank, bankOf7, positionOf7;
        const char* firmwareTag;
    };
    const std::vector<ModelCase> cases = {
        {kMarun, true, false, false, 5, 2, 3, "QX720"},
        {kKelvo, false, true, false, 3, 2, 2, "QX510"},
        {kMidi, false, false, true, 4, 2, 4, "QX640"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshLink();
        fake.resetDevice();
        auto device = plugAndConnect(c.name);
        ASSERT_TRUE(device);
        EXPECT_EQ(device->isDevice720(), c.is720);
        EXPECT_EQ(device->isDevice510(), c.is510);
        EXPECT_EQ(device->isDevice640(), c.is640);
        EXPECT_EQ(manager().getPresetNum(), c.perBank);
        EXPECT_EQ(manager().getPresertPIndex(7), c.bankOf7);
        EXPECT_EQ(manager().getPresertMIndex(7), c.positionOf7);

        VXByteList file(96, 0);
        for (const char* tag : {"QX720", "QX510", "QX640"}) {
            // Copies the five letters without a terminator into bytes 16 to 20, overwriting the
            // tag of the round before.
            std::copy(tag, tag + 5, file.begin() + 16);
            EXPECT_EQ(device->isDeviceFirmware(file), std::string(tag) == c.firmwareTag) << tag;
        }
        // The loop ends with the last tag in place. Putting the device's own tag back makes sure
        // the cut files below are refused for their length and not for naming another model.
        std::copy(c.firmwareTag, c.firmwareTag + 5, file.begin() + 16);
        // Twenty bytes end at index 19, one short of the tag's last character.
        EXPECT_FALSE(device->isDeviceFirmware(VXByteList(file.begin(), file.begin() + 20)));
        // Files of 21 to 95 bytes name the model but have no whole header (no byte 33).
        EXPECT_FALSE(device->isDeviceFirmware(VXByteList(file.begin(), file.begin() + 21)));
        EXPECT_FALSE(device->isDeviceFirmware(VXByteList(file.begin(), file.begin() + 95)));
    }
}

TEST_F(DeviceManagerTest, CompressionRoutinesCopyThroughFixedBuffersAndFailEmpty)
{
    // The export reverses its input here, so a reversed result proves that the data went through
    // the library and came back with its right length.
    EXPECT_EQ(VXDeviceManager::startCompressData({1, 2, 3}), (VXByteList{3, 2, 1}));
    EXPECT_EQ(VXDeviceManager::startDecompressData({4, 5}), (VXByteList{5, 4}));
    // A leading 0xFF makes the export report failure, and the caller then sees an empty list
    // instead of partial data.
    EXPECT_TRUE(VXDeviceManager::startDecompressData({0xFF, 1}).empty());
}

} // namespace
