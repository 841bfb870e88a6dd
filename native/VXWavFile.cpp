/*
 * Opens WAV data by walking its chunk headers, then gives JUCE's WAV reader a rebuilt stream: a
 * freshly written header followed by the sample bytes of the source. walkChunks fills a Layout,
 * SplicedWavStream turns it into that stream, and openReader joins the two and turns away sample
 * and frame sizes the reader cannot deliver. boundedLength has to come before readFirstChannel, as
 * in readWholeFirstChannel, because the buffer is sized from its result. A refusal travels back as
 * a null, empty or false result, with its reason in the optional why string.
 */
#include "VXWavFile.h"

#include "VFileLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vxwav {

namespace {

// The audio library reads frames in chunks of this many bytes and never finishes a larger frame
// (more than 1440 channels of 32 bits): it loops without end.
constexpr int64_t kReaderChunkBytes = 480 * 3 * 4;
// Sample data up to this size fits a RIFF header; beyond it the reader is given an RF64 one.
constexpr int64_t kMaxRiffData = 0xFFFFFF00;

void say(std::string* why, std::string text)
{
    if (why)
        *why = std::move(text);
}

// The shift binds tighter than the or, so the bytes 0x44 0xAC give 0xAC44, which is 44100.
uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t le64(const uint8_t* p)
{
    return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
}

// A short read counts as a failure, so no half-filled header is ever parsed.
bool readAt(juce::InputStream& in, int64_t at, void* into, int bytes)
{
    return in.setPosition(at) && in.read(into, bytes) == bytes;
}

bool isId(const uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

// The sub-formats of an extensible format chunk that the reader takes, as stored in the file.
constexpr uint8_t kPcmSubFormat[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71 };
constexpr uint8_t kFloatSubFormat[16] = { 3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71 };
constexpr uint8_t kAmbisonicSubFormat[16] = { 1, 0, 0, 0, 0x21, 0x07, 0xD3, 0x11, 0x86, 0x44, 0xC8, 0xC1, 0xCA, 0, 0, 0 };
constexpr uint16_t kExtensible = 0xFFFE;

// A WAV file made of a header written here (RIFF or RF64, the format chunk, the data chunk's
// header) and the sample data, read in place from the source stream. Positions past the data
// read as nothing, and an odd data chunk is followed by its zero pad byte.
class SplicedWavStream : public juce::InputStream
{
public:
    SplicedWavStream(std::unique_ptr<juce::InputStream> source, const Layout& layout)
        : _source(std::move(source))
        , _dataOffset(layout.dataOffset)
        , _dataBytes(layout.dataBytes)
    {
        const bool rf64 = _dataBytes > kMaxRiffData;
        const uint64_t pad = uint64_t(_dataBytes & 1);
        // The RIFF size counts what follows its own 8 header bytes: the WAVE id, the ds64 chunk if
        // there is one, the format chunk, the data header, the samples and the pad. For 1001 data
        // bytes that is 4 + 24 + 8 + 1001 + 1 = 1038, in a stream of 1046 bytes.
        const uint64_t riffBytes = 4 + (rf64 ? 8 + 28 : 0) + 8 + 16 + 8 + uint64_t(_dataBytes) + pad;
        put(rf64 ? "RF64" : "RIFF");
        // In the RF64 form this field and the data chunk's size hold 0xFFFFFFFF, and the real
        // 64-bit sizes stand in the ds64 chunk.
        put32(rf64 ? 0xFFFFFFFFu : static_cast<uint32_t>(riffBytes));
        put("WAVE");
        if (rf64) {
            put("ds64");
            put32(28);
            put64(riffBytes);
            put64(uint64_t(_dataBytes));
            // The sample count is left at zero, and the zero after it says that no table of
            // further chunk sizes follows.
            put64(0);
            put32(0);
        }
        put("fmt ");
        put32(16);
        put16(layout.formatTag);
        put16(layout.channels);
        put32(layout.sampleRate);
        put32(layout.bytesPerSecond);
        put16(layout.blockAlign);
        put16(layout.bitsPerSample);
        put("data");
        put32(rf64 ? 0xFFFFFFFFu : static_cast<uint32_t>(_dataBytes));
        // Taken from the finished header, so this has to stay after the last put call.
        _total = static_cast<int64_t>(_head.size()) + _dataBytes + static_cast<int64_t>(pad);
    }

    juce::int64 getTotalLength() override { return _total; }
    bool isExhausted() override { return _position >= _total; }
    juce::int64 getPosition() override { return _position; }
    bool setPosition(juce::int64 position) override
    {
        // A seek outside the stream lands on its nearest end and still reports success; a read
        // from the end then returns 0. The source is not touched until read needs it.
        _position = std::clamp<int64_t>(position, 0, _total);
        return true;
    }

    // Each pass serves the one region that _position lies in, then the loop goes on into the next.
    // With a 44-byte header, a read of 100 bytes from position 40 takes 4 bytes from the header
    // and asks the source for the other 96, if the data is that long. A result below the requested
    // count means the end was reached or the source failed.
    int read(void* destination, int bytes) override
    {
        auto* out = static_cast<char*>(destination);
        int done = 0;
        const auto head = static_cast<int64_t>(_head.size());
        while (done < bytes && _position < _total) {
            const int64_t want = bytes - done;
            int got = 0;
            if (_position < head) {
                got = static_cast<int>(std::min(want, head - _position));
                std::memcpy(out + done, _head.data() + _position, static_cast<size_t>(got));
            } else if (_position < head + _dataBytes) {
                const int64_t inData = _position - head;
                const int take = static_cast<int>(std::min(want, _dataBytes - inData));
                // The source is positioned before each of its reads, because only _position tells
                // where this stream stands.
                if (!_source->setPosition(_dataOffset + inData))
                    break;
                got = _source->read(out + done, take);
                if (got <= 0)
                    break; // the file shrank since it was walked
            } else {
                got = 1;
                out[done] = 0;
            }
            done += got;
            _position += got;
        }
        return done;
    }

private:
    // Copies exactly four characters and leaves out the terminating null, so id must have at least
    // four.
    void put(const char* id) { _head.insert(_head.end(), id, id + 4); }
    void put16(uint16_t v)
    {
        _head.push_back(static_cast<uint8_t>(v));
        _head.push_back(static_cast<uint8_t>(v >> 8));
    }
    void put32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            _head.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void put64(uint64_t v)
    {
        put32(static_cast<uint32_t>(v));
        put32(static_cast<uint32_t>(v >> 32));
    }

    std::unique_ptr<juce::InputStream> _source;
    std::vector<uint8_t> _head;
    int64_t _dataOffset = 0;
    int64_t _dataBytes = 0;
    int64_t _total = 0;
    int64_t _position = 0;
};

juce::File fileAt(const std::string& path)
{
    // An absolute path stays as it is; a relative one is taken from the working folder.
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.c_str()));
}

} // namespace

