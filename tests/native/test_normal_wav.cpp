// WAV normalisation for user IRs and the sample-rate conversion under it.
#include "VXLibTools.h"
#include "capture/SampleRateConversion.h"
#include "support/TempDir.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Wav
{
    double rate = 0;
    int channels = 0;
    int bits = 0;
    juce::AudioBuffer<float> samples;
};

void writeWav(const std::string& path, double rate, int bits, const juce::AudioBuffer<float>& buffer)
{
    juce::File f(path);
    f.deleteFile();
    auto* stream = new juce::FileOutputStream(f);
    std::unique_ptr<juce::AudioFormatWriter> w(
        juce::WavAudioFormat().createWriterFor(stream, rate, static_cast<unsigned>(buffer.getNumChannels()), bits, {}, 0));
    ASSERT_TRUE(w);
    w->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
}

Wav readWav(const std::string& path)
{
    Wav out;
    std::unique_ptr<juce::AudioFormatReader> r(
        juce::WavAudioFormat().createReaderFor(new juce::FileInputStream(juce::File(path)), true));
    if (!r)
        return out;
    out.rate = r->sampleRate;
    out.channels = static_cast<int>(r->numChannels);
    out.bits = static_cast<int>(r->bitsPerSample);
    out.samples.setSize(out.channels, static_cast<int>(r->lengthInSamples));
    r->read(&out.samples, 0, static_cast<int>(r->lengthInSamples), 0, true, true);
    return out;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Left: a quiet 1 kHz sine; right: something else entirely.
juce::AudioBuffer<float> stereoTestSignal(int n, double rate)
{
    juce::AudioBuffer<float> b(2, n);
    for (int i = 0; i < n; ++i) {
        b.setSample(0, i, 0.5f * static_cast<float>(std::sin(2 * M_PI * 1000 * i / rate)));
        b.setSample(1, i, (i % 7) / 7.0f - 0.5f);
    }
    return b;
}

TEST(NormalWav, StereoAt48kBecomesMono24BitAt44k1FromTheLeftChannel)
{
    vxtest::TempDir dir;
    const std::string in = dir.file("in.wav");
    writeWav(in, 48000, 16, stereoTestSignal(4800, 48000));
    const std::string before = slurp(in);

    const char* out = getNormalWav(in.c_str());
    ASSERT_NE(out, nullptr);
    const std::string outPath = out;
    EXPECT_EQ(std::filesystem::path(outPath).filename(), "Temporary.wav");
    Wav w = readWav(outPath);
    EXPECT_EQ(w.rate, 44100);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 24);
    EXPECT_EQ(w.samples.getNumSamples(), 4410);
    // Away from the edges the result is the left channel's sine at the new rate.
    double err = 0;
    for (int i = 500; i < 3900; ++i)
        err = std::max(err, std::abs(w.samples.getSample(0, i) - 0.5 * std::sin(2 * M_PI * 1000 * i / 44100.0)));
    EXPECT_LT(err, 1e-3);
    EXPECT_EQ(slurp(in), before); // the user's file is never touched
}

TEST(NormalWav, TheOutputLivesInAPrivateFolderOfOurOwn)
{
    vxtest::TempDir dir;
    const std::string in = dir.file("in.wav");
    writeWav(in, 44100, 24, stereoTestSignal(100, 44100));
    const char* out = getNormalWav(in.c_str());
    ASSERT_NE(out, nullptr);
    const auto folder = std::filesystem::path(out).parent_path();
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_NE(folder, std::filesystem::temp_directory_path());
}

