// The groove player's clock, offline: events on their samples at any rate and tempo, track
// order, ends of passes, stop/pause/play, velocity and tempo changes, and the files it refuses.
#include "DrumTestSupport.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using namespace drumtest;

namespace {

// Shared by shuffle.mid and sixteenths.mid as well as straight_eighths.mid: the tests multiply it
// by a pass number to get a tick counted from play, so a groove of another length needs its own
// constant.
constexpr int kPassTicks = 3840; // two bars at 480 ticks per quarter note

// Length of one tick in samples, usually not whole: 60 / 120 / 480 * 44100 = 45.9375, while 48000
// gives exactly 50.
double tickLength(double rate, double bpm = 120.0, int tpq = 480)
{
    return 60.0 / bpm / tpq * rate;
}

// The sample on which the k-th tick after play falls due: the first sample by which k + 1 tick
// lengths have passed.
int64_t dueSample(int64_t k, double length)
{
    // One multiplication from the start of play, so no rounding error builds up over the ticks. At
    // 45.9375 samples per tick, tick 0 gives ceil(45.9375) - 1 = 45, and at 50 it gives 49. The
    // result is a zero-based sample index, so used as a number of samples to step it stops just
    // before tick k; adding 1 takes tick k in.
    return int64_t(std::ceil(double(k + 1) * length)) - 1;
}

// Note-ons of a MIDI file as (tick, note, velocity), in the order the clock hands them out.
struct Hit
{
    int64_t tick;
    int note;
    int velocity;
};

// Each bar gives 8 hats, 2 kicks and 2 snares, so the list has 24 hits, 12 per bar. The tests use
// that size to tell one pass from the next.
std::vector<Hit> straightEighths()
{
    // Pinned here, not read back: hats every eighth (96 on the beat, 72 off it), kicks on 1 and
    // 3 (110), snares on 2 and 4 (100); within a tick the file has the kick before the hat.
    std::vector<Hit> out;
    for (int bar = 0; bar < 2; ++bar)
        for (int i = 0; i < 8; ++i) {
            // A bar is 4 * 480 = 1920 ticks and an eighth is 240, so i = 3 in the second bar is
            // tick 2640.
            const int64_t t = bar * 1920 + i * 240;
            if (i == 0 || i == 4)
                out.push_back({ t, 36, 110 });
            if (i == 2 || i == 6)
                out.push_back({ t, 38, 100 });
            out.push_back({ t, 42, i % 2 == 0 ? 96 : 72 });
        }
    return out;
}

// Expected hits read straight from the file through JUCE, without going through the player, for
// grooves whose notes are not pinned in this file.
std::vector<Hit> hitsOfFile(const std::string& path)
{
    juce::MidiFile f;
    juce::FileInputStream in { juce::File(path) };
    // With false, JUCE adds no note-offs of its own and the tracks hold just the file's events.
    EXPECT_TRUE(f.readFrom(in, false));
    std::vector<Hit> out;
    for (int t = 0; t < f.getNumTracks(); ++t)
        for (const auto* e : *f.getTrack(t))
            if (e->message.isNoteOn())
                out.push_back({ int64_t(e->message.getTimeStamp()), e->message.getNoteNumber(), e->message.getVelocity() });
    // The sort has to be stable: hits on one tick keep the order in which they were collected,
    // track by track and in file order within a track, which is the order the clock is expected to
    // use.
    std::stable_sort(out.begin(), out.end(), [](const Hit& a, const Hit& b) { return a.tick < b.tick; });
    return out;
}

// Loads a groove and starts it at `rate`; false when the file does not load.
bool start(JuceMidiFilePlayer& p, const std::string& path, double rate, bool loop = false)
{
    // A failed load returns before prepare, so the groove the player held before is not started by
    // accident.
    if (!p.loadFromPath(juce::String::fromUTF8(path.c_str())))
        return false;
    p.setLoop(loop);
    // Prepare both sets the sample rate and starts playback from tick 0. It comes after the load
    // because a load stops the player.
    p.prepare(rate);
    return true;
}

// Runs a test once per sample rate. The two rates differ in kind: at 120 bpm 44100 Hz has a
// fractional tick length, 48000 Hz a whole one.
class GrooveAtRate : public ::testing::TestWithParam<double>
{
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Rates, GrooveAtRate, ::testing::Values(44100.0, 48000.0));

// ---------------------------------------------------------------------------------------------
// Timing

TEST_P(GrooveAtRate, EveryNoteOfTwoLoopedPassesFallsDueOnItsSample)
{
    const double rate = GetParam();
    const double len = tickLength(rate);
    CountingPlayer c;
    ASSERT_TRUE(start(c.player, groovePath("straight_eighths.mid"), rate, true));
    // Stops just before the first tick of a third pass, so exactly two passes are collected. At
    // 48000 Hz that is 7681 * 50 - 1 = 384049 samples.
    const auto due = noteOns(step(c.player, dueSample(2 * kPassTicks, len), 333));

    const auto hits = straightEighths();
    ASSERT_EQ(due.size(), 2 * hits.size());
    for (size_t i = 0; i < due.size(); ++i) {
        const auto& h = hits[i % hits.size()];
        // Ticks are counted from play, not from the start of the pass: event 24 is tick 0 of the
        // second pass, so k = 3840 and at 48000 Hz it is due on sample 3841 * 50 - 1 = 192049.
        const int64_t k = int64_t(i / hits.size()) * kPassTicks + h.tick;
        SCOPED_TRACE(testing::Message() << "event " << i << " tick " << h.tick);
        EXPECT_EQ(due[i].note(), h.note);
        EXPECT_EQ(due[i].velocity(), h.velocity);
        EXPECT_EQ(due[i].sample, dueSample(k, len));
        // The distance is 1.0 itself whenever the tick ends on a whole sample, as at 48000 Hz (49
        // against 50), so the bound has to include 1.
        EXPECT_LE(std::fabs(double(due[i].sample) - double(k + 1) * len), 1.0);
    }
}

TEST_P(GrooveAtRate, OurGroovesKeepTheirTempoWithinOneSample)
{
    const double rate = GetParam();
    for (const char* name : { "straight_eighths.mid", "shuffle.mid", "sixteenths.mid" })
        for (double bpm : { 120.0, 97.0, 133.0, 200.0 }) {
            SCOPED_TRACE(testing::Message() << name << " at " << bpm << " bpm");
            const double len = tickLength(rate, bpm);
            CountingPlayer c;
            // Set before the load and the prepare, so the test also relies on the tempo outliving
            // both.
            c.player.setBpm(bpm);
            ASSERT_TRUE(start(c.player, groovePath(name), rate, true));
            // Three passes: an error that grows with time would show at the end.
            const auto due = noteOns(step(c.player, dueSample(3 * kPassTicks, len), 512));
            const auto hits = hitsOfFile(groovePath(name));
            ASSERT_EQ(due.size(), 3 * hits.size());
            for (size_t i = 0; i < due.size(); ++i) {
                // The same bound of one sample holds for every event, however late. The 97 bpm
                // case at 44100 Hz has ticks of about 56.83 samples, where rounding each tick
                // separately would soon drift past it.
                const int64_t k = int64_t(i / hits.size()) * kPassTicks + hits[i % hits.size()].tick;
                EXPECT_EQ(due[i].note(), hits[i % hits.size()].note);
                EXPECT_LE(std::fabs(double(due[i].sample) - double(k + 1) * len), 1.0) << "event " << i;
            }
        }
}

TEST(GrooveClock, TwoBarsAt120BpmLastExactlyFourSeconds)
{
    // With whole samples per tick (45 instead of 45.9375) the pass would end at sample 172800,
    // 122.5 bpm.
    CountingPlayer c;
    ASSERT_TRUE(start(c.player, groovePath("straight_eighths.mid"), 44100.0));
    EXPECT_DOUBLE_EQ(c.player.state().samplesPerTick, 45.9375);
    // Cleared after the start so that the count covers playback alone.
    c.allNotesOff = 0;
    // The last tick of the pass, 3839, is due on sample 3840 * 45.9375 - 1 = 176399. Stepping
    // 176399 samples covers indices 0 to 176398, so the pass is still running, and the single step
    // below ends it.
    step(c.player, 176399);
    EXPECT_EQ(c.allNotesOff, 0);
    EXPECT_TRUE(c.player.state().playing);
    step(c.player, 1);
    EXPECT_EQ(c.allNotesOff, 1);
    EXPECT_FALSE(c.player.state().playing);
}

TEST(GrooveClock, EventsGoTrackByTrackInFileOrderAndNeverAtTheLatestTime)
{
    CountingPlayer c;
    ASSERT_TRUE(c.player.loadFromPath(fixturePath("two_tracks_same_tick.mid")));
    // The length is the time of the latest event, 960. The pass ends on tick 959, so that event
    // itself is not played.
    EXPECT_EQ(c.player.state().lengthInTicks, 960);
    c.player.prepare(44100.0);
    const double len = tickLength(44100.0);
    // Runs well past tick 960, so a note-on played late or on a second pass would show up in the
    // list.
    const auto due = noteOns(step(c.player, dueSample(2000, len)));
    // Tick 0: track 0's 42 then 36 (file order, not note order), then track 1's 38.
    std::vector<std::pair<int, int64_t>> got;
    for (const auto& d : due)
        got.push_back({ d.note(), d.sample });
    const std::vector<std::pair<int, int64_t>> want = {
        { 42, dueSample(0, len) }, { 36, dueSample(0, len) }, { 38, dueSample(0, len) },
        { 42, dueSample(240, len) }, { 38, dueSample(480, len) },
    };
    EXPECT_EQ(got, want);
    // The note-on of 46 at tick 960 never fell due; all notes went off on the tick before.
    EXPECT_FALSE(c.player.state().playing);
    // After a pass that does not loop the position rests at the length, not back at 0.
    EXPECT_EQ(c.player.state().currentTick, 960);
}

TEST(GrooveClock, AtMostOneTickPerSample)
{
    CountingPlayer c;
    c.player.setBpm(1e9);
    ASSERT_TRUE(start(c.player, fixturePath("two_tracks_same_tick.mid"), 44100.0));
    // The formula would give a tiny fraction of a sample at this tempo; the player holds the tick
    // length at 1.0 instead. Tick k then falls on sample k, which is why ticks 240 and 480 are
    // expected on samples 240 and 480.
    EXPECT_EQ(c.player.state().samplesPerTick, 1.0);
    const auto due = noteOns(step(c.player, 1000));
    ASSERT_EQ(due.size(), 5u);
    EXPECT_EQ(due[3].sample, 240);
    EXPECT_EQ(due[4].sample, 480);
}

// ---------------------------------------------------------------------------------------------
// Ends of a pass

TEST_P(GrooveAtRate, LoopStartsTickZeroOneTickAfterTheEndAndEndsEveryPass)
{
    const double rate = GetParam();
    const double len = tickLength(rate);
    struct Case
    {
        bool loop;
        int passesHeard;
        int ends;
        bool playingAfter;
    };
    // Both cases run for the same number of samples, up to just before tick 11520 from play.
    // Without looping one pass sounds and the rest is silence; with looping three passes sound and
    // all three of their ends fall inside the run.
    for (const Case& k : { Case { false, 1, 1, false }, Case { true, 3, 3, true } }) {
        SCOPED_TRACE(k.loop ? "loop" : "once");
        CountingPlayer c;
        ASSERT_TRUE(start(c.player, groovePath("straight_eighths.mid"), rate, k.loop));
        c.allNotesOff = c.stopped = 0;
        // Up to just before the fourth pass's first tick.
        const auto due = noteOns(step(c.player, dueSample(3 * kPassTicks, len)));
        EXPECT_EQ(due.size(), size_t(k.passesHeard) * straightEighths().size());
        // Notes go off and a stop is reported at the end of every pass, also when the groove loops
        // and playback goes on.
        EXPECT_EQ(c.allNotesOff, k.ends);
        EXPECT_EQ(c.stopped, k.ends);
        EXPECT_EQ(c.player.state().playing, k.playingAfter);
        if (!k.loop) {
            EXPECT_EQ(c.player.state().currentTick, kPassTicks);
        } else {
            // The second pass's tick 0 is tick 3840 counted from play: one tick after the end.
            ASSERT_GT(due.size(), straightEighths().size());
            EXPECT_EQ(due[straightEighths().size()].sample, dueSample(kPassTicks, len));
        }
    }
}

TEST(GrooveClock, AnEmptyGrooveNeverStarts)
{
    vxtest::TempDir tmp;
    const auto noTracks = writeMidi(tmp, "none.mid", makeMidi({}));
    // Both events are at tick 0, so the latest time, and with it the length, is 0.
    const auto onlyTickZero = writeMidi(tmp, "zero.mid", makeMidi({ { on(0, 36, 100), off(0, 36) } }));
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        CountingPlayer c;
        // A playable groove is loaded first, so the test would notice any of its notes or its
        // length surviving the replacement.
        ASSERT_TRUE(c.player.loadFromPath(groovePath("straight_eighths.mid")));
        if (variant == 0)
            c.player.setMidiFileObject(juce::MidiFile()); // what dropping a groove hands over
        else
            ASSERT_TRUE(c.player.loadFromPath(variant == 1 ? noTracks : onlyTickZero));
        c.player.setLoop(true);
        c.allNotesOff = c.stopped = 0;
        c.player.prepare(44100.0);
        // An empty groove counts as loaded and still cannot be started: loaded and playing are
        // separate states.
        EXPECT_TRUE(c.player.state().loaded);
        EXPECT_FALSE(c.player.state().playing);
        step(c.player, 20000);
        EXPECT_EQ(c.allNotesOff, 0);
        // The note at tick 0 of zero.mid is not played either, since a pass of length 0 has no
        // tick before its end.
        EXPECT_EQ(c.midiEvents, 0);
        EXPECT_EQ(c.stopped, 1); // the refused start, once
    }
}

