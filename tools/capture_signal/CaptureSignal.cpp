#include "CaptureSignal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace vxsignal {

namespace {

constexpr double kPi = 3.14159265358979323846;

// splitmix64: a fixed, portable 64-bit generator.
class Generator {
public:
    explicit Generator(uint64_t seed) : _state(seed) {}
    uint64_t next()
    {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Mean 0, variance 1, within +-6: the sum of twelve uniform values less six.
    double gaussian()
    {
        double s = 0.0;
        for (int i = 0; i < 12; ++i)
            s += uniform();
        return s - 6.0;
    }

private:
    uint64_t _state;
};

// One second-order section b0, b1, b2, a1, a2 (a first-order one has b2 = a2 = 0).
struct Section {
    double b0, b1, b2, a1, a2;
};

// The excitation's shaping filter at `rate`: the pink slope (pole-zero pairs from 10 Hz, two
// octaves apart, each zero an octave above its pole) and the 30 Hz high-pass, all by the bilinear
// transform with pre-warping.
std::vector<Section> shapingFilter(double rate)
{
    std::vector<Section> sections;
    auto warp = [rate](double f) { return std::tan(kPi * f / rate); };
    for (double pole = 10.0; pole * 2.0 < 0.47 * rate && pole <= 10240.0; pole *= 4.0) {
        const double wp = warp(pole), wz = warp(2.0 * pole);
        sections.push_back({ (1.0 + wz) / (1.0 + wp), (wz - 1.0) / (1.0 + wp), 0.0, (wp - 1.0) / (1.0 + wp), 0.0 });
    }
    const double k = warp(30.0);
    const double norm = 1.0 / (1.0 + std::sqrt(2.0) * k + k * k);
    sections.push_back({ norm, -2.0 * norm, norm, 2.0 * (k * k - 1.0) * norm, (1.0 - std::sqrt(2.0) * k + k * k) * norm });
    return sections;
}

double level()
{
    return std::pow(10.0, kLevelDb / 20.0);
}

// Scales x (double values) to the documented RMS level.
std::vector<float> toLevel(const std::vector<double>& x)
{
    double e = 0.0;
    for (double v : x)
        e += v * v;
    const double scale = x.empty() || e == 0.0 ? 0.0 : level() / std::sqrt(e / static_cast<double>(x.size()));
    std::vector<float> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = static_cast<float>(x[i] * scale);
    return out;
}

// One period of D: the harmonics of 10 Hz from 30 Hz to 22 kHz, each with the shaping filter's
// magnitude at its frequency and a random phase.
std::vector<float> periodicExcitation(uint64_t seed)
{
    Generator g(seed);
    std::vector<double> c(kPeriod), s(kPeriod);
    for (int m = 0; m < kPeriod; ++m) {
        c[m] = std::cos(2.0 * kPi * m / kPeriod);
        s[m] = std::sin(2.0 * kPi * m / kPeriod);
    }
    std::vector<double> x(kPeriod, 0.0);
    const double spacing = static_cast<double>(kRate) / kPeriod; // 10 Hz
    for (int k = 3; k * spacing <= 22000.0; ++k) {
        const double a = excitationShape(k * spacing, kRate);
        const double phase = 2.0 * kPi * g.uniform();
        const double ca = a * std::cos(phase), sa = a * std::sin(phase);
        int m = 0;
        for (int n = 0; n < kPeriod; ++n) {
            x[n] += ca * c[m] - sa * s[m];
            m += k;
            if (m >= kPeriod)
                m -= kPeriod;
        }
    }
    return toLevel(x);
}

// Peak of ramp block e.
double rampStep(int e)
{
    return std::pow(10.0, (kRampFirstDb + (kRampLastDb - kRampFirstDb) * e / (kRampBlocks - 1)) / 20.0);
}

void writeRamp(std::vector<float>& x)
{
    const int glide = kRate / 100; // 10 ms
    for (int64_t n = 0; n < kRampEnd; ++n) {
        const int e = static_cast<int>(n / kRampBlock);
        const int t = static_cast<int>(n % kRampBlock);
        const double step = rampStep(e);
        double env = step;
        if (t < glide) {
            const double from = e == 0 ? 0.0 : rampStep(e - 1);
            env = from + (step - from) * 0.5 * (1.0 - std::cos(kPi * t / glide));
        }
        if (e == kRampBlocks - 1 && t >= kRampBlock - glide)
            env = step * 0.5 * (1.0 + std::cos(kPi * (t - (kRampBlock - glide) + 1) / glide));
        // 1000 Hz at 44100 Hz is 10 periods in 441 samples: the phase is taken exactly.
        const int64_t phase = (n * 10) % 441;
        x[n] = static_cast<float>(env * std::sin(2.0 * kPi * static_cast<double>(phase) / 441.0));
    }
}

float quantise(float v)
{
    const double scaled = std::llround(static_cast<double>(v) * 8388608.0);
    return static_cast<float>(std::clamp(scaled, -8388608.0, 8388607.0) / 8388608.0);
}

void put(std::vector<uint8_t>& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putText(std::vector<uint8_t>& b, const char* text)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(text[i]));
}

} // namespace

