/*
 * Routes MIDI frames between wrapped ports and their receivers, and spoils them while faults are
 * active. An inactive cable passes a frame on at once; an active one sends it through offer(),
 * which drops it, doubles it or parks it in _held until the delay thread hands it on. Each port
 * end has a Sink, shared with its parked frames, that refuses frames once the port is closed. The
 * ports' lock is released before a sink's lock is taken, so a delivery may lead to new frames
 * being offered. Opened ports refer back to the WireFaultPorts object, which must outlive them.
 */
#include "WireFaultPorts.h"

// Compares with the strings of wireFaultName(), so each spelling lives in one place. `out` stays
// untouched when nothing matches.
bool wireFaultFromName(const std::string& name, WireFault& out)
{
    for (WireFault f : { WireFault::none, WireFault::duplicate, WireFault::reorder, WireFault::drop })
        if (name == wireFaultName(f)) {
            out = f;
            return true;
        }
    return false;
}

const char* wireFaultName(WireFault fault)
{
    switch (fault) {
    case WireFault::none:
        return "none";
    case WireFault::duplicate:
        return "duplicate";
    case WireFault::reorder:
        return "reorder";
    case WireFault::drop:
        return "drop";
    }
    return "none";
}

class WireFaultPorts::Input : public MidiInputPort
{
public:
    Input(std::shared_ptr<Sink> sink) : _sink(std::move(sink)) {}
    ~Input() override { stop(); }
    // The inner port's handler needs the sink before that port exists, so the Input is built first
    // and completed here. identifier() and start() need the inner port and must come after this
    // call.
    void attach(std::unique_ptr<MidiInputPort> inner) { _inner = std::move(inner); }
    std::string identifier() const override { return _inner->identifier(); }
    void start() override { _inner->start(); }
    void stop() override
    {
        // Still null when openInput() failed and the half-built Input is being destroyed.
        if (_inner)
            _inner->stop();
        // A held frame may still be handed on by the delay thread: wait for it, then refuse.
        std::lock_guard<std::mutex> g(_sink->lock);
        _sink->open = false;
    }

private:
    std::shared_ptr<Sink> _sink;
    std::unique_ptr<MidiInputPort> _inner;
};

class WireFaultPorts::Output : public MidiOutputPort
{
public:
    Output(WireFaultPorts& owner, std::unique_ptr<MidiOutputPort> inner) : _owner(owner), _inner(std::move(inner))
    {
        _sink = std::make_shared<Sink>();
        _sink->towardsProcessor = true;
        // The raw pointer stays valid for as long as the sink is open: the destructor closes the
        // sink under its lock, and only then is _inner destroyed. A held frame that comes due
        // later finds the sink closed.
        _sink->deliver = [port = _inner.get()](const std::vector<uint8_t>& f) { port->send(f.data(), f.size()); };
    }
    ~Output() override
    {
        std::lock_guard<std::mutex> g(_sink->lock);
        _sink->open = false;
    }
    std::string name() const override { return _inner->name(); }
    std::string identifier() const override { return _inner->identifier(); }
    bool send(const uint8_t* data, size_t size) override
    {
        // A cable that spoils frames still takes them; only a port that is gone refuses.
        if (!_owner.active()) {
            _owner.noteTraffic();
            return _inner->send(data, size);
        }
        _owner.offer(_sink, std::vector<uint8_t>(data, data + size));
        return true;
    }

private:
    WireFaultPorts& _owner;
    std::unique_ptr<MidiOutputPort> _inner;
    std::shared_ptr<Sink> _sink;
};

WireFaultPorts::WireFaultPorts(std::shared_ptr<MidiPorts> inner, WireFaultPlan plan)
    : _inner(std::move(inner)), _plan(plan), _random(plan.seed)
{
    // Started in the body, when all the members the loop uses have been initialized.
    _thread = std::thread([this] { delayLoop(); });
}

WireFaultPorts::~WireFaultPorts()
{
    {
        // Setting _quit under the lock keeps the loop from missing the wake-up between its check
        // and its wait. Frames still held are discarded; one already being handed on is finished
        // before join() returns.
        std::lock_guard<std::mutex> g(_lock);
        _quit = true;
        _held.clear();
    }
    _wake.notify_all();
    _thread.join();
}

void WireFaultPorts::setActive(bool active)
{
    std::lock_guard<std::mutex> g(_lock);
    // Switching off does not flush _held: frames held back still arrive when due, and newer ones
    // can overtake them.
    _active = active;
}

bool WireFaultPorts::active() const
{
    std::lock_guard<std::mutex> g(_lock);
    return _active;
}

WireFaultPorts::Counts WireFaultPorts::counts() const
{
    std::lock_guard<std::mutex> g(_lock);
    return _counts;
}

size_t WireFaultPorts::pending() const
{
    std::lock_guard<std::mutex> g(_lock);
    // _handingOn covers the frame that has left _held but is still on its way to the receiver;
    // without it, zero could be reported too early.
    return _held.size() + _handingOn;
}

