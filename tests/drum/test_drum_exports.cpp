// The nine drum exports on our null audio output: kit, groove and play reach the recorded blocks
// sample for sample as offline rendering makes them; calls before a kit and without an output;
// and a thread changing groove, tempo and velocity while the output renders.
#include "DrumTestSupport.h"
#include "NullAudioOutput.h"

#include "VXExceptionBarrier.h"
#include "VXLibTools.h"
#include "drum/VXDrumDevice.h"

#include <atomic>
#include <fstream>
#include <random>
#include <thread>

using namespace drumtest;

namespace {

constexpr int kBlock = 512;

// Runs the exports as a host would, against an output in manual mode. The library's state is
// global to the process, so it is reset on both sides of each test.
class DrumExports : public ::testing::Test
{
protected:
    void useOutput(NullOutputConfig config)
    {
        output = std::make_shared<NullOutput>(config);
        // The factory holds its own pointer to this output. Capturing the fixture instead would
        // make an older factory follow a later assignment to the member.
        auto out = output;
        vxdrum::setOutputFactoryForTesting([out] { return makeNullDeviceType(out); });
    }
    void SetUp() override
    {
        vxdrum::resetForTesting();
        useOutput({});
    }
    void TearDown() override
    {
        vxdrum::resetForTesting();
        vxdrum::setOutputFactoryForTesting({});
    }

    JuceMidiFilePlayer::State playerState()
    {
        // Stays a default state when there is no device, so a test of player values should first
        // know that a kit has been loaded.
        JuceMidiFilePlayer::State s;
        vxdrum::withDevice([&](VXDrumDevice* d) {
            if (d != nullptr)
                s = d->source().player().state();
        });
        return s;
    }
    size_t soundCount()
    {
        size_t n = 0;
        vxdrum::withDevice([&](VXDrumDevice* d) {
            if (d != nullptr)
                n = d->source().sounds().size();
        });
        return n;
    }

    std::shared_ptr<NullOutput> output;
};

// The same groove rendered offline with the same kit, block by block from its play.
std::vector<std::vector<float>> offline(const std::string& groove, double rate, int64_t samples, int velocity = 100, bool loop = true,
    int block = kBlock)
{
    // A source of its own, apart from the exports' device, serves as the reference. Its tempo is
    // never set, so a comparison holds only while the device plays at the default 120 bpm.
    VXDrumSource source;
    source.setUsingSampledSound(kitDir());
    source.player().setVelocity(velocity);
    EXPECT_TRUE(source.player().loadFromPath(juce::String(groove)));
    source.player().setLoop(loop);
    source.prepareToPlay(block, rate);
    return render(source, samples, block);
}

// `from` is the sample of the recording at which `want` begins. The indices are not checked, so
// `got` must hold at least that many samples more than `want`. ASSERT ends the helper at the first
// difference instead of reporting one failure for each sample after it.
void expectSame(const std::vector<std::vector<float>>& got, int64_t from, const std::vector<std::vector<float>>& want)
{
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < want[c].size(); ++i)
            ASSERT_EQ(got[c][size_t(from) + i], want[c][i]) << "channel " << c << " sample " << i;
}

} // namespace

TEST_F(DrumExports, BeforeAKitLoadNothingHappensAndNothingFails)
{
    EXPECT_FALSE(openMidiFilePath(groovePath("straight_eighths.mid").c_str()));
    EXPECT_FALSE(playDrum(true));
    EXPECT_FALSE(pauseDrum());
    EXPECT_FALSE(stopDrum());
    setBpm(90);
    setVelocity(40);
    // The 40 set above had no device to go to, so the default is reported.
    EXPECT_EQ(getVelocity(), 100);
    // The setters left nothing behind for the device made later.
    initWithWaveDicPath(kitDir().c_str());
    EXPECT_EQ(getVelocity(), 100);
    EXPECT_EQ(playerState().bpm, 120.0);
}

