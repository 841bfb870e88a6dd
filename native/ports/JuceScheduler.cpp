#include "JuceScheduler.h"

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
        vxExceptionBarrier("timer tick", [&] { client.timerCallback(id); });
    }
    void stopAllTimers()
    {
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
    // Timers may only be destroyed while their callbacks cannot run.
    runLocked([this] {
        std::lock_guard<std::mutex> g(_lock);
        _timers.clear();
    });
}

void JuceScheduler::startTimer(TimerClient& client, int timerId, int intervalMs)
{
    runLocked([&] {
        std::lock_guard<std::mutex> g(_lock);
        auto& t = _timers[&client];
        if (!t)
            t = std::make_unique<ClientTimers>(client);
        t->startTimer(timerId, intervalMs);
    });
}

void JuceScheduler::stopTimer(TimerClient& client, int timerId)
{
    runLocked([&] {
        std::lock_guard<std::mutex> g(_lock);
        auto it = _timers.find(&client);
        if (it != _timers.end())
            it->second->stopTimer(timerId);
    });
}

bool JuceScheduler::isTimerRunning(TimerClient& client, int timerId)
{
    std::lock_guard<std::mutex> g(_lock);
    auto it = _timers.find(&client);
    return it != _timers.end() && it->second->isTimerRunning(timerId);
}

void JuceScheduler::removeClient(TimerClient& client)
{
    std::unique_ptr<ClientTimers> gone;
    runLocked([&] {
        std::lock_guard<std::mutex> g(_lock);
        auto it = _timers.find(&client);
        if (it == _timers.end())
            return;
        gone = std::move(it->second);
        _timers.erase(it);
        gone->stopAllTimers();
        gone.reset();
    });
}

void JuceScheduler::callAsync(std::function<void()> fn)
{
    juce::MessageManager::callAsync(std::move(fn));
}

bool JuceScheduler::isThisTheMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

void JuceScheduler::runLocked(const std::function<void()>& fn)
{
    if (isThisTheMessageThread() || !vxmessagethread::isRunning()) {
        fn();
        return;
    }
    // Holds the message thread idle, so no timer callback runs while fn changes timers.
    const juce::MessageManagerLock mml;
    fn();
}