// The walk stops as soon as both chunks are found, when fewer than 8 bytes remain, or after
// kMaxChunks headers, so a file of countless tiny chunks cannot keep it busy.
std::optional<Layout> walkChunks(juce::InputStream& in, std::string* why)
{
    const int64_t size = in.getTotalLength();
    uint8_t head[12];
    if (size < 12 || !readAt(in, 0, head, 12) || !(isId(head, "RIFF") || isId(head, "RF64")) || !isId(head + 8, "WAVE")) {
        say(why, "not a WAV file");
        return std::nullopt;
    }
    const bool rf64 = isId(head, "RF64");
    std::optional<uint64_t> rf64DataBytes;
    Layout layout;
    bool haveFormat = false, haveData = false, haveEmptyData = false;
    int64_t pos = 12;
    int chunks = 0;
    for (; chunks < kMaxChunks && pos + 8 <= size && !(haveFormat && haveData); ++chunks) {
        uint8_t chunk[8];
        if (!readAt(in, pos, chunk, 8)) {
            say(why, "the file cannot be read");
            return std::nullopt;
        }
        const int64_t body = pos + 8;
        const int64_t inFile = size - body;
        // Held in 64 bits so that a declared 0xFFFFFFFF stays positive and compares correctly with
        // the bytes left in the file.
        int64_t declared = le32(chunk + 4);
        if (rf64 && isId(chunk, "ds64") && declared >= 28 && inFile >= 28) {
            uint8_t ds64[28];
            // The data size is the second 64-bit field of ds64, after the RIFF size. It helps only
            // if this chunk comes before the data chunk.
            if (readAt(in, body, ds64, 28))
                rf64DataBytes = le64(ds64 + 8);
        }
        if (isId(chunk, "data") && !haveData) {
            // Without the cap, a size of 2^63 or more would turn negative in the cast and win the
            // minimum taken below.
            if (rf64 && declared == 0xFFFFFFFF && rf64DataBytes)
                declared = static_cast<int64_t>(std::min<uint64_t>(*rf64DataBytes, uint64_t(INT64_MAX / 2)));
            layout.dataOffset = body;
            // A chunk that declares 5000 bytes with 3000 left in the file is kept as 3000, and the
            // walk then ends at the check below the branches. A format chunk placed after such a
            // data chunk is therefore not found.
            layout.dataBytes = std::min(declared, inFile);
            // An empty data chunk is kept only if no other follows.
            haveData = layout.dataBytes > 0;
            haveEmptyData = true;
        } else if (isId(chunk, "fmt ") && !haveFormat && declared <= inFile) {
            if (declared < 16) {
                say(why, "a format chunk of " + std::to_string(declared) + " bytes");
                return std::nullopt;
            }
            // Starts as zeros because a format chunk may be as short as 16 bytes; bytes past the
            // fortieth are not read.
            uint8_t format[40] = {};
            if (!readAt(in, body, format, static_cast<int>(std::min<int64_t>(declared, 40)))) {
                say(why, "the file cannot be read");
                return std::nullopt;
            }
            uint16_t tag = le16(format);
            if (tag == kExtensible) {
                // The sub-format identifier fills bytes 24 to 39, which is why an extensible chunk
                // must have at least 40. The pointer is formed before that check but read only
                // after it.
                const uint8_t* sub = format + 24;
                if (declared < 40) {
                    say(why, "an extensible format chunk of " + std::to_string(declared) + " bytes");
                    return std::nullopt;
                }
                // Known sub-formats become the plain tags 3 or 1; an unknown one becomes 0 and is
                // refused just below.
                tag = std::memcmp(sub, kFloatSubFormat, 16) == 0 ? 3
                    : std::memcmp(sub, kPcmSubFormat, 16) == 0 || std::memcmp(sub, kAmbisonicSubFormat, 16) == 0 ? 1
                                                                                                                 : 0;
            }
            if (tag != 1 && tag != 3) {
                // Reports the tag as stored, so an extensible file with an unknown sub-format
                // shows 65534 and not 0.
                say(why, "samples that are neither integers nor floats (format " + std::to_string(le16(format)) + ")");
                return std::nullopt;
            }
            layout.formatTag = tag;
            layout.channels = le16(format + 2);
            layout.sampleRate = le32(format + 4);
            layout.bytesPerSecond = le32(format + 8);
            layout.blockAlign = le16(format + 12);
            layout.bitsPerSample = le16(format + 14);
            haveFormat = true;
        }
        // What runs past the end of the file is not there: nothing after it can be found.
        if (declared > inFile)
            break;
        // Chunks start at even distances: a body at 20 with 5 declared bytes puts the next header
        // at 26. The sum cannot overflow, since declared is at most inFile here.
        pos = body + declared + (declared & 1);
    }
    // A file whose data chunks are all empty still yields a layout, with zero data bytes.
    haveData = haveData || haveEmptyData;
    if (!haveFormat || !haveData) {
        say(why, chunks >= kMaxChunks ? "more than " + std::to_string(kMaxChunks) + " chunks before the samples"
                : !haveFormat         ? std::string("no format chunk inside the file")
                                      : std::string("no data chunk inside the file"));
        return std::nullopt;
    }
    return layout;
}