TEST_F(DrumExports, KitGrooveAndPlayReachTheOutputSampleForSample)
{
    for (double rate : { 44100.0, 48000.0 }) {
        SCOPED_TRACE(rate);
        vxdrum::resetForTesting();
        // Only rate and block size are given; the other two fields keep their defaults, a present
        // device and speed 8.
        useOutput({ rate, kBlock });
        initWithWaveDicPath(kitDir().c_str());
        ASSERT_TRUE(output->running());
        EXPECT_EQ(soundCount(), 13u);
        // Silence until a groove plays.
        ASSERT_TRUE(output->pull(4));
        // firstSound answers -1 when it finds nothing, and the threshold of zero lets even the
        // faintest sample count as sound.
        EXPECT_EQ(firstSound(output->recording()[0], 0, 0.0f), -1);

        ASSERT_TRUE(openMidiFilePath(groovePath("sixteenths.mid").c_str()));
        ASSERT_TRUE(playDrum(true));
        EXPECT_TRUE(playerState().playing);
        EXPECT_TRUE(playerState().loop);
        // Two passes of four seconds and a little of the third.
        const int blocks = int(9.0 * rate / kBlock);
        // At 44.1 kHz this is 775 blocks, or 396800 samples, just under nine seconds.
        ASSERT_TRUE(output->pull(blocks));
        const auto want = offline(groovePath("sixteenths.mid"), rate, int64_t(blocks) * kBlock);
        // The recording starts with the four silent blocks pulled before play, so the groove
        // begins at sample 2048.
        expectSame(output->recording(), 4 * kBlock, want);
    }
}

TEST_F(DrumExports, PlayRestartsFromTickZeroAndKeepsTheTempoAndVelocity)
{
    initWithWaveDicPathJson(kitDir().c_str());
    EXPECT_EQ(soundCount(), 13u);
    setBpm(100);
    setVelocity(50);
    EXPECT_EQ(getVelocity(), 50);
    ASSERT_TRUE(openMidiFilePath(groovePath("shuffle.mid").c_str()));
    ASSERT_TRUE(playDrum(false));
    // Moves the player well past tick 0, so that the later check for tick 0 shows a real restart.
    ASSERT_TRUE(output->pull(100));
    EXPECT_GT(playerState().currentTick, 0);

    // A new groove stops the old one and keeps 100 bpm and 50 %.
    ASSERT_TRUE(openMidiFilePath(groovePath("straight_eighths.mid").c_str()));
    EXPECT_FALSE(playerState().playing);
    // The stopped hits ring out over their release.
    ASSERT_TRUE(output->pull(20));
    // Twenty blocks are 10240 samples, about 0.23 s. Emptying the recording now makes its sample 0
    // the first one after play.
    output->clear();
    ASSERT_TRUE(playDrum(true));
    EXPECT_EQ(playerState().currentTick, 0);
    // One tick is 60 / 100 / 480 s, which at 44.1 kHz gives 55.125 samples.
    EXPECT_DOUBLE_EQ(playerState().samplesPerTick, 60.0 / 100.0 / 480.0 * 44100.0);
    ASSERT_TRUE(output->pull(200));
    // Copied before the second play, so the comparison at the end covers one uninterrupted run of
    // 200 blocks.
    const auto recorded = output->recording();
    // Play while playing starts again from tick 0.
    EXPECT_GT(playerState().currentTick, 0);
    ASSERT_TRUE(playDrum(true));
    EXPECT_EQ(playerState().currentTick, 0);
    EXPECT_TRUE(playerState().playing);

    // The reference takes the kit from its description, as the export above did, and is given the
    // same tempo and velocity.
    VXDrumSource source;
    source.setUsingKitDescription(juce::String(kitDir()));
    source.player().setBpm(100);
    source.player().setVelocity(50);
    ASSERT_TRUE(source.player().loadFromPath(juce::String(groovePath("straight_eighths.mid"))));
    source.prepareToPlay(kBlock, 44100.0);
    source.player().setLoop(true);
    expectSame(recorded, 0, render(source, 200 * kBlock, kBlock));
}

