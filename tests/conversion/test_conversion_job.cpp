// The conversion job on the library's worker, through the two exports: the records it posts and
// their order, what it delivers and where, and every way a job ends without a capture.
#include "ConversionFixture.h"
#include "VXLibTools.h"
#include "support/DeviceRig.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace convtest;

namespace {

[[maybe_unused]] auto* const gWorkingDirectory = ::testing::AddGlobalTestEnvironment(new PrivateWorkingDirectory);

int gDevice = 0;
// The cases need only the address: it comes back in each record, so a record carrying another
// device would fail the comparison.
void* const kDevice = &gDevice;

// Neither outcome writes this value: a delivered capture leaves 8840 in the length word and a
// failed job leaves 0. Finding it afterwards proves that the word was not touched.
constexpr uint64_t kUnset = ~uint64_t(0);

// The paths are built from dir, so dir has to stay the first member. Only the signal and the model
// are created here; the output and capture files do not exist until a job or a case makes them.
struct Files {
    vxtest::TempDir dir;
    std::string signal = dir.file("signal.wav");
    std::string output = dir.file("outputFile.wav");
    std::string model = dir.file("model.nam");
    std::string capture = dir.file("cloFile.clo");

    // Writes a valid signal and a model with a gain of 2, so a case that wants a failure spoils
    // one thing afterwards. A modelRate of nullopt leaves the rate out of the model file, which is
    // a different input from a rate of 0.
    Files(size_t n = 2500, double signalRate = 48000, std::optional<double> modelRate = 48000.0, int channels = 1)
    {
        std::vector<std::vector<float>> c(size_t(channels), ramp(n));
        for (size_t k = 1; k < c.size(); ++k)
            for (auto& v : c[k])
                v = 0.9f; // only the first channel may count
        EXPECT_TRUE(vxtest::writeWav(signal, signalRate, 24, c));
        namtest::writeText(model, gainModel(2.0f, modelRate));
    }
};

// The 0xAB filling makes each byte that the job leaves alone recognisable, both past the end of a
// capture and after a failure.
struct Buffer {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(50000, 0xAB);
    // The alignment is part of the call's contract: the export refuses a length word that is not
    // aligned for 64 bits.
    alignas(8) uint64_t length = kUnset;
};

std::string slurp(const std::string& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
    // so a missing file and an empty one look alike here.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test signal as 32-bit floats, one of them replaced.
void writeFloatSignal(const Files& f, size_t at, float value)
{
    // Float samples are needed because integer PCM has no way to hold a NaN or an infinity. 1500
    // is also the length that the failure cases use, so at has to stay below it.
    std::vector<float> v = ramp(1500);
    v[at] = value;
    vxtest::WavBuilder().fmt(3, 1, 48000, 32).dataFloat(v).write(f.signal);
}

// Returns as soon as the call is answered, while the worker may still be running. 8840 means that
// the job was accepted, not that a capture exists: jobs that fail later get the same answer. The
// worker writes through b, so b has to outlive the job.
int32_t convert(const Files& f, Buffer& b, void* device = kDevice)
{
    return namConvertCloData(device, f.signal.c_str(), f.output.c_str(), f.model.c_str(), b.bytes.data(), &b.length);
}

// ---- a capture delivered ----

TEST(Job, MemoryModeRecordsInOrderAndTheCaptureFillsOnlyItsBytes)
{
    WorkerStandIns w;
    Files f(2500);
    Buffer b;
    ASSERT_EQ(convert(f, b), 8840);
    // This wait has to come before the records are read: the worker counts as free before its last
    // record leaves, so idleness alone does not prove that the recorder is complete.
    ASSERT_TRUE(w.recorder.waitForEnds());
    WorkerStandIns::waitIdle();
    // The total counts whole blocks: 2500 / 1024 gives 2. The remaining 452 samples make a third,
    // padded block, so the done values run 0, 1, 2 against a total of 2. The pair -1, -1 follows
    // once the capture is there, and phase 3 closes the job.
    EXPECT_EQ(w.recorder.all(), records(kDevice, { { 2, 0, 2 }, { 2, 1, 2 }, { 2, 2, 2 }, { 2, -1, -1 }, { 3, 0, 0 } }));
    const auto capture = knownCapture();
    EXPECT_TRUE(std::equal(capture.begin(), capture.end(), b.bytes.begin()));
    // The buffer is larger than the capture, and the 41160 bytes behind the first 8840 must keep
    // their filling.
    EXPECT_TRUE(std::all_of(b.bytes.begin() + 8840, b.bytes.end(), [](uint8_t v) { return v == 0xAB; }));
    EXPECT_EQ(b.length, 8840u);

    // The rendering: 0.31 times the model's output, 16 bits, two identical channels, N samples.
    const auto wav = vxtest::readWav(f.output);
    ASSERT_TRUE(wav.ok());
    EXPECT_EQ(wav.rate, 48000);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.bits, 16);
    // Three blocks of 1024 would be 3072 samples. The padding of the last one must not reach the
    // file.
    ASSERT_EQ(wav.length(), 2500u);
    EXPECT_EQ(wav.samples[0], wav.samples[1]);
    const auto in = ramp(2500);
    // A stride of 97 checks 26 samples, from 0 to 2425, and so touches all three blocks. The
    // tolerance is one and a half steps of 16 bits, about 0.000046.
    for (size_t i = 0; i < 2500; i += 97)
        EXPECT_NEAR(wav.samples[0][i], 0.31f * 2.0f * in[i], 1.5 / 32768) << i;
}

// A model file of the usual full size, rendered by the job in its blocks of 1024 with a padded
// last block, is what the plain double-precision reference makes of the whole signal at once.
TEST(Job, AFullSizeWaveNetFileRendersAsTheReferenceDoes)
{
    WorkerStandIns w;
    Files f(2500);
    const auto spec = namtest::standardWaveNet();
    auto weights = namtest::randomWeights(namtest::waveNetWeights(spec), 21, 0.2f);
    // A fixed value in place of the random one keeps the output level from depending on the draw;
    // the energy check at the end relies on the output not being close to silence.
    weights.back() = 0.5f; // head scale
    namtest::writeText(f.model, namtest::waveNetJson(spec, weights).dump());
    Buffer b;
    ASSERT_EQ(convert(f, b), 8840);
    ASSERT_TRUE(w.recorder.waitForEnds());
    ASSERT_TRUE(WorkerStandIns::waitIdle());
    EXPECT_EQ(w.recorder.all(), records(kDevice, { { 2, 0, 2 }, { 2, 1, 2 }, { 2, 2, 2 }, { 2, -1, -1 }, { 3, 0, 0 } }));

    const auto signal = vxtest::readWav(f.signal); // the 24-bit samples the job read
    const auto wav = vxtest::readWav(f.output);
    ASSERT_EQ(wav.length(), 2500u);
    const auto reference = namtest::referenceWaveNet(spec, weights, signal.samples[0], 4092);
    double worst = 0, energy = 0;
    for (size_t i = 0; i < 2500; ++i) {
        // A 16-bit file cannot go beyond full scale, so the reference is limited in the same way
        // before the two are compared.
        const double expected = std::clamp(0.31 * reference[i], -1.0, 1.0);
        worst = std::max(worst, std::fabs(double(wav.samples[0][i]) - expected));
        // The squares are summed so that the root mean square can be checked below: two silent
        // signals would also agree within the tolerance.
        energy += expected * expected;
    }
    EXPECT_LE(worst, 1.5 / 32768) << "one step of 16 bits, and the engine's own error";
    EXPECT_GT(std::sqrt(energy / 2500), 0.01) << "the model must do something for the comparison to mean anything";
}

// The test signal goes through the library's WAV walk: a metadata chunk that claims 16 MiB and
// two billion entries after the samples changes nothing.
TEST(Job, ATestSignalsMetadataIsNeverRead)
{
    WorkerStandIns w;
    Files f(2500);
    // Read before the file is overwritten below: these samples supply the new data chunk and are
    // later the reference for the rendering.
    const auto clean = vxtest::readWav(f.signal);
    vxtest::WavBuilder::Bytes data;
    // Scales each sample to 24 bits and keeps the low 24 bits of its two's complement. For example
    // -0.5 becomes -4194304, which is stored as 0xC00000 in three bytes.
    for (float v : clean.samples[0])
        vxtest::WavBuilder::put(data, static_cast<uint32_t>(std::lround(v * 8388608.0f)) & 0xFFFFFF, 3);
    // The RIFF size is false as well: it claims 4294967280 bytes where the samples take 7500. The
    // reader therefore cannot rely on either declared size to find its way.
    vxtest::WavBuilder().fmt(1, 1, 48000, 24).chunk("data", data).cue(0x7FFFFFFF, 1, 16u << 20).riffSize(0xFFFFFFF0).write(f.signal);
    Buffer b;
    ASSERT_EQ(convert(f, b), 8840);
    ASSERT_TRUE(w.recorder.waitForEnds());
    ASSERT_TRUE(WorkerStandIns::waitIdle());
    EXPECT_EQ(w.recorder.all(), records(kDevice, { { 2, 0, 2 }, { 2, 1, 2 }, { 2, 2, 2 }, { 2, -1, -1 }, { 3, 0, 0 } }));
    const auto wav = vxtest::readWav(f.output);
    ASSERT_EQ(wav.length(), 2500u);
    for (size_t i = 0; i < 2500; i += 97)
        EXPECT_NEAR(wav.samples[0][i], 0.31f * 2.0f * clean.samples[0][i], 1.5 / 32768) << i;
}

// 4096 is exactly 4 blocks of 1024, so there is no padded block and the last count is 3 of 4. A
// record of 4 of 4 would mean that an empty block was rendered.
TEST(Job, WholeBlocksCountFromZero)
{
    WorkerStandIns w;
    Files f(4096);
    Buffer b;
    ASSERT_EQ(convert(f, b), 8840);
    ASSERT_TRUE(w.recorder.waitForEnds());
    EXPECT_EQ(w.recorder.all(),
        records(kDevice, { { 2, 0, 4 }, { 2, 1, 4 }, { 2, 2, 4 }, { 2, 3, 4 }, { 2, -1, -1 }, { 3, 0, 0 } }));
}

// Which rate the model runs at, whether the test signal is resampled, and what the estimator and
// the WAV then see.
TEST(Job, TheTestSignalIsBroughtToTheModelsRate)
{
    // The last two fields are what a row expects; the two rates before them are what it feeds in.
    struct Row {
        const char* name;
        double signalRate;
        std::optional<double> modelRate;
        float rate;     // the rate the job works at
        bool resampled; // the estimator gets another file than the test signal
    };
    // The rows pair a missing rate, a zero rate and three usable rates with signals that do or do
    // not match. Only a signal already at the job's rate may be used directly.
    const Row rows[] = {
        { "no rate in the file: 48000", 44100, std::nullopt, 48000, true },
        { "rate 0 in the file: 48000", 44100, 0.0, 48000, true },
        { "44.1 kHz model and signal: used as it is", 44100, 44100.0, 44100, false },
        { "44.1 kHz model, 48 kHz signal: resampled", 48000, 44100.0, 44100, true },
        { "96 kHz model", 44100, 96000.0, 96000, true },
        { "48 kHz model and signal", 48000, 48000.0, 48000, false },
    };
    for (const auto& row : rows) {
        WorkerStandIns w;
        // The second channel is a constant 0.9, so mixing it in, or picking it by mistake, would
        // show in the sample check below.
        Files f(2000, row.signalRate, row.modelRate, 2);
        Buffer b;
        ASSERT_EQ(convert(f, b), 8840) << row.name;
        ASSERT_TRUE(w.recorder.waitForEnds()) << row.name;
        const auto seen = w.estimator->seen();
        ASSERT_EQ(seen.size(), 1u) << row.name;
        EXPECT_EQ(seen[0].rate, row.rate) << row.name;
        EXPECT_EQ(seen[0].inputRate, row.rate) << row.name;
        // A resampled signal goes to the estimator as a separate file. Without resampling the
        // estimator must get the caller's own path.
        EXPECT_EQ(seen[0].input != f.signal, row.resampled) << row.name;
        EXPECT_EQ(seen[0].output, f.output) << row.name;
        // The length is scaled by the ratio of the rates and cut, not rounded: 2000 samples from
        // 44100 to 48000 give 2176.87, so 2176, and from 48000 to 44100 give 1837.5, so 1837.
        const size_t expected = size_t(float(2000) * row.rate / float(row.signalRate));
        EXPECT_EQ(seen[0].inputLength, expected) << row.name;
        const auto wav = vxtest::readWav(f.output);
        EXPECT_EQ(wav.rate, row.rate) << row.name;
        EXPECT_EQ(wav.length(), expected) << row.name;
        // Only the first channel of the signal is rendered.
        EXPECT_LT(std::fabs(wav.samples[0][500] - 0.62f * ramp(2000)[500 * size_t(row.signalRate) / size_t(row.rate)]), 0.05)
            << row.name;
    }
}

TEST(Job, ANullDeviceDeliversAndPostsNothing)
{
    WorkerStandIns w;
    Files f;
    Buffer b;
    ASSERT_EQ(convert(f, b, nullptr), 8840);
    // Without records there is no end to wait for, so the idle worker is the only sign that the
    // job is over.
    ASSERT_TRUE(WorkerStandIns::waitIdle());
    EXPECT_TRUE(w.recorder.all().empty());
    EXPECT_EQ(b.length, 8840u);
    EXPECT_EQ(b.bytes[1], knownCapture()[1]);
}

// The exports take no mode, so this job goes straight to the worker. It names a capture path and a
// buffer, and the checks show that only the buffer is used.
TEST(Job, ModeTwoActsAsMemoryMode)
{
    WorkerStandIns w;
    Files f;
    Buffer b;
    NamConvertJob job;
    job.device = kDevice;
    job.inputWav = f.signal;
    job.outputWav = f.output;
    job.modelPath = f.model;
    job.capturePath = f.capture;
    job.buffer = b.bytes.data();
    job.length = &b.length;
    job.mode = 2;
    ASSERT_TRUE(NamConvertThread::instance().start(job));
    ASSERT_TRUE(w.recorder.waitForEnds());
    EXPECT_EQ(w.recorder.all().back(), (Record { kDevice, 3, 0, 0 }));
    EXPECT_EQ(b.length, 8840u);
    EXPECT_FALSE(std::filesystem::exists(f.capture));
}

TEST(Job, FileModeWritesExactlyTheCapture)
{
    WorkerStandIns w;
    Files f;
    // The older content must be replaced completely. The comparison covers the whole file, so a
    // leftover or missing byte fails it.
    namtest::writeText(f.capture, "an older capture");
    ASSERT_EQ(namConvertClo(kDevice, f.signal.c_str(), f.output.c_str(), f.model.c_str(), f.capture.c_str()), 8840);
    ASSERT_TRUE(w.recorder.waitForEnds());
    const auto capture = knownCapture();
    EXPECT_EQ(slurp(f.capture), std::string(capture.begin(), capture.end()));
    EXPECT_EQ(w.recorder.all().back(), (Record { kDevice, 3, 0, 0 }));
}

TEST(Job, FileModeRemovesAnOldCaptureWhenTheJobStarts)
{
    WorkerStandIns w;
    // With the estimator held there is no new capture to write, so the file's absence right after
    // the call can only come from the start itself. The estimator has to be released before the
    // wait for the end.
    w.estimator->hold();
    Files f;
    namtest::writeText(f.capture, "an older capture");
    ASSERT_EQ(namConvertClo(kDevice, f.signal.c_str(), f.output.c_str(), f.model.c_str(), f.capture.c_str()), 8840);
    EXPECT_FALSE(std::filesystem::exists(f.capture));
    w.estimator->release();
    ASSERT_TRUE(w.recorder.waitForEnds());
}

// ---- no capture: the failure record ----

TEST(Job, EveryWayWithoutACaptureEndsWithTheFailureRecord)
{
    struct Row {
        const char* name;
        // Runs on a complete, valid set of files just before the start, so each row has a single
        // cause of failure.
        std::function<void(Files&, StandInEstimator&)> spoil;
        bool rendered; // phase-2 records come before the failure
    };
    const Row rows[] = {
        { "missing model", [](Files& f, StandInEstimator&) { std::filesystem::remove(f.model); }, false },
        { "model is a folder", [](Files& f, StandInEstimator&) { std::filesystem::remove(f.model); std::filesystem::create_directory(f.model); }, false },
        { "not a model", [](Files& f, StandInEstimator&) { namtest::writeText(f.model, "{\"version\": \"0.5.4\""); }, false },
        { "ConvNet", [](Files& f, StandInEstimator&) {
             // Starting from a model that would load and changing only its architecture leaves the
             // architecture as the sole reason for the refusal.
             auto j = nlohmann::json::parse(gainModel(1, 48000.0));
             j["architecture"] = "ConvNet";
             namtest::writeText(f.model, j.dump());
         }, false },
        { "88.2 kHz model", [](Files& f, StandInEstimator&) { namtest::writeText(f.model, gainModel(1, 88200.0)); }, false },
        { "22.05 kHz model", [](Files& f, StandInEstimator&) { namtest::writeText(f.model, gainModel(1, 22050.0)); }, false },
        { "a rate of 10^12 Hz", [](Files& f, StandInEstimator&) { namtest::writeText(f.model, gainModel(1, 1e12)); }, false },
        { "missing test signal", [](Files& f, StandInEstimator&) { std::filesystem::remove(f.signal); }, false },
        { "test signal not a WAV", [](Files& f, StandInEstimator&) { namtest::writeText(f.signal, "RIFF, but no"); }, false },
        { "test signal holding a NaN", [](Files& f, StandInEstimator&) { writeFloatSignal(f, 700, std::nanf("")); }, false },
        { "test signal holding an infinity", [](Files& f, StandInEstimator&) { writeFloatSignal(f, 0, -INFINITY); }, false },
        { "estimator refuses", [](Files&, StandInEstimator& e) { e.answer.clear(); }, true },
        { "estimator gives a short capture", [](Files&, StandInEstimator& e) { e.answer.resize(100); }, true },
    };
    for (const auto& row : rows) {
        // Built anew for each row, because some rows alter the estimator's answer and that must
        // not carry over to the next.
        WorkerStandIns w;
        Files f(1500);
        row.spoil(f, *w.estimator);
        Buffer b;
        ASSERT_EQ(convert(f, b), 8840) << row.name;
        ASSERT_TRUE(w.recorder.waitForEnds()) << row.name;
        ASSERT_TRUE(WorkerStandIns::waitIdle());
        const auto got = w.recorder.all();
        // 1500 samples hold one whole block and a padded one, hence 0 of 1 and 1 of 1. The -1, -1
        // record is absent in both forms, since it announces a capture. Failures in loading the
        // model or the signal come before the first block and so leave only the failure record.
        const auto expected = row.rendered ? records(kDevice, { { 2, 0, 1 }, { 2, 1, 1 }, { -1, 0, 0 } })
                                           : records(kDevice, { { -1, 0, 0 } });
        EXPECT_EQ(got, expected) << row.name;
        // A failure writes 0 to the word. That differs from the initial value, so a caller that
        // watches the word can tell a failed job from one still running.
        EXPECT_EQ(b.length, 0u) << row.name;
        // Even the short answer of 100 bytes must not be copied in part.
        EXPECT_TRUE(std::all_of(b.bytes.begin(), b.bytes.end(), [](uint8_t v) { return v == 0xAB; })) << row.name;
    }
}

TEST(Job, AnUnwritableCaptureFileEndsWithTheFailureRecord)
{
    WorkerStandIns w;
    Files f;
    // The parent folder does not exist, so the file cannot be created although its path is not
    // empty. The call accepts the job and the error appears only on the worker.
    const std::string capture = f.dir.file("no-such-folder") + "/cloFile.clo";
    // Capturing has to begin before the start and end after the worker is idle, because the
    // message is printed while the job runs.
    testing::internal::CaptureStderr();
    ASSERT_EQ(namConvertClo(kDevice, f.signal.c_str(), f.output.c_str(), f.model.c_str(), capture.c_str()), 8840);
    ASSERT_TRUE(w.recorder.waitForEnds());
    ASSERT_TRUE(WorkerStandIns::waitIdle());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to open file for writing.\n");
    const auto got = w.recorder.all();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), (Record { kDevice, -1, 0, 0 }));
    // Earlier progress records are allowed here, but none may report success.
    for (const auto& r : got)
        EXPECT_NE(r.phase, 3);
}

