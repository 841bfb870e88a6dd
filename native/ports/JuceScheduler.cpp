/*
 * Runs client timers on the message thread and keeps them in a map guarded by _lock. Starts and
 * stops are posted there without waiting, while removeClient() and the destructor wait for their
 * work to finish. When the loop is not running, timer changes are made on the calling thread
 * instead. Operations that change a client's timers or post a call first check that the caller
 * holds no device lock.
 */
#include "JuceScheduler.h"

#include "LockOrder.h"
#include "VXExceptionBarrier.h"
#include "VXMessageThread.h"

#include <juce_events/juce_events.h>

class JuceScheduler::ClientTimers : public juce::MultiTimer
{
public:
    explicit ClientTimers(TimerClient& c) : client(c) {}
    ~ClientTimers() override { stopAllTimers(); }
    void timerCallback(int id) override
    {
        // _lock is not held during a tick, so a client may start or stop its own timers from
        // inside it.
        vxExceptionBarrier("timer tick", [&] { client.timerCallback(id); });
    }
    void stopAllTimers()
    {
        // Covers ids 0 to 7; a higher id needs a larger bound.
        for (int id = 0; id < 8; ++id)
            stopTimer(id);
    }
    TimerClient& client;
};

JuceScheduler::JuceScheduler()
{
    vxmessagethread::ensureStarted();
}

JuceScheduler::~JuceScheduler()
{
    // Timers are destroyed where their callbacks run, so none can be running.
    std::map<TimerClient*, std::unique_ptr<ClientTimers>> gone;
    auto clear = [&] {
        std::lock_guard<std::mutex> g(_lock);
        gone.swap(_timers);
        gone.clear();
    };
    if (isThisTheMessageThread() || !vxmessagethread::runAndWait(clear))
        clear();
}

void JuceScheduler::onMessageThread(std::function<void()> fn)
{
    if (isThisTheMessageThread() || !vxmessagethread::isRunning())
        fn();
    else
        juce::MessageManager::callAsync(std::move(fn));
}

void JuceScheduler::startTimer(TimerClient& client, int timerId, int intervalMs)
{
    vxlockorder::checkSchedulerEntry("startTimer");
    // The client outlives the posted call: removeClient() waits for everything posted before it.
    onMessageThread([this, c = &client, timerId, intervalMs] {
        std::lock_guard<std::mutex> g(_lock);
        auto& t = _timers[c];
        // The first start creates the client's entry; starting a running id again restarts it with
        // the new interval.
        if (!t)
            t = std::make_unique<ClientTimers>(*c);
        t->startTimer(timerId, intervalMs);
    });
}

void JuceScheduler::stopTimer(TimerClient& client, int timerId)
{
    vxlockorder::checkSchedulerEntry("stopTimer");
    onMessageThread([this, c = &client, timerId] {
        std::lock_guard<std::mutex> g(_lock);
        auto it = _timers.find(c);
        if (it != _timers.end())
            it->second->stopTimer(timerId);
    });
}

bool JuceScheduler::isTimerRunning(TimerClient& client, int timerId)
{
    // Reads the map as it is now: a start or stop still waiting in the message queue does not show
    // yet.
    std::lock_guard<std::mutex> g(_lock);
    auto it = _timers.find(&client);
    return it != _timers.end() && it->second->isTimerRunning(timerId);
}

void JuceScheduler::removeClient(TimerClient& client)
{
    vxlockorder::checkSchedulerEntry("removeClient");
    std::unique_ptr<ClientTimers> gone;
    auto remove = [&] {
        std::lock_guard<std::mutex> g(_lock);
        auto it = _timers.find(&client);
        if (it == _timers.end())
            return;
        gone = std::move(it->second);
        _timers.erase(it);
        gone->stopAllTimers();
        // Destroyed inside the lambda, so the timers end on the thread that runs it and not later
        // on the caller's.
        gone.reset();
    };
    // Waits for the changes posted before it and for a tick of the client that is running. A
    // loop that has ended runs nothing any more, so the timers can go here.
    if (isThisTheMessageThread() || !vxmessagethread::runAndWait(remove))
        remove();
}

void JuceScheduler::callAsync(std::function<void()> fn)
{
    vxlockorder::checkSchedulerEntry("callAsync");
    juce::MessageManager::callAsync(std::move(fn));
}

bool JuceScheduler::isThisTheMessageThread()
{
    // Asking must not create the message manager; while there is none, the answer is false.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}
