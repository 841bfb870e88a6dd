#pragma once
// A faulty cable between the library and the emulated processor: MIDI ports that wrap other
// ports (the loopback ones) and spoil the traffic of both directions on purpose. Every message is
// one frame on the wire; a fault plan says what happens to frames:
//   duplicate  one frame in `duplicateOneIn` arrives twice in a row;
//   reorder    every packet is held back for 0 to `maxDelayMs` ms, chosen at random, so packets
//              that leave close together may arrive in another order. The frames of one packet
//              stay together: a frame that continues a packet (a non-zero offset in its bytes 11
//              and 12) keeps its place right behind the frame before it. The framing has no packet
//              number, so a packet whose frames were shuffled could not be put together again by
//              any reader;
//   drop       one frame in `dropOneIn` never arrives.
// The library itself is not changed for any of it: the faults live in the ports it is handed.
//
// Faults start with setActive(true), so a run can connect on a clean cable first. The random
// choices come from the plan's seed (which frames the timing of threads brings when is not).
#include "ports/MidiPorts.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

enum class WireFault { none, duplicate, reorder, drop };

// "none", "duplicate", "reorder", "drop"; false for any other name.
bool wireFaultFromName(const std::string& name, WireFault& out);
const char* wireFaultName(WireFault fault);

struct WireFaultPlan
{
    WireFault fault = WireFault::none;
    uint32_t seed = 1;
    int duplicateOneIn = 10;
    int dropOneIn = 200;
    int maxDelayMs = 100;
    // Which way the faults apply: towards the processor (what the library sends) and towards the
    // editor (what the processor sends).
    bool towardsProcessor = true;
    bool towardsEditor = true;
};

class WireFaultPorts : public MidiPorts
{
public:
    struct Counts
    {
        uint64_t frames = 0; // every frame offered, both directions
        uint64_t duplicated = 0;
        uint64_t dropped = 0;
        uint64_t delayed = 0;
    };

    WireFaultPorts(std::shared_ptr<MidiPorts> inner, WireFaultPlan plan);
    ~WireFaultPorts() override;
    WireFaultPorts(const WireFaultPorts&) = delete;
    WireFaultPorts& operator=(const WireFaultPorts&) = delete;

    void setActive(bool active);
    bool active() const;
    Counts counts() const;
    // Frames held back that have not been handed on yet.
    size_t pending() const;
    // When the last frame went through in either direction (handed on, or dropped).
    std::chrono::steady_clock::time_point lastTraffic() const;
    // A frame went through untouched (faults not active yet).
    void noteTraffic();

    std::vector<MidiPortInfo> inputs() override;
    std::vector<MidiPortInfo> outputs() override;
    std::unique_ptr<MidiInputPort> openInput(const std::string& identifier, MidiInputHandler handler) override;
    std::unique_ptr<MidiOutputPort> openOutput(const std::string& identifier) override;

    // What one port end hands frames on to. Shared with frames held back, so that a port closed
    // meanwhile drops them instead of being called.
    struct Sink
    {
        std::mutex lock; // held while a frame is handed on, so closing waits for it
        bool open = true;
        std::function<void(const std::vector<uint8_t>&)> deliver;
        // When the last frame offered towards this end is due (reorder); guarded by the ports' lock.
        std::chrono::steady_clock::time_point lastDue{};
        bool towardsProcessor = false; // an output of the library's; else an input

    };

private:
    class Input;
    class Output;
    // Applies the plan to one frame bound for `sink`; returns at once.
    void offer(const std::shared_ptr<Sink>& sink, std::vector<uint8_t> frame);
    static void handOn(const std::shared_ptr<Sink>& sink, const std::vector<uint8_t>& frame);
    void delayLoop();
    void touch();

    struct Held
    {
        std::shared_ptr<Sink> sink;
        std::vector<uint8_t> frame;
    };

    std::shared_ptr<MidiPorts> _inner;
    WireFaultPlan _plan;
    mutable std::mutex _lock;
    std::condition_variable _wake;
    std::mt19937 _random;
    bool _active = false;
    bool _quit = false;
    Counts _counts;
    std::chrono::steady_clock::time_point _lastTraffic = std::chrono::steady_clock::now();
    // Due time, then arrival order: frames due at the same moment keep their order.
    std::multimap<std::pair<std::chrono::steady_clock::time_point, uint64_t>, Held> _held;
    uint64_t _sequence = 0;
    size_t _handingOn = 0; // frames taken off _held and being handed on now
    std::thread _thread;
};
