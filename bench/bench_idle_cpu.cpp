// CPU time the library's threads use while nothing happens: with no processor (the app scans
// once a second and finds nothing), and with a connected processor that is quiet. Each case
// sleeps 10 s of wall time and reports the process's CPU time over it.
#include "EmulatedProcessor.h"
#include "VXLibTools.h"
#include "VXMIDIManager.h"
#include "ports/JuceScheduler.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

double processCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void idleFor10s(benchmark::State& state, const std::function<void()>& eachSecond)
{
    for (auto _ : state) {
        const double before = processCpuMs();
        for (int s = 0; s < 10; ++s) {
            eachSecond();
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        state.counters["cpu_ms_per_10s"] = processCpuMs() - before;
    }
}

void BM_IdleNoDevice(benchmark::State& state)
{
    VXMIDIManager::installForTesting(nullptr, nullptr); // the system's ports, the JUCE message thread
    idleFor10s(state, [] {
        scanInDevice("Oriska II Marun", [](const int32_t*, int32_t) {});
        scanOutDevice("Oriska II Marun", [](const int32_t*, int32_t) {});
    });
}
BENCHMARK(BM_IdleNoDevice)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_IdleConnectedDevice(benchmark::State& state)
{
    auto ports = std::make_shared<LoopbackMidiPorts>();
    VXMIDIManager::installForTesting(ports, std::make_shared<JuceScheduler>());
    emu::EmulatedProcessor proc(*ports);
    void* d = connectDevice(0, 0, "97", nullptr, nullptr, nullptr);
    idleFor10s(state, [d] { checkDeviceConnecting(d); });
    disConnectDevice(d);
    VXMIDIManager::installForTesting(nullptr, nullptr);
}
BENCHMARK(BM_IdleConnectedDevice)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same without the app's once-a-second check: only the library's own threads run.
void BM_IdleConnectedDeviceThreadsOnly(benchmark::State& state)
{
    auto ports = std::make_shared<LoopbackMidiPorts>();
    VXMIDIManager::installForTesting(ports, std::make_shared<JuceScheduler>());
    emu::EmulatedProcessor proc(*ports);
    void* d = connectDevice(0, 0, "97", nullptr, nullptr, nullptr);
    sendMidiMessage(d, 0x90000, nullptr, 0, 17); // the queue timer runs once and stops
    idleFor10s(state, [] {});
    disConnectDevice(d);
    VXMIDIManager::installForTesting(nullptr, nullptr);
}
BENCHMARK(BM_IdleConnectedDeviceThreadsOnly)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