TEST_F(DrumExports, PauseKeepsTheGrooveAndStopDropsIt)
{
    initWithWaveDicPath(kitDir().c_str());
    ASSERT_TRUE(openMidiFilePath(groovePath("straight_eighths.mid").c_str()));
    ASSERT_TRUE(playDrum(true));
    ASSERT_TRUE(output->pull(50));

    EXPECT_TRUE(pauseDrum());
    EXPECT_FALSE(playerState().playing);
    // The length tells pause from stop: it stays 3840 ticks here and becomes 0 once the groove is
    // dropped.
    EXPECT_EQ(playerState().lengthInTicks, 3840);
    // Once the last hits have rung out, paused is silent.
    ASSERT_TRUE(output->pull(50));
    output->clear();
    ASSERT_TRUE(output->pull(20));
    EXPECT_EQ(firstSound(output->recording()[0], 0, 0.0f), -1);
    // Play after a pause starts the kept groove from its beginning.
    ASSERT_TRUE(playDrum(true));
    EXPECT_TRUE(playerState().playing);
    EXPECT_EQ(playerState().currentTick, 0);

    EXPECT_TRUE(stopDrum());
    EXPECT_EQ(playerState().lengthInTicks, 0);
    ASSERT_TRUE(output->pull(50));
    // Play after a stop is silent: nothing is left to play.
    EXPECT_TRUE(playDrum(true));
    // Play answered true with the output running, yet with no groove the player does not enter the
    // playing state.
    EXPECT_FALSE(playerState().playing);
    output->clear();
    // 400 blocks are 204800 samples, about 4.6 s, longer than one pass of the 3840 ticks at 120
    // bpm. A groove that was still there would be heard.
    ASSERT_TRUE(output->pull(400));
    EXPECT_EQ(firstSound(output->recording()[0], 0, 0.0f), -1);
}

TEST_F(DrumExports, ASecondKitLoadIsIgnoredWithItsDirectory)
{
    vxtest::TempDir tmp;
    juce::File(kitDir() + "/Kick.wav").copyFileTo(juce::File(tmp.file("Kick.wav")));
    // This kit has one sound, so if either later load got through, the count would be 1 instead of
    // 13.
    std::ofstream(tmp.file("sounds.json")) << R"({"wavs": [{"wavName": "Kick.wav", "note": 36}]})";
    initWithWaveDicPath(kitDir().c_str());
    initWithWaveDicPathJson(tmp.path().c_str());
    initWithWaveDicPath(tmp.path().c_str());
    EXPECT_EQ(soundCount(), 13u);
}

TEST_F(DrumExports, GrooveFilesTheReaderRefusesAnswerFalse)
{
    initWithWaveDicPath(kitDir().c_str());
    // A suffix after a question mark does not keep the file from opening.
    ASSERT_TRUE(openMidiFilePath((groovePath("straight_eighths.mid") + "?tempo=fast").c_str()));
    for (const auto& path : { fixturePath("smpte.mid"), fixturePath("empty.mid"), fixturePath("not_midi.mid"),
             fixturePath("missing.mid"), std::string() })
        EXPECT_FALSE(openMidiFilePath(path.c_str())) << path;
    // A null path is tried apart from the empty string in the list, since c_str() never gives
    // null.
    EXPECT_FALSE(openMidiFilePath(nullptr));
    // The groove before them is still there.
    EXPECT_EQ(playerState().lengthInTicks, 3840);
}

TEST_F(DrumExports, VelocityIsAPercentageFromZeroToOneHundred)
{
    initWithWaveDicPath(kitDir().c_str());
    EXPECT_EQ(getVelocity(), 100);
    setVelocity(0);
    EXPECT_EQ(getVelocity(), 0);
    setVelocity(100);
    EXPECT_EQ(getVelocity(), 100);
    setVelocity(64);
    // 64 lies away from both ends, so a setter that clamped to 0 or 100 instead of ignoring the
    // value would show. The last value is the smallest int, written as a difference because
    // 2147483648 does not fit an int.
    for (int bad : { 101, -1, 150, -2147483647 - 1 })
        setVelocity(bad);
    EXPECT_EQ(getVelocity(), 64);
    setBpm(0);
    setBpm(-30);
    EXPECT_EQ(playerState().bpm, 120.0);
}

TEST_F(DrumExports, AThrowingOutputStaysInsideTheLibrary)
{
    vxdrum::setOutputFactoryForTesting([]() -> std::unique_ptr<juce::AudioIODeviceType> { throw std::runtime_error("no audio"); });
    // The counter may already hold exceptions from earlier tests, so only its increase is
    // compared.
    const long caught = vxbarrier::caughtCount();
    initWithWaveDicPath(kitDir().c_str());
    EXPECT_EQ(vxbarrier::caughtCount(), caught + 1);
    // No device was made, and the next kit load is not blocked.
    EXPECT_FALSE(openMidiFilePath(groovePath("shuffle.mid").c_str()));
    useOutput({});
    initWithWaveDicPath(kitDir().c_str());
    EXPECT_TRUE(openMidiFilePath(groovePath("shuffle.mid").c_str()));
    EXPECT_TRUE(playDrum(true));
}