std::chrono::steady_clock::time_point WireFaultPorts::lastTraffic() const
{
    std::lock_guard<std::mutex> g(_lock);
    return _lastTraffic;
}

std::vector<MidiPortInfo> WireFaultPorts::inputs()
{
    return _inner->inputs();
}

std::vector<MidiPortInfo> WireFaultPorts::outputs()
{
    return _inner->outputs();
}

std::unique_ptr<MidiInputPort> WireFaultPorts::openInput(const std::string& identifier, MidiInputHandler handler)
{
    auto sink = std::make_shared<Sink>();
    sink->deliver = [handler, identifier](const std::vector<uint8_t>& f) { handler(identifier, f.data(), f.size()); };
    auto port = std::make_unique<Input>(sink);
    auto inner = _inner->openInput(identifier, [this, sink](const std::string&, const uint8_t* data, size_t size) {
        std::vector<uint8_t> frame(data, data + size);
        if (active()) {
            offer(sink, std::move(frame));
        } else {
            noteTraffic();
            handOn(sink, frame);
        }
    });
    if (!inner)
        return nullptr;
    port->attach(std::move(inner));
    return port;
}

std::unique_ptr<MidiOutputPort> WireFaultPorts::openOutput(const std::string& identifier)
{
    auto inner = _inner->openOutput(identifier);
    if (!inner)
        return nullptr;
    return std::make_unique<Output>(*this, std::move(inner));
}

void WireFaultPorts::noteTraffic()
{
    std::lock_guard<std::mutex> g(_lock);
    touch();
}

// The caller must hold _lock.
void WireFaultPorts::touch()
{
    _lastTraffic = std::chrono::steady_clock::now();
}

void WireFaultPorts::handOn(const std::shared_ptr<Sink>& sink, const std::vector<uint8_t>& frame)
{
    // The lock stays held during the delivery, so a receiver must not close this same port from
    // inside the call: closing takes the same non-recursive lock.
    std::lock_guard<std::mutex> g(sink->lock);
    if (sink->open)
        sink->deliver(frame);
}

void WireFaultPorts::offer(const std::shared_ptr<Sink>& sink, std::vector<uint8_t> frame)
{
    int copies = 1;
    {
        std::lock_guard<std::mutex> g(_lock);
        ++_counts.frames;
        touch();
        const bool applies = sink->towardsProcessor ? _plan.towardsProcessor : _plan.towardsEditor;
        switch (applies ? _plan.fault : WireFault::none) {
        case WireFault::none:
            break;
        case WireFault::duplicate:
            // With duplicateOneIn at 10, a draw of 20 leaves 0 and doubles the frame, while 23
            // leaves 3 and does not. Zero or less turns the fault off and avoids a division by
            // zero.
            if (_plan.duplicateOneIn > 0 && _random() % uint32_t(_plan.duplicateOneIn) == 0) {
                copies = 2;
                ++_counts.duplicated;
            }
            break;
        case WireFault::drop:
            if (_plan.dropOneIn > 0 && _random() % uint32_t(_plan.dropOneIn) == 0) {
                ++_counts.dropped;
                return;
            }
            break;
        case WireFault::reorder: {
            // A frame of 20 bytes with 0 and 1 in bytes 11 and 12 continues a packet and takes
            // over the due time of the frame before it. One of 13 bytes or fewer counts as a start
            // and draws its own delay.
            const bool continues = frame.size() > 13 && (frame[11] != 0 || frame[12] != 0);
            auto due = sink->lastDue;
            // The + 1 makes the upper limit reachable: with maxDelayMs at 100 the remainder runs
            // from 0 to 100.
            if (!continues)
                due = std::chrono::steady_clock::now() + std::chrono::milliseconds(_random() % uint32_t(_plan.maxDelayMs + 1));
            sink->lastDue = due;
            ++_counts.delayed;
            _held.emplace(std::make_pair(due, _sequence++), Held { sink, std::move(frame) });
            // The new frame may be due before the one the delay thread is waiting for, so the
            // thread has to look again.
            _wake.notify_all();
            return;
        }
        }
    }
    for (int i = 0; i < copies; ++i)
        handOn(sink, frame);
    std::lock_guard<std::mutex> g(_lock);
    touch();
}

void WireFaultPorts::delayLoop()
{
    std::unique_lock<std::mutex> g(_lock);
    while (!_quit) {
        if (_held.empty()) {
            _wake.wait(g);
            continue;
        }
        // Copied, not referenced, because the destructor may clear _held during the wait. After
        // each wake-up the loop starts over, since an earlier frame may now be in front.
        const auto due = _held.begin()->first.first;
        if (std::chrono::steady_clock::now() < due) {
            _wake.wait_until(g, due);
            continue;
        }
        Held h = std::move(_held.begin()->second);
        _held.erase(_held.begin());
        ++_handingOn;
        // The receiver runs without the ports' lock, so it can cause further frames to be offered
        // meanwhile.
        g.unlock();
        handOn(h.sink, h.frame);
        g.lock();
        --_handingOn;
        touch();
    }
}
