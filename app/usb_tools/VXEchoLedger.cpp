#include "usb_tools/VXEchoLedger.h"

#include <algorithm>

namespace {

bool repeats(const VXByteList& data, const VXByteList& payload)
{
    if (data.size() < payload.size() || !std::equal(payload.begin(), payload.end(), data.begin()))
        return false;
    return std::all_of(data.begin() + std::ptrdiff_t(payload.size()), data.end(), [](uint8_t b) { return b == 0; });
}

} // namespace

uint32_t VXEchoLedger::classOf(uint32_t address)
{
    // A new model switches its slot on in the processor's scene: the model write and a write of a
    // scene's slot states both set a slot's state, so either one's echo overtakes the other's.
    return address == 0x1040002 ? 0x1090004u : address;
}

bool VXEchoLedger::follows(uint32_t address)
{
    switch (address) {
    case 0x1040001: // chain order
    case 0x1040002: // slot model
    case 0x1040003: // parameter value
    case 0x1040004: // whole slot
    case 0x1090004: // a scene's slot states
    case 0x30001: // EQ switch, values and output
    case 0x30002:
    case 0x30003:
        return true;
    default:
        break;
    }
    const uint32_t group = address & 0xFFFF0000u, item = address & 0xFFFFu;
    switch (group) {
    case 0x10000:
    case 0x20000:
    case 0x60000:
    case 0x80000:
    case 0xA0000:
        return item >= 1;
    default:
        return false;
    }
}

void VXEchoLedger::wrote(uint32_t address, const VXByteList& payload, Clock::time_point now)
{
    expire(now);
    if (!follows(address))
        return;
    _writes.push_back(Write{address, ++_sequence, payload, now});
    _newest[classOf(address)] = _sequence;
}

bool VXEchoLedger::isStaleEcho(uint32_t address, const VXByteList& data, Clock::time_point now)
{
    expire(now);
    const uint32_t key = classOf(address);
    auto newest = _newest.find(key);
    if (newest == _newest.end())
        return false;
    // The newest write this message repeats: the echo of that one.
    auto match = _writes.end();
    for (auto it = _writes.begin(); it != _writes.end(); ++it)
        if (it->address == address && repeats(data, it->payload))
            match = it;
    if (match == _writes.end())
        return false;
    const uint64_t sequence = match->sequence;
    const VXByteList written = match->payload;
    _writes.erase(match);
    uint64_t& echoed = _echoed[key];
    if (sequence < echoed)
        return true; // a newer write's echo came first
    echoed = sequence;
    // Older writes of the same bytes need no echo of their own: whatever repeats them now says
    // what the editor holds (the send queue often replaced them by this one).
    _writes.erase(std::remove_if(_writes.begin(), _writes.end(),
                                 [&](const Write& w) { return w.address == address && w.payload == written; }),
                  _writes.end());
    for (Write& w : _writes)
        if (classOf(w.address) == key && w.sequence < sequence && !w.overtaken)
            w.overtaken = now;
    return false;
}

void VXEchoLedger::clear()
{
    _writes.clear();
    _newest.clear();
    _echoed.clear();
}

void VXEchoLedger::expire(Clock::time_point now)
{
    while (!_writes.empty() && now - _writes.front().at > _wait)
        _writes.pop_front();
    const auto late = std::chrono::milliseconds(kLateEchoMs);
    _writes.erase(std::remove_if(_writes.begin(), _writes.end(),
                                 [&](const Write& w) { return w.overtaken && now - *w.overtaken > late; }),
                  _writes.end());
    // An address with nothing waiting has no newer write to protect.
    for (auto it = _newest.begin(); it != _newest.end();) {
        const uint32_t key = it->first;
        const bool waits = std::any_of(_writes.begin(), _writes.end(), [&](const Write& w) { return classOf(w.address) == key; });
        if (waits) {
            ++it;
        } else {
            _echoed.erase(key);
            it = _newest.erase(it);
        }
    }
}
