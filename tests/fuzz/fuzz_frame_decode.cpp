// Arbitrary bytes as a frame body: nibble decoding and LZO decompression stay in bounds.
#include "VXLzo.h"
#include "VXMIDIMessage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint16_t outLength = static_cast<uint16_t>(data[0] | (data[1] & 0x3F) << 8);
    std::vector<uint8_t> out(outLength);
    const uint16_t nibbles = static_cast<uint16_t>(size - 2 > 0xFFFF ? 0xFFFF : size - 2);
    DecodeToMIDSysEx(out.data(), outLength, data + 2, nibbles & 0xFFFE);

    std::vector<uint8_t> scratch(vxlzo::kScratchSize);
    vxlzo::decompress(data + 2, size - 2, scratch.data(), scratch.size());
    return 0;
}
