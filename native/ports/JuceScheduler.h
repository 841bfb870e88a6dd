#pragma once
#include "Scheduler.h"

#include <map>
#include <memory>
#include <mutex>

// Production scheduler: one JUCE MultiTimer per client on the library's message thread.
class JuceScheduler : public Scheduler
{
public:
    JuceScheduler(); // starts the message thread
    ~JuceScheduler() override;

    void startTimer(TimerClient& client, int timerId, int intervalMs) override;
    void stopTimer(TimerClient& client, int timerId) override;
    bool isTimerRunning(TimerClient& client, int timerId) override;
    void removeClient(TimerClient& client) override;
    void callAsync(std::function<void()> fn) override;
    bool isThisTheMessageThread() override;
    void runLocked(const std::function<void()>& fn) override;

private:
    class ClientTimers;
    std::mutex _lock;
    std::map<TimerClient*, std::unique_ptr<ClientTimers>> _timers;
};
