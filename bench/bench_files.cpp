// What hostile files cost before they are refused or read, and a whole firmware update, all on
// the calling thread as the UI thread calls the exports. Each case is measured as the tests of
// hostile files measure it (tests/support/FileCost.h): wall time, the thread's CPU time and how far
// the peak resident memory rose above the start of the read (peak_kib), the largest of any run.
//   BM_RefuseWavOneHertz, BM_WavClaiming2GB: getNormalWav on a WAV whose header says 1 Hz
//     (refused), and on a 108-byte WAV whose data chunk claims 2 GB (read as the 32 frames it holds).
//   BM_WavCueClaiming16MiB, BM_WavCueClaiming2GiB: getNormalWav on a 300-byte WAV whose cue chunk
//     after the samples claims 16 MiB (or 2 GiB) and two billion cue points (read, metadata unread).
//   BM_RefuseWavNotANumber: getNormalWav on a float WAV holding a NaN (refused).
//   BM_RefuseModelFile*: nam::get_dsp on 32 MiB of "[", and on a model of half a million weights,
//     the most the model files' budget takes (refused by its weight count).
//   BM_KitTenThousandEntries: a drum kit whose sounds.json lists one sample 10,000 times.
//   BM_RefuseUnlockSettingsOfBrackets: 64 KiB of "[" as the boot-loader unlock settings.
//   BM_RefuseLargeFile*: the firmware checks on a 300 MB file without the magic, and on one with
//     a firmware header.
//   BM_FirmwareUpdate1MiB: deviceStartUpdate and the whole boot-loader dialogue for a 1.05 MiB
//     file against the emulated processor, on loopback ports and a virtual clock (so the time is
//     the library's and the emulator's work, not the 33 ms ticks).
#include "EmulatedProcessor.h"
#include "RuntimeRecorder.h"
#include "VXBoot.h"
#include "VXFirmware.h"
#include "VXLibTools.h"
#include "VXMIDIManager.h"
#include "ports/LoopbackMidiPorts.h"
#include "ports/VirtualClock.h"
#include "support/EmulatedBootloader.h"
#include "capture/nam/NamDsp.h"
#include "drum/VXDrumSource.h"
#include "support/FileCost.h"
#include "support/FirmwareBuilder.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// Runs `read` once per iteration and reports its cost as the hostile-file tests measure it.
template <typename Read>
void measure(benchmark::State& state, Read&& read)
{
    double cpu = 0;
    long peak = 0;
    for (auto _ : state) {
        const auto cost = vxtest::measureFileCost(read);
        cpu += cost.cpuSeconds;
        peak = std::max(peak, cost.peakKiB);
    }
    state.counters["peak_kib"] = double(peak);
    state.counters["cpu_ms"] = benchmark::Counter(1000 * cpu, benchmark::Counter::kAvgIterations);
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
    measure(state, [&] { benchmark::DoNotOptimize(getNormalWav(path.c_str())); });
}

void BM_RefuseWavOneHertz(benchmark::State& state) { refuseWav(state, 1, 2000, 2000); }
BENCHMARK(BM_RefuseWavOneHertz)->Unit(benchmark::kMicrosecond);

void BM_WavClaiming2GB(benchmark::State& state) { refuseWav(state, 44100, 0x7FFFFFF0, 64); }
BENCHMARK(BM_WavClaiming2GB)->Unit(benchmark::kMicrosecond);

void normalWav(benchmark::State& state, const vxtest::WavBuilder& wav)
{
    vxtest::TempDir dir;
    const std::string path = wav.write(dir.file("hostile.wav"));
    measure(state, [&] { benchmark::DoNotOptimize(getNormalWav(path.c_str())); });
}

vxtest::WavBuilder cueAfterTheSamples(uint32_t declared)
{
    return vxtest::WavBuilder().fmt(1, 1, 44100, 16).data16(100).cue(0x7FFFFFFF, 2, declared).riffSize(0xFFFFFFF0);
}

