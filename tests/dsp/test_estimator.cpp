// The capture estimator: constants after init, signal loading, the model simulation, the
// waveshaper fit and the capture it assembles.
#include "DspReference.h"
#include "capture/CaptureRecord.h"
#include "capture/ToneCatchFile.h"
#include "capture/VXKPA.h"
#include "support/FileCost.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <functional>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and so cannot be used in a
// function that returns one. A failed init is therefore reported, but the estimator is still
// handed back.
std::unique_ptr<VXKPA> estimatorAt(float rate)
{
    auto k = std::make_unique<VXKPA>();
    EXPECT_TRUE(k->init(rate));
    return k;
}

// Writes a WAV file of 16-bit samples: channel c holds gen(c, i).
template <typename Gen>
void writeWav(const std::string& path, double rate, int channels, int64_t samples, Gen gen)
{
    juce::File file(path);
    // JUCE's FileOutputStream appends to a file that already exists, so an old one has to go
    // first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream>(file);
    juce::WavAudioFormat wav;
    // The writer takes ownership of the stream only when it is created successfully. Until that
    // has been checked the unique_ptr keeps it, so a failure neither leaks it nor deletes it
    // twice.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), rate, static_cast<unsigned>(channels), 16, {}, 0));
    ASSERT_TRUE(writer);
    stream.release(); // the writer owns it now
    const int chunk = 65536;
    juce::AudioBuffer<float> buf(channels, chunk);
    // gen receives the absolute sample index, not the position in the chunk, so the signal runs on
    // across chunk edges. 560000 samples make eight full chunks and a last one of 35712. The WAV
    // header gets its final sizes when the writer is destroyed at the end of the function.
    for (int64_t off = 0; off < samples; off += chunk) {
        const int n = static_cast<int>(std::min<int64_t>(chunk, samples - off));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                buf.setSample(c, i, gen(c, off + i));
        writer->writeFromAudioSampleBuffer(buf, 0, n);
    }
}

