/*
 * Turns a MIDI file into tracks of tick-stamped events and plays them by counting output samples.
 * Loading keeps an unscaled reference and hands the clock a copy with scaled velocities.
 * Caller-side changes are serialised by callerLock, and clock updates also take audioLock, in that
 * order. The audio thread takes audioLock alone for a whole block, advancing tick by tick and
 * sending due events to the buffer and the callback. Callbacks run with one of these locks held,
 * so they must not call back into a method that takes the same one.
 */
#include "JuceMidiFilePlayer.h"

#include "DrumFiles.h"

#include <algorithm>
#include <cmath>

namespace {

bool isNoteOnOrOff(const juce::MidiMessage& m)
{
    // scaledCopy reads the third byte only after this check, so shorter messages pass through
    // unscaled.
    if (m.getRawDataSize() < 3)
        return false;
    // The mask drops the channel: 0x99 becomes 0x90, a note-on.
    const auto status = m.getRawData()[0] & 0xF0;
    return status == 0x80 || status == 0x90;
}

// The file's note velocities times the percentage; everything else as read.
std::unique_ptr<Groove> scaledCopy(const Groove& reference, int percent)
{
    auto out = std::make_unique<Groove>(reference);
    if (percent == 100)
        return out;
    for (auto& track : out->tracks)
        for (auto& e : track)
            if (isNoteOnOrOff(e.message)) {
                const auto* raw = e.message.getRawData();
                // The message is rebuilt with its own time stamp. A note-on scaled to 0 is a
                // note-off by MIDI convention.
                e.message = juce::MidiMessage(raw[0], raw[1], scaleNoteVelocity(raw[2], percent), e.message.getTimeStamp());
            }
    return out;
}

} // namespace

int scaleNoteVelocity(int velocity, int percent)
{
    // Exact in integers, so a half (1 at 50 %: 0.5) is a half and goes to the even neighbour.
    const int product = velocity * percent;
    int q = product / 100;
    const int r = product % 100;
    // 3 at 50 % gives 150: q is 1, odd, with r at 50, so the result is 2. 5 at 50 % gives 250: q
    // is 2, even, and stays 2.
    if (r > 50 || (r == 50 && (q & 1) != 0))
        ++q;
    return std::clamp(q, 0, 127);
}

std::optional<Groove> grooveFromMidiFile(const juce::MidiFile& file)
{
    const int timeFormat = file.getTimeFormat();
    if (timeFormat <= 0)
        return std::nullopt;
    Groove g;
    g.ticksPerQuarterNote = timeFormat;
    g.tracks.resize(static_cast<size_t>(file.getNumTracks()));
    for (int t = 0; t < file.getNumTracks(); ++t) {
        const auto* seq = file.getTrack(t);
        auto& track = g.tracks[static_cast<size_t>(t)];
        track.reserve(static_cast<size_t>(seq->getNumEvents()));
        for (const auto* holder : *seq) {
            const double time = holder->message.getTimeStamp();
            // Expects time stamps still in ticks; a file already converted to seconds would be cut
            // to whole seconds here.
            track.push_back({ static_cast<int64_t>(time), holder->message });
        }
        // Tracks are in time order, so the last event is the latest. playTick relies on the same
        // order.
        if (!track.empty())
            g.lengthInTicks = std::max(g.lengthInTicks, track.back().tick);
    }
    return g;
}

std::optional<Groove> readGroove(juce::InputStream& stream)
{
    juce::MidiFile file;
    // Tracks are read as stored: no note-offs are made up for unmatched note-ons.
    if (!file.readFrom(stream, false))
        return std::nullopt;
    return grooveFromMidiFile(file);
}

JuceMidiFilePlayer::JuceMidiFilePlayer(Callbacks cb) : callbacks(std::move(cb))
{
    // Gives samplesPerTick a value from the defaults: 60 / 120 / 480 * 44100 = 45.9375.
    retime(clock);
}

JuceMidiFilePlayer::~JuceMidiFilePlayer()
{
    // Waits for a block in progress to finish before the clock and the callbacks go.
    std::lock_guard<std::mutex> g(audioLock);
    clock.playing = false;
}

void JuceMidiFilePlayer::retime(Clock& c)
{
    if (c.groove)
        c.ticksPerQuarterNote = c.groove->ticksPerQuarterNote;
    // At most one tick per sample: beyond that a tempo cannot be told apart in the output.
    c.samplesPerTick = std::max(1.0, 60.0 / c.bpm / c.ticksPerQuarterNote * c.sampleRate);
    // Both counts were measured in the old tick length, so they restart together. The position in
    // the groove is kept.
    c.steps = 0;
    c.ticks = 0;
}

