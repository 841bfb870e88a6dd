// The writes of the editor that wait for the processor's echo. The processor reports every value
// it stored by sending the write back, and the editor stores what a report says, so an echo that
// comes back late (after the echo of a newer write to the same address) would put an old value
// over the newer one. The ledger tells such an echo apart: a message that repeats one of our own
// writes still waiting for its echo, when the echo of a newer write to the same address has come
// back already, is stale (the editor holds the newer value and the processor stored the newer
// write after it). Echoes that arrive in order, and any message that repeats no write of ours
// (the processor's own change), are not stale.
//
// A late echo comes right behind the echo that overtook it. A message that repeats an older write
// well after the newer write's echo is the processor's own report of that value: the older write's
// echo never came, because the library's send queue replaced it by the newer write, or it was lost.
//
// Only the items are followed whose echo repeats the write and whose later write replaces the
// earlier one: the chain order, a slot's model, a parameter value and a whole slot (0x1040001 to
// 0x1040004), a scene's slot states (0x1090004; with the model as one, since both set a slot's
// state), the global EQ's switch, values and output (0x30001 to 0x30003) and the items of the
// one-byte global blocks and of the drum block. Answers that merely look like a write (a reset's
// result) are left alone, and so is the scene chosen: its echo also tells in which scene the
// processor applies the edits echoed after it, so it is never dropped. Writes wait for their echo
// for a bounded time, so a lost echo leaves nothing behind. Everything runs on the UI thread.
#pragma once

#include "model/VXByteList.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>

class VXEchoLedger {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kDefaultWaitMs = 3000;
    // How long after the newer write's echo an older write's echo is still awaited.
    static constexpr int kLateEchoMs = 250;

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
        // When the echo of a newer write of its kind came: this one's echo is late from then on,
        // and after kLateEchoMs it is not coming.
        std::optional<Clock::time_point> overtaken;
    };
    void expire(Clock::time_point now);

    std::chrono::milliseconds _wait{kDefaultWaitMs};
    std::deque<Write> _writes; // oldest first
    std::unordered_map<uint32_t, uint64_t> _newest; // the sequence of the newest write per address
    std::unordered_map<uint32_t, uint64_t> _echoed; // the newest write per address whose echo came
    uint64_t _sequence = 0;
};