TEST(EstimatorInit, ConstantsAt48k)
{
    auto k = estimatorAt(48000.0f);
    // An eighth of a second: 48000 / 8.
    EXPECT_EQ(k->analysisWindowLength, 6000);
    EXPECT_EQ(k->postIrLength, 2048);
    EXPECT_EQ(k->preIrLength, 128);
    // A real 2048-point transform has 2048 / 2 + 1 = 1025 distinct bins.
    EXPECT_EQ(k->binCount, 1025);
    EXPECT_EQ(k->fftSize, 2048);
    EXPECT_EQ(k->postIrLengthSelector, 0);
    EXPECT_EQ(k->halfRate, 24000.0f);
    // 70 seconds of signal plus 600 extra samples, which the loading test expects to stay zero.
    EXPECT_EQ(k->signalLength, 70 * 48000 + 600);
    EXPECT_EQ(k->initialised, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(k->waveshaper[i], 1.0f);
    // Both responses start as a unit impulse, so a fresh estimator convolves without changing the
    // signal.
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(k->preIr[i], i == 0 ? 1.0f : 0.0f);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(k->postIr[i], i == 0 ? 1.0f : 0.0f);
    // Coefficients are stored as b0, b1, b2, a1, a2 with a0 taken as 1; a lone b0 of 1 passes the
    // input through.
    const double identity[5] = { 1, 0, 0, 0, 0 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(k->preBiquad[i], identity[i]);
    // The numerator is b0 * (1, -2, 1): 2 * 0.9963044 = 1.9926088. That double zero at z = 1 is
    // what removes DC.
    EXPECT_NEAR(k->postBiquad[0], 0.9963044, 5e-7);
    EXPECT_NEAR(k->postBiquad[1], -1.9926088, 5e-7);
    EXPECT_NEAR(k->postBiquad[2], 0.9963044, 5e-7);
    EXPECT_NEAR(k->postBiquad[3], -1.9925951, 5e-7);
    EXPECT_NEAR(k->postBiquad[4], 0.9926225, 5e-7);
    // Init fills these global arrays with the same coefficients. The denominator array leaves out
    // the leading 1, so its index 1 matches postBiquad[4].
    EXPECT_EQ(numLC_profile[0], k->postBiquad[0]);
    EXPECT_EQ(denLC_profile[1], k->postBiquad[4]);
    EXPECT_EQ(k->upCounts[0], 7);
    EXPECT_EQ(k->downCounts[1], 4);
    EXPECT_FALSE(k->inputLoaded);
    EXPECT_FALSE(k->outputLoaded);
}

TEST(EstimatorInit, HighPassAt44k1AndWindowLengths)
{
    struct Case {
        float rate;
        int window;
    };
    // The window is an eighth of the rate, rounded to the nearest sample: 44100 / 8 = 5512.5
    // becomes 5513.
    for (const Case c : { Case { 44100.0f, 5513 }, Case { 48000.0f, 6000 }, Case { 96000.0f, 12000 } }) {
        auto k = estimatorAt(c.rate);
        EXPECT_EQ(k->analysisWindowLength, c.window) << c.rate;
    }
    // At a lower rate 40 Hz is a larger fraction of the sampling frequency, so the poles sit
    // further from z = 1 and the last coefficient is smaller than at 48 kHz, 0.99197 against
    // 0.99262.
    auto k = estimatorAt(44100.0f);
    EXPECT_NEAR(k->postBiquad[0], 0.9959783, 5e-7);
    EXPECT_NEAR(k->postBiquad[3], -1.9919405, 5e-7);
    EXPECT_NEAR(k->postBiquad[4], 0.9919727, 5e-7);
}

TEST(EstimatorInit, HighPassIsA40HzButterworth)
{
    // Evaluated as a digital filter: no DC, unit gain at Nyquist, and near -3 dB at 40 Hz (the
    // bilinear transform without pre-warping moves the corner only slightly at these rates).
    for (float fs : { 44100.0f, 48000.0f, 96000.0f }) {
        double c[5];
        vxHighPass40(fs, c);
        // Magnitude of the transfer function at the point on the unit circle that belongs to f,
        // with the coefficients read as b0, b1, b2, a1, a2.
        auto gain = [&](double f) {
            const std::complex<double> z = std::polar(1.0, 2.0 * M_PI * f / fs);
            const std::complex<double> zi = 1.0 / z;
            return std::abs((c[0] + c[1] * zi + c[2] * zi * zi) / (1.0 + c[3] * zi + c[4] * zi * zi));
        };
        EXPECT_NEAR(gain(0.0), 0.0, 1e-5) << fs;
        EXPECT_NEAR(gain(fs / 2.0), 1.0, 1e-5) << fs;
        EXPECT_NEAR(20.0 * std::log10(gain(40.0)), -3.01, 0.05) << fs;
        // 12 dB per octave below the corner; the single-precision design moves the poles a little.
        EXPECT_NEAR(20.0 * std::log10(gain(4.0)), -40.0, 0.3) << fs;
    }
}

TEST(EstimatorInit, EvaluationGridOnTheMelScale)
{
    // The 512 points have 511 equal mel steps between 80 Hz and 10 kHz. The first step gives (700
    // + 80) * 10^(5.77547 / 2595) - 700 = 84.0075 Hz. Both end points are compared exactly, so
    // they must not carry any rounding from the mel conversion.
    auto k = estimatorAt(48000.0f);
    EXPECT_EQ(k->evaluationGrid[0], 80.0f);
    EXPECT_EQ(k->evaluationGrid[511], 10000.0f);
    EXPECT_NEAR(k->evaluationGrid[1], 84.0075, 0.001);
    // The mel values are summed in double precision: grid[510] is 9945.305 Hz (a float sum
    // would drift to 9945.233 Hz).
    EXPECT_NEAR(k->evaluationGrid[510], 9945.305, 0.002);
    // Evenly spaced in mel: every step is the same.
    auto mel = [](double f) { return 2595.0 * std::log10(1.0 + f / 700.0); };
    // Starts at the second point because the first step is already checked above by its frequency.
    for (int i = 1; i < 511; ++i)
        ASSERT_NEAR(mel(k->evaluationGrid[i + 1]) - mel(k->evaluationGrid[i]), 5.7754703, 1e-3) << i;
}

TEST(EstimatorSignals, SeventySecondsAtTheRateLoadFirstChannelThenSilence)
{
    vxtest::TempDir dir;
    // A low rate keeps a 70-second file down to 560000 samples per channel.
    const float fs = 8000.0f;
    const int64_t n = 70 * 8000;
    auto k = estimatorAt(fs);
    const std::string stereo = dir.file("stereo.wav");
    // The first channel is a sawtooth between about -0.49 and 0.49 and the second a constant 0.75,
    // so reading the wrong channel or mixing the two would show at once.
    writeWav(stereo, fs, 2, n, [](int c, int64_t i) { return c == 0 ? static_cast<float>((i % 1000) - 500) / 1024.0f : 0.75f; });
    k->setInputSignalPath(stereo);
    ASSERT_TRUE(k->inputLoaded);
    EXPECT_FALSE(k->outputLoaded);
    // 997 shares no factor with the sawtooth's period of 1000, so the probes fall on different
    // points of it. The tolerance is one 16-bit step.
    for (int64_t i = 0; i < n; i += 997)
        ASSERT_NEAR(k->inputSignal[i], static_cast<float>((i % 1000) - 500) / 1024.0f, 1.0f / 32768.0f) << i;
    // The 600 samples behind the 70 seconds are part of the buffer and must hold silence.
    for (int64_t i = n; i < n + 600; ++i)
        ASSERT_EQ(k->inputSignal[i], 0.0f);

    // A second load replaces the signal.
    const std::string longer = dir.file("longer.wav");
    // The file goes on for 5000 samples beyond 70 seconds. Those are ignored: index n stays zero
    // although the file holds 0.25 there. 0.25 is a whole number of 16-bit steps, which allows the
    // exact comparisons.
    writeWav(longer, fs, 1, n + 5000, [](int, int64_t) { return 0.25f; });
    k->setInputSignalPath(longer);
    EXPECT_EQ(k->inputSignal[100], 0.25f);
    EXPECT_EQ(k->inputSignal[n - 1], 0.25f);
    EXPECT_EQ(k->inputSignal[n], 0.0f);
    k->setOutputSignalPath(longer);
    EXPECT_TRUE(k->outputLoaded);
}

TEST(EstimatorSignals, ShortWrongRateMissingOrNotAudioLeaveTheFlagClear)
{
    vxtest::TempDir dir;
    auto k = estimatorAt(8000.0f);
    const std::string shortFile = dir.file("short.wav");
    // 559200 samples, 800 fewer than the 560000 that are needed.
    writeWav(shortFile, 8000.0, 1, 69 * 8000 + 7200, [](int, int64_t) { return 0.1f; }); // 69.9 s
    const std::string otherRate = dir.file("rate.wav");
    writeWav(otherRate, 16000.0, 1, 70 * 16000, [](int, int64_t) { return 0.1f; });
    const std::string text = dir.file("notes.wav");
    juce::File(text).replaceWithText("not audio");
    // The last two entries are a directory and an empty path. One estimator serves the whole list,
    // so a single wrongly accepted file would also leave its flag set for the entries after it.
    for (const std::string& p : { shortFile, otherRate, text, dir.file("missing.wav"), dir.path().string(), std::string() }) {
        k->setInputSignalPath(p);
        k->setOutputSignalPath(p);
        EXPECT_FALSE(k->inputLoaded) << p;
        EXPECT_FALSE(k->outputLoaded) << p;
    }
}

// The estimator's signal files go through the library's WAV walk like every other WAV file.
TEST(EstimatorSignals, HostileSignalFilesLoadWithinBoundsOrNotAtAll)
{
    vxtest::TempDir dir;
    auto k = estimatorAt(8000.0f);
    const std::vector<float> signal(70 * 8000, 0.25f);
    struct Row
    {
        const char* what;
        // A function rather than a finished file, so that a row's 560000 samples are built when
        // its turn comes and not all at once.
        std::function<vxtest::WavBuilder()> build;
        bool loads;
    };
    const Row rows[] = {
        { "a cue chunk claiming 16 MiB after the samples",
            [&] { return vxtest::WavBuilder().fmt(3, 1, 8000, 32).dataFloat(signal).cue(0x7FFFFFFF, 1, 16u << 20).riffSize(0xFFFFFFF0); }, true },
        { "a NaN in the first 70 s", [&] {
              // One bad value in the middle of the signal is enough to refuse the whole file.
              auto v = signal;
              v[12345] = std::nanf("");
              return vxtest::WavBuilder().fmt(3, 1, 8000, 32).dataFloat(v);
          }, false },
        { "an infinity in the first 70 s", [&] {
              // The bad value is the very last sample of the 70 seconds, so a check that stops
              // early would miss it.
              auto v = signal;
              v.back() = INFINITY;
              return vxtest::WavBuilder().fmt(3, 1, 8000, 32).dataFloat(v);
          }, false },
    };
    for (const Row& row : rows) {
        const std::string path = row.build().write(dir.file("signal.wav"));
        // Cleared by hand because a row that loads leaves both flags set; without this the next
        // row's result could not be told from the one before.
        k->inputLoaded = false;
        k->outputLoaded = false;
        const auto cost = vxtest::measureFileCost([&] {
            k->setInputSignalPath(path);
            k->setOutputSignalPath(path);
        });
        EXPECT_FILE_COST_BOUNDED(cost) << row.what;
        EXPECT_EQ(k->inputLoaded, row.loads) << row.what;
        EXPECT_EQ(k->outputLoaded, row.loads) << row.what;
        // The last sample shows that the signal was read to its end.
        if (row.loads)
            EXPECT_EQ(k->inputSignal[70 * 8000 - 1], 0.25f) << row.what;
    }
}

// Replaces the default 40 Hz high-pass with the identity, so that on a fresh estimator the
// waveshaper is what remains to shape the level. The waveshaper array holds the positive limit,
// the negative limit, the positive slope and the negative slope, in that order. For small signals
// the gain of a side is its limit times its slope.
void makeTransparent(VXKPA& k, float mPos, float mNeg, float sPos, float sNeg)
{
    std::copy(k.identitySet, k.identitySet + 5, k.postBiquad);
    k.waveshaper[0] = mPos;
    k.waveshaper[1] = mNeg;
    k.waveshaper[2] = sPos;
    k.waveshaper[3] = sNeg;
}

TEST(EstimatorModel, SmallSignalsPassWithTheWaveshapersGainPerSide)
{
    auto k = estimatorAt(48000.0f);
    // Limits far above the signal keep the curve in its linear part; they are not so large that
    // the single-precision 1 - exp(-s x) loses its digits.
    makeTransparent(*k, 100.0f, 100.0f, 0.02f, 0.03f);
    for (float level : { 0.01f, -0.01f }) {
        std::vector<float> x(4000, level);
        k->simulateModel(x.data(), 4000, false);
        // The curve is limit * (1 - exp(-slope * |x|)), mirrored for negative input. For 0.01 it
        // gives 100 * (1 - exp(-0.0002)) = 0.019998, close to the linear 100 * 0.02 * 0.01 = 0.02;
        // the negative side has a gain of 100 * 0.03 = 3.
        const double expected = level > 0 ? 100.0 * (1.0 - std::exp(-0.02 * level)) : -100.0 * (1.0 - std::exp(0.03 * level));
        EXPECT_NEAR(x.back(), expected, 1e-4 * std::fabs(expected)) << level;
        EXPECT_NEAR(x.back(), (level > 0 ? 2.0f : 3.0f) * level, 0.002f * std::fabs(level));
    }
    makeTransparent(*k, 100.0f, 100.0f, 0.02f, 0.03f);
    // A low tone keeps its shape on each side: positive half-waves doubled, negative tripled.
    std::vector<float> tone(9600);
    for (int i = 0; i < 9600; ++i)
        tone[i] = 0.01f * static_cast<float>(std::sin(2.0 * M_PI * i / 480.0));
    k->simulateModel(tone.data(), 9600, false);
    float hi = 0.0f, lo = 0.0f;
    // The extremes are taken from the second half, after the filters have settled.
    for (int i = 4800; i < 9600; ++i) {
        hi = std::max(hi, tone[i]);
        lo = std::min(lo, tone[i]);
    }
    EXPECT_NEAR(hi, 0.02f, 3e-4f);
    EXPECT_NEAR(lo, -0.03f, 4e-4f);
}

TEST(EstimatorModel, ImpulseResponsesApplyAroundTheWaveshaperAndTheRemainderBlock)
{
    auto k = estimatorAt(48000.0f);
    // 10 * 0.1 = 1.
    makeTransparent(*k, 10.0f, 10.0f, 0.1f, 0.1f); // unity small-signal gain
    std::fill(k->preIr.get(), k->preIr.get() + 128, 0.0f);
    k->preIr[0] = 0.5f;
    std::fill(k->postIr.get(), k->postIr.get() + 2048, 0.0f);
    k->postIr[3] = 1.0f;
    // 1000 samples: 15 whole blocks and a remainder of 40 in a zero-padded block.
    std::vector<float> x(1000), post(1000, -1.0f);
    for (int i = 0; i < 1000; ++i)
        x[i] = 0.02f * static_cast<float>(std::sin(2.0 * M_PI * i / 200.0));
    std::vector<float> mid = x;
    // The in-place result is the signal ahead of the post-IR; the signal behind the post-IR goes
    // to the separate buffer.
    k->simulateModel(mid.data(), 1000, true, post.data());
    // The waveshaper saw half the input (the pre-IR), and the post-IR delays by three samples.
    auto ref = x;
    for (float& v : ref)
        v *= 0.5f;
    // A second estimator, with its own untouched states and unit responses, runs the already
    // halved input. The two runs then differ just in where the factor 0.5 is applied: by the
    // pre-IR or before the model.
    auto k2 = estimatorAt(48000.0f);
    makeTransparent(*k2, 10.0f, 10.0f, 0.1f, 0.1f);
    k2->simulateModel(ref.data(), 1000, false);
    for (int i = 0; i < 1000; ++i) {
        // Within the block convolver's accuracy (Q15 twiddles, about 1e-4 of the signal).
        ASSERT_NEAR(mid[i], ref[i], 2e-6f) << i;
        // The first three delayed samples come before any input and must be silent.
        ASSERT_NEAR(post[i], i >= 3 ? mid[i - 3] : 0.0f, 2e-6f) << i;
    }
}

TEST(EstimatorModel, ARunLeavesBothBiquadStatesAsTheirFiltersEnded)
{
    auto k = estimatorAt(48000.0f);
    std::vector<float> x(480, 0.05f);
    // The last sample but one differs from the last, so that the two history values w[n-1] and
    // w[n-2] can be told apart.
    x[478] = 0.02f;
    k->simulateModel(x.data(), 480, false);
    // The identity pre-filter's state is the scaled input: w[n-1], w[n-1], w[n-2].
    EXPECT_DOUBLE_EQ(k->preBiquadState[0], 1000.0 * double(0.05f));
    EXPECT_DOUBLE_EQ(k->preBiquadState[1], 1000.0 * double(0.05f));
    EXPECT_DOUBLE_EQ(k->preBiquadState[2], 1000.0 * double(0.02f));
    // The default high-pass ends this run with history of its own; its first two entries both hold
    // w[n-1], as in the pre-filter.
    EXPECT_NE(k->postBiquadState[0], 0.0);
    EXPECT_EQ(k->postBiquadState[0], k->postBiquadState[1]);
}

TEST(EstimatorModel, DefaultPostFilterRemovesAnOffset)
{
    auto k = estimatorAt(48000.0f);
    std::vector<float> x(48000, 0.05f);
    k->simulateModel(x.data(), 48000, false);
    EXPECT_NEAR(x.back(), 0.0f, 1e-4f);
    // A peak near the start shows that the offset does get through at first. The zero at the end
    // is then the high-pass settling and not a model that gives no output at all.
    float early = 0.0f;
    for (int i = 0; i < 100; ++i)
        early = std::max(early, std::fabs(x[i]));
    EXPECT_GT(early, 0.01f);
}

// A 5 s staircase of a 100 Hz tone: 50 steps of 0.1 s, step e at peak * (e + 1) / 50, so every
// block reaches the same positive and negative peak.
std::vector<float> ramp(float fs, float peak)
{
    const int n = static_cast<int>(5.0f * fs);
    const int step = static_cast<int>(fs * 0.1f);
    std::vector<float> x(static_cast<size_t>(n));
    // i / step is an integer division, which keeps the level constant within a step. At 8000 Hz a
    // step is 800 samples, ten whole periods, and the levels run from peak / 50 up to peak.
    for (int i = 0; i < n; ++i)
        x[i] = peak * static_cast<float>(i / step + 1) / 50.0f * static_cast<float>(std::sin(2.0 * M_PI * 100.0 * (i + 0.5) / fs));
    return x;
}

TEST(WaveshaperFit, LinearOutputGivesLimitsAtThePeakAndTheBestOfTheNineSlopes)
{
    const float fs = 8000.0f, g = 0.6f;
    const int d = 37;
    auto k = estimatorAt(fs);
    const auto x = ramp(fs, 0.9f);
    std::copy(x.begin(), x.end(), k->inputSignal.get());
    std::fill(k->outputSignal.get(), k->outputSignal.get() + k->signalLength, 0.0f);
    // The output is the scaled input arriving d samples late. The fit is given the same d and has
    // to line the two up again before comparing them.
    for (size_t i = 0; i < x.size(); ++i)
        k->outputSignal[i + d] = g * x[i];
    ASSERT_TRUE(k->fitWaveshaper(d));

    // Independent block peaks.
    const int blocks = 50, beta = 800;
    std::vector<double> A(blocks), P(blocks), Q(blocks);
    double maxA = 0.0;
    for (int e = 0; e < blocks; ++e) {
        for (int i = e * beta; i < (e + 1) * beta; ++i) {
            A[e] = std::max(A[e], double(std::fabs(x[i])));
            P[e] = std::max(P[e], double(g * x[i]));
            Q[e] = std::min(Q[e], double(g * x[i]));
        }
        maxA = std::max(maxA, A[e]);
    }
    // Each limit is the largest output peak on its side, about 0.6 * 0.9 = 0.54; the tone is
    // symmetric, so both sides agree.
    EXPECT_NEAR(k->waveshaper[0], g * maxA, 1e-6);
    EXPECT_NEAR(k->waveshaper[1], g * maxA, 1e-6);

    // The chosen slope is the base slope g/M times one of the nine factors, and no other factor
    // fits the points better (errors in double precision).
    const double base = g / k->waveshaper[0];
    // Sum of squared distances between the curve and the measured peaks over both sides. The
    // positive and negative parts are independent terms of the sum.
    auto error = [&](double sp, double sn) {
        double sum = 0.0;
        for (int e = 0; e < blocks; ++e) {
            const double yn = -k->waveshaper[1] * (1.0 - std::exp(sn * -A[e]));
            const double yp = A[e] > 0 ? k->waveshaper[0] * (1.0 - std::exp(-sp * A[e])) : yn;
            sum += (Q[e] - yn) * (Q[e] - yn) + (P[e] - yp) * (P[e] - yp);
        }
        return sum;
    };
    const double chosen = k->waveshaper[2] / base;
    bool isFactor = false;
    double bestErr = 1e300;
    // The factors run from 0.8 to 1.2 in steps of 0.05. Only the positive slope varies here; the
    // negative one stays as fitted and adds the same amount to each candidate, so it does not
    // affect which is best.
    for (int i = 0; i < 9; ++i) {
        const double f = 0.8 + 0.05 * i;
        isFactor = isFactor || std::fabs(chosen - f) < 1e-5;
        bestErr = std::min(bestErr, error(base * f, k->waveshaper[3]));
    }
    EXPECT_TRUE(isFactor) << chosen;
    // The small margin allows for a fit that picked its slope with single-precision errors.
    EXPECT_LE(error(k->waveshaper[2], k->waveshaper[3]), bestErr * (1.0 + 1e-3));
    // A linear output is best matched by steeper curves: the fit goes above the base slope.
    EXPECT_GT(chosen, 1.0);
}

TEST(WaveshaperFit, SilentOutputIsRefusedAndNeverBecomesACapture)
{
    // At 44100 Hz the record needs no converter, so the empty result below comes from the model
    // itself.
    auto k = estimatorAt(44100.0f);
    const auto x = ramp(44100.0f, 0.9f);
    std::copy(x.begin(), x.end(), k->inputSignal.get());
    std::fill(k->outputSignal.get(), k->outputSignal.get() + k->signalLength, 0.0f);
    EXPECT_FALSE(k->fitWaveshaper(0));
    // The fit reports false and also leaves a non-finite slope behind. Assembly refuses such a
    // value, so a caller that overlooks the return value still gets no record.
    EXPECT_FALSE(std::isfinite(k->waveshaper[2]));
    EXPECT_TRUE(k->assembleCapture({}).empty());
}

// Copies the bytes out because an offset into the vector need not be aligned for the type. The
// value is taken in the host's byte order, and off + 4 must lie within the data.
float readF32(const std::vector<uint8_t>& b, size_t off)
{
    uint32_t v;
    std::memcpy(&v, b.data() + off, 4);
    return std::bit_cast<float>(v);
}

double readF64(const std::vector<uint8_t>& b, size_t off)
{
    uint64_t v;
    std::memcpy(&v, b.data() + off, 8);
    return std::bit_cast<double>(v);
}

int32_t readI32(const std::vector<uint8_t>& b, size_t off)
{
    int32_t v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}

TEST(CaptureAssembly, LayoutByteForByteAt44k1)
{
    auto k = estimatorAt(44100.0f);
    // The four values differ, and the two responses below have opposite signs and a different
    // value at each tap, so fields that were swapped or shifted could not pass.
    k->waveshaper[0] = 0.8f;
    k->waveshaper[1] = 0.7f;
    k->waveshaper[2] = 2.5f;
    k->waveshaper[3] = 3.0f;
    for (int i = 0; i < 128; ++i)
        k->preIr[i] = 0.001f * static_cast<float>(i + 1);
    for (int i = 0; i < 2048; ++i)
        k->postIr[i] = -0.0001f * static_cast<float>(i + 1);
    const auto b = k->assembleCapture({});
    // 136 bytes ahead of the samples plus 4 * (128 + 2048) = 8704 bytes of samples.
    ASSERT_EQ(b.size(), 8840u);

    EXPECT_EQ(std::memcmp(b.data(), "RKSI", 4), 0);
    // 0x2288 = 8840, the size of the whole record, little-endian.
    EXPECT_EQ((std::vector<uint8_t>(b.begin() + 4, b.begin() + 8)), (std::vector<uint8_t> { 0x88, 0x22, 0x00, 0x00 }));
    // The checksum covers the bytes from 12 on, so it includes neither itself nor the size before
    // it. It is stored high byte first, unlike the little-endian sizes around it.
    const uint16_t crc = vxcapture::crc16Modbus(b.data() + 12, 8840 - 12);
    EXPECT_EQ(b[8], crc >> 8);
    EXPECT_EQ(b[9], crc & 0xFF);
    for (size_t i = 10; i < 20; ++i)
        EXPECT_EQ(b[i], 0) << i; // reserved1..4, type 0, version 0
    // 0x2200 = 8704, the size of the two responses in bytes.
    EXPECT_EQ((std::vector<uint8_t>(b.begin() + 20, b.begin() + 24)), (std::vector<uint8_t> { 0x00, 0x22, 0x00, 0x00 }));
    // The pre-filter: five doubles from offset 24, the identity that init set.
    EXPECT_EQ(readF64(b, 24), 1.0);
    EXPECT_EQ(readF64(b, 32), 0.0);
    EXPECT_EQ(readF64(b, 40), 0.0);
    EXPECT_EQ(readF64(b, 48), 0.0);
    EXPECT_EQ(readF64(b, 56), 0.0);
    // The post-filter is the 40 Hz high-pass designed for the estimator's rate, as doubles.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readF64(b, 64 + 8 * i), k->postBiquad[i]);
    EXPECT_EQ(readF64(b, 88), k->postBiquad[3]);
    EXPECT_EQ(readF64(b, 96), k->postBiquad[4]);
    EXPECT_NEAR(readF64(b, 64), 0.9959783, 5e-7);
    EXPECT_EQ(readF32(b, 104), 0.8f);
    EXPECT_EQ(readF32(b, 108), 0.7f);
    EXPECT_EQ(readF32(b, 112), 2.5f);
    EXPECT_EQ(readF32(b, 116), 3.0f);
    // These four integers match the start and length of the pre response (0, 128) and then of the
    // post response (128, 2048), counted in samples from offset 136.
    EXPECT_EQ(readI32(b, 120), 0);
    EXPECT_EQ(readI32(b, 124), 128);
    EXPECT_EQ(readI32(b, 128), 128);
    EXPECT_EQ(readI32(b, 132), 2048);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(readF32(b, 136 + 4 * i), k->preIr[i]) << i;
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(readF32(b, 136 + 4 * (128 + i)), k->postIr[i]) << i;

    // The finished record passes the library's own check, survives parsing and writing without a
    // changed byte, and comes through the conversion as it is.
    EXPECT_TRUE(vxcapture::captureIsIntact(b.data(), b.size()));
    const auto parsed = ToneCatchFile::fromBytes(b);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->toBytes(), b);
    EXPECT_EQ(ToneCatchConversion::handelData({ b })[0], b);
}

TEST(CaptureAssembly, ResponsesAreResampledTo44k1AndShorterOnesLeaveZerosBehind)
{
    auto k = estimatorAt(48000.0f);
    std::fill(k->preIr.get(), k->preIr.get() + 128, 0.5f);
    std::fill(k->postIr.get(), k->postIr.get() + 2048, 0.25f);
    std::vector<std::pair<float, float>> calls;
    // Stands in for the library's converter: the right length, and a recognisable value.
    auto resample = [&](const std::vector<float>& s, float from, float to) {
        calls.emplace_back(from, to);
        // Doubling the value marks what came from the converter: 0.5 becomes 1.0 and 0.25 becomes
        // 0.5, so copying the original response would be noticed.
        return std::vector<float>(static_cast<size_t>(static_cast<float>(s.size()) * to / from), s[0] * 2.0f);
    };
    const auto b = k->assembleCapture(resample);
    ASSERT_EQ(b.size(), 8840u);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(48000.0f, 44100.0f));
    // 128 * 0.91875 = 117.6 and 2048 * 0.91875 = 1881.6, both cut down to whole samples. That
    // leaves 11 zeros behind the pre response and 167 behind the post response.
    const int preLen = static_cast<int>(128.0f * 44100.0f / 48000.0f);   // 117
    const int postLen = static_cast<int>(2048.0f * 44100.0f / 48000.0f); // 1881
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(readF32(b, 136 + 4 * i), i < preLen ? 1.0f : 0.0f) << i;
    // The post response still starts at sample 128 although the resampled pre response is shorter:
    // the layout is fixed, so the record keeps its size.
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(readF32(b, 136 + 4 * (128 + i)), i < postLen ? 0.5f : 0.0f) << i;
    EXPECT_TRUE(vxcapture::captureIsIntact(b.data(), b.size()));
    // Without a converter a rate other than 44100 Hz cannot be written.
    EXPECT_TRUE(k->assembleCapture({}).empty());
}

