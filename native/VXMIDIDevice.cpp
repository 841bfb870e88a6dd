/*
 * Carries records between the caller and a MIDI processor. Outgoing records wait in a queue whose
 * timer sends one frame per tick; incoming frames are decoded, joined into a record, decompressed
 * where needed and handed to the receive callback. The mode decides who uses the ports: outside
 * normal mode the queue pauses while a firmware update or a wireless-driver transfer runs on its
 * own timer. Input, timers and callers share this state under _lock, and timers are started and
 * stopped after releasing it.
 */
#include "VXMIDIDevice.h"

#include "VFileLog.h"
#include "VXBoot.h"
#include "VXExceptionBarrier.h"
#include "VXLzo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Takes a piece only if it starts exactly where the stored bytes end, so a repeated, lost or
// reordered piece is refused with -1 and changes nothing. With 100 bytes stored, only bOffset 100
// is accepted.
int32_t VXData::putData(const uint8_t* bytes, int32_t length, int32_t bOffset)
{
    if (bOffset != offset) {
        VFileLog::log("putData error -----size:" + std::to_string(length) + "   bOffset:" + std::to_string(bOffset)
            + "   offset:" + std::to_string(offset));
        return -1;
    }
    if (length > 0) {
        data.insert(data.end(), bytes, bytes + length);
        offset += length;
    }
    VFileLog::log("putData suer-----size:" + std::to_string(length) + "   bOffset:" + std::to_string(bOffset)
        + "   offset:" + std::to_string(offset));
    return 0;
}

// A listed address skips the search for a superseded record in queueMessage, so a second record
// for it joins the queue beside the first.
bool vxIsNeverReplaced(int32_t address)
{
    switch (address) {
    case 0x1000001: // patch transfer
    case 0x1010000:
    case 0x1010001:
    case 0x1010002:
    case 0x1010003:
    case 0x1010004:
    case 0x4000000: // user IR write
    case 0x5000001: // patch delete
    // Two moves are two different changes of the list, even with the same indices; two capture
    // transfers carry two different records.
    case 0x5000004:
    case 0x7000000:
        return true;
    default:
        return false;
    }
}

namespace {

// Edits the processor applies in its current scene.
bool landsInTheCurrentScene(int32_t address)
{
    return address == 0x1040002 || address == 0x1040003 || address == 0x1040004 || address == 0x10A0001;
}

// Edits of the current patch, and the choices made in it.
bool landsInTheCurrentPatch(int32_t address)
{
    switch (address) {
    case 0x1000001: // a patch store names its index
    case 0x1010001:
    case 0x1010003:
    // This address lies inside the range tested below and has to be cut out of it; the three above
    // fall short of its lower end.
    case 0x1080000:
        return false;
    // These two lie outside the range below, so they are named. 0x3000001 is also the scene choice
    // in dependsOn: it counts as an edit of the patch and must keep its place relative to 0x90000.
    case 0x3000001:
    case 0x2000003:
        return true;
    default:
        return address >= 0x1020000 && address <= 0x10BFFFF;
    }
}

// Edit 0x1050003 depends on choice 0x90000 but not on 0x3000001, while 0x1040003 depends on both.
bool dependsOn(int32_t edit, int32_t choice)
{
    return (choice == 0x3000001 && landsInTheCurrentScene(edit)) || (choice == 0x90000 && landsInTheCurrentPatch(edit));
}

} // namespace

// Tested both ways round, because the caller compares a queued record with a new one and either of
// them may be the choice.
bool vxOrderMatters(int32_t a, int32_t b)
{
    return dependsOn(a, b) || dependsOn(b, a);
}

