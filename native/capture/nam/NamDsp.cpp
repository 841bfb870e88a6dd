/*
 * Holds what the models share: process-wide switches, texts for load errors, the activation
 * functions and the block handling of DSP. Reset fixes the block size, has the model allocate
 * through prepare and then runs silence through it in settle. process cuts a signal of any length
 * into such blocks and hands each to the model's processBlock. The switches are independent
 * atomics with relaxed ordering, as no other data is published through them.
 */
#include "capture/nam/NamModels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace nam {

namespace {
std::atomic<bool> gFastTanh { false };
// 0: no bound on the wider kernels; -1: the build's own only; else the most floats per packet.
std::atomic<int> gWideLimit { 0 };

// Whether the copy of the kernels for packets of `floats` floats runs here and is wider than
// what the build's own target has already.
bool runsWideCopy(int floats)
{
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__AVX512F__)
    // The processor is queried once, on the first call, and the answer is kept.
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    if (floats == 16)
        return avx512;
#if !(defined(__AVX2__) && defined(__FMA__))
    // Both features are required together, and the test exists only in builds that do not already
    // target them; elsewhere 8 floats would be no gain.
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (floats == 8)
        return avx2;
#endif
#endif
    (void)floats;
    return false;
}
} // namespace

void enable_fast_tanh()
{
    gFastTanh.store(true, std::memory_order_relaxed);
}

bool fastTanhEnabled()
{
    return gFastTanh.load(std::memory_order_relaxed);
}

void allowWideKernels(bool allowed)
{
    // Shares its variable with limitWideKernels, so the later call of the two wins: passing true
    // also drops an earlier bound.
    gWideLimit.store(allowed ? 0 : -1, std::memory_order_relaxed);
}

void limitWideKernels(int floats)
{
    // Negative values become 0, which lifts the bound; stored as they are, they would switch the
    // wide kernels off.
    gWideLimit.store(std::max(floats, 0), std::memory_order_relaxed);
}

// Tries the widest packet first and returns 0 when the build's own kernel is to be used. With a
// limit of 8, a processor that has AVX-512 skips 16 and gets 8 if that copy qualifies; a limit of
// 4 admits neither.
int wideKernelFloats()
{
    const int limit = gWideLimit.load(std::memory_order_relaxed);
    for (int floats : { 16, 8 })
        if ((limit == 0 || (limit > 0 && floats <= limit)) && runsWideCopy(floats))
            return floats;
    return 0;
}

// The returned text is a literal and needs no freeing. The line after the switch serves values
// outside the enum.
const char* toString(LoadErrorKind kind)
{
    switch (kind) {
    case LoadErrorKind::missingFile: return "missing file";
    case LoadErrorKind::isFolder: return "folder";
    case LoadErrorKind::tooLarge: return "file too large";
    case LoadErrorKind::tooComplex: return "nested too deeply or too many values";
    case LoadErrorKind::unreadable: return "unreadable file";
    case LoadErrorKind::notJson: return "not JSON";
    case LoadErrorKind::missingKey: return "missing key";
    case LoadErrorKind::badValue: return "bad value";
    case LoadErrorKind::unsupportedVersion: return "unsupported version";
    case LoadErrorKind::unsupportedArchitecture: return "unsupported architecture";
    case LoadErrorKind::unsupportedActivation: return "unsupported activation";
    case LoadErrorKind::unsupportedConfig: return "unsupported config";
    case LoadErrorKind::weightCount: return "weight count";
    case LoadErrorKind::badSize: return "bad size";
    case LoadErrorKind::stateTooLarge: return "state too large";
    }
    return "model error";
}

LoadError::LoadError(LoadErrorKind kind, const std::string& what)
    : std::runtime_error(std::string(toString(kind)) + ": " + what), _kind(kind)
{
}

// ---- activations ----

void tanhInPlace(MatrixView values)
{
    // The switch is read on each call, so turning it on also affects models that are already
    // loaded.
    if (fastTanhEnabled()) {
        // Eigen's vectorised rational approximation: a few float ulps from std::tanh.
        values.array() = values.array().tanh();
        return;
    }
    for (Eigen::Index c = 0; c < values.cols(); ++c)
        for (Eigen::Index r = 0; r < values.rows(); ++r)
            values(r, c) = std::tanh(values(r, c));
}

void sigmoidInPlace(MatrixView values)
{
    if (fastTanhEnabled()) {
        // 1 / (1 + e^-x) = (1 + tanh(x / 2)) / 2, which stays vectorised and never overflows.
        values.array() = values.array() * 0.5f;
        values.array() = values.array().tanh() * 0.5f + 0.5f;
        return;
    }
    // For strongly negative values the exponential overflows to infinity and the quotient becomes
    // 0, which is the right limit.
    for (Eigen::Index c = 0; c < values.cols(); ++c)
        for (Eigen::Index r = 0; r < values.rows(); ++r)
            values(r, c) = 1.0f / (1.0f + std::exp(-values(r, c)));
}

void activate(Activation activation, MatrixView values)
{
    switch (activation) {
    case Activation::tanh:
        tanhInPlace(values);
        break;
    case Activation::relu:
        values.array() = values.array().max(0.0f);
        break;
    case Activation::sigmoid:
        sigmoidInPlace(values);
        break;
    case Activation::hardtanh:
        values.array() = values.array().max(-1.0f).min(1.0f);
        break;
    }
}

// ---- the common frame of every model ----

DSP::DSP(double expectedSampleRate, int receptiveField)
    : _expectedSampleRate(expectedSampleRate > 0.0 ? expectedSampleRate : -1.0)
    , _receptiveField(std::max(receptiveField, 1))
{
}

DSP::~DSP() = default;

// A maxBlockSize outside 1 to kMaxInternalBlock is clamped, which is harmless because process cuts
// by the stored size. prepare must come before settle, which already runs processBlock.
void DSP::Reset(double sampleRate, int maxBlockSize)
{
    _sampleRate = sampleRate;
    _blockSize = std::clamp(maxBlockSize, 1, kMaxInternalBlock);
    prepare(_blockSize);
    settle();
}

void DSP::settle()
{
    // Every output depends on at most receptiveField - 1 earlier inputs, so after that many
    // samples of silence nothing left from the cleared history can reach an output.
    std::vector<float> silence(static_cast<size_t>(_blockSize), 0.0f);
    std::vector<float> sink(static_cast<size_t>(_blockSize));
    // With a receptive field of 2500 and blocks of 1024 this runs 1024, 1024 and 451 samples. A
    // memoryless model, with a field of 1, skips the loop.
    for (int left = _receptiveField - 1; left > 0;) {
        const int n = std::min(left, _blockSize);
        processBlock(silence.data(), sink.data(), n);
        left -= n;
    }
}

void DSP::process(const float* input, float* output, int n)
{
    // A block size of 0 means Reset has not run yet. The first call then allocates and settles the
    // model, so a caller with a deadline should call Reset beforehand.
    if (_blockSize == 0)
        Reset(_expectedSampleRate > 0.0 ? _expectedSampleRate : 48000.0, 1024);
    // The last block may be shorter: n = 2500 with blocks of 1024 gives 1024, 1024 and 452.
    for (int start = 0; start < n;) {
        const int count = std::min(n - start, _blockSize);
        processBlock(input + start, output + start, count);
        start += count;
    }
}

} // namespace nam
