#include "VXLibTools.h"

#include "VXLzo.h"

#include <cstring>
#include <vector>

VX_EXPORT int32_t toolStartCompress(const uint8_t* source, int32_t length, uint8_t* destination)
{
    if (length < 0 || destination == nullptr || (source == nullptr && length > 0))
        return -1;
    std::vector<uint8_t> out;
    if (!vxlzo::compress(source, static_cast<size_t>(length), out))
        return -1;
    std::memcpy(destination, out.data(), out.size());
    return static_cast<int32_t>(out.size());
}

VX_EXPORT int32_t toolStartDecompress(const uint8_t* source, int32_t length, uint8_t* destination)
{
    if (length < 0 || source == nullptr || destination == nullptr)
        return -1;
    // Decompress into the call's own scratch buffer, so a failure leaves the destination as it was.
    std::vector<uint8_t> scratch(vxlzo::kScratchSize);
    const int n = vxlzo::decompress(source, static_cast<size_t>(length), scratch.data(), scratch.size());
    if (n < 0)
        return -1;
    std::memcpy(destination, scratch.data(), static_cast<size_t>(n));
    return n;
}