// The key is the leading bytes of the payload. Two records with the same address and equal keys
// write to the same target, so the later can stand in for the earlier. For 0x1040003, payloads
// starting 02 00 05 00 and 02 00 06 00 are different targets, and the bytes after the fourth do
// not count.
std::vector<uint8_t> vxReplacementTarget(int32_t address, const uint8_t* payload, size_t length)
{
    size_t keyBytes = 0;
    switch (address) {
    case 0x1020001: // quick-access knob index
    case 0x1040002: // slot
    case 0x1070001: // ctrl switch
    case 0x1090004: // scene
        keyBytes = 1;
        break;
    case 0x70001: // jack entry
    case 0x70002:
    case 0x70003:
    case 0x1050001: // chain
    case 0x1050002:
    case 0x1060002: // pedal, ctrl
    case 0x1090001: // scene
    case 0x1090002:
    case 0x10A0002: // slot
        keyBytes = 2;
        break;
    case 0x30002: // EQ band parameter
    case 0x1000000: // patch index
    case 0x1040003: // slot, parameter
    case 0x1050003: // chain, parameter
    case 0x1050004:
    case 0x1050009: // node parameter
    case 0x105000A:
    case 0x1060003: // pedal, ctrl
    case 0x1090005: // scene, slot
    case 0x1090007: // scene
    case 0x10A0003: // slot
    case 0x10B0002: // MIDI entry
    case 0x2000002: // template
    case 0x2000003:
    case 0x4000001: // user IR
    case 0x4000002:
    case 0x5000000: // patch position
    case 0x7000001: // capture slot
    case 0x7000002:
        keyBytes = 4;
        break;
    case 0x10B0001: // footswitch, entry
    case 0x5000003: // destination, source
        keyBytes = 8;
        break;
    default:
        // An empty key makes all records of such an address share one target, so a newer one can
        // supersede an older one whatever their payloads.
        return {};
    }
    // A payload too short to hold the whole key is its own target.
    const size_t n = std::min(keyBytes, length);
    std::vector<uint8_t> key(payload, payload + n);
    if (n < keyBytes)
        key.push_back(0xFF), key.push_back(static_cast<uint8_t>(n));
    return key;
}

VXMIDIDevice::VXMIDIDevice(MidiPorts& ports, Scheduler& scheduler)
    : _ports(ports), _scheduler(scheduler), _frameBuffer(512)
{
}

VXMIDIDevice::~VXMIDIDevice()
{
    // The input handler captures this, so the input has to be stopped before the members it uses
    // are destroyed.
    stopDevice();
    _scheduler.removeClient(*this);
}

// An empty identifier counts as a port that does not open. If one port opens and the other does
// not, the opened one is kept, but the status becomes -1 and the result is false.
bool VXMIDIDevice::open(const std::string& inputIdentifier, const std::string& outputIdentifier, const std::string& productId)
{
    auto out = outputIdentifier.empty() ? nullptr : _ports.openOutput(outputIdentifier);
    auto in = inputIdentifier.empty() ? nullptr
                                      : _ports.openInput(inputIdentifier, [this](const std::string& src, const uint8_t* d, size_t n) {
                                            // Keeps an exception thrown while handling a message
                                            // from travelling up into the MIDI thread that made
                                            // the call.
                                            vxExceptionBarrier("MIDI input", [&] { handleIncomingMidiMessage(src, d, n); });
                                        });
    {
        Lock g(_lock);
        if (out) {
            _outputIdentifier = outputIdentifier;
            _midiOutput = std::move(out);
        } else {
            _status = -1;
        }
        if (in) {
            _inputIdentifier = inputIdentifier;
            _midiInput = std::move(in);
        } else {
            _status = -1;
        }
        if (_status == 0)
            _productId = productId;
    }
    // The input starts after the port and its identifier are stored, because
    // handleIncomingMidiMessage drops messages while _midiInput is null or the identifier differs.
    if (_midiInput) {
        _midiInput->start();
        VFileLog::log("deviceMidiInput stop and start");
    }
    return _status == 0;
}

// Boot addresses stay uncompressed whatever the setting. This takes no lock; completeRecordLocked
// calls it with the lock already held.
bool VXMIDIDevice::addressUseCompress(int32_t address) const
{
    return !isBootAddress(address) && _compress;
}

// Zero or less brings back the normal interval. A timer that is already running keeps its pace,
// since queueInterval is read when the timer is started.
void VXMIDIDevice::setQueueIntervalForTesting(int ms)
{
    Lock g(_lock);
    _queueIntervalForTesting = std::max(0, ms);
}

int VXMIDIDevice::queueInterval() const
{
    Lock g(_lock);
    if (_queueIntervalForTesting > 0)
        return _queueIntervalForTesting;
    // 60 ms gives about 16 ticks a second and 33 ms about 30. Without an output the shorter
    // interval applies.
    if (_midiOutput && _midiOutput->name().find(vxconst::deviceName_510) != std::string::npos)
        return 60;
    return 33;
}

