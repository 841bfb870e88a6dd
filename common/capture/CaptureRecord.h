#pragma once
// The processor's 8840-byte capture record: byte layout, CRC and the checks made before a capture
// is produced or sent. Little-endian throughout.
//
//   0  magic (4 ASCII)      4 size (int32)        8 crc (2 bytes, CRC high byte first)
//  10  reserved1 (int16)   12 reserved2 (int32)  16 reserved3, 17 reserved4, 18 type, 19 version
//  20  extLength (int32)   24 filter1Num[3], filter1Den[2], filter2Num[3], filter2Den[2] (float64)
// 104  shaper[4] (float32) 120 range1 start, count; range2 start, count (int32)
// 136  extension: 2176 float32 samples holding both sample blocks
#include <cstddef>
#include <cstdint>

namespace vxcapture {

constexpr size_t kRecordSize = 8840;
constexpr size_t kHeadSize = 24;
constexpr size_t kDataSize = 112;
constexpr size_t kExtLength = 8704;
constexpr size_t kExtSamples = kExtLength / 4;
constexpr int32_t kMaxPostIrCount = 2048;

constexpr size_t kOffMagic = 0;
constexpr size_t kOffSize = 4;
constexpr size_t kOffCrc = 8;
constexpr size_t kOffReserved1 = 10;
constexpr size_t kOffReserved2 = 12;
constexpr size_t kOffReserved3 = 16;
constexpr size_t kOffReserved4 = 17;
constexpr size_t kOffType = 18;
constexpr size_t kOffVersion = 19;
constexpr size_t kOffExtLength = 20;
constexpr size_t kOffFilter1Num = 24;
constexpr size_t kOffFilter1Den = 48;
constexpr size_t kOffFilter2Num = 64;
constexpr size_t kOffFilter2Den = 88;
constexpr size_t kOffShaper = 104;
constexpr size_t kOffRange1 = 120;
constexpr size_t kOffRange2 = 128;
constexpr size_t kOffExtend = 136;
// The CRC covers everything from here to `size`, never the crc field itself.
constexpr size_t kCrcStart = 12;

// "RKSI": records made by the conversion; "VXSI": records the editor creates itself.
constexpr uint8_t kMagicConversion[4] = { 'R', 'K', 'S', 'I' };
constexpr uint8_t kMagicEditor[4] = { 'V', 'X', 'S', 'I' };

// CRC-16/MODBUS (reflected 0x8005, initial 0xFFFF, no final XOR); "123456789" gives 0x4B37.
uint16_t crc16Modbus(const uint8_t* data, size_t n);

// The same CRC with its two bytes exchanged: the value the crc field holds when read as a
// little-endian 16-bit number ("123456789" gives 0x374B).
uint16_t crc16Exchanged(const uint8_t* data, size_t n);

// The exchanged CRC of bytes 12 up to the record's own `size` field, or -1 when fewer than 8
// bytes are present or `size` lies outside 12..n: a length field is never trusted past the data.
int32_t captureCrc(const uint8_t* record, size_t n);

// True when captureCrc is not -1 and equals the stored crc field.
bool captureIsIntact(const uint8_t* record, size_t n);

// Computes captureCrc and writes it into bytes 8 (CRC high byte) and 9 (low byte). False, and
// nothing written, when captureCrc is -1.
bool storeCaptureCrc(uint8_t* record, size_t n);

// True when the record holds a whole head and data block and every coefficient, shaper value
// and sample that the two ranges select (as far as the extension holds it) is finite. A capture that fails this must never be produced or
// sent: the processor would run its filters on NaN or infinity.
bool captureValuesAreFinite(const uint8_t* record, size_t n);

} // namespace vxcapture
