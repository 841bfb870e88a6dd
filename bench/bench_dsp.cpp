// Throughput of the capture maths' transform and block convolver.
#include "capture/VXKPA.h"
#include "capture/dsp/Convolver.h"
#include "capture/dsp/RealFFT.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Pseudo-random samples from a fixed seed, so every run measures the same data.
std::vector<float> noise(size_t n)
{
    std::vector<float> v(n);
    uint32_t x = 12345;
    for (auto& s : v) {
        x = x * 1664525u + 1013904223u;
        // The top 24 bits, which a float holds exactly, are scaled to -1 up to just below 1. The
        // first x is 87628868, which shifts to 342300 and gives about -0.959.
        s = static_cast<float>(x >> 8) / 8388608.0f - 1.0f;
    }
    return v;
}

void BM_RealFft128Forward(benchmark::State& state)
{
    rfft_state_f32 s {};
    arm_rfft_init_f32(&s, 0);
    const auto x = noise(128);
    // Twice the input length; the inverse benchmark mirrors this with 256 floats in and 128 out.
    std::vector<float> out(256);
    for (auto _ : state) {
        arm_rfft_f32(&s, x.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // One transform per iteration, so the item rate reads as transforms per second.
    state.SetItemsProcessed(state.iterations());
    rfftRelease(&s);
}
BENCHMARK(BM_RealFft128Forward);

void BM_RealFft128Inverse(benchmark::State& state)
{
    rfft_state_f32 s {};
    arm_rfft_init_f32(&s, 1);
    const auto X = noise(256);
    std::vector<float> out(128);
    for (auto _ : state) {
        arm_rfft_f32(&s, X.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
    rfftRelease(&s);
}
BENCHMARK(BM_RealFft128Inverse);

// One second of 48 kHz audio through a convolver with an impulse of range(0) samples.
void BM_ConvolverOneSecond48k(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    auto c = std::make_unique<kqr_ir_instance_f32>();
    const auto h = noise(static_cast<size_t>(length));
    convolverInit(c.get(), h.data(), length);
    // Rounded down to whole blocks of 64 (here 750 of them, all 48000 samples), so the last block
    // can't run past the buffer.
    auto x = noise(48000 / 64 * 64);
    for (auto _ : state) {
        for (size_t off = 0; off < x.size(); off += 64)
            convolverProcessMono(c.get(), x.data() + off);
        benchmark::DoNotOptimize(x.data());
    }
    // Items are samples: a rate of 48 million per second means 1000 times real time.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
    convolverFree(c.get());
}
BENCHMARK(BM_ConvolverOneSecond48k)->Arg(50)->Arg(128)->Arg(2048)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// One transfer estimate over 15 s at 48 kHz (segment A of the test signal): 6000-sample windows
// wrapped onto 2048-point FFTW transforms.
void BM_TfEstimate15s48k(benchmark::State& state)
{
    VXKPA k;
    k.init(48000.0f);
    const auto x = noise(15 * 48000);
    // A 2048-point real transform has 2048 / 2 + 1 = 1025 distinct bins. With y at half of x, the
    // true magnitude is 0.5 in each.
    std::vector<float> y(x.size()), mag(1025), freq(1025);
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = 0.5f * x[i];
    for (auto _ : state) {
        k.tfestimate(x.data(), y.data(), static_cast<int>(x.size()), 6000, 2048, 1025, mag.data(), freq.data());
        benchmark::DoNotOptimize(mag.data());
    }
}
BENCHMARK(BM_TfEstimate15s48k)->Unit(benchmark::kMillisecond);

// Minimum-phase responses by direct transforms: 256 and 1025 bins (the largest in use).
void BM_MinPhaseIR(benchmark::State& state)
{
    // The first argument is the number of magnitude bins, the second the length of the response.
    const int K = static_cast<int>(state.range(0));
    const int out = static_cast<int>(state.range(1));
    std::vector<float> mag(static_cast<size_t>(K)), ir(static_cast<size_t>(out));
    // A smooth curve between 0.5 and 1.5: it never reaches zero, where a minimum-phase calculation
    // would meet the logarithm of zero.
    for (int i = 0; i < K; ++i)
        mag[i] = 1.0f + 0.5f * std::sin(i * 0.05f);
    for (auto _ : state) {
        VXKPA::minPhaseIR(mag.data(), K, out, ir.data());
        benchmark::DoNotOptimize(ir.data());
    }
}
BENCHMARK(BM_MinPhaseIR)->Args({ 256, 256 })->Args({ 1025, 2048 })->Unit(benchmark::kMillisecond);

} // namespace
