// End to end: the app's device manager finds the emulated processor through the library's exported
// C interface, talks to it, and notices when it goes away and comes back.
#include "support/LinkRig.h"

#include "VXLibTools.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using emu::Bytes;

// The entry order fixes the bytes expected further down: slot 3 as 03 00, parameter 7 as 07 00,
// then 0.5 as the little-endian float 00 00 00 3F. The first number of each element is its width
// in bytes, so the payload is 2 + 2 + 4 = 8 bytes.
const VXPayloadMap kKnobEdit{{"slot", VXMapDataEle(2, "int", 3)},
                             {"parameter", VXMapDataEle(2, "int", 7)},
                             {"value", VXMapDataEle(4, "float", VXFieldValue{0.5})}};

// Copies the matching packets in the order the processor lists them, so index 0 is the earliest.
// The result is a snapshot; packets that arrive later need a new call.
std::vector<emu::Packet> packetsAt(const emu::EmulatedProcessor& proc, int32_t address)
{
    std::vector<emu::Packet> out;
    for (const auto& p : proc.received())
        if (p.address == address)
            out.push_back(p);
    return out;
}

// Takes a fresh snapshot on each poll and is satisfied by `count` or more packets, so a test that
// needs an exact number has to check the size itself.
bool waitForPacket(const emu::EmulatedProcessor& proc, int32_t address, size_t count = 1, int timeoutMs = 3000)
{
    return vxtest::spinUntil([&] { return packetsAt(proc, address).size() >= count; }, timeoutMs);
}

TEST(DeviceLink, ScanConnectRequestAnswerThenWriteReachesTheProcessorByteForByte)
{
    LinkRig rig;
    emu::EmulatedProcessor proc(*rig.ports, "Oriska II Marun");
    const Bytes currentPatch = {0x2A, 0x00, 0x00, 0x00};
    // The answer is set before anything is requested, so it is already there when the read of
    // 0x90000 arrives.
    proc.setCannedAnswer(0x90000, currentPatch);

    ASSERT_TRUE(rig.connect());
    auto device = rig.device();
    EXPECT_EQ(device->name(), QStringLiteral("Oriska II Marun"));
    EXPECT_TRUE(device->isDevice720());

    ASSERT_TRUE(device->requestMessage(0x90000));
    ASSERT_TRUE(rig.waitForNotice(0x90000));
    // The journal writes addresses in decimal: 0x90000 is 589824. Comparing the whole list shows
    // that the sink took the message before the notice went out, and that each happened exactly
    // once.
    EXPECT_EQ(rig.journal->messageOrder(), (std::vector<std::string>{"sink 589824", "notice 589824"}));
    EXPECT_EQ(rig.journal->analysed[0].second, currentPatch);
    EXPECT_EQ(rig.journal->notices[0].second, currentPatch);
    auto request = packetsAt(proc, 0x90000);
    ASSERT_EQ(request.size(), 1u);
    // A read goes out as type 17 with no payload; the write below goes out as type 18.
    EXPECT_EQ(request[0].type, 17);
    EXPECT_TRUE(request[0].payload.empty());

    ASSERT_TRUE(device->sendMessage(0x1040003, kKnobEdit));
    ASSERT_TRUE(waitForPacket(proc, 0x1040003));
    auto write = packetsAt(proc, 0x1040003);
    EXPECT_EQ(write[0].type, 18);
    EXPECT_EQ(write[0].payload, (Bytes{0x03, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x3F}));
    // The processor reports the change back; the app hears it like any other message.
    ASSERT_TRUE(rig.waitForNotice(0x1040003));
    EXPECT_EQ(rig.journal->notices.back().second, (Bytes{0x03, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x3F}));
    EXPECT_EQ(rig.journal->count(ConnectionStatus::connecting), 1u);
}