// ---------------------------------------------------------------------------------------------
// Stop, pause and play

TEST_P(GrooveAtRate, StopPausesASecondStopRewindsAndPrepareStartsFromTheBeginning)
{
    const double rate = GetParam();
    const double len = tickLength(rate);
    CountingPlayer c;
    ASSERT_TRUE(start(c.player, groovePath("straight_eighths.mid"), rate));
    // Into tick 500 (after the hat of 480, before the one of 720).
    step(c.player, dueSample(500, len) + 1);
    // The extra sample took in tick 500, and the position names the next tick to come: 501.
    ASSERT_EQ(c.player.state().currentTick, 501);

    c.player.stop();
    EXPECT_FALSE(c.player.state().playing);
    EXPECT_EQ(c.player.state().currentTick, 501);
    EXPECT_TRUE(step(c.player, 50000).empty());

    // Play resumes at the tick in progress: the hat of tick 720 is tick 219 after resuming.
    c.player.play();
    // Resuming makes tick 501 the new tick 0, and 720 - 501 = 219. That tick gets its full length
    // again: at 44100 Hz the 0.3125 samples already spent in it are dropped, so the hat is due on
    // sample 10106 and not 10105.
    auto due = noteOns(step(c.player, dueSample(220, len)));
    ASSERT_FALSE(due.empty());
    EXPECT_EQ(due[0].note(), 42);
    EXPECT_EQ(due[0].sample, dueSample(219, len));

    c.player.stop();
    // The first stop pauses and keeps the position; the second finds the player already paused and
    // rewinds it.
    c.player.stop();
    EXPECT_EQ(c.player.state().currentTick, 0);

    // One more stop on the rewound player must leave it startable: prepare plays tick 0 again,
    // where the kick and the hat share a sample.
    c.player.stop();
    c.player.prepare(rate);
    due = noteOns(step(c.player, dueSample(0, len) + 1));
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].note(), 36);
    EXPECT_EQ(due[0].sample, dueSample(0, len));
}

