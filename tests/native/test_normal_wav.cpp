// WAV normalisation for user IRs and the sample-rate conversion under it.
#include "VXLibTools.h"
#include "capture/SampleRateConversion.h"
#include "support/FileCost.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Feeds valid, malformed and oversized WAV files to getNormalWav and getConvertNormalWav and reads
// back what they write. Two builders make the input: writeWav goes through JUCE for well-formed
// files, while RawWav and WavBuilder lay out bytes themselves so that headers can disagree with
// the content. A successful call yields the path of a mono 24-bit file in a private folder, and a
// refusal yields null or an empty string. Output names are fixed, so a later call with the same
// target rate replaces the earlier file. The last tests call convertSampleRate directly.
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
    // JUCE's FileOutputStream appends to a file that already exists, so an old one has to go
    // first.
    f.deleteFile();
    auto* stream = new juce::FileOutputStream(f);
    // The writer takes over the stream. Its destructor at the end of this function completes the
    // header and closes the file, so callers can read it straight away.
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
    // An unreadable file comes back as a Wav with rate 0 and no channels, which then fails the
    // caller's comparisons.
    if (!r)
        return out;
    out.rate = r->sampleRate;
    out.channels = static_cast<int>(r->numChannels);
    out.bits = static_cast<int>(r->bitsPerSample);
    out.samples.setSize(out.channels, static_cast<int>(r->lengthInSamples));
    // Integer samples of up to 24 bits fit a float exactly, so tests may compare the values read
    // here for equality.
    r->read(&out.samples, 0, static_cast<int>(r->lengthInSamples), 0, true, true);
    return out;
}

// Binary mode keeps the bytes as they are, so two results can be compared to show that a file did
// not change.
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
        // A sawtooth with a period of 7 samples. Mixing it into the left channel, or picking it
        // instead, would push the result far from the sine.
        b.setSample(1, i, (i % 7) / 7.0f - 0.5f);
    }
    return b;
}

// A WAV file written byte by byte, so that its header can say what it likes.
struct RawWav
{
    uint16_t format = 1; // PCM
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    uint32_t dataClaim = 0xFFFFFFFF; // the data chunk's size field; all-ones: the real size
    size_t dataBytes = 0; // what really follows
    bool withData = true;

    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> b;
        // WAV fields are little-endian: v goes out lowest byte first, and bytes beyond n are
        // dropped.
        auto put = [&](uint64_t v, int n) {
            for (int i = 0; i < n; ++i)
                b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        auto tag = [&](const char* t) {
            for (int i = 0; i < 4; ++i)
                b.push_back(static_cast<uint8_t>(t[i]));
        };
        tag("RIFF");
        // The RIFF size leaves out its own 8 bytes, so it is the 44-byte header less 8, plus the
        // data. It stays true to the file even when dataClaim does not.
        put(36 + dataBytes, 4);
        tag("WAVE");
        tag("fmt ");
        put(16, 4);
        put(format, 2);
        put(channels, 2);
        put(rate, 4);
        // Widening first keeps the product of rate, channels and bits from wrapping in 32 bits
        // before the division.
        put(uint64_t(rate) * channels * bits / 8, 4);
        put(uint32_t(channels) * bits / 8, 2);
        put(bits, 2);
        if (withData) {
            tag("data");
            // All-ones is taken as "use the real size", so this struct cannot claim 0xFFFFFFFF
            // itself.
            put(dataClaim == 0xFFFFFFFF ? dataBytes : dataClaim, 4);
        } else {
            // The same bytes follow under another tag, so the file keeps its length and layout but
            // has no data chunk.
            tag("LIST");
            put(dataBytes, 4);
        }
        for (size_t i = 0; i < dataBytes; ++i)
            b.push_back(static_cast<uint8_t>(i * 37));
        return b;
    }
    std::string write(const vxtest::TempDir& dir, const std::string& name) const
    {
        const std::string path = dir.file(name);
        const auto b = bytes();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return path;
    }
};

// A name for the test and the header it writes; both entry points must refuse the file.
struct HostileCase
{
    const char* what;
    RawWav wav;
};

class HostileWav : public ::testing::TestWithParam<HostileCase> {};

// Each of these once ended the process, exhausted memory or froze the UI thread for good.
TEST_P(HostileWav, IsRefusedWithoutTakingMemory)
{
    vxtest::TempDir dir;
    const std::string path = GetParam().wav.write(dir, "hostile.wav");
    const auto cost = vxtest::measureFileCost([&] {
        EXPECT_EQ(getNormalWav(path.c_str()), nullptr);
        EXPECT_TRUE(getConvertNormalWav(path, 48000).empty());
    });
    EXPECT_FILE_COST_BOUNDED(cost);
}

