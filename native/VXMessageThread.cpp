#include "VXMessageThread.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace vxmessagethread {
namespace {

std::mutex gLock;
std::thread gThread;
bool gRunning = false;
std::vector<std::function<void()>> gSteps;

void teardown()
{
    std::vector<std::function<void()>> steps;
    {
        std::lock_guard<std::mutex> g(gLock);
        if (!gRunning)
            return;
        steps.swap(gSteps);
    }
    // Devices and timers go on the message thread while it still dispatches, newest first.
    runAndWait([&] {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            (*it)();
    });
    {
        std::lock_guard<std::mutex> g(gLock);
        gRunning = false;
    }
    juce::MessageManager::getInstance()->stopDispatchLoop();
    gThread.join();
    // JUCE's own shutdown objects must go before the message manager, and both before the
    // process's static destructors (JUCE's list of them is destroyed first otherwise).
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
}

struct WarmUpTimer : juce::Timer
{
    void timerCallback() override {}
};

} // namespace

void ensureStarted()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::promise<void> ready;
        gThread = std::thread([&ready] {
            auto* mm = juce::MessageManager::getInstance();
            mm->setCurrentThreadAsMessageThread();
            ready.set_value();
            mm->runDispatchLoop();
        });
        ready.get_future().wait();
        {
            std::lock_guard<std::mutex> g(gLock);
            gRunning = true;
        }
        // Make JUCE's timer thread and its other shutdown-time statics exist now, so they are
        // registered before our exit handler and therefore outlive it.
        runAndWait([] {
            WarmUpTimer t;
            t.startTimer(1000);
            t.stopTimer();
        });
        std::atexit(teardown);
    });
}

bool isRunning()
{
    std::lock_guard<std::mutex> g(gLock);
    return gRunning;
}

bool runAndWait(const std::function<void()>& fn)
{
    if (!isRunning())
        return false;
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return false;
    if (mm->isThisTheMessageThread()) {
        fn();
        return true;
    }
    // The promise lives on the heap and is shared with the posted call: whichever side finishes
    // last frees it, so the message thread never signals into a frame that has already returned.
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    if (!juce::MessageManager::callAsync([&fn, done] {
            fn();
            done->set_value();
        }))
        return false;
    future.wait();
    return true;
}

void addShutdownStep(std::function<void()> step)
{
    std::lock_guard<std::mutex> g(gLock);
    gSteps.push_back(std::move(step));
}

} // namespace vxmessagethread
