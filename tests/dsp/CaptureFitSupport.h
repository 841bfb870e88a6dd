// What the capture-fit tests share: the test signal at each conversion rate, estimators loaded
// straight from memory, a capture model of known parameters, and the figures that compare a
// fitted chain with the truth on held-out noise.
#pragma once

#include "CaptureSignal.h"
#include "capture/SampleRateConversion.h"
#include "capture/VXKPA.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace fittest {

// The test signal at `rate`, resampled as a conversion does (44100 Hz is the signal itself).
inline const std::vector<float>& signalAt(int rate)
{
    static std::mutex lock;
    static std::map<int, std::vector<float>> cache;
    std::lock_guard<std::mutex> g(lock);
    auto it = cache.find(rate);
    if (it != cache.end())
        return it->second;
    std::vector<float> x = vxsignal::captureSignal();
    if (rate != vxsignal::kRate) {
        juce::AudioBuffer<float> source(1, static_cast<int>(x.size()));
        std::copy(x.begin(), x.end(), source.getWritePointer(0));
        const auto resampled = convertSampleRate(source, static_cast<float>(vxsignal::kRate), static_cast<float>(rate));
        x.assign(resampled->getReadPointer(0), resampled->getReadPointer(0) + resampled->getNumSamples());
    }
    return cache.emplace(rate, std::move(x)).first->second;
}

// Held-out noise with the spectrum and level of segment C at `rate`: made at 44100 Hz and
// resampled as the test signal is, so it carries nothing above 22.05 kHz either.
inline std::vector<float> heldOutNoise(uint64_t seed, int seconds, int rate)
{
    std::vector<float> x = vxsignal::excitationNoise(seed, static_cast<int64_t>(seconds) * vxsignal::kRate, vxsignal::kRate);
    if (rate == vxsignal::kRate)
        return x;
    juce::AudioBuffer<float> source(1, static_cast<int>(x.size()));
    std::copy(x.begin(), x.end(), source.getWritePointer(0));
    const auto resampled = convertSampleRate(source, static_cast<float>(vxsignal::kRate), static_cast<float>(rate));
    return std::vector<float>(resampled->getReadPointer(0), resampled->getReadPointer(0) + resampled->getNumSamples());
}

inline std::unique_ptr<VXKPA> estimatorAt(int rate)
{
    auto k = std::make_unique<VXKPA>();
    k->init(static_cast<float>(rate));
    return k;
}

// Loads 70 s of each signal as the setters do: the rest of each buffer is zero.
inline void load(VXKPA& k, const std::vector<float>& input, const std::vector<float>& output)
{
    const size_t n = static_cast<size_t>(70.0f * k.fs);
    for (auto [source, target] : { std::pair { &input, k.inputSignal.get() }, std::pair { &output, k.outputSignal.get() } }) {
        std::fill(target, target + k.signalLength, 0.0f);
        std::copy(source->begin(), source->begin() + static_cast<std::ptrdiff_t>(std::min(n, source->size())), target);
    }
    k.inputLoaded = k.outputLoaded = true;
}

// A minimum-phase response of `length` samples with the magnitude magnitudeAt(f) on `bins` bins.
template <typename Magnitude>
std::vector<float> minimumPhase(int rate, int bins, int length, Magnitude magnitudeAt)
{
    std::vector<float> m(static_cast<size_t>(bins)), h(static_cast<size_t>(length));
    for (int k = 0; k < bins; ++k)
        m[k] = static_cast<float>(magnitudeAt(0.5 * rate * k / (bins - 1)));
    VXKPA::minPhaseIR(m.data(), bins, length, h.data());
    return h;
}

// Second-order sections by the usual bilinear designs (shelves and peaks with pre-warping), as
// b0, b1, b2, a1, a2.
struct Biquad {
    double b0, b1, b2, a1, a2;
};