// The rate cases sit one step outside the accepted range of 8000 to 768000 Hz. The channel case
// really holds two frames of 2000 * 4 = 8000 bytes, so its channel count is what gets it refused,
// not missing data. The last case has 4800001 one-byte frames.
INSTANTIATE_TEST_SUITE_P(NormalWav, HostileWav,
    ::testing::Values(HostileCase { "OneHertz", RawWav { 1, 1, 1, 16, 0xFFFFFFFF, 2000 } },
        HostileCase { "BelowEightKilohertz", RawWav { 1, 1, 7999, 16, 0xFFFFFFFF, 2000 } },
        HostileCase { "AboveSevenHundredSixtyEightKilohertz", RawWav { 1, 1, 768001, 16, 0xFFFFFFFF, 2000 } },
        HostileCase { "TwoThousandChannels", RawWav { 1, 2000, 44100, 32, 0xFFFFFFFF, 16000 } },
        HostileCase { "NoDataChunk", RawWav { 1, 1, 44100, 16, 0xFFFFFFFF, 64, false } },
        // Ten minutes and one frame of 8-bit samples at 8 kHz.
        HostileCase { "LongerThanTenMinutes", RawWav { 1, 1, 8000, 8, 0xFFFFFFFF, 600 * 8000 + 1 } }),
    [](const auto& info) { return std::string(info.param.what); });

// An overlong claim in the data chunk is cut to what is there rather than refused. The file is
// already at 44.1 kHz, so the 32 frames come out as 32.
TEST(NormalWav, ADataChunkClaimingMoreThanTheFileHoldsIsReadAsFarAsItGoes)
{
    vxtest::TempDir dir;
    // 108 bytes in all: the header and 64 bytes (32 frames), while the chunk claims 2 GB.
    const RawWav wav { 1, 1, 44100, 16, 0x7FFFFFF0, 64 };
    ASSERT_EQ(wav.bytes().size(), 108u);
    const std::string path = wav.write(dir, "claims.wav");
    const char* out = nullptr;
    EXPECT_FILE_COST_BOUNDED(vxtest::measureFileCost([&] { out = getNormalWav(path.c_str()); }));
    ASSERT_NE(out, nullptr);
    Wav w = readWav(out);
    EXPECT_EQ(w.samples.getNumSamples(), 32);
    EXPECT_EQ(w.rate, 44100);
}

// Files whose chunks declare what they do not hold. Only the format chunk and the samples inside
// the file ever reach the audio library's reader, whatever else the file claims. `frames` is what
// the IR normalisation makes of the file at 44.1 kHz, -1 when it is refused.
struct ChunkCase
{
    const char* what;
    std::function<vxtest::WavBuilder()> build;
    int frames;
};

using vxtest::WavBuilder;
// Sizes and counts far beyond what the files hold. A reader that allocated memory by them would
// show up in the cost check.
constexpr uint32_t k16MiB = 16u << 20;
constexpr uint32_t k2GiB = 0x80000000u;
constexpr uint32_t kHugeRiff = 0xFFFFFFF0u;
constexpr uint32_t kManyEntries = 0x7FFFFFFFu;

WavBuilder mono16() { return WavBuilder().fmt(1, 1, 44100, 16); }
// Format tag 3 is IEEE float. With two channels the values must already be interleaved, as
// stereo() returns them.
WavBuilder floats(const std::vector<float>& interleaved, uint16_t channels = 1)
{
    return WavBuilder().fmt(3, channels, 44100, 32).dataFloat(interleaved);
}
// Repeats 0 to 0.49 every 50 samples and puts `there` at index `at`. The default index is never
// reached, so plain ramp(100) has no odd value in it.
std::vector<float> ramp(size_t n, size_t at = SIZE_MAX, float there = 0)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = i == at ? there : 0.5f * float(i % 50) / 50.0f;
    return v;
}
// The loop runs over left and also indexes right, so right must be at least as long.
std::vector<float> stereo(const std::vector<float>& left, const std::vector<float>& right)
{
    std::vector<float> v;
    for (size_t i = 0; i < left.size(); ++i)
        v.insert(v.end(), { left[i], right[i] });
    return v;
}

class ChunkWalk : public ::testing::TestWithParam<ChunkCase> {};