void VXMIDIDevice::setMode(int32_t mode)
{
    Lock g(_lock);
    _mode = mode;
}

int32_t VXMIDIDevice::mode() const
{
    Lock g(_lock);
    return _mode;
}

void VXMIDIDevice::setCompress(bool on)
{
    Lock g(_lock);
    _compress = on;
}

bool VXMIDIDevice::compress() const
{
    Lock g(_lock);
    return _compress;
}

std::vector<int32_t> VXMIDIDevice::queuedAddresses() const
{
    Lock g(_lock);
    std::vector<int32_t> out;
    for (auto& q : _messageQueue)
        out.push_back(q.message->address);
    return out;
}

bool VXMIDIDevice::queueTimerRunning() const
{
    Lock g(_lock);
    return _queueTimerRunning;
}

// Builds the record, takes out an older queued one that it supersedes, appends the new one and
// starts the queue timer if it is idle. The frames themselves go out later, from timerCallback.
int32_t VXMIDIDevice::queueMessage(int32_t address, const uint8_t* data, int32_t length, int32_t type)
{
    std::vector<uint8_t> bytes;
    if (length > 0 && data != nullptr)
        bytes.assign(data, data + length);

    if (address == 0x3800) {
        // The update-mode probe must reach a processor whose boot-loader knows no queue.
        const auto frame = vxboot::createMIDIDataMsg(address, bytes.data(), bytes.size(), false);
        Lock g(_lock);
        // The probe goes out at once in whatever mode the device is in. It takes no sequence
        // number and no sent event follows, so the 0 below means success and not record 0.
        if (!_midiOutput)
            return -1;
        _midiOutput->send(frame.data(), frame.size());
        return 0;
    }

    bool useCompress;
    {
        // Just the flag is read under the lock. The packet and its key are built after the
        // release, so input and timers need not wait for that work.
        Lock g(_lock);
        useCompress = !isBootAddress(address) && _compress;
    }
    auto message = std::make_unique<VXMIDIMessage>(address, bytes.data(), bytes.size(), static_cast<uint8_t>(type), useCompress);
    // Checked before a sequence number is taken, so a refused record leaves no gap in the
    // numbering and supersedes nothing.
    if (!message->isValid()) {
        VFileLog::log("sendMidiMessage refused: packet larger than a frame can describe, address " + std::to_string(address));
        return kTooLarge;
    }
    Queued entry { std::move(message), vxReplacementTarget(address, bytes.data(), bytes.size()) };

    int32_t id;
    bool startTimer = false;
    {
        Lock g(_lock);
        if (_messageQueue.size() >= 2 && !vxIsNeverReplaced(address)) {
            // The head may be half sent and is never touched. Only a packet for the very same
            // target is superseded: a write to another slot or parameter must still go out. Nor is
            // one superseded across a choice it depends on (or a choice across an edit that
            // depends on it): a knob turned before a scene change belongs to the old scene. A
            // request never supersedes a write: the write would be lost and the request would read
            // what the processor held before it.
            const bool request = entry.message->type == vxboot::kTypeRequest;
            // Searches from the newest record back to index 1, leaving out the head. Take the
            // queue head, 0x1040003, 0x3000001 and a new 0x1040003 for the same target: the search
            // stops at the scene choice and both edits go out. With 0x1050003 in place of
            // 0x1040003 the choice does not stop it, and the older edit is removed.
            for (size_t i = _messageQueue.size() - 1; i >= 1; --i) {
                auto& q = _messageQueue[i];
                if (vxOrderMatters(q.message->address, address))
                    break;
                if (q.message->address == address && q.target == entry.target
                    && !(request && q.message->type != vxboot::kTypeRequest)) {
                    // Copied first, because q dangles once the entry is erased. The new record
                    // goes to the back of the queue and does not take over the old one's place.
                    const int32_t replacedId = q.message->messageId;
                    _messageQueue.erase(_messageQueue.begin() + static_cast<std::ptrdiff_t>(i));
                    if (sentFunction)
                        sentFunction(this, replacedId, SentEventReplaced, address);
                    break;
                }
            }
        }
        // Number and queue place are given under the same lock, so sequence numbers rise in queue
        // order even when several threads send.
        id = _nextMessageId++;
        entry.message->messageId = id;
        _messageQueue.push_back(std::move(entry));
        VFileLog::log("messageQueue.size():" + std::to_string(_messageQueue.size()));
        VFileLog::log("startQueueTimer-----" + std::to_string(_messageQueue.size()) + "----"
            + (_queueTimerRunning ? "true" : "false"));
        if (!_queueTimerRunning && !_messageQueue.empty()) {
            // Set under the lock, so of two threads queueing at the same moment just one starts
            // the timer.
            _queueTimerRunning = true;
            startTimer = true;
        }
    }
    if (startTimer) {
        VFileLog::log("startQueueTimer-----1");
        VFileLog::log(_scheduler.isThisTheMessageThread() ? "isThisTheMessageThread-----true" : "isThisTheMessageThread-----false");
        // The device lock is released: the message-thread lock always comes first.
        _scheduler.startTimer(*this, QueueTimer, queueInterval());
    }
    return id;
}

