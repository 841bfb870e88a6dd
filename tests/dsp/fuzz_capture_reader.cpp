// Any byte string handed to the capture reader, its CRC check, its conversion and its
// finiteness check: nothing may read outside the input, and what comes out keeps its promises.
#include "capture/CaptureRecord.h"
#include "capture/ToneCatchFile.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    (void)vxcapture::captureCrc(bytes.data(), bytes.size());
    (void)vxcapture::captureIsIntact(bytes.data(), bytes.size());
    (void)vxcapture::captureValuesAreFinite(bytes.data(), bytes.size());

    const auto parsed = ToneCatchFile::fromBytes(bytes);
    if ((size >= 136) != parsed.has_value())
        std::abort();
    if (parsed) {
        // A round trip gives the same bytes, NaNs of every kind included; only a float field of
        // all ones comes back as -1.0, as the format reads it.
        std::vector<uint8_t> expected = bytes;
        auto minusOne = [&](size_t at, size_t width) {
            if (std::all_of(expected.begin() + at, expected.begin() + at + width, [](uint8_t b) { return b == 0xFF; })) {
                const uint64_t bits = width == 8 ? std::bit_cast<uint64_t>(-1.0) : std::bit_cast<uint32_t>(-1.0f);
                for (size_t i = 0; i < width; ++i)
                    expected[at + i] = static_cast<uint8_t>(bits >> (8 * i));
            }
        };
        for (size_t at = 24; at < 104; at += 8)
            minusOne(at, 8);
        for (size_t at = 104; at < 120; at += 4)
            minusOne(at, 4);
        if (parsed->toBytes() != expected)
            std::abort();
        (void)parsed->calcCrc16();
        ToneCatchFile target;
        if (ToneCatchUtils::convertCatchFileType0Ver0(target, *parsed)) {
            const auto out = target.toBytes();
            if (out.size() != vxcapture::kRecordSize || !vxcapture::captureIsIntact(out.data(), out.size()))
                std::abort();
        }
    }
    const auto handled = ToneCatchConversion::handelData({ bytes });
    if (handled.size() != 1)
        std::abort();
    const auto& h = handled[0];
    // Each entry is unchanged, a current intact capture, or the 136-byte default record.
    if (h != bytes && h.size() != 136 && !(h.size() == vxcapture::kRecordSize && vxcapture::captureIsIntact(h.data(), h.size())))
        std::abort();
    return 0;
}
