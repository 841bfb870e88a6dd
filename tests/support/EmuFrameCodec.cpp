/*
 * Builds and reads the two kinds of SysEx frame. encodeFrames wraps a payload in an address and
 * length head, compresses it where that applies, and cuts the result into slices that frameSlice
 * turns into frames. FrameDecoder::feed undoes this one frame at a time, keeping the partial
 * packet between calls. Both directions must agree on the compression flag and on isBootAddress,
 * or the body is misread.
 */
#include "EmuFrameCodec.h"

#include <lzo/lzo1x.h>

#include <algorithm>

namespace emu {

Bytes lzoCompress(const Bytes& in)
{
    static const int init = lzo_init();
    (void)init;
    // LZO1X-1 can enlarge data it cannot compress; this is its documented worst case, for example
    // 160 + 10 + 67 = 237 bytes for 160.
    Bytes out(in.size() + in.size() / 16 + 64 + 3);
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint outLen = out.size();
    lzo1x_1_compress(in.data(), in.size(), out.data(), &outLen, work.data());
    out.resize(outLen);
    return out;
}

std::optional<Bytes> lzoDecompress(const Bytes& in, size_t limit)
{
    // The buffer size bounds the output: data that would unpack to more than `limit` bytes fails
    // and gives nullopt.
    Bytes out(limit);
    lzo_uint outLen = out.size();
    if (lzo1x_decompress_safe(in.data(), in.size(), out.data(), &outLen, nullptr) != LZO_E_OK)
        return std::nullopt;
    out.resize(outLen);
    return out;
}

Bytes noise(size_t n, uint32_t seed)
{
    Bytes b(n);
    for (auto& x : b) {
        seed = seed * 1103515245u + 12345u;
        // Bits 16 to 23 are used because the low bits of such a generator repeat quickly. Seed 1
        // steps to 1103527590, so the first byte is 198.
        x = static_cast<uint8_t>(seed >> 16);
    }
    return b;
}

bool isBootAddress(int32_t a)
{
    return a == 0x3800 || a == 0x3900 || (a >= 0x500000A && a <= 0x500000D);
}

Bytes packetBytes(int32_t address, const Bytes& payload, bool compress)
{
    // The length field counts the body as sent, after compression. An empty payload stays empty,
    // with length 0.
    const Bytes body = (compress && !payload.empty() && !isBootAddress(address)) ? lzoCompress(payload) : payload;
    Bytes p;
    auto le32 = [&p](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
    };
    le32(static_cast<uint32_t>(address));
    le32(static_cast<uint32_t>(body.size()));
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

Bytes frameSlice(const Bytes& slice, uint8_t type, uint16_t totalLength, uint16_t offset)
{
    // Lengths and offsets travel as two 7-bit digits, low digit first: 300 becomes 44, 2. Byte 7
    // is a placeholder until the sum is known.
    Bytes f { 0xF0, 0x21, 0x25, 0x51, 0x58, 0x00, 0x00, 0x00, type, static_cast<uint8_t>(totalLength % 128),
        static_cast<uint8_t>(totalLength / 128), static_cast<uint8_t>(offset % 128), static_cast<uint8_t>(offset / 128) };
    unsigned sum = 0;
    for (uint8_t b : slice) {
        // Data bytes in SysEx must stay below 0x80, so each byte goes out as two nibbles. 0xAB
        // gives 10 and 11 and adds 21 to the sum, which leaves the header out.
        f.push_back(b / 16);
        f.push_back(b % 16);
        sum += b / 16 + b % 16;
    }
    f[7] = static_cast<uint8_t>(sum % 128);
    f.push_back(0xF7);
    return f;
}

std::vector<Bytes> encodeFrames(int32_t address, const Bytes& payload, uint8_t type, bool compress)
{
    const Bytes p = packetBytes(address, payload, compress);
    std::vector<Bytes> frames;
    size_t offset = 0;
    // Each frame repeats the packet's full length and gives its own offset. A 400-byte packet goes
    // out as 183, 183 and 34 bytes at offsets 0, 183 and 366.
    do {
        const size_t n = std::min<size_t>(183, p.size() - offset);
        frames.push_back(frameSlice(Bytes(p.begin() + long(offset), p.begin() + long(offset + n)), type,
            static_cast<uint16_t>(p.size()), static_cast<uint16_t>(offset)));
        offset += n;
    } while (offset < p.size());
    return frames;
}

Bytes bootDataFrame(int32_t address, const Bytes& data, bool write)
{
    Bytes f { 0xF0, 0x21, 0x25, 0x7F, 0x51, 0x58, 0x01, 0x2C, static_cast<uint8_t>(write ? 18 : 17) };
    const auto a = static_cast<uint32_t>(address);
    f.push_back(static_cast<uint8_t>(a >> 24));
    f.push_back(static_cast<uint8_t>(a >> 16));
    f.push_back(static_cast<uint8_t>(a >> 8));
    f.push_back(static_cast<uint8_t>(a));
    for (uint8_t b : data) {
        f.push_back(b / 16);
        f.push_back(b % 16);
    }
    unsigned sum = 0;
    // The sum skips the leading F0 and adds one for each byte; its low eight bits follow as two
    // nibbles, so 0x2F5 gives 15, 5.
    for (size_t i = 1; i < f.size(); ++i)
        sum += f[i] + 1u;
    f.push_back(static_cast<uint8_t>((sum / 16) % 16));
    f.push_back(static_cast<uint8_t>(sum % 16));
    f.push_back(0xF7);
    return f;
}

bool isBootDataFrame(const Bytes& m)
{
    static const Bytes head { 0xF0, 0x21, 0x25, 0x7F, 0x51, 0x58, 0x01, 0x2C };
    return m.size() >= 16 && std::equal(head.begin(), head.end(), m.begin());
}

std::optional<Packet> FrameDecoder::feed(const Bytes& f)
{
    if (f.size() < 14 || f[0] != 0xF0 || f[1] != 0x21 || f[2] != 0x25 || f[3] != 0x51 || f[4] != 0x58 || f.back() != 0xF7)
        return std::nullopt;
    const size_t nibbles = f.size() - 14;
    if (nibbles % 2 != 0)
        return std::nullopt;
    Bytes slice;
    unsigned sum = 0;
    for (size_t i = 0; i < nibbles; i += 2) {
        slice.push_back(static_cast<uint8_t>(f[13 + i] * 16 + f[14 + i]));
        sum += f[13 + i] + f[14 + i];
    }
    // Rejected before the packet state is touched, so a good copy of the same frame can still
    // continue the packet.
    if (sum % 128 != f[7]) {
        ++_badSums;
        return std::nullopt;
    }
    const uint16_t total = static_cast<uint16_t>(f[9] + 128 * f[10]);
    const uint16_t offset = static_cast<uint16_t>(f[11] + 128 * f[12]);
    // Offset 0 starts a new packet and drops an unfinished one.
    if (offset == 0) {
        _packet.clear();
        _total = total;
        _type = f[8];
    }
    // A gap or a repeat is ignored: with 183 bytes held, only offset 183 is accepted, or 0 to
    // start again.
    if (offset != _packet.size() || total != _total)
        return std::nullopt;
    _packet.insert(_packet.end(), slice.begin(), slice.end());
    if (_packet.size() < _total || _packet.size() < 8)
        return std::nullopt;
    Packet p;
    p.address = static_cast<int32_t>(_packet[0] | _packet[1] << 8 | _packet[2] << 16 | uint32_t(_packet[3]) << 24);
    const uint32_t len = _packet[4] | _packet[5] << 8 | _packet[6] << 16 | uint32_t(_packet[7]) << 24;
    p.type = _type;
    Bytes body(_packet.begin() + 8, _packet.end());
    // Emptied before the checks below, so a rejected packet leaves nothing behind for the next
    // one.
    _packet.clear();
    if (body.size() != len)
        return std::nullopt;
    if (_compress && !body.empty() && !isBootAddress(p.address)) {
        auto d = lzoDecompress(body);
        if (!d)
            return std::nullopt;
        p.payload = std::move(*d);
    } else {
        p.payload = std::move(body);
    }
    return p;
}

} // namespace emu