TEST(NormalWav, EqualRatesCopyTheSamplesExactly)
{
    vxtest::TempDir dir;
    const std::string in = dir.file("in.wav");
    auto signal = stereoTestSignal(1000, 44100);
    writeWav(in, 44100, 16, signal);
    Wav source = readWav(in);
    const char* out = getNormalWav(in.c_str());
    ASSERT_NE(out, nullptr);
    Wav w = readWav(out);
    ASSERT_EQ(w.samples.getNumSamples(), 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(w.samples.getSample(0, i), source.samples.getSample(0, i)) << i;
}

TEST(NormalWav, FailuresReturnNullAndLeaveTheEarlierResult)
{
    vxtest::TempDir dir;
    const std::string good = dir.file("good.wav");
    writeWav(good, 22050, 16, stereoTestSignal(500, 22050));
    const char* first = getNormalWav(good.c_str());
    ASSERT_NE(first, nullptr);
    const std::string firstPath = first;
    const std::string earlier = slurp(firstPath);

    const std::string text = dir.file("notes.txt");
    std::ofstream(text) << "not a wav file at all";
    std::filesystem::create_directory(dir.file("folder.wav"));
    for (const std::string& bad : { text, dir.file("missing.wav"), dir.file("folder.wav") })
        EXPECT_EQ(getNormalWav(bad.c_str()), nullptr) << bad;
    EXPECT_EQ(slurp(firstPath), earlier);
    EXPECT_EQ(slurp(text), "not a wav file at all");
}

TEST(NormalWav, AReadOnlyFileIsRefused)
{
    if (getuid() == 0)
        GTEST_SKIP() << "root can write any file";
    vxtest::TempDir dir;
    const std::string in = dir.file("ro.wav");
    writeWav(in, 44100, 16, stereoTestSignal(100, 44100));
    chmod(in.c_str(), 0444);
    EXPECT_EQ(getNormalWav(in.c_str()), nullptr);
}

TEST(NormalWav, TheReturnedPathStaysValidUntilTheNextCall)
{
    vxtest::TempDir dir;
    const std::string a = dir.file("a.wav"), b = dir.file("b.wav");
    writeWav(a, 44100, 16, stereoTestSignal(100, 44100));
    writeWav(b, 32000, 16, stereoTestSignal(100, 32000));
    const char* first = getNormalWav(a.c_str());
    ASSERT_NE(first, nullptr);
    const std::string copy = first;
    EXPECT_EQ(std::string(first), copy);
    const char* second = getNormalWav(b.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(second), copy);
}

struct LengthCase
{
    int channels;
    int length;
    float from, to;
    int expected;
};

class ConvertLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ConvertLength, FollowsTheSinglePrecisionLengthRule)
{
    const auto& c = GetParam();
    juce::AudioBuffer<float> in(c.channels, c.length);
    in.clear();
    auto out = convertSampleRate(in, c.from, c.to);
    EXPECT_EQ(out->getNumChannels(), c.channels);
    if (c.expected >= 0) {
        EXPECT_EQ(out->getNumSamples(), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(SampleRate, ConvertLength,
    ::testing::Values(LengthCase { 1, 10000, 44100, 48000, 10884 }, LengthCase { 2, 48000, 48000, 44100, 44100 },
        LengthCase { 1, 0, 44100, 48000, 0 }, LengthCase { 0, 100, 44100, 48000, -1 },
        LengthCase { 1, 1000, 96000, 44100, 459 }));

TEST(SampleRate, ASineKeepsItsShapeAndTheSourceIsUntouched)
{
    juce::AudioBuffer<float> in(2, 4410);
    for (int i = 0; i < 4410; ++i) {
        in.setSample(0, i, static_cast<float>(std::sin(2 * M_PI * 440 * i / 44100.0)));
        in.setSample(1, i, static_cast<float>(std::cos(2 * M_PI * 440 * i / 44100.0)));
    }
    juce::AudioBuffer<float> copy(in);
    auto out = convertSampleRate(in, 44100, 48000);
    ASSERT_EQ(out->getNumSamples(), 4800);
    double err = 0;
    for (int i = 400; i < 4400; ++i) {
        err = std::max(err, std::abs(out->getSample(0, i) - std::sin(2 * M_PI * 440 * i / 48000.0)));
        err = std::max(err, std::abs(out->getSample(1, i) - std::cos(2 * M_PI * 440 * i / 48000.0)));
    }
    EXPECT_LT(err, 1e-4);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4410; ++i)
            ASSERT_EQ(in.getSample(ch, i), copy.getSample(ch, i));
}

TEST(SampleRate, ConvertedFileIsNamedByItsRateInThePrivateFolder)
{
    vxtest::TempDir dir;
    const std::string in = dir.file("in.wav");
    writeWav(in, 44100, 16, stereoTestSignal(441, 44100));
    const std::string out = getConvertNormalWav(in, 48000);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(std::filesystem::path(out).filename(), "48000.wav");
    EXPECT_EQ(std::filesystem::path(out).parent_path(), std::filesystem::path(getNormalWav(in.c_str())).parent_path());
    Wav w = readWav(out);
    EXPECT_EQ(w.rate, 48000);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 24);
    EXPECT_EQ(w.samples.getNumSamples(), 480);
    EXPECT_TRUE(getConvertNormalWav(dir.file("missing.wav"), 48000).empty());
}

} // namespace