// Needs the device lock, which timerCallback holds. Builds one frame of the message and sends it
// if both ports are open; a null message counts as already sent.
uint16_t VXMIDIDevice::sendMessage(VXMIDIMessage* message)
{
    if (message == nullptr)
        return VXMIDIMessage::Sent;
    const size_t n = message->buildNextFrame(_frameBuffer.data());
    if (n > 0 && _midiInput && _midiOutput)
        _midiOutput->send(_frameBuffer.data(), n);
    return message->status;
}

// Serves the device's three timers. The firmware and transfer timers have their own handlers, the
// queue timer is handled here, and an unknown id is ignored.
void VXMIDIDevice::timerCallback(int timerId)
{
    if (timerId == FirmwareTimer) {
        firmwareTick();
        return;
    }
    if (timerId == TransferTimer) {
        transferTick();
        return;
    }
    if (timerId != QueueTimer)
        return;
    bool stop = false;
    {
        Lock g(_lock);
        // The timer keeps running while another mode holds the ports, so the queue resumes by
        // itself on the first tick after the return to normal mode.
        if (_mode != 0)
            return;
        if (!_messageQueue.empty()) {
            auto& head = *_messageQueue.front().message;
            // A tick either sends one frame or removes a finished head, so the sent event comes on
            // a later tick than the frame that completed the record.
            if (head.status == VXMIDIMessage::Sent) {
                // The number and address are copied because erasing the entry destroys the message
                // that head refers to.
                const int32_t id = head.messageId, address = head.address;
                _messageQueue.erase(_messageQueue.begin());
                if (sentFunction)
                    sentFunction(this, id, SentEventSent, address);
            } else {
                sendMessage(&head);
            }
        }
        if (_messageQueue.empty()) {
            // Cleared under the same lock that found the queue empty, so a record queued right
            // afterwards sees false and starts the timer again.
            _queueTimerRunning = false;
            stop = true;
        }
    }
    // Decided under the lock, done after it: the scheduler is never entered with it held.
    if (stop)
        stopTimerUnlessNeeded(QueueTimer, &VXMIDIDevice::queueTimerNeededLocked);
}

// Between the caller's decision and stopTimer another thread may have started this timer for new
// work, and the stop would then end it as well. So the need is checked again after the stop, and
// the timer restarted if there is work left.
void VXMIDIDevice::stopTimerUnlessNeeded(int timerId, bool (VXMIDIDevice::*needed)() const)
{
    _scheduler.stopTimer(*this, timerId);
    bool restart;
    {
        Lock g(_lock);
        restart = (this->*needed)();
    }
    if (restart)
        _scheduler.startTimer(*this, timerId, timerId == QueueTimer ? queueInterval()
                : timerId == TransferTimer                      ? VXWirelessTransfer::kTickMs
                                                                : VXFirmware::kTickMs);
}

