// The drum source offline: the default kit's notes and sounds at 44.1 and 48 kHz, audio onsets
// on the groove's samples, four voices, kit reloads, and kits described by "sounds.json",
// including the files a loader must skip.
#include "DrumTestSupport.h"

#include "drum/DrumKit.h"
#include "support/FileCost.h"
#include "support/WavBuilder.h"

#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace drumtest;

namespace {

struct Row
{
    const char* file;
    int note;
};
// The order matters: tests compare loaded sounds with this table index by index. Each note appears
// once.
const Row kDefaultKit[] = {
    { "909 Kick.wav", 35 }, { "Kick.wav", 36 }, { "Rim.wav", 37 }, { "909 Snare.wav", 38 }, { "Clap.wav", 39 },
    { "Snare.wav", 40 }, { "HH Closed.wav", 42 }, { "909 HH Open.wav", 44 }, { "HH Open.wav", 46 }, { "Ride.wav", 51 },
    { "Tambourine.wav", 54 }, { "Cowbell.wav", 56 }, { "Cabasa.wav", 69 },
};

constexpr int kAttackSamples = 4410; // 0.1 s at the kit's own 44.1 kHz

int64_t firstTickSample(double rate)
{
    // One tick at 120 bpm and 44.1 kHz lasts 45.9375 samples. Rounded up and less one, that puts
    // tick 0 on sample 45, the last sample of the tick's span.
    return int64_t(std::ceil(60.0 / 120.0 / 480.0 * rate)) - 1;
}

// A groove with one note-on at tick 0, two seconds long at 120 bpm.
std::string oneHit(const vxtest::TempDir& tmp, int note, int velocity)
{
    // The name carries note and velocity, so hits written to one folder do not overwrite each
    // other. The marker at tick 3840 gives the groove its length, as the note alone would end it
    // at tick 0.
    return writeMidi(tmp, "hit" + std::to_string(note) + "_" + std::to_string(velocity) + ".mid",
        makeMidi({ { on(0, note, velocity), marker(3840) } }));
}

std::vector<std::vector<float>> playOnce(VXDrumSource& source, const std::string& groove, double rate, int64_t samples)
{
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(source.player().loadFromPath(juce::String::fromUTF8(groove.c_str())));
    source.prepareToPlay(512, rate);
    return render(source, samples);
}

// Raw WAV bytes with a header of our choosing and `dataBytes` bytes of a ramp.
std::string rawWav(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t claimedDataBytes, size_t dataBytes)
{
    // Takes the bytes from the lowest up, the little-endian order that WAV requires on every
    // machine.
    auto u32 = [](uint32_t v) { return std::string { char(v), char(v >> 8), char(v >> 16), char(v >> 24) }; };
    auto u16 = [](uint16_t v) { return std::string { char(v), char(v >> 8) }; };
    // The header is built from the claimed size alone, so it can promise more data than follows.
    // The 36 covers what lies between the RIFF size field and the samples: 4 bytes for WAVE, 24
    // for the format chunk and 8 for the data chunk's header.
    std::string s = "RIFF" + u32(36 + claimedDataBytes) + "WAVEfmt " + u32(16) + u16(1) + u16(channels) + u32(rate)
        + u32(rate * channels * bits / 8) + u16(uint16_t(channels * bits / 8)) + u16(bits) + "data" + u32(claimedDataBytes);
    for (size_t i = 0; i < dataBytes; ++i)
        s += char(i * 7);
    return s;
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Carries only the output rate. Each test of this suite runs once at 44.1 kHz, the rate of the
// kit, and once at 48 kHz, where samples must be resampled.
class KitAtRate : public ::testing::TestWithParam<double>
{
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Rates, KitAtRate, ::testing::Values(44100.0, 48000.0));

// ---------------------------------------------------------------------------------------------
// The default kit

TEST(DefaultKit, LoadsTheThirteenSoundsInTableOrder)
{
    VXDrumSource source;
    source.setUsingSampledSound(kitDir());
    const auto sounds = source.sounds();
    // ASSERT, since the loop indexes the table by the number of sounds loaded.
    ASSERT_EQ(sounds.size(), std::size(kDefaultKit));
    for (size_t i = 0; i < sounds.size(); ++i) {
        const auto wav = readWav(kitDir() + "/" + kDefaultKit[i].file);
        const std::string name = kDefaultKit[i].file;
        // The built-in kit names its sounds without the four characters of ".wav"; a kit read from
        // a description keeps the full file name.
        EXPECT_EQ(sounds[i].name, name.substr(0, name.size() - 4));
        EXPECT_EQ(sounds[i].note, kDefaultKit[i].note);
        EXPECT_EQ(wav.rate, 44100.0) << name;
        EXPECT_EQ(sounds[i].channels, int(wav.channels.size())) << name;
        EXPECT_EQ(sounds[i].length, int(wav.channels[0].size())) << name;
    }
    // One sample is stereo.
    EXPECT_EQ(sounds[9].channels, 2);
    EXPECT_EQ(source.voiceCount(), 4);
}

TEST_P(KitAtRate, EachNotePlaysItsSampleAtItsRecordedPitchAndVelocity)
{
    const double rate = GetParam();
    // At 48 kHz this is 0.91875, so each output sample moves a little less than one frame through
    // the recording.
    const double ratio = 44100.0 / rate; // sample frames per output sample
    vxtest::TempDir tmp;
    for (const auto& row : kDefaultKit) {
        SCOPED_TRACE(row.file);
        // Even notes are hit at 100 and odd ones at 64, so the gain is tested at two levels across
        // the kit.
        const int velocity = row.note % 2 == 0 ? 100 : 64;
        // A new source for each row keeps the tail of one sound out of the next measurement.
        VXDrumSource source;
        source.setUsingSampledSound(kitDir());
        const auto out = playOnce(source, oneHit(tmp, row.note, velocity), rate, int64_t(rate));
        const auto wav = readWav(kitDir() + "/" + row.file);
        const auto& w = wav.channels;
        const int64_t onset = firstTickSample(rate);
        const float gain = float(velocity) / 127.0f;
        // Nothing before the hit.
        EXPECT_EQ(firstSound(out[0], 0, 0.0f), firstSound(w[0], 0, 0.0f) + onset);
        const auto frames = int64_t(w[0].size());
        // 22050 frames at 48 kHz would last 24000 output samples. The loops below leave two
        // samples on either side of this end unchecked, where rounding decides whether there is
        // still sound.
        const auto heard = int64_t(double(frames) / ratio);
        for (int c = 0; c < 2; ++c) {
            // A mono file has only channel 0, so the same data is expected on both outputs.
            const auto& src = w[std::min<size_t>(size_t(c), w.size() - 1)];
            // After the attack: the WAV times velocity / 127, read at the kit's own rate.
            for (int64_t j = kAttackSamples + 100; j < heard - 2; ++j) {
                // The expected value is a linear interpolation between two frames. At 48 kHz
                // sample 10000 reads position 9187.5, halfway between frames 9187 and 9188. Past
                // the last frame the neighbour counts as zero.
                const double pos = double(j) * ratio;
                const auto p = size_t(pos);
                const float a = float(pos - double(p));
                const float expected = (src[p] * (1.0f - a) + (p + 1 < src.size() ? src[p + 1] : 0.0f) * a) * gain;
                ASSERT_NEAR(out[size_t(c)][size_t(onset + j)], expected, 2e-6f) << "channel " << c << " sample " << j;
            }
            // And it lasts as long as the recording: scaled by the output rate.
            for (int64_t j = heard + 2; j < heard + 2000; ++j)
                ASSERT_EQ(out[size_t(c)][size_t(onset + j)], 0.0f) << "channel " << c << " sample " << j;
        }
    }
}

TEST_P(KitAtRate, NotesOutsideTheKitAreSilent)
{
    vxtest::TempDir tmp;
    // These are the notes just below and above the kit, 34 and 70, four gaps inside it or at its
    // edge such as 41 and 43, and both ends of the MIDI range.
    for (int note : { 0, 34, 41, 43, 45, 70, 127 }) {
        VXDrumSource source;
        source.setUsingSampledSound(kitDir());
        const auto out = playOnce(source, oneHit(tmp, note, 127), GetParam(), 20000);
        EXPECT_EQ(firstSound(out[0], 0, 0.0f), -1) << note;
        EXPECT_EQ(firstSound(out[1], 0, 0.0f), -1) << note;
    }
}

TEST_P(KitAtRate, EveryHitStartsOnTheSampleItsTickFallsDue)
{
    // A kit of one constant sample, short enough to end before the next hit: the first sound of
    // each hit is its onset.
    const double rate = GetParam();
    vxtest::TempDir tmp;
    // 2205 frames last 0.05 s, while hits 240 ticks apart are 0.25 s apart, so silence separates
    // them.
    writeWav(tmp.file("dc.wav"), { std::vector<float>(2205, 0.5f) }, 44100.0);
    writeText(tmp.file("sounds.json"), R"({"wavs": [{"wavName": "dc.wav", "note": 36}]})");
    std::vector<Ev> events;
    // Sixteen hits for each pass of 3840 ticks; the two passes rendered below give the 32 that are
    // checked.
    for (int t = 0; t < 3840; t += 240)
        events.push_back(on(t, 36, 100));
    events.push_back(marker(3840));
    const auto groove = writeMidi(tmp, "kicks.mid", makeMidi({ events }));

    VXDrumSource source;
    source.setUsingKitDescription(juce::String(tmp.path().string()));
    // With the loop, hit 16 is tick 0 of the second pass, so the seam between passes is held to
    // the same timing.
    source.player().setLoop(true);
    const double len = 60.0 / 120.0 / 480.0 * rate;
    const auto out = playOnce(source, groove, rate, int64_t(2.0 * 3840 * len) + 100);
    // The hit's length in output samples: 2205 at 44.1 kHz and 2400 at 48 kHz.
    const auto hitLength = int64_t(std::ceil(2205 * rate / 44100.0));
    int64_t from = 0;
    for (int k = 0; k < 32; ++k) {
        const int64_t tick = int64_t(k) * 240;
        // Computed from the absolute tick, so rounding cannot add up over the hits. At 44.1 kHz
        // hit 1 is tick 240: 241 * 45.9375 = 11070.94, rounded up and less one gives sample 11070.
        const int64_t expected = int64_t(std::ceil(double(tick + 1) * len)) - 1;
        // Any sound between two hits would show as an early onset here.
        const int64_t got = firstSound(out[0], from, 0.0f);
        ASSERT_EQ(got, expected) << "hit " << k;
        // The search goes on just behind the end of this hit; starting earlier would take its tail
        // for the next onset.
        from = got + hitLength + 1;
    }
}

TEST(DefaultKit, AStopLetsRingingHitsFadeOverTheirRelease)
{
    vxtest::TempDir tmp;
    VXDrumSource source;
    source.setUsingSampledSound(kitDir());
    // The ride lasts 0.5 s; stop it at 0.2 s, after its attack.
    playOnce(source, oneHit(tmp, 51, 127), 44100.0, 8820);
    source.player().stop();
    // Blocks of 100 samples continue from the stop, so index 0 is the first sample after it.
    const auto out = render(source, 6000, 100);
    // Not cut: the first samples after the stop still sound, fading; silent after 0.1 s.
    EXPECT_NE(out[0][10], 0.0f);
    float early = 0.0f, late = 0.0f;
    for (size_t i = 0; i < 1000; ++i)
        early = std::max(early, std::fabs(out[0][i]));
    for (size_t i = 3000; i < 4000; ++i)
        late = std::max(late, std::fabs(out[0][i]));
    // An even fade over 4410 samples leaves about a third of the level at sample 3000. The factor
    // 0.6 leaves room for the shape of the recording itself.
    EXPECT_LT(late, early * 0.6f);
    // 0.1 s is 4410 samples, and one block of 100 is allowed on top.
    EXPECT_EQ(firstSound(out[0], 4410 + 100, 0.0f), -1);
}

TEST(DefaultKit, EveryDueEventWritesProcessMidiToStandardOutput)
{
    // Every event of the file before its latest time (960) falls due once.
    juce::MidiFile f;
    juce::FileInputStream in { juce::File(fixturePath("two_tracks_same_tick.mid")) };
    // The false keeps JUCE from adding note-offs of its own, so the count covers only events the
    // file holds.
    ASSERT_TRUE(f.readFrom(in, false));
    int due = 0;
    for (int t = 0; t < f.getNumTracks(); ++t)
        for (const auto* e : *f.getTrack(t))
            due += e->message.getTimeStamp() < 960 ? 1 : 0;

    VXDrumSource source;
    source.setUsingSampledSound(kitDir());
    // The switch is static and applies to all sources, so it is turned off again below to keep
    // later tests from printing.
    VXDrumSource::setEventEcho(true);
    testing::internal::CaptureStdout();
    playOnce(source, fixturePath("two_tracks_same_tick.mid"), 44100.0, 60000);
    // Pushes text still in the stdio buffer into the capture before it is read.
    std::fflush(stdout);
    const auto printed = testing::internal::GetCapturedStdout();
    VXDrumSource::setEventEcho(false);
    // The echo writes no separator, so the expected text is the word repeated once for each due
    // event.
    std::string expected;
    for (int i = 0; i < due; ++i)
        expected += "processMidi";
    EXPECT_EQ(printed, expected);
    // With no events due, an empty output would match an empty expectation and the test would
    // prove nothing.
    EXPECT_GT(due, 10);
}

TEST(DefaultKit, BeforeAnyGrooveEveryBlockIsSilence)
{
    VXDrumSource source;
    source.setUsingSampledSound(kitDir());
    source.prepareToPlay(512, 44100.0);
    const auto out = render(source, 44100);
    EXPECT_EQ(firstSound(out[0], 0, 0.0f), -1);
    EXPECT_EQ(firstSound(out[1], 0, 0.0f), -1);
}

// ---------------------------------------------------------------------------------------------
// Voices and reloads

TEST_P(KitAtRate, AFifthHitNeverSoundsAsAFifthVoice)
{
    vxtest::TempDir tmp;
    // Five long sounds at once, then three more one tick apart.
    std::vector<Ev> events = { on(0, 46, 100), on(0, 51, 100), on(0, 44, 100), on(0, 35, 100), on(0, 36, 100),
        on(1, 38, 90), on(2, 40, 90), on(3, 39, 90), marker(3840) };
    const auto groove = writeMidi(tmp, "many.mid", makeMidi({ events }));
    VXDrumSource source;
    source.setUsingSampledSound(kitDir());
    ASSERT_TRUE(source.player().loadFromPath(juce::String(groove)));
    // Small blocks let the voice count be read often. The last of the three later hits, on tick 3,
    // falls on sample 183 at 44.1 kHz, within the third block.
    source.prepareToPlay(64, GetParam());
    int most = 0;
    for (int b = 0; b < 200; ++b) {
        render(source, 64, 64);
        most = std::max(most, source.activeVoiceCount());
        ASSERT_LE(source.activeVoiceCount(), 4);
    }
    // The limit alone would also hold if nothing sounded, so all four voices must have been in use
    // at some time.
    EXPECT_EQ(most, 4);
    EXPECT_EQ(source.voiceCount(), 4);
}

TEST(KitReload, DiscardsEveryEarlierVoiceAndSound)
{
    vxtest::TempDir tmp;
    // The same recording moves from note 51 to note 60, so the later checks tell the old mapping
    // from the new one.
    juce::File(kitDir() + "/Ride.wav").copyFileTo(juce::File(tmp.file("Ride.wav")));
    writeText(tmp.file("sounds.json"), R"({"wavs": [{"wavName": "Ride.wav", "note": 60}]})");
    VXDrumSource source;
    source.setUsingSampledSound(kitDir());
    const auto before = playOnce(source, oneHit(tmp, 51, 127), 44100.0, 8000);
    ASSERT_NE(firstSound(before[0]), -1);
    // The reload can only be shown to end a voice if one is ringing when it starts.
    ASSERT_EQ(source.activeVoiceCount(), 1);

    // Loaded while the ride rings: the ringing voice goes with the old voices.
    source.setUsingKitDescription(juce::String(tmp.path().string()));
    EXPECT_EQ(source.activeVoiceCount(), 0);
    EXPECT_EQ(source.voiceCount(), 4);
    const auto sounds = source.sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].name, "Ride.wav");
    EXPECT_EQ(sounds[0].note, 60);
    // Rendered without loading a groove first, so a ringing ride that survived the reload would be
    // heard here.
    const auto after = render(source, 4000);
    EXPECT_EQ(firstSound(after[0], 0, 0.0f), -1);
    // The old note is gone from the kit, the new one plays.
    EXPECT_EQ(firstSound(playOnce(source, oneHit(tmp, 51, 127), 44100.0, 8000)[0], 0, 0.0f), -1);
    EXPECT_NE(firstSound(playOnce(source, oneHit(tmp, 60, 127), 44100.0, 8000)[0]), -1);
}

