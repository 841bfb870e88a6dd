/*
 * Counts held device locks in a thread-local, raised after locking and lowered before unlocking,
 * so a scheduler entry can test its own thread's count without synchronisation; the violation
 * count is shared and therefore atomic.
 */
#include "LockOrder.h"

#include "VFileLog.h"

#include <atomic>
#include <cassert>
#include <string>

namespace vxlockorder {
namespace {
thread_local int tHeld = 0;
std::atomic<long> gViolations { 0 };
}

void DeviceMutex::lock()
{
    _m.lock();
    ++tHeld;
}

void DeviceMutex::unlock()
{
    --tHeld;
    _m.unlock();
}

bool DeviceMutex::try_lock()
{
    if (!_m.try_lock())
        return false;
    ++tHeld;
    return true;
}

int deviceLocksHeld()
{
    return tHeld;
}

void checkSchedulerEntry(const char* operation)
{
    if (tHeld == 0)
        return;
    ++gViolations;
    VFileLog::log(std::string("lock order violated: scheduler ") + operation + " entered while holding a device lock");
    // The negated literal is false, so this fails wherever assertions are compiled in.
    assert(!"scheduler entered while holding a device lock");
}

long violations()
{
    return gViolations.load();
}

} // namespace vxlockorder
