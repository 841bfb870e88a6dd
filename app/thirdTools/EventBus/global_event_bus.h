// The app-wide publish/subscribe bus. Components never call each other's screens: they fire an
// event object here and whoever subscribed to its type hears about it a moment later.
//
// Delivery rule (what every firer and handler may rely on):
//  - fire() only queues; nothing is delivered inside the call, so the firer's following
//    statements run before any handler;
//  - a subscription sees only objects fired while it existed;
//  - objects are delivered in firing order, each one to every subscription (in the order they
//    subscribed) before the next object; an object fired by a handler comes after the current one;
//  - the queue is drained by one high-priority posted event on the bus's thread, so it runs before
//    timers, input and other posted work that was queued before the fire;
//  - one drain delivers what was queued when it began; objects fired meanwhile wait for the next
//    drain, which is posted again, so a handler that keeps firing never holds the event loop;
//  - the device link delivers what is pending after each message from the library
//    (deliverPending), so the notice of one message reaches its handlers before the next message
//    is handled;
//  - a cancelled subscription receives nothing more, even objects already queued for it;
//  - an exception thrown by a handler is reported and reaches neither the firer nor other handlers.
#pragma once

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

// Every object that travels on the bus derives from this, so subscribers can match by run-time
// type (a subscription to T also receives subclasses of T).
struct VXBusEvent {
    virtual ~VXBusEvent() = default;
};

class EventBus;

// Ends a subscription. Destroying the handle cancels it, so a screen or transfer that keeps its
// handles as members cannot be called after it is gone. Components that live as long as the app
// simply keep theirs.
class [[nodiscard]] EventSubscription {
public:
    EventSubscription() = default;
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;
    EventSubscription(EventSubscription&& other) noexcept;
    EventSubscription& operator=(EventSubscription&& other) noexcept;
    ~EventSubscription();

    void cancel();
    bool isActive() const;

private:
    friend class EventBus;
    struct Record;
    explicit EventSubscription(std::shared_ptr<Record> record);
    std::shared_ptr<Record> _record;
};

struct EventSubscription::Record {
    std::function<bool(const VXBusEvent&)> matches;
    std::function<void(const VXBusEvent&)> deliver;
    bool active = true;
};

class EventBus : public QObject {
    Q_OBJECT
public:
    explicit EventBus(QObject* parent = nullptr);
    ~EventBus() override;

    // Queues an event for every current subscription. A fire from another thread is handed to the
    // bus's thread (the UI thread) first; the app fires on the UI thread.
    void fire(std::shared_ptr<const VXBusEvent> event);

    template <typename T>
        requires std::is_base_of_v<VXBusEvent, std::decay_t<T>>
    void fire(T&& event)
    {
        fire(std::shared_ptr<const VXBusEvent>(std::make_shared<std::decay_t<T>>(std::forward<T>(event))));
    }

    // Subscription to objects whose run-time type is T or derives from T.
    template <typename T>
        requires std::is_base_of_v<VXBusEvent, T>
    EventSubscription subscribe(std::function<void(const T&)> handler)
    {
        return addSubscription(
            [](const VXBusEvent& e) { return dynamic_cast<const T*>(&e) != nullptr; },
            [h = std::move(handler)](const VXBusEvent& e) { h(static_cast<const T&>(e)); });
    }

    // Subscription to every object, texts included.
    EventSubscription subscribeAll(std::function<void(const VXBusEvent&)> handler);

    // Number of subscriptions still active (diagnostics and tests).
    int subscriptionCount() const;

    // Delivers, now, what is queued (one drain), unless a drain is already running. For the end
    // of a step of the event loop that must be followed by its deliveries before the next step
    // (a message from the device library). Call on the bus's thread only.
    void deliverPending();

protected:
    void customEvent(QEvent* event) override;

private:
    struct Pending {
        std::shared_ptr<const VXBusEvent> event;
        std::vector<std::weak_ptr<EventSubscription::Record>> receivers;
    };

    EventSubscription addSubscription(std::function<bool(const VXBusEvent&)> matches,
                                      std::function<void(const VXBusEvent&)> deliver);
    void scheduleDrain();
    void drain();
    void pruneCancelled();

    std::vector<std::shared_ptr<EventSubscription::Record>> _subscriptions;
    std::deque<Pending> _queue;
    bool _drainScheduled = false;
    bool _draining = false;
};

// The bus of the app's composition root (VXAppModel owns it), for code not yet handed it (screens
// being moved to constructor injection). Services are handed their EventBus.
class GlobalEventBus {
public:
    static GlobalEventBus& sharedInstance();

    EventBus& event();

private:
    GlobalEventBus() = default;
};
