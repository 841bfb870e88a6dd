// An intact capture record as the processor checks it (its length words and CRC by the record's own
// routine), for tests that write captures through the device link.
#pragma once

#include "capture/CaptureRecord.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vxtest {

// `fill` in every byte of the extension, so two captures differ.
inline std::vector<uint8_t> intactCapture(uint8_t fill)
{
    std::vector<uint8_t> c(vxcapture::kRecordSize, 0);
    std::fill(c.begin() + vxcapture::kOffExtend, c.end(), fill);
    const auto le = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            c[at + k] = uint8_t(v >> (8 * k));
    };
    le(4, 8840);
    le(vxcapture::kOffExtLength, 8704);
    vxcapture::storeCaptureCrc(c.data(), c.size());
    return c;
}

} // namespace vxtest
