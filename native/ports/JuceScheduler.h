#pragma once
#include "Scheduler.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

// Production scheduler: one JUCE MultiTimer per client, created, changed and destroyed only on
// the library's message thread. Changes asked for on another thread are posted to it in order;
// the message-manager lock is never taken.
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

private:
    class ClientTimers;
    // Runs fn on the message thread: at once there, posted from elsewhere (in posting order).
    void onMessageThread(std::function<void()> fn);

    std::mutex _lock; // guards _timers; held on the message thread while it changes them
    std::map<TimerClient*, std::unique_ptr<ClientTimers>> _timers;
};