TEST(GrooveClock, ALoadStopsTheGrooveAndTheNewOneWaitsForPlay)
{
    CountingPlayer c;
    ASSERT_TRUE(start(c.player, groovePath("straight_eighths.mid"), 44100.0));
    step(c.player, 30000);
    c.loaded = 0;
    ASSERT_TRUE(c.player.loadFromPath(fixturePath("two_tracks_same_tick.mid")));
    EXPECT_EQ(c.loaded, 1);
    EXPECT_FALSE(c.player.state().playing);
    EXPECT_EQ(c.player.state().currentTick, 0);
    // The new groove lasts 960 * 45.9375 = 44100 samples, so 100000 would be enough to hear all of
    // it had it started.
    EXPECT_TRUE(step(c.player, 100000).empty());
    c.player.prepare(44100.0);
    const auto due = noteOns(step(c.player, 100));
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(due[0].note(), 42);
}

TEST(GrooveClock, WithoutAGrooveStartAndStopOnlyReportStopped)
{
    CountingPlayer c;
    c.player.play();
    c.player.prepare(44100.0);
    c.player.stop();
    // One report from each of the three calls, whether or not anything was playing.
    EXPECT_EQ(c.stopped, 3);
    EXPECT_FALSE(c.player.state().loaded);
    EXPECT_FALSE(c.player.state().playing);
    EXPECT_TRUE(step(c.player, 10000).empty());
}

