#include "usb_tools/runtime_ports.h"

#include "thirdTools/EventBus/global_event_bus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <deque>
#include <mutex>
#include <unordered_map>

namespace {

bool copyObject(const RuntimeObject* object, RuntimeValue& out, int depth)
{
    if (object == nullptr || depth > kRuntimeMaxNesting)
        return false;
    out.type = object->type;
    out.items.clear();
    switch (object->type) {
    case RuntimeObject_kInt32:
        out.integer = object->value.asInt32;
        return true;
    case RuntimeObject_kInt64:
        out.integer = object->value.asInt64;
        return true;
    case RuntimeObject_kArray: {
        const int64_t n = object->value.asArray.length;
        if (n < 0 || (n > 0 && object->value.asArray.values == nullptr))
            return false;
        out.integer = n;
        out.items.resize(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) {
            if (!copyObject(object->value.asArray.values[i], out.items[static_cast<size_t>(i)], depth + 1))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

const QEvent::Type kDeliverEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class DeliverEvent : public QEvent {
public:
    explicit DeliverEvent(int64_t port) : QEvent(kDeliverEvent), port(port) {}
    const int64_t port;
};

// Lives on the UI thread and receives one posted event per message.
class PortDispatcher : public QObject {
public:
    using QObject::QObject;
    ~PortDispatcher() override;

protected:
    void customEvent(QEvent* event) override;
};

struct PortState {
    RuntimeReceivePort::Handler handler;
    RuntimeReceivePort::Handler undelivered;
    std::deque<RuntimeValue> queue;
};

// Process-wide table of open ports. Posts arrive from any thread; everything else runs on the UI
// thread. The mutex guards the table and the queues, never a handler call.
class PortRegistry {
public:
    static PortRegistry& instance()
    {
        // Never destroyed: a library thread may still post while the process exits.
        static PortRegistry* registry = new PortRegistry;
        return *registry;
    }

    int64_t open()
    {
        ensureDispatcher();
        std::lock_guard lock(_mutex);
        const int64_t port = _nextPort++;
        _ports.emplace(port, std::make_shared<PortState>());
        return port;
    }

    bool isOpen(int64_t port)
    {
        std::lock_guard lock(_mutex);
        return _ports.count(port) != 0;
    }

    void listen(int64_t port, RuntimeReceivePort::Handler handler, RuntimeReceivePort::Handler undelivered)
    {
        std::lock_guard lock(_mutex);
        auto it = _ports.find(port);
        if (it == _ports.end())
            return;
        it->second->handler = std::move(handler);
        it->second->undelivered = std::move(undelivered);
        // Messages that waited for a handler get their wake-ups again.
        for (size_t i = 0; i < it->second->queue.size(); ++i)
            wake(port);
    }

    void close(int64_t port)
    {
        std::shared_ptr<PortState> state;
        {
            std::lock_guard lock(_mutex);
            auto it = _ports.find(port);
            if (it == _ports.end())
                return;
            state = std::move(it->second);
            _ports.erase(it);
        }
        // Outside the lock: the undelivered handler may open or close ports.
        auto undelivered = std::move(state->undelivered);
        state->handler = nullptr;
        std::deque<RuntimeValue> pending;
        pending.swap(state->queue);
        if (undelivered) {
            for (const RuntimeValue& message : pending)
                undelivered(message);
        }
    }

    bool post(int64_t port, const RuntimeObject* message)
    {
        RuntimeValue copy;
        if (!copyObject(message, copy, 0))
            return false;
        std::lock_guard lock(_mutex);
        auto it = _ports.find(port);
        if (it == _ports.end() || _dispatcher.isNull())
            return false;
        it->second->queue.push_back(std::move(copy));
        // Posting under the lock keeps the events in the order the messages were queued.
        wake(port);
        return true;
    }

    void deliverOne(int64_t port)
    {
        RuntimeValue message;
        RuntimeReceivePort::Handler handler;
        {
            std::lock_guard lock(_mutex);
            auto it = _ports.find(port);
            if (it == _ports.end() || !it->second->handler || it->second->queue.empty())
                return;
            message = std::move(it->second->queue.front());
            it->second->queue.pop_front();
            // A copy: the handler may close its own port, which clears the stored one.
            handler = it->second->handler;
        }
        // The handler ends like one step of the event loop: what the message fired on its bus (its
        // notice above all) is delivered before the next message is handled.
        handler(message);
    }

    void dispatcherGone(PortDispatcher* dispatcher)
    {
        std::lock_guard lock(_mutex);
        if (_dispatcher.data() == dispatcher || _dispatcher.isNull())
            _dispatcher.clear();
    }

private:
    void ensureDispatcher()
    {
        std::lock_guard lock(_mutex);
        if (!_dispatcher.isNull())
            return;
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr)
            return;
        // A child of the application object: it goes when the application goes, and posts
        // fail from then on instead of reaching a dead object.
        _dispatcher = new PortDispatcher(app);
    }

    void wake(int64_t port) { QCoreApplication::postEvent(_dispatcher.data(), new DeliverEvent(port)); }

    std::mutex _mutex;
    std::unordered_map<int64_t, std::shared_ptr<PortState>> _ports;
    int64_t _nextPort = 1;
    QPointer<PortDispatcher> _dispatcher;
};

PortDispatcher::~PortDispatcher() { PortRegistry::instance().dispatcherGone(this); }

void PortDispatcher::customEvent(QEvent* event)
{
    if (event->type() == kDeliverEvent)
        PortRegistry::instance().deliverOne(static_cast<DeliverEvent*>(event)->port);
}

bool runtimePostObject(int64_t port, RuntimeObject* message)
{
    return PortRegistry::instance().post(port, message);
}

const RuntimeApiEntry kRuntimeApiEntries[] = {
    {"RuntimePostObject", reinterpret_cast<void (*)(void)>(&runtimePostObject)},
    {nullptr, nullptr},
};

const RuntimeApiData kRuntimeApiData = {kRuntimeApiMajorVersion, kRuntimeApiMinorVersion, kRuntimeApiEntries};

} // namespace

bool runtimeCopyObject(const RuntimeObject* object, RuntimeValue& out) { return copyObject(object, out, 0); }

const RuntimeApiData* runtimeApiData() { return &kRuntimeApiData; }

RuntimeReceivePort::RuntimeReceivePort() : _port(PortRegistry::instance().open()) {}

RuntimeReceivePort::~RuntimeReceivePort() { close(); }

bool RuntimeReceivePort::isOpen() const { return PortRegistry::instance().isOpen(_port); }

void RuntimeReceivePort::listen(Handler handler, Handler undelivered)
{
    PortRegistry::instance().listen(_port, std::move(handler), std::move(undelivered));
}

void RuntimeReceivePort::close() { PortRegistry::instance().close(_port); }
