// The C interface as the app sees it: scans, connect, handles the library no longer holds, the
// NativeMessage layouts and their ownership, the runtime block, and bad arguments everywhere.
#include "DeviceRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using emu::Bytes;

TEST(Scan, MatchesNamesAsCaseSensitiveSubstringsInListOrder)
{
    // Inputs and outputs are numbered separately. The inputs are Marun, Synth and MIDI 2 as 0, 1,
    // 2; the outputs are Marun, Synth and Kelvo, so the output-only Kelvo gets number 2 as well.
    DeviceRig rig;
    rig.ports->addPair("Oriska II Marun");
    rig.ports->addPair("Some Synth");
    rig.ports->addPair("Oriska II Marun MIDI 2", true, false); // a second input only
    rig.ports->addPair("Oriska II Kelvo", false, true); // an output only
    EXPECT_EQ(DeviceRig::scan(true, "Oriska II Marun"), (std::vector<int32_t> { 0, 2 }));
    EXPECT_EQ(DeviceRig::scan(false, "Oriska II Marun"), (std::vector<int32_t> { 0 }));
    EXPECT_EQ(DeviceRig::scan(false, "Oriska II Kelvo"), (std::vector<int32_t> { 2 }));
    EXPECT_EQ(DeviceRig::scan(true, "Oriska II Kelvo"), (std::vector<int32_t> {}));
    EXPECT_EQ(DeviceRig::scan(true, "oriska ii marun"), (std::vector<int32_t> {}));
    // A null or empty name filters nothing, so each input is listed.
    EXPECT_EQ(DeviceRig::scan(true, nullptr), (std::vector<int32_t> { 0, 1, 2 }));
    EXPECT_EQ(DeviceRig::scan(true, ""), (std::vector<int32_t> { 0, 1, 2 }));
    scanInDevice("x", nullptr); // no callback: nothing to call, nothing breaks
}

TEST(Scan, NoMatchCallsBackOnceWithCountZeroAndNoArray)
{
    DeviceRig rig;
    // The callback is a plain function pointer, so the lambda cannot capture and has to report
    // through statics. They start at values the expected call must change: a pointer that is not
    // null and a count of -1.
    static int calls = 0;
    static const int32_t* array = reinterpret_cast<const int32_t*>(1);
    static int32_t count = -1;
    scanOutDevice("Oriska", [](const int32_t* a, int32_t n) {
        ++calls;
        array = a;
        count = n;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(array, nullptr);
}

TEST(Connect, APortThatDoesNotOpenGivesNoHandleAndTheNextScanRetries)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    // The input can be opened but output 5 does not exist, so connecting fails halfway. The call
    // after it fails at the input already.
    EXPECT_EQ(connectDevice(0, 5, "97", &DeviceRig::onReceive, &DeviceRig::onState, &DeviceRig::onSent), nullptr);
    EXPECT_EQ(connectDevice(-1, 0, "97", &DeviceRig::onReceive, &DeviceRig::onState, &DeviceRig::onSent), nullptr);
    // Its input was opened and must have been let go again: a retry opens it.
    void* d = rig.connect();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(DeviceRig::device(d)->status(), 0);
    EXPECT_EQ(DeviceRig::device(d)->productId(), "97");
    // While it is open nobody else gets the input.
    EXPECT_EQ(connectDevice(0, 0, "97", nullptr, nullptr, nullptr), nullptr);
    // The refused second connect must leave the first device as it was.
    EXPECT_TRUE(checkDeviceConnecting(d));
    disConnectDevice(d);
    // Disconnecting releases the ports, so the same pair can be connected again.
    EXPECT_NE(rig.connect(), nullptr);
}

TEST(Handles, NullStaleAndForeignHandlesAreIgnored)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* stale = rig.connect();
    disConnectDevice(stale);
    int local = 0;
    // Three kinds of bad handle: null, one whose device was disconnected, and an address the
    // library never gave out. Each call has to recognise them without reading through the pointer.
    for (void* h : { static_cast<void*>(nullptr), stale, static_cast<void*>(&local) }) {
        const uint8_t b[1] = { 1 };
        EXPECT_EQ(sendMidiMessage(h, 0x90000, b, 1, 17), -1);
        EXPECT_EQ(sendMidiMessage(h, 0x3800, nullptr, 0, 17), -1);
        EXPECT_FALSE(checkDeviceConnecting(h));
        EXPECT_EQ(deviceProcessCallback(h, &DeviceRig::onProcess), -1);
        EXPECT_FALSE(setDeviceCompress(h, 1));
        registerSendPort(h, 5);
        timerCallback(h, 0);
        disConnectDevice(h);
        EXPECT_EQ(deviceStartUpdate(h, "/nonexistent"), -1);
        EXPECT_EQ(deviceStartBoot(h, nullptr), -1);
        EXPECT_FALSE(checkDeviceNeedUpdateBoot(h, nullptr, 0, 0, 0, 0, 0, 0, 0, 0));
    }
    // The library did not write through the foreign handle, and the check after it shows that none
    // of the ignored calls posted a record.
    EXPECT_EQ(local, 0);
    EXPECT_TRUE(runtime_recorder::take().empty());
}