void BM_WavCueClaiming16MiB(benchmark::State& state) { normalWav(state, cueAfterTheSamples(16u << 20)); }
BENCHMARK(BM_WavCueClaiming16MiB)->Unit(benchmark::kMicrosecond);

void BM_WavCueClaiming2GiB(benchmark::State& state) { normalWav(state, cueAfterTheSamples(0x80000000u)); }
BENCHMARK(BM_WavCueClaiming2GiB)->Unit(benchmark::kMicrosecond);

void BM_RefuseWavNotANumber(benchmark::State& state)
{
    std::vector<float> v(4410, 0.25f);
    v[100] = std::nanf("");
    normalWav(state, vxtest::WavBuilder().fmt(3, 1, 44100, 32).dataFloat(v));
}
BENCHMARK(BM_RefuseWavNotANumber)->Unit(benchmark::kMicrosecond);

void modelFile(benchmark::State& state, const std::string& text)
{
    vxtest::TempDir dir;
    const std::string path = dir.file("model.nam");
    std::ofstream(path, std::ios::binary) << text;
    measure(state, [&] {
        try {
            nam::get_dsp(path);
            state.SkipWithError("the model loaded");
        } catch (const nam::LoadError&) {
        }
    });
}

void BM_RefuseModelFileOfBrackets(benchmark::State& state) { modelFile(state, std::string(nam::kMaxModelFileBytes, '[')); }
BENCHMARK(BM_RefuseModelFileOfBrackets)->Unit(benchmark::kMillisecond);

void BM_RefuseModelFileOfHalfAMillionWeights(benchmark::State& state)
{
    std::string text = R"({"version": "0.5.4", "architecture": "Linear", "config": {"receptive_field": 4, "bias": false}, "weights": [)";
    char number[32];
    for (int i = 0; i < 500000; ++i) {
        std::snprintf(number, sizeof number, "%.17g,", -0.0123456789 * double(i % 997 + 1) / 997.0);
        text += number;
    }
    text.back() = ']';
    modelFile(state, text + "}");
}
BENCHMARK(BM_RefuseModelFileOfHalfAMillionWeights)->Unit(benchmark::kMillisecond);

void BM_KitTenThousandEntries(benchmark::State& state)
{
    vxtest::TempDir dir;
    std::vector<float> hit(20000);
    for (size_t i = 0; i < hit.size(); ++i)
        hit[i] = 0.5f * std::exp(-float(i) / 3000.0f) * std::sin(float(i) * 0.05f);
    vxtest::WavBuilder().fmt(3, 1, 44100, 32).dataFloat(hit).write(dir.file("hit.wav"));
    std::string json = R"({"wavs": [)";
    for (int i = 0; i < 10000; ++i)
        json += std::string(i ? ", " : "") + R"({"wavName": "hit.wav", "note": 36})";
    std::ofstream(dir.file("sounds.json")) << json << "]}";
    VXDrumSource::setEventEcho(false);
    measure(state, [&] {
        VXDrumSource source;
        source.setUsingKitDescription(juce::String(dir.path().string()));
        if (source.sounds().size() != 1)
            state.SkipWithError("the kit has more than one sound");
    });
}
BENCHMARK(BM_KitTenThousandEntries)->Unit(benchmark::kMillisecond);

void BM_RefuseUnlockSettingsOfBrackets(benchmark::State& state)
{
    vxtest::TempDir dir;
    const std::string path = dir.file("unlock.json");
    std::ofstream(path) << std::string(vxboot::kMaxUnlockSettingsBytes, '[');
    measure(state, [&] { benchmark::DoNotOptimize(vxboot::VXUnlockSettings::load(path)); });
}
BENCHMARK(BM_RefuseUnlockSettingsOfBrackets)->Unit(benchmark::kMicrosecond);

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
    measure(state, [&] {
        benchmark::DoNotOptimize(isValidFirmwareFile(path));
        benchmark::DoNotOptimize(VXFirmwareImage::load(path));
    });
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