// ---------------------------------------------------------------------------------------------
// Velocity

TEST(GrooveVelocity, ScalesExactlyWithHalvesToEven)
{
    struct Case
    {
        int velocity, percent, expected;
    };
    // Halves go to the even neighbour: 1 at 50 % is 0.5 and gives 0, 3 is 1.5 and gives 2, 5 is
    // 2.5 and gives 2. Other results go to the nearest: 127 at 99 % is 125.73 and gives 126, 90 at
    // 33 % is 29.7 and gives 30.
    const Case cases[] = {
        { 100, 50, 50 }, { 110, 50, 55 }, { 96, 50, 48 }, { 72, 50, 36 }, { 1, 50, 0 }, { 3, 50, 2 },
        { 5, 50, 2 }, { 101, 50, 50 }, { 103, 50, 52 }, { 127, 100, 127 }, { 127, 0, 0 }, { 0, 100, 0 },
        { 127, 99, 126 }, { 50, 1, 0 }, { 64, 75, 48 }, { 90, 33, 30 },
    };
    for (const auto& k : cases)
        EXPECT_EQ(scaleNoteVelocity(k.velocity, k.percent), k.expected) << k.velocity << " at " << k.percent << " %";
}

TEST_P(GrooveAtRate, AChangeMidPassReachesEveryNoteAlsoAcrossTheLoop)
{
    const double rate = GetParam();
    const double len = tickLength(rate);
    CountingPlayer c;
    ASSERT_TRUE(start(c.player, groovePath("straight_eighths.mid"), rate, true));
    // Stops just before tick 1920, so the first bar's 12 hits are heard at full velocity and the
    // remaining 36 of the two passes come after the change.
    const int64_t half = dueSample(1920, len);
    auto before = noteOns(step(c.player, half));
    ASSERT_TRUE(c.player.setVelocity(50));
    EXPECT_EQ(c.player.getVelocity(), 50);
    // The last argument is the number of the first sample, so numbering carries on from the first
    // step. The lengths of the two steps add up to two whole passes.
    auto after = noteOns(step(c.player, dueSample(2 * kPassTicks, len) - half, 512, half));

    const auto hits = straightEighths();
    ASSERT_EQ(before.size() + after.size(), 2 * hits.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].velocity(), hits[i].velocity) << i;
    for (size_t i = 0; i < after.size(); ++i) {
        // Continues the pattern where the first step left it: with 12 hits before, i = 0 is hit
        // 12, the second bar's first kick, and 110 becomes 55.
        const auto& h = hits[(before.size() + i) % hits.size()];
        EXPECT_EQ(after[i].velocity(), scaleNoteVelocity(h.velocity, 50)) << i;
    }
    // The second pass's first half, played before the change in the first pass, is scaled too.
    EXPECT_EQ(after[after.size() - hits.size()].velocity(), 55);
}

