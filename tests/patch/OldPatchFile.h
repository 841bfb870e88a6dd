#pragma once
// Builds old binary patch files for tests: the 17-byte header and big-endian records.
#include "model/VXByteList.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vxtest {

inline VXByteList be16(int v) { return { static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v) }; }
inline VXByteList be32(int32_t v)
{
    return { static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v) };
}
inline VXByteList beFloat(float f)
{
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    return be32(bits);
}
inline VXByteList floats(int count, float f)
{
    VXByteList out;
    for (int i = 0; i < count; ++i) {
        const VXByteList one = beFloat(f);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}
inline VXByteList text(const std::string& s) { return VXByteList(s.begin(), s.end()); }
template <typename... More>
VXByteList cat(VXByteList first, const More&... more)
{
    (first.insert(first.end(), more.begin(), more.end()), ...);
    return first;
}

struct OldPatchFile {
    int kind = 0;
    int flag = 256;
    // Bytes 15 and 16; computed from the records when not given.
    std::optional<std::pair<int, int>> checksum;
    std::vector<VXByteList> records;
    // Bytes after the last record. The older editor's record loop reads a record only when two
    // more bytes follow it, so its files end with two bytes that start no record.
    VXByteList trailer;

    void record(int32_t id, const VXByteList& value)
    {
        records.push_back(cat(be16(static_cast<int>(value.size()) + 4), be32(id), value));
    }

    int recordSum() const
    {
        int sum = 0;
        for (const auto& r : records)
            for (uint8_t b : r)
                sum += b;
        for (uint8_t b : trailer)
            sum += b;
        return sum;
    }

    VXByteList bytes() const
    {
        VXByteList out { 'T', 'S', 'R', 'P', 0, 0, 0, 0, static_cast<uint8_t>(kind), 0, 0, 0, 0,
            static_cast<uint8_t>(flag), static_cast<uint8_t>(flag >> 8), 0, 0 };
        const int b = recordSum() & 0xFF;
        const auto [high, low] = checksum.value_or(std::pair<int, int> { (b >> 4) & 15, b & 15 });
        out[15] = static_cast<uint8_t>(high);
        out[16] = static_cast<uint8_t>(low);
        for (const auto& r : records)
            out.insert(out.end(), r.begin(), r.end());
        out.insert(out.end(), trailer.begin(), trailer.end());
        return out;
    }

    // One record of an unused id whose bytes add up to exactly `target`.
    static OldPatchFile withRecordSum(int target)
    {
        for (int k = 0;; ++k) {
            const int n = 4 + k + 1;
            const int rest = target - (n >> 8) - (n & 0xFF) - 0x77 - 0x77 - k * 0xFF;
            if (rest >= 0 && rest <= 0xFF) {
                OldPatchFile f;
                VXByteList value(static_cast<size_t>(k), 0xFF);
                value.push_back(static_cast<uint8_t>(rest));
                f.record(0x7777, value);
                return f;
            }
        }
    }

    static OldPatchFile sample()
    {
        OldPatchFile f;
        f.record(0x2000400, cat(be16(0), text("Sample Old")));
        f.record(0x2001000, text("Test Bench"));
        f.record(0x2500, be16(80));
        f.record(0x1000D00, cat(be16(0), be16(1)));
        f.record(0x1000F00, cat(be16(0), be16(0)));
        f.record(0x2000A00, cat(be16(0), floats(25, 0.5f)));
        f.record(0x3000100, cat(be16(0), be16(2), be32(0x02000003), VXByteList { 1 }));
        f.record(0x2000800, cat(be16(0), floats(25, 50.0f)));
        f.record(0x1000600, cat(be16(0), be16(0)));
        f.record(0x1000600, cat(be16(1), be16(13)));
        return f;
    }
};

} // namespace vxtest