// Moves the position only; whether the clock is playing is left to the caller.
void JuceMidiFilePlayer::rewind(Clock& c)
{
    c.currentTick = 0;
    c.steps = 0;
    c.ticks = 0;
    std::fill(c.trackPositions.begin(), c.trackPositions.end(), 0);
}

void JuceMidiFilePlayer::stopLocked()
{
    bool wasLoaded;
    {
        std::lock_guard<std::mutex> g(audioLock);
        wasLoaded = clock.loaded;
        if (clock.loaded) {
            // The first stop finds the clock playing and only halts it; the next finds it halted
            // and rewinds.
            if (!clock.playing)
                rewind(clock);
            clock.playing = false;
        }
    }
    // After the clock has stopped, so no tick sneaks a note in behind the all-notes-off.
    if (callbacks.onAllNotesOff)
        callbacks.onAllNotesOff();
    // With a groove loaded, a stop is reported through all-notes-off alone.
    if (!wasLoaded && callbacks.onStopped)
        callbacks.onStopped();
}

void JuceMidiFilePlayer::playLocked()
{
    bool started = false;
    {
        std::lock_guard<std::mutex> g(audioLock);
        // A groove with nothing to play would end and restart on every sample.
        if (clock.loaded && clock.groove && clock.groove->lengthInTicks > 0) {
            // A pass that ended without looping leaves the position at the length, so playing
            // again starts over.
            if (clock.currentTick >= clock.groove->lengthInTicks)
                rewind(clock);
            clock.playing = true;
            // The resumed tick falls one full tick length after this point, not at once.
            clock.steps = 0;
            clock.ticks = 0;
            started = true;
        }
    }
    if (!started && callbacks.onStopped)
        callbacks.onStopped();
}

void JuceMidiFilePlayer::takeGrooveLocked(Groove g)
{
    stopLocked();
    auto ref = std::make_unique<const Groove>(std::move(g));
    auto playing = scaledCopy(*ref, velocity.load());
    // Allocated before audioLock is taken, so the audio thread doesn't wait for it.
    std::vector<size_t> positions(playing->tracks.size(), 0);
    {
        std::lock_guard<std::mutex> lock(audioLock);
        // Groove and positions must change under one lock: playTick indexes the positions by track
        // number.
        std::swap(clock.groove, playing);
        std::swap(clock.trackPositions, positions);
        clock.loaded = true;
        clock.currentTick = 0;
        retime(clock);
    }
    // Replaced under callerLock, which setVelocity also holds when it reads it.
    reference = std::move(ref);
    // The previous groove and positions are freed here, on the caller's thread.
    playing.reset();
    if (callbacks.onFileLoaded)
        callbacks.onFileLoaded();
}

void JuceMidiFilePlayer::setMidiFileObject(const juce::MidiFile& file)
{
    // A file without a tick length still replaces the groove, with nothing to play.
    auto g = grooveFromMidiFile(file);
    std::lock_guard<std::mutex> caller(callerLock);
    takeGrooveLocked(g ? std::move(*g) : Groove {});
}

void JuceMidiFilePlayer::setGroove(Groove g)
{
    std::lock_guard<std::mutex> caller(callerLock);
    takeGrooveLocked(std::move(g));
}

bool JuceMidiFilePlayer::loadFromPath(const juce::String& pathText)
{
    const auto path = pathText.upToFirstOccurrenceOf("?", false, false);
    std::lock_guard<std::mutex> caller(callerLock);
    // The groove stops whatever the outcome.
    stopLocked();
    auto stream = vxdrum::openFileStream(vxdrum::resolvePath(path));
    if (!stream)
        return false;
    auto g = readGroove(*stream);
    if (!g)
        return false;
    // This stops a second time, so a successful load calls onAllNotesOff twice.
    takeGrooveLocked(std::move(*g));
    return true;
}

void JuceMidiFilePlayer::stop()
{
    std::lock_guard<std::mutex> caller(callerLock);
    stopLocked();
}

void JuceMidiFilePlayer::play()
{
    std::lock_guard<std::mutex> caller(callerLock);
    playLocked();
}

void JuceMidiFilePlayer::prepare(double sampleRate)
{
    // Written as a negation so that NaN, which fails the comparison, is turned away too.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return;
    std::lock_guard<std::mutex> caller(callerLock);
    {
        std::lock_guard<std::mutex> g(audioLock);
        clock.sampleRate = sampleRate;
        retime(clock);
        rewind(clock);
    }
    // Called after audioLock is released, because playLocked takes it again and the mutex is not
    // recursive.
    playLocked();
}

