// Transfer-function estimate (Welch, H1), Gaussian smoothing, linear interpolation and mel-axis
// smoothing of magnitude responses. Every routine keeps no state between calls.
#include "capture/VXKPA.h"

#include <fftw3.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace {

// FFTW plans are made once per size (FFTW_ESTIMATE, so no measuring and the same plan on every
// run) and reused with new arrays; only plan creation needs the lock. They are destroyed at exit
// together with FFTW's own caches, so leak checkers see nothing left behind.
class PlanCache {
public:
    // Plans go first, because fftwf_cleanup leaves any plan that still exists undefined, even for
    // destruction.
    ~PlanCache()
    {
        for (auto& entry : _plans)
            fftwf_destroy_plan(entry.second);
        fftwf_cleanup();
    }
    fftwf_plan forward(int size)
    {
        // The lock covers the lookup as well as the insertion, since another thread may be
        // changing the map, and FFTW's planner must not run in two threads at once.
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _plans.find(size);
        if (it != _plans.end())
            return it->second;
        // The planner needs arrays to look at, but these are freed right away: callers execute the
        // plan on arrays of their own.
        float* in = fftwf_alloc_real(static_cast<size_t>(size));
        fftwf_complex* out = fftwf_alloc_complex(static_cast<size_t>(size / 2 + 1));
        fftwf_plan plan = (in && out) ? fftwf_plan_dft_r2c_1d(size, in, out, FFTW_ESTIMATE) : nullptr;
        fftwf_free(in);
        fftwf_free(out);
        // A failed plan is not stored, so a later call with the same size tries again.
        if (plan)
            _plans.emplace(size, plan);
        return plan;
    }

private:
    std::mutex _mutex;
    std::map<int, fftwf_plan> _plans;
};

fftwf_plan forwardPlan(int size)
{
    static PlanCache cache;
    return cache.forward(size);
}

// Owns one input and one output array for a real-to-complex transform of the given size. FFTW's
// allocator gives them the alignment a plan made on other arrays expects. A failed allocation
// leaves a null pointer that the user of the struct has to check, and copying is disabled because
// two owners would free the same arrays.
struct FftwBuffers {
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    explicit FftwBuffers(int size)
        : in(fftwf_alloc_real(static_cast<size_t>(size)))
        , out(fftwf_alloc_complex(static_cast<size_t>(size / 2 + 1)))
    {
    }
    ~FftwBuffers()
    {
        fftwf_free(in);
        fftwf_free(out);
    }
    FftwBuffers(const FftwBuffers&) = delete;
    FftwBuffers& operator=(const FftwBuffers&) = delete;
};

// Hz to mel; melToHz is its inverse. For example, 700 Hz gives 2595 * log10(2), about 781 mel.
float mel(float f)
{
    return 2595.0f * std::log10(1.0f + f / 700.0f);
}

float melToHz(float m)
{
    return 700.0f * (std::pow(10.0f, m / 2595.0f) - 1.0f);
}

// count points from first to last by repeated addition of the step, the last set exactly.
void evenGrid(float first, float last, int count, float* out)
{
    const float step = (last - first) / static_cast<float>(count - 1);
    out[0] = first;
    for (int i = 1; i < count; ++i)
        out[i] = out[i - 1] + step;
    out[count - 1] = last;
}

} // namespace

