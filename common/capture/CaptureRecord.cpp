/*
 * Computes the checksum of a capture record, compares or stores it, and looks for NaN and infinity
 * in the record's numbers. The CRC loop uses two byte tables that are split at compile time from
 * one 16-bit table. Comparing and storing both go through captureCrc, which checks the record's
 * own length field before reading by it. The finiteness check is independent and looks at neither
 * that field nor the CRC.
 */
#include "capture/CaptureRecord.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace vxcapture {
namespace {

// Floats are read by copying their bytes, which matches the record only on a little-endian host.
static_assert(std::endian::native == std::endian::little);

// Entry i is what byte i does to a zero register: eight right shifts, with 0xA001 (0x8005
// mirrored) XORed in when a 1 falls out. Entry 1 becomes 0xC0C1.
constexpr std::array<uint16_t, 256> makeCrcTable()
{
    std::array<uint16_t, 256> t {};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xA001u : crc >> 1;
        t[i] = static_cast<uint16_t>(crc);
    }
    return t;
}

// The classic two-register form of the table: one table per byte of the register.
constexpr std::array<uint16_t, 256> kCrcTable = makeCrcTable();

// The table for `hi` takes each entry's low byte: 0xC0C1 gives 0xC1 there and 0xC0 in the other.
constexpr std::array<uint8_t, 256> splitTable(bool high)
{
    std::array<uint8_t, 256> t {};
    for (unsigned i = 0; i < 256; ++i)
        t[i] = static_cast<uint8_t>(high ? kCrcTable[i] & 0xFFu : kCrcTable[i] >> 8);
    return t;
}

constexpr std::array<uint8_t, 256> mCRC16TableHi = splitTable(true);
constexpr std::array<uint8_t, 256> mCRC16TableLo = splitTable(false);

uint32_t readU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

uint16_t crc16Exchanged(const uint8_t* data, size_t n)
{
    // Both registers start at 0xFF. `hi` carries the CRC's low byte, `lo` its high byte, so
    // (hi << 8 | lo) is the CRC with its bytes exchanged.
    uint8_t hi = 0xFF, lo = 0xFF;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t index = hi ^ data[i];
        // `hi` takes the old `lo`, so it must be updated first. A single byte 0x00 gives index
        // 0xFF, whose entry 0x4040 leaves hi 0xBF and lo 0x40, returned as 0xBF40.
        hi = lo ^ mCRC16TableHi[index];
        lo = mCRC16TableLo[index];
    }
    return static_cast<uint16_t>(hi << 8 | lo);
}

uint16_t crc16Modbus(const uint8_t* data, size_t n)
{
    const uint16_t x = crc16Exchanged(data, n);
    return static_cast<uint16_t>((x >> 8) | (x << 8));
}

int32_t captureCrc(const uint8_t* record, size_t n)
{
    if (record == nullptr || n < kOffSize + 4)
        return -1;
    const int32_t size = static_cast<int32_t>(readU32(record + kOffSize));
    // The signed test drops negative lengths before the cast to unsigned. A size of exactly 12 is
    // accepted and gives 0xFFFF, the CRC of no bytes.
    if (size < static_cast<int32_t>(kCrcStart) || static_cast<uint64_t>(size) > n)
        return -1;
    return crc16Exchanged(record + kCrcStart, static_cast<size_t>(size) - kCrcStart);
}

bool captureIsIntact(const uint8_t* record, size_t n)
{
    const int32_t crc = captureCrc(record, n);
    if (crc < 0)
        return false;
    const int32_t stored = record[kOffCrc] | record[kOffCrc + 1] << 8;
    return stored == crc;
}

bool storeCaptureCrc(uint8_t* record, size_t n)
{
    const int32_t crc = captureCrc(record, n);
    if (crc < 0)
        return false;
    // A CRC of 0x4B37 arrives as 0x374B and is stored as 0x4B, 0x37. The field lies before byte
    // 12, so storing it leaves the CRC unchanged.
    record[kOffCrc] = static_cast<uint8_t>(crc & 0xFF);
    record[kOffCrc + 1] = static_cast<uint8_t>(crc >> 8);
    return true;
}

bool captureValuesAreFinite(const uint8_t* record, size_t n)
{
    if (record == nullptr || n < kOffExtend)
        return false;
    for (size_t off = kOffFilter1Num; off < kOffShaper; off += 8) {
        double d;
        std::memcpy(&d, record + off, 8);
        if (!std::isfinite(d))
            return false;
    }
    auto floatIsFinite = [&](size_t off) {
        float f;
        std::memcpy(&f, record + off, 4);
        return std::isfinite(f);
    };
    for (size_t off = kOffShaper; off < kOffRange1; off += 4)
        if (!floatIsFinite(off))
            return false;
    // Only the samples the two ranges select are played; bytes outside them are not samples.
    const int64_t present = static_cast<int64_t>((n - kOffExtend) / 4);
    for (size_t range : { kOffRange1, kOffRange2 }) {
        const int64_t start = static_cast<int32_t>(readU32(record + range));
        const int64_t count = static_cast<int32_t>(readU32(record + range + 4));
        // Start -2 with count 5 checks samples 0 to 2. The sums are 64-bit so that large int32
        // values cannot overflow; an empty or negative span checks nothing.
        const int64_t first = std::max<int64_t>(start, 0);
        const int64_t end = std::min<int64_t>(start + count, present);
        for (int64_t i = first; i < end; ++i)
            if (!floatIsFinite(kOffExtend + static_cast<size_t>(i) * 4))
                return false;
    }
    return true;
}

} // namespace vxcapture