TEST(GrooveVelocity, RescalesFromTheUntouchedFileAndReachesANewGroove)
{
    CountingPlayer c;
    EXPECT_EQ(c.player.getVelocity(), 100);
    // Set before any groove: the groove loaded later gets it.
    ASSERT_TRUE(c.player.setVelocity(50));
    ASSERT_TRUE(start(c.player, groovePath("straight_eighths.mid"), 44100.0));
    auto due = noteOns(step(c.player, 100));
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].velocity(), 55);
    EXPECT_EQ(due[1].velocity(), 48);

    // 80 % of the file's 110, not of the 55 now playing.
    ASSERT_TRUE(c.player.setVelocity(80));
    // Starts again from tick 0 to hear the kick of 110 at the new percentage: 88, where scaling
    // the already halved 55 would give 44.
    c.player.prepare(44100.0);
    due = noteOns(step(c.player, 100));
    EXPECT_EQ(due[0].velocity(), 88);

    // 100 is accepted and gives the file's velocities back; outside 0..100 nothing changes.
    ASSERT_TRUE(c.player.setVelocity(100));
    // A refused value returns false and leaves the percentage in force, which the checks below
    // confirm both in the getter and in what is played.
    for (int bad : { 101, -1, 1000, std::numeric_limits<int>::min() })
        EXPECT_FALSE(c.player.setVelocity(bad)) << bad;
    EXPECT_EQ(c.player.getVelocity(), 100);
    c.player.prepare(44100.0);
    due = noteOns(step(c.player, 100));
    EXPECT_EQ(due[0].velocity(), 110);
}

