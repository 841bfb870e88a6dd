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
// The format chunk's fields the reader uses: the plain 16 bytes, or 40 with the extensible
// format's channel mask and sub-format.
inline constexpr size_t kMaxFormatBytes = 40;

// Where a WAV file's format and samples lie, from its chunk headers.
struct Layout
{
    std::array<uint8_t, kMaxFormatBytes> format {};
    size_t formatBytes = 0; // 16 to 40
    int64_t dataOffset = 0;
    int64_t dataBytes = 0; // what the data chunk declares, cut to what the file holds
};

// The chunk walk. A RIFF or RF64 WAVE file's chunks are followed from byte 12, each skipped by
// its declared length and the pad byte of an odd one; the first format chunk and the first data
// chunk are kept. A chunk that runs past the end of the file ends the walk: a data chunk is then
// cut to the bytes the file holds. nullopt (and why) without both a format and a data chunk.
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
