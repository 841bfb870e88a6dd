/*
 * Carries messages between a host and emulated peers in two different ways. A host's send() runs
 * the peer's receiver directly on the sending thread, while a peer's message is queued and handed
 * to the open input by the delivery thread. The owner's _lock guards the peers' changing state,
 * the open inputs and the queue, and is released before a receiver or handler is called, so these
 * may use the ports again. Opened ports refer back to their owner and must be destroyed before it.
 */
#include "LoopbackMidiPorts.h"

namespace {
// The peer whose receiver this thread is running, so that a receiver may replace itself.
thread_local const void* tInsideReceiverOf = nullptr;
}

class LoopbackMidiPorts::Input : public MidiInputPort
{
public:
    Input(LoopbackMidiPorts& owner, std::shared_ptr<InputState> state) : _owner(owner), _state(std::move(state)) {}
    ~Input() override
    {
        // stop() waits for a running handler before the entry goes. The entry is erased only if it
        // still holds this input's own state, never one belonging to another input.
        stop();
        std::lock_guard<std::mutex> g(_owner._lock);
        auto it = _owner._openInputs.find(_state->identifier);
        if (it != _owner._openInputs.end() && it->second == _state)
            _owner._openInputs.erase(it);
    }
    std::string identifier() const override { return _state->identifier; }
    void start() override
    {
        std::lock_guard<std::mutex> g(_state->callbackLock);
        _state->started = true;
    }
    void stop() override
    {
        // The delivery thread holds this lock while the handler runs, so taking it waits for the
        // handler; calling stop() from the handler itself would block on its own lock.
        std::lock_guard<std::mutex> g(_state->callbackLock);
        // Nothing clears this flag, so a stopped input stays silent; open the port again to
        // receive more.
        _state->stopped = true;
    }

private:
    LoopbackMidiPorts& _owner;
    std::shared_ptr<InputState> _state;
};

class LoopbackMidiPorts::Output : public MidiOutputPort
{
public:
    Output(LoopbackMidiPorts& owner, std::string name, std::string id) : _owner(owner), _name(std::move(name)), _id(std::move(id)) {}
    std::string name() const override { return _name; }
    std::string identifier() const override { return _id; }
    bool send(const uint8_t* data, size_t size) override
    {
        std::function<void(const uint8_t*, size_t)> receiver;
        Peer* peer = nullptr;
        {
            std::lock_guard<std::mutex> g(_owner._lock);
            // The peer is looked up on each send, so unplugging takes effect on ports already
            // opened, and plugging in again revives them.
            peer = _owner.findPeerLocked(_id, false);
            if (peer == nullptr || !peer->_plugged)
                return false;
            receiver = peer->_receiver;
            // Copied and counted under one hold of the lock: setReceiver() either sees this call
            // and waits for it, or this call already has the new receiver.
            if (receiver)
                ++peer->_receiverCalls;
        }
        // A plugged pair without a receiver accepts the message and drops it.
        if (!receiver)
            return true;
        // Undoes the bookkeeping even if the receiver throws. Sends can nest: when A's receiver
        // sends to B, outer keeps A while B's receiver runs, and A is put back afterwards.
        struct Call
        {
            LoopbackMidiPorts& owner;
            Peer& peer;
            const void* outer = tInsideReceiverOf;
            Call(LoopbackMidiPorts& o, Peer& p) : owner(o), peer(p) { tInsideReceiverOf = &peer; }
            ~Call()
            {
                tInsideReceiverOf = outer;
                std::lock_guard<std::mutex> g(owner._lock);
                if (--peer._receiverCalls == 0)
                    owner._receiverDone.notify_all();
            }
        } call(_owner, *peer);
        receiver(data, size);
        return true;
    }

private:
    LoopbackMidiPorts& _owner;
    std::string _name, _id;
};

// _thread is the last member declared, so the lock, the queue and the flags exist before the loop
// starts.
LoopbackMidiPorts::LoopbackMidiPorts() : _thread([this] { deliveryLoop(); }) {}

LoopbackMidiPorts::~LoopbackMidiPorts()
{
    {
        std::lock_guard<std::mutex> g(_lock);
        _quit = true;
    }
    _wake.notify_all();
    _thread.join();
}

LoopbackMidiPorts::Peer& LoopbackMidiPorts::addPair(const std::string& name, bool withInput, bool withOutput)
{
    std::lock_guard<std::mutex> g(_lock);
    // Both sides share the number: the first pair gets loopback-in-1 and loopback-out-1.
    const int n = _nextId++;
    auto peer = std::unique_ptr<Peer>(new Peer(*this, name, withInput ? "loopback-in-" + std::to_string(n) : "",
        withOutput ? "loopback-out-" + std::to_string(n) : ""));
    // Peers are held by pointer and not removed before the owner goes, so the returned reference
    // stays valid as the vector grows.
    _peers.push_back(std::move(peer));
    return *_peers.back();
}

