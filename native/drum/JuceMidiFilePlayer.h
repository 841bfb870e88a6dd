#pragma once
// Plays a drum groove from a standard MIDI file in step with an audio output: the audio thread
// steps the clock once per output sample; the caller's thread loads grooves, starts and stops
// them and changes tempo, velocity and loop.
#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct GrooveEvent
{
    int64_t tick = 0;
    juce::MidiMessage message;
};

// A groove as the clock reads it: the file's tracks kept apart, in file order.
struct Groove
{
    std::vector<std::vector<GrooveEvent>> tracks;
    int ticksPerQuarterNote = 480;
    // The latest event time over all tracks; ticks 0 to lengthInTicks - 1 are played.
    int64_t lengthInTicks = 0;
};

// The groove of a MIDI file, or nothing when its time format is not in ticks per quarter note
// (SMPTE formats and 0 give no tick length that follows a tempo).
std::optional<Groove> grooveFromMidiFile(const juce::MidiFile& file);
// Reads a standard MIDI file; nothing when the data is not one or has no usable time format.
std::optional<Groove> readGroove(juce::InputStream& stream);
// A note velocity scaled by a percentage, halves rounded to even, within 0..127.
int scaleNoteVelocity(int velocity, int percent);

class JuceMidiFilePlayer
{
public:
    struct Callbacks
    {
        std::function<void(const uint8_t* data, int size)> onMidiEvent;
        std::function<void()> onAllNotesOff;
        std::function<void()> onFileLoaded;
        std::function<void()> onStopped;
    };

    // What the caller's side and tests see of the clock.
    struct State
    {
        bool loaded = false;
        bool playing = false;
        bool loop = false;
        int64_t currentTick = 0;
        int64_t lengthInTicks = 0;
        int ticksPerQuarterNote = 480;
        double samplesPerTick = 0.0;
        double bpm = 120.0;
        double sampleRate = 44100.0;
    };

    explicit JuceMidiFilePlayer(Callbacks callbacks);
    ~JuceMidiFilePlayer();
    JuceMidiFilePlayer(const JuceMidiFilePlayer&) = delete;
    JuceMidiFilePlayer& operator=(const JuceMidiFilePlayer&) = delete;

    // --- caller's thread ---
    // Takes a new groove, stopped at tick 0; it waits for the next play.
    void setMidiFileObject(const juce::MidiFile& file);
    void setGroove(Groove groove);
    // Stops, then loads the file named by the text before its first '?'. False when the file
    // cannot be read as a MIDI file with ticks per quarter note; the previous groove stays.
    bool loadFromPath(const juce::String& pathText);
    // A first stop pauses at the current tick, a second goes back to the beginning.
    void stop();
    // Resumes from the current tick; a groove with nothing to play never starts.
    void play();
    // New output rate: retimes, rewinds and starts a loaded groove. Ignored for rates <= 0.
    void prepare(double sampleRate);
    // Takes effect at once: the tick in progress starts counting again. Ignored for <= 0.
    void setBpm(double bpm);
    // 0..100 percent of the file's note velocities, applied to every note of this and each later
    // groove. False (and nothing changes) outside that range.
    bool setVelocity(int percent);
    int getVelocity() const;
    void setLoop(bool loop);
    State state() const;

    // --- audio thread ---
    // Steps the clock for numSamples samples; due events go into `midi` at the index of the
    // sample on which their tick falls.
    void renderBlock(int numSamples, juce::MidiBuffer& midi);

private:
    // Everything the audio thread reads; guarded by audioLock, which the caller's side holds
    // only for constant-time updates (a groove is built before and freed after).
    struct Clock
    {
        std::unique_ptr<Groove> groove;
        std::vector<size_t> trackPositions;
        bool loaded = false;
        bool playing = false;
        bool loop = false;
        int64_t currentTick = 0;
        double bpm = 120.0;
        double sampleRate = 44100.0;
        int ticksPerQuarterNote = 480;
        double samplesPerTick = 0.0;
        // Samples stepped and ticks played since the clock was last anchored (play, retiming):
        // tick k after the anchor falls due on the first sample with steps >= (k + 1) ticks.
        int64_t steps = 0;
        int64_t ticks = 0;
    };

    void stopLocked();
    void playLocked();
    void takeGrooveLocked(Groove groove);
    void retime(Clock& c);
    void rewind(Clock& c);
    void endOfPass(Clock& c);
    void playTick(Clock& c, int sampleIndex, juce::MidiBuffer& midi);

    const Callbacks callbacks;
    // Serialises the caller-side operations (several threads may call them).
    mutable std::mutex callerLock;
    mutable std::mutex audioLock;
    Clock clock;
    // Caller's side only: the untouched copy that velocity changes rescale from.
    std::unique_ptr<const Groove> reference;
    std::atomic<int> velocity { 100 };
};