TEST(Handles, AHandleOfADeviceThatIsGoneNeverNamesALaterOne)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    // Collects each handle that has died, so by the fifth round four old ones are tried against
    // the device that is connected then.
    std::vector<void*> gone;
    // The next processor usually gets the old one's memory; its handle must still be new.
    for (int i = 0; i < 5; ++i) {
        void* d = rig.connect();
        ASSERT_NE(d, nullptr);
        for (void* old : gone) {
            EXPECT_NE(d, old);
            EXPECT_EQ(sendMidiMessage(old, 0x90000, nullptr, 0, 17), -1);
            EXPECT_FALSE(checkDeviceConnecting(old));
            disConnectDevice(old); // must not touch the device that is connected now
        }
        EXPECT_TRUE(checkDeviceConnecting(d));
        EXPECT_EQ(sendMidiMessage(d, 0x90000, nullptr, 0, 17), 0);
        // Even rounds end with the app disconnecting, odd ones with the cable pulled, as a handle
        // must die in both ways. The processor is plugged in again for the next round.
        if (i % 2 == 0) {
            disConnectDevice(d);
        } else {
            proc.unplug();
            EXPECT_FALSE(checkDeviceConnecting(d));
            proc.plug();
        }
        gone.push_back(d);
    }
}

TEST(BadArguments, EveryExportAnswersWithItsErrorCode)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = rig.connect();
    // A length of 8 with no data is refused. A length of 0 with no data is a valid empty message
    // and gives 0, while a negative length has an answer of its own, 1.
    EXPECT_EQ(sendMidiMessage(d, 0x1040003, nullptr, 8, 18), -1);
    EXPECT_EQ(sendMidiMessage(d, 0x90000, nullptr, 0, 17), 0);
    EXPECT_EQ(sendMidiMessage(d, 0x90000, nullptr, -5, 17), 1);
    EXPECT_EQ(connectDevice(0, 0, nullptr, nullptr, nullptr, nullptr), nullptr); // input already open
    EXPECT_EQ(toolStartCompress(nullptr, 10, nullptr), -1);
    EXPECT_EQ(toolStartDecompress(nullptr, 10, nullptr), -1);
    EXPECT_EQ(getNormalWav(nullptr), nullptr);
    EXPECT_EQ(getNormalWav(""), nullptr);
    EXPECT_EQ(InitRuntimeApiDL(nullptr), -1);
    EXPECT_EQ(executeCallback(nullptr, 1, 2, 3, 4, 5), 0);
    EXPECT_EQ(namConvertCloData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(namConvertClo(nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    // These return nothing, so the test asks only that they come back from a null path.
    initWithWaveDicPath(nullptr);
    initWithWaveDicPathJson(nullptr);
    openMidiFilePath(nullptr);
    playDrum(true);
    EXPECT_TRUE(pauseDrum());
    EXPECT_TRUE(stopDrum());
    setBpm(-4);
    // The velocity starts at 100, and 150 is out of range and leaves it unchanged, whereas 64 is
    // taken.
    EXPECT_EQ(getVelocity(), 100);
    setVelocity(150);
    EXPECT_EQ(getVelocity(), 100);
    setVelocity(64);
    EXPECT_EQ(getVelocity(), 64);
    // The velocity belongs to the library and not to a device, so it would carry over into later
    // tests in this process if it were not put back.
    setVelocity(100);
}

TEST(Runtime, OnlyMajorVersionTwoIsAccepted)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    ASSERT_NE(rig.connect(), nullptr);
    // Each of these blocks is refused with -1 and also takes away the ability to post that the rig
    // had before.
    for (int major : { 0, 1, 3 })
        EXPECT_EQ(runtime_recorder::install(major), -1) << major;
    // Nothing can be posted after a refused block, until a good one comes.
    proc.sendPacket(0x3000001, { 1 });
    rig.settle();
    EXPECT_TRUE(runtime_recorder::take().empty());
    EXPECT_EQ(runtime_recorder::install(2), 0);
    proc.sendPacket(0x3000001, { 1 });
    rig.settle();
    // The same packet was sent twice but only one record arrives, so the first was dropped and not
    // held back until a good block came.
    EXPECT_EQ(runtime_recorder::take().size(), 1u);
}

// These three exist for their addresses. The records carry a callback's address as a number, and
// the tests compare it with these functions.
void receiveCb(void*, uint32_t, const uint8_t*, uint32_t, int32_t) {}
void stateCb(void*, int32_t) {}
void processCb(void*, int32_t, int32_t, int32_t, int32_t) {}

// Widens both integer kinds to 64 bits, so that one comparison serves all items; the item's type
// is checked separately.
int64_t asInt(const VXRuntimeObject& o)
{
    return o.type == VXRuntimeObject::Int32 ? o.value.asInt32 : o.value.asInt64;
}

TEST(NativeMessage, KindsZeroOneAndTwoItemByItem)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    auto in = DeviceRig::scan(true, "Oriska II Marun"), out = DeviceRig::scan(false, "Oriska II Marun");
    void* d = connectDevice(in[0], out[0], "97", &receiveCb, &stateCb, &DeviceRig::onSent);
    ASSERT_NE(d, nullptr);
    registerSendPort(d, 0x1234567890LL);
    ASSERT_EQ(deviceProcessCallback(d, &processCb), 0);
    const int64_t handle = static_cast<int64_t>(reinterpret_cast<intptr_t>(d));
    // Kinds 0 and 2 have only an Int32 for the handle, so they carry its low 32 bits, possibly
    // negative. Kind 1 carries the full 64.
    const int32_t low = static_cast<int32_t>(handle & 0xFFFFFFFF);

    proc.sendPacket(0x1040003, { 3, 0, 7, 0, 0, 0, 0, 0x3F }, 0x12);
    rig.settle();
    DeviceRig::device(d)->reportProcess(1, 5, 10, 2);
    proc.unplug();
    // The check notices that the processor is gone, and the state record with -1 is there
    // afterwards.
    EXPECT_FALSE(checkDeviceConnecting(d));

    auto got = runtime_recorder::take();
    ASSERT_EQ(got.size(), 3u);
    using T = VXRuntimeObject::Type;
    struct Expect
    {
        std::vector<T> types;
        std::vector<int64_t> values; // -999: not compared
    };
    const Expect kind1 { { T::Int32, T::Int64, T::Int64, T::Int32, T::Int64, T::Int32, T::Int32 },
        { 1, reinterpret_cast<intptr_t>(&receiveCb), handle, 0x1040003, -999, 8, 0x12 } };
    const Expect kind2 { { T::Int32, T::Int64, T::Int32, T::Int32, T::Int32, T::Int32, T::Int32 },
        { 2, reinterpret_cast<intptr_t>(&processCb), low, 1, 5, 10, 2 } };
    const Expect kind0 { { T::Int32, T::Int64, T::Int32, T::Int32 }, { 0, reinterpret_cast<intptr_t>(&stateCb), low, -1 } };
    // In the order of the events above: the received packet, the progress report, then the loss of
    // the device.
    const Expect* expects[3] = { &kind1, &kind2, &kind0 };
    for (size_t m = 0; m < 3; ++m) {
        EXPECT_EQ(got[m].port, 0x1234567890LL);
        ASSERT_EQ(got[m].items.size(), expects[m]->types.size()) << m;
        for (size_t i = 0; i < got[m].items.size(); ++i) {
            EXPECT_EQ(got[m].items[i].type, expects[m]->types[i]) << m << "/" << i;
            if (expects[m]->values[i] != -999) {
                EXPECT_EQ(asInt(got[m].items[i]), expects[m]->values[i]) << m << "/" << i;
            }
        }
    }
    // This item is the address of the record's buffer, which differs from run to run, so the table
    // skips it with -999 and only null is ruled out here. The contents are compared below.
    EXPECT_NE(got[0].items[4].value.asInt64, 0);
    EXPECT_EQ(got[0].bytes, (Bytes { 3, 0, 7, 0, 0, 0, 0, 0x3F }));
}

