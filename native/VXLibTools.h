#pragma once
// The library's C interface. The app never includes this header: it binds the exports by name.
// Tests include it to call the exports directly.
#include <cstdint>

#include "VXExport.h"

// LZO1X-1 compression of `length` bytes into `destination`, which must hold
// length + length / 16 + 67 bytes. Returns the compressed length, or -1 when that worst case
// exceeds the 50000-byte scratch buffer or the arguments are invalid.
VX_EXPORT int32_t toolStartCompress(const uint8_t* source, int32_t length, uint8_t* destination);

// LZO1X decompression; returns the output length, or -1 for malformed input, an output over
// 50000 bytes or input not used up (the destination is then unchanged).
VX_EXPORT int32_t toolStartDecompress(const uint8_t* source, int32_t length, uint8_t* destination);