void VXMIDIDevice::stopDevice()
{
    VFileLog::log("stopDevice");
    std::unique_ptr<MidiInputPort> in;
    std::unique_ptr<MidiOutputPort> out;
    {
        // With the port moved out, a handler that gets the lock later finds _midiInput null and
        // returns. Stopping the port with the lock held could deadlock, as the handler being
        // waited for may itself be waiting for the lock.
        Lock g(_lock);
        in = std::move(_midiInput);
    }
    if (in) {
        // Without the device lock: a handler that is running finishes first.
        VFileLog::log("Stop_DelInDevice");
        in->stop();
        in.reset();
    }
    Lock g(_lock);
    if (_midiOutput) {
        VFileLog::log("Stop_DelOutDevice");
        _midiOutput.reset();
    }
    // Records still queued are dropped without a sent event.
    while (!_messageQueue.empty())
        _messageQueue.pop_back();
}

// Looks for the stored identifiers in freshly read port lists, off the lock. stopDevice leaves the
// identifiers in place, so the answer tells whether the ports exist, not whether this device has
// them open.
bool VXMIDIDevice::portsPresent()
{
    std::string in, out;
    {
        Lock g(_lock);
        in = _inputIdentifier;
        out = _outputIdentifier;
    }
    if (in.empty() || out.empty())
        return false;
    auto has = [](const std::vector<MidiPortInfo>& list, const std::string& id) {
        return std::any_of(list.begin(), list.end(), [&](const MidiPortInfo& p) { return p.identifier == id; });
    };
    return has(_ports.inputs(), in) && has(_ports.outputs(), out);
}

void VXMIDIDevice::handleIncomingMidiMessage(const std::string& sourceIdentifier, const uint8_t* data, size_t size)
{
    VFileLog::log("handleIncomingMidiMessage");
    if (data == nullptr || size < 5 || data[0] != 0xF0 || (data[1] != 0x7E && data[1] != 0x21)
        || (data[2] != 0x56 && data[2] != 0x25))
        return;

    Lock g(_lock);
    // Checked under the lock, since stopDevice may have taken the port away while this message
    // waited.
    if (!_midiInput || sourceIdentifier != _inputIdentifier)
        return;
    if (_mode == ModeFirmware) {
        // The boot-loader speaks its own messages; nothing else is read while it runs.
        if (data[2] == 0x56)
            _firmware.handleMessage(data, size);
        return;
    }

    static constexpr uint8_t kBootData[7] = { 0x21, 0x25, 0x7F, 0x51, 0x58, 0x01, 0x2C };
    if (size >= 8 && std::memcmp(data + 1, kBootData, sizeof kBootData) == 0) {
        // Layout: F0, the seven fixed bytes, the type at 8, the address at 9 to 12 with the high
        // byte first, the payload from 13 and a closing byte. 14 bytes is thus an empty payload,
        // and a message of 20 carries 6.
        if (size < 14)
            return;
        const int32_t address = static_cast<int32_t>(uint32_t(data[9]) << 24 | uint32_t(data[10]) << 16
            | uint32_t(data[11]) << 8 | uint32_t(data[12]));
        reciveMidiDataLocked(address, data + 13, static_cast<int32_t>(size - 14), data[8]);
        return;
    }
    const auto& supported = vxconst::SupportProductIds;
    // For a product outside the list the message is passed on undecoded, with address 0 and type
    // 0, from its F0 up to but not including the last byte.
    if (std::find(supported.begin(), supported.end(), _productId) == supported.end()) {
        reciveMidiDataLocked(0, data, static_cast<int32_t>(size - 1), 0);
        return;
    }
    handleAppFrameLocked(data, size);
}

