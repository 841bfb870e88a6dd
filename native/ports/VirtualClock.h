#pragma once
#include "Scheduler.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// A scheduler whose time moves only when a test advances it. The thread that made the clock
// plays the message thread: ticks and deferred calls run inside advance(), holding the same
// lock that runLocked() takes, just as JUCE's message-manager lock holds the message thread.
class VirtualClock : public Scheduler
{
public:
    VirtualClock();

    // Moves time forward by ms, firing every timer that falls due, in time order.
    void advance(int64_t ms);
    int64_t now() const;

    void startTimer(TimerClient& client, int timerId, int intervalMs) override;
    void stopTimer(TimerClient& client, int timerId) override;
    bool isTimerRunning(TimerClient& client, int timerId) override;
    void removeClient(TimerClient& client) override;
    void callAsync(std::function<void()> fn) override;
    bool isThisTheMessageThread() override;
    void runLocked(const std::function<void()>& fn) override;
    // Virtual time does not wait; the pauses are only added up.
    void pause(int milliseconds) override { _paused += milliseconds; }
    int64_t pausedMs() const { return _paused; }

    // The interval of a running timer, 0 when it is not running.
    int intervalOf(TimerClient& client, int timerId);

private:
    struct Timer
    {
        TimerClient* client;
        int id;
        int interval;
        int64_t due;
        uint64_t order;
    };
    void runAsyncsLocked();

    mutable std::recursive_mutex _lock;
    std::atomic<int64_t> _paused { 0 };
    std::thread::id _messageThread;
    int64_t _now = 0;
    uint64_t _order = 0;
    std::vector<Timer> _timers;
    std::deque<std::function<void()>> _asyncs;
};
