/*
 * Puts size checks around LZO: compress works in a scratch buffer and moves the result to the
 * caller's vector on success, while decompress writes straight into the caller's memory, within
 * the given capacity.
 */
#include "VXLzo.h"

#include <lzo/lzo1x.h>

#include <mutex>

namespace vxlzo {
namespace {

bool selfTestPassed()
{
    // The static runs lzo_init once, ahead of the first LZO call, and keeps its result for later
    // calls.
    static const bool ok = (lzo_init() == LZO_E_OK);
    return ok;
}

std::mutex& workLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

bool compress(const uint8_t* src, size_t n, std::vector<uint8_t>& out)
{
    // The largest n let through is 46996: 46996 + 2937 + 67 = 50000.
    if (!selfTestPassed() || worstCompressedSize(n) > kScratchSize || (src == nullptr && n != 0))
        return false;
    static const uint8_t empty = 0;
    if (src == nullptr)
        src = &empty;

    std::lock_guard<std::mutex> guard(workLock());
    static std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    std::vector<uint8_t> scratch(kScratchSize);
    lzo_uint outLen = scratch.size();
    if (lzo1x_1_compress(src, n, scratch.data(), &outLen, work.data()) != LZO_E_OK)
        return false;
    scratch.resize(outLen);
    out = std::move(scratch);
    return true;
}

int decompress(const uint8_t* src, size_t n, uint8_t* dst, size_t capacity)
{
    if (!selfTestPassed() || src == nullptr || dst == nullptr)
        return -1;
    lzo_uint outLen = capacity;
    // The _safe variant checks both the input and the output bounds.
    int rc = lzo1x_decompress_safe(src, n, dst, &outLen, nullptr);
    if (rc != LZO_E_OK || outLen > capacity)
        return -1;
    return static_cast<int>(outLen);
}

} // namespace vxlzo
