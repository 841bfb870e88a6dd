#pragma once
// The capture record in memory, its reading and writing, and the conversion of captures of the
// older, shorter layout. Files ".clo" and ".tone" hold the same bytes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using ToneCatchBytes = std::vector<uint8_t>;

// The ten head fields, each a plain integer; `magic` is the signed little-endian reading of its
// four bytes, `crc` the unsigned 16-bit reading of bytes 8 and 9.
struct ToneCatchHead {
    int32_t magic = 0;
    int32_t size = 0;
    int32_t crc = 0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t reserved3 = 0;
    int32_t reserved4 = 0;
    int32_t type = 0;
    int32_t version = 0;
    int32_t extLength = 0;
};

struct ToneCatchArr {
    int32_t start = 0;
    int32_t count = 0;
};

struct ToneCatchData {
    double filter1Num[3] = { 0.0, 0.0, 0.0 };
    double filter1Den[2] = { 0.0, 0.0 };
    double filter2Num[3] = { 0.0, 0.0, 0.0 };
    double filter2Den[2] = { 0.0, 0.0 };
    double shaper[4] = { 0.0, 0.0, 0.0, 0.0 }; // held as doubles, stored as float32
    // The float32 patterns the shaper values were read from. A value that is still the one read
    // is written back with its own pattern: the way through double would turn a signalling NaN
    // into a quiet one, and a record read and written again must stay byte for byte the same
    // (all ones alone read as -1.0 and come back as -1.0, as in every float field).
    uint32_t shaperBits[4] = { 0, 0, 0, 0 };
    ToneCatchArr range1;
    ToneCatchArr range2;
};

class ToneCatchFile {
public:
    // A default record: magic "VXSI", every other field 0, no extension (136 bytes written).
    ToneCatchFile();

    // Reads a record. Fails (nothing) below 136 bytes; never rejects one for its content: the
    // extension is whatever follows the data block, however long.
    static std::optional<ToneCatchFile> fromBytes(const uint8_t* data, size_t n);
    static std::optional<ToneCatchFile> fromBytes(const ToneCatchBytes& bytes) { return fromBytes(bytes.data(), bytes.size()); }

    ToneCatchBytes toBytes() const;

    // The exchanged-order CRC of the serialised bytes 12 up to head.size, ready for head.crc;
    // -1 when head.size lies outside 12..serialised length.
    int32_t calcCrc16() const;

    ToneCatchHead head;
    ToneCatchData data;
    ToneCatchBytes extend;
};

namespace ToneCatchUtils {
// Fills `target` from a record of the older layout (type 0, version 0): the extension padded or
// cut to 8704 bytes, range2.count at most 2048, size 8840 and a fresh CRC. False, with `target`
// untouched, for another type or version, or when the source's extLength is negative or larger
// than the extension bytes it actually holds.
bool convertCatchFileType0Ver0(ToneCatchFile& target, const ToneCatchFile& source);
}

// The app's TcHelper hands these on under its own name (TcHelper::handelData).
namespace ToneCatchConversion {
// Parses `bytes` and converts it into a new default record, which is returned whether or not
// the conversion succeeded (the default record when it did not). Nothing when the bytes do not
// parse.
std::optional<ToneCatchFile> converTcFile(const ToneCatchBytes& bytes);

// Replaces every capture of the older layout (extLength below 8704) by its converted bytes; a
// current capture passes byte for byte. An entry that cannot be parsed or converted stays as it
// is and is reported to `onError` with its index and a reason.
std::vector<ToneCatchBytes> handelData(const std::vector<ToneCatchBytes>& captures,
    const std::function<void(size_t index, const std::string& reason)>& onError = {});
}
