#pragma once
// The lock order of the library: the message thread first, then a device lock, never the
// reverse. A thread that holds a device lock must therefore never wait for the message thread,
// and the simplest rule that guarantees it is the one enforced here: no scheduler call is made
// while a device lock is held. Device locks count themselves per thread; every scheduler entry
// checks the count. A violation fails a debug build at once and is counted (and logged) in
// every build, so the tests see it whatever the build type.
#include <mutex>

namespace vxlockorder {

// A device's lock: a plain mutex that counts how many device locks the calling thread holds.
class DeviceMutex
{
public:
    void lock();
    void unlock();
    bool try_lock();

private:
    std::mutex _m;
};

// Device locks held by the calling thread.
int deviceLocksHeld();

// Called at the entry of every scheduler operation that may wait for, or change what runs on,
// the message thread.
void checkSchedulerEntry(const char* operation);

// Lock-order faults found so far in this process (for tests).
long violations();

} // namespace vxlockorder
