// The production scheduler: the send queue paced by JUCE timers on the library's own message
// thread, with the emulated processor answering on the ports' input thread. The process then
// exits through the library's teardown, which the sanitizer run checks for leaks and misuse.
#include "EmulatedProcessor.h"
#include "RuntimeRecorder.h"
#include "VXLibTools.h"
#include "VXMIDIManager.h"
#include "ports/JuceScheduler.h"
#include "ports/LockOrder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

void onReceive(void*, uint32_t, const uint8_t*, uint32_t, int32_t) {}
void onState(void*, int32_t) {}

// Waits for `done` with a generous deadline (the machine may be loaded); true when it held.
template <typename F>
bool eventually(F done, std::chrono::seconds deadline = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(MessageThread, TheQueueIsPacedByRealTimersAndAnswersArrive)
{
    const long lockOrderFaults = vxlockorder::violations();
    auto ports = std::make_shared<LoopbackMidiPorts>();
    VXMIDIManager::installForTesting(ports, std::make_shared<JuceScheduler>());
    ASSERT_EQ(runtime_recorder::install(), 0);
    runtime_recorder::take(); // nothing left over from an earlier run of this test
    emu::EmulatedProcessor proc(*ports);
    proc.setCannedAnswer(0x90000, { 0x05, 0x00 });

    void* d = connectDevice(0, 0, "97", &onReceive, &onState, nullptr);
    ASSERT_NE(d, nullptr);
    registerSendPort(d, 1);
    const auto start = std::chrono::steady_clock::now();
    const int32_t addresses[3] = { 0x90000, 0x1000000, 0x3000001 };
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(sendMidiMessage(d, addresses[i], nullptr, 0, 17), i);
    ASSERT_TRUE(proc.waitForPackets(3, std::chrono::seconds(10)));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Three single-frame packets: frames on ticks 1, 3 and 5 of 33 ms. Only a lower bound, with
    // room for JUCE's timer jitter: unpaced, the three would be out in a millisecond.
    EXPECT_GE(elapsed, std::chrono::milliseconds(3 * 33));
    ASSERT_TRUE(runtime_recorder::waitFor(3, std::chrono::seconds(10)));
    auto posts = runtime_recorder::take();
    ASSERT_GE(posts.size(), 3u);
    EXPECT_EQ(posts[0].items[3].value.asInt32, 0x90000);
    EXPECT_EQ(posts[0].bytes, (emu::Bytes { 5, 0 }));

    // The queue timer stops itself once the queue is empty.
    EXPECT_TRUE(eventually([&] { return !VXMIDIManager::manager().device(d)->queueTimerRunning(); }));
    EXPECT_TRUE(checkDeviceConnecting(d));
    proc.unplug();
    EXPECT_FALSE(checkDeviceConnecting(d));
    proc.plug();

    // A device left connected is torn down at exit on the message thread.
    void* again = connectDevice(0, 0, "97", &onReceive, &onState, nullptr);
    ASSERT_NE(again, nullptr);
    sendMidiMessage(again, 0x3000001, nullptr, 0, 17);
    EXPECT_EQ(vxlockorder::violations(), lockOrderFaults);
}

struct CountingClient : TimerClient
{
    std::atomic<int> ticks { 0 };
    void timerCallback(int) override { ++ticks; }
};

TEST(MessageThread, TimerChangesFromAnotherThreadNeverWaitForTheMessageThread)
{
    JuceScheduler scheduler;
    CountingClient client;
    // Keep the message thread busy until released.
    std::promise<void> busy, release;
    auto releaseFuture = release.get_future().share();
    scheduler.callAsync([&busy, releaseFuture] {
        busy.set_value();
        releaseFuture.wait();
    });
    busy.get_future().wait();

    // Starting and stopping a timer from this thread must not wait until the message thread is
    // idle: the change is handed to it.
    auto changes = std::async(std::launch::async, [&] {
        scheduler.startTimer(client, 0, 5);
        scheduler.stopTimer(client, 0);
        scheduler.startTimer(client, 1, 5);
    });
    const bool returned = changes.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    release.set_value();
    changes.wait();
    EXPECT_TRUE(returned) << "a timer change waited for the busy message thread";

    // Applied in order once the message thread is free: timer 1 runs, timer 0 does not.
    EXPECT_TRUE(eventually([&] { return client.ticks.load() >= 3; }));
    EXPECT_FALSE(scheduler.isTimerRunning(client, 0));
    EXPECT_TRUE(scheduler.isTimerRunning(client, 1));
    scheduler.removeClient(client);
    const int after = client.ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(client.ticks.load(), after) << "a tick after removeClient";
}

} // namespace
