/*
 * Writes per-channel float vectors to a WAV file and reads such a file back into the same shape,
 * so a test can compare what went in with what came out. Failure comes back as a value: writing
 * returns false, and reading returns a WavContent with no channels, which ok() reports as false.
 */
#pragma once
// Writing and reading small WAV files in tests (JUCE's WAV format).
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <string>
#include <vector>

namespace vxtest {

struct WavContent {
    double rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<std::vector<float>> samples; // per channel
    bool ok() const { return channels > 0; }
    size_t length() const { return samples.empty() ? 0 : samples[0].size(); }
};

// One vector per channel, all of one length. False when the file could not be written.
inline bool writeWav(const std::string& path, double rate, int bits, const std::vector<std::vector<float>>& channels)
{
    juce::File f(juce::String::fromUTF8(path.c_str()));
    // A FileOutputStream on an existing file appends to it, so the old contents have to go first.
    f.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(f);
    if (!stream->openedOk() || channels.empty())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> w(juce::WavAudioFormat().createWriterFor(
        stream.get(), rate, static_cast<unsigned>(channels.size()), bits, {}, 0));
    if (!w)
        return false;
    // The writer owns the stream once it exists. Releasing earlier would leak the stream when
    // creation fails; not releasing would delete it twice.
    stream.release();
    std::vector<const float*> pointers;
    for (const auto& c : channels)
        pointers.push_back(c.data());
    // The first channel sets the length for all, so the other vectors must hold at least as many
    // samples.
    return w->writeFromFloatArrays(pointers.data(), static_cast<int>(pointers.size()), static_cast<int>(channels[0].size()));
}

inline WavContent readWav(const std::string& path)
{
    WavContent out;
    std::unique_ptr<juce::AudioFormatReader> r(juce::WavAudioFormat().createReaderFor(
        new juce::FileInputStream(juce::File(juce::String::fromUTF8(path.c_str()))), true));
    if (!r)
        return out;
    out.rate = r->sampleRate;
    out.channels = static_cast<int>(r->numChannels);
    out.bits = static_cast<int>(r->bitsPerSample);
    const int n = static_cast<int>(r->lengthInSamples);
    juce::AudioBuffer<float> buffer(out.channels, n);
    r->read(&buffer, 0, n, 0, true, true);
    for (int c = 0; c < out.channels; ++c)
        out.samples.emplace_back(buffer.getReadPointer(c), buffer.getReadPointer(c) + n);
    return out;
}

} // namespace vxtest
