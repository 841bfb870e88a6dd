#include "thirdTools/EventBus/global_event_bus.h"

#include "model/VXAppModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <exception>
#include <mutex>
#include <typeinfo>

namespace {
const QEvent::Type kDrainEventType = static_cast<QEvent::Type>(QEvent::registerEventType());
}

EventSubscription::EventSubscription(std::shared_ptr<Record> record) : _record(std::move(record)) {}

EventSubscription::EventSubscription(EventSubscription&& other) noexcept : _record(std::move(other._record)) {}

EventSubscription& EventSubscription::operator=(EventSubscription&& other) noexcept
{
    if (this != &other) {
        cancel();
        _record = std::move(other._record);
    }
    return *this;
}

EventSubscription::~EventSubscription() { cancel(); }

void EventSubscription::cancel()
{
    if (_record)
        _record->active = false;
    _record.reset();
}

bool EventSubscription::isActive() const { return _record && _record->active; }

EventBus::EventBus(QObject* parent) : QObject(parent) {}

EventBus::~EventBus()
{
    // Handles may outlive the bus (a test reset); they only ever touch their own record.
    for (auto& s : _subscriptions)
        s->active = false;
}

void EventBus::fire(std::shared_ptr<const VXBusEvent> event)
{
    if (!event)
        return;
    if (QThread::currentThread() != thread()) {
        // Handlers run on the UI thread only; a stray fire from elsewhere is moved there rather
        // than racing the queue.
        QMetaObject::invokeMethod(this, [this, event] { fire(event); }, Qt::QueuedConnection);
        return;
    }
    Pending pending;
    pending.event = std::move(event);
    pending.receivers.reserve(_subscriptions.size());
    for (const auto& s : _subscriptions)
        if (s->active)
            pending.receivers.push_back(s);
    if (pending.receivers.empty())
        return; // nobody listens: not an error, nothing to keep
    _queue.push_back(std::move(pending));
    scheduleDrain();
}

EventSubscription EventBus::subscribeAll(std::function<void(const VXBusEvent&)> handler)
{
    return addSubscription([](const VXBusEvent&) { return true; }, std::move(handler));
}

int EventBus::subscriptionCount() const
{
    return static_cast<int>(std::count_if(_subscriptions.begin(), _subscriptions.end(),
                                          [](const auto& s) { return s->active; }));
}

EventSubscription EventBus::addSubscription(std::function<bool(const VXBusEvent&)> matches,
                                            std::function<void(const VXBusEvent&)> deliver)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "EventBus::subscribe", "subscribe on the UI thread only");
    pruneCancelled();
    auto record = std::make_shared<EventSubscription::Record>();
    record->matches = std::move(matches);
    record->deliver = std::move(deliver);
    _subscriptions.push_back(record);
    return EventSubscription(std::move(record));
}

void EventBus::pruneCancelled()
{
    std::erase_if(_subscriptions, [](const auto& s) { return !s->active; });
}

void EventBus::scheduleDrain()
{
    if (_drainScheduled || _draining)
        return;
    _drainScheduled = true;
    QCoreApplication::postEvent(this, new QEvent(kDrainEventType), Qt::HighEventPriority);
}

void EventBus::customEvent(QEvent* event)
{
    if (event->type() == kDrainEventType) {
        _drainScheduled = false;
        drain();
        return;
    }
    QObject::customEvent(event);
}

void EventBus::deliverPending()
{
    if (_draining || _queue.empty())
        return;
    drain();
}

void EventBus::drain()
{
    _draining = true;
    // Only what was queued when the drain began: objects fired by handlers come after everything
    // already queued and are delivered by the next drain, so a handler that fires its own type
    // again gives the event loop its turn in between.
    for (size_t n = _queue.size(); n > 0 && !_queue.empty(); --n) {
        Pending pending = std::move(_queue.front());
        _queue.pop_front();
        for (const auto& weak : pending.receivers) {
            auto record = weak.lock();
            if (!record || !record->active)
                continue;
            if (!record->matches(*pending.event))
                continue;
            // The event's type, named in the warning when a handler throws.
            const auto& event = *pending.event;
            try {
                record->deliver(event);
            } catch (const std::exception& e) {
                qWarning("GlobalEventBus: a handler of %s threw: %s", typeid(event).name(), e.what());
            } catch (...) {
                qWarning("GlobalEventBus: a handler of %s threw", typeid(event).name());
            }
        }
    }
    _draining = false;
    pruneCancelled();
    if (!_queue.empty())
        scheduleDrain();
}

GlobalEventBus& GlobalEventBus::sharedInstance()
{
    static GlobalEventBus front;
    return front;
}

EventBus& GlobalEventBus::event() { return VXAppModel::current().eventBus(); }
