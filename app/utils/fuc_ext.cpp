#include "utils/fuc_ext.h"

#include <QHash>

#include <atomic>

namespace {
// Proxies inside their blocking window: key -> false. A key lives for one window.
QHash<QString, bool>& blockedProxies()
{
    static QHash<QString, bool> table;
    return table;
}

uint64_t nextSerial()
{
    // A counter rather than the object's address: a new proxy created where a freed one lived must
    // not inherit its window.
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}
} // namespace

FunctionProxy::FunctionProxy(std::function<void()> action, int timeoutMs)
    : _action(std::move(action)), _timeoutMs(timeoutMs), _serial(nextSerial())
{
}

QString FunctionProxy::key() const { return QString::number(_serial); }

bool FunctionProxy::isBlocked() const
{
    const auto it = blockedProxies().constFind(key());
    return it != blockedProxies().constEnd() && !it.value();
}

void FunctionProxy::throttleWithTimeout()
{
    const QString k = key();
    if (isBlocked())
        return;
    blockedProxies().insert(k, false);
    // Precise: a coarse timer may end the window up to 5 % early.
    QTimer::singleShot(_timeoutMs, Qt::PreciseTimer, [k] { blockedProxies().remove(k); });
    if (_action)
        _action();
}

std::function<void()> FunctionExt::throttleWithTimeout(std::function<void()> action, int timeoutMs)
{
    auto proxy = std::make_shared<FunctionProxy>(std::move(action), timeoutMs);
    return [proxy] { proxy->throttleWithTimeout(); };
}

Debouncer::Debouncer(int intervalMs) : _intervalMs(intervalMs) {}

Debouncer::~Debouncer() = default;

void Debouncer::call(std::function<void()> action)
{
    cancel();
    _timer = std::make_unique<QTimer>();
    _timer->setSingleShot(true);
    _timer->setTimerType(Qt::PreciseTimer); // never before the interval has passed
    QObject::connect(_timer.get(), &QTimer::timeout, _timer.get(), [this, action = std::move(action)] {
        // Keep the timer alive while the action runs: the action may call this debouncer again.
        std::unique_ptr<QTimer> finished = std::move(_timer);
        finished.release()->deleteLater();
        if (action)
            action();
    });
    _timer->start(_intervalMs);
}

bool Debouncer::isPending() const { return _timer && _timer->isActive(); }

void Debouncer::cancel()
{
    if (_timer) {
        _timer->stop();
        _timer.reset();
    }
}