// ---- refusals at the call ----

TEST(Exports, MissingArgumentsAreRefusedAndStartNothing)
{
    WorkerStandIns w;
    Files f;
    Buffer b;
    alignas(8) uint8_t words[16] = {};
    // The array starts on a multiple of 8, so 4 bytes further on is never aligned for a uint64_t.
    auto* misaligned = reinterpret_cast<uint64_t*>(words + 4);
    const char* s = f.signal.c_str();
    const char* o = f.output.c_str();
    const char* m = f.model.c_str();
    uint8_t* buf = b.bytes.data();
    // Each call but the last spoils one argument and leaves the others usable. A null device is
    // not among the single refusals: such a job runs without records.
    EXPECT_EQ(namConvertCloData(kDevice, s, o, m, nullptr, &b.length), -1);
    EXPECT_EQ(namConvertCloData(kDevice, nullptr, o, m, buf, &b.length), -1);
    EXPECT_EQ(namConvertCloData(kDevice, s, nullptr, m, buf, &b.length), -1);
    EXPECT_EQ(namConvertCloData(kDevice, s, o, nullptr, buf, &b.length), -1);
    EXPECT_EQ(namConvertCloData(kDevice, "", o, m, buf, &b.length), -1);
    EXPECT_EQ(namConvertCloData(kDevice, s, "", m, buf, &b.length), -1);
    EXPECT_EQ(namConvertCloData(kDevice, s, o, "", buf, &b.length), -1);
    EXPECT_EQ(namConvertCloData(kDevice, s, o, m, buf, misaligned), -1);
    EXPECT_EQ(namConvertClo(kDevice, s, o, m, nullptr), -1);
    EXPECT_EQ(namConvertClo(kDevice, s, o, m, ""), -1);
    EXPECT_EQ(namConvertClo(kDevice, nullptr, o, m, f.capture.c_str()), -1);
    EXPECT_EQ(namConvertCloData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_FALSE(NamConvertThread::instance().isBusy());
    EXPECT_FALSE(std::filesystem::exists(f.output));
    EXPECT_TRUE(w.recorder.all().empty());
    // A refusal leaves the word as it was, unlike a job that starts and fails, which sets it to 0.
    EXPECT_EQ(b.length, kUnset);
}

TEST(Exports, AStartWhileAJobRunsIsRefusedAndChangesNothing)
{
    WorkerStandIns w;
    w.estimator->hold();
    Files first, second;
    Buffer a, b;
    ASSERT_EQ(convert(first, a), 8840);
    // Once the estimator has been called and is held, the first job is certain to be running
    // during the refused calls.
    ASSERT_TRUE(w.estimator->waitUntilCalled());
    const NamConvertJob before = NamConvertThread::instance().job();
    // A file-mode start removes an old capture. The refusal has to come before that step, or the
    // second caller would lose this file.
    namtest::writeText(second.capture, "the user's capture");

    EXPECT_EQ(convert(second, b), -1);
    EXPECT_EQ(namConvertClo(kDevice, second.signal.c_str(), second.output.c_str(), second.model.c_str(),
                  second.capture.c_str()),
        -1);
    const NamConvertJob after = NamConvertThread::instance().job();
    EXPECT_EQ(after.buffer, before.buffer);
    EXPECT_EQ(after.modelPath, first.model);
    EXPECT_EQ(slurp(second.capture), "the user's capture");
    EXPECT_FALSE(std::filesystem::exists(second.output));

    w.estimator->release();
    ASSERT_TRUE(w.recorder.waitForEnds());
    ASSERT_TRUE(WorkerStandIns::waitIdle());
    // One job, one last record; the refused caller's buffer and word are untouched.
    EXPECT_EQ(w.estimator->seen().size(), 1u);
    EXPECT_EQ(a.length, 8840u);
    EXPECT_EQ(b.length, kUnset);
    EXPECT_TRUE(std::all_of(b.bytes.begin(), b.bytes.end(), [](uint8_t v) { return v == 0xAB; }));

    // Free again: the next start runs.
    ASSERT_EQ(convert(second, b), 8840);
    // The recorder still holds the first job's end, so the wait asks for two ends in all.
    ASSERT_TRUE(w.recorder.waitForEnds(2));
    ASSERT_TRUE(WorkerStandIns::waitIdle());
    EXPECT_EQ(b.length, 8840u);
}

TEST(Exports, ANewJobCanStartOnThePreviousJobsLastRecord)
{
    // The worker is free before its last record leaves, so a caller that starts its next job
    // from that record is never refused.
    WorkerStandIns w(false);
    Files f;
    Buffer a, b;
    // Atomic because the reporter changes them on another thread while the test reads them.
    std::atomic<int> refused { 0 }, started { 0 };
    NamConvertThread::instance().setReporter([&](void*, int32_t phase, int32_t, int32_t) {
        // The check of started keeps the chain to two jobs: without it the second job's own phase
        // 3 would start a third.
        if (phase == 3 && started.load() == 0) {
            const int32_t r = convert(f, b);
            (r == 8840 ? started : refused)++;
        }
    });
    ASSERT_EQ(convert(f, a), 8840);
    ASSERT_TRUE(WorkerStandIns::waitIdle());
    // The worker may look idle in the gap between the first job and the start made from its last
    // record. This loop therefore waits, for roughly six seconds at least, until the reporter has
    // counted an answer.
    for (int i = 0; i < 6000 && started.load() + refused.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(started.load(), 1);
    EXPECT_EQ(refused.load(), 0);
    // The second wait is for the job that the reporter started; b is read only after it.
    ASSERT_TRUE(WorkerStandIns::waitIdle());
    EXPECT_EQ(b.length, 8840u);
}

// ---- diagnostic lines ----

// The log's lines from the first one that equals `from` on.
std::vector<std::string> logLinesFrom(const std::string& from)
{
    // Where a drive letter has no meaning, this name has no leading slash and is resolved against
    // the working directory.
    std::ifstream in("C:/Users/logfile.txt");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Each match empties the list, so the result begins at the last match: from, x, from, y
        // gives from, y. Lines of earlier jobs in the same log are dropped that way. If nothing
        // matches, the whole log comes back.
        if (line == from)
            lines.clear();
        lines.push_back(line);
    }
    return lines;
}

// Tests for a subsequence: other lines may stand between the wanted ones, but their order must
// hold. A, X, B satisfies A, B, while B, A does not. One line satisfies at most one wanted entry,
// and an empty wanted list is always satisfied.
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
{
    size_t at = 0;
    for (const auto& l : lines)
        if (at < wanted.size() && l == wanted[at])
            ++at;
    return at == wanted.size();
}

TEST(Lines, MemoryModeWritesOnlyTheRenderingsLines)
{
    WorkerStandIns w;
    // The rates differ so that the job has to resample, and the read lines must then name the
    // resampled file instead of the signal.
    Files f(1500, 44100, 48000.0);
    Buffer b;
    ASSERT_EQ(convert(f, b), 8840);
    ASSERT_TRUE(w.recorder.waitForEnds());
    ASSERT_TRUE(WorkerStandIns::waitIdle());
    const auto lines = logLinesFrom("NamConvertThread");
    const std::string resampled = w.estimator->seen().at(0).input;
    EXPECT_TRUE(inOrder(lines,
        { "NamConvertThread", "enable_fast_tanh", "sampleRate48000", "getConvertNormalWav48000", "audioread:" + resampled,
            "audioread existsAsFile:" + resampled, "registerBasicFormats:", "createReaderFor:", "setSize:", "reader->read:",
            "ArrayCreate:", "处理测试信号48000fs48000", "ArrayCreate48000fs48000" }))
        << ::testing::PrintToString(lines);
    // These lines belong to file mode, and one of them here would mean that the modes share steps
    // they should not.
    for (const char* fileModeOnly : { "getNamOutput", "nam wav done!", "VXKPA", "start clone", "nam covert done!" })
        EXPECT_EQ(std::count(lines.begin(), lines.end(), fileModeOnly), 0) << fileModeOnly;
}

TEST(Lines, FileModeNamesEachStepAndTheLibrarysEstimatorRefusesShortSignals)
{
    WorkerStandIns w(true);
    NamConvertThread::instance().setEstimator({}); // the library's own
    // 1500 samples are enough to render but too few for the library's estimator, so the log shows
    // every step up to the refusal.
    Files f(1500);
    ASSERT_EQ(namConvertClo(kDevice, f.signal.c_str(), f.output.c_str(), f.model.c_str(), f.capture.c_str()), 8840);
    ASSERT_TRUE(w.recorder.waitForEnds());
    ASSERT_TRUE(WorkerStandIns::waitIdle());
    const auto lines = logLinesFrom("namConvertClo");
    EXPECT_TRUE(inOrder(lines,
        { "namConvertClo", "inputFile;" + f.signal, "getNamOutput", "enable_fast_tanh", "sampleRate48000",
            "ArrayCreate48000fs48000", "nam wav done!", "VXKPA", "setInputSignalPath", "setOutputSignalPath",
            "start clone", "clone refused: signals not loaded (signals)", "clone done" }))
        << ::testing::PrintToString(lines);
    // The export's own line may come before or after the worker's first ones.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "startThread"), 1);
    // The success line must be missing, as the job ends without a capture.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "nam covert done!"), 0);
    EXPECT_EQ(w.recorder.all().back(), (Record { kDevice, -1, 0, 0 }));
    EXPECT_FALSE(std::filesystem::exists(f.capture));
}

// ---- the records on their way to the app ----

void processCb(void*, int32_t, int32_t, int32_t, int32_t) {}

TEST(Records, ReachTheAppAsKindTwoMessagesWhileTheDeviceIsConnected)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = rig.connect();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(deviceProcessCallback(d, &processCb), 0);
    WorkerStandIns w(false); // the library's own reporter
    Files f(1500);
    Buffer b;
    ASSERT_EQ(convert(f, b, d), 8840);
    ASSERT_TRUE(WorkerStandIns::waitIdle());
    // Until this runs, the records are only queued; the idle worker has posted them but the app
    // has not received them.
    rig.run(1); // the message thread runs what the worker posted
    auto got = runtime_recorder::take();
    // Only the low 32 bits of the device pointer travel, as a signed value: an address ending in
    // 0x89ABCDEF arrives as -1985229329. The comparison has to narrow the pointer in the same way.
    const int64_t low = static_cast<int32_t>(reinterpret_cast<intptr_t>(d) & 0xFFFFFFFF);
    // 1500 samples give one whole block and a padded one. The fourth number in each row is the
    // source that accompanies the record.
    const std::vector<std::array<int64_t, 4>> expected { { 2, 0, 1, 111 }, { 2, 1, 1, 111 }, { 2, -1, -1, 111 }, { 3, 0, 0, 111 } };
    ASSERT_EQ(got.size(), expected.size());
    for (size_t m = 0; m < got.size(); ++m) {
        // Seven items: the kind, the callback's address, the device, and then the four numbers of
        // the record.
        ASSERT_EQ(got[m].items.size(), 7u);
        EXPECT_EQ(got[m].kind(), 2);
        EXPECT_EQ(got[m].items[1].value.asInt64, reinterpret_cast<intptr_t>(&processCb));
        EXPECT_EQ(got[m].items[2].value.asInt32, low);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(got[m].items[3 + i].value.asInt32, expected[m][i]) << m << "/" << i;
    }
}

TEST(Records, OfAnUnpluggedDeviceAreDropped)
{
    DeviceRig rig;
    emu::EmulatedProcessor proc(*rig.ports);
    void* d = rig.connect();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(deviceProcessCallback(d, &processCb), 0);
    WorkerStandIns w(false);
    // Holding the estimator leaves time to unplug the device while the job is certain to be
    // unfinished.
    w.estimator->hold();
    Files f(1500);
    Buffer b;
    ASSERT_EQ(convert(f, b, d), 8840);
    ASSERT_TRUE(w.estimator->waitUntilCalled());
    // Unplugged mid-job: the device is gone before the job's records run.
    proc.unplug();
    EXPECT_FALSE(checkDeviceConnecting(d));
    // Discards what has been delivered so far, so the last check sees only what arrives after the
    // device is gone.
    runtime_recorder::take();
    w.estimator->release();
    ASSERT_TRUE(WorkerStandIns::waitIdle());
    rig.run(1);
    EXPECT_TRUE(runtime_recorder::take().empty());
    // The job itself ran to its end.
    EXPECT_EQ(b.length, 8840u);
}

} // namespace