TEST(DeviceLink, OpensTheLastMatchingInputAndOutput)
{
    LinkRig rig;
    for (const char* other : {"Desk Synth", "Drum Pad", "Keys"})
        rig.ports->addPair(other);                          // inputs 0-2, outputs 0-2
    // This input has the processor's name but no processor behind it: a search that stopped at the
    // first match would open input 3 instead of 5. The processor's own ports are input 5 and
    // output 4, so one index cannot serve for both directions either.
    rig.ports->addPair("Oriska II Marun", true, false);     // input 3, no output
    rig.ports->addPair("Sequencer", true, false);           // input 4
    rig.ports->addPair("Mixer", false, true);               // output 3
    emu::EmulatedProcessor proc(*rig.ports, "Oriska II Marun"); // input 5, output 4

    ASSERT_TRUE(rig.connect());
    // The handle leads to the library's own device object, whose port identifiers can be compared
    // with the processor's. The request at the end then shows that data really flows over those
    // two ports.
    auto* native = VXMIDIManager::manager().device(rig.device()->handle());
    EXPECT_EQ(native->inputIdentifier(), proc.peer().inputIdentifier());
    EXPECT_EQ(native->outputIdentifier(), proc.peer().outputIdentifier());
    proc.setCannedAnswer(0x5000017, {0x00});
    rig.device()->requestMessage(0x5000017);
    EXPECT_TRUE(rig.waitForNotice(0x5000017));
}

TEST(DeviceLink, AnInputWithoutAnOutputIsNeverConnected)
{
    LinkRig rig;
    rig.ports->addPair("Oriska II Marun", true, false);
    rig.manager().startScanTimer();
    vxtest::spinFor(300);
    EXPECT_FALSE(rig.manager().hasDeviceConnect());
    // Looking at the recorded states as well rules out a connection that was announced and dropped
    // again within the 300 ms, which the check above would miss.
    EXPECT_TRUE(rig.journal->states.empty());
}

TEST(DeviceLink, PortsThatDoNotOpenAreNoConnectionAndTheNextScanRetries)
{
    LinkRig rig;
    emu::EmulatedProcessor proc(*rig.ports, "Oriska II Marun");
    // Another program holds the processor's input, so the library cannot open it.
    auto held = rig.ports->openInput(proc.peer().inputIdentifier(), [](const std::string&, const uint8_t*, size_t) {});
    ASSERT_TRUE(held);
    rig.manager().startScanTimer();
    vxtest::spinFor(300);
    EXPECT_FALSE(rig.manager().hasDeviceConnect());
    EXPECT_TRUE(rig.journal->states.empty());

    // Letting go of the held port frees the processor's input, so a later scan can open it. The
    // single connecting state counted below shows that the failed attempts announced nothing.
    held.reset();
    ASSERT_TRUE(rig.connect());
    EXPECT_EQ(rig.journal->count(ConnectionStatus::connecting), 1u);
    proc.setCannedAnswer(0x90000, {0x03, 0x00, 0x00, 0x00});
    rig.device()->requestMessage(0x90000);
    EXPECT_TRUE(rig.waitForNotice(0x90000));
}

TEST(DeviceLink, UnplugWhileIdleEndsTheConnectionAndReplugConnectsAgain)
{
    LinkRig rig;
    emu::EmulatedProcessor proc(*rig.ports, "Oriska II Marun");
    proc.setCannedAnswer(0x90000, {0x01, 0x00, 0x00, 0x00});
    ASSERT_TRUE(rig.connect());
    // Kept only as a value to pass to the exports once the device has gone; the test never
    // dereferences it.
    void* oldHandle = rig.device()->handle();
    // Emptied so that entries 0 and 1 below come from the unplug and not from the connection made
    // above.
    rig.journal->lines.clear();

    proc.unplug();
    ASSERT_TRUE(rig.waitForDisconnect());
    EXPECT_FALSE(rig.manager().hasDeviceConnect());
    ASSERT_GE(rig.journal->lines.size(), 2u);
    // The model was reset before anyone heard that the processor is gone.
    EXPECT_EQ(rig.journal->lines[0], "reset");
    EXPECT_EQ(rig.journal->lines[1], "not connected");

    // The library no longer holds the old handle: every export ignores it.
    const uint8_t byte = 1;
    EXPECT_EQ(DeviceManager::sendMidiMessage(oldHandle, 0x90000, &byte, 1, 17), -1);
    EXPECT_FALSE(DeviceManager::checkDeviceConnecting(oldHandle));
    EXPECT_EQ(deviceProcessCallback(oldHandle, &DeviceManager::onDataReceivedPrecess), -1);
    EXPECT_EQ(DeviceManager::deviceStartUpdateFirmware(oldHandle, QStringLiteral("/nonexistent.bin")), -1);
    EXPECT_EQ(DeviceManager::deviceStartBootload(oldHandle, QStringLiteral("/nonexistent.bin")), -1);
    EXPECT_FALSE(DeviceManager::deviceCheckCanUpdateBoot(oldHandle, QStringLiteral("/nonexistent.bin"), {0, 1, 0, 0},
                                                         {0, 1, 0, 0}));
    // No result is checked for these two calls; the test only needs them to return and leave the
    // link able to connect again.
    DeviceManager::registerSendPort(oldHandle, 12345);
    DeviceManager::disconnectDevice(oldHandle);

    proc.plug();
    // The argument is 2 because this rig has already connected once.
    ASSERT_TRUE(rig.connect(2));
    rig.device()->requestMessage(0x90000);
    EXPECT_TRUE(rig.waitForNotice(0x90000));
}

