/*
 * Plays the device end of a loopback MIDI connection for tests: messages from the host are decoded
 * into packets, recorded, applied to an in-memory State and answered with encoded frames. Incoming
 * traffic runs from onMessage through a custom handler, the wireless part or respondLocked to
 * deliver, sendPacket and sendFrame; methods such as turnKnob change the same State and report it
 * unasked. Faults can be injected at three levels: the confirmation, the answer and the single
 * frame. _lock guards the data and is not held while sending, because sendPacket and sendFrame
 * take it themselves. _reportOrder is taken before _lock and spans a change and its report, while
 * a separate thread sends the delayed answers.
 */
#include "EmulatedProcessor.h"

#include <algorithm>
#include <cstring>

namespace emu {

namespace {

// Confirmations travel on this address, whatever write they belong to; the payload names the
// operation.
constexpr int32_t kAck = 0x6000000;

// True for the base address of a settings block, not for an item inside it: 0x30000 passes and
// 0x30004 does not, so callers mask off the low 16 bits first. 0x90000 is left out because that
// address carries the current patch number.
bool isGlobalGroup(int32_t group)
{
    return group >= 0x10000 && group <= 0xA0000 && (group & 0xFFFF) == 0 && group != 0x90000;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A negative value wraps in the cast to uint64_t, so -1 gives bytes of 0xFF at whatever width is
// asked for.
Bytes le(int64_t v, int bytes)
{
    Bytes out;
    putLE(out, uint64_t(v), bytes);
    return out;
}

} // namespace

EmulatedProcessor::EmulatedProcessor(LoopbackMidiPorts& ports, const std::string& portName)
    : _peer(ports.addPair(portName)), _state(State::defaults(modelForPortName(portName)))
{
    // The late thread starts in the body, after the members it uses have been constructed, and the
    // receiver comes last because messages may arrive as soon as it is set.
    _lateThread = std::thread([this] { lateLoop(); });
    _peer.setReceiver([this](const uint8_t* d, size_t n) { onMessage(d, n); });
}

EmulatedProcessor::~EmulatedProcessor()
{
    // Waits for a delivery that is already running: nothing reaches this object afterwards.
    _peer.setReceiver(nullptr);
    {
        // Setting _quit under the lock keeps lateLoop from testing it and then going to sleep just
        // after the notification. The join has to come before the members the thread reads are
        // destroyed.
        std::lock_guard<std::mutex> g(_lock);
        _quit = true;
    }
    _lateChanged.notify_all();
    _lateThread.join();
}

// A handler replaces the built-in answer, the canned answer and the answer fault for its address,
// for requests and writes alike. An empty handler still claims the address: packets are recorded
// and get no answer.
void EmulatedProcessor::setHandler(int32_t address, Handler handler)
{
    std::lock_guard<std::mutex> g(_lock);
    _handlers[address] = std::move(handler);
}

// Used for requests; writes to the address still go through applyWriteLocked. An answer fault on
// the same address can spoil a canned answer too.
void EmulatedProcessor::setCannedAnswer(int32_t address, Bytes payload)
{
    std::lock_guard<std::mutex> g(_lock);
    _canned[address] = std::move(payload);
}

// Keyed by the address of the write, not by the operation named in the confirmation: a fault for
// the style write belongs to 0x1010003 although that is confirmed as 0x1010000. A positive `times`
// counts down, a negative one lasts until replaced, and 0 disables the fault.
void EmulatedProcessor::setAckFault(int32_t operationAddress, AckFault fault)
{
    std::lock_guard<std::mutex> g(_lock);
    _ackFaults[operationAddress] = fault;
}

void EmulatedProcessor::setAnswerFault(int32_t address, AnswerFault fault)
{
    std::lock_guard<std::mutex> g(_lock);
    _answerFaults[address] = fault;
}

// Sends the whole late queue now, in queue order, both held packets and those still waiting for
// their time.
void EmulatedProcessor::releaseLate()
{
    std::vector<Outgoing> now;
    {
        std::lock_guard<std::mutex> g(_lock);
        for (auto& l : _late)
            now.push_back(std::move(l.packet));
        // The late thread needs no wake-up here: if it is waiting for one of these packets, it
        // wakes at the old time, finds nothing due and computes its wait again.
        _late.clear();
    }
    for (auto& o : now)
        sendPacket(o.address, o.payload, kWrite);
}

void EmulatedProcessor::setFaults(Faults faults)
{
    std::lock_guard<std::mutex> g(_lock);
    _faults = std::move(faults);
    // Frame numbers in the new faults count from the next frame sent, which is number 0. A frame
    // still held back by the old faults is discarded, not sent.
    _frameCount = 0;
    _held.reset();
}

void EmulatedProcessor::setState(State state)
{
    std::lock_guard<std::mutex> g(_lock);
    _state = std::move(state);
}

void EmulatedProcessor::setCompress(bool on)
{
    std::lock_guard<std::mutex> g(_lock);
    _compress = on;
    // The decoder is replaced, so anything it had gathered from an unfinished packet is lost,
    // along with the count that badSums() reads.
    _decoder = FrameDecoder(on);
}

void EmulatedProcessor::setUpdateMode(bool on)
{
    std::lock_guard<std::mutex> g(_lock);
    _updateMode = on;
}

void EmulatedProcessor::unplug()
{
    _peer.unplug();
}

void EmulatedProcessor::plug()
{
    _peer.plug();
}

// The state changes before the notice goes out, so a host that asks for the lock state on seeing
// the notice gets the matching answer. Lock::None changes the state silently.
void EmulatedProcessor::sendLock(Lock lock)
{
    {
        std::lock_guard<std::mutex> g(_lock);
        _state.lock = lock;
    }
    if (lock != Lock::None)
        sendPacket(lock == Lock::InternetRunning ? 0x5000014 : 0x5000011, {});
}

void EmulatedProcessor::sendUnlock()
{
    Lock was;
    {
        std::lock_guard<std::mutex> g(_lock);
        // The kind of lock selects the notice, so it is read before it is cleared. If no lock was
        // held, 0x5000012 is still sent.
        was = _state.lock;
        _state.lock = Lock::None;
    }
    sendPacket(was == Lock::InternetRunning ? 0x5000015 : 0x5000012, {});
}

std::vector<Packet> EmulatedProcessor::received() const
{
    std::lock_guard<std::mutex> g(_lock);
    return _received;
}

// Entry i is the arrival time of entry i in received(). The two calls lock separately, so a packet
// may arrive between them.
std::vector<std::chrono::steady_clock::time_point> EmulatedProcessor::receivedTimes() const
{
    std::lock_guard<std::mutex> g(_lock);
    return _receivedAt;
}

// Counts boot data frames from this call on: with n = 3 the third one switches to update mode and
// is itself already handled by the boot loader. Zero or a negative n disarms the switch.
void EmulatedProcessor::setUpdateModeAtProbe(int n)
{
    std::lock_guard<std::mutex> g(_lock);
    _updateAtProbe = n;
    _probes = 0;
}

std::vector<Bytes> EmulatedProcessor::receivedMessages() const
{
    std::lock_guard<std::mutex> g(_lock);
    return _messages;
}

// Clears the records alone; the state, the decoder and the probe count carry on. waitForPackets
// then counts from zero again.
void EmulatedProcessor::forgetReceived()
{
    std::lock_guard<std::mutex> g(_lock);
    _received.clear();
    _receivedAt.clear();
    _messages.clear();
}

int EmulatedProcessor::badSums() const
{
    std::lock_guard<std::mutex> g(_lock);
    return _decoder.badSums();
}

// `count` is the total recorded since the last forgetReceived(), not the number of new arrivals,
// so the call returns at once if enough are already there. False means the timeout passed first.
bool EmulatedProcessor::waitForPackets(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> g(_lock);
    return _arrived.wait_for(g, timeout, [&] { return _received.size() >= count; });
}

// _reportOrder stays held until the answers are out, while _lock is released earlier, because
// handlers and the send path take it again. _reportOrder is recursive so that a handler can call
// methods such as chooseScene on the same thread.
void EmulatedProcessor::onMessage(const uint8_t* data, size_t size)
{
    // What a write changed leaves before a change on the unit made after it.
    std::lock_guard<std::recursive_mutex> order(_reportOrder);
    Bytes msg(data, data + size);
    std::optional<Packet> packet;
    Handler handler;
    std::vector<Outgoing> out;
    {
        std::unique_lock<std::mutex> g(_lock);
        _messages.push_back(msg);
        if (!_updateMode && isBootDataFrame(msg) && _updateAtProbe > 0 && ++_probes == _updateAtProbe)
            _updateMode = true;
        // In update mode the boot loader gets the raw message and nothing is added to _received,
        // so waitForPackets is not satisfied by this traffic. When silent, the boot loader is not
        // called at all and its state stays put.
        if (_updateMode) {
            auto answers = _faults.silent ? std::vector<Bytes> {} : _bootloader.handle(msg);
            _arrived.notify_all();
            // sendFrame locks _lock, which is not recursive, so it must be free before the loop.
            g.unlock();
            for (auto& a : answers)
                sendFrame(std::move(a));
            return;
        }
        if (isBootDataFrame(msg)) {
            // A processor in normal mode ignores the boot-loader's probe; it is only recorded.
            Packet p;
            // The address is stored high byte first: 01 00 00 01 in bytes 9 to 12 gives 0x1000001.
            p.address = static_cast<int32_t>(uint32_t(msg[9]) << 24 | msg[10] << 16 | msg[11] << 8 | msg[12]);
            p.type = msg[8];
            // Two message bytes make one payload byte, high half first: 2 and 10 give 42. The
            // bound keeps the last two bytes of the message out of the payload; in a 19-byte
            // message the pairs start at 13 and 15.
            for (size_t i = 13; i + 3 < msg.size(); i += 2)
                p.payload.push_back(static_cast<uint8_t>(msg[i] * 16 + msg[i + 1]));
            _received.push_back(p);
            _receivedAt.push_back(std::chrono::steady_clock::now());
            _arrived.notify_all();
            return;
        }
        // One packet may span several messages. Until the decoder returns it, the message shows up
        // in _messages and nowhere else.
        packet = _decoder.feed(msg);
        if (!packet)
            return;
        _received.push_back(*packet);
        _receivedAt.push_back(std::chrono::steady_clock::now());
        _arrived.notify_all();
        // The packet is already recorded here, but a silent processor neither answers nor applies
        // the write.
        if (_faults.silent)
            return;
        auto it = _handlers.find(packet->address);
        if (it != _handlers.end()) {
            // Copied so that it can run without _lock, and so that it may replace itself through
            // setHandler while running.
            handler = it->second;
        } else if (packet->address >= 0x500000A && packet->address <= 0x500000C) {
            if (auto a = _wireless.handle(packet->address, packet->payload))
                out.push_back({ a->address, a->payload });
        } else {
            out = respondLocked(*packet);
        }
    }
    if (handler)
        handler(*this, *packet);
    deliver(std::move(out));
}

// Expects the caller to hold _lock. The answer fault is applied last, so it affects canned,
// computed and write answers in the same way.
std::vector<EmulatedProcessor::Outgoing> EmulatedProcessor::respondLocked(const Packet& p)
{
    std::vector<Outgoing> out;
    auto canned = _canned.find(p.address);
    if (p.type == kRequest && canned != _canned.end())
        out.push_back({ p.address, canned->second });
    else if (p.type == kRequest)
        out = answerRequestLocked(p);
    else if (p.type == kWrite)
        out = applyWriteLocked(p);
    spoilAnswersLocked(p.address, p, out);
    return out;
}

void EmulatedProcessor::spoilAnswersLocked(int32_t address, const Packet& p, std::vector<Outgoing>& out)
{
    auto it = _answerFaults.find(address);
    // A fault is used up only when there is an answer to spoil. With times = 1, a request that
    // gets no answer leaves it armed for the next one that does.
    if (it == _answerFaults.end() || it->second.kind == AnswerFault::None || it->second.times == 0 || out.empty())
        return;
    AnswerFault& f = it->second;
    if (f.times > 0)
        --f.times;
    switch (f.kind) {
    case AnswerFault::Late:
        // Zero would mean "send at once" in deliver, so a delay of zero or less becomes -1, which
        // holds the answer until releaseLate().
        for (auto& o : out)
            o.delayMs = f.delayMs <= 0 ? -1 : f.delayMs;
        break;
    case AnswerFault::Silent:
        out.clear();
        break;
    case AnswerFault::Nak:
        // The whole answer is replaced by one confirmation with result 0, carrying the first four
        // payload bytes in the place of the index.
        out = { { kAck, concat({ le(address, 4), le(0, 4), le(getLE(p.payload, 0, 4), 4) }) } };
        break;
    case AnswerFault::None:
        break;
    }
}

// Lays out [operation int32][result int32][index int32], with result 1 for success. The result
// sits at bytes 4 to 7, where applyWriteLocked overwrites it to refuse. Without the index the
// payload is 8 bytes long.
EmulatedProcessor::Outgoing EmulatedProcessor::acknowledgeLocked(int32_t operation, int32_t index, bool withIndex)
{
    Bytes payload = concat({ le(operation, 4), le(1, 4) });
    if (withIndex)
        payload = concat({ payload, le(index, 4) });
    return { kAck, payload };
}

// Expects _lock to be held. An empty list means the request stays unanswered, as for an index out
// of range or an unknown address.
std::vector<EmulatedProcessor::Outgoing> EmulatedProcessor::answerRequestLocked(const Packet& p)
{
    State& s = _state;
    const Bytes& in = p.payload;
    auto one = [&](Bytes payload) { return std::vector<Outgoing> { { p.address, std::move(payload) } }; };
    switch (p.address) {
    case 0x90000:
        return one(le(s.currentPatch, 2));
    case 0x2000004:
        return one(s.userTemplateNamesAnswer());
    case 0x1000000:
    case 0x1000001: {
        // A request without an index means the current patch. Index -1 reads the edit buffer on
        // 0x1000001; on 0x1000000 it fails the range check below and gets no answer.
        const int64_t index = in.size() >= 4 ? getLE(in, 0, 4) : s.currentPatch;
        if (index == -1 && p.address == 0x1000001)
            return one(concat({ le(-1, 4), s.editBuffer }));
        if (index < 0 || index >= State::kPatches)
            return {};
        // The current patch comes with the changes made to it since it was chosen.
        const bool current = p.address == 0x1000000 && index == s.currentPatch;
        // On 0x1000001 even the current patch is answered as stored, without its unsaved changes.
        return one(concat({ le(index, 4), current ? s.currentStream() : s.patches[size_t(index)] }));
    }
    case 0x1080000:
        return one(s.patchListAnswer());
    case 0x3000001:
        return one(concat({ le(s.currentScene, 2), le(0, 2) }));
    case 0x3000003:
        return one(le(s.unsavedMark, 4));
    case 0x3000005:
        return one(fixedText(s.firmwareVersion, 16));
    case 0x300000A:
        return one(s.processingCostAnswer());
    case 0x4000003:
        return one(s.userIrNamesAnswer());
    case 0x7000003:
        return one(s.captureListAnswer());
    case 0x7000000: {
        Bytes record = s.captureRecord(int(getLE(in, 0, 4)));
        if (record.empty())
            return {};
        return one(std::move(record));
    }
    case 0x5000013:
        return one(s.deviceInformation);
    case 0x5000017: {
        // The lock state, and a lock that is held is announced again.
        auto out = one(Bytes { uint8_t(s.lock == Lock::None ? 0 : 1) });
        if (s.lock != Lock::None)
            out.push_back({ s.lock == Lock::InternetRunning ? 0x5000014 : 0x5000011, {} });
        return out;
    }
    default:
        break;
    }
    // Blocks are answered whole: a request for a single item such as 0x30001 does not pass this
    // test and gets no answer.
    if (isGlobalGroup(p.address)) {
        if (s.globalBlocks.count(p.address))
            return one(s.globalBlockAnswer(p.address));
    }
    return {};
}

// Expects _lock to be held. Addresses with a case of their own come first, then edits of the
// current patch, then global settings. The returned packets are an echo, a confirmation or
// nothing; sending them is the caller's job. setGlobalItem uses it too, so both ways of setting an
// item share one rule.
std::vector<EmulatedProcessor::Outgoing> EmulatedProcessor::applyWriteLocked(const Packet& p)
{
    State& s = _state;
    const Bytes& in = p.payload;
    // Several cases return this even when an index check kept the write from changing anything, so
    // an echo alone does not prove a change.
    const auto echo = std::vector<Outgoing> { { p.address, in } };
    auto validPatch = [](int64_t i) { return i >= 0 && i < State::kPatches; };

    // The list operations are confirmed one by one; a fault may spoil the confirmation.
    AckFault::Kind fault = AckFault::None;
    int lateMs = 0;
    // Looked up for whatever write arrives, so a counted fault is used up even at an address that
    // answers without a confirmation.
    if (auto it = _ackFaults.find(p.address); it != _ackFaults.end() && it->second.times != 0) {
        fault = it->second.kind;
        lateMs = it->second.delayMs <= 0 ? -1 : it->second.delayMs;
        if (it->second.times > 0)
            --it->second.times;
    }
    // Refuse is the one fault that stops the change. With Missing, Late and WrongIndex the write
    // is applied and just the confirmation suffers.
    const bool refused = fault == AckFault::Refuse;
    // `accepted` false: the processor's own check refused the write (result 0).
    auto confirm = [&](int32_t operation, int32_t index, bool withIndex = true, bool accepted = true) -> std::vector<Outgoing> {
        // WrongIndex misreports the place: a write to index 7 changes 7 and is confirmed as 8.
        Outgoing ack = acknowledgeLocked(operation, fault == AckFault::WrongIndex ? index + 1 : index, withIndex);
        if (refused || !accepted)
            std::fill(ack.payload.begin() + 4, ack.payload.begin() + 8, uint8_t(0));
        if (fault == AckFault::Missing)
            return {};
        if (fault == AckFault::Late)
            ack.delayMs = lateMs;
        return { ack };
    };

    switch (p.address) {
    case 0x90000:
        s.choosePatch(int(getLE(in, 0, 4)));
        return {}; // the editor asks for the patch itself
    case 0x3000001: {
        // The first byte is read as signed, so 0xFF means scene -1, the same as an empty payload.
        const int scene = in.empty() ? -1 : int(int8_t(in[0]));
        if (!s.chooseScene(scene))
            return {};
        return { { p.address, concat({ le(scene, 2), le(0, 2) }) } };
    }
    case 0x1000001: {
        const int64_t index = getLE(in, 0, 4);
        if (!refused && in.size() >= 4) {
            const Bytes stream(in.begin() + 4, in.end());
            if (index == -1)
                s.editBuffer = stream;
            else if (validPatch(index))
                s.storeOver(int(index), stream);
        }
        return confirm(p.address, int32_t(index));
    }
    case 0x1010001: {
        const int64_t pos = getLE(in, 0, 4);
        if (validPatch(pos)) {
            State::setPatchText(s.patches[size_t(pos)], State::kNameAt, State::kNameBytes, readText(in, 4, 17));
            // The current patch is renamed with its unsaved changes.
            if (pos == s.currentPatch && !s.editedPatch.empty())
                State::setPatchText(s.editedPatch, State::kNameAt, State::kNameBytes, readText(in, 4, 17));
        }
        return echo;
    }
    case 0x1010003: {
        const int64_t pos = getLE(in, 0, 4);
        if (!refused && validPatch(pos))
            State::setPatchText(s.patches[size_t(pos)], State::kStyleAt, State::kStyleBytes, readText(in, 4, 10));
        // Confirmed under 0x1010000, not under the address that was written.
        return confirm(0x1010000, int32_t(pos));
    }
    case 0x5000000: {
        const int64_t pos = getLE(in, 0, 4);
        if (validPatch(pos)) {
            // Stores the current patch with its unsaved changes at `pos` under the new name. When
            // `pos` is another position, editedPatch stays as it is.
            Bytes stream = s.currentStream();
            State::setPatchText(stream, State::kNameAt, State::kNameBytes, readText(in, 4, 17));
            s.patches[size_t(pos)] = std::move(stream);
            s.unsavedMark = 0;
            if (pos == s.currentPatch)
                s.editedPatch.clear(); // stored now, under its new name
        }
        return echo;
    }
    case 0x5000001: {
        const int64_t index = getLE(in, 0, 4);
        if (!refused && validPatch(index))
            s.storeOver(int(index), State::patchStream(State::kClearedName));
        return confirm(p.address, int32_t(index));
    }
    case 0x5000003: {
        // The destination comes first in the payload. The source is read as stored, so unsaved
        // changes to the current patch are not copied.
        const int64_t des = getLE(in, 0, 4), src = getLE(in, 4, 4);
        if (validPatch(des) && validPatch(src)) {
            Bytes copy = s.patches[size_t(src)];
            // The copy is no longer of the style its source was bound to.
            State::setPatchText(copy, State::kStyleAt, State::kStyleBytes, "");
            s.storeOver(int(des), std::move(copy));
        }
        return echo;
    }
    case 0x5000004: {
        // The target comes first in the payload. It is an index into the list after the removal,
        // so the patch ends up exactly at `to`: moving 0 to 2 turns A B C D into B C A D.
        const int64_t to = getLE(in, 0, 4), from = getLE(in, 4, 4);
        if (validPatch(to) && validPatch(from)) {
            Bytes moved = std::move(s.patches[size_t(from)]);
            std::vector<Bytes> list(s.patches.begin(), s.patches.end());
            list.erase(list.begin() + from);
            list.insert(list.begin() + to, std::move(moved));
            std::move(list.begin(), list.end(), s.patches.begin());
            // patchNumbers goes through the same move, so a number stays with its patch.
            std::vector<int16_t> numbers(s.patchNumbers.begin(), s.patchNumbers.end());
            const int16_t number = numbers[size_t(from)];
            numbers.erase(numbers.begin() + from);
            numbers.insert(numbers.begin() + to, number);
            std::copy(numbers.begin(), numbers.end(), s.patchNumbers.begin());
            // The current patch keeps its place in the moved list.
            if (s.currentPatch == from)
                s.currentPatch = int(to);
            else if (from < s.currentPatch && s.currentPatch <= to)
                --s.currentPatch;
            else if (to <= s.currentPatch && s.currentPatch < from)
                ++s.currentPatch;
        }
        return echo;
    }
    case 0x4000000: {
        // [idnum int32][name 32][samples 8192][sum u16]: stored only when whole and its sum holds.
        const int64_t id = getLE(in, 0, 4);
        // Ids start at 30, so id 30 is entry 0 of the two arrays.
        const bool valid = State::userIrWriteIsValid(in) && id >= 30 && id < 30 + State::kUserIrs;
        if (!refused && valid) {
            s.userIrNames[size_t(id - 30)] = readText(in, 4, 32);
            s.userIrData[size_t(id - 30)] = Bytes(in.begin() + 36, in.begin() + 36 + 8192);
        }
        return confirm(p.address, int32_t(id), true, valid);
    }
    case 0x4000001: {
        const int64_t id = getLE(in, 0, 4);
        if (!refused && id >= 30 && id < 30 + State::kUserIrs) {
            s.userIrNames[size_t(id - 30)].clear();
            s.userIrData[size_t(id - 30)].clear();
        }
        return confirm(p.address, int32_t(id));
    }
    case 0x4000002: {
        const int64_t id = getLE(in, 0, 4);
        if (!refused && id >= 30 && id < 30 + State::kUserIrs)
            s.userIrNames[size_t(id - 30)] = readText(in, 4, 32);
        // This write is answered on its own address with [result][id], not through kAck, so the
        // confirmation faults are carried out here by hand.
        if (fault == AckFault::Missing)
            return {};
        Outgoing answer { p.address, concat({ le(refused ? 0 : 1, 4), le(fault == AckFault::WrongIndex ? id + 1 : id, 4) }) };
        if (fault == AckFault::Late)
            answer.delayMs = lateMs;
        return { answer };
    }
    case 0x7000000: {
        // [sum u16][0 u16][slot int32][name 20][int32][capture file]
        const int64_t slot = getLE(in, 4, 4);
        // captureSlots is the number of slots this state offers, while kCaptureSlots also bounds
        // the index into the arrays.
        const bool valid = State::captureWriteIsValid(in) && slot >= 0 && slot < s.captureSlots && slot < State::kCaptureSlots;
        if (!refused && valid) {
            s.captures[size_t(slot)] = Bytes(in.begin() + 32, in.end());
            s.captureNames[size_t(slot)] = readText(in, 8, 20);
        }
        return confirm(p.address, int32_t(slot), true, valid);
    }
    case 0x7000001: {
        const int64_t slot = getLE(in, 0, 4);
        if (!refused && slot >= 0 && slot < State::kCaptureSlots) {
            s.captures[size_t(slot)].clear();
            s.captureNames[size_t(slot)].clear();
        }
        // Confirmed without the slot, so a WrongIndex fault makes no difference here.
        return confirm(p.address, int32_t(slot), false);
    }
    case 0x7000002: {
        const int64_t slot = getLE(in, 0, 4);
        if (slot >= 0 && slot < State::kCaptureSlots)
            s.captureNames[size_t(slot)] = readText(in, 4, 16);
        return echo;
    }
    case 0x2000002: {
        // Saved as user template id - 5 under its name (with the serial routing: the patch's own
        // routing is not read from its stream here); not reported.
        const int64_t n = getLE(in, 0, 4) - 5;
        if (n >= 0 && n < State::kUserTemplates) {
            s.userTemplateNames[size_t(n)] = readText(in, 4, 12);
            s.userTemplateRoutings[size_t(n)].clear();
        }
        return {};
    }
    case 0x2000003: {
        // The processor applies the template and answers with the routing it now has.
        Bytes answer = s.templateAnswer(int(getLE(in, 0, 4)));
        if (answer.empty())
            return {};
        // The routing is applied as an edit of the current patch before the answer is moved into
        // the packet, and it is reported on 0x2000000, not on the address written.
        s.editCurrent(0x2000000, answer);
        return { { 0x2000000, std::move(answer) } };
    }
    default:
        break;
    }

    // An edit of the current patch, kept until another patch is chosen; reported back.
    if (s.editCurrent(p.address, in))
        return echo;

    // A single global setting: stored in its block, reported back.
    const int32_t group = p.address & 0x7FFF0000, item = p.address & 0xFFFF;
    auto block = s.globalBlocks.find(group);
    if (isGlobalGroup(group) && item >= 1 && block != s.globalBlocks.end() && !in.empty()) {
        Bytes& b = block->second;
        // Writes low byte first and stops at the end of the block, so it never grows it: store(2,
        // 2, 300) puts 0x2C at byte 2 and 0x01 at byte 3.
        auto store = [&](size_t at, int bytes, int64_t v) {
            for (int i = 0; i < bytes && at + size_t(i) < b.size(); ++i)
                b[at + size_t(i)] = uint8_t(uint64_t(v) >> (8 * i));
        };
        switch (group) {
        case 0x30000:
            // The block keeps floats, and 0x3F800000 is the bit pattern of 1.0f, so the switch is
            // stored as 1.0 or 0.0.
            if (item == 1)
                store(0, 4, in.size() >= 4 && getLE(in, 0, 4) ? 0x3F800000 : 0);
            else if (item == 2 && in.size() >= 8 && getLE(in, 0, 4) >= 0 && size_t(8 + 4 * getLE(in, 0, 4)) < b.size())
                store(4 + 4 * size_t(getLE(in, 0, 4)), 4, getLE(in, 4, 4));
            else if (item == 3 && in.size() >= 4) {
                // The output selection is kept as a float like the rest of the block.
                const float output = float(getLE(in, 0, 4));
                uint32_t bits;
                std::memcpy(&bits, &output, 4);
                store(b.size() - 4, 4, bits);
            } else if (item == 4) {
                s.resetEq();
            }
            break;
        case 0x70000:
            // The jack tables: [slot int16][value int16] into the jack, single or dual switch
            // functions (P, P and 2P bytes, P the patch's pedal count).
            // The entries the current patch's jack count gives; the stored block grows to hold them.
            if (item >= 1 && item <= 3 && in.size() >= 4) {
                const int pedals = s.currentJacks();
                // Has to come before the jack count is read from the block, because the table
                // offsets below depend on its size.
                s.widenExpBlock(pedals);
                const size_t jacks = size_t(State::expJacks(b));
                const int64_t slot = getLE(in, 0, 2);
                // Offsets follow the stored block's jack count, while the slot limit follows the
                // patch's. With 4 jacks stored and 2 in the patch, item 3 starts at byte 8 and
                // accepts slots 0 to 3.
                const size_t base = item == 1 ? 0 : item == 2 ? jacks : 2 * jacks;
                const int64_t entries = item == 3 ? 2 * pedals : pedals;
                if (slot >= 0 && slot < entries)
                    store(base + size_t(slot), 1, getLE(in, 2, 2));
                return echo;
            }
            // Patch footswitch function, global tempo on/off and tempo follow the jack tables;
            // they are reported as int32.
            if (item >= 5 && item <= 7) {
                // A payload shorter than four bytes is read as a single byte, yet the report has
                // the full int32.
                const int64_t v = in.size() >= 4 ? getLE(in, 0, 4) : int64_t(in[0]);
                const size_t tail = 7 * size_t(State::expJacks(b));
                // Items 5 and 6 take one byte and item 7 two: with 2 jacks the tail starts at 14,
                // so they land at 14, 15 and 16 to 17.
                store(item == 7 ? tail + 2 : tail + size_t(item - 5), item == 7 ? 2 : 1, v);
                return { { p.address, le(v, 4) } };
            }
            break;
        case 0xA0000:
            // Item 3 is two bytes wide and pushes the later ones back by one: items 1 and 2 are at
            // bytes 0 and 1, item 3 at 2 and 3, item 4 at 4.
            if (item == 3)
                store(2, 2, getLE(in, 0, 2));
            else
                store(item < 3 ? size_t(item - 1) : size_t(item), 1, in[0]);
            break;
        default:
            store(size_t(item - 1), 1, in[0]);
            break;
        }
    }
    return echo; // the processor reports the change it made
}

// The report is [slot int16][param int16][value float], and the same bytes serve as the edit.
// Holding _reportOrder over both steps makes reports leave in the order of their changes.
void EmulatedProcessor::turnKnob(int slot, int param, float value)
{
    std::lock_guard<std::recursive_mutex> order(_reportOrder);
    Bytes report = concat({ le(slot, 2), le(param, 2) });
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    putLE(report, bits, 4);
    withState([&](State& s) { s.editCurrent(0x1040003, report); });
    sendPacket(0x1040003, report);
}

// A switch is reported as a whole row: the scene number and then one state for each slot, so a
// patch with 12 slots gives 13 bytes. An empty result marks a slot out of range and sends nothing.
void EmulatedProcessor::switchSlot(int slot, bool on)
{
    std::lock_guard<std::recursive_mutex> order(_reportOrder);
    const Bytes report = withState([&](State& s) {
        PatchImage image(s.editedCurrent());
        if (slot < 0 || slot >= image.slots())
            return Bytes {};
        Bytes states { uint8_t(s.currentScene) };
        for (int k = 0; k < image.slots(); ++k) {
            // The scene's states as it shows them, with the one slot switched.
            const int shown = image.state(image.follows(s.currentScene, PatchImage::State, k) ? 0 : s.currentScene, k);
            states.push_back(uint8_t(k == slot ? (on ? 1 : 0) : shown));
        }
        s.editCurrent(0x1090004, states);
        return states;
    });
    if (!report.empty())
        sendPacket(0x1090004, report);
}

// Decides inside withState what the switch does and acts afterwards, because the methods called at
// the end enter withState themselves. Returns false when the switch does not exist or its code has
// no action here.
bool EmulatedProcessor::pressFootswitch(int n)
{
    std::lock_guard<std::recursive_mutex> order(_reportOrder);
    struct Press { int code, slot, scene, patch; bool on; };
    const Press press = withState([&](State& s) {
        Bytes current = s.currentStream();
        PatchImage image(current);
        Press p { -1, -1, -1, -1, false };
        if (n < 0 || n >= image.layout().fs)
            return p;
        p.code = image.fsClick(n);
        if (p.code >= 0 && p.code <= 11 && p.code < image.slots()) {
            // "A1" to "B6": the slot at that chain position.
            p.slot = image.seq(p.code);
            if (p.slot >= 0 && p.slot < image.slots())
                p.on = image.state(image.follows(s.currentScene, PatchImage::State, p.slot) ? 0 : s.currentScene, p.slot) != 1;
        } else if (p.code >= 27 && p.code <= 31) {
            // Codes 27 to 31 select scenes 0 to 4.
            p.scene = p.code - 27;
        } else if (p.code == 38 || p.code == 39) {
            // Code 38 steps forward and 39 back, wrapping at both ends. Adding kPatches - 1 steps
            // back without a negative remainder: from patch 0 it gives the last patch.
            p.patch = (s.currentPatch + (p.code == 38 ? 1 : State::kPatches - 1)) % State::kPatches;
        }
        return p;
    });
    if (press.slot >= 0 && press.slot < 12) {
        switchSlot(press.slot, press.on);
        return true;
    }
    if (press.scene >= 0)
        return chooseScene(press.scene);
    if (press.patch >= 0)
        return choosePatch(press.patch);
    return false;
}

// The report goes out only if the state accepted the scene; a refused one leaves the host
// uninformed and returns false. choosePatch works the same way.
bool EmulatedProcessor::chooseScene(int scene)
{
    std::lock_guard<std::recursive_mutex> order(_reportOrder);
    if (!withState([&](State& s) { return s.chooseScene(scene); }))
        return false;
    sendPacket(0x3000001, concat({ le(scene, 2), le(0, 2) }));
    return true;
}

bool EmulatedProcessor::choosePatch(int index)
{
    std::lock_guard<std::recursive_mutex> order(_reportOrder);
    if (!withState([&](State& s) { return s.choosePatch(index); }))
        return false;
    sendPacket(0x90000, le(index, 2));
    return true;
}

// Both limits are allowed. A value outside them returns false with no change and no report; the
// scene number is checked in setSceneValue.
bool EmulatedProcessor::setSceneVolume(int scene, int volume)
{
    if (volume < 0 || volume > 100)
        return false;
    return setSceneValue(0x1090001, scene, volume);
}

bool EmulatedProcessor::setSceneTempo(int scene, int tempo)
{
    if (tempo < 40 || tempo > 300)
        return false;
    return setSceneValue(0x1090002, scene, tempo);
}

bool EmulatedProcessor::setSceneValue(int32_t address, int scene, int value)
{
    std::lock_guard<std::recursive_mutex> order(_reportOrder);
    const Bytes report = concat({ le(scene, 2), le(value, 2) });
    const bool done = withState([&](State& s) {
        Bytes current = s.currentStream();
        if (scene < 0 || scene >= PatchImage(current).scenes())
            return false;
        // The same rule as the editor's write of the value.
        return s.editCurrent(address, report);
    });
    if (done)
        sendPacket(address, report);
    return done;
}

void EmulatedProcessor::resetEq()
{
    std::lock_guard<std::recursive_mutex> order(_reportOrder);
    withState([](State& s) { s.resetEq(); });
    // Reported as item 4 of block 0x30000, the same address on which a write resets the equalizer.
    sendPacket(0x30004, le(0, 4));
}

// Block 0x30000 is not accepted here. True means the item was handed to the common write path; a
// value past the end of its block is still cut off there.
bool EmulatedProcessor::setGlobalItem(int32_t address, const Bytes& value)
{
    std::lock_guard<std::recursive_mutex> order(_reportOrder);
    const int32_t group = address & 0x7FFF0000, item = address & 0xFFFF;
    if (!isGlobalGroup(group) || item < 1 || group == 0x30000 || value.empty())
        return false;
    // Filled under _lock and delivered after the scope ends, because deliver needs the lock for
    // itself.
    std::vector<Outgoing> out;
    {
        std::lock_guard<std::mutex> g(_lock);
        if (!_state.globalBlocks.count(group))
            return false;
        // The same change as the editor's write of the item, and the same report.
        Packet p;
        p.address = address;
        p.type = kWrite;
        p.payload = value;
        out = applyWriteLocked(p);
    }
    deliver(std::move(out));
    return true;
}

// Everything is read under one lock, so the fields belong to the same moment. The patch stream
// includes unsaved changes.
EmulatedProcessor::Snapshot EmulatedProcessor::snapshot() const
{
    std::lock_guard<std::mutex> g(_lock);
    Snapshot out;
    out.currentPatch = _state.currentPatch;
    out.currentScene = _state.currentScene;
    out.unsavedMark = _state.unsavedMark;
    out.currentPatchStream = _state.currentStream();
    out.patchList = _state.patchListAnswer();
    for (const auto& [group, block] : _state.globalBlocks)
        out.globalBlocks[group] = _state.globalBlockAnswer(group);
    return out;
}

// Must be called without _lock. A delay of 0 sends now, a positive one queues the packet with a
// due time, and a negative one queues it until releaseLate().
void EmulatedProcessor::deliver(std::vector<Outgoing> out)
{
    bool queued = false;
    for (auto& o : out) {
        if (o.delayMs == 0) {
            sendPacket(o.address, o.payload, kWrite);
            continue;
        }
        std::lock_guard<std::mutex> g(_lock);
        const bool held = o.delayMs < 0;
        // Braces evaluate left to right, so the delay is read before the packet is moved away.
        _late.push_back({ std::chrono::steady_clock::now() + std::chrono::milliseconds(held ? 0 : o.delayMs), held, std::move(o) });
        queued = true;
    }
    // Wakes the thread so that it takes the new due times into account; otherwise it could sleep
    // past them.
    if (queued)
        _lateChanged.notify_all();
}

void EmulatedProcessor::lateLoop()
{
    std::unique_lock<std::mutex> g(_lock);
    while (!_quit) {
        // max() stands for "nothing timed". Held packets are skipped, so a queue of nothing but
        // held ones waits for a notification without a deadline.
        auto next = std::chrono::steady_clock::time_point::max();
        for (const auto& l : _late)
            if (!l.held)
                next = std::min(next, l.due);
        if (next == std::chrono::steady_clock::time_point::max())
            _lateChanged.wait(g);
        else
            _lateChanged.wait_until(g, next);
        std::vector<Outgoing> due;
        // An early or spurious wake-up does no harm: the due times are compared with the clock
        // again, and with nothing due the loop starts over.
        const auto now = std::chrono::steady_clock::now();
        for (auto it = _late.begin(); it != _late.end();) {
            if (!it->held && it->due <= now) {
                due.push_back(std::move(it->packet));
                it = _late.erase(it);
            } else {
                ++it;
            }
        }
        if (due.empty())
            continue;
        // Due packets have already left the queue, so releaseLate cannot send them twice while the
        // lock is open. Entries added meanwhile are picked up on the next round.
        g.unlock();
        for (auto& o : due)
            sendPacket(o.address, o.payload, kWrite);
        g.lock();
    }
}

void EmulatedProcessor::sendPacket(int32_t address, const Bytes& payload, uint8_t type)
{
    bool compress;
    {
        std::lock_guard<std::mutex> g(_lock);
        compress = _compress;
    }
    // One packet may become several frames, and each takes its own number in sendFrame, so a frame
    // fault can hit the middle of a packet.
    for (auto& f : encodeFrames(address, payload, type, compress))
        sendFrame(std::move(f));
}

void EmulatedProcessor::sendFrame(Bytes frame)
{
    std::vector<Bytes> out;
    {
        std::lock_guard<std::mutex> g(_lock);
        // Numbers run from 0 across all outgoing frames, including boot-loader answers, and
        // dropped or held frames use up a number as well. Drop is tested first and overrules the
        // other faults; a spoiled sum can be combined with holding or duplicating.
        const int n = _frameCount++;
        if (_faults.drop.count(n))
            return;
        if (_faults.corruptSum.count(n) && frame.size() > 8)
            frame[7] = static_cast<uint8_t>((frame[7] + 1) % 128);
        if (_faults.holdUntilNext.count(n)) {
            // There is room for one held frame, and a second one held before any frame has gone
            // out replaces the first.
            _held = std::move(frame);
            return;
        }
        out.push_back(frame);
        if (_faults.duplicate.count(n))
            out.push_back(frame);
        // The held frame follows the next one sent, which swaps their order: with frame 3 held,
        // the host sees 4 and then 3, or 4, 4, 3 if frame 4 is also duplicated.
        if (_held) {
            out.push_back(std::move(*_held));
            _held.reset();
        }
    }
    // Sent after _lock is released, so that a host that reacts at once can get back into
    // onMessage.
    for (auto& f : out)
        _peer.sendToHost(std::move(f));
}

} // namespace emu
