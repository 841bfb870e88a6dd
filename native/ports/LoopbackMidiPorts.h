#pragma once
#include "MidiPorts.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

// In-process MIDI ports for tests: port pairs with any name that can be plugged and unplugged,
// with a peer (an emulated processor) on the far side. Input is delivered on a thread of the
// ports' own, as a system MIDI input thread would deliver it.
class LoopbackMidiPorts : public MidiPorts
{
public:
    // The far side of one pair. Lives as long as the LoopbackMidiPorts that made it.
    class Peer
    {
    public:
        const std::string& name() const { return _name; }
        const std::string& inputIdentifier() const { return _inputId; }
        const std::string& outputIdentifier() const { return _outputId; }

        // Receives every message the host sends to this pair's output, on the sender's thread.
        // Replacing or clearing the receiver waits for calls of the old one that are running,
        // so whatever it refers to may be destroyed once this returns.
        void setReceiver(std::function<void(const uint8_t* data, size_t size)> receiver);
        // Queues a message to the host's input; delivered in order on the ports' thread.
        void sendToHost(std::vector<uint8_t> message);
        // An unplugged pair disappears from the lists; its opened ports go silent and refuse sends.
        void unplug();
        void plug();
        bool isPlugged() const;

    private:
        friend class LoopbackMidiPorts;
        Peer(LoopbackMidiPorts& owner, std::string name, std::string inputId, std::string outputId)
            : _owner(owner), _name(std::move(name)), _inputId(std::move(inputId)), _outputId(std::move(outputId))
        {
        }
        LoopbackMidiPorts& _owner;
        std::string _name, _inputId, _outputId;
        bool _plugged = true; // guarded by the owner's lock
        std::function<void(const uint8_t*, size_t)> _receiver; // guarded by the owner's lock
        int _receiverCalls = 0; // calls of the receiver running now; guarded by the owner's lock
    };

    LoopbackMidiPorts();
    ~LoopbackMidiPorts() override;

    // A pair: an input and an output both called `name`. Either side can be left out, to list
    // a lone input or output.
    Peer& addPair(const std::string& name, bool withInput = true, bool withOutput = true);

    // Waits until every message queued to the host has been handled.
    void flush();

    std::vector<MidiPortInfo> inputs() override;
    std::vector<MidiPortInfo> outputs() override;
    std::unique_ptr<MidiInputPort> openInput(const std::string& identifier, MidiInputHandler handler) override;
    std::unique_ptr<MidiOutputPort> openOutput(const std::string& identifier) override;

private:
    struct InputState
    {
        std::string identifier;
        MidiInputHandler handler;
        std::mutex callbackLock; // held while the handler runs, so stop() waits for it
        bool started = false;
        bool stopped = false;
    };
    class Input;
    class Output;

    Peer* findPeerLocked(const std::string& identifier, bool input);
    void deliveryLoop();

    std::mutex _lock;
    std::condition_variable _wake, _idle, _receiverDone;
    std::vector<std::unique_ptr<Peer>> _peers;
    std::map<std::string, std::shared_ptr<InputState>> _openInputs;
    std::deque<std::pair<std::string, std::vector<uint8_t>>> _queue;
    bool _busy = false;
    bool _quit = false;
    int _nextId = 1;
    std::thread _thread;
};