// Decodes one frame and adds it to the record being assembled. The frame holds a checksum at 7,
// the type at 8, the packet offset at 11 and 12 and the encoded packet bytes from 13 up to F7.
void VXMIDIDevice::handleAppFrameLocked(const uint8_t* data, size_t size)
{
    if (size < 14)
        return;
    size_t count = 0;
    while (13 + count < size && data[13 + count] != 0xF7)
        ++count;
    // Two MIDI bytes carry one packet byte, so an odd one at the end is dropped: 17 become 16 and
    // decode to 8.
    count &= ~size_t(1);
    // A frame describes at most 16383 packet bytes; anything longer comes from a broken peer.
    if (count > 2 * vxconst::kMaxPacketBytes)
        return;
    std::vector<uint8_t> slice(count / 2);
    const uint8_t sum = DecodeToMIDSysEx(slice.data(), static_cast<uint16_t>(slice.size()), data + 13, static_cast<uint16_t>(count));
    if (sum != data[7])
        VFileLog::log("crc fail != crcFlag -----");
    const auto n = static_cast<int32_t>(slice.size());
    // The offset is split into seven-bit halves, low half first: 10 and 1 give 10 + 128 = 138. Two
    // such halves reach 16383 at most.
    const int32_t offset = data[11] + 128 * data[12];

    // Offset 0 opens a new record and discards an unfinished one. Its first eight bytes are the
    // address and the payload length, both with the low byte first: 03 00 04 01 is address
    // 0x1040003.
    if (offset == 0) {
        if (n < 8)
            return;
        const auto address = static_cast<int32_t>(vxGetLE32(slice.data()));
        const auto totalLen = static_cast<int32_t>(vxGetLE32(slice.data() + 4));
        // No packet that a frame can describe is longer than this; a record announcing more
        // could only grow without bound or overrun the decompression buffer.
        if (totalLen < 0 || size_t(totalLen) + vxconst::kPacketHeaderBytes > vxconst::kMaxPacketBytes)
            return;
        _reassembly = std::make_unique<VXData>();
        _reassembly->address = address;
        _reassembly->type = data[8];
        _reassembly->totalLen = totalLen;
        _reassembly->putData(slice.data() + 8, n - 8, 0);
    } else {
        // A later frame without its first one, as when listening begins in the middle of a record,
        // has nothing to join and is dropped.
        if (!_reassembly)
            return;
        // The frame's offset counts from the start of the packet, header included, while putData
        // counts payload bytes, hence the subtraction. After a gap the following pieces are
        // refused too, and the record stays unfinished until a new first frame replaces it.
        const int32_t ret = _reassembly->putData(slice.data(), n, offset - static_cast<int32_t>(vxconst::kPacketHeaderBytes));
        VFileLog::log(ret == 0 ? "ret == 0 -----1111" : "ret != 0 -----");
    }

    // A record with length 0 is complete with its first frame.
    if (_reassembly->offset >= _reassembly->totalLen) {
        completeRecordLocked();
    } else {
        VFileLog::log("put data address-----" + std::to_string(_reassembly->address) + "   totalLen:"
            + std::to_string(_reassembly->totalLen) + " / len:" + std::to_string(_reassembly->offset));
    }
}

void VXMIDIDevice::completeRecordLocked()
{
    // r refers into _reassembly, which reciveMidiDataLocked frees, so r must not be used after
    // that call; the branches below return straight after it.
    VXData& r = *_reassembly;
    VFileLog::log("put data finsh address -----" + std::to_string(r.address));
    if (addressUseCompress(r.address)) {
        // An empty record holds no LZO stream, so it is delivered without going through the
        // decompressor.
        if (r.totalLen == 0) {
            reciveMidiDataLocked(r.address, nullptr, 0, r.type);
            return;
        }
        std::vector<uint8_t> out(vxlzo::kScratchSize, 0);
        const int n = vxlzo::decompress(r.data.data(), size_t(r.totalLen), out.data(), out.size());
        if (n < 0)
            return; // dropped; the next first frame replaces the record
        reciveMidiDataLocked(r.address, out.data(), n, r.type);
        return;
    }
    VFileLog::log("not deCompress  ----- ");
    if (isBootAddress(r.address)) {
        // A boot record is an acknowledgement and goes to handleACK, not to the receive callback.
        // The low half of its word is the code and the high half the status: 01 00 02 00 gives
        // code 1, status 2.
        if (r.data.size() < 4)
            return;
        const uint32_t word = vxGetLE32(r.data.data());
        handleACK(static_cast<uint16_t>(word & 0xFFFF), static_cast<uint16_t>(word >> 16));
        return;
    }
    reciveMidiDataLocked(r.address, r.data.data(), r.totalLen, r.type);
}

void VXMIDIDevice::handleACK(uint16_t code, uint16_t status)
{
    VFileLog::log("handleACK code " + std::to_string(code) + " status " + std::to_string(status));
    // Runs under the device lock, where timers are not stopped. Ending the transfer changes the
    // mode, and transferTick stops the timer when it sees that.
    if (_transfer.handleACK(code, status) == VXWirelessTransfer::Outcome::Failed)
        transferEndedLocked(); // timer 1 stops on its next tick
}