std::unique_ptr<juce::AudioFormatReader> openReader(std::unique_ptr<juce::InputStream> in, std::string* why)
{
    if (!in) {
        say(why, "the file cannot be opened");
        return nullptr;
    }
    const auto layout = walkChunks(*in, why);
    if (!layout)
        return nullptr;
    juce::WavAudioFormat wav;
    // The walk only borrows the source, which now moves into the spliced stream. The reader owns
    // that stream, and the true makes JUCE delete it if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(new SplicedWavStream(std::move(in), *layout), true));
    if (!reader) {
        say(why, "a format the WAV reader does not take");
        return nullptr;
    }
    // Other sample sizes the reader leaves unconverted: the caller's buffer would keep whatever
    // it held.
    const unsigned bits = reader->bitsPerSample;
    if (reader->usesFloatingPointData ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        say(why, std::string(reader->usesFloatingPointData ? "float " : "") + "samples of " + std::to_string(bits) + " bits");
        return nullptr;
    }
    // The reader would loop for ever on a frame larger than its chunk.
    const int64_t frameBytes = int64_t(reader->numChannels) * reader->bitsPerSample / 8;
    // 1440 channels of 32 bits make 5760 bytes and just pass; 1441 make 5764 and are refused.
    if (frameBytes > kReaderChunkBytes) {
        say(why, "frames of " + std::to_string(frameBytes) + " bytes");
        return nullptr;
    }
    return reader;
}