// Estimates |H| = |Pxy| / Pxx from half-overlapping segments of input x and output y. Arguments
// that fail the checks cause a silent return with both output arrays untouched. K must match the
// transform, for example F = 4096 with K = 2049.
void VXKPA::tfestimate(const float* x, const float* y, int S, int L, int F, int K, float* magnitude, float* frequency) const
{
    if (x == nullptr || y == nullptr || magnitude == nullptr || frequency == nullptr)
        return;
    if (F < 2 || K != F / 2 + 1 || L < 2 || S < L)
        return;
    const fftwf_plan plan = forwardPlan(F);
    if (!plan)
        return;

    // A symmetric Hamming window, 0.08 at both ends. The division by L - 1 is why L must be at
    // least 2.
    std::vector<float> window(static_cast<size_t>(L));
    for (int n = 0; n < L; ++n)
        window[n] = 0.54f - 0.46f * std::cos(6.2831855f * static_cast<float>(n) / static_cast<float>(L - 1));

    FftwBuffers bx(F), by(F);
    if (!bx.in || !bx.out || !by.in || !by.out)
        return;
    std::vector<float> sx(static_cast<size_t>(L)), sy(static_cast<size_t>(L));
    std::vector<float> pxx(static_cast<size_t>(K), 0.0f), pxyRe(static_cast<size_t>(K), 0.0f), pxyIm(static_cast<size_t>(K), 0.0f);

    // Removes the segment's mean before windowing, so that a constant offset does not leak into
    // the low bins, then lays the result into the FFT input.
    auto prepare = [&](const float* src, std::vector<float>& seg, float* fftIn) {
        float sum = 0.0f;
        for (int n = 0; n < L; ++n) {
            seg[n] = src[n] * 1000.0f;
            sum += seg[n];
        }
        const float mean = sum / static_cast<float>(L);
        for (int n = 0; n < L; ++n)
            seg[n] = (seg[n] - mean) * window[n];
        // The buffer still holds the previous segment and the loop below adds to it, so it is
        // cleared first. This also zero-pads when L < F. With L = 6 and F = 4, samples 4 and 5 are
        // added onto positions 0 and 1.
        std::fill(fftIn, fftIn + F, 0.0f);
        // A window longer than the transform is wrapped onto it (time aliasing), as Welch's
        // method does when the FFT is shorter than the segment.
        for (int b = 0; b * F < L; ++b) {
            const int end = std::min(L, (b + 1) * F);
            for (int n = b * F; n < end; ++n)
                fftIn[n - b * F] += seg[n];
        }
    };

    // The overlap is half of L rounded down, so an odd L = 5 moves on by 3.
    const int hop = L - static_cast<int>(L * 0.5);
    for (int s = 0;; s += hop) {
        // The final segment is pulled back to end exactly at sample S. With S = 11, L = 4 and a
        // hop of 2 the starts are 0, 2, 4, 6 and 7; with S = L there is a single segment.
        const bool last = !(s < S - L);
        const int start = last ? S - L : s;
        prepare(x + start, sx, bx.in);
        prepare(y + start, sy, by.in);
        fftwf_execute_dft_r2c(plan, bx.in, bx.out);
        fftwf_execute_dft_r2c(plan, by.in, by.out);
        for (int k = 0; k < K; ++k) {
            const float xr = bx.out[k][0], xi = bx.out[k][1];
            const float yr = by.out[k][0], yi = by.out[k][1];
            // Adds up |X|^2 and conj(X) * Y. Neither sum is divided by the number of segments,
            // because that factor cancels in the final ratio, as does the gain of 1000 apart from
            // the small constant added there.
            pxx[k] += xr * xr + xi * xi;
            pxyRe[k] += xr * yr + xi * yi;
            pxyIm[k] += xr * yi - xi * yr;
        }
        if (last)
            break;
    }

    for (int k = 0; k < K; ++k) {
        // The small constant keeps a bin without input energy from dividing by zero.
        magnitude[k] = std::hypot(pxyRe[k], pxyIm[k]) / (pxx[k] + 1.1920929e-7f);
        frequency[k] = static_cast<float>(k) / static_cast<float>(F) * fs;
    }
}

// Convolves with a Gaussian that spans about 2.5 standard deviations each side. A width below 1
// counts as 1, which in effect copies the data. For wider kernels the arrays must not overlap,
// since later outputs still read earlier source values.
void VXKPA::smoothdata(const float* source, float* destination, int count, int width)
{
    if (source == nullptr || destination == nullptr || count <= 0)
        return;
    if (width < 1)
        width = 1;
    // An even width gets one extra tap of zero weight, so that the peak falls on the middle tap.
    // Width 4 gives t = -1.25, 0, 1.25, 2.5; reversed and padded, the peak sits at c[2], and h is
    // 2.
    const int W = (width % 2 == 0) ? width + 1 : width;
    const double centre = std::ceil(width / 2.0);
    std::vector<double> g(static_cast<size_t>(width));
    double gSum = 0.0;
    for (int i = 0; i < width; ++i) {
        const double t = (i + 1 - centre) * 5.0 / width;
        g[i] = std::exp(-0.5 * t * t);
        gSum += g[i];
    }
    std::vector<double> c(static_cast<size_t>(W), 0.0);
    for (int m = 0; m < width; ++m)
        c[m] = g[width - 1 - m] * 1e6 / gSum;
    const int h = (W - 1) / 2;

    for (int i = 0; i < count; ++i) {
        if (i >= h && i < count - h) {
            double acc = 0.0;
            for (int m = 0; m < W; ++m)
                acc += static_cast<double>(source[i - h + m]) * c[m];
            destination[i] = static_cast<float>(1e-6 * acc);
        } else {
            // Near the ends the kernel is cut to the samples that exist and divided by the weights
            // left, so a constant signal stays constant up to the edge.
            const int lo = -std::min(i, h);
            const int hi = std::min(h, count - 1 - i);
            double acc = 0.0, weights = 0.0;
            for (int o = lo; o <= hi; ++o) {
                acc += static_cast<double>(source[i + o]) * c[o + h];
                weights += c[o + h];
            }
            destination[i] = static_cast<float>(acc / weights);
        }
    }
}