// ---------------------------------------------------------------------------------------------
// "sounds.json"

TEST(KitDescription, EntriesAreReadInArrayOrderAndBadOnesSkipped)
{
    using vxdrum::KitEntry;
    // A description and the file names and notes that must come out of it, in order.
    struct Case
    {
        const char* text;
        std::vector<std::pair<std::string, int>> entries;
    };
    // A missing note counts as 0 and a missing name as empty. In the second case `{}` therefore
    // asks for note 0, which "a.wav" already has, and is skipped. A refused entry does not claim
    // its note: the name with an embedded NUL is dropped, and "b.wav" still gets note 36. The
    // doubled backslash there leaves the escape to the JSON parser. Broken JSON gives no entries
    // at all, even when a complete entry precedes the break, while a leading UTF-8 byte order mark
    // is accepted.
    const Case cases[] = {
        { R"({"wavs": [{"wavName": "b.wav", "note": 38}, {"wavName": "a.wav", "note": 36}]})", { { "b.wav", 38 }, { "a.wav", 36 } } },
        // One sound per note: a later entry for a note already played is skipped.
        { R"({"wavs": [{"note": 38}, {"wavName": "a.wav"}, {}]})", { { "", 38 }, { "a.wav", 0 } } },
        { R"({"wavs": [{"wavName": "a.wav", "note": 36}, {"wavName": "a.wav", "note": 36}]})", { { "a.wav", 36 } } },
        { R"({"wavs": [{"wavName": "a.wav", "note": 36}, {"wavName": "b.wav", "note": 36}, {"wavName": "a.wav", "note": 37}]})",
            { { "a.wav", 36 }, { "a.wav", 37 } } },
        { "{\"wavs\": [{\"wavName\": \"a.wav\\u0000../x.wav\", \"note\": 36}, {\"wavName\": \"b.wav\", \"note\": 36}]}",
            { { "b.wav", 36 } } },
        { R"({"wavs": [{"wavName": "a.wav", "note": 127}, {"wavName": "b.wav", "note": 0}]})", { { "a.wav", 127 }, { "b.wav", 0 } } },
        // Notes outside 0..127, of another type, or too large for any integer; names not text;
        // elements not objects.
        { R"({"wavs": [{"wavName": "a.wav", "note": 200}, {"wavName": "b.wav", "note": -1},
              {"wavName": "c.wav", "note": 36.5}, {"wavName": "d.wav", "note": "36"},
              {"wavName": "e.wav", "note": 18446744073709551615}, {"wavName": 7, "note": 36},
              "f.wav", 42, null, [], {"wavName": "g.wav", "note": 40}]})", { { "g.wav", 40 } } },
        { R"({"wavs": {"wavName": "a.wav", "note": 36}})", {} },
        { R"({"sounds": [{"wavName": "a.wav", "note": 36}]})", {} },
        { R"([{"wavName": "a.wav", "note": 36}])", {} },
        { R"({"wavs": [{"wavName": "a.wav", "note": 36})", {} },
        { "", {} },
        { "not json", {} },
        { "\xEF\xBB\xBF{\"wavs\": [{\"wavName\": \"Kick.wav\", \"note\": 36}]}", { { "Kick.wav", 36 } } },
    };
    for (const auto& k : cases) {
        std::vector<std::pair<std::string, int>> got;
        for (const auto& e : vxdrum::parseKitDescription(k.text)) {
            got.push_back({ e.fileName, e.note });
            EXPECT_EQ(e.soundName, e.fileName);
        }
        EXPECT_EQ(got, k.entries) << k.text;
    }
}

