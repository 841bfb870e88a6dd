// The output-response correction, the last step of the capture fit. Segment D repeats every
// 0.1 s, so summing its frames sample by sample keeps the periodic response and cancels what is
// not periodic; the ratio of the measured to the predicted summed frame, smoothed, becomes a
// 256-sample minimum-phase correction folded into the post-IR, and a last gain gives the
// prediction the output's energy over D.
#include "capture/VXKPA.h"

#include "capture/dsp/MinPhase.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRatioGuard = 1.1920929e-7f; // 2^-23
constexpr int kCorrectionLength = 256;

void limit(std::vector<float>& c)
{
    for (float& v : c) {
        if (v > 10.0f)
            v = 10.0f;
        if (static_cast<double>(v) < 0.1)
            v = 0.1f;
    }
}

// B points from 0 to fs/2, the last exactly fs/2.
void frequencyAxis(std::vector<float>& axis, float halfRate)
{
    const int B = static_cast<int>(axis.size());
    const float step = halfRate / static_cast<float>(B - 1);
    axis[0] = 0.0f;
    for (int i = 1; i < B; ++i)
        axis[i] = axis[i - 1] + step;
    axis[B - 1] = halfRate;
}

bool allFinite(const std::vector<float>& v)
{
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

} // namespace

VXKPA::FrameLayout VXKPA::outputCorrectionLayout(float rate)
{
    FrameLayout l;
    l.frameLength = static_cast<int>(std::ceil(static_cast<double>(rate) * 0.1));
    l.bins = static_cast<int>(l.frameLength * 0.5 + 1);
    l.segmentLength = static_cast<int>(20.0f * rate);
    l.frames = l.frameLength > 0 ? l.segmentLength / l.frameLength : 0;
    return l;
}

bool VXKPA::correctOutputResponse(int latency)
{
    if (!inputSignal || !outputSignal || !postIr || latency < 0 || latency > kSignalGuard)
        return false;
    const FrameLayout layout = outputCorrectionLayout(fs);
    const int P = layout.frameLength;
    const int B = layout.bins;
    const int W = layout.segmentLength;
    const int frames = layout.frames;
    const int64_t start = 50 * static_cast<int64_t>(fs);
    if (frames < 1 || B < 3 || start + latency + W > signalLength)
        return false;
    const float* measured = outputSignal.get() + start + latency;

    // The prediction: v before the post-IR, q after it.
    std::vector<float> v(inputSignal.get() + start, inputSignal.get() + start + W), q(static_cast<size_t>(W));
    simulateModel(v.data(), W, true, q.data());

    // The synchronous averages (sums) of the frames, without their means, windowed.
    std::vector<float> sq(static_cast<size_t>(P), 0.0f), sm(static_cast<size_t>(P), 0.0f);
    for (int f = 0; f < frames; ++f)
        for (int n = 0; n < P; ++n) {
            sq[n] += q[static_cast<size_t>(f) * P + n];
            sm[n] += measured[static_cast<size_t>(f) * P + n];
        }
    for (auto* frame : { &sq, &sm }) {
        float sum = 0.0f;
        for (float x : *frame)
            sum += x;
        const float mean = sum / static_cast<float>(P);
        for (int n = 0; n < P; ++n) {
            const float w = static_cast<float>(
                0.54 - 0.46 * static_cast<double>(std::cos(static_cast<float>(n) * 6.2831855f / static_cast<float>(P - 1))));
            (*frame)[n] = ((*frame)[n] - mean) * w;
        }
    }

    // Their spectra as direct sums over the sine and cosine tables; only the bins up to fs/2 are
    // used, so only they are computed.
    std::vector<float> sine(static_cast<size_t>(P)), cosine(static_cast<size_t>(P));
    computeSinCosTable(P, sine.data(), cosine.data());
    std::vector<float> magQ(static_cast<size_t>(B)), magM(static_cast<size_t>(B));
    for (int k = 0; k < B; ++k) {
        float qr = 0.0f, qi = 0.0f, mr = 0.0f, mi = 0.0f;
        int index = 0;
        for (int n = 0; n < P; ++n) {
            qr += sq[n] * cosine[index];
            qi -= sq[n] * sine[index];
            mr += sm[n] * cosine[index];
            mi -= sm[n] * sine[index];
            index += k;
            if (index >= P)
                index -= P;
        }
        magQ[k] = std::sqrt(qr * qr + qi * qi);
        magM[k] = std::sqrt(mr * mr + mi * mi);
    }

    // Measured over predicted, smoothed and held within [0.1, 10].
    std::vector<float> axis(static_cast<size_t>(B)), smoothQ(static_cast<size_t>(B)), smoothM(static_cast<size_t>(B));
    frequencyAxis(axis, halfRate);
    downSampleSmoothFreq(magQ.data(), axis.data(), B, B, smoothQ.data(), axis.data());
    downSampleSmoothFreq(magM.data(), axis.data(), B, B, smoothM.data(), axis.data());
    std::vector<float> C(static_cast<size_t>(B)), smoothC(static_cast<size_t>(B));
    for (int k = 0; k < B; ++k)
        C[k] = static_cast<float>(static_cast<double>(smoothM[k]) * 1e6
            / (static_cast<double>(smoothQ[k]) * 1e6 + static_cast<double>(kRatioGuard)));
    limit(C);
    smoothdata(C.data(), smoothC.data(), B, static_cast<int>(B * 0.1));
    C = smoothC;
    limit(C);

    // The 256-sample minimum-phase correction.
    frequencyAxis(axis, halfRate);
    std::vector<float> c256(kCorrectionLength), axis256(kCorrectionLength), correction(kCorrectionLength);
    downSampleSmoothFreq(C.data(), axis.data(), B, kCorrectionLength, c256.data(), axis256.data());
    minPhaseIR(c256.data(), kCorrectionLength, kCorrectionLength, correction.data());

    // Folded into the post-IR (cut to its length), without its mean.
    const int N = postIrLength;
    std::vector<float> h(static_cast<size_t>(N), 0.0f);
    for (int n = 0; n < N; ++n) {
        float acc = 0.0f;
        for (int i = std::max(0, n - (kCorrectionLength - 1)); i <= n; ++i)
            acc += postIr[i] * correction[static_cast<size_t>(n - i)];
        h[n] = acc;
    }
    float sum = 0.0f;
    for (float x : h)
        sum += x;
    const float mean = sum / static_cast<float>(N);
    for (float& x : h)
        x -= mean;

    // The prediction through the new post-IR carries the output's energy over D.
    if (!convolveWith(h.data(), N, v.data(), W))
        return false;
    float measuredEnergy = 0.0f, predictedEnergy = 0.0f;
    for (int n = 0; n < W; ++n) {
        measuredEnergy += measured[n] * measured[n];
        predictedEnergy += v[n] * v[n];
    }
    const float g = std::sqrt(measuredEnergy) / std::sqrt(predictedEnergy);
    report.outputGain = g;
    for (float& x : h)
        x *= g;
    if (!std::isfinite(g) || !allFinite(h))
        return false;
    std::copy(h.begin(), h.end(), postIr.get());
    return true;
}