// Piecewise linear interpolation. x should ascend, and neighbouring values must differ because
// their difference is a divisor; the queries may come in any order. Without usable points each
// result is FLT_MAX.
void VXKPA::interp1(const float* x, int P, const float* y, const float* query, int Q, float* result)
{
    if (query == nullptr || result == nullptr || Q <= 0)
        return;
    if (P <= 0 || x == nullptr || y == nullptr) {
        std::fill(result, result + Q, FLT_MAX);
        return;
    }
    std::vector<float> slope(static_cast<size_t>(P), 0.0f), intercept(static_cast<size_t>(P), 0.0f);
    for (int i = 0; i + 1 < P; ++i) {
        slope[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
        intercept[i] = y[i] - x[i] * slope[i];
    }
    // The last point reuses the line of the segment before it, so queries beyond it are
    // extrapolated. For x = {0, 10} and y = {0, 5}, a query of 20 gives 10.
    if (P >= 2) {
        slope[P - 1] = slope[P - 2];
        intercept[P - 1] = intercept[P - 2];
    } else {
        intercept[0] = y[0]; // one point: a constant
    }
    for (int q = 0; q < Q; ++q) {
        // Finds the nearest point at or below the query by scanning them all, so the cost grows as
        // P * Q. A query below every point finds none and yields FLT_MAX.
        int best = -1;
        float bestDiff = 0.0f;
        for (int k = 0; k < P; ++k) {
            const float d = query[q] - x[k];
            if (d >= 0.0f && (best < 0 || d < bestDiff)) {
                best = k;
                bestDiff = d;
            }
        }
        result[q] = best < 0 ? FLT_MAX : query[q] * slope[best] + intercept[best];
    }
}

// Smooths in dB on a mel axis, then brings the curve to M evenly spaced frequencies: light
// smoothing on the input grid, resampling to even mel steps, wider smoothing, reduction to M mel
// points, and resampling to even Hz.
void VXKPA::downSampleSmoothFreq(const float* magnitude, const float* frequency, int P, int M, float* outMagnitude,
    float* outFrequency)
{
    if (magnitude == nullptr || frequency == nullptr || outMagnitude == nullptr || outFrequency == nullptr || P < 2 || M < 2)
        return;
    const float f0 = frequency[0];
    const float fLast = frequency[P - 1];
    const float melLow = mel(f0);
    const float melHigh = mel(fLast);

    // count points evenly spaced in mel, and the same points in Hz with exact ends.
    auto melGrid = [&](int count, std::vector<float>& inMel, std::vector<float>& inHz) {
        inMel.resize(static_cast<size_t>(count));
        inHz.resize(static_cast<size_t>(count));
        evenGrid(melLow, melHigh, count, inMel.data());
        for (int i = 0; i < count; ++i)
            inHz[i] = melToHz(inMel[i]);
        // Going to mel and back can round the first point to either side of f0. Setting it exactly
        // keeps the first query from falling below the first point, where interp1 would return
        // FLT_MAX.
        inHz[0] = f0;
        inHz[count - 1] = fLast;
    };
    std::vector<float> melP, hzP, melM, hzM;
    melGrid(P, melP, hzP);
    melGrid(M, melM, hzM);

    // The output grid is written before the input grid is read below: callers may pass one
    // array for both when it is already this even grid.
    evenGrid(f0, fLast, M, outFrequency);

    std::vector<float> db(static_cast<size_t>(P)), smoothed(static_cast<size_t>(P)), onMel(static_cast<size_t>(P));
    for (int i = 0; i < P; ++i)
        db[i] = 20.0f * std::log10(magnitude[i]);
    // The width follows the number of points: P = 2049 gives 4, while a small P truncates to 0,
    // which smoothdata treats as 1.
    smoothdata(db.data(), smoothed.data(), P, static_cast<int>(P * 0.002));
    interp1(frequency, P, smoothed.data(), hzP.data(), P, onMel.data());
    // The width grows with the reduction, to damp detail the coarser grid cannot hold: P = 2048
    // and M = 128 give 32. With M > P it is 0 and the values pass through.
    smoothdata(onMel.data(), smoothed.data(), P, (P / M) * 2);

    std::vector<float> valuesM(static_cast<size_t>(M));
    if (M != P)
        interp1(melP.data(), P, smoothed.data(), melM.data(), M, valuesM.data());
    else
        valuesM = smoothed;
    std::vector<float> out(static_cast<size_t>(M));
    interp1(hzM.data(), M, valuesM.data(), outFrequency, M, out.data());
    // Back from dB to linear magnitude; 20 dB becomes 10.
    for (int i = 0; i < M; ++i)
        outMagnitude[i] = std::pow(10.0f, out[i] * 0.05f);
}
