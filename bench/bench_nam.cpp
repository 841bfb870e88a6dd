// The model engine on one core: the standard WaveNet (seeded weights) renders 2 s at 48 kHz in
// 1024-sample blocks; LSTMs the same; the standard WaveNet over 70 s, alone and as the
// conversion's rendering (reading, resampling and writing the WAVs too); and a whole conversion
// through the export. Run with --benchmark_repetitions and read the medians.
//
// `bench_nam --model FILE [--seconds S] [--rate R]` times any model file the same way (only that
// one unless a --benchmark_filter is given); every rendering reports its time per 2 s of audio
// and how many times faster than real time it runs.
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

std::unique_ptr<nam::DSP> standardModel()
{
    auto w = namtest::randomWeights(13802, 1, 0.2f);
    w.back() = 0.5f;
    return nam::loadDsp(namtest::waveNetJson(namtest::standardWaveNet(), w).dump());
}

// Renders `seconds` of noise at `rate` in 1024-sample blocks per iteration; the reset before each
// run is not timed.
void render(benchmark::State& state, nam::DSP& dsp, double seconds, double rate = 48000.0)
{
    const size_t n = size_t(std::llround(seconds * rate));
    const auto input = namtest::noise(n, 3, 0.5f);
    std::vector<float> output(n);
    double busy = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        dsp.Reset(rate, 1024);
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        for (size_t start = 0; start < n; start += 1024) {
            const int count = int(std::min<size_t>(1024, n - start));
            dsp.process(input.data() + start, output.data() + start, count);
        }
        benchmark::DoNotOptimize(output.data());
        busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    const double perRun = busy / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["ms_per_2s"] = perRun * 1000.0 * 2.0 / seconds;
    state.counters["x_realtime"] = perRun > 0.0 ? seconds / perRun : 0.0;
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

// The same with the kernel held to packets of at most the third argument's floats: 8 keeps it on
// the AVX2 copy where the processor runs a wider one, 4 on the build's own (SSE2).
void BM_Lstm2sLimited(benchmark::State& state)
{
    nam::limitWideKernels(int(state.range(2)));
    BM_Lstm2s(state);
    nam::allowWideKernels(true);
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
BENCHMARK(BM_Lstm2s)->Args({ 1, 24 })->Args({ 2, 16 })->Args({ 1, 3 })->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lstm2sLimited)
    ->ArgsProduct({ { 1 }, { 24 }, { 8, 4 } })
    ->ArgsProduct({ { 2 }, { 16 }, { 8, 4 } })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ResetStandard)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadStandard)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

struct ModelOptions {
    std::string model;
    double seconds = 2.0;
    std::optional<double> rate;
};

void usage(std::FILE* to)
{
    std::fprintf(to,
        "usage: bench_nam [--model FILE [--seconds S] [--rate R]] [--benchmark_...]\n"
        "  --model FILE   time this model file (alone, unless --benchmark_filter is given)\n"
        "  --seconds S    seconds of audio per run (default 2)\n"
        "  --rate R       sample rate to run at (default the model's own, else 48000)\n"
        "Other options go to Google Benchmark (--benchmark_repetitions=N, ...).\n");
}

// A positive finite number, the whole text of it.
std::optional<double> positiveNumber(const char* text)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(v) || !(v > 0.0))
        return std::nullopt;
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    // Our own options come out; everything else is left for Google Benchmark.
    ModelOptions options;
    bool numbersGiven = false, filterGiven = false;
    std::vector<char*> rest { argv[0] };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        const char* option = nullptr;
        std::string value;
        for (const char* name : { "--model", "--seconds", "--rate" }) {
            const std::string withValue = std::string(name) + "=";
            if (arg == name) {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "bench_nam: %s needs a value\n", name);
                    usage(stderr);
                    return 2;
                }
                option = name;
                value = argv[++i];
            } else if (arg.rfind(withValue, 0) == 0) {
                option = name;
                value = arg.substr(withValue.size());
            }
        }
        if (option == nullptr) {
            filterGiven = filterGiven || arg.rfind("--benchmark_filter", 0) == 0;
            rest.push_back(argv[i]);
        } else if (std::strcmp(option, "--model") == 0) {
            options.model = value;
        } else if (const auto number = positiveNumber(value.c_str())) {
            numbersGiven = true;
            if (std::strcmp(option, "--seconds") == 0)
                options.seconds = *number;
            else
                options.rate = *number;
        } else {
            std::fprintf(stderr, "bench_nam: %s takes a positive number, not \"%s\"\n", option, value.c_str());
            return 2;
        }
    }
    if (numbersGiven && options.model.empty()) {
        std::fprintf(stderr, "bench_nam: --seconds and --rate go with --model\n");
        usage(stderr);
        return 2;
    }

    std::string filter;
    if (!options.model.empty()) {
        std::shared_ptr<nam::DSP> dsp;
        try {
            dsp = nam::get_dsp(options.model);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_nam: cannot load %s: %s\n", options.model.c_str(), e.what());
            return 1;
        }
        const double own = dsp->GetExpectedSampleRate();
        const double rate = options.rate.value_or(own > 0.0 ? own : 48000.0);
        // Two float arrays of the whole signal are held; keep them well inside memory.
        constexpr double kMostSamples = 64.0 * 1024 * 1024;
        if (options.seconds * rate > kMostSamples) {
            std::fprintf(stderr, "bench_nam: %g s at %g Hz is more than %g samples\n", options.seconds, rate, kMostSamples);
            return 2;
        }
        std::printf("model %s: %g s at %g Hz per run, blocks of 1024\n", options.model.c_str(), options.seconds, rate);
        const double seconds = options.seconds;
        benchmark::RegisterBenchmark("BM_ModelFile", [dsp, seconds, rate](benchmark::State& state) {
            nam::enable_fast_tanh();
            render(state, *dsp, seconds, rate);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
        if (!filterGiven)
            filter = "^BM_ModelFile/";
    }

    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 2;
    if (filter.empty())
        benchmark::RunSpecifiedBenchmarks();
    else
        benchmark::RunSpecifiedBenchmarks(filter);
    benchmark::Shutdown();
    return 0;
}
