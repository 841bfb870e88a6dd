// What hostile files cost before they are refused, and a whole firmware update, all on the
// calling thread as the UI thread calls the exports:
//   BM_RefuseWavOneHertz, BM_WavClaiming2GB: getNormalWav on a WAV whose header says 1 Hz
//     (refused), and on a 108-byte WAV whose data chunk claims 2 GB (read as the 32 frames it holds).
//   BM_RefuseLargeFile*: the firmware checks on a 300 MB file without the magic, and on one with
//     a firmware header.
//   BM_FirmwareUpdate1MiB: deviceStartUpdate and the whole boot-loader dialogue for a 1.05 MiB
//     file against the emulated processor, on loopback ports and a virtual clock (so the time is
//     the library's and the emulator's work, not the 33 ms ticks).
// Each reports the wall time and the growth of the process's peak memory (peak_kib).
#include "EmulatedProcessor.h"
#include "RuntimeRecorder.h"
#include "VXBoot.h"
#include "VXFirmware.h"
#include "VXLibTools.h"
#include "VXMIDIManager.h"
#include "ports/LoopbackMidiPorts.h"
#include "ports/VirtualClock.h"
#include "support/EmulatedBootloader.h"
#include "support/FirmwareBuilder.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace {

long peakKiB()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

std::string writeWav(const vxtest::TempDir& dir, uint32_t rate, uint32_t dataClaim, size_t dataBytes)
{
    std::vector<uint8_t> b;
    auto put = [&](uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(rate, 4);
    put(uint64_t(rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(dataClaim, 4);
    b.resize(b.size() + dataBytes, 0x11);
    const std::string path = dir.file("hostile.wav");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return path;
}

void refuseWav(benchmark::State& state, uint32_t rate, uint32_t claim, size_t bytes)
{
    vxtest::TempDir dir;
    const std::string path = writeWav(dir, rate, claim, bytes);
    const long before = peakKiB();
    for (auto _ : state)
        benchmark::DoNotOptimize(getNormalWav(path.c_str()));
    state.counters["peak_kib"] = double(peakKiB() - before);
}

void BM_RefuseWavOneHertz(benchmark::State& state) { refuseWav(state, 1, 2000, 2000); }
BENCHMARK(BM_RefuseWavOneHertz)->Unit(benchmark::kMicrosecond);

void BM_WavClaiming2GB(benchmark::State& state) { refuseWav(state, 44100, 0x7FFFFFF0, 64); }
BENCHMARK(BM_WavClaiming2GB)->Unit(benchmark::kMicrosecond);

void refuseLargeFile(benchmark::State& state, bool withHeader)
{
    vxtest::TempDir dir;
    const std::string path = dir.file("large.bin");
    std::vector<uint8_t> head(96, 0x5A);
    if (withHeader) {
        vxtest::FirmwareSpec spec;
        head = vxtest::buildFirmware(spec);
    }
    vxtest::writeFile(path, head);
    if (truncate(path.c_str(), 300ll << 20) != 0) {
        state.SkipWithError("cannot make the 300 MB file");
        return;
    }
    const long before = peakKiB();
    for (auto _ : state) {
        benchmark::DoNotOptimize(isValidFirmwareFile(path));
        benchmark::DoNotOptimize(VXFirmwareImage::load(path));
    }
    state.counters["peak_kib"] = double(peakKiB() - before);
}

void BM_RefuseLargeFileNoFirmware(benchmark::State& state) { refuseLargeFile(state, false); }
BENCHMARK(BM_RefuseLargeFileNoFirmware)->Unit(benchmark::kMicrosecond);

void BM_RefuseLargeFileWithFirmwareHeader(benchmark::State& state) { refuseLargeFile(state, true); }
BENCHMARK(BM_RefuseLargeFileWithFirmwareHeader)->Unit(benchmark::kMicrosecond);

void onReceive(void*, uint32_t, const uint8_t*, uint32_t, int32_t) {}
void onState(void*, int32_t) {}
void onProcess(void*, int32_t, int32_t, int32_t, int32_t) {}

void BM_FirmwareUpdate1MiB(benchmark::State& state)
{
    vxtest::TempDir dir;
    vxtest::FirmwareSpec spec;
    const size_t sizes[6] = { 275000, 563475, 142175, 70400, 3000, 1500 };
    for (size_t i = 0; i < 6; ++i)
        spec.sections[i] = emu::noise(sizes[i], static_cast<uint32_t>(i + 1));
    const std::string path = dir.file("fw.bin");
    vxtest::writeFile(path, vxtest::buildFirmware(spec));
    const std::string unlock = vxtest::UnlockRecipe::sample().json();
    for (auto _ : state) {
        auto ports = std::make_shared<LoopbackMidiPorts>();
        auto clock = std::make_shared<VirtualClock>();
        VXMIDIManager::installForTesting(ports, clock);
        runtime_recorder::install();
        emu::EmulatedProcessor proc(*ports);
        proc.setUpdateMode(true);
        void* d = connectDevice(0, 0, "97", &onReceive, &onState, nullptr);
        registerSendPort(d, 1);
        deviceProcessCallback(d, &onProcess);
        VXMIDIManager::manager().device(d)->setUnlockSource(
            [unlock](std::string*) { return vxboot::VXUnlockSettings::parse(unlock); });
        if (deviceStartUpdate(d, path.c_str()) != 0) {
            state.SkipWithError("the update did not start");
            return;
        }
        bool jumped = false;
        for (int tick = 0; tick < 100000 && !jumped; ++tick) {
            clock->advance(33);
            ports->flush();
            runtime_recorder::take();
            jumped = proc.withBootloader([](vxtest::EmulatedBootloader& b) { return b.jumped; });
        }
        if (!jumped)
            state.SkipWithError("the update did not finish");
        VXMIDIManager::installForTesting(nullptr, nullptr);
    }
}
BENCHMARK(BM_FirmwareUpdate1MiB)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

} // namespace
