#pragma once
#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

// The 96-byte header of a firmware file, every field with its width and signedness.
struct VXFirmwareHeader
{
    struct Section
    {
        int32_t offset = 0; // absolute file offset (the stored offset plus 48)
        int32_t size = 0;
    };

    int32_t magic = 0; // "FRMW" = 0x574D5246
    uint32_t payloadLength = 0; // bytes counted from offset 48
    int16_t releaseKind = 0; // 3: release "V", anything else beta "B"
    uint8_t minor = 0;
    uint8_t major = 0;
    int16_t unused12 = 0;
    int16_t checksum = 0; // low byte: 8-bit sum of the payload
    std::array<uint8_t, 16> modelCode {}; // "QX720", "QX510" or "QX640" in the first five bytes
    std::array<uint8_t, 16> block32 {}; // bytes 32..47: patch, wireless kinds and versions
    std::array<Section, 6> sections {};

    static constexpr int32_t kMagic = 0x574D5246;
    static constexpr size_t kHeaderBytes = 96;
    static constexpr size_t kPayloadStart = 48;

    uint8_t patch() const { return block32[1]; }
    uint8_t payloadSum() const { return static_cast<uint8_t>(checksum & 0xFF); }
    uint8_t wirelessBootKind() const { return block32[2]; }
    std::array<int8_t, 3> wirelessBootVersion() const { return { int8_t(block32[3]), int8_t(block32[4]), int8_t(block32[5]) }; }
    uint8_t wirelessAppKind() const { return block32[6]; }
    std::array<int8_t, 3> wirelessAppVersion() const { return { int8_t(block32[7]), int8_t(block32[8]), int8_t(block32[9]) }; }

    char versionLetter() const { return releaseKind == 3 ? 'V' : 'B'; }
    // "V1.2.7": the letter, then major, minor and patch.
    std::string versionText() const;
    // Bytes 16..20 as text, e.g. "QX720".
    std::string modelText() const;
};

// Reads the header from the stream's position, field by field; a field past the end reads as 0.
void streamGetFirmwareHeader(VXFirmwareHeader& header, std::istream& in);
// The header of a file; all zeros when the file cannot be opened.
VXFirmwareHeader getFirmwareHeader(const std::string& path);
// Magic "FRMW", a file at least 48 + payload length long, and the payload's 8-bit sum equal to byte 14.
bool isValidFirmwareFile(const std::string& path);

// A firmware file read whole and checked for everything a transfer relies on: the validity
// test above, and every section lying inside the file. Sending never reads past the file.
struct VXFirmwareImage
{
    VXFirmwareHeader header;
    std::vector<uint8_t> bytes;

    // The bytes of section entry i (0..5).
    std::vector<uint8_t> section(int i) const;

    // nullopt for a missing, unreadable or invalid file; `why` says which.
    static std::optional<VXFirmwareImage> load(const std::string& path, std::string* why = nullptr);
    static std::optional<VXFirmwareImage> fromBytes(std::vector<uint8_t> bytes, std::string* why = nullptr);
};
