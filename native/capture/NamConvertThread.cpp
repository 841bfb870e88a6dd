#include "NamConvertThread.h"

NamConvertThread& NamConvertThread::instance()
{
    static NamConvertThread thread;
    return thread;
}

namespace {
// The thread object exists from the moment the library is loaded.
[[maybe_unused]] const bool gMadeAtLoad = (NamConvertThread::instance(), true);
}

NamConvertThread::NamConvertThread() : juce::Thread("NamConvertThread") {}

void NamConvertThread::setJob(NamConvertJob job)
{
    std::lock_guard<std::mutex> g(_lock);
    _job = std::move(job);
}

NamConvertJob NamConvertThread::job() const
{
    std::lock_guard<std::mutex> g(_lock);
    return _job;
}

void NamConvertThread::run()
{
    // The conversion itself is not part of this build yet: a started thread ends at once.
}
