#pragma once
// Every WAV file the library reads (the user IR's normalisation, the capture test signal and the
// estimator's signals, the drum kit's samples) goes through one chunk walk before any audio
// library reader sees it. The walk reads chunk headers only and holds each chunk's declared length
// against the file; the reader it hands out sees nothing but the format chunk and the sample data
// that really lie inside the file. Metadata chunks (cue points, loops, labels, broadcast
// extensions), whose declared sizes and entry counts the audio library would trust, never reach it.
#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// What a WAV file may be before any of its samples are read: a file decides neither how much
// memory the library takes nor how long the UI thread waits. A file outside these bounds is
// refused, as an unreadable one is.
namespace vxwav {
inline constexpr double kMinSampleRate = 8000;
inline constexpr double kMaxSampleRate = 768000;
inline constexpr int64_t kMaxSeconds = 600;
// The most sample frames read from a file or produced by a conversion: ten minutes at 48 kHz
// (115 MB of floats), whatever the rate.
inline constexpr int64_t kMaxFrames = kMaxSeconds * 48000;
// Chunks looked at before the format and the data have both turned up; real files have a handful.
inline constexpr int kMaxChunks = 1024;

// Where a WAV file's samples lie and what they are, from its chunk headers. The format is kept
// as the plain format chunk gives it (an extensible one is turned into the plain form of its
// sample format: its channel mask is of no use to a reader of the first channel).
struct Layout
{
    uint16_t formatTag = 0; // 1 integer samples, 3 IEEE floats
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    int64_t dataOffset = 0;
    int64_t dataBytes = 0; // what the data chunk declares, cut to what the file holds
};

// The chunk walk. A RIFF or RF64 WAVE file's chunks are followed from byte 12, each skipped by
// its declared length and the pad byte of an odd one; the first format chunk and the first data
// chunk that is not empty are kept. A chunk that runs past the end of the file ends the walk: a
// data chunk is then cut to the bytes the file holds. nullopt (and why) without both a format and
// a data chunk, or with a sample format other than integers or floats.
std::optional<Layout> walkChunks(juce::InputStream& in, std::string* why = nullptr);

// A WAV reader on `in` that sees only the layout's format chunk and sample data; null (and why)
// when the walk refuses the stream, the audio library does not take its format, its samples are
// not 8, 16, 24 or 32-bit integers or 32-bit floats, or its frames are larger than the library's
// reader can read.
std::unique_ptr<juce::AudioFormatReader> openReader(std::unique_ptr<juce::InputStream> in, std::string* why = nullptr);
std::unique_ptr<juce::AudioFormatReader> openReader(const juce::File& file, std::string* why = nullptr);

// The number of frames a reader may be read for: its rate within kMinSampleRate..kMaxSampleRate,
// a frame the reader can read, at most kMaxSeconds and kMaxFrames. nullopt (and why) otherwise.
std::optional<int> boundedLength(const juce::AudioFormatReader& reader, std::string* why = nullptr);

// The first `frames` frames of the first channel into channel 0 of `buffer` (at least that long).
// False (and why) when the reader fails or a sample is NaN or infinite: such a sample would come
// out of a resampler as silence everywhere, or as full-scale clicks.
bool readFirstChannel(juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, int frames,
    std::string* why = nullptr);

// The whole first channel of a WAV file within the bounds above, and its rate. Null when the file
// is missing or refused; a refusal is written to the file log with `path`.
std::unique_ptr<juce::AudioBuffer<float>> readWholeFirstChannel(const std::string& path, double& rate);
std::unique_ptr<juce::AudioBuffer<float>> readWholeFirstChannel(std::unique_ptr<juce::InputStream> in,
    const std::string& name, double& rate);

} // namespace vxwav
