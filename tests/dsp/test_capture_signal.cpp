// The capture test signal: every property the conversion relies on, checked on the generator's
// output and on the asset the build wrote.
#include "CaptureSignal.h"
#include "capture/SampleRateConversion.h"
#include "support/BesideProgram.h"
#include "support/WavFiles.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

using namespace vxsignal;

namespace {

// The signal is generated on the first call and kept for the rest of the run, so the tests that
// call this read one shared constant copy instead of generating more than a minute of audio each.
const std::vector<float>& signal()
{
    static const std::vector<float> x = captureSignal();
    return x;
}

// Full scale 1.0 is 0 dB and 0.5 is about -6.02 dB. A value of zero gives minus infinity, which
// would pass an upper-bound check.
double dbfs(double v)
{
    return 20.0 * std::log10(v);
}

// The squares are summed in double because a float total over many seconds of samples would lose
// the small terms. n must be above zero: an empty range divides zero by zero and gives NaN.
double rmsOf(const float* x, int64_t n)
{
    double e = 0.0;
    for (int64_t i = 0; i < n; ++i)
        e += double(x[i]) * double(x[i]);
    return std::sqrt(e / double(n));
}

double peakOf(const float* x, int64_t n)
{
    double p = 0.0;
    for (int64_t i = 0; i < n; ++i)
        p = std::max(p, std::fabs(double(x[i])));
    return p;
}

// Power in the third-octave bands centred on 1000 * 2^(k/3) Hz, k = -14 (40 Hz) to 4 (16 kHz), in
// dB: Welch averages of Hann-windowed 8192-point spectra.
std::vector<double> thirdOctaveBands(const float* x, int64_t n, double rate)
{
    // At 44100 Hz the bins lie 5.38 Hz apart. The lowest band runs from about 35.1 to 44.2 Hz and
    // still holds two bins, 7 and 8 (37.7 and 43.1 Hz); a much shorter transform could leave it
    // empty and its level at minus infinity.
    const int N = 8192;
    std::vector<float> in(N);
    std::vector<fftwf_complex> out(N / 2 + 1);
    // The plan is tied to the addresses of in and out, so neither vector may be resized until the
    // plan is destroyed.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(N, in.data(), out.data(), FFTW_ESTIMATE);
    std::vector<double> power(N / 2 + 1, 0.0);
    // Windows overlap by half, and a tail shorter than N is left out. The sum is not divided by
    // the number of windows, so band levels are comparable within one call but are not absolute.
    for (int64_t s = 0; s + N <= n; s += N / 2) {
        for (int i = 0; i < N; ++i)
            in[i] = x[s + i] * float(0.5 - 0.5 * std::cos(2.0 * M_PI * i / N));
        fftwf_execute(plan);
        for (int k = 0; k <= N / 2; ++k)
            power[k] += double(out[k][0]) * out[k][0] + double(out[k][1]) * out[k][1];
    }
    fftwf_destroy_plan(plan);
    std::vector<double> bands;
    for (int k = -14; k <= 4; ++k) {
        const double fc = 1000.0 * std::pow(2.0, k / 3.0);
        double sum = 0.0;
        for (int b = 0; b <= N / 2; ++b) {
            const double f = b * rate / N;
            // Half-open limits let neighbouring bands share an edge without counting a bin twice.
            if (f >= fc * std::pow(2.0, -1.0 / 6.0) && f < fc * std::pow(2.0, 1.0 / 6.0))
                sum += power[b];
        }
        bands.push_back(10.0 * std::log10(sum));
    }
    return bands;
}

TEST(CaptureSignal, FormatAndTheSameBytesOnEveryRun)
{
    const auto first = captureSignalWav();
    const auto second = captureSignalWav();
    EXPECT_TRUE(first == second);
    // Stops the test here on a wrong size, because the header slice below needs at least 44 bytes.
    ASSERT_EQ(first.size(), 44u + 3u * size_t(kLength));
    // RIFF, PCM, mono, 44100 Hz, 3 bytes a frame, 24 bit.
    const std::vector<uint8_t> header(first.begin(), first.begin() + 44);
    const uint32_t data = uint32_t(3 * kLength);
    // Fields are little-endian. The RIFF size is what follows its own first 8 bytes, 44 - 8 + data
    // = data + 36. 0x44 0xAC is 44100, and 0xCC 0x04 0x02 is 0x0204CC = 132300 bytes a second, 3 *
    // 44100.
    const std::vector<uint8_t> expected = { 'R', 'I', 'F', 'F', uint8_t(data + 36), uint8_t((data + 36) >> 8),
        uint8_t((data + 36) >> 16), uint8_t((data + 36) >> 24), 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1,
        0, 0x44, 0xAC, 0, 0, 0xCC, 0x04, 0x02, 0, 3, 0, 24, 0, 'd', 'a', 't', 'a', uint8_t(data), uint8_t(data >> 8),
        uint8_t(data >> 16), uint8_t(data >> 24) };
    EXPECT_EQ(header, expected);
    // The estimator does not load a file shorter than 70 seconds.
    EXPECT_GE(double(kLength) / kRate, 70.0);
}

TEST(CaptureSignal, TheBuiltAssetIsTheGeneratorsOutputAndReadsBackExactly)
{
    const std::string asset = vxtest::besideProgram(VX_CAPTURE_SIGNAL_WAV_FROM_BIN);
    std::ifstream f(asset, std::ios::binary);
    ASSERT_TRUE(f) << asset;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(bytes == captureSignalWav()) << "the asset is out of date";
    const auto wav = vxtest::readWav(asset);
    EXPECT_EQ(wav.rate, 44100.0);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bits, 24);
    ASSERT_EQ(wav.length(), size_t(kLength));
    // Exact equality is possible because a float's 24-bit significand holds a whole 24-bit step
    // without rounding.
    EXPECT_TRUE(wav.samples[0] == signal()) << "every sample is a whole 24-bit step";
}

