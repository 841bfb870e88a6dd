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

// Timers and deferred calls on a message thread. Production runs them on the library's JUCE
// message thread; tests drive a virtual clock tick by tick, on the test's thread or on a real
// second thread.
//
// Timer changes made from another thread never wait for the message thread: they are handed to
// it (the production scheduler posts them, in order). Only removeClient() waits, for a tick of
// that client that is running. No device lock may be held when any of these is called (the
// lock order is message thread first, then device); each implementation checks it
// (vxlockorder::checkSchedulerEntry).
class Scheduler
{
public:
    virtual ~Scheduler() = default;

    // Starting an already running timer restarts it with the new interval.
    virtual void startTimer(TimerClient& client, int timerId, int intervalMs) = 0;
    virtual void stopTimer(TimerClient& client, int timerId) = 0;
    // What the message thread has applied so far.
    virtual bool isTimerRunning(TimerClient& client, int timerId) = 0;
    // Stops every timer of the client; afterwards no tick of it runs or will start.
    virtual void removeClient(TimerClient& client) = 0;

    virtual void callAsync(std::function<void()> fn) = 0;
    virtual bool isThisTheMessageThread() = 0;
    // Holds the calling thread for a moment (the boot-loader needs one between two messages).
    virtual void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};