TEST(KitDescription, TheCommittedDescriptionIsTheDefaultKit)
{
    VXDrumSource source;
    source.setUsingKitDescription(juce::String(kitDir()));
    const auto sounds = source.sounds();
    ASSERT_EQ(sounds.size(), std::size(kDefaultKit));
    for (size_t i = 0; i < sounds.size(); ++i) {
        // Compared with the extension left on, since a described sound is named after its file.
        EXPECT_EQ(sounds[i].name, kDefaultKit[i].file);
        EXPECT_EQ(sounds[i].note, kDefaultKit[i].note);
    }
}

TEST(KitDescription, FilesThatCannotBePlayedAreSkippedAndTheRestLoads)
{
    vxtest::TempDir tmp;
    const std::vector<float> ramp = [] {
        std::vector<float> r(1000);
        // Runs from 0.1 to 0.595 and never touches zero, so each frame of the sample can be heard.
        for (size_t i = 0; i < r.size(); ++i)
            r[i] = 0.5f * float(i % 100) / 100.0f + 0.1f;
        return r;
    }();
    writeWav(tmp.file("good.wav"), { ramp }, 44100.0);
    // The second channel mirrors the first, and the third is a constant that would upset the
    // mirror if it were mixed in.
    std::vector<float> negative(ramp), constant(ramp.size(), 0.9f);
    for (auto& v : negative)
        v = -v;
    writeWav(tmp.file("three.wav"), { ramp, negative, constant }, 44100.0);
    writeWav(tmp.file("empty.wav"), { std::vector<float>() }, 44100.0);
    writeText(tmp.file("text.wav"), "RIFF but not really a WAV file");
    // This file and the next have well-formed headers and real data; only their sample rates, 0
    // and 2000000, make them unusable.
    writeText(tmp.file("rate0.wav"), rawWav(1, 0, 16, 2000, 2000));
    writeText(tmp.file("rate2m.wav"), rawWav(1, 2000000, 16, 2000, 2000));
    // The header claims 1000 frames; the file holds 100.
    writeText(tmp.file("short.wav"), rawWav(1, 44100, 16, 2000, 200));
    // Notes 30 to 35 name files that must be skipped and 36 to 38 files that must load. The last
    // entry has a good file but a note out of range.
    writeText(tmp.file("sounds.json"), R"({"wavs": [
        {"wavName": "missing.wav", "note": 30}, {"wavName": "text.wav", "note": 31},
        {"wavName": "empty.wav", "note": 32}, {"wavName": "rate0.wav", "note": 33},
        {"wavName": "rate2m.wav", "note": 34}, {"wavName": "", "note": 35},
        {"wavName": "good.wav", "note": 36}, {"wavName": "three.wav", "note": 37},
        {"wavName": "short.wav", "note": 38}, {"wavName": "good.wav", "note": 300}]})");

    VXDrumSource source;
    source.setUsingKitDescription(juce::String(tmp.path().string()));
    const auto sounds = source.sounds();
    // ASSERT, because the lines below index the three sounds.
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[0].name, "good.wav");
    EXPECT_EQ(sounds[0].length, 1000);
    EXPECT_EQ(sounds[1].name, "three.wav");
    EXPECT_EQ(sounds[1].channels, 2); // at most two channels are kept
    EXPECT_EQ(sounds[2].name, "short.wav");
    EXPECT_GT(sounds[2].length, 0);
    // The header takes 44 bytes and the data 200, so the file has 244 bytes, or 122 frames of 16
    // bits.
    EXPECT_LE(sounds[2].length, 122); // what the file's bytes can hold, header included

    // Every note of the description plays or stays silent, none crashes.
    for (int note = 30; note <= 38; ++note) {
        const auto out = playOnce(source, oneHit(tmp, note, 127), 44100.0, 6000);
        // The comparison with the note covers both directions: 30 to 35 must be silent, and 36 to
        // 38 must sound.
        EXPECT_EQ(firstSound(out[0], 0, 0.0f) != -1, note >= 36) << note;
    }
    // The third channel is dropped: the right output is the second channel, the left negated.
    const auto out = playOnce(source, oneHit(tmp, 37, 127), 44100.0, 6000);
    const auto onset = size_t(firstTickSample(44100.0));
    // Stops ten frames short of the sample's 1000, away from its end. The tolerance follows the
    // level, a thousandth of the left output.
    for (size_t j = 0; j < 990; ++j)
        ASSERT_NEAR(out[1][onset + j], -out[0][onset + j], std::fabs(out[0][onset + j]) * 1e-3f) << j;
    // Two silent outputs would also mirror each other, so one sample must differ from zero.
    EXPECT_NE(out[0][onset + 500], 0.0f);
}

