/*
 * Makes a mono 24-bit WAV at a wanted rate from the first channel of another WAV. Both path-based
 * functions read the channel whole, pass it through convertSampleRate and store the result with
 * writeMono24 in the private temporary directory. They report failure as an empty path. File names
 * there are fixed, so a later call can replace the file an earlier one returned.
 */
#include "SampleRateConversion.h"

#include "VFileLog.h"
#include "VXTempDir.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <soxr.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// Expects out to be zeroed already: on an error or an early end, whatever was not written keeps
// its old content.
void resampleChannel(const float* in, size_t inLength, float* out, size_t outLength, double sourceRate, double destRate)
{
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ | SOXR_LINEAR_PHASE, 0);
    soxr_error_t error = nullptr;
    soxr_t s = soxr_create(sourceRate, destRate, 1, &error, &io, &quality, nullptr);
    if (s == nullptr || error != nullptr)
        return; // the result stays silent
    size_t consumed = 0, written = 0;
    // Feed the whole signal, then flush: the output is the signal followed by silence. The
    // signal goes in pieces: offered all at once, the resampler copies it into a queue that it
    // grows by reallocation over and over.
    constexpr size_t kPiece = 65536;
    while (written < outLength) {
        size_t idone = 0, odone = 0;
        // A null input tells soxr that the signal has ended. For 150000 samples taken in full, the
        // pieces are 65536, 65536 and 18928, and then the flush begins.
        const bool flushing = consumed >= inLength;
        error = soxr_process(s, flushing ? nullptr : in + consumed, flushing ? 0 : std::min(kPiece, inLength - consumed),
            &idone, out + written, outLength - written, &odone);
        if (error != nullptr)
            break;
        // soxr may take less than it was offered, so the position moves by what it reports.
        consumed += idone;
        written += odone;
        // No output means the end only while flushing; earlier, the filter may just need more
        // input before it can give any.
        if (flushing && odone == 0)
            break;
    }
    soxr_delete(s);
}

bool rateAccepted(double rate)
{
    return rate >= vxwav::kMinSampleRate && rate <= vxwav::kMaxSampleRate;
}

bool writeMono24(const std::string& path, const juce::AudioBuffer<float>& buffer, double rate)
{
    const juce::File out(juce::String::fromUTF8(path.c_str()));
    // An existing file is removed because FileOutputStream would append to it.
    if (out.exists() && !out.deleteFile())
        return false;
    if (!out.create())
        return false;
    auto stream = std::make_unique<juce::FileOutputStream>(out, 32768);
    if (!stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), rate, 1, 24, {}, 0));
    if (!writer)
        return false;
    stream.release(); // the writer owns it now
    const bool ok = writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
    writer->flush();
    // Destroying the writer also closes the stream, so the file is complete when the caller gets
    // its path.
    writer.reset();
    return ok;
}

std::string rateText(double rate)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", rate);
    return buf;
}

} // namespace

// The result is never null. It keeps the channel count, and has zero samples when a rate or the
// resulting length is refused.
std::unique_ptr<juce::AudioBuffer<float>> convertSampleRate(const juce::AudioBuffer<float>& source, float sourceRate,
    float destRate)
{
    const int channels = source.getNumChannels();
    const int length = source.getNumSamples();
    int outLength = 0;
    if (rateAccepted(sourceRate) && rateAccepted(destRate)) {
        // Single precision as the length rule has it, checked before it becomes a count.
        const float product = static_cast<float>(length) * destRate / sourceRate;
        // 1000 samples from 44100 to 48000 give 1088.4, cut to 1088. One sample from 96000 to
        // 44100 gives 0.46, which becomes an empty result.
        if (product > 0 && product <= static_cast<float>(vxwav::kMaxFrames))
            outLength = static_cast<int>(product);
    }
    auto result = std::make_unique<juce::AudioBuffer<float>>(channels, outLength);
    // A new AudioBuffer holds unset memory, and resampleChannel relies on silence being there.
    result->clear();
    if (outLength == 0 || channels == 0)
        return result;
    for (int c = 0; c < channels; ++c) {
        if (sourceRate == destRate) {
            // The float product can round to a neighbour of a very large length, so the smaller
            // count keeps the copy inside both buffers.
            result->copyFrom(c, 0, source, c, 0, std::min(outLength, length));
            continue;
        }
        resampleChannel(source.getReadPointer(c), static_cast<size_t>(length), result->getWritePointer(c),
            static_cast<size_t>(outLength), sourceRate, destRate);
    }
    return result;
}

std::string getConvertNormalWav(const std::string& path, double rate)
{
    double sourceRate = 0;
    auto input = vxwav::readWholeFirstChannel(path, sourceRate);
    if (!input) {
        VFileLog::log("vondoFile:note exits:" + path);
        return {};
    }
    const std::string dir = vxPrivateTempDir();
    if (dir.empty())
        return {};
    const std::string out = dir + "/" + rateText(rate) + ".wav";
    auto converted = convertSampleRate(*input, static_cast<float>(sourceRate), static_cast<float>(rate));
    // An empty input may give an empty WAV, but samples that convert to none mean the conversion
    // was refused.
    if ((input->getNumSamples() > 0 && converted->getNumSamples() == 0) || !writeMono24(out, *converted, rate)) {
        VFileLog::log("vondoFile:note exits:" + path);
        return {};
    }
    return out;
}

std::string vxGetNormalWav(const std::string& path)
{
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    if (!file.existsAsFile())
        return {};
    // A file the user could not change is refused, without opening it for writing: the
    // check must never be able to alter the user's own file.
    if (access(path.c_str(), W_OK) != 0)
        return {};
    double sourceRate = 0;
    auto input = vxwav::readWholeFirstChannel(path, sourceRate);
    if (!input)
        return {};
    const std::string dir = vxPrivateTempDir();
    if (dir.empty())
        return {};
    const std::string out = dir + "/Temporary.wav";
    // A source already at 44100 is copied rather than resampled, and still comes out as mono
    // 24-bit.
    auto converted = convertSampleRate(*input, static_cast<float>(sourceRate), 44100.0f);
    if ((input->getNumSamples() > 0 && converted->getNumSamples() == 0) || !writeMono24(out, *converted, 44100.0))
        return {};
    return out;
}