void VXMIDIDevice::reciveMidiDataLocked(int32_t address, const uint8_t* bytes, int32_t length, int32_t type)
{
    VFileLog::log("reciveMidiData-----");
    // bytes may point into _reassembly, so they are copied before the reset below. The receive
    // callback gets the copy as its own and runs with the device lock held.
    std::vector<uint8_t> copy;
    if (length > 0 && bytes != nullptr)
        copy.assign(bytes, bytes + length);
    std::fputs("\n incoming: ", stdout);
    if (receiveFunction)
        receiveFunction(this, address, std::move(copy), type);
    _reassembly.reset();
}

void VXMIDIDevice::setFunctions(ReceiveFunction receive, SentFunction sent, StateFunction state)
{
    // The receive and sent functions are called under this lock, so once this returns the previous
    // ones are no longer running on another thread. A state function may be, because notifyState
    // calls a copy after releasing the lock.
    Lock g(_lock);
    receiveFunction = std::move(receive);
    sentFunction = std::move(sent);
    stateFunction = std::move(state);
}

void VXMIDIDevice::setProcessFunction(ProcessFunction process)
{
    Lock g(_lock);
    processFunction = std::move(process);
}

void VXMIDIDevice::notifyState(int32_t state)
{
    // Copied under the lock and called after it, so the callback does not hold up the input thread
    // or the timers. reportProcess does the same.
    StateFunction fn;
    {
        Lock g(_lock);
        fn = stateFunction;
    }
    if (fn)
        fn(this, state);
}

void VXMIDIDevice::reportProcess(int32_t phase, int32_t done, int32_t total, int32_t source)
{
    ProcessFunction fn;
    {
        Lock g(_lock);
        fn = processFunction;
    }
    if (fn)
        fn(this, phase, done, total, source);
}

// ---- Firmware update and wireless-driver transfer ----

void VXMIDIDevice::reportProcessLocked(int32_t phase, int32_t done, int32_t total, int32_t source)
{
    // For callers that already hold the lock, so here the callback runs with it held, unlike in
    // reportProcess.
    if (processFunction)
        processFunction(this, phase, done, total, source);
}

bool VXMIDIDevice::FirmwareLink::sendBootMessage(const std::vector<uint8_t>& message)
{
    // Firmware messages go straight to the output and bypass the send queue, which is paused in
    // this mode.
    if (!device._midiOutput)
        return false;
    return device._midiOutput->send(message.data(), message.size());
}

void VXMIDIDevice::FirmwareLink::pause(int milliseconds)
{
    device._scheduler.pause(milliseconds);
}

void VXMIDIDevice::FirmwareLink::stopDialogueTimer()
{
    // Called under the device lock, possibly on the input thread: the next tick stops the timer.
    device._firmwareTimerWanted = 0;
}

void VXMIDIDevice::FirmwareLink::log(const std::string& line)
{
    VFileLog::log(line);
}

void VXMIDIDevice::TransferLink::progress(int phase, int done, int total)
{
    device.reportProcessLocked(phase, done, total, VXWirelessTransfer::kSource);
}

void VXMIDIDevice::TransferLink::log(const std::string& line)
{
    VFileLog::log(line);
}

void VXMIDIDevice::setUnlockSource(VXFirmware::UnlockSource source)
{
    Lock g(_lock);
    _firmware.setUnlockSource(std::move(source));
}

int VXMIDIDevice::firmwareState() const
{
    Lock g(_lock);
    return _firmware.state();
}