TEST(NativeMessage, NullAppCallbacksPostNothing)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = connectDevice(0, 0, "97", nullptr, nullptr, nullptr);
    ASSERT_NE(d, nullptr);
    // With a port registered, the missing callbacks are the one thing that can keep the records
    // from being posted.
    registerSendPort(d, 9);
    deviceProcessCallback(d, nullptr);
    proc.sendPacket(0x3000001, { 1 });
    rig.settle();
    DeviceRig::device(d)->reportProcess(1, 1, 1, 2);
    proc.unplug();
    EXPECT_FALSE(checkDeviceConnecting(d));
    EXPECT_TRUE(runtime_recorder::take().empty());
}

TEST(NativeMessage, BeforeThePortIsRegisteredRecordsGoToPortZero)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = connectDevice(0, 0, "97", &receiveCb, &stateCb, nullptr);
    // No registerSendPort comes before this packet, so its record must use the starting value of
    // the port, 0, and not be held back or lost.
    proc.sendPacket(0x3000001, { 1 });
    rig.settle();
    auto got = runtime_recorder::take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].port, 0);
    disConnectDevice(d);
}

// A post the runtime refuses must not leave the record's buffer behind (the sanitizer run's
// leak check holds this test to it).
TEST(NativeMessage, AFailedPostFreesTheBuffer)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = rig.connect();
    runtime_recorder::setPostsFail(true);
    // Twenty packets of 2000 bytes, so that a buffer left behind by each refused post would add up
    // to a clear leak.
    for (int i = 0; i < 20; ++i)
        proc.sendPacket(0x1000000, Bytes(2000, static_cast<uint8_t>(i)));
    rig.settle();
    runtime_recorder::setPostsFail(false);
    EXPECT_TRUE(runtime_recorder::take().empty());
    // The refused posts must not have switched posting off: the next packet is recorded as usual.
    proc.sendPacket(0x3000001, { 1 });
    rig.settle();
    EXPECT_EQ(runtime_recorder::take().size(), 1u);
    disConnectDevice(d);
}

