#include "VirtualClock.h"

#include <algorithm>

VirtualClock::VirtualClock() : _messageThread(std::this_thread::get_id()) {}

int64_t VirtualClock::now() const
{
    std::lock_guard<std::recursive_mutex> g(_lock);
    return _now;
}

void VirtualClock::advance(int64_t ms)
{
    std::lock_guard<std::recursive_mutex> g(_lock);
    const int64_t target = _now + ms;
    runAsyncsLocked();
    for (;;) {
        auto next = std::min_element(_timers.begin(), _timers.end(), [](const Timer& a, const Timer& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == _timers.end() || next->due > target)
            break;
        _now = next->due;
        TimerClient* client = next->client;
        const int id = next->id;
        // Reschedule before the tick, so a tick that stops or restarts its own timer wins.
        next->due += next->interval;
        next->order = _order++;
        client->timerCallback(id);
        runAsyncsLocked();
    }
    _now = target;
}

void VirtualClock::startTimer(TimerClient& client, int timerId, int intervalMs)
{
    std::lock_guard<std::recursive_mutex> g(_lock);
    stopTimer(client, timerId);
    _timers.push_back({ &client, timerId, std::max(1, intervalMs), _now + std::max(1, intervalMs), _order++ });
}

void VirtualClock::stopTimer(TimerClient& client, int timerId)
{
    std::lock_guard<std::recursive_mutex> g(_lock);
    std::erase_if(_timers, [&](const Timer& t) { return t.client == &client && t.id == timerId; });
}

bool VirtualClock::isTimerRunning(TimerClient& client, int timerId)
{
    return intervalOf(client, timerId) != 0;
}

int VirtualClock::intervalOf(TimerClient& client, int timerId)
{
    std::lock_guard<std::recursive_mutex> g(_lock);
    for (auto& t : _timers)
        if (t.client == &client && t.id == timerId)
            return t.interval;
    return 0;
}

void VirtualClock::removeClient(TimerClient& client)
{
    std::lock_guard<std::recursive_mutex> g(_lock);
    std::erase_if(_timers, [&](const Timer& t) { return t.client == &client; });
}

void VirtualClock::callAsync(std::function<void()> fn)
{
    std::lock_guard<std::recursive_mutex> g(_lock);
    _asyncs.push_back(std::move(fn));
}

bool VirtualClock::isThisTheMessageThread()
{
    return std::this_thread::get_id() == _messageThread;
}

void VirtualClock::runLocked(const std::function<void()>& fn)
{
    std::lock_guard<std::recursive_mutex> g(_lock);
    fn();
}

void VirtualClock::runAsyncsLocked()
{
    while (!_asyncs.empty()) {
        auto fn = std::move(_asyncs.front());
        _asyncs.pop_front();
        fn();
    }
}
