// Any byte string handed to the capture reader, its CRC check, its conversion and its
// finiteness check: nothing may read outside the input, and what comes out keeps its promises.
#include "capture/CaptureRecord.h"
#include "capture/ToneCatchFile.h"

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
        if (parsed->toBytes().size() != size)
            std::abort();
        (void)parsed->calcCrc16();
        ToneCatchFile target;
        if (ToneCatchUtils::convertCatchFileType0Ver0(target, *parsed)) {
            const auto out = target.toBytes();
            if (out.size() != vxcapture::kRecordSize || !vxcapture::captureIsIntact(out.data(), out.size()))
                std::abort();
        }
    }
    const auto handled = TcHelper::handelData({ bytes });
    if (handled.size() != 1)
        std::abort();
    const auto& h = handled[0];
    // Each entry is unchanged, a current intact capture, or the 136-byte default record.
    if (h != bytes && h.size() != 136 && !(h.size() == vxcapture::kRecordSize && vxcapture::captureIsIntact(h.data(), h.size())))
        std::abort();
    return 0;
}