TEST(CaptureSignal, RampOfFiftyStrictlyRisingBlockPeaksOfAOneKilohertzTone)
{
    const auto& x = signal();
    std::vector<double> peaks;
    // Blocks of 4410 samples last 0.1 s, so the fifty of them cover the first 5 s.
    for (int e = 0; e < 50; ++e)
        peaks.push_back(peakOf(&x[e * 4410], 4410));
    EXPECT_LE(dbfs(peaks.front()), -60.0);
    EXPECT_NEAR(dbfs(peaks.back()), -1.0, 0.1);
    for (int e = 1; e < 50; ++e)
        EXPECT_GT(peaks[e], peaks[e - 1]) << e;
    // A tone: in the middle of each block the signal is the block's step times a 1 kHz sine.
    for (int e : { 0, 20, 49 }) {
        // The window starts 2000 samples into the block, away from its edges, and its 441 samples
        // hold exactly ten periods of 1 kHz. The sine uses the absolute sample index; a block is
        // 100 whole periods, so the phase is the same in each block.
        const int64_t n0 = e * 4410 + 2000;
        double num = 0.0, den = 0.0;
        for (int64_t n = n0; n < n0 + 441; ++n) {
            const double s = std::sin(2.0 * M_PI * 1000.0 * double(n) / 44100.0);
            num += x[n] * s;
            den += s * s;
        }
        // Least-squares amplitude of the sine. The expected levels rise evenly in dB: -61 for step
        // 0, about -36.5 for step 20 and -1 for step 49.
        const double amplitude = num / den;
        EXPECT_NEAR(dbfs(amplitude), -61.0 + 60.0 * e / 49.0, 0.01) << e;
        for (int64_t n = n0; n < n0 + 441; ++n)
            ASSERT_NEAR(x[n], amplitude * std::sin(2.0 * M_PI * 1000.0 * double(n) / 44100.0), 1e-6) << n;
    }
}

