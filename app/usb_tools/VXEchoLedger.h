// The writes of the editor that wait for the processor's echo. The processor reports every value
// it stored by sending the write back, and the editor stores what a report says, so an echo that
// comes back late (after the echo of a newer write to the same address) would put an old value
// over the newer one. The ledger tells such an echo apart: a message that repeats one of our own
// writes still waiting for its echo, when the echo of a newer write to the same address has come
// back already, is stale (the editor holds the newer value and the processor stored the newer
// write after it). Echoes that arrive in order, and any message that repeats no write of ours
// (the processor's own change), are not stale.
//
// Only the value items are followed, whose echo repeats the write and whose later write replaces
// the earlier one: a parameter value (0x1040003), a slot's model (0x1040002) and a scene's slot
// states (0x1090004) — these two as one, since both set a slot's state —, the global EQ's switch,
// values and output (0x30001 to 0x30003) and the items of the one-byte global blocks and of the
// drum block. Answers
// that merely look like a write (a reset's result) and the scene, which the processor changes on
// its own all the time, are left alone. Writes wait for their echo for a bounded time, so a lost
// echo leaves nothing behind. Everything runs on the UI thread.
#pragma once

#include "model/VXByteList.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <unordered_map>

class VXEchoLedger {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kDefaultWaitMs = 3000;

    // A write left for the processor.
    void wrote(uint32_t address, const VXByteList& payload, Clock::time_point now = Clock::now());
    // A message of the processor arrived: true when it is the late echo of a write that a newer
    // write to its address has overtaken (it is then taken off the ledger).
    bool isStaleEcho(uint32_t address, const VXByteList& data, Clock::time_point now = Clock::now());
    // The processor went away: nothing waits any more.
    void clear();

    void setWaitMs(int ms) { _wait = std::chrono::milliseconds(ms); }
    // Whether writes to `address` are followed.
    static bool follows(uint32_t address);
    // The addresses whose writes overtake each other's: one key for those that set the same thing.
    static uint32_t classOf(uint32_t address);
    size_t waiting() const { return _writes.size(); }

private:
    struct Write {
        uint32_t address;
        uint64_t sequence;
        VXByteList payload;
        Clock::time_point at;
    };
    void expire(Clock::time_point now);

    std::chrono::milliseconds _wait{kDefaultWaitMs};
    std::deque<Write> _writes; // oldest first
    std::unordered_map<uint32_t, uint64_t> _newest; // the sequence of the newest write per address
    std::unordered_map<uint32_t, uint64_t> _echoed; // the newest write per address whose echo came
    uint64_t _sequence = 0;
};
