// The faulty cable of the soak run: what each fault does to frames in both directions, on the
// loopback ports the emulated processor uses.
#include "WireFaultPorts.h"

#include "ports/LoopbackMidiPorts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using Frame = std::vector<uint8_t>;

// The number is split into two 7-bit data bytes, low half first, so it survives the round trip
// through numberOf from 0 to 16383. For example 300 becomes 0x2C, 0x02.
Frame frameNumber(int n)
{
    return Frame{0xF0, uint8_t(n & 0x7F), uint8_t((n >> 7) & 0x7F), 0xF7};
}

// Inverse of frameNumber: 0x2C | 0x02 << 7 gives 300, the shift binding tighter than the or. Only
// the length is checked, and any other length gives -1, so a damaged frame fails the comparisons.
int numberOf(const Frame& f)
{
    return f.size() == 4 ? f[1] | f[2] << 7 : -1;
}

// The frames one side received, in order of arrival.
struct Received {
    // Guards numbers, which the port callbacks append to while a test polls it.
    std::mutex lock;
    std::vector<int> numbers;
    void add(const uint8_t* d, size_t n)
    {
        std::lock_guard<std::mutex> g(lock);
        numbers.push_back(numberOf(Frame(d, d + n)));
    }
    // Returns a copy, so a test can compare and walk it without holding up further arrivals.
    std::vector<int> get()
    {
        std::lock_guard<std::mutex> g(lock);
        return numbers;
    }
};

// Both ends of one faulty cable. The callbacks capture this, and the two Received are declared
// last and so destroyed first, which is why the destructor has to close the ports before the
// members go.
struct Cable {
    std::shared_ptr<LoopbackMidiPorts> loop = std::make_shared<LoopbackMidiPorts>();
    // Initialised from loop, so loop must stay declared above it.
    LoopbackMidiPorts::Peer& peer = loop->addPair("Oriska II Marun");
    std::shared_ptr<WireFaultPorts> wire;
    std::unique_ptr<MidiInputPort> in;
    std::unique_ptr<MidiOutputPort> out;
    Received atProcessor, atHost;

