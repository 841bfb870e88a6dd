// The model engine on one core: the standard WaveNet (seeded weights) renders 2 s at 48 kHz in
// 1024-sample blocks; an LSTM the same; the standard WaveNet over 70 s, alone and as the
// conversion's rendering (reading, resampling and writing the WAVs too); and a whole conversion
// through the export. Run with --benchmark_repetitions and read the medians.
#include "VXLibTools.h"
#include "capture/NamRendering.h"
#include "capture/nam/NamDsp.h"
#include "nam/NamTestModels.h"
#include "support/TempDir.h"
#include "support/WavFiles.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

std::unique_ptr<nam::DSP> standardModel()
{
    auto w = namtest::randomWeights(13802, 1, 0.2f);
    w.back() = 0.5f;
    return nam::loadDsp(namtest::waveNetJson(namtest::standardWaveNet(), w).dump());
}

void render(benchmark::State& state, nam::DSP& dsp, int seconds)
{
    const size_t n = size_t(seconds) * 48000;
    const auto input = namtest::noise(n, 3, 0.5f);
    std::vector<float> output(n);
    for (auto _ : state) {
        state.PauseTiming();
        dsp.Reset(48000, 1024);
        state.ResumeTiming();
        for (size_t start = 0; start < n; start += 1024) {
            const int count = int(std::min<size_t>(1024, n - start));
            dsp.process(input.data() + start, output.data() + start, count);
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(double(seconds) * double(state.iterations()),
        benchmark::Counter::kIsRate);
}

// The standard WaveNet over 2 s; the argument 0 keeps it on the build's own kernel where the
// processor could run a wider one.
void BM_WaveNetStandard2s(benchmark::State& state)
{
    nam::enable_fast_tanh();
    nam::allowWideKernels(state.range(0) != 0);
    auto dsp = standardModel();
    render(state, *dsp, 2);
    nam::allowWideKernels(true);
}

void BM_WaveNetStandard70s(benchmark::State& state)
{
    nam::enable_fast_tanh();
    auto dsp = standardModel();
    render(state, *dsp, 70);
}

void BM_Lstm2s(benchmark::State& state)
{
    nam::enable_fast_tanh();
    const int layers = int(state.range(0)), hidden = int(state.range(1));
    auto w = namtest::randomWeights(namtest::lstmWeights(layers, hidden), 2, 0.3f);
    auto dsp = nam::loadDsp(namtest::lstmJson(layers, hidden, w).dump());
    render(state, *dsp, 2);
}

void BM_ResetStandard(benchmark::State& state)
{
    nam::enable_fast_tanh();
    auto dsp = standardModel();
    for (auto _ : state)
        dsp->Reset(48000, 1024);
}

void BM_LoadStandard(benchmark::State& state)
{
    auto w = namtest::randomWeights(13802, 1, 0.2f);
    const std::string text = namtest::waveNetJson(namtest::standardWaveNet(), w).dump();
    for (auto _ : state)
        benchmark::DoNotOptimize(nam::loadDsp(text));
}

// A 70 s test signal at 44.1 kHz (a swept tone over noise) and the standard model at 48 kHz.
struct ConversionFiles {
    vxtest::TempDir dir;
    std::string signal = dir.file("signal.wav"), output = dir.file("outputFile.wav"), model = dir.file("model.nam");
    ConversionFiles()
    {
        std::vector<float> x(70 * 44100);
        auto n = namtest::noise(x.size(), 9, 0.05f);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = 0.4f * std::sin(0.0005f * float(i) * float(i % 44100) / 44100.0f) + n[i];
        vxtest::writeWav(signal, 44100, 24, { x });
        auto w = namtest::randomWeights(13802, 1, 0.2f);
        w.back() = 0.5f;
        namtest::writeText(model, namtest::waveNetJson(namtest::standardWaveNet(), w).dump());
    }
};

void BM_Rendering70s(benchmark::State& state)
{
    ConversionFiles files;
    for (auto _ : state)
        benchmark::DoNotOptimize(getNamOutput(files.model, files.signal, files.output, {}));
}

// From the export's call until the worker has stored its outcome, with the library's own
// estimator step.
void BM_WholeConversion(benchmark::State& state)
{
    ConversionFiles files;
    std::vector<uint8_t> buffer(50000);
    for (auto _ : state) {
        alignas(8) uint64_t length = ~uint64_t(0);
        int32_t started = -1;
        // The previous job's worker may still be between its outcome and its last record.
        for (int tries = 0; started != 8840 && tries < 1000; ++tries) {
            started = namConvertCloData(nullptr, files.signal.c_str(), files.output.c_str(), files.model.c_str(),
                buffer.data(), &length);
            if (started != 8840)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (started != 8840) {
            state.SkipWithError("the conversion did not start");
            break;
        }
        while (std::atomic_ref<uint64_t>(length).load() == ~uint64_t(0))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

BENCHMARK(BM_Rendering70s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_WholeConversion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_WaveNetStandard2s)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaveNetStandard70s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Lstm2s)->Args({ 1, 24 })->Args({ 2, 16 })->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResetStandard)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadStandard)->Unit(benchmark::kMillisecond)->UseRealTime();
