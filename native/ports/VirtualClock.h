#pragma once
#include "Scheduler.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// A scheduler whose time moves only when a test advances it. Its message thread is either the
// thread that made the clock (ticks and deferred calls run inside advance() on the caller), or
// a real thread of its own (advance() hands the work to it and waits), so that ticks run
// concurrently with the calls the test makes, as they do in production. Its own lock is never
// held while a tick or a deferred call runs, so it hides no lock-order fault of its clients.
class VirtualClock : public Scheduler
{
public:
    enum class MessageThread { Caller, Own };
    explicit VirtualClock(MessageThread thread = MessageThread::Caller);
    ~VirtualClock() override;

    // Moves time forward by ms, firing every timer that falls due, in time order.
    void advance(int64_t ms);
    int64_t now() const;

    void startTimer(TimerClient& client, int timerId, int intervalMs) override;
    void stopTimer(TimerClient& client, int timerId) override;
    bool isTimerRunning(TimerClient& client, int timerId) override;
    void removeClient(TimerClient& client) override;
    void callAsync(std::function<void()> fn) override;
    bool isThisTheMessageThread() override;
    // Virtual time does not wait; the pauses are only added up.
    void pause(int milliseconds) override { _paused += milliseconds; }
    int64_t pausedMs() const { return _paused; }

    // The interval of a running timer, 0 when it is not running.
    int intervalOf(TimerClient& client, int timerId);
    MessageThread messageThread() const { return _mode; }

private:
    struct Timer
    {
        TimerClient* client;
        int id;
        int interval;
        int64_t due;
        uint64_t order;
    };
    void advanceHere(int64_t ms);
    void runAsyncs();
    void threadLoop();

    const MessageThread _mode;
    mutable std::mutex _lock;
    std::condition_variable _tickEnded;
    std::atomic<int64_t> _paused { 0 };
    std::thread::id _messageThread;
    int64_t _now = 0;
    uint64_t _order = 0;
    std::vector<Timer> _timers;
    std::deque<std::function<void()>> _asyncs;
    TimerClient* _ticking = nullptr; // the client whose tick is running

    // The own message thread and the advances handed to it.
    std::condition_variable _jobsChanged;
    std::deque<int64_t> _jobs;
    uint64_t _jobsQueued = 0, _jobsDone = 0;
    bool _quit = false;
    std::thread _thread;
};