TEST_F(DrumExports, WithoutAnOutputPlayAnswersFalseAndChangesNothing)
{
    useOutput({ 44100.0, kBlock, false });
    initWithWaveDicPath(kitDir().c_str());
    EXPECT_EQ(soundCount(), 13u);
    EXPECT_FALSE(output->running());
    ASSERT_TRUE(openMidiFilePath(groovePath("straight_eighths.mid").c_str()));
    // A refused play must not leave its loop flag or a new sample rate behind, so the state is
    // taken before and after.
    const auto before = playerState();
    EXPECT_FALSE(playDrum(true));
    const auto after = playerState();
    EXPECT_FALSE(after.playing);
    EXPECT_EQ(after.loop, before.loop);
    EXPECT_EQ(after.sampleRate, before.sampleRate);
    EXPECT_EQ(after.samplesPerTick, before.samplesPerTick);
    EXPECT_TRUE(pauseDrum());
    EXPECT_TRUE(stopDrum());
    // The device exists even without an output, so a tempo still reaches its player.
    setBpm(140);
    EXPECT_EQ(playerState().bpm, 140.0);
}

TEST_F(DrumExports, AThreadChangingEverythingWhileTheOutputRendersLeavesAWorkingPlayer)
{
    // Blocks of 256 at 50 times real time come about 0.12 ms apart, which gives the calls many
    // chances to meet a render.
    useOutput({ 44100.0, 256, true, 50.0 });
    initWithWaveDicPath(kitDir().c_str());
    ASSERT_TRUE(openMidiFilePath(groovePath("sixteenths.mid").c_str()));
    ASSERT_TRUE(playDrum(true));
    // Nobody hands out blocks while the threads run, so in manual mode the output would stand
    // still.
    output->setFreeRunning(true);

    const std::string files[] = { groovePath("straight_eighths.mid"), groovePath("shuffle.mid"), groovePath("sixteenths.mid"),
        fixturePath("two_tracks_same_tick.mid"), fixturePath("smpte.mid"), fixturePath("not_midi.mid") };
    std::atomic<bool> done { false };
    std::thread hammer([&] {
        // The fixed seed repeats the sequence of calls from run to run; how they interleave with
        // the other threads still varies.
        std::mt19937 rng(25);
        for (int i = 0; i < 3000; ++i) {
            switch (rng() % 6) {
            // Gives -20 to 379, so some tempos are zero or negative. The velocities below run from
            // -10 to 119 and pass both ends of their range as well.
            case 0: setBpm(int32_t(rng() % 400) - 20); break;
            case 1: setVelocity(int32_t(rng() % 130) - 10); break;
            // Two of the six files are ones the reader refuses, so failed loads are mixed with
            // good ones.
            case 2: openMidiFilePath(files[rng() % std::size(files)].c_str()); break;
            case 3: stopDrum(); break;
            case 4: pauseDrum(); break;
            default: playDrum(rng() % 2 == 0); break;
            }
            if (i % 64 == 0)
                std::this_thread::yield();
        }
        done = true;
    });
    // The caller's other thread reads and plays meanwhile.
    int reads = 0;
    while (!done) {
        EXPECT_GE(getVelocity(), 0);
        EXPECT_LE(getVelocity(), 100);
        if (++reads % 50 == 0)
            playDrum(true);
        std::this_thread::yield();
    }
    hammer.join();
    const auto rendered = output->recordedSamples();
    // Ten more blocks after both callers are finished show that the render thread is not stuck.
    EXPECT_TRUE(output->waitForRecorded(rendered + 10 * 256));

    // Afterwards it plays a groove as if nothing had happened.
    output->setFreeRunning(false);
    ASSERT_TRUE(output->pull(1));
    // The hammering leaves an arbitrary tempo and velocity; these are the values the offline
    // reference uses.
    setBpm(120);
    setVelocity(100);
    ASSERT_TRUE(openMidiFilePath(groovePath("straight_eighths.mid").c_str()));
    // Let the last sounds of the hammering ring out.
    ASSERT_TRUE(output->pull(200));
    output->clear();
    ASSERT_TRUE(playDrum(false));
    // 800 blocks of 256 last about 4.6 s, longer than the groove, so its end without a loop is
    // compared too.
    ASSERT_TRUE(output->pull(800));
    const auto want = offline(groovePath("straight_eighths.mid"), 44100.0, 800 * 256, 100, false, 256);
    expectSame(output->recording(), 0, want);
}