// Runs both entry points on one file and expects them to agree on whether it is acceptable. The
// frame count is checked on the getNormalWav result alone.
TEST_P(ChunkWalk, ReadsOnlyWhatLiesInsideTheFile)
{
    vxtest::TempDir dir;
    const std::string path = GetParam().build().write(dir.file("hostile.wav"));
    const char* out = nullptr;
    std::string converted;
    const auto cost = vxtest::measureFileCost([&] {
        // This pointer is read after the conversion below has run, so the test also relies on
        // getConvertNormalWav leaving both that path and its file in place.
        out = getNormalWav(path.c_str());
        converted = getConvertNormalWav(path, 48000);
    });
    EXPECT_FILE_COST_BOUNDED(cost);
    if (GetParam().frames < 0) {
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(converted.empty());
        return;
    }
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(readWav(out).samples.getNumSamples(), GetParam().frames);
    EXPECT_FALSE(converted.empty());
}

// Position decides many of these. A chunk that overruns the file is refused before the samples but
// ignored after them, since by then the samples have been found. A false entry count inside a
// chunk of honest length does no harm in either case. An odd-sized chunk needs its pad byte:
// without it the next chunk header is looked for one byte too late. An empty data chunk is passed
// over in favour of the next one.
INSTANTIATE_TEST_SUITE_P(NormalWav, ChunkWalk,
    ::testing::Values(
        // The RIFF header claims room for them, so a reader that trusts it goes on to them, and
        // their entry counts claim all the entries their declared length has room for.
        ChunkCase { "CueChunkAfterTheSamplesClaiming16MiB",
            [] { return mono16().data16(100).cue(kManyEntries, 2, k16MiB).riffSize(kHugeRiff); }, 100 },
        ChunkCase { "SmplChunkAfterTheSamplesClaiming16MiB",
            [] { return mono16().data16(100).smpl(kManyEntries, k16MiB).riffSize(kHugeRiff); }, 100 },
        ChunkCase { "CueChunkAfterTheSamplesClaiming2GiB",
            [] { return mono16().data16(100).cue(kManyEntries, 1, k2GiB).riffSize(kHugeRiff); }, 100 },
        ChunkCase { "CueChunkBeforeTheSamplesClaiming16MiB",
            [] { return mono16().cue(kManyEntries, 2, k16MiB).data16(100).riffSize(kHugeRiff); }, -1 },
        ChunkCase { "CueChunkCountingTwoBillionPoints", [] { return mono16().cue(kManyEntries, 1).data16(100); }, 100 },
        ChunkCase { "SmplChunkCountingTwoBillionLoops", [] { return mono16().smpl(kManyEntries).data16(100); }, 100 },
        ChunkCase { "ListChunkRunningPastTheEndBeforeTheSamples",
            [] { return mono16().chunk("LIST", k16MiB, WavBuilder::Bytes(10, 'x')).data16(100); }, -1 },
        ChunkCase { "FormatChunkRunningPastTheEnd",
            [] { return WavBuilder().chunk("fmt ", k16MiB, mono16().bytes()).data16(100); }, -1 },
        ChunkCase { "FormatChunkOfEightBytes", [] { return WavBuilder().chunk("fmt ", WavBuilder::Bytes(8, 1)).data16(100); }, -1 },
        ChunkCase { "NoFormatChunk", [] { return WavBuilder().data16(100); }, -1 },
        ChunkCase { "DataChunkClaiming2GiBHolding100Frames", [] { return mono16().data16(100, 1, k2GiB); }, 100 },
        ChunkCase { "OddChunkWithItsPadByte", [] { return mono16().chunk("junk", WavBuilder::Bytes(3, 7)).data16(100); }, 100 },
        ChunkCase { "OddChunkWithoutItsPadByte",
            [] { return mono16().chunk("junk", WavBuilder::Bytes(3, 7), false).data16(100); }, -1 },
        ChunkCase { "FiveThousandChunksBeforeTheSamples", [] {
             auto b = mono16();
             // Each chunk is empty and well formed, so the refusal comes from their number alone.
             for (int i = 0; i < 5000; ++i)
                 b.chunk("junk", {});
             return b.data16(100);
         }, -1 },
        ChunkCase { "EmptyDataChunkBeforeTheSamples", [] { return mono16().chunk("data", {}).data16(100); }, 100 },
        ChunkCase { "Rf64WithItsDataSizeInDs64", [] {
             // RF64 keeps its sizes in 64-bit fields here: RIFF size, data size and frame count,
             // then the length of an empty table. The 100 mono 16-bit frames take 200 bytes.
             WavBuilder::Bytes ds64;
             WavBuilder::put(ds64, 0, 8);
             WavBuilder::put(ds64, 200, 8); // the data chunk's size
             WavBuilder::put(ds64, 100, 8);
             WavBuilder::put(ds64, 0, 4);
             // All-ones in the 32-bit size fields sends the reader to the ds64 chunk for the real
             // values, so ds64 has to come before the data.
             auto b = WavBuilder("RF64").riffSize(0xFFFFFFFF).chunk("ds64", ds64).fmt(1, 1, 44100, 16);
             return b.data16(100, 1, 0xFFFFFFFF);
         }, 100 },
        ChunkCase { "FloatSamples", [] { return floats(ramp(100)); }, 100 },
        // An extensible format chunk reaches the reader in its plain form: its channel mask once
        // made the audio library's reader cast channel numbers past its own enumeration.
        ChunkCase { "ExtensibleIntegersOfTwoHundredChannels",
            [] { return WavBuilder().fmtExtensible(200, 44100, 16, 0xFFFFFFFF).data16(100, 200); }, 100 },
        ChunkCase { "ExtensibleFloatStereo",
            [] { return WavBuilder().fmtExtensible(2, 44100, 32, 3, true).dataFloat(stereo(ramp(100), ramp(100))); }, 100 },
        ChunkCase { "ExtensibleOfAnUnknownSubFormat",
            [] { return WavBuilder().fmtExtensible(1, 44100, 16, 4, false, WavBuilder::Bytes(16, 7)).data16(100); }, -1 },
        ChunkCase { "ExtensibleFormatChunkCutToEighteenBytes",
            [] { return WavBuilder().chunk("fmt ", [] { auto f = WavBuilder().fmtExtensible(1, 44100, 16, 4).bytes(); return WavBuilder::Bytes(f.begin() + 20, f.begin() + 38); }()).data16(100); }, -1 },
        ChunkCase { "ALawSamples", [] { return WavBuilder().fmt(6, 1, 8000, 8).chunk("data", WavBuilder::Bytes(100, 0x55)); }, -1 },
        // Sample sizes the audio library's reader does not convert: it would leave the buffer as it was.
        ChunkCase { "TwelveBitSamples", [] { return WavBuilder().fmt(1, 1, 44100, 12).data16(100); }, -1 },
        ChunkCase { "FloatsOf64Bits", [] { return WavBuilder().fmt(3, 1, 44100, 64).chunk("data", WavBuilder::Bytes(800, 0)); }, -1 },
        ChunkCase { "EightBitSamples", [] { return WavBuilder().fmt(1, 1, 44100, 8).chunk("data", WavBuilder::Bytes(100, 0x90)); }, 100 },
        ChunkCase { "TwentyFourBitSamples", [] { return WavBuilder().fmt(1, 1, 44100, 24).chunk("data", WavBuilder::Bytes(300, 0x11)); }, 100 },
        ChunkCase { "FloatNotANumber", [] { return floats(ramp(100, 40, std::nanf(""))); }, -1 },
        ChunkCase { "FloatPositiveInfinity", [] { return floats(ramp(100, 0, INFINITY)); }, -1 },
        ChunkCase { "FloatNegativeInfinity", [] { return floats(ramp(100, 99, -INFINITY)); }, -1 },
        // Only the first channel becomes the IR: what the second holds never reaches the processor.
        ChunkCase { "FloatNotANumberInTheSecondChannelOnly",
            [] { return floats(stereo(ramp(100), ramp(100, 10, std::nanf(""))), 2); }, 100 }),
    [](const auto& info) { return std::string(info.param.what); });

