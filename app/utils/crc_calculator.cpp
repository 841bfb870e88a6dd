#include "utils/crc_calculator.h"

#include <array>
#include <cstdint>

namespace {

// The two byte tables of the Modbus specification, derived from the reflected polynomial 0xA001
// instead of being typed in: TableHi[i] is the low byte of the byte-wise CRC step, TableLo[i] its
// high byte.
struct ModbusTables {
    std::array<uint8_t, 256> hi{};
    std::array<uint8_t, 256> lo{};
};

constexpr ModbusTables makeTables()
{
    ModbusTables t;
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        t.hi[i] = static_cast<uint8_t>(crc & 0xFF);
        t.lo[i] = static_cast<uint8_t>(crc >> 8);
    }
    return t;
}

constexpr ModbusTables kTables = makeTables();
static_assert(kTables.hi[0] == 0x00 && kTables.hi[1] == 0xC1 && kTables.hi[2] == 0x81 && kTables.hi[3] == 0x40);
static_assert(kTables.lo[0] == 0x00 && kTables.lo[1] == 0xC0 && kTables.lo[2] == 0xC1 && kTables.lo[3] == 0x01);

} // namespace

int CRCCalculator::crc16(VXByteSpan bytes)
{
    uint8_t hi = 0xFF;
    uint8_t lo = 0xFF;
    for (uint8_t b : bytes) {
        const uint8_t i = hi ^ b;
        hi = lo ^ kTables.hi[i];
        lo = kTables.lo[i];
    }
    return hi * 256 + lo;
}

int CRCCalculator::tcCrc(VXByteSpan record)
{
    if (record.size() < 8)
        return -1;
    const int64_t size = CoverCharListToInt(record.subspan(4, 4), 4);
    if (size < 12 || static_cast<uint64_t>(size) > record.size())
        return -1;
    return crc16(record.subspan(12, static_cast<size_t>(size) - 12));
}
