/*
 * Keeps a list of timers with due times and steps the current time from one due time to the next,
 * ticking as it goes. advance() does this directly through advanceHere(), or queues the step for
 * threadLoop() and blocks until it is counted as done. One mutex guards the timers, deferred
 * calls, jobs and current time, and is released around each callback, so a tick can start or stop
 * timers. removeClient() relies on _ticking and _tickEnded to wait out a running tick.
 */
#include "VirtualClock.h"

#include "LockOrder.h"

#include <algorithm>
#include <future>

VirtualClock::VirtualClock(MessageThread thread) : _mode(thread), _messageThread(std::this_thread::get_id())
{
    if (_mode == MessageThread::Own) {
        std::promise<void> started;
        _thread = std::thread([this, &started] {
            {
                std::lock_guard<std::mutex> g(_lock);
                _messageThread = std::this_thread::get_id();
            }
            started.set_value();
            threadLoop();
        });
        // Until the new thread has stored its id, _messageThread still names the constructing
        // thread; waiting here means no caller can see that value.
        started.get_future().wait();
    }
}

VirtualClock::~VirtualClock()
{
    if (_thread.joinable()) {
        {
            std::lock_guard<std::mutex> g(_lock);
            _quit = true;
        }
        _jobsChanged.notify_all();
        _thread.join();
    }
}

int64_t VirtualClock::now() const
{
    std::lock_guard<std::mutex> g(_lock);
    return _now;
}

void VirtualClock::advance(int64_t ms)
{
    vxlockorder::checkSchedulerEntry("advance");
    // Work advanced from the message thread itself must run here: queued, it would wait for a job
    // that only this blocked thread could finish.
    if (_mode == MessageThread::Caller || isThisTheMessageThread()) {
        advanceHere(ms);
        return;
    }
    std::unique_lock<std::mutex> g(_lock);
    _jobs.push_back(ms);
    // Jobs are taken from the front in order, so once _jobsDone reaches this number, this caller's
    // own job has run and not merely someone else's.
    const uint64_t mine = ++_jobsQueued;
    _jobsChanged.notify_all();
    _jobsChanged.wait(g, [&] { return _jobsDone >= mine; });
}

void VirtualClock::threadLoop()
{
    std::unique_lock<std::mutex> g(_lock);
    for (;;) {
        _jobsChanged.wait(g, [&] { return _quit || !_jobs.empty(); });
        if (_quit)
            return;
        const int64_t ms = _jobs.front();
        _jobs.pop_front();
        g.unlock();
        advanceHere(ms);
        g.lock();
        ++_jobsDone;
        _jobsChanged.notify_all();
    }
}

void VirtualClock::advanceHere(int64_t ms)
{
    int64_t target;
    {
        std::lock_guard<std::mutex> g(_lock);
        target = _now + ms;
    }
    runAsyncs();
    for (;;) {
        TimerClient* client = nullptr;
        int id = 0;
        {
            std::lock_guard<std::mutex> g(_lock);
            // Equal due times go to the timer started or rescheduled longest ago. With A every 10
            // ms and B every 20 ms, started in that order at 0, A ticks at 10 and moves to 20 with
            // a newer order number, so at 20 B ticks before A.
            auto next = std::min_element(_timers.begin(), _timers.end(), [](const Timer& a, const Timer& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
            if (next == _timers.end() || next->due > target) {
                _now = target;
                return;
            }
            _now = next->due;
            client = next->client;
            id = next->id;
            // Reschedule before the tick, so a tick that stops or restarts its own timer wins.
            next->due += next->interval;
            next->order = _order++;
            _ticking = client;
        }
        client->timerCallback(id);
        {
            std::lock_guard<std::mutex> g(_lock);
            _ticking = nullptr;
        }
        _tickEnded.notify_all();
        runAsyncs();
    }
}

void VirtualClock::startTimer(TimerClient& client, int timerId, int intervalMs)
{
    vxlockorder::checkSchedulerEntry("startTimer");
    std::lock_guard<std::mutex> g(_lock);
    std::erase_if(_timers, [&](const Timer& t) { return t.client == &client && t.id == timerId; });
    // With an interval of 0 the due time would never pass the target and advanceHere() would not
    // end. It also leaves 0 free to mean "not running" in intervalOf().
    const int interval = std::max(1, intervalMs);
    _timers.push_back({ &client, timerId, interval, _now + interval, _order++ });
}

void VirtualClock::stopTimer(TimerClient& client, int timerId)
{
    vxlockorder::checkSchedulerEntry("stopTimer");
    std::lock_guard<std::mutex> g(_lock);
    std::erase_if(_timers, [&](const Timer& t) { return t.client == &client && t.id == timerId; });
}

bool VirtualClock::isTimerRunning(TimerClient& client, int timerId)
{
    return intervalOf(client, timerId) != 0;
}

int VirtualClock::intervalOf(TimerClient& client, int timerId)
{
    std::lock_guard<std::mutex> g(_lock);
    for (auto& t : _timers)
        if (t.client == &client && t.id == timerId)
            return t.interval;
    return 0;
}

void VirtualClock::removeClient(TimerClient& client)
{
    vxlockorder::checkSchedulerEntry("removeClient");
    std::unique_lock<std::mutex> g(_lock);
    // Once the entries are gone no new tick of this client can be picked, which leaves at most one
    // already running. On the message thread that tick would be further up the same stack, so
    // waiting for it would never end.
    std::erase_if(_timers, [&](const Timer& t) { return t.client == &client; });
    // A tick of the client running on the message thread ends before the client may go.
    if (std::this_thread::get_id() != _messageThread)
        _tickEnded.wait(g, [&] { return _ticking != &client; });
}

void VirtualClock::callAsync(std::function<void()> fn)
{
    vxlockorder::checkSchedulerEntry("callAsync");
    std::lock_guard<std::mutex> g(_lock);
    _asyncs.push_back(std::move(fn));
}

bool VirtualClock::isThisTheMessageThread()
{
    std::lock_guard<std::mutex> g(_lock);
    return std::this_thread::get_id() == _messageThread;
}

void VirtualClock::runAsyncs()
{
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> g(_lock);
            if (_asyncs.empty())
                return;
            // Taken out one by one and called without the lock, so a deferred call may defer
            // another, which still runs in this pass.
            fn = std::move(_asyncs.front());
            _asyncs.pop_front();
        }
        fn();
    }
}