TEST(GrooveVelocity, ZeroTurnsEveryNoteOnIntoANoteOff)
{
    CountingPlayer c;
    ASSERT_TRUE(c.player.loadFromPath(groovePath("straight_eighths.mid")));
    ASSERT_TRUE(c.player.setVelocity(0));
    c.player.prepare(44100.0);
    // 176400 samples is one whole pass at 44100 Hz and 120 bpm, so every hit of the file is
    // checked.
    const auto due = noteOns(step(c.player, 176400));
    ASSERT_EQ(due.size(), straightEighths().size());
    for (const auto& d : due) {
        EXPECT_EQ(d.velocity(), 0);
        // The messages keep their note-on form with velocity 0, which MIDI defines as a note-off
        // and JUCE reports as one.
        EXPECT_TRUE(juce::MidiMessage(d.bytes.data(), int(d.bytes.size())).isNoteOff());
    }
}

// ---------------------------------------------------------------------------------------------
// Tempo

TEST_P(GrooveAtRate, ATempoChangeMidTickRestartsThatTick)
{
    const double rate = GetParam();
    CountingPlayer c;
    ASSERT_TRUE(start(c.player, groovePath("straight_eighths.mid"), rate));
    // 20 samples is less than one tick at either rate (45.9375 or 50), so the change comes in the
    // middle of tick 0, before anything is due.
    EXPECT_TRUE(step(c.player, 20).empty());
    c.player.setBpm(240.0);
    const double len = tickLength(rate, 240.0);
    EXPECT_DOUBLE_EQ(c.player.state().samplesPerTick, len);
    const auto due = noteOns(step(c.player, dueSample(240, len) + 1, 512, 20));
    ASSERT_EQ(due.size(), 3u);
    // Tick 0 gets a full new tick from the moment of the change. At 48000 Hz the new length is 25,
    // so the kick is due on sample 20 + 24 = 44; counting the 20 samples already passed would put
    // it on 24.
    EXPECT_EQ(due[0].sample, 20 + dueSample(0, len));
    EXPECT_EQ(due[2].sample, 20 + dueSample(240, len));
}