std::unique_ptr<juce::AudioFormatReader> openReader(const juce::File& file, std::string* why)
{
    if (!file.existsAsFile()) {
        say(why, "no such file");
        return nullptr;
    }
    auto stream = std::make_unique<juce::FileInputStream>(file);
    if (!stream->openedOk()) {
        say(why, "the file cannot be opened");
        return nullptr;
    }
    return openReader(std::move(stream), why);
}

std::optional<int> boundedLength(const juce::AudioFormatReader& reader, std::string* why)
{
    // The checks do not rely on openReader having made the reader, so the frame size is tested
    // here again.
    if (reader.numChannels == 0 || reader.bitsPerSample == 0 || reader.lengthInSamples < 0) {
        say(why, "no channels or samples the reader can read");
        return std::nullopt;
    }
    // Written as a negated range so that a NaN rate, which fails both comparisons, is refused as
    // well.
    if (!(reader.sampleRate >= kMinSampleRate && reader.sampleRate <= kMaxSampleRate)) {
        say(why, "sample rate " + std::to_string(reader.sampleRate) + " Hz is outside 8 kHz..768 kHz");
        return std::nullopt;
    }
    const int64_t frameBytes = int64_t(reader.numChannels) * reader.bitsPerSample / 8;
    if (frameBytes <= 0 || frameBytes > kReaderChunkBytes) {
        say(why, "frames of " + std::to_string(frameBytes) + " bytes");
        return std::nullopt;
    }
    const int64_t length = reader.lengthInSamples;
    // Both limits are needed: at 96 kHz the 28,800,000 frames are used up after 300 s, while at 8
    // kHz the 600 s end at 4,800,000 frames. The frame limit also keeps the cast to int below in
    // range.
    if (length > kMaxFrames || double(length) / reader.sampleRate > double(kMaxSeconds)) {
        say(why, "longer than " + std::to_string(kMaxSeconds) + " s or " + std::to_string(kMaxFrames) + " frames");
        return std::nullopt;
    }
    return static_cast<int>(length);
}

bool readFirstChannel(juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, int frames, std::string* why)
{
    // Zero frames count as success and leave the buffer untouched.
    if (frames <= 0)
        return true;
    if (!reader.read(&buffer, 0, frames, 0, true, false)) {
        say(why, "the samples cannot be read");
        return false;
    }
    const float* samples = buffer.getReadPointer(0);
    for (int i = 0; i < frames; ++i) {
        if (!std::isfinite(samples[i])) {
            say(why, "sample " + std::to_string(i) + " is not a number or infinite");
            return false;
        }
    }
    return true;
}

std::unique_ptr<juce::AudioBuffer<float>> readWholeFirstChannel(std::unique_ptr<juce::InputStream> in,
    const std::string& name, double& rate)
{
    std::string why;
    // Captures why by reference, so it logs the reason set by whichever step failed.
    auto refuse = [&] {
        VFileLog::log("WAV refused: " + why + ": " + name);
        return nullptr;
    };
    auto reader = openReader(std::move(in), &why);
    if (!reader)
        return refuse();
    const auto length = boundedLength(*reader, &why);
    if (!length)
        return refuse();
    auto buffer = std::make_unique<juce::AudioBuffer<float>>(1, *length);
    // A new AudioBuffer holds uninitialised memory.
    buffer->clear();
    if (!readFirstChannel(*reader, *buffer, *length, &why))
        return refuse();
    // Set only on success; after a refusal the caller's rate keeps its old value.
    rate = reader->sampleRate;
    return buffer;
}

// A missing or unopenable file gives null without a log line; only refused contents are logged.
std::unique_ptr<juce::AudioBuffer<float>> readWholeFirstChannel(const std::string& path, double& rate)
{
    const juce::File file = fileAt(path);
    if (path.empty() || !file.existsAsFile())
        return nullptr;
    auto stream = std::make_unique<juce::FileInputStream>(file);
    if (!stream->openedOk())
        return nullptr;
    return readWholeFirstChannel(std::move(stream), path, rate);
}

} // namespace vxwav
