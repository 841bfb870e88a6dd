/*
 * Evaluates the defining sums term by term at quadratic cost, which suits short signals; only the
 * noise source carries state between calls.
 */
#pragma once
// Independent double-precision references for the DSP tests: a direct DFT and a direct
// convolution, plus a small deterministic noise source.
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace dspref {

// `im` needs at least as many elements as `re`. Reducing k * t modulo n drops whole turns, keeping
// the angle small and accurate: n = 8, k = 3, t = 5 gives 15 % 8 = 7.
inline std::vector<std::complex<double>> directDft(const std::vector<double>& re, const std::vector<double>& im, bool inverse)
{
    const size_t n = re.size();
    std::vector<std::complex<double>> out(n);
    const double sign = inverse ? 1.0 : -1.0;
    for (size_t k = 0; k < n; ++k) {
        std::complex<double> acc = 0.0;
        for (size_t t = 0; t < n; ++t) {
            const double angle = sign * 2.0 * M_PI * static_cast<double>((k * t) % n) / static_cast<double>(n);
            acc += std::complex<double>(re[t], im[t]) * std::complex<double>(std::cos(angle), std::sin(angle));
        }
        // Only the inverse divides by n, so forward then inverse restores the input.
        out[k] = inverse ? acc / static_cast<double>(n) : acc;
    }
    return out;
}

// The result has x's length, so the tail past x's end is dropped.
inline std::vector<double> directConvolution(const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y(x.size(), 0.0);
    for (size_t n = 0; n < x.size(); ++n)
        for (size_t i = 0; i < h.size() && i <= n; ++i)
            y[n] += static_cast<double>(h[i]) * static_cast<double>(x[n - i]);
    return y;
}

// Uniform noise in [-1, 1), reproducible.
struct Noise {
    uint64_t state;
    explicit Noise(uint64_t seed) : state(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    float next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 24 bits fit a float exactly, so the largest value, 1 - 2^-23, cannot round up to
        // 1.
        return static_cast<float>(static_cast<double>(state >> 40) / static_cast<double>(1ull << 24) * 2.0 - 1.0);
    }
    // Continues the sequence: block(3) then block(2) yields the samples of one block(5).
    std::vector<float> block(size_t n)
    {
        std::vector<float> v(n);
        for (auto& s : v)
            s = next();
        return v;
    }
};

} // namespace dspref
