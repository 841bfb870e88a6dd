// Latency of the device link on the real clock: the library's own JUCE message thread paces the
// send queue, the app runs on a Qt event loop, an emulated processor sits on loopback ports.
//   BM_SendToProcessor: a knob write from sendMessage on the UI thread to the emulator's receipt
//     of its frame. A packet queued on an idle device leaves on the first 33 ms tick, so this is
//     the tick, not our code.
//   BM_AnswerToNotice: a packet the emulator sends until its notice is delivered on the UI thread
//     (input thread, reassembly, post to the app's port, the port listener, the event bus).
//   BM_PlugToConnection: a processor plugged in while the app scans every second, until the
//     connection is announced on the UI thread.
// Each repetition is one message (one plug); the aggregates give the median.
#include "support/LinkRig.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

const VXPayloadMap kKnobEdit{{"slot", VXMapDataEle(2, "int", 3)},
                             {"parameter", VXMapDataEle(2, "int", 7)},
                             {"value", VXMapDataEle(4, "float", VXFieldValue{0.5})}};

struct Connected {
    LinkRig rig;
    emu::EmulatedProcessor proc{*rig.ports, "Oriska II Marun"};
    bool ok = rig.connect();
};

void BM_SendToProcessor(benchmark::State& state)
{
    Connected c;
    if (!c.ok) {
        state.SkipWithError("no connection to the emulated processor");
        return;
    }
    std::atomic<int64_t> receivedAt{0};
    std::atomic<int> received{0};
    c.proc.setHandler(0x1040003, [&](emu::EmulatedProcessor&, const emu::Packet&) {
        receivedAt = Clock::now().time_since_epoch().count();
        ++received;
    });
    for (auto _ : state) {
        // Let the previous packet retire, so each write meets an idle queue as an edit does.
        vxtest::spinFor(80);
        const int before = received;
        const auto sent = Clock::now();
        c.rig.device()->sendMessage(0x1040003, kKnobEdit);
        if (!vxtest::spinUntil([&] { return received > before; }, 2000)) {
            state.SkipWithError("the emulator received nothing");
            return;
        }
        const auto latency = Clock::time_point(Clock::duration(receivedAt.load())) - sent;
        state.SetIterationTime(std::chrono::duration<double>(latency).count());
    }
}
BENCHMARK(BM_SendToProcessor)->Iterations(1)->Repetitions(30)->UseManualTime()->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_AnswerToNotice(benchmark::State& state)
{
    Connected c;
    if (!c.ok) {
        state.SkipWithError("no connection to the emulated processor");
        return;
    }
    Clock::time_point noticeAt;
    size_t notices = 0;
    auto subscription = GlobalEventBus::sharedInstance().event().subscribe<VXMessageNoticeEvent>(
        [&](const VXMessageNoticeEvent& e) {
            if (e.address == 0x1040003) {
                noticeAt = Clock::now();
                ++notices;
            }
        });
    for (auto _ : state) {
        const size_t before = notices;
        const auto sent = Clock::now();
        c.proc.sendPacket(0x1040003, {0x03, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x3F});
        if (!vxtest::spinUntil([&] { return notices > before; }, 2000)) {
            state.SkipWithError("no notice arrived");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(noticeAt - sent).count());
    }
}
BENCHMARK(BM_AnswerToNotice)->Iterations(1)->Repetitions(100)->UseManualTime()->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// A processor plugged in while the app scans once a second: from the plug to the "connecting"
// state on the UI thread. Between one and two scan ticks by design.
void BM_PlugToConnection(benchmark::State& state)
{
    for (auto _ : state) {
        LinkRig rig(1000);
        rig.manager().startScanTimer();
        vxtest::spinFor(300);
        const auto plugged = Clock::now();
        emu::EmulatedProcessor proc(*rig.ports, "Oriska II MIDI");
        if (!rig.connect(1, 5000)) {
            state.SkipWithError("the processor was not found");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - plugged).count());
    }
}
BENCHMARK(BM_PlugToConnection)->Iterations(1)->Repetitions(5)->UseManualTime()->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
