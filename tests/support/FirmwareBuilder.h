#pragma once
// Builds firmware files for tests, independently of the library's reader.
#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace vxtest {

struct FirmwareSpec
{
    std::string model = "QX720";
    int16_t releaseKind = 3;
    uint8_t major = 1, minor = 2, patch = 7;
    uint8_t wirelessBootKind = 3;
    std::array<int8_t, 3> wirelessBootVersion { 1, 0, 2 };
    uint8_t wirelessAppKind = 3;
    std::array<int8_t, 3> wirelessAppVersion { 2, 1, 0 };
    // Contents of sections 0..5, laid out one after the other behind the 96-byte header.
    std::array<std::vector<uint8_t>, 6> sections;
};

inline void putLE(std::vector<uint8_t>& f, size_t at, uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A valid file: magic, payload length, payload sum in byte 14, section table of relative offsets.
inline std::vector<uint8_t> buildFirmware(const FirmwareSpec& spec)
{
    std::vector<uint8_t> f(96, 0);
    f[0] = 'F'; f[1] = 'R'; f[2] = 'M'; f[3] = 'W';
    putLE(f, 8, static_cast<uint16_t>(spec.releaseKind), 2);
    f[10] = spec.minor;
    f[11] = spec.major;
    for (size_t i = 0; i < spec.model.size() && i < 16; ++i)
        f[16 + i] = static_cast<uint8_t>(spec.model[i]);
    f[33] = spec.patch;
    f[34] = spec.wirelessBootKind;
    for (int i = 0; i < 3; ++i) f[35 + i] = static_cast<uint8_t>(spec.wirelessBootVersion[i]);
    f[38] = spec.wirelessAppKind;
    for (int i = 0; i < 3; ++i) f[39 + i] = static_cast<uint8_t>(spec.wirelessAppVersion[i]);
    for (size_t s = 0; s < 6; ++s) {
        const size_t relOffset = f.size() - 48;
        putLE(f, 48 + 8 * s, relOffset, 4);
        putLE(f, 48 + 8 * s + 4, spec.sections[s].size(), 4);
        f.insert(f.end(), spec.sections[s].begin(), spec.sections[s].end());
    }
    const uint32_t payloadLength = static_cast<uint32_t>(f.size() - 48);
    putLE(f, 4, payloadLength, 4);
    uint8_t sum = 0;
    for (size_t i = 48; i < f.size(); ++i)
        sum = static_cast<uint8_t>(sum + f[i]);
    f[14] = sum;
    return f;
}

// Re-computes byte 14 after a test has edited the payload.
inline void fixFirmwareSum(std::vector<uint8_t>& f)
{
    const uint32_t len = uint32_t(f[4]) | uint32_t(f[5]) << 8 | uint32_t(f[6]) << 16 | uint32_t(f[7]) << 24;
    uint8_t sum = 0;
    for (size_t i = 48; i < 48 + len && i < f.size(); ++i)
        sum = static_cast<uint8_t>(sum + f[i]);
    f[14] = sum;
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace vxtest
