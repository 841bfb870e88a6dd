#pragma once
// Shared pieces of the drum player's tests: the committed kit, grooves and fixtures, MIDI files
// made on the spot, and offline rendering block by block.
#include "drum/JuceMidiFilePlayer.h"
#include "drum/VXDrumSource.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace drumtest {

// Rendering prints "processMidi" for every groove event; the tests' logs stay readable without.
inline const bool kQuietEvents = [] {
    VXDrumSource::setEventEcho(false);
    return true;
}();

inline std::string sourceDir()
{
    const char* dir = std::getenv("VX_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}
inline std::string kitDir() { return sourceDir() + "/assets/drum/kit"; }
inline std::string groovePath(const std::string& name) { return sourceDir() + "/assets/drum/grooves/" + name; }
inline std::string fixturePath(const std::string& name) { return sourceDir() + "/tests/drum/fixtures/" + name; }

// One event of a MIDI file made in a test: tick and bytes.
struct Ev
{
    int tick;
    std::vector<uint8_t> bytes;
};
inline Ev on(int tick, int note, int velocity) { return { tick, { 0x99, uint8_t(note), uint8_t(velocity) } }; }
inline Ev off(int tick, int note) { return { tick, { 0x89, uint8_t(note), 64 } }; }
// A meta event that only marks the end of a groove.
inline Ev marker(int tick) { return { tick, { 0xFF, 0x01, 0x01, 'x' } }; }

inline juce::MidiFile makeMidi(const std::vector<std::vector<Ev>>& tracks, int timeFormat = 480)
{
    juce::MidiFile f;
    f.setTicksPerQuarterNote(timeFormat);
    for (const auto& t : tracks) {
        juce::MidiMessageSequence seq;
        for (const auto& e : t)
            seq.addEvent(juce::MidiMessage(e.bytes.data(), int(e.bytes.size()), double(e.tick)));
        f.addTrack(seq);
    }
    return f;
}

inline std::string writeMidi(const vxtest::TempDir& dir, const std::string& name, const juce::MidiFile& f)
{
    const auto path = dir.file(name);
    juce::File file(path);
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(out.openedOk());
    EXPECT_TRUE(f.writeTo(out));
    return path;
}

// An event as the clock handed it out: its sample counted from the first sample stepped.
struct Due
{
    int64_t sample;
    std::vector<uint8_t> bytes;
    int note() const { return bytes.size() >= 2 ? bytes[1] : -1; }
    int velocity() const { return bytes.size() >= 3 ? bytes[2] : -1; }
    bool isNoteOn() const { return bytes.size() >= 3 && (bytes[0] & 0xF0) == 0x90; }
};

// Steps the player for `samples` samples in blocks, collecting every event that falls due;
// `startAt` is added to the reported sample numbers.
inline std::vector<Due> step(JuceMidiFilePlayer& p, int64_t samples, int block = 512, int64_t startAt = 0)
{
    std::vector<Due> out;
    juce::MidiBuffer midi;
    for (int64_t done = 0; done < samples;) {
        const int n = int(std::min<int64_t>(block, samples - done));
        midi.clear();
        p.renderBlock(n, midi);
        for (const auto m : midi) {
            EXPECT_GE(m.samplePosition, 0);
            EXPECT_LT(m.samplePosition, n);
            out.push_back({ startAt + done + m.samplePosition, { m.data, m.data + m.numBytes } });
        }
        done += n;
    }
    return out;
}

inline std::vector<Due> noteOns(const std::vector<Due>& all)
{
    std::vector<Due> out;
    for (const auto& d : all)
        if (d.isNoteOn())
            out.push_back(d);
    return out;
}

// A player whose callbacks count what they are told.
struct CountingPlayer
{
    int allNotesOff = 0;
    int stopped = 0;
    int loaded = 0;
    int midiEvents = 0;
    JuceMidiFilePlayer player { JuceMidiFilePlayer::Callbacks {
        [this](const uint8_t*, int) { ++midiEvents; },
        [this] { ++allNotesOff; },
        [this] { ++loaded; },
        [this] { ++stopped; },
    } };
};

// Renders the source offline into two channels, block by block.
inline std::vector<std::vector<float>> render(VXDrumSource& source, int64_t samples, int block = 512)
{
    std::vector<std::vector<float>> out(2);
    juce::AudioBuffer<float> buffer(2, block);
    for (int64_t done = 0; done < samples;) {
        const int n = int(std::min<int64_t>(block, samples - done));
        juce::AudioSourceChannelInfo info(&buffer, 0, n);
        source.getNextAudioBlock(info);
        for (int c = 0; c < 2; ++c)
            out[size_t(c)].insert(out[size_t(c)].end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + n);
        done += n;
    }
    return out;
}

// The first sample at or after `from` whose magnitude exceeds `threshold`, or -1.
inline int64_t firstSound(const std::vector<float>& x, int64_t from = 0, float threshold = 1e-6f)
{
    for (size_t i = size_t(std::max<int64_t>(0, from)); i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold)
            return int64_t(i);
    return -1;
}

// A WAV file's samples, channel by channel, as the sampler reads them.
struct Wav
{
    double rate = 0.0;
    std::vector<std::vector<float>> channels;
};
inline Wav readWav(const std::string& path)
{
    Wav w;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> r(format.createReaderFor(new juce::FileInputStream(juce::File(path)), true));
    if (!r)
        return w;
    w.rate = r->sampleRate;
    juce::AudioBuffer<float> b(int(r->numChannels), int(r->lengthInSamples));
    r->read(&b, 0, int(r->lengthInSamples), 0, true, true);
    for (int c = 0; c < b.getNumChannels(); ++c)
        w.channels.emplace_back(b.getReadPointer(c), b.getReadPointer(c) + b.getNumSamples());
    return w;
}

// Writes a 16-bit WAV file with the given channels (a test's own sample).
inline void writeWav(const std::string& path, const std::vector<std::vector<float>>& channels, double rate)
{
    juce::File file(path);
    file.deleteFile();
    juce::WavAudioFormat format;
    auto* stream = new juce::FileOutputStream(file);
    std::unique_ptr<juce::AudioFormatWriter> w(format.createWriterFor(stream, rate, unsigned(channels.size()), 16, {}, 0));
    ASSERT_NE(w, nullptr);
    juce::AudioBuffer<float> b(int(channels.size()), int(channels[0].size()));
    for (size_t c = 0; c < channels.size(); ++c)
        b.copyFrom(int(c), 0, channels[c].data(), int(channels[c].size()));
    w->writeFromAudioSampleBuffer(b, 0, b.getNumSamples());
}

} // namespace drumtest