    explicit Cable(WireFaultPlan plan, bool active = true)
    {
        wire = std::make_shared<WireFaultPorts>(loop, plan);
        // Set before either port is opened, so no frame passes under the wrong setting.
        wire->setActive(active);
        peer.setReceiver([this](const uint8_t* d, size_t n) { atProcessor.add(d, n); });
        out = wire->openOutput(peer.outputIdentifier());
        in = wire->openInput(peer.inputIdentifier(), [this](const std::string&, const uint8_t* d, size_t n) { atHost.add(d, n); });
        in->start();
    }
    ~Cable()
    {
        in.reset();
        out.reset();
        peer.setReceiver(nullptr);
    }
    // Sends the same numbers 0 to count - 1 each way, interleaved, so either side can be compared
    // with upTo(count).
    void sendBoth(int count)
    {
        for (int i = 0; i < count; ++i) {
            const Frame f = frameNumber(i);
            out->send(f.data(), f.size());
            peer.sendToHost(f);
        }
    }
    // Waits until the cable holds nothing back and both sides have at least atLeastEach frames. It
    // is a lower bound only: tests that lose frames pass less than they sent, and exact counts are
    // left to the caller. False means the time ran out.
    bool settle(size_t atLeastEach, int timeoutMs = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            loop->flush();
            if (wire->pending() == 0 && atProcessor.get().size() >= atLeastEach && atHost.get().size() >= atLeastEach)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

// Takes a copy, so the caller keeps the arrival order for its own check.
std::vector<int> sorted(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<int> upTo(int n)
{
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = i;
    return v;
}

TEST(WireFaults, ModesAreNamedBothWays)
{
    for (WireFault f : {WireFault::none, WireFault::duplicate, WireFault::reorder, WireFault::drop}) {
        WireFault back = WireFault::none;
        ASSERT_TRUE(wireFaultFromName(wireFaultName(f), back));
        EXPECT_EQ(back, f);
    }
    WireFault unused;
    // Pulling the cable is a mode of the soak run, not a fault of the ports, so its name must be
    // refused here.
    EXPECT_FALSE(wireFaultFromName("unplug", unused));
}

TEST(WireFaults, AnInactiveCableOrACleanOneHandsEveryFrameOnOnceInOrder)
{
    // The first round sets a fault but leaves the cable inactive, the second is active without a
    // fault; both must be transparent.
    for (bool active : {false, true}) {
        SCOPED_TRACE(active);
        WireFaultPlan plan;
        plan.fault = active ? WireFault::none : WireFault::drop;
        plan.dropOneIn = 1; // would drop every frame if it were active
        Cable cable(plan, active);
        cable.sendBoth(300);
        ASSERT_TRUE(cable.settle(300));
        EXPECT_EQ(cable.atProcessor.get(), upTo(300));
        EXPECT_EQ(cable.atHost.get(), upTo(300));
        EXPECT_EQ(cable.wire->counts().dropped, 0u);
    }
}

TEST(WireFaults, DuplicatedFramesArriveTwiceRightAfterThemselves)
{
    WireFaultPlan plan;
    plan.fault = WireFault::duplicate;
    plan.duplicateOneIn = 4;
    plan.seed = 7;
    Cable cable(plan);
    cable.sendBoth(400);
    ASSERT_TRUE(cable.settle(400));
    const auto dup = cable.wire->counts().duplicated;
    const auto p = cable.atProcessor.get(), h = cable.atHost.get();
    // The counter covers both directions, so only the sum of the two sides can be checked against
    // it.
    EXPECT_EQ(p.size() + h.size(), 800 + dup);
    EXPECT_GT(dup, 100u); // about one in four of 800
    EXPECT_LT(dup, 300u);
    for (const auto* side : {&p, &h}) {
        // Each frame once or twice, twice only back to back, and the order kept.
        std::vector<int> once;
        // Collapses back-to-back repeats: 0 0 1 2 2 becomes 0 1 2. A copy arriving late, as in 0 1
        // 0, stays in the list and fails the comparison.
        for (size_t i = 0; i < side->size(); ++i)
            if (i == 0 || (*side)[i] != (*side)[i - 1])
                once.push_back((*side)[i]);
        EXPECT_EQ(once, upTo(400));
    }
}

TEST(WireFaults, OneFrameInTwoHundredIsDroppedAndTheRestKeepTheirOrder)
{
    // dropOneIn keeps its default, so the bounds below test that default rate.
    WireFaultPlan plan;
    plan.fault = WireFault::drop;
    plan.seed = 3;
    Cable cable(plan);
    cable.sendBoth(2000);
    // Fewer than the 2000 sent, as losses are expected: even the 45 allowed below, all on one
    // side, would leave 1955.
    ASSERT_TRUE(cable.settle(1900));
    const auto dropped = cable.wire->counts().dropped;
    const auto p = cable.atProcessor.get(), h = cable.atHost.get();
    EXPECT_EQ(p.size() + h.size() + dropped, 4000u);
    EXPECT_GE(dropped, 5u); // about 20 of 4000
    EXPECT_LE(dropped, 45u);
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
    EXPECT_TRUE(std::is_sorted(h.begin(), h.end()));
}

TEST(WireFaults, ReorderedFramesAllArriveOnceWithinTheirDelay)
{
    WireFaultPlan plan;
    plan.fault = WireFault::reorder;
    plan.maxDelayMs = 100;
    Cable cable(plan);
    const auto start = std::chrono::steady_clock::now();
    // Spaced by hand instead of using sendBoth: with 2 ms between frames and up to 100 ms of
    // delay, a frame can be overtaken by dozens of later ones.
    for (int i = 0; i < 100; ++i) {
        const Frame f = frameNumber(i);
        cable.out->send(f.data(), f.size());
        cable.peer.sendToHost(f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(cable.settle(100));
    const auto took = std::chrono::steady_clock::now() - start;
    for (auto* side : {&cable.atProcessor, &cable.atHost}) {
        const auto got = side->get();
        EXPECT_EQ(sorted(got), upTo(100));
        EXPECT_FALSE(std::is_sorted(got.begin(), got.end())); // 2 ms apart, up to 100 ms late
    }
    // 100 frames each way, every one of them counted as delayed.
    EXPECT_EQ(cable.wire->counts().delayed, 200u);
    // Sending took at least 200 ms; the last frame is held back 100 ms at most (and a loaded
    // machine's slack).
    EXPECT_LT(took, std::chrono::milliseconds(2000));
}

// A frame in the app frame layout: packet p, offset o in bytes 11 and 12.
Frame packetFrame(int packet, int offset)
{
    Frame f(16, 0);
    f[0] = 0xF0;
    f[1] = uint8_t(packet & 0x7F);
    f[2] = uint8_t((packet >> 7) & 0x7F);
    // Offset 183 is stored as 55 and 1, offset 366 as 110 and 2, which keeps both bytes below 128.
    f[11] = uint8_t(offset % 128);
    f[12] = uint8_t(offset / 128);
    f[15] = 0xF7;
    return f;
}

TEST(WireFaults, TheFramesOfOnePacketStayTogetherWhilePacketsAreReordered)
{
    WireFaultPlan plan;
    plan.fault = WireFault::reorder;
    plan.seed = 5;
    Cable cable(plan);
    std::vector<Frame> arrived;
    std::mutex lock;
    // Replaces the receiver set by Cable, because numberOf would turn these 16-byte frames into
    // -1. atProcessor therefore stays empty, and the wait below watches pending alone, for about
    // 2.5 s at least before giving up.
    cable.peer.setReceiver([&](const uint8_t* d, size_t n) {
        std::lock_guard<std::mutex> g(lock);
        arrived.emplace_back(d, d + n);
    });
    // 40 packets of three frames each, sent 1 ms apart.
    for (int p = 0; p < 40; ++p) {
        for (int offset : {0, 183, 366}) {
            const Frame f = packetFrame(p, offset);
            cable.out->send(f.data(), f.size());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE([&] {
        for (int i = 0; i < 500; ++i) {
            if (cable.wire->pending() == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }());
    std::lock_guard<std::mutex> g(lock);
    // Must hold before the loop, which reads three frames at a time and would otherwise run past
    // the end.
    ASSERT_EQ(arrived.size(), 120u);
    std::vector<int> packets;
    for (size_t i = 0; i < arrived.size(); i += 3) {
        // Rebuilds a four-byte frame from the packet bytes so that numberOf can read it.
        const int p = numberOf(Frame{0xF0, arrived[i][1], arrived[i][2], 0xF7});
        packets.push_back(p);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(numberOf(Frame{0xF0, arrived[i + k][1], arrived[i + k][2], 0xF7}), p) << "frame " << i + k;
            EXPECT_EQ(arrived[i + k][11] + 128 * arrived[i + k][12], int(183 * k)) << "frame " << i + k;
        }
    }
    EXPECT_EQ(sorted(packets), upTo(40));
    // Without this, a cable that reorders nothing would pass too.
    EXPECT_FALSE(std::is_sorted(packets.begin(), packets.end()));
}

TEST(WireFaults, AFaultCanBeLimitedToOneDirection)
{
    for (bool towardsProcessor : {true, false}) {
        SCOPED_TRACE(towardsProcessor);
        WireFaultPlan plan;
        plan.fault = WireFault::drop;
        plan.dropOneIn = 1;
        plan.towardsProcessor = towardsProcessor;
        plan.towardsEditor = !towardsProcessor;
        Cable cable(plan);
        cable.sendBoth(50);
        // Asks for 0 frames each, since one side must receive nothing and a higher figure would
        // only run into the timeout.
        cable.settle(0, 500);
        EXPECT_EQ(cable.atProcessor.get().size(), towardsProcessor ? 0u : 50u);
        EXPECT_EQ(cable.atHost.get().size(), towardsProcessor ? 50u : 0u);
        EXPECT_EQ(cable.wire->counts().dropped, 50u);
    }
}

TEST(WireFaults, FramesHeldForAClosedPortAreDroppedNotDelivered)
{
    WireFaultPlan plan;
    plan.fault = WireFault::reorder;
    plan.maxDelayMs = 200;
    Cable cable(plan);
    for (int i = 0; i < 50; ++i) {
        const Frame f = frameNumber(i);
        cable.out->send(f.data(), f.size());
        cable.peer.sendToHost(f);
    }
    cable.loop->flush();
    // Closing waits for a frame being handed on, so nothing arrives after this.
    cable.in->stop();
    cable.out.reset();
    // Frames with a short delay may already have arrived, so the later counts are compared with
    // these and not with zero.
    const size_t host = cable.atHost.get().size(), processor = cable.atProcessor.get().size();
    // Longer than the 200 ms maximum delay, so every held frame would have come due by the end of
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(cable.atHost.get().size(), host);
    EXPECT_EQ(cable.atProcessor.get().size(), processor);
    EXPECT_EQ(cable.wire->pending(), 0u);
}

} // namespace