TEST(CaptureAssembly, NonFiniteModelsAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        // A plain function pointer, which a lambda can convert to only without captures; the value
        // to plant is therefore passed as an argument.
        void (*spoil)(VXKPA&, float);
        float value;
    };
    const Case cases[] = {
        { "waveshaper slope NaN", [](VXKPA& k, float v) { k.waveshaper[2] = v; }, nan },
        { "waveshaper limit inf", [](VXKPA& k, float v) { k.waveshaper[1] = v; }, inf },
        { "pre-IR sample NaN", [](VXKPA& k, float v) { k.preIr[77] = v; }, nan },
        { "post-IR sample -inf", [](VXKPA& k, float v) { k.postIr[2047] = v; }, -inf },
        { "post-filter coefficient NaN", [](VXKPA& k, float v) { k.postBiquad[4] = v; }, nan },
        { "pre-filter coefficient inf", [](VXKPA& k, float v) { k.preBiquad[0] = v; }, inf },
    };
    for (const Case& c : cases) {
        auto k = estimatorAt(44100.0f);
        // Assembling once before the damage proves that the model was acceptable, so the empty
        // result afterwards is due to the planted value.
        ASSERT_EQ(k->assembleCapture({}).size(), 8840u);
        c.spoil(*k, c.value);
        EXPECT_TRUE(k->assembleCapture({}).empty()) << c.what;
    }
    // A converter that produces a NaN spoils the record as well.
    auto k = estimatorAt(48000.0f);
    auto bad = [](const std::vector<float>& s, float, float) {
        // Ten samples shorter than its input, with the NaN at index 3, well inside the part that
        // would be written. The model itself is finite here, so the converted samples have to be
        // checked as well.
        std::vector<float> out(s.size() - 10, 0.0f);
        out[3] = std::numeric_limits<float>::quiet_NaN();
        return out;
    };
    EXPECT_TRUE(k->assembleCapture(bad).empty());
}

} // namespace
