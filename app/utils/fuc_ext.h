// Throttle and debounce for UI handlers, both on the UI thread's timers and 500 ms by default.
#pragma once

#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

inline constexpr int kFunctionExtIntervalMs = 500;

// A wrapped action and its blocking window. The first call runs the action at once; calls inside
// the window that follows are dropped (not deferred).
class FunctionProxy {
public:
    explicit FunctionProxy(std::function<void()> action, int timeoutMs = kFunctionExtIntervalMs);

    void throttleWithTimeout();

    // True while this proxy is inside its blocking window.
    bool isBlocked() const;

private:
    QString key() const;

    std::function<void()> _action;
    int _timeoutMs;
    uint64_t _serial; // identity of this proxy in the shared table of blocked proxies
};

struct FunctionExt {
    // A new action that throttles `action` through a fresh proxy. A screen that wraps its handler
    // again when it rebuilds gets a fresh window.
    static std::function<void()> throttleWithTimeout(std::function<void()> action,
                                                     int timeoutMs = kFunctionExtIntervalMs);
};

// Runs an action a fixed time after the last call; only the last of a burst runs. Destroying the
// debouncer drops a pending action.
class Debouncer {
public:
    explicit Debouncer(int intervalMs = kFunctionExtIntervalMs);
    ~Debouncer();

    void call(std::function<void()> action);
    bool isPending() const;
    void cancel();

private:
    int _intervalMs;
    std::unique_ptr<QTimer> _timer;
};