TEST(CaptureSignal, ZerosBetweenSegmentsAndTheOnsetAtSixSeconds)
{
    const auto& x = signal();
    struct Gap {
        int64_t from, to;
    };
    for (const Gap g : { Gap { kRampEnd, kOnset }, Gap { kAEnd, kBStart }, Gap { kBEnd, kCStart } })
        for (int64_t n = g.from; n < g.to; ++n)
            ASSERT_EQ(x[n], 0.0f) << n;
    // 6 s * 44100 = 264600.
    EXPECT_EQ(kOnset, 264600);
    EXPECT_GE(std::fabs(x[264600]), 0.5f);
    // The first sample after the ramp above 0.01.
    int64_t first = kRampEnd;
    // The search begins after the ramp, whose louder steps already exceed 0.01, and ends at the
    // loud onset sample.
    while (std::fabs(x[first]) <= 0.01f)
        ++first;
    EXPECT_EQ(first, 264600);
}

TEST(CaptureSignal, BroadbandSegmentsAtOneLevelWithEveryThirdOctaveBandWithinTwentyDecibels)
{
    const auto& x = signal();
    struct Segment {
        const char* name;
        int64_t from, to;
    };
    for (const Segment s : { Segment { "A", kOnset, kAEnd }, Segment { "B", kBStart, kBEnd },
             Segment { "C", kCStart, kDStart }, Segment { "D", kDStart, kDEnd } }) {
        const int64_t n = s.to - s.from;
        EXPECT_NEAR(dbfs(rmsOf(&x[s.from], n)), -18.0, 0.05) << s.name;
        // For segment A the range starts one sample later, which leaves the onset sample out of
        // the peak, and n - 1 then ends exactly at the segment's end.
        EXPECT_LE(dbfs(peakOf(&x[s.from + (s.from == kOnset ? 1 : 0)], n - 1)), -1.0) << s.name;
        const auto bands = thirdOctaveBands(&x[s.from], n, 44100.0);
        const double loudest = *std::max_element(bands.begin(), bands.end());
        for (size_t b = 0; b < bands.size(); ++b)
            EXPECT_GT(bands[b], loudest - 20.0) << s.name << " band " << b;
        // Stationary: each second carries the segment's level.
        for (int64_t t = s.from + (s.from == kOnset ? 1 : 0); t + 44100 <= s.to; t += 44100)
            EXPECT_NEAR(dbfs(rmsOf(&x[t], 44100)), -18.0, 0.5) << s.name << " at " << t;
    }
}

TEST(CaptureSignal, SegmentDRepeatsEveryTenthOfASecondAtEachConversionRate)
{
    const auto& x = signal();
    // Starts one period into the periodic part, so that n - kPeriod never reaches back before it.
    for (int64_t n = kPeriodicStart + kPeriod; n < kLength; ++n)
        ASSERT_EQ(x[n], x[n - kPeriod]) << n;
    // With a full period ahead of D, a filter response no longer than one period has nothing but
    // periodic history from D's first sample on.
    EXPECT_LE(kPeriodicStart, kDStart - kPeriod) << "a whole period before D";
    // After the library's resampling, one period is 4800 and 9600 samples: whole periods still.
    juce::AudioBuffer<float> source(1, int(kLength));
    std::copy(x.begin(), x.end(), source.getWritePointer(0));
    for (int rate : { 48000, 96000 }) {
        const auto resampled = convertSampleRate(source, 44100.0f, float(rate));
        ASSERT_TRUE(resampled);
        // Guards the reads below, whose highest index, n + period, stays just under 70 * rate.
        ASSERT_GE(resampled->getNumSamples(), 70 * rate);
        const float* y = resampled->getReadPointer(0);
        const int period = rate / 10;
        double worst = 0.0;
        for (int64_t n = 50LL * rate; n < 70LL * rate - period; ++n)
            worst = std::max(worst, std::fabs(double(y[n + period]) - y[n]));
        EXPECT_LT(worst, 1e-4) << rate;
    }
}

} // namespace
