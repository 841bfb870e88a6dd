#pragma once
#include <chrono>
#include <functional>
#include <thread>

// Receives the ticks of the timers it started, on the scheduler's message thread.
class TimerClient
{
public:
    virtual ~TimerClient() = default;
    virtual void timerCallback(int timerId) = 0;
};

// Timers, deferred calls and the message-thread lock. Production runs them on the library's
// JUCE message thread; tests drive a virtual clock tick by tick.
class Scheduler
{
public:
    virtual ~Scheduler() = default;

    // Starting an already running timer restarts it with the new interval.
    virtual void startTimer(TimerClient& client, int timerId, int intervalMs) = 0;
    virtual void stopTimer(TimerClient& client, int timerId) = 0;
    virtual bool isTimerRunning(TimerClient& client, int timerId) = 0;
    // Stops every timer of the client; afterwards no tick of it runs or will start.
    virtual void removeClient(TimerClient& client) = 0;

    virtual void callAsync(std::function<void()> fn) = 0;
    virtual bool isThisTheMessageThread() = 0;
    // Runs fn on the calling thread while the message thread is held idle (directly when
    // called on the message thread). Never call it while holding a device lock.
    virtual void runLocked(const std::function<void()>& fn) = 0;
    // Holds the calling thread for a moment (the boot-loader needs one between two messages).
    virtual void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};
