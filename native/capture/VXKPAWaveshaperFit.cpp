// The waveshaper fit: on the 5 s level ramp, each 0.1 s block pairs the largest input magnitude
// with the largest and the smallest output sample, and a saturating exponential is fitted
// through these pairs, separately for positive and negative output.
#include "capture/VXKPA.h"

#include <cmath>
#include <vector>

bool VXKPA::fitWaveshaper(int latency)
{
    if (!inputSignal || !outputSignal || latency < 0 || latency > kSignalGuard)
        return false;
    const float beta = static_cast<float>(static_cast<double>(fs) * 0.1);
    const int rampLength = static_cast<int>(5.0f * fs);
    const int blocks = static_cast<int>(std::floor(static_cast<float>(rampLength) / beta));
    if (blocks < 1)
        return false;
    const float* in = inputSignal.get();
    const float* out = outputSignal.get() + latency;

    std::vector<float> A(static_cast<size_t>(blocks), 0.0f), P(A), Q(A);
    for (int e = 0; e < blocks; ++e) {
        const int begin = static_cast<int>(static_cast<float>(e) * beta);
        const int end = static_cast<int>(static_cast<float>(e + 1) * beta);
        for (int i = begin; i < end; ++i) {
            A[e] = std::max(A[e], std::fabs(in[i]));
            if (out[i] > P[e])
                P[e] = out[i];
            if (out[i] < Q[e])
                Q[e] = out[i];
        }
    }

    float mPos = 0.0f, mNeg = 0.0f;
    for (int e = 0; e < blocks; ++e) {
        mPos = std::max(mPos, P[e]);
        mNeg = std::max(mNeg, -Q[e]);
    }

    // Small-signal gain: least squares through the origin over the blocks up to the first one
    // that reaches half the peak.
    auto smallSignalGain = [&](const std::vector<float>& peaks, float limit, float sign) {
        int c = blocks;
        for (int e = 0; e < blocks; ++e) {
            if (static_cast<double>(sign * peaks[e]) >= 0.5 * static_cast<double>(limit)) {
                c = e + 1;
                break;
            }
        }
        double num = 0.0, den = 0.0;
        for (int e = 0; e < c; ++e) {
            num += static_cast<double>(A[e]) * static_cast<double>(sign * peaks[e]);
            den += static_cast<double>(A[e]) * static_cast<double>(A[e]);
        }
        return num / den;
    };
    const double sPos = smallSignalGain(P, mPos, 1.0f);
    const double sNeg = smallSignalGain(Q, mNeg, -1.0f);
    const float kPos = static_cast<float>(sPos) / mPos;
    const float kNeg = static_cast<float>(sNeg) / mNeg;

    std::vector<float> px, py;
    px.reserve(2 * static_cast<size_t>(blocks));
    py.reserve(2 * static_cast<size_t>(blocks));
    for (int e = blocks - 1; e >= 0; --e) {
        px.push_back(-A[e]);
        py.push_back(Q[e]);
    }
    for (int e = 0; e < blocks; ++e) {
        px.push_back(A[e]);
        py.push_back(P[e]);
    }

    waveshaper[0] = mPos;
    waveshaper[1] = mNeg;
    auto error = [&](float slopePos, float slopeNeg) {
        waveshaper[2] = slopePos;
        waveshaper[3] = slopeNeg;
        float sum = 0.0f;
        for (size_t i = 0; i < px.size(); ++i) {
            const float d = py[i] - shape(px[i]);
            sum += d * d;
        }
        return sum;
    };
    // Nine factors 0.80 .. 1.20 built by repeated float addition; a later factor wins a tie and a
    // NaN error never wins.
    auto bestFactor = [&](auto&& errorOf) {
        float best = 3.4028235e38f;
        float chosen = 1.0f;
        float s = 0.80f;
        for (int i = 0; i < 9; ++i, s += 0.05f) {
            const float e = errorOf(s);
            if (e <= best) {
                best = e;
                chosen = s;
            }
        }
        return chosen;
    };
    const float slopePos = kPos * bestFactor([&](float s) { return error(kPos * s, kNeg); });
    const float slopeNeg = kNeg * bestFactor([&](float s) { return error(slopePos, kNeg * s); });

    waveshaper[0] = mPos;
    waveshaper[1] = mNeg;
    waveshaper[2] = slopePos;
    waveshaper[3] = slopeNeg;
    for (float v : waveshaper)
        if (!std::isfinite(v))
            return false;
    return true;
}