TEST(GrooveTempo, TemposAtOrBelowZeroAreIgnoredAndTheTempoSurvivesANewGroove)
{
    CountingPlayer c;
    c.player.setBpm(90.0);
    // NaN and infinity need refusing too: NaN compares false with everything, and an infinite
    // tempo would make the tick length 0.
    for (double bad : { 0.0, -120.0, std::nan(""), std::numeric_limits<double>::infinity() })
        c.player.setBpm(bad);
    EXPECT_EQ(c.player.state().bpm, 90.0);
    ASSERT_TRUE(start(c.player, groovePath("shuffle.mid"), 48000.0));
    EXPECT_DOUBLE_EQ(c.player.state().samplesPerTick, tickLength(48000.0, 90.0));
    const auto due = noteOns(step(c.player, 2000));
    ASSERT_FALSE(due.empty());
    // At 90 bpm and 48000 Hz a tick is about 66.67 samples, so tick 0 is due on sample 66.
    EXPECT_EQ(due[0].sample, dueSample(0, tickLength(48000.0, 90.0)));
}

// ---------------------------------------------------------------------------------------------
// Files

TEST(GrooveFiles, UnreadableFilesAreRefusedAndThePreviousGrooveStaysStopped)
{
    vxtest::TempDir tmp;
    const auto zeroFormat = writeMidi(tmp, "zero_format.mid", makeMidi({ { on(0, 36, 100), marker(480) } }, 0));
    // Besides files with unusable contents, the list has a path where no file exists and a folder.
    const std::string cases[] = {
        fixturePath("smpte.mid"), fixturePath("empty.mid"), fixturePath("not_midi.mid"), zeroFormat,
        tmp.file("missing.mid"), tmp.path().string(), "",
    };
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        CountingPlayer c;
        ASSERT_TRUE(start(c.player, groovePath("straight_eighths.mid"), 44100.0));
        // Brings the groove into mid-play, so that the stop caused by the failed load can be seen.
        step(c.player, 30000);
        EXPECT_FALSE(c.player.loadFromPath(juce::String::fromUTF8(path.c_str())));
        // Stopped whatever the outcome, with the previous groove.
        const auto s = c.player.state();
        EXPECT_FALSE(s.playing);
        EXPECT_EQ(s.lengthInTicks, kPassTicks);
        EXPECT_EQ(s.ticksPerQuarterNote, 480);
        c.player.prepare(44100.0);
        // The previous groove is still whole and playable: a fresh start gives its kick and hat of
        // tick 0.
        EXPECT_EQ(noteOns(step(c.player, 100)).size(), 2u);
    }
}

TEST(GrooveFiles, TextFromTheFirstQuestionMarkIsDropped)
{
    CountingPlayer c;
    // The cut is at the first question mark, not the last, so both parts after it go and the plain
    // path is left.
    EXPECT_TRUE(c.player.loadFromPath(juce::String(fixturePath("two_tracks_same_tick.mid")) + "?x=1?y=2"));
    EXPECT_EQ(c.player.state().lengthInTicks, 960);
    // With the question mark in front the whole path is cut away and there is nothing to load.
    EXPECT_FALSE(c.player.loadFromPath("?" + juce::String(fixturePath("two_tracks_same_tick.mid"))));
}

TEST(GrooveFiles, ARelativePathIsTakenFromTheWorkingFolder)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE(juce::File(sourceDir()).setAsCurrentWorkingDirectory());
    CountingPlayer c;
    const bool loaded = c.player.loadFromPath("assets/drum/grooves/shuffle.mid");
    // The working folder belongs to the whole process, so it is put back before the result is
    // checked and later tests do not run in the wrong one.
    cwd.setAsCurrentWorkingDirectory();
    EXPECT_TRUE(loaded);
}