int32_t VXMIDIDevice::startUpdate(const std::string& path)
{
    // The file is read and checked before the device changes mode, off the device lock.
    std::string why;
    auto image = VXFirmwareImage::load(path, &why);
    if (image && !vxboot::versionDigitsValid(image->header)) {
        // The digits go out as characters '0' + n in the version check; above 9 they are no
        // digits, and above 79 they would end the boot-loader's message.
        why = "firmware version " + std::to_string(image->header.major) + "." + std::to_string(image->header.minor)
            + "." + std::to_string(image->header.patch()) + " has a number above 9";
        image.reset();
    }
    int interval = 0;
    {
        Lock g(_lock);
        if (_mode == ModeTransfer)
            return -1;
        _mode = ModeFirmware;
        // Installed before start and reset, so that progress reported from inside them already
        // finds it. Phase 1 leaves the update in charge of the ports; another phase hands them
        // back.
        _firmware.progressFunction = [this](int phase, int done, int total, int source) {
            // Runs under the device lock. Once the update is over, the send queue resumes.
            if (phase != 1)
                _mode = ModeNormal;
            reportProcessLocked(phase, done, total, source);
        };
        if (!image) {
            VFileLog::log("firmware update refused: " + why);
            // A refused file must not leave the queue frozen in firmware mode without a word.
            if (_firmware.isRunning()) {
                _firmware.reset();
            } else {
                // No update was running, so the mode set above is taken back here and the failure
                // is reported directly.
                _mode = ModeNormal;
                reportProcessLocked(-1, 0, 0, VXFirmware::kSource);
            }
            return -2;
        }
        _firmware.start(*image);
        // Read under the lock for use after it. stopDialogueTimer sets it to 0, and then no timer
        // is started.
        interval = _firmwareTimerWanted;
    }
    if (interval > 0)
        _scheduler.startTimer(*this, FirmwareTimer, interval);
    return 0;
}

void VXMIDIDevice::firmwareTick()
{
    bool stop = false;
    {
        Lock g(_lock);
        // Tested before and after the step, because the update can end on the input thread between
        // two ticks or within this one.
        if (_firmware.isRunning())
            _firmware.timerCallback(FirmwareTimer);
        stop = !_firmware.isRunning();
    }
    if (stop)
        stopTimerUnlessNeeded(FirmwareTimer, &VXMIDIDevice::firmwareTimerNeededLocked);
}

int32_t VXMIDIDevice::startBoot(const std::string& path)
{
    std::string why;
    auto image = VXFirmwareImage::load(path, &why);
    {
        Lock g(_lock);
        if (_mode == ModeFirmware) {
            VFileLog::log("wireless driver transfer refused: a firmware update is running");
            return -1;
        }
        // A positive result means there is something to send, 0 that the file holds no wireless
        // driver, and a negative one that a section is too large. A file that did not load is
        // treated like the last case.
        const int queued = image ? _transfer.queue(*image) : -1;
        if (queued <= 0) {
            if (!image)
                VFileLog::log("wireless driver transfer refused: " + why);
            else if (queued < 0)
                VFileLog::log("wireless driver transfer refused: a section is too large for the transfer");
            else
                VFileLog::log("wireless driver transfer refused: the firmware file holds no wireless driver");
            // Whoever waits for the transfer's progress hears that there is none.
            if (_mode == ModeNormal)
                reportProcessLocked(-1, 0, 0, VXWirelessTransfer::kSource);
            // While another transfer is running no failure progress goes out, so this return value
            // is what tells the caller.
            return image && queued == 0 ? kNothingToSend : -2;
        }
        // From here the queue timer sends nothing until transferEndedLocked. If a transfer is
        // already running the mode stays as it is.
        if (_mode == ModeNormal)
            _mode = ModeTransfer;
    }
    // Started after the mode is set, since a tick that finds another mode stops the timer.
    _scheduler.startTimer(*this, TransferTimer, VXWirelessTransfer::kTickMs);
    return kBootAccepted;
}

void VXMIDIDevice::transferEndedLocked()
{
    _transfer.clear();
    // Changes the mode only if the transfer still holds it, so a late failed acknowledgement
    // cannot end another mode.
    if (_mode == ModeTransfer)
        _mode = ModeNormal;
}

void VXMIDIDevice::transferTick()
{
    bool stop = false;
    {
        Lock g(_lock);
        // The transfer was ended between ticks, for instance by a failed acknowledgement, so what
        // remains is to stop the timer.
        if (_mode != ModeTransfer) {
            stop = true;
        } else if (_transfer.tick() != VXWirelessTransfer::Outcome::Running) {
            transferEndedLocked();
            stop = true;
        }
    }
    if (stop)
        stopTimerUnlessNeeded(TransferTimer, &VXMIDIDevice::transferTimerNeededLocked);
}
