// The capture fit on one core: startClone at 48 kHz with both signals loaded (our test signal and
// a known capture model's response to it), and the whole conversion of the standard WaveNet at
// 48 kHz as the conversion worker runs it (rendering our test-signal asset through the model,
// resampling, loading both signals, the fit). Run with --benchmark_repetitions and read the
// medians; the app gives a conversion 61 s.
#include "dsp/CaptureFitSupport.h"
#include "nam/NamTestModels.h"
#include "support/BesideProgram.h"
#include "support/TempDir.h"
#include "capture/CaptureEstimator.h"
#include "capture/NamRendering.h"

#include <benchmark/benchmark.h>

namespace {

void BM_StartClone48k(benchmark::State& state)
{
    const int rate = 48000;
    const auto& x = fittest::signalAt(rate);
    const std::vector<float> input(x.begin(), x.begin() + 70 * rate);
    auto truth = fittest::estimatorAt(rate);
    fittest::makeKnownModel(*truth);
    const auto output = fittest::run(*truth, input);
    for (auto _ : state) {
        state.PauseTiming();
        auto k = fittest::estimatorAt(rate);
        fittest::load(*k, input, output);
        state.ResumeTiming();
        const auto capture = k->startClone();
        if (capture.size() != 8840) {
            state.SkipWithError("the fit gave no capture");
            break;
        }
    }
}

void BM_ConversionStandardWaveNet48k(benchmark::State& state)
{
    vxtest::TempDir dir;
    auto w = namtest::randomWeights(13802, 1, 0.2f);
    w.back() = 0.5f;
    const std::string model = dir.file("standard.nam");
    namtest::writeText(model, namtest::waveNetJson(namtest::standardWaveNet(), w).dump());
    const std::string output = dir.file("outputFile.wav");
    for (auto _ : state) {
        const NamRendering rendering = getNamOutput(model, vxtest::besideProgram(VX_CAPTURE_SIGNAL_WAV_FROM_BIN), output, {});
        CaptureEstimateJob job;
        job.rate = static_cast<float>(rendering.rate);
        job.inputSignalPath = rendering.signalPath;
        job.outputSignalPath = output;
        const auto capture = estimateCapture(job);
        if (capture.size() != 8840) {
            state.SkipWithError("the conversion gave no capture");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_StartClone48k)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ConversionStandardWaveNet48k)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