TEST(KitDescription, WithoutAUsableDescriptionTheKitIsEmpty)
{
    // The null pointer stands for a folder with no "sounds.json" at all.
    for (const char* text : { static_cast<const char*>(nullptr), "", "{ broken", R"({"wavs": 5})", R"(["Kick.wav"])" }) {
        vxtest::TempDir tmp;
        // A playable sample is present, so the kit is empty because of its description and not for
        // lack of files.
        juce::File(kitDir() + "/Kick.wav").copyFileTo(juce::File(tmp.file("Kick.wav")));
        if (text != nullptr)
            writeText(tmp.file("sounds.json"), text);
        VXDrumSource source;
        // The full kit is loaded first, so an empty result shows that an unusable description also
        // clears the sounds before it.
        source.setUsingSampledSound(kitDir());
        source.setUsingKitDescription(juce::String(tmp.path().string()));
        EXPECT_TRUE(source.sounds().empty()) << (text ? text : "(no file)");
        EXPECT_EQ(source.voiceCount(), 4);
        const auto out = playOnce(source, oneHit(tmp, 36, 127), 44100.0, 6000);
        EXPECT_EQ(firstSound(out[0], 0, 0.0f), -1);
    }
}

TEST(DefaultKit, MissingFilesAreSkipped)
{
    vxtest::TempDir tmp;
    for (const char* f : { "Kick.wav", "HH Closed.wav" })
        juce::File(kitDir() + "/" + f).copyFileTo(juce::File(tmp.file(f)));
    // Present but unreadable, beside the ten files that are missing altogether; both kinds must be
    // passed over.
    writeText(tmp.file("Snare.wav"), "not audio");
    VXDrumSource source;
    source.setUsingSampledSound(juce::String(tmp.path().string()));
    const auto sounds = source.sounds();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].name, "Kick");
    EXPECT_EQ(sounds[1].name, "HH Closed");
}