inline Biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2)
{
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

inline Biquad lowPass(double rate, double f, double q)
{
    const double w = 2.0 * M_PI * f / rate, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

inline Biquad highPass(double rate, double f, double q)
{
    const double w = 2.0 * M_PI * f / rate, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

inline Biquad peak(double rate, double f, double q, double db)
{
    const double A = std::pow(10.0, db / 40.0), w = 2.0 * M_PI * f / rate, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    return normalised(1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
}

inline Biquad shelf(double rate, double f, double db, bool high)
{
    const double A = std::pow(10.0, db / 40.0), w = 2.0 * M_PI * f / rate, c = std::cos(w);
    const double alpha = std::sin(w) / 2.0 * std::sqrt(2.0); // shelf slope 1
    const double s = 2.0 * std::sqrt(A) * alpha;
    if (high)
        return normalised(A * ((A + 1) + (A - 1) * c + s), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - s),
            (A + 1) - (A - 1) * c + s, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - s);
    return normalised(A * ((A + 1) - (A - 1) * c + s), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - s),
        (A + 1) + (A - 1) * c + s, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - s);
}

// The first `length` samples of the sections' impulse response (minimum phase: every design
// above has its zeros inside or on the unit circle).
inline std::vector<float> impulseResponse(const std::vector<Biquad>& sections, int length)
{
    std::vector<double> h(static_cast<size_t>(length), 0.0);
    h[0] = 1.0;
    for (const Biquad& s : sections) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : h) {
            const double y = s.b0 * v + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    return std::vector<float>(h.begin(), h.end());
}

// The known capture model: pre-IR a tilt (a -6 dB low shelf at 250 Hz and a +5 dB high shelf at
// 3 kHz), waveshaper 0.5, 0.4, 4, 5, the 40 Hz post-filter, and a cabinet-like post-IR (a 70 Hz
// high-pass, a +6 dB bump at 120 Hz, a fourth-order 5 kHz roll-off).
inline std::vector<Biquad> tilt(double rate)
{
    return { shelf(rate, 250.0, -6.0, false), shelf(rate, 3000.0, 5.0, true) };
}

inline std::vector<Biquad> cabinet(double rate)
{
    return { highPass(rate, 70.0, M_SQRT1_2), peak(rate, 120.0, 1.5, 6.0), lowPass(rate, 5000.0, 0.5411961),
        lowPass(rate, 5000.0, 1.3065630) };
}

inline void makeKnownModel(VXKPA& k)
{
    const auto pre = impulseResponse(tilt(k.fs), 128);
    const auto post = impulseResponse(cabinet(k.fs), 2048);
    std::copy(pre.begin(), pre.end(), k.preIr.get());
    std::copy(post.begin(), post.end(), k.postIr.get());
    k.waveshaper[0] = 0.5f;
    k.waveshaper[1] = 0.4f;
    k.waveshaper[2] = 4.0f;
    k.waveshaper[3] = 5.0f;
}

// The chain with both responses: the output after the post-IR.
inline std::vector<float> run(VXKPA& k, std::vector<float> x)
{
    std::vector<float> y(x.size());
    k.simulateModel(x.data(), static_cast<int>(x.size()), true, y.data());
    return y;
}

// The fitted chain as the estimator simulates it: its post-IR before the final factor 4.0 (a fit
// stopped before its last step has not applied the factor: pass 1).
inline std::unique_ptr<VXKPA> fittedChain(const VXKPA& fitted, float postIrFactor = 4.0f)
{
    auto k = estimatorAt(static_cast<int>(fitted.fs));
    std::copy(fitted.preBiquad, fitted.preBiquad + 5, k->preBiquad);
    std::copy(fitted.postBiquad, fitted.postBiquad + 5, k->postBiquad);
    std::copy(fitted.waveshaper, fitted.waveshaper + 4, k->waveshaper);
    std::copy(fitted.preIr.get(), fitted.preIr.get() + fitted.preIrLength, k->preIr.get());
    for (int i = 0; i < fitted.postIrLength; ++i)
        k->postIr[i] = fitted.postIr[i] / postIrFactor;
    return k;
}

inline double rmsDb(const std::vector<float>& y, size_t from = 0)
{
    double e = 0.0;
    for (size_t i = from; i < y.size(); ++i)
        e += double(y[i]) * y[i];
    return 10.0 * std::log10(e / double(y.size() - from));
}

// Error-to-signal ratio of `fit` against `truth`, after the first `from` samples.
inline double errorToSignal(const std::vector<float>& fit, const std::vector<float>& truth, size_t from)
{
    double e = 0.0, s = 0.0;
    for (size_t i = from; i < truth.size(); ++i) {
        e += (double(fit[i]) - truth[i]) * (double(fit[i]) - truth[i]);
        s += double(truth[i]) * truth[i];
    }
    return e / s;
}

// The largest deviation in dB of the transfer magnitude from x to `fit` from that to `truth`,
// between lo and hi Hz (Welch estimates of 8192 points).
inline double largestDeviationDb(
    const VXKPA& k, const std::vector<float>& x, const std::vector<float>& fit, const std::vector<float>& truth, double lo, double hi)
{
    const int F = 8192, K = F / 2 + 1;
    std::vector<float> hf(K), ht(K), f(K);
    const int n = static_cast<int>(x.size());
    k.tfestimate(x.data(), fit.data(), n, F, F, K, hf.data(), f.data());
    k.tfestimate(x.data(), truth.data(), n, F, F, K, ht.data(), f.data());
    double worst = 0.0;
    for (int i = 0; i < K; ++i)
        if (f[i] >= lo && f[i] <= hi)
            worst = std::max(worst, std::fabs(20.0 * std::log10(double(hf[i]) / double(ht[i]))));
    return worst;
}

// A 1 kHz tone of the given peak level for 0.3 s.
inline std::vector<float> burst(int rate, double levelDb)
{
    std::vector<float> x(static_cast<size_t>(rate * 3 / 10));
    const double a = std::pow(10.0, levelDb / 20.0);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(a * std::sin(2.0 * M_PI * 1000.0 * double(i) / rate));
    return x;
}

} // namespace fittest