double excitationShape(double f, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / rate); // z^-1
    std::complex<double> h = 1.0;
    for (const Section& s : shapingFilter(rate))
        h *= (s.b0 + s.b1 * z1 + s.b2 * z1 * z1) / (1.0 + s.a1 * z1 + s.a2 * z1 * z1);
    return std::abs(h);
}

std::vector<float> excitationNoise(uint64_t seed, int64_t samples, double rate)
{
    if (samples <= 0 || !(rate > 0.0))
        return {};
    Generator g(seed);
    const std::vector<Section> sections = shapingFilter(rate);
    std::vector<std::array<double, 4>> state(sections.size(), { 0.0, 0.0, 0.0, 0.0 }); // x1, x2, y1, y2
    auto filter = [&](double v) {
        for (size_t i = 0; i < sections.size(); ++i) {
            const Section& s = sections[i];
            auto& st = state[i];
            const double y = s.b0 * v + s.b1 * st[0] + s.b2 * st[1] - s.a1 * st[2] - s.a2 * st[3];
            st[1] = st[0];
            st[0] = v;
            st[3] = st[2];
            st[2] = y;
            v = y;
        }
        return v;
    };
    // A second of warm-up: the filters reach their stationary state before the first sample.
    const int64_t warmUp = static_cast<int64_t>(rate);
    for (int64_t i = 0; i < warmUp; ++i)
        filter(g.gaussian());
    std::vector<double> x(static_cast<size_t>(samples));
    for (auto& v : x)
        v = filter(g.gaussian());
    return toLevel(x);
}

std::vector<float> captureSignal()
{
    std::vector<float> x(static_cast<size_t>(kLength), 0.0f);
    writeRamp(x);
    auto place = [&](uint64_t seed, int64_t from, int64_t to) {
        const auto noise = excitationNoise(seed, to - from, kRate);
        std::copy(noise.begin(), noise.end(), x.begin() + from);
    };
    place(1, kOnset, kAEnd);
    place(2, kBStart, kBEnd);
    place(3, kCStart, kPeriodicStart);
    x[kOnset] = static_cast<float>(kOnsetValue);
    const auto period = periodicExcitation(4);
    for (int64_t n = kPeriodicStart; n < kLength; ++n)
        x[n] = period[static_cast<size_t>((n - kPeriodicStart) % kPeriod)];
    for (float& v : x)
        v = quantise(v);
    return x;
}

std::vector<uint8_t> captureSignalWav()
{
    const std::vector<float> x = captureSignal();
    const uint32_t dataBytes = static_cast<uint32_t>(x.size() * 3);
    std::vector<uint8_t> b;
    b.reserve(44 + dataBytes);
    putText(b, "RIFF");
    put(b, 36 + dataBytes, 4);
    putText(b, "WAVE");
    putText(b, "fmt ");
    put(b, 16, 4);
    put(b, 1, 2); // PCM
    put(b, 1, 2); // mono
    put(b, kRate, 4);
    put(b, kRate * 3, 4);
    put(b, 3, 2);
    put(b, kBits, 2);
    putText(b, "data");
    put(b, dataBytes, 4);
    for (float v : x) {
        const auto q = static_cast<int32_t>(std::llround(static_cast<double>(v) * 8388608.0));
        put(b, static_cast<uint32_t>(q), 3);
    }
    return b;
}

} // namespace vxsignal
