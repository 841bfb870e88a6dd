// The production scheduler: the send queue paced by JUCE timers on the library's own message
// thread, with the emulated processor answering on the ports' input thread. The process then
// exits through the library's teardown, which the sanitizer run checks for leaks and misuse.
#include "EmulatedProcessor.h"
#include "RuntimeRecorder.h"
#include "VXLibTools.h"
#include "VXMIDIManager.h"
#include "ports/JuceScheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

void onReceive(void*, uint32_t, const uint8_t*, uint32_t, int32_t) {}
void onState(void*, int32_t) {}

TEST(MessageThread, TheQueueIsPacedByRealTimersAndAnswersArrive)
{
    auto ports = std::make_shared<LoopbackMidiPorts>();
    VXMIDIManager::installForTesting(ports, std::make_shared<JuceScheduler>());
    ASSERT_EQ(runtime_recorder::install(), 0);
    emu::EmulatedProcessor proc(*ports);
    proc.setCannedAnswer(0x90000, { 0x05, 0x00 });

    void* d = connectDevice(0, 0, "97", &onReceive, &onState, nullptr);
    ASSERT_NE(d, nullptr);
    registerSendPort(d, 1);
    const auto start = std::chrono::steady_clock::now();
    const int32_t addresses[3] = { 0x90000, 0x1000000, 0x3000001 };
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(sendMidiMessage(d, addresses[i], nullptr, 0, 17), i);
    ASSERT_TRUE(proc.waitForPackets(3, std::chrono::seconds(5)));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Three single-frame packets: frames on ticks 1, 3 and 5 of 33 ms.
    EXPECT_GE(elapsed, std::chrono::milliseconds(5 * 33 - 15));
    ASSERT_TRUE(runtime_recorder::waitFor(1, std::chrono::seconds(5)));
    auto posts = runtime_recorder::take();
    EXPECT_EQ(posts[0].bytes, (emu::Bytes { 5, 0 }));

    // The queue timer stops itself once the queue is empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_FALSE(static_cast<VXMIDIDevice*>(d)->queueTimerRunning());
    EXPECT_TRUE(checkDeviceConnecting(d));
    proc.unplug();
    EXPECT_FALSE(checkDeviceConnecting(d));
    proc.plug();

    // A device left connected is torn down at exit on the message thread.
    void* again = connectDevice(0, 0, "97", &onReceive, &onState, nullptr);
    ASSERT_NE(again, nullptr);
    sendMidiMessage(again, 0x3000001, nullptr, 0, 17);
}

} // namespace