// The sizes give 10 ms at either rate: 160 bytes or 80 frames at 8 kHz, 15360 bytes or 7680 frames
// at 768 kHz. Both must become 441 frames.
TEST(NormalWav, TheRateBoundsThemselvesAreAccepted)
{
    vxtest::TempDir dir;
    for (uint32_t rate : { 8000u, 768000u }) {
        const std::string path = RawWav { 1, 1, rate, 16, 0xFFFFFFFF, 2 * rate / 100 }.write(dir, "edge.wav");
        const char* out = getNormalWav(path.c_str());
        ASSERT_NE(out, nullptr) << rate;
        EXPECT_EQ(readWav(out).samples.getNumSamples(), 441) << rate; // 10 ms at 44.1 kHz
    }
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
    // Samples near both ends are left out, because the filter there reaches past the signal and
    // the ideal sine is no fair reference.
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
    // lstat does not follow links, so a symbolic link to a directory would fail the next check.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the owner may list, enter or write the folder, and the next line requires that owner to
    // be the current user.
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
    // The comparison uses the file as read back and not `signal`, because storing it in 16 bits
    // has already rounded the values. Going from 16 to 24 bits loses nothing, so exact equality
    // can be demanded.
    Wav source = readWav(in);
    const char* out = getNormalWav(in.c_str());
    ASSERT_NE(out, nullptr);
    Wav w = readWav(out);
    ASSERT_EQ(w.samples.getNumSamples(), 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(w.samples.getSample(0, i), source.samples.getSample(0, i)) << i;
}

// Makes one good result first, then tries a text file, a missing path and a directory. None of
// them may disturb the earlier output, so a refusal has to come before that file is opened for
// writing.
TEST(NormalWav, FailuresReturnNullAndLeaveTheEarlierResult)
{
    vxtest::TempDir dir;
    const std::string good = dir.file("good.wav");
    writeWav(good, 22050, 16, stereoTestSignal(500, 22050));
    const char* first = getNormalWav(good.c_str());
    ASSERT_NE(first, nullptr);
    // The path is copied because later calls may change what the returned pointer refers to.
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

// getNormalWav in a child process without root's rights (root may write to any file): the
// child's exit code is 0 when the result was null, 1 when it was a path, 2 when it could not
// drop its rights.
int normalWavAsNobody(const std::string& path)
{
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user ID has been given up, the process no longer has the
        // right to change its group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        // _exit skips the exit handlers and buffered output inherited from the test process, which
        // would otherwise run or print twice.
        _exit(getNormalWav(path.c_str()) == nullptr ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal gives 3, which matches neither expected value, so a crash cannot
    // pass for a refusal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

// The file can still be read, so the refusal rests on the missing write permission. The writable
// twin shows that the same call succeeds otherwise.
TEST(NormalWav, AReadOnlyFileIsRefused)
{
    vxtest::TempDir dir;
    const std::string readOnly = dir.file("ro.wav");
    const std::string writable = dir.file("rw.wav");
    writeWav(readOnly, 44100, 16, stereoTestSignal(100, 44100));
    writeWav(writable, 44100, 16, stereoTestSignal(100, 44100));
    chmod(readOnly.c_str(), 0444);
    if (getuid() != 0) {
        EXPECT_EQ(getNormalWav(readOnly.c_str()), nullptr);
        EXPECT_NE(getNormalWav(writable.c_str()), nullptr);
        return;
    }
    // As root (CI runs so), the check runs without root's rights, next to a file the same
    // user can write, which must work.
    chmod(dir.path().c_str(), 0755);
    chmod(writable.c_str(), 0666);
    EXPECT_EQ(normalWavAsNobody(readOnly), 0);
    EXPECT_EQ(normalWavAsNobody(writable), 1);
}

// Both calls return the same path, so the second replaces the first one's audio as well. Callers
// that need the earlier result must copy the file, not just the string.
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

// An input shape, two rates and the expected frame count; -1 means the count is not checked.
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
    // A new AudioBuffer has undefined contents, so it is silenced before use.
    in.clear();
    auto out = convertSampleRate(in, c.from, c.to);
    EXPECT_EQ(out->getNumChannels(), c.channels);
    if (c.expected >= 0) {
        EXPECT_EQ(out->getNumSamples(), c.expected);
    }
}

// The length is the scaled count with its fraction dropped: 10000 * 48000 / 44100 = 10884.35 gives
// 10884, and 1000 * 44100 / 96000 = 459.375 gives 459. The last case has rates a WAV may carry,
// but would grow to 96 million frames and yields an empty buffer as well.
INSTANTIATE_TEST_SUITE_P(SampleRate, ConvertLength,
    ::testing::Values(LengthCase { 1, 10000, 44100, 48000, 10884 }, LengthCase { 2, 48000, 48000, 44100, 44100 },
        LengthCase { 1, 0, 44100, 48000, 0 }, LengthCase { 0, 100, 44100, 48000, -1 },
        LengthCase { 1, 1000, 96000, 44100, 459 },
        // Rates no WAV may have give nothing instead of a length that overflows.
        LengthCase { 1, 1000, 1, 48000, 0 }, LengthCase { 1, 1000, 44100, 1e9f, 0 },
        LengthCase { 1, 1000000, 8000, 768000, 0 }));

// The channels carry a sine and a cosine, so swapping or mixing them would show as an error. The
// first and last 400 output samples are not compared, as the ends of the signal distort them.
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
    // The input is passed in directly, so this comparison with the copy made beforehand proves
    // that the conversion writes to its own buffer.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4410; ++i)
            ASSERT_EQ(in.getSample(ch, i), copy.getSample(ch, i));
}

// The target rate names the file, so conversions to different rates can exist side by side, next
// to the getNormalWav result in the same folder. The 441 input frames are 10 ms, which makes 480
// at 48 kHz. A missing input gives an empty string, not a path.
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