// ---------------------------------------------------------------------------------------------
// Hostile kits: descriptions and samples a host might be handed. Each kit is a folder "kit" with
// a sample "good.wav" (and "sub/good.wav"); "outside.wav" lies beside the folder. Every kit loads
// or is refused within the bounds of a file read, and no sample outside the folder is ever read.

namespace hostilekit {

namespace fs = std::filesystem;

struct Kit
{
    vxtest::TempDir tmp;
    // Must stay declared below `tmp`: members are initialised in order of declaration, and this
    // one reads the path of the other.
    fs::path dir = tmp.path() / "kit";

    Kit()
    {
        fs::create_directories(dir / "sub");
        const std::vector<float> ramp(1000, 0.25f);
        writeWav((dir / "good.wav").string(), { ramp }, 44100.0);
        writeWav((dir / "sub" / "good.wav").string(), { ramp }, 44100.0);
        // A valid sample like the other two, so when a kit refuses it, the reason is its place and
        // not its content.
        writeWav((tmp.path() / "outside.wav").string(), { ramp }, 44100.0);
    }
    void description(const std::string& text) const { writeText((dir / "sounds.json").string(), text); }
};

std::string entry(const std::string& name, int note)
{
    // The name goes in without escaping, so it must not contain quotes or backslashes.
    return "{\"wavName\": \"" + name + "\", \"note\": " + std::to_string(note) + "}";
}

std::string kit(const std::vector<std::string>& entries)
{
    std::string s = "{\"wavs\": [";
    for (size_t i = 0; i < entries.size(); ++i)
        s += (i ? ", " : "") + entries[i];
    return s + "]}";
}

// A description whose good entry sits inside lists nested `depth` levels deep in all.
std::string nestedKit(int depth)
{
    // The object and its "wavs" list are two levels; the lists inside the list make up the rest.
    std::string inner = std::string(size_t(depth - 2), '[') + "0" + std::string(size_t(depth - 2), ']');
    // For a depth of 64 the inner list has 62 brackets, and the object and the "wavs" list bring
    // it to 64. A depth below 2 would turn negative and become a huge string length. Within the
    // limit the nested list is skipped as an element that is no object, and the good entry behind
    // it loads.
    return "{\"wavs\": [" + inner + ", " + entry("good.wav", 36) + "]}";
}

// A valid description of exactly `bytes` bytes: the good entry, then skipped entries for note 200.
std::string kitOfSize(size_t bytes)
{
    std::string s = "{\"wavs\": [" + entry("good.wav", 36);
    const std::string filler = ", " + entry("x.wav", 200);
    // The 2 reserves room for the closing "]}".
    while (s.size() + filler.size() + 2 <= bytes)
        s += filler;
    s += "]}";
    // The rest is filled with spaces in front of the closing "]}", where JSON allows them. `bytes`
    // must have room for the good entry and the brackets, or the result comes out longer than
    // asked.
    return s.size() < bytes ? s.insert(s.size() - 2, std::string(bytes - s.size(), ' ')) : s;
}

// `make` fills the folder when the test runs, and `sounds` is what a load must then give, in
// order; an empty list means nothing may load.
struct Case
{
    const char* what;
    std::function<void(Kit&)> make;
    std::vector<std::pair<std::string, int>> sounds; // name and note of each sound loaded
};

class HostileKit : public ::testing::TestWithParam<Case> {};

TEST_P(HostileKit, LoadsWithinBoundsAndNeverLeavesTheFolder)
{
    Kit k;
    GetParam().make(k);
    VXDrumSource source;
    // Only the load is measured; the files written by `make` above do not count towards its cost.
    const auto cost = vxtest::measureFileCost([&] { source.setUsingKitDescription(juce::String(k.dir.string())); });
    EXPECT_FILE_COST_BOUNDED(cost);
    std::vector<std::pair<std::string, int>> got;
    for (const auto& s : source.sounds())
        got.push_back({ s.name, s.note });
    EXPECT_EQ(got, GetParam().sounds);
}

// All entries ask for note 36, so only the first can give a sound.
const std::vector<std::string> kManyOnOneNote(10000, entry("good.wav", 36));

// The text in `what` becomes the test's name, so it must be unique and made of characters
// GoogleTest accepts there, without spaces.
INSTANTIATE_TEST_SUITE_P(KitDescription, HostileKit,
    ::testing::Values(
        Case { "OneSampleListedTenThousandTimes", [](Kit& k) { k.description(kit(kManyOnOneNote)); }, { { "good.wav", 36 } } },
        Case { "TenThousandEntriesOverEveryNote", [](Kit& k) {
                 std::vector<std::string> e;
                 // From the 129th entry on, each note is already taken, so 128 sounds are left of
                 // the ten thousand entries.
                 for (int i = 0; i < 10000; ++i)
                     e.push_back(entry("good.wav", i % 128));
                 k.description(kit(e));
             }, [] {
                 // Built by a lambda called on the spot, as the expected list has one pair for
                 // each of the 128 notes.
                 std::vector<std::pair<std::string, int>> all;
                 for (int n = 0; n < 128; ++n)
                     all.push_back({ "good.wav", n });
                 return all;
             }() },
        Case { "ANameGoingUpOutOfTheFolder", [](Kit& k) { k.description(kit({ entry("../outside.wav", 36) })); }, {} },
        Case { "ANameGoingDownAndBackUp", [](Kit& k) { k.description(kit({ entry("sub/../good.wav", 36) })); }, {} },
        Case { "AnAbsoluteName", [](Kit& k) {
                 // The second path points into the folder and is refused too, so an absolute name
                 // is not accepted even when its target would be.
                 k.description(kit({ entry((k.tmp.path() / "outside.wav").string(), 36), entry((k.dir / "good.wav").string(), 37) }));
             }, {} },
        Case { "ALinkLeadingOutOfTheFolder", [](Kit& k) {
                 // The name itself looks harmless; only following the link shows that the sample
                 // lies outside.
                 fs::create_symlink(k.tmp.path() / "outside.wav", k.dir / "link.wav");
                 k.description(kit({ entry("link.wav", 36) }));
             }, {} },
        Case { "ALinkedFolderLeadingOut", [](Kit& k) {
                 // Here the link is a folder in the middle of the path, so looking at the last
                 // part of the name alone would not reveal it.
                 fs::create_directory_symlink(k.tmp.path(), k.dir / "up");
                 k.description(kit({ entry("up/outside.wav", 36) }));
             }, {} },
        Case { "ALinkInsideTheFolder", [](Kit& k) {
                 // A relative link target is resolved from the link's own folder, so this one
                 // stays inside. The sound keeps the name of the link, and a plain subfolder is
                 // allowed as well.
                 fs::create_symlink("good.wav", k.dir / "alias.wav");
                 k.description(kit({ entry("alias.wav", 36), entry("sub/good.wav", 37) }));
             }, { { "alias.wav", 36 }, { "sub/good.wav", 37 } } },
        Case { "NestedToTheLimit", [](Kit& k) { k.description(nestedKit(64)); }, { { "good.wav", 36 } } },
        Case { "NestedOneLevelPastTheLimit", [](Kit& k) { k.description(nestedKit(65)); }, {} },
        Case { "ADescriptionOfBrackets", [](Kit& k) { k.description(std::string(vxdrum::kMaxKitDescriptionBytes, '[')); }, {} },
        Case { "ADescriptionAtItsSizeCap", [](Kit& k) { k.description(kitOfSize(vxdrum::kMaxKitDescriptionBytes)); },
            { { "good.wav", 36 } } },
        Case { "ADescriptionOneBytePastItsSizeCap",
            [](Kit& k) { k.description(kitOfSize(vxdrum::kMaxKitDescriptionBytes + 1)); }, {} },
        Case { "ASampleWhoseCueChunkClaims16MiB", [](Kit& k) {
                 // The large sizes exist only as claims in the headers. The 1000 samples are
                 // sound, so the file must load, but without a cost that follows the claim.
                 vxtest::WavBuilder().fmt(1, 1, 44100, 16).data16(1000).cue(0x7FFFFFFF, 2, 16u << 20).riffSize(0xFFFFFFF0)
                     .write((k.dir / "cue.wav").string());
                 k.description(kit({ entry("cue.wav", 36) }));
             }, { { "cue.wav", 36 } } },
        // Frames larger than the audio library's reader reads at a time once made it loop for ever.
        Case { "ASampleOfTwoThousandChannels", [](Kit& k) {
                 // One frame is 2000 channels of 4 bytes, so the 16000 bytes hold two frames. The
                 // good entry behind it shows that loading goes on.
                 vxtest::WavBuilder().fmt(1, 2000, 44100, 32).chunk("data", vxtest::WavBuilder::Bytes(16000, 1))
                     .write((k.dir / "wide.wav").string());
                 k.description(kit({ entry("wide.wav", 36), entry("good.wav", 37) }));
             }, { { "good.wav", 37 } } },
        Case { "ASampleHoldingANaN", [](Kit& k) {
                 std::vector<float> v(1000, 0.25f);
                 // One NaN among 1000 frames is enough to refuse the whole sample. Format 3, used
                 // below, is IEEE float, which can store such a value where integer samples
                 // cannot.
                 v[500] = std::nanf("");
                 vxtest::WavBuilder().fmt(3, 1, 44100, 32).dataFloat(v).write((k.dir / "nan.wav").string());
                 k.description(kit({ entry("nan.wav", 36), entry("good.wav", 37) }));
             }, { { "good.wav", 37 } } }),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace hostilekit