TEST(Compress, SetDeviceCompressOnlyValueOneTurnsItOn)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = rig.connect();
    // Forty equal bytes shrink well, so a compressed packet cannot have the same length as a plain
    // one.
    const Bytes payload(40, 0xAB);
    struct Step
    {
        int32_t value;
        bool compressed;
    };
    // 2 is tried while compression is off, to show that it does not turn it on, and 0 directly
    // after 1, to show that it turns it off. The call returns true for each value, so the return
    // value does not tell whether compression is on.
    for (Step s : { Step { 2, false }, Step { 1, true }, Step { 0, false }, Step { -1, false }, Step { 1, true } }) {
        EXPECT_TRUE(setDeviceCompress(d, s.value));
        EXPECT_EQ(DeviceRig::device(d)->compress(), s.compressed);
        const size_t before = proc.receivedMessages().size();
        sendMidiMessage(d, 0x1000001, payload.data(), 40, 18);
        rig.run(66);
        ASSERT_EQ(proc.receivedMessages().size(), before + 1);
        const Bytes f = proc.receivedMessages().back();
        // The length is sent in two 7-bit parts, low part first: 48 is 0x30, 0, and 200 would be
        // 0x48, 1.
        const size_t packetBytes = f[9] + 128u * f[10];
        // 48 is the 40 bytes of payload plus 8 more in the packet. Any other length means that the
        // payload was compressed.
        EXPECT_EQ(packetBytes == 48, !s.compressed) << s.value;
    }
}

TEST(ExecuteCallback, PassesTheSixthArgumentAndReturnsTheResult)
{
    // Static because a lambda passed as a plain function pointer cannot capture a local array.
    static intptr_t seen[6];
    auto fn = [](intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f) -> intptr_t {
        seen[0] = a, seen[1] = b, seen[2] = c, seen[3] = d, seen[4] = e, seen[5] = f;
        return 4242;
    };
    EXPECT_EQ(executeCallback(fn, 11, 12, 13, 14, 0x7FFF1234), 4242);
    // The values 11 to 14 do not arrive: the function gets 0, 1, 0, 1, 1 in their place, and only
    // the last argument is handed on.
    EXPECT_EQ(std::vector<intptr_t>(seen, seen + 6), (std::vector<intptr_t> { 0, 1, 0, 1, 1, 0x7FFF1234 }));
}

} // namespace
