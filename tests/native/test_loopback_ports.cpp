// The in-process ports the tests run on: a receiver that is being cleared is never called again,
// and clearing it waits for a call that is already running, so its owner may go away at once.
#include "ports/LoopbackMidiPorts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

TEST(LoopbackPorts, ClearingAReceiverWaitsForTheCallInFlight)
{
    LoopbackMidiPorts ports;
    auto& peer = ports.addPair("Oriska II Marun");
    auto out = ports.openOutput(peer.outputIdentifier());
    ASSERT_TRUE(out);

    std::promise<void> entered, release;
    auto releaseFuture = release.get_future().share();
    std::atomic<bool> finished { false };
    peer.setReceiver([&](const uint8_t*, size_t) {
        entered.set_value();
        releaseFuture.wait();
        finished = true;
    });
    const uint8_t msg[] = { 0xF0, 0xF7 };
    std::thread sender([&] { out->send(msg, sizeof msg); });
    entered.get_future().wait();

    std::atomic<bool> cleared { false };
    std::thread clearer([&] {
        peer.setReceiver(nullptr);
        cleared = true;
    });
    // The receiver is still running: clearing must not have returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(cleared.load());
    release.set_value();
    clearer.join();
    sender.join();
    EXPECT_TRUE(finished.load());
    EXPECT_TRUE(cleared.load());

    // Nothing reaches a cleared receiver.
    EXPECT_TRUE(out->send(msg, sizeof msg));
}

TEST(LoopbackPorts, AReceiverMayReplaceItselfFromInsideItsCall)
{
    LoopbackMidiPorts ports;
    auto& peer = ports.addPair("Oriska II Marun");
    auto out = ports.openOutput(peer.outputIdentifier());
    int calls = 0;
    peer.setReceiver([&](const uint8_t*, size_t) {
        ++calls;
        peer.setReceiver(nullptr);
    });
    const uint8_t msg[] = { 0xF0, 0xF7 };
    out->send(msg, sizeof msg);
    out->send(msg, sizeof msg);
    EXPECT_EQ(calls, 1);
}

} // namespace
