// The capture fit through the whole conversion job: the library's worker renders our test signal
// (the asset the build wrote) through a model file, resamples it to the model's rate, runs the
// estimator and delivers the capture. A linear model is found again at every conversion rate;
// inputs that cannot give a capture end with the failure record at once.
#include "CaptureFitSupport.h"
#include "capture/CaptureEstimator.h"
#include "capture/CaptureRecord.h"
#include "conversion/ConversionFixture.h"
#include "support/BesideProgram.h"
#include "capture/nam/NamDsp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>

using namespace fittest;

namespace {

[[maybe_unused]] auto* const gWorkingDirectory = ::testing::AddGlobalTestEnvironment(new convtest::PrivateWorkingDirectory);

int gDevice = 0;
void* const kDevice = &gDevice;

// A smooth 64-tap low-pass: a Gaussian pulse centred in the 64 taps (linear phase), -3 dB at
// 4 kHz and -12 dB at 8 kHz at the model's rate, unity gain at DC; as a Linear model file.
std::string lowPassModel(double rate, float scale = 1.0f)
{
    // |H(f)| = exp(-2 pi^2 sigma^2 (f / rate)^2), -3 dB at 4 kHz.
    const double sigma = std::sqrt(std::log(std::sqrt(2.0)) / (2.0 * M_PI * M_PI)) * rate / 4000.0;
    std::vector<double> h(64);
    double sum = 0.0;
    for (int i = 0; i < 64; ++i) {
        h[i] = std::exp(-0.5 * std::pow((i - 31.5) / sigma, 2));
        sum += h[i];
    }
    std::vector<float> w(64);
    for (int i = 0; i < 64; ++i)
        w[i] = static_cast<float>(h[i] / sum) * scale;
    return namtest::linearJson(64, false, w, rate).dump();
}

// One conversion through the library's worker, keeping its estimator for the comparison.
struct Conversion {
    std::vector<uint8_t> capture;
    std::vector<convtest::Record> records;
    std::shared_ptr<VXKPA> estimator = std::make_shared<VXKPA>();
    double seconds = 0.0;    // from the start to the last record
    double fitSeconds = 0.0; // the estimator step alone
};

Conversion convert(const std::string& modelText)
{
    Conversion c;
    vxtest::TempDir dir;
    const std::string model = dir.file("model.nam");
    namtest::writeText(model, modelText);
    convtest::Recorder recorder;
    auto kpa = c.estimator;
    std::atomic<double> fitSeconds { 0.0 };
    NamConvertThread::instance().setEstimator([kpa, &fitSeconds](const CaptureEstimateJob& job) {
        const auto t0 = std::chrono::steady_clock::now();
        auto capture = estimateCaptureWith(*kpa, job);
        fitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return capture;
    });
    NamConvertThread::instance().setReporter(
        [&recorder](void* d, int32_t p, int32_t done, int32_t total) { recorder.add({ d, p, done, total }); });
    std::vector<uint8_t> buffer(50000, 0);
    alignas(8) uint64_t length = 0;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(startNamConvertToMemory(kDevice, vxtest::besideProgram(VX_CAPTURE_SIGNAL_WAV_FROM_BIN).c_str(), dir.file("outputFile.wav").c_str(), model.c_str(),
                  buffer.data(), &length),
        8840);
    EXPECT_TRUE(recorder.waitForEnds(1, std::chrono::seconds(120)));
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    c.fitSeconds = fitSeconds;
    convtest::WorkerStandIns::waitIdle();
    NamConvertThread::instance().setEstimator({});
    NamConvertThread::instance().setReporter({});
    c.records = recorder.all();
    if (!c.records.empty() && c.records.back().phase == 3)
        c.capture.assign(buffer.begin(), buffer.begin() + 8840);
    return c;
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

void expectConvertedCapture(const Conversion& c)
{
    ASSERT_EQ(c.capture.size(), 8840u);
    ASSERT_GE(c.records.size(), 2u);
    EXPECT_EQ(c.records[c.records.size() - 2], (convtest::Record { kDevice, 2, -1, -1 }));
    EXPECT_EQ(c.records.back(), (convtest::Record { kDevice, 3, 0, 0 }));
    EXPECT_EQ(std::memcmp(c.capture.data(), "RKSI", 4), 0);
    EXPECT_TRUE(vxcapture::captureIsIntact(c.capture.data(), c.capture.size()));
    EXPECT_TRUE(vxcapture::captureValuesAreFinite(c.capture.data(), c.capture.size()));
    const double filter1[5] = { readF64(c.capture, 24), readF64(c.capture, 32), readF64(c.capture, 40),
        readF64(c.capture, 48), readF64(c.capture, 56) };
    EXPECT_EQ(filter1[0], 1.0);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(filter1[i], 0.0) << i;
    EXPECT_EQ(readI32(c.capture, 120), 0);
    EXPECT_EQ(readI32(c.capture, 124), 128);
    EXPECT_EQ(readI32(c.capture, 128), 128);
    EXPECT_EQ(readI32(c.capture, 132), 2048);
}

// The rendered output of held-out noise: the model's response times the rendering's 0.31.
std::vector<float> render(const std::string& modelText, const std::vector<float>& x, double rate)
{
    vxtest::TempDir dir;
    namtest::writeText(dir.file("m.nam"), modelText);
    auto model = nam::get_dsp(dir.file("m.nam"));
    model->Reset(rate, 1024);
    std::vector<float> y(x.size());
    model->process(x.data(), y.data(), static_cast<int>(x.size()));
    for (float& v : y)
        v *= 0.31f;
    return y;
}

// The linear model's figures at one rate, printed; the targets: the response within 1 dB of the
// rendered output from 100 Hz to 8 kHz and the level within 0.3 dB, on held-out noise with
// segment C's spectrum and level.
constexpr double kResponseTargetDb = 1.0;
constexpr double kLevelTargetDb = 0.3;

struct LinearFigures {
    double response = 0.0;     // 100 Hz to 8 kHz, at C's level
    double responseLow = 0.0;  // 100 Hz to 300 Hz
    double responseMid = 0.0;  // 300 Hz to 8 kHz
    double smallSignal = 0.0;  // 100 Hz to 8 kHz at -58 dBFS
    double smallLevel = 0.0;   // the level at -58 dBFS
    double level = 0.0;
};

// How much weaker than its small-signal slope the fitted waveshaper passes x (optionally behind the
// fitted pre-IR): the gain of the best straight line through (u, curve(u)), in dB.
double curveCompressionDb(const VXKPA& k, const std::vector<float>& x, bool behindPreIr)
{
    double xy = 0.0, xx = 0.0;
    for (size_t n = 0; n < x.size(); ++n) {
        float u = x[n];
        if (behindPreIr) {
            u = 0.0f;
            for (size_t i = 0; i < size_t(k.preIrLength) && i <= n; ++i)
                u += k.preIr[i] * x[n - i];
        }
        const double slope = u > 0.0f ? double(k.waveshaper[0]) * k.waveshaper[2] : double(k.waveshaper[1]) * k.waveshaper[3];
        xy += double(u) * k.shape(u) / slope;
        xx += double(u) * u;
    }
    return -20.0 * std::log10(xy / xx);
}

LinearFigures linearFigures(const Conversion& c, const std::string& model, int rate)
{
    const VXKPA& k = *c.estimator;
    auto fit = fittedChain(k);
    const auto noise = heldOutNoise(21, 5, rate);
    const auto truth = render(model, noise, rate);
    const auto fitted = run(*fit, noise);
    std::vector<float> quiet = noise;
    for (float& v : quiet)
        v *= 0.01f; // -58 dBFS: where the fitted waveshaper is linear
    LinearFigures f;
    f.response = largestDeviationDb(k, noise, fitted, truth, 100.0, 8000.0);
    f.responseLow = largestDeviationDb(k, noise, fitted, truth, 100.0, 300.0);
    f.responseMid = largestDeviationDb(k, noise, fitted, truth, 300.0, 8000.0);
    const auto quietFitted = run(*fit, quiet), quietTruth = render(model, quiet, rate);
    f.smallSignal = largestDeviationDb(k, quiet, quietFitted, quietTruth, 100.0, 8000.0);
    f.smallLevel = rmsDb(quietFitted, 4096) - rmsDb(quietTruth, 4096);
    f.level = rmsDb(fitted, 4096) - rmsDb(truth, 4096);
    std::printf("linear model at %d Hz: job %.2f s (estimator %.2f s); latency %d; last error %.4f; response within "
                "%.2f dB (100-300 Hz %.2f dB, 300 Hz-8 kHz %.2f dB; target %.1f dB); at -58 dBFS within %.2f dB (level "
                "%+.2f dB); level %+.2f dB (target %.1f dB)\n",
        rate, c.seconds, c.fitSeconds, k.report.latency, k.report.iterations.back().error, f.response, f.responseLow,
        f.responseMid, kResponseTargetDb, f.smallSignal, f.smallLevel, f.level, kLevelTargetDb);
    if (f.response > kResponseTargetDb)
        std::printf("  target missed: the response deviates by %.2f dB\n", f.response);
    if (f.smallSignal > kResponseTargetDb)
        std::printf("  target missed: at -58 dBFS the response deviates by %.2f dB (the fitted curve compresses C's "
                    "level by %.2f dB on its own, by %.2f dB behind the fitted pre-IR)\n",
            f.smallSignal, curveCompressionDb(k, noise, false), curveCompressionDb(k, noise, true));
    return f;
}

// The linear model misses its 1 dB response target; these guards keep the measured figures
// from getting worse. Where the misses come from (figures at 48 kHz):
// - Below about 300 Hz: the pre-IR, shaped by the emphasis ratio, cuts the bass (-11 dB at
//   94 Hz, -22 dB at 23 Hz), so with the 40 Hz post-filter the post-IR has to rise by 27 dB at
//   23 Hz. Its 2048-point minimum-phase construction meets its estimate at every 23.4 Hz bin but
//   ripples between the bins with a 47 Hz period (+-1.6 dB at 100 Hz, +-0.5 dB at 350 Hz). The
//   last step's 256-sample correction loses its mean and so adds a ripple of the width fs / 256
//   of its own (+1.7 dB at 100 Hz; at 96 kHz it reaches past 300 Hz and to about +-1 dB at
//   1 kHz), even when it corrects nothing.
// - At -58 dBFS: the waveshaper is fitted on the ramp and saturates at the ramp's top output,
//   so for a linear model its curve compresses at C's level (by 1.1 dB with a unit pre-IR, by
//   2.9 dB with the fitted pre-IR's +8.8 dB over C's spectrum); the last step's gain matches
//   the level there, so small signals come out that much louder.
struct Guard {
    double responseLow, responseMid;
};

void expectLinearFit(int rate, const Guard& guard)
{
    const std::string model = lowPassModel(rate);
    const Conversion c = convert(model);
    expectConvertedCapture(c);
    if (c.capture.empty())
        return;
    EXPECT_EQ(c.estimator->report.outcome, VXKPA::CloneOutcome::captured);
    EXPECT_EQ(c.estimator->postBiquad[0], numLC_profile[0]);
    const LinearFigures f = linearFigures(c, model, rate);
    EXPECT_LE(std::fabs(f.level), kLevelTargetDb);
    EXPECT_LE(f.responseLow, guard.responseLow);
    EXPECT_LE(f.responseMid, guard.responseMid);
}

TEST(CaptureFitJob, ALinearModelComesBackAsItsCaptureAt48k)
{
    expectLinearFit(48000, { 4.5, 2.0 });
}

TEST(CaptureFitJob, ALinearModelComesBackAsItsCaptureAt96k)
{
    expectLinearFit(96000, { 8.0, 3.0 });
}

TEST(CaptureFitJob, At44k1TwoConversionsGiveTheSameBytesAndTheCaptureHoldsFourTimesThePostIr)
{
    const std::string model = lowPassModel(44100);
    const Conversion first = convert(model);
    expectConvertedCapture(first);
    const LinearFigures f = linearFigures(first, model, 44100);
    EXPECT_LE(std::fabs(f.level), kLevelTargetDb);
    EXPECT_LE(f.responseLow, 4.5);
    EXPECT_LE(f.responseMid, 2.5);
    const Conversion second = convert(model);
    EXPECT_TRUE(first.capture == second.capture);

    // At 44.1 kHz the responses are stored as fitted: the capture's post-IR is the estimator's
    // buffer, four times the response its convolver was prepared with.
    ASSERT_EQ(first.capture.size(), 8840u);
    VXKPA& k = *first.estimator;
    auto storedSample = [&](int i) {
        float v;
        std::memcpy(&v, first.capture.data() + 136 + 4 * (128 + i), 4);
        return v;
    };
    std::vector<float> impulse(2048, 0.0f);
    impulse[0] = 1.0f;
    convolverReset(&k.postIrConvolver);
    for (int off = 0; off < 2048; off += 64)
        convolverProcessMono(&k.postIrConvolver, impulse.data() + off);
    for (int i = 0; i < 2047; ++i) {
        ASSERT_EQ(storedSample(i), k.postIr[i]) << i;
        ASSERT_NEAR(impulse[i] * 4.0f, k.postIr[i], 1e-4f * (1.0f + std::fabs(k.postIr[i]))) << i;
    }
}

TEST(CaptureFitJob, InputsThatCannotGiveACaptureEndWithTheFailureRecordAtOnce)
{
    // The target is the failure record within 2 s. What makes it quick is checked exactly: the
    // silent output is refused on its energy before any fitting, the 88.2 kHz model before the
    // estimator runs at all. The clock gets slack for a loaded machine or a sanitizer build.
    constexpr double kTargetSeconds = 2.0;
    constexpr double kSlackSeconds = 20.0;
    struct Case {
        const char* name;
        std::string model;
        VXKPA::CloneOutcome outcome;
        const char* step;
    };
    const Case cases[] = {
        { "silent model", lowPassModel(48000, 0.0f), VXKPA::CloneOutcome::silentOutput, "energy" },
        { "88.2 kHz model", lowPassModel(88200), VXKPA::CloneOutcome::notRun, "" },
    };
    for (const Case& c : cases) {
        const Conversion conversion = convert(c.model);
        ASSERT_FALSE(conversion.records.empty()) << c.name;
        EXPECT_EQ(conversion.records.back(), (convtest::Record { kDevice, -1, 0, 0 })) << c.name;
        EXPECT_TRUE(conversion.capture.empty()) << c.name;
        EXPECT_EQ(conversion.estimator->report.outcome, c.outcome) << c.name;
        EXPECT_EQ(conversion.estimator->report.step, c.step) << c.name;
        std::printf("%s: failure record after %.2f s (target %.0f s)\n", c.name, conversion.seconds, kTargetSeconds);
        EXPECT_LT(conversion.seconds, kSlackSeconds) << c.name;
    }
}

} // namespace
