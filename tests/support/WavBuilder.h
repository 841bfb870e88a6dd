#pragma once
// WAV files written chunk by chunk, so that a test can declare whatever lengths and counts it
// likes: metadata chunks that claim more than the file holds, huge entry counts, odd sizes with
// or without their pad byte, float samples that are not numbers.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace vxtest {

class WavBuilder
{
public:
    using Bytes = std::vector<uint8_t>;

    // "RIFF" (or "RF64"), a size field and "WAVE". The size field is filled in by bytes() unless
    // riffSize sets it.
    explicit WavBuilder(const char* form = "RIFF")
    {
        tag(form);
        u32(0);
        tag("WAVE");
    }

    // The 16-byte format chunk: format 1 (PCM) or 3 (IEEE float).
    WavBuilder& fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits)
    {
        Bytes b;
        put(b, format, 2);
        put(b, channels, 2);
        put(b, rate, 4);
        put(b, uint64_t(rate) * channels * bits / 8, 4);
        put(b, uint32_t(channels) * bits / 8, 2);
        put(b, bits, 2);
        return chunk("fmt ", b);
    }
    // The 40-byte extensible format chunk: channel mask and sub-format (16 bytes as stored;
    // integer PCM by default).
    WavBuilder& fmtExtensible(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t mask, bool floats = false,
        const Bytes& subFormat = {})
    {
        Bytes b;
        put(b, 0xFFFE, 2);
        put(b, channels, 2);
        put(b, rate, 4);
        put(b, uint64_t(rate) * channels * bits / 8, 4);
        put(b, uint32_t(channels) * bits / 8, 2);
        put(b, bits, 2);
        put(b, 22, 2);
        put(b, bits, 2);
        put(b, mask, 4);
        const Bytes known = { uint8_t(floats ? 3 : 1), 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71 };
        const Bytes& sub = subFormat.empty() ? known : subFormat;
        b.insert(b.end(), sub.begin(), sub.end());
        return chunk("fmt ", b);
    }
    // A chunk whose size field says `declared` while `body` follows; the pad byte of an odd
    // body is written unless told otherwise.
    WavBuilder& chunk(const char* id, uint32_t declared, const Bytes& body, bool pad = true)
    {
        tag(id);
        u32(declared);
        _b.insert(_b.end(), body.begin(), body.end());
        if (pad && (body.size() & 1))
            _b.push_back(0);
        return *this;
    }
    WavBuilder& chunk(const char* id, const Bytes& body, bool pad = true)
    {
        return chunk(id, static_cast<uint32_t>(body.size()), body, pad);
    }
    // A data chunk of 16-bit samples (a ramp), declared as `declared` bytes (default: its size).
    WavBuilder& data16(size_t frames, int channels = 1, int64_t declared = -1)
    {
        Bytes b;
        for (size_t i = 0; i < frames * size_t(channels); ++i)
            put(b, static_cast<uint16_t>(int16_t((i * 97) % 20000 - 10000)), 2);
        return chunk("data", declared < 0 ? static_cast<uint32_t>(b.size()) : static_cast<uint32_t>(declared), b);
    }
    // A data chunk of 32-bit float samples, interleaved.
    WavBuilder& dataFloat(const std::vector<float>& interleaved)
    {
        Bytes b(interleaved.size() * 4);
        std::memcpy(b.data(), interleaved.data(), b.size());
        return chunk("data", b);
    }
    // A "cue " chunk whose count field claims `count` cue points while the chunk holds `held`.
    WavBuilder& cue(uint32_t count, uint32_t held, int64_t declared = -1)
    {
        Bytes b;
        put(b, count, 4);
        for (uint32_t i = 0; i < held; ++i)
            for (int k = 0; k < 6; ++k)
                put(b, k == 2 ? 0x61746164u : i, 4); // id, position, "data", 0, 0, offset
        return chunk("cue ", declared < 0 ? static_cast<uint32_t>(b.size()) : static_cast<uint32_t>(declared), b);
    }
    // An "smpl" chunk that claims `loops` loops and holds none.
    WavBuilder& smpl(uint32_t loops, int64_t declared = -1)
    {
        Bytes b(36, 0);
        for (int i = 0; i < 4; ++i)
            b[28 + i] = static_cast<uint8_t>(loops >> (8 * i));
        return chunk("smpl", declared < 0 ? static_cast<uint32_t>(b.size()) : static_cast<uint32_t>(declared), b);
    }
    WavBuilder& raw(const Bytes& bytes)
    {
        _b.insert(_b.end(), bytes.begin(), bytes.end());
        return *this;
    }
    WavBuilder& riffSize(uint32_t v)
    {
        _riffSize = v;
        _riffSizeSet = true;
        return *this;
    }

    Bytes bytes() const
    {
        Bytes out = _b;
        const uint32_t size = _riffSizeSet ? _riffSize : static_cast<uint32_t>(out.size() - 8);
        for (int i = 0; i < 4; ++i)
            out[4 + i] = static_cast<uint8_t>(size >> (8 * i));
        return out;
    }
    std::string write(const std::string& path) const
    {
        const Bytes b = bytes();
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return path;
    }

    static void put(Bytes& b, uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }

private:
    void tag(const char* t) { _b.insert(_b.end(), t, t + 4); }
    void u32(uint32_t v) { put(_b, v, 4); }

    Bytes _b;
    uint32_t _riffSize = 0;
    bool _riffSizeSet = false;
};

} // namespace vxtest
