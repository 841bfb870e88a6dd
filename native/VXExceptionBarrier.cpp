#include "VXExceptionBarrier.h"

#include "VFileLog.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace vxbarrier {
namespace {
std::atomic<long> gCaught { 0 };
}

void logCaught(const char* where, const char* what) noexcept
{
    ++gCaught;
    try {
        VFileLog::log(std::string(where ? where : "?") + ": exception caught at the library's border: " + (what ? what : ""));
    } catch (...) {
        // Out of memory even for the line: stderr needs no allocation.
        std::fprintf(stderr, "%s: exception caught at the library's border\n", where ? where : "?");
    }
}

long caughtCount() noexcept
{
    return gCaught.load();
}

} // namespace vxbarrier
