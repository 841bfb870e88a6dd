#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// LZO1X-1 compression and bounded LZO1X decompression shared by packets and the tool exports.
namespace vxlzo {

// Size of every scratch buffer that compressed or decompressed data passes through.
constexpr size_t kScratchSize = 50000;

// Worst case of LZO1X-1 output for n input bytes.
constexpr size_t worstCompressedSize(size_t n) { return n + n / 16 + 67; }

// Compresses n bytes. Returns false (out untouched) when the worst case does not fit the
// scratch buffer or the library fails its self-test. Serialised: LZO's work area is one per process.
bool compress(const uint8_t* src, size_t n, std::vector<uint8_t>& out);

// Decompresses into at most `capacity` bytes of dst. Returns the output length, or -1 for
// malformed input, output that would not fit, or input that is not used up. Never writes past capacity.
int decompress(const uint8_t* src, size_t n, uint8_t* dst, size_t capacity);

} // namespace vxlzo
