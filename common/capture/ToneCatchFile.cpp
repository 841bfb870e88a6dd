/*
 * Turns capture bytes into separate fields and back, and upgrades older, shorter captures to the
 * current size. Reading and writing walk the fields in the same order, so a change to one must be
 * matched in the other. Conversion copies the parsed record, resizes its extension and computes
 * the CRC last, from the serialised result. The batch function works on a copy of its input and
 * parses each capture before deciding whether to convert it.
 */
#include "capture/ToneCatchFile.h"

#include "capture/CaptureRecord.h"

#include <algorithm>
#include <bit>
#include <cstring>

using namespace vxcapture;

namespace {

// A cursor over little-endian bytes. Each read advances it, so the order of calls in fromBytes is
// the record's layout.
class Reader {
public:
    // The caller has checked that the fields it reads are present.
    explicit Reader(const uint8_t* p) : _p(p) {}
    uint64_t take(int bytes)
    {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<uint64_t>(_p[_pos + i]) << (8 * i);
        _pos += static_cast<size_t>(bytes);
        return v;
    }
    // The narrowing casts here keep the sign: a byte 0xFF reads as -1 through int8, while take(1)
    // gives 255.
    int32_t int32() { return static_cast<int32_t>(static_cast<uint32_t>(take(4))); }
    int32_t int16() { return static_cast<int16_t>(static_cast<uint16_t>(take(2))); }
    int32_t int8() { return static_cast<int8_t>(static_cast<uint8_t>(take(1))); }
    // A pattern with every bit set reads as -1.0, as the codec always has; any other pattern is
    // the IEEE value it encodes.
    double float64()
    {
        const uint64_t bits = take(8);
        return bits == ~0ull ? -1.0 : std::bit_cast<double>(bits);
    }
    double float32(uint32_t& bits)
    {
        bits = static_cast<uint32_t>(take(4));
        return float32Value(bits);
    }
    // Static so that toBytes can repeat the conversion and see whether a value is still the one
    // read.
    static double float32Value(uint32_t bits)
    {
        return bits == 0xFFFFFFFFu ? -1.0 : static_cast<double>(std::bit_cast<float>(bits));
    }
    size_t position() const { return _pos; }

private:
    const uint8_t* _p;
    size_t _pos = 0;
};

// Writes the low bytes of `v`, lowest first, and drops the rest: -1 written in two bytes becomes
// FF FF.
void put(ToneCatchBytes& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

int32_t readMagic(const uint8_t (&m)[4])
{
    // The top byte is made unsigned before its shift, so 0x80 or more does not run into an int's
    // sign bit. "VXSI" becomes 0x49535856.
    return static_cast<int32_t>(m[0] | m[1] << 8 | m[2] << 16 | static_cast<uint32_t>(m[3]) << 24);
}

} // namespace

ToneCatchFile::ToneCatchFile()
{
    head.magic = readMagic(kMagicEditor);
}

std::optional<ToneCatchFile> ToneCatchFile::fromBytes(const uint8_t* data, size_t n)
{
    if (data == nullptr || n < kHeadSize + kDataSize)
        return std::nullopt;
    Reader r(data);
    ToneCatchFile f;
    ToneCatchHead& h = f.head;
    h.magic = r.int32();
    h.size = r.int32();
    // Read unsigned, unlike its neighbours: captureCrc returns 0 to 65535, and a sign-extended
    // field would not match it above 0x7FFF.
    h.crc = static_cast<int32_t>(r.take(2));
    h.reserved1 = r.int16();
    h.reserved2 = r.int32();
    h.reserved3 = r.int8();
    h.reserved4 = r.int8();
    h.type = r.int8();
    h.version = r.int8();
    h.extLength = r.int32();
    ToneCatchData& d = f.data;
    for (double& v : d.filter1Num)
        v = r.float64();
    for (double& v : d.filter1Den)
        v = r.float64();
    for (double& v : d.filter2Num)
        v = r.float64();
    for (double& v : d.filter2Den)
        v = r.float64();
    for (int i = 0; i < 4; ++i)
        d.shaper[i] = r.float32(d.shaperBits[i]);
    d.range1.start = r.int32();
    d.range1.count = r.int32();
    d.range2.start = r.int32();
    d.range2.count = r.int32();
    // The position is 136 here. The rest is kept whatever extLength says, so toBytes can return
    // those bytes too.
    f.extend.assign(data + r.position(), data + n);
    return f;
}

ToneCatchBytes ToneCatchFile::toBytes() const
{
    ToneCatchBytes out;
    // The length written follows extend.size(), not head.extLength or head.size.
    out.reserve(kHeadSize + kDataSize + extend.size());
    put(out, static_cast<uint32_t>(head.magic), 4);
    put(out, static_cast<uint32_t>(head.size), 4);
    put(out, static_cast<uint32_t>(head.crc), 2);
    put(out, static_cast<uint32_t>(head.reserved1), 2);
    put(out, static_cast<uint32_t>(head.reserved2), 4);
    put(out, static_cast<uint32_t>(head.reserved3), 1);
    put(out, static_cast<uint32_t>(head.reserved4), 1);
    put(out, static_cast<uint32_t>(head.type), 1);
    put(out, static_cast<uint32_t>(head.version), 1);
    put(out, static_cast<uint32_t>(head.extLength), 4);
    auto putDoubles = [&](const double* v, int count) {
        for (int i = 0; i < count; ++i)
            put(out, std::bit_cast<uint64_t>(v[i]), 8);
    };
    putDoubles(data.filter1Num, 3);
    putDoubles(data.filter1Den, 2);
    putDoubles(data.filter2Num, 3);
    putDoubles(data.filter2Den, 2);
    for (int i = 0; i < 4; ++i) {
        const double v = data.shaper[i];
        // All ones read as -1.0 and are written as -1.0, as the format has it.
        const bool asRead = data.shaperBits[i] != 0xFFFFFFFFu
            && std::bit_cast<uint64_t>(Reader::float32Value(data.shaperBits[i])) == std::bit_cast<uint64_t>(v);
        // The comparison is by bit pattern, so an unchanged NaN matches itself and -0.0 differs
        // from 0.0. A 1.0 changed to 2.0 no longer matches its 0x3F800000 and is written as
        // 0x40000000.
        put(out, asRead ? data.shaperBits[i] : std::bit_cast<uint32_t>(static_cast<float>(v)), 4);
    }
    put(out, static_cast<uint32_t>(data.range1.start), 4);
    put(out, static_cast<uint32_t>(data.range1.count), 4);
    put(out, static_cast<uint32_t>(data.range2.start), 4);
    put(out, static_cast<uint32_t>(data.range2.count), 4);
    out.insert(out.end(), extend.begin(), extend.end());
    return out;
}

int32_t ToneCatchFile::calcCrc16() const
{
    // The CRC starts at byte 12, so the old head.crc in these bytes does not affect it.
    const ToneCatchBytes bytes = toBytes();
    return captureCrc(bytes.data(), bytes.size());
}

// `target` and `source` must be different objects: a short extension is zero-filled in `target`
// before the source's bytes are copied.
bool ToneCatchUtils::convertCatchFileType0Ver0(ToneCatchFile& target, const ToneCatchFile& source)
{
    if (source.head.type != 0 || source.head.version != 0)
        return false;
    // The source's own length field is checked against what it holds before anything is copied.
    const int32_t extLength = source.head.extLength;
    if (extLength < 0 || static_cast<uint64_t>(extLength) > source.extend.size())
        return false;

    target.head = source.head;
    target.data = source.data;
    target.head.extLength = static_cast<int32_t>(kExtLength);
    // Only the declared extLength bytes count: 8000 are followed by 704 zeros, 9000 are cut to the
    // first 8704.
    if (static_cast<size_t>(extLength) <= kExtLength) {
        target.extend.assign(kExtLength, 0);
        std::copy_n(source.extend.begin(), extLength, target.extend.begin());
    } else {
        target.extend.assign(source.extend.begin(), source.extend.begin() + kExtLength);
    }
    target.data.range2.count = std::min(source.data.range2.count, kMaxPostIrCount);
    // The size must be set before the CRC, which is bounded by it. 24 + 112 + 8704 = 8840 is what
    // toBytes writes, so the CRC is not -1.
    target.head.size = static_cast<int32_t>(kRecordSize);
    target.head.crc = target.calcCrc16();
    return true;
}

std::optional<ToneCatchFile> ToneCatchConversion::converTcFile(const ToneCatchBytes& bytes)
{
    const auto source = ToneCatchFile::fromBytes(bytes);
    if (!source)
        return std::nullopt;
    ToneCatchFile target;
    ToneCatchUtils::convertCatchFileType0Ver0(target, *source);
    return target;
}

std::vector<ToneCatchBytes> ToneCatchConversion::handelData(const std::vector<ToneCatchBytes>& captures,
    const std::function<void(size_t, const std::string&)>& onError)
{
    std::vector<ToneCatchBytes> out = captures;
    for (size_t i = 0; i < out.size(); ++i) {
        const auto parsed = ToneCatchFile::fromBytes(out[i]);
        if (!parsed) {
            if (onError)
                onError(i, "capture shorter than its head and data block");
            continue;
        }
        // The comparison is signed, so a negative length goes on to the next test.
        if (parsed->head.extLength >= static_cast<int32_t>(kExtLength))
            continue;
        // Tested here as well as in the conversion, because converTcFile would return a default
        // record on failure and that would replace the capture.
        if (parsed->head.type == 0 && parsed->head.version == 0
            && (parsed->head.extLength < 0 || static_cast<uint64_t>(parsed->head.extLength) > parsed->extend.size())) {
            if (onError)
                onError(i, "capture's extension length exceeds the bytes it holds");
            continue;
        }
        // The same bytes parsed above, so converTcFile returns a value.
        out[i] = ToneCatchConversion::converTcFile(out[i])->toBytes();
    }
    return out;
}
