#pragma once
// An emulated processor on a loopback port pair: it decodes what the editor sends with its own
// codec, answers from a state of its own, and can misbehave on purpose.
#include "EmuFrameCodec.h"
#include "EmulatedBootloader.h"
#include "ports/LoopbackMidiPorts.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace emu {

inline constexpr uint8_t kRequest = 17;
inline constexpr uint8_t kWrite = 18;

// What the processor holds. Later behaviours read and change it from their handlers.
struct State
{
    std::array<Bytes, 300> patches;
    int currentPatch = 0;
    int currentScene = 0;
    std::map<int32_t, Bytes> globalBlocks; // by group address
    std::array<std::string, 20> userIrNames;
    std::array<Bytes, 30> captures;
    std::array<std::string, 30> captureNames;
};

// Misbehaviour of the outgoing side, by frame number (every frame the processor sends counts,
// from 0, in the order it would have left).
struct Faults
{
    std::set<int> drop;
    std::set<int> duplicate;
    std::set<int> corruptSum;
    std::set<int> holdUntilNext; // reordered: sent after the frame that follows it
    bool silent = false; // answers nothing (frames still arrive and are recorded)
};

class EmulatedProcessor
{
public:
    using Handler = std::function<void(EmulatedProcessor&, const Packet&)>;

    explicit EmulatedProcessor(LoopbackMidiPorts& ports, const std::string& portName = "Oriska II Marun");
    ~EmulatedProcessor();

    // Handlers by address replace the default behaviour: a request answered with the canned
    // answer, a write echoed back as the processor's report of the change.
    void setHandler(int32_t address, Handler handler);
    void setCannedAnswer(int32_t address, Bytes payload);

    // Sends one packet to the editor, framed, through the fault plan.
    void sendPacket(int32_t address, const Bytes& payload, uint8_t type = kWrite);
    // Sends one raw message (already framed), through the fault plan.
    void sendFrame(Bytes frame);

    void setFaults(Faults faults);

    // In update mode the processor runs its boot-loader: it answers the 0x3800 probe and speaks
    // the boot-loader's messages instead of app frames. In normal mode its wireless module
    // takes the wireless-driver records (0x500000A to 0x500000C) and acknowledges each.
    void setUpdateMode(bool on);
    // Configure or inspect the boot-loader or the wireless module under the emulator's lock.
    template <typename F>
    auto withBootloader(F&& f)
    {
        std::lock_guard<std::mutex> g(_lock);
        return f(_bootloader);
    }
    template <typename F>
    auto withWireless(F&& f)
    {
        std::lock_guard<std::mutex> g(_lock);
        return f(_wireless);
    }
    void setCompress(bool on);
    void unplug();
    void plug();

    std::vector<Packet> received() const;
    std::vector<Bytes> receivedMessages() const; // every message exactly as it arrived
    bool waitForPackets(size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) const;
    int badSums() const;

    State& state() { return _state; }
    LoopbackMidiPorts::Peer& peer() { return _peer; }

private:
    void onMessage(const uint8_t* data, size_t size);
    void answer(const Packet& p);
    void emit(Bytes frame);

    LoopbackMidiPorts::Peer& _peer;
    mutable std::mutex _lock;
    mutable std::condition_variable _arrived;
    FrameDecoder _decoder;
    std::map<int32_t, Handler> _handlers;
    std::map<int32_t, Bytes> _canned;
    std::vector<Packet> _received;
    std::vector<Bytes> _messages;
    Faults _faults;
    bool _compress = true;
    int _frameCount = 0;
    std::optional<Bytes> _held;
    State _state;
    bool _updateMode = false;
    vxtest::EmulatedBootloader _bootloader;
    vxtest::EmulatedWirelessReceiver _wireless;
};

} // namespace emu