TEST(DeviceLink, UnplugWhileAPacketIsBeingSentDropsItAndTheLinkRecovers)
{
    LinkRig rig;
    emu::EmulatedProcessor proc(*rig.ports, "Oriska II Marun");
    proc.setCannedAnswer(0x90000, {0x05, 0x00, 0x00, 0x00});
    ASSERT_TRUE(rig.connect());

    // A patch-sized write that does not compress spans many frames, one per 33 ms tick.
    std::mt19937 random(7);
    // The list length has to agree with the width of 4000 given to the payload element below, and
    // the mask keeps each value in 0 to 255. The fixed seed gives the same noise on every run.
    std::vector<int64_t> noise(4000);
    for (auto& b : noise)
        b = static_cast<int64_t>(random() & 0xFF);
    rig.device()->sendMessage(0x1000001, VXPayloadMap{{"data", VXMapDataEle(4000, "charArray", noise)}});
    // Three messages are enough for the write to have begun but far too few to finish it, so the
    // unplug falls in the middle. An unfinished write does not count as a packet, which is why
    // none is found at its address afterwards.
    ASSERT_TRUE(vxtest::spinUntil([&] { return proc.receivedMessages().size() >= 3; }));
    proc.unplug();
    ASSERT_TRUE(rig.waitForDisconnect());
    EXPECT_TRUE(packetsAt(proc, 0x1000001).empty());

    proc.plug();
    ASSERT_TRUE(rig.connect(2));
    rig.device()->requestMessage(0x90000);
    EXPECT_TRUE(rig.waitForNotice(0x90000));
}

TEST(DeviceLink, ASecondProcessorWaitsUntilTheFirstIsGone)
{
    LinkRig rig;
    emu::EmulatedProcessor marun(*rig.ports, "Oriska II Marun");
    ASSERT_TRUE(rig.connect());
    emu::EmulatedProcessor kelvo(*rig.ports, "Oriska II Kelvo");
    vxtest::spinFor(300);
    EXPECT_EQ(rig.device()->name(), QStringLiteral("Oriska II Marun"));
    EXPECT_EQ(rig.journal->count(ConnectionStatus::connecting), 1u);

    marun.unplug();
    ASSERT_TRUE(rig.waitForDisconnect());
    // The second processor has been plugged in all along, so the scan has to pick it up without
    // any new port appearing.
    ASSERT_TRUE(rig.connect(2));
    EXPECT_EQ(rig.device()->name(), QStringLiteral("Oriska II Kelvo"));
    EXPECT_TRUE(rig.device()->isDevice510());
    kelvo.setCannedAnswer(0x90000, {0x02, 0x00, 0x00, 0x00});
    rig.device()->requestMessage(0x90000);
    EXPECT_TRUE(rig.waitForNotice(0x90000));
}

TEST(DeviceLink, TheRealOneSecondScanFindsAProcessorPluggedInLater)
{
    LinkRig rig(1000);
    rig.manager().startScanTimer();
    // Waiting 1200 ms outlasts the 1000 ms scan period, so a scan can come up empty before the
    // processor exists.
    vxtest::spinFor(1200);
    EXPECT_FALSE(rig.manager().hasDeviceConnect());
    emu::EmulatedProcessor proc(*rig.ports, "Oriska II MIDI");
    // Found on one of the next ticks; how soon is measured in bench_device_link, not here (the
    // machine may be loaded).
    ASSERT_TRUE(rig.connect(1, 10000));
    EXPECT_TRUE(rig.device()->isDevice640());
}

} // namespace
