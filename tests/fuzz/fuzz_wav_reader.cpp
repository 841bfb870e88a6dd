// Any bytes as a WAV file, through the library's chunk walk and the reader it hands out, as the
// IR normalisation, the capture test signal and the drum kit read their files: the walk finds
// the format and samples inside the bytes or refuses, and a read gives at most the frames the
// bytes hold, every one of them a finite number.
#include "VXWavFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        juce::MemoryInputStream in(data, size, false);
        if (const auto layout = vxwav::walkChunks(in)) {
            if (layout->dataOffset < 12 || layout->dataBytes < 0 || layout->dataOffset + layout->dataBytes > int64_t(size)
                || (layout->formatTag != 1 && layout->formatTag != 3))
                std::abort();
        }
    }
    // The drum kit's way: a reader, limited by the sampler, that reads a few frames of every channel.
    if (auto reader = vxwav::openReader(std::make_unique<juce::MemoryInputStream>(data, size, false))) {
        if (reader->numChannels > 0 && reader->lengthInSamples > 0) {
            juce::AudioBuffer<float> some(static_cast<int>(reader->numChannels), 64);
            reader->read(&some, 0, 64, 0, true, true);
        }
    }
    // The IR normalisation's and the test signal's way (readWholeFirstChannel without its log line).
    auto reader = vxwav::openReader(std::make_unique<juce::MemoryInputStream>(data, size, false));
    const auto length = reader ? vxwav::boundedLength(*reader) : std::nullopt;
    if (!length)
        return 0;
    if (int64_t(*length) > int64_t(size) || reader->sampleRate < vxwav::kMinSampleRate || reader->sampleRate > vxwav::kMaxSampleRate)
        std::abort();
    juce::AudioBuffer<float> samples(1, *length);
    samples.clear();
    if (!vxwav::readFirstChannel(*reader, samples, *length))
        return 0;
    const float* p = samples.getReadPointer(0);
    for (int i = 0; i < *length; ++i)
        if (!std::isfinite(p[i]))
            std::abort();
    return 0;
}