LoopbackMidiPorts::Peer* LoopbackMidiPorts::findPeerLocked(const std::string& identifier, bool input)
{
    // An empty identifier matches no peer, even one whose own identifier is empty.
    if (identifier.empty())
        return nullptr;
    for (auto& p : _peers)
        if ((input ? p->_inputId : p->_outputId) == identifier)
            return p.get();
    return nullptr;
}

std::vector<MidiPortInfo> LoopbackMidiPorts::inputs()
{
    std::lock_guard<std::mutex> g(_lock);
    std::vector<MidiPortInfo> out;
    for (auto& p : _peers)
        if (p->_plugged && !p->_inputId.empty())
            out.push_back({ p->_name, p->_inputId });
    return out;
}

std::vector<MidiPortInfo> LoopbackMidiPorts::outputs()
{
    std::lock_guard<std::mutex> g(_lock);
    std::vector<MidiPortInfo> out;
    for (auto& p : _peers)
        if (p->_plugged && !p->_outputId.empty())
            out.push_back({ p->_name, p->_outputId });
    return out;
}

std::unique_ptr<MidiInputPort> LoopbackMidiPorts::openInput(const std::string& identifier, MidiInputHandler handler)
{
    std::lock_guard<std::mutex> g(_lock);
    Peer* peer = findPeerLocked(identifier, true);
    // An input can be open only once at a time; a second open gets null until the first port is
    // destroyed.
    if (peer == nullptr || !peer->_plugged || _openInputs.count(identifier) != 0)
        return nullptr;
    auto state = std::make_shared<InputState>();
    state->identifier = identifier;
    state->handler = std::move(handler);
    _openInputs[identifier] = state;
    return std::make_unique<Input>(*this, state);
}

std::unique_ptr<MidiOutputPort> LoopbackMidiPorts::openOutput(const std::string& identifier)
{
    std::lock_guard<std::mutex> g(_lock);
    Peer* peer = findPeerLocked(identifier, false);
    if (peer == nullptr || !peer->_plugged)
        return nullptr;
    return std::make_unique<Output>(*this, peer->_name, identifier);
}

void LoopbackMidiPorts::flush()
{
    std::unique_lock<std::mutex> g(_lock);
    // An empty queue is not enough, since the last message may still be in its handler. Calling
    // this from a handler would wait for itself.
    _idle.wait(g, [this] { return _queue.empty() && !_busy; });
}

void LoopbackMidiPorts::deliveryLoop()
{
    std::unique_lock<std::mutex> g(_lock);
    for (;;) {
        _wake.wait(g, [this] { return _quit || !_queue.empty(); });
        // Quitting is tested before the queue, so messages still waiting are dropped.
        if (_quit)
            return;
        auto [id, bytes] = std::move(_queue.front());
        _queue.pop_front();
        _busy = true;
        // Sharing the state keeps it alive if the port is destroyed once _lock is released.
        std::shared_ptr<InputState> input;
        Peer* peer = findPeerLocked(id, true);
        auto it = _openInputs.find(id);
        if (peer != nullptr && peer->_plugged && it != _openInputs.end())
            input = it->second;
        g.unlock();
        if (input) {
            std::lock_guard<std::mutex> cb(input->callbackLock);
            // Tested under callbackLock, so no handler begins after stop() has returned. A message
            // that comes up before start() is dropped, not kept.
            if (input->started && !input->stopped && input->handler)
                input->handler(id, bytes.data(), bytes.size());
        }
        g.lock();
        _busy = false;
        if (_queue.empty())
            _idle.notify_all();
    }
}

void LoopbackMidiPorts::Peer::setReceiver(std::function<void(const uint8_t*, size_t)> receiver)
{
    std::function<void(const uint8_t*, size_t)> old;
    std::unique_lock<std::mutex> g(_owner._lock);
    old = std::move(_receiver);
    _receiver = std::move(receiver);
    // A receiver replacing itself from inside its own call waits only for the others.
    const int own = tInsideReceiverOf == this ? 1 : 0;
    // From inside its own single call the count is 1 and own is 1, so there is no wait; from
    // another thread own is 0 and the wait lasts until that call ends.
    _owner._receiverDone.wait(g, [&] { return _receiverCalls <= own; });
    g.unlock();
    // What the old receiver captured may use the ports in its destructor, which would block if
    // _lock were still held.
    old = nullptr; // destroyed outside the lock
}

void LoopbackMidiPorts::Peer::sendToHost(std::vector<uint8_t> message)
{
    {
        std::lock_guard<std::mutex> g(_owner._lock);
        if (!_plugged || _inputId.empty())
            return;
        _owner._queue.emplace_back(_inputId, std::move(message));
    }
    _owner._wake.notify_all();
}

void LoopbackMidiPorts::Peer::unplug()
{
    std::lock_guard<std::mutex> g(_owner._lock);
    // Messages already queued stay there, but are dropped if the pair is still unplugged when
    // their turn comes.
    _plugged = false;
}

void LoopbackMidiPorts::Peer::plug()
{
    std::lock_guard<std::mutex> g(_owner._lock);
    _plugged = true;
}

bool LoopbackMidiPorts::Peer::isPlugged() const
{
    std::lock_guard<std::mutex> g(_owner._lock);
    return _plugged;
}
