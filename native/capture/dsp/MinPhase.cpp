// Minimum-phase impulse responses by the real cepstrum. The transforms are direct sums over a
// sine/cosine table, so the spectrum length need not be a power of two (510 points for a
// 256-sample response).
#include "capture/dsp/MinPhase.h"

#include "capture/VXKPA.h"

#include <cmath>
#include <vector>

void computeSinCosTable(int length, float* sine, float* cosine)
{
    if (length <= 0)
        return;
    const int half = static_cast<int>(0.5f * static_cast<float>(length));
    const float step = 6.2831855f / static_cast<float>(length);
    for (int k = 0; k < half; ++k) {
        const float a = static_cast<float>(k) * step;
        sine[k] = std::sin(a);
        cosine[k] = std::cos(a);
    }
    for (int k = half; k < length; ++k) {
        sine[k] = -sine[k - half];
        cosine[k] = -cosine[k - half];
    }
}

void VXKPA::minPhaseIR(const float* magnitude, int K, int outLength, float* output)
{
    if (magnitude == nullptr || output == nullptr || K < 3)
        return;
    const int N = 2 * K - 2;
    if (outLength < 2 || outLength > N)
        return;

    std::vector<float> S(static_cast<size_t>(N)), C(static_cast<size_t>(N));
    computeSinCosTable(N, S.data(), C.data());
    auto at = [N](int k, int n) { return static_cast<size_t>((k * n) % N); };

    // The full, even magnitude spectrum.
    std::vector<float> A(static_cast<size_t>(N));
    for (int k = 0; k < K; ++k)
        A[k] = magnitude[k];
    for (int k = K; k < N; ++k)
        A[k] = magnitude[N - k];

    // Nothing more than 100 dB below the peak, so a notch or a zero bin stays finite in the log.
    float peak = 0.0f;
    for (float a : A)
        peak = std::max(peak, std::fabs(a));
    if (peak != 0.0f) {
        const float floorValue = static_cast<float>(static_cast<double>(peak) * 1e-5);
        for (float& a : A)
            if (std::fabs(a) < floorValue)
                a = floorValue;
    }

    std::vector<float> L(static_cast<size_t>(N));
    for (int k = 0; k < N; ++k)
        L[k] = std::log(A[k] + 1.1920929e-7f);

    const float nAsFloat = static_cast<float>(N);
    std::vector<float> cr(static_cast<size_t>(N)), ci(static_cast<size_t>(N));
    for (int n = 0; n < N; ++n) {
        float re = 0.0f, im = 0.0f;
        for (int k = 0; k < N; ++k) {
            re += L[k] * C[at(k, n)];
            im += L[k] * S[at(k, n)];
        }
        cr[n] = re / nAsFloat;
        ci[n] = im / nAsFloat;
    }

    // Fold the cepstrum onto positive time: causal, and therefore minimum phase.
    std::vector<float> fr(static_cast<size_t>(N), 0.0f), fi(static_cast<size_t>(N), 0.0f);
    fr[0] = cr[0];
    fi[0] = ci[0];
    for (int n = 1; n < N / 2; ++n) {
        fr[n] = cr[n] + cr[N - n];
        fi[n] = ci[n] - ci[N - n];
    }
    fr[N / 2] = cr[N / 2];
    fi[N / 2] = -ci[N / 2];

    std::vector<float> zr(static_cast<size_t>(N)), zi(static_cast<size_t>(N));
    for (int k = 0; k < N; ++k) {
        float re = 0.0f, im = 0.0f;
        for (int n = 0; n <= N / 2; ++n) {
            const float c = C[at(k, n)], s = S[at(k, n)];
            re += fr[n] * c + fi[n] * s;
            im += fi[n] * c - fr[n] * s;
        }
        const float e = std::exp(re);
        zr[k] = e * std::cos(im);
        zi[k] = e * std::sin(im);
    }

    std::vector<float> h(static_cast<size_t>(N));
    float energy = 0.0f;
    for (int n = 0; n < N; ++n) {
        float re = 0.0f;
        for (int k = 0; k < N; ++k)
            re += zr[k] * C[at(k, n)] - zi[k] * S[at(k, n)];
        h[n] = re / nAsFloat;
        energy += h[n] * h[n];
    }

    float sum = 0.0f;
    for (int n = 0; n < outLength; ++n) {
        output[n] = h[n];
        sum += h[n];
    }
    const float mean = sum / static_cast<float>(outLength);
    float kept = 0.0f;
    for (int n = 0; n < outLength; ++n) {
        output[n] -= mean;
        kept += output[n] * output[n];
    }
    // The truncated, mean-free response carries the energy of the whole one.
    if (kept > 0.0f) {
        const float g = std::sqrt(energy) / std::sqrt(kept);
        for (int n = 0; n < outLength; ++n)
            output[n] *= g;
    }
}
