// The refinement pass of the capture fit. Each iteration moves part of the spectral shaping from
// the pre-filter curve to the correction curve (their product stays, apart from the lowest bins,
// which are steadied), rebuilds the pre-IR from its curve, runs the model, fits the post-IR to
// what is still missing and measures how far the result is from the target; the best state seen
// is kept.
#include "capture/VXKPA.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRatioGuard = 1.1920929e-7f; // 2^-23
constexpr float kGainMax = 5.0f;
constexpr float kGainMin = 0.2f;

} // namespace

void VXKPA::iterAmpCoeff(const float* input, const float* target, int length, int iterations, float binCountF,
    float fftSizeF, float* preCurve, float* correction, float* frequency, float* preIrOut, float* postIrOut)
{
    const int K = static_cast<int>(binCountF);
    const int F = static_cast<int>(fftSizeF);
    if (input == nullptr || target == nullptr || preCurve == nullptr || correction == nullptr || frequency == nullptr
        || preIrOut == nullptr || postIrOut == nullptr || !initialCorrectionCurve || !exponentCurve)
        return;
    if (K != kBinCount || F != 2 * (K - 1) || iterations < 1 || length < analysisWindowLength || length < 2)
        return;
    const int preLength = preIrLength;
    const int postLength = postIrLength;
    const size_t k = static_cast<size_t>(K);

    std::vector<float> G(initialCorrectionCurve.get(), initialCorrectionCurve.get() + K);
    const std::vector<float> E(exponentCurve.get(), exponentCurve.get() + K);
    std::vector<float> smoothed(k), smoothedFrequency(k), magnitude1(k), magnitude2(k), ratio(k);
    std::vector<float> preValues(static_cast<size_t>(preLength)), preFrequency(static_cast<size_t>(preLength));
    std::vector<float> gridValues(kGridSize);
    std::vector<float> model(static_cast<size_t>(length));

    // The best state, which starts as the state on entry.
    std::vector<float> bestG = G;
    std::vector<float> bestPre(preCurve, preCurve + K), bestCorrection(correction, correction + K);
    std::vector<float> bestPreIr(preIrOut, preIrOut + preLength), bestPostIr(postIrOut, postIrOut + postLength);
    auto save = [&] {
        bestG = G;
        std::copy(preCurve, preCurve + K, bestPre.begin());
        std::copy(correction, correction + K, bestCorrection.begin());
        std::copy(preIrOut, preIrOut + preLength, bestPreIr.begin());
        std::copy(postIrOut, postIrOut + postLength, bestPostIr.begin());
    };
    auto restoreResponsesAndCurves = [&] {
        std::copy(bestPre.begin(), bestPre.end(), preCurve);
        std::copy(bestCorrection.begin(), bestCorrection.end(), correction);
        std::copy(bestPreIr.begin(), bestPreIr.end(), preIrOut);
        std::copy(bestPostIr.begin(), bestPostIr.end(), postIrOut);
    };

    float alpha = 1.0f;
    float bestError = 100.0f;
    // The bins up to about 60 Hz (2 at 48 kHz).
    const int lowBins = static_cast<int>(std::floor((2.0f / fs) * 60.0f * binCountF));

    for (int it = 0; it < iterations; ++it) {
        if (stopping())
            break;
        IterationTrace trace;
        trace.stepFactor = alpha;

        // Step the gain, held within [0.2, 5].
        trace.gainMin = kGainMax;
        trace.gainMax = kGainMin;
        for (int i = 0; i < K; ++i) {
            float g = std::pow(G[i], E[i] * alpha);
            if (g > kGainMax)
                g = kGainMax;
            if (static_cast<double>(g) < static_cast<double>(kGainMin))
                g = kGainMin;
            G[i] = g;
            trace.gainMin = std::min(trace.gainMin, g);
            trace.gainMax = std::max(trace.gainMax, g);
        }
        // Smooth it twice; the second pass rewrites the frequency axis with the even grid.
        downSampleSmoothFreq(G.data(), frequency, K, K, smoothed.data(), smoothedFrequency.data());
        downSampleSmoothFreq(smoothed.data(), smoothedFrequency.data(), K, K, G.data(), frequency);

        // Move the shaping from the pre-filter curve to the correction curve.
        for (int i = 0; i < K; ++i) {
            correction[i] *= G[i];
            preCurve[i] /= G[i];
        }
        alpha *= 0.9f;

        // Steady the lowest bins against their upper neighbours.
        if (lowBins >= 2) {
            float left = preCurve[0];
            for (int i = 0; i < lowBins && i + 1 < K; ++i) {
                preCurve[i] = std::sqrt(preCurve[i] * std::sqrt(left * preCurve[i + 1]));
                left = preCurve[i];
            }
        }

        // The pre-IR from its curve, then the model up to the post-filter biquad.
        downSampleSmoothFreq(preCurve, frequency, K, preLength, preValues.data(), preFrequency.data());
        minPhaseIR(preValues.data(), preLength, preLength, preIrOut);
        std::copy(input, input + length, model.begin());
        runModelFront(model.data(), length, preIrOut);

        // What is still missing: the next iteration's gain, and the post-IR.
        tfestimate(model.data(), target, length, analysisWindowLength, F, K, magnitude1.data(), frequency);
        for (int i = 0; i < K; ++i)
            ratio[i] = static_cast<float>(static_cast<double>(magnitude1[i]) * 1e6
                / (static_cast<double>(correction[i]) * 1e6 + static_cast<double>(kRatioGuard)));
        downSampleSmoothFreq(ratio.data(), frequency, K, K, G.data(), frequency);
        minPhaseIR(magnitude1.data(), K, postLength, postIrOut);

        // The whole model against the target, 80 Hz to 10 kHz on the evaluation grid.
        convolveWith(postIrOut, postLength, model.data(), length);
        tfestimate(model.data(), target, length, analysisWindowLength, F, K, magnitude2.data(), frequency);
        interp1(frequency, K, magnitude2.data(), evaluationGrid, kGridSize, gridValues.data());
        float error = 0.0f;
        for (float v : gridValues)
            error += std::fabs(std::log(v + kRatioGuard));
        error *= 0.001953125f;
        trace.error = error;

        if (error < bestError) {
            bestError = error;
            save();
        } else if (static_cast<double>(error) > static_cast<double>(bestError) * 1.2) {
            G = bestG;
            restoreResponsesAndCurves();
            alpha *= 0.5f;
            trace.restored = true;
        }
        report.iterations.push_back(trace);
    }
    restoreResponsesAndCurves();
}
