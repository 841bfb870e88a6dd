// The model engine on one core: the standard WaveNet (seeded weights) renders 2 s at 48 kHz in
// 1024-sample blocks; an LSTM the same; the standard WaveNet over 70 s. Run with
// --benchmark_repetitions and read the medians.
#include "nam/NamTestModels.h"
#include "capture/nam/NamDsp.h"

#include <benchmark/benchmark.h>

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

void BM_WaveNetStandard2s(benchmark::State& state)
{
    nam::enable_fast_tanh();
    auto dsp = standardModel();
    render(state, *dsp, 2);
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

} // namespace

BENCHMARK(BM_WaveNetStandard2s)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaveNetStandard70s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Lstm2s)->Args({ 1, 24 })->Args({ 2, 16 })->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResetStandard)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadStandard)->Unit(benchmark::kMillisecond)->UseRealTime();