void JuceMidiFilePlayer::setBpm(double bpm)
{
    if (!(bpm > 0.0) || !std::isfinite(bpm))
        return;
    std::lock_guard<std::mutex> caller(callerLock);
    std::lock_guard<std::mutex> g(audioLock);
    clock.bpm = bpm;
    retime(clock);
}

bool JuceMidiFilePlayer::setVelocity(int percent)
{
    if (percent < 0 || percent > 100)
        return false;
    std::lock_guard<std::mutex> caller(callerLock);
    // Stored even with no groove loaded; takeGrooveLocked applies it to the next one.
    velocity = percent;
    if (!reference)
        return true;
    // Scaling from the reference avoids piling up rounding: 101 becomes 50 at 50 %, and is 101
    // again at 100 %.
    auto scaled = scaledCopy(*reference, percent);
    {
        // Same tracks and events, other velocities: the positions stay valid.
        std::lock_guard<std::mutex> g(audioLock);
        // The old groove ends up in the local pointer and is freed after audioLock is released.
        std::swap(clock.groove, scaled);
    }
    return true;
}

int JuceMidiFilePlayer::getVelocity() const
{
    return velocity.load();
}

void JuceMidiFilePlayer::setLoop(bool loop)
{
    std::lock_guard<std::mutex> g(audioLock);
    // endOfPass reads the flag, so a change during a pass takes effect at its end.
    clock.loop = loop;
}

JuceMidiFilePlayer::State JuceMidiFilePlayer::state() const
{
    // One lock over all the reads gives values that belong to the same moment.
    std::lock_guard<std::mutex> g(audioLock);
    State s;
    s.loaded = clock.loaded;
    s.playing = clock.playing;
    s.loop = clock.loop;
    s.currentTick = clock.currentTick;
    s.lengthInTicks = clock.groove ? clock.groove->lengthInTicks : 0;
    s.ticksPerQuarterNote = clock.ticksPerQuarterNote;
    s.samplesPerTick = clock.samplesPerTick;
    s.bpm = clock.bpm;
    s.sampleRate = clock.sampleRate;
    return s;
}

// Sends the events of the current tick, track by track and in file order within a track. Runs on
// the audio thread with audioLock held, so onMidiEvent must be quick.
void JuceMidiFilePlayer::playTick(Clock& c, int sampleIndex, juce::MidiBuffer& midi)
{
    const auto& tracks = c.groove->tracks;
    for (size_t t = 0; t < tracks.size(); ++t) {
        const auto& events = tracks[t];
        size_t k = c.trackPositions[t];
        for (; k < events.size(); ++k) {
            const auto& e = events[k];
            if (e.tick > c.currentTick)
                break;
            if (e.tick == c.currentTick) {
                midi.addEvent(e.message, sampleIndex);
                if (callbacks.onMidiEvent)
                    callbacks.onMidiEvent(e.message.getRawData(), e.message.getRawDataSize());
            }
        }
        // Everything before k has had its tick within this pass.
        c.trackPositions[t] = k;
    }
}

// Events on the tick equal to the length are not sent, so notes due to end there depend on
// all-notes-off. onStopped is called at the end of a looping pass as well.
void JuceMidiFilePlayer::endOfPass(Clock& c)
{
    c.playing = false;
    if (callbacks.onAllNotesOff)
        callbacks.onAllNotesOff();
    if (callbacks.onStopped)
        callbacks.onStopped();
    if (c.loop) {
        // The clock is not re-anchored: tick 0 follows one tick later and the tempo stays exact
        // over any number of passes.
        c.currentTick = 0;
        std::fill(c.trackPositions.begin(), c.trackPositions.end(), 0);
        c.playing = true;
    }
}

void JuceMidiFilePlayer::renderBlock(int numSamples, juce::MidiBuffer& midi)
{
    std::lock_guard<std::mutex> g(audioLock);
    Clock& c = clock;
    // Testing the flag on each sample ends the block early when a pass finishes without looping.
    for (int i = 0; i < numSamples && c.playing; ++i) {
        ++c.steps;
        // The due time is multiplied out from the anchor, so rounding doesn't build up. At 45.9375
        // samples per tick, ticks fall on steps 46, 92 and 138, and the sixteenth exactly on 735.
        // One tick at most is played per sample, which keeps pace because samplesPerTick is at
        // least 1.
        if (static_cast<double>(c.steps) < static_cast<double>(c.ticks + 1) * c.samplesPerTick)
            continue;
        ++c.ticks;
        playTick(c, i, midi);
        if (++c.currentTick >= c.groove->lengthInTicks)
            endOfPass(c);
    }
}
