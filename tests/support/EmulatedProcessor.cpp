#include "EmulatedProcessor.h"

namespace emu {

EmulatedProcessor::EmulatedProcessor(LoopbackMidiPorts& ports, const std::string& portName)
    : _peer(ports.addPair(portName))
{
    _peer.setReceiver([this](const uint8_t* d, size_t n) { onMessage(d, n); });
}

EmulatedProcessor::~EmulatedProcessor()
{
    _peer.setReceiver(nullptr);
}

void EmulatedProcessor::setHandler(int32_t address, Handler handler)
{
    std::lock_guard<std::mutex> g(_lock);
    _handlers[address] = std::move(handler);
}

void EmulatedProcessor::setCannedAnswer(int32_t address, Bytes payload)
{
    std::lock_guard<std::mutex> g(_lock);
    _canned[address] = std::move(payload);
}

void EmulatedProcessor::setFaults(Faults faults)
{
    std::lock_guard<std::mutex> g(_lock);
    _faults = std::move(faults);
    _frameCount = 0;
    _held.reset();
}

void EmulatedProcessor::setCompress(bool on)
{
    std::lock_guard<std::mutex> g(_lock);
    _compress = on;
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

std::vector<Packet> EmulatedProcessor::received() const
{
    std::lock_guard<std::mutex> g(_lock);
    return _received;
}

std::vector<Bytes> EmulatedProcessor::receivedMessages() const
{
    std::lock_guard<std::mutex> g(_lock);
    return _messages;
}

int EmulatedProcessor::badSums() const
{
    std::lock_guard<std::mutex> g(_lock);
    return _decoder.badSums();
}

bool EmulatedProcessor::waitForPackets(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> g(_lock);
    return _arrived.wait_for(g, timeout, [&] { return _received.size() >= count; });
}

void EmulatedProcessor::onMessage(const uint8_t* data, size_t size)
{
    Bytes msg(data, data + size);
    std::optional<Packet> packet;
    Handler handler;
    std::optional<vxtest::EmulatedWirelessReceiver::Answer> wirelessAnswer;
    {
        std::unique_lock<std::mutex> g(_lock);
        _messages.push_back(msg);
        if (_updateMode) {
            auto answers = _faults.silent ? std::vector<Bytes> {} : _bootloader.handle(msg);
            _arrived.notify_all();
            g.unlock();
            for (auto& a : answers)
                sendFrame(std::move(a));
            return;
        }
        if (isBootDataFrame(msg)) {
            // A processor in normal mode ignores the boot-loader's probe; it is only recorded.
            Packet p;
            p.address = static_cast<int32_t>(uint32_t(msg[9]) << 24 | msg[10] << 16 | msg[11] << 8 | msg[12]);
            p.type = msg[8];
            for (size_t i = 13; i + 3 < msg.size(); i += 2)
                p.payload.push_back(static_cast<uint8_t>(msg[i] * 16 + msg[i + 1]));
            _received.push_back(p);
            _arrived.notify_all();
            return;
        }
        packet = _decoder.feed(msg);
        if (!packet)
            return;
        _received.push_back(*packet);
        _arrived.notify_all();
        if (_faults.silent)
            return;
        auto it = _handlers.find(packet->address);
        if (it != _handlers.end())
            handler = it->second;
        else if (packet->address >= 0x500000A && packet->address <= 0x500000C)
            wirelessAnswer = _wireless.handle(packet->address, packet->payload);
        if (!handler && packet->address >= 0x500000A && packet->address <= 0x500000C) {
            g.unlock();
            if (wirelessAnswer)
                sendPacket(wirelessAnswer->address, wirelessAnswer->payload, kWrite);
            return;
        }
    }
    if (handler)
        handler(*this, *packet);
    else
        answer(*packet);
}

void EmulatedProcessor::answer(const Packet& p)
{
    Bytes reply;
    bool haveReply = false;
    {
        std::lock_guard<std::mutex> g(_lock);
        auto it = _canned.find(p.address);
        if (p.type == kRequest && it != _canned.end()) {
            reply = it->second;
            haveReply = true;
        }
    }
    if (haveReply)
        sendPacket(p.address, reply, kWrite);
    else if (p.type == kWrite)
        sendPacket(p.address, p.payload, kWrite); // the processor reports the change it made
}

void EmulatedProcessor::sendPacket(int32_t address, const Bytes& payload, uint8_t type)
{
    bool compress;
    {
        std::lock_guard<std::mutex> g(_lock);
        compress = _compress;
    }
    for (auto& f : encodeFrames(address, payload, type, compress))
        sendFrame(std::move(f));
}

void EmulatedProcessor::sendFrame(Bytes frame)
{
    std::vector<Bytes> out;
    {
        std::lock_guard<std::mutex> g(_lock);
        const int n = _frameCount++;
        if (_faults.drop.count(n))
            return;
        if (_faults.corruptSum.count(n) && frame.size() > 8)
            frame[7] = static_cast<uint8_t>((frame[7] + 1) % 128);
        if (_faults.holdUntilNext.count(n)) {
            _held = std::move(frame);
            return;
        }
        out.push_back(frame);
        if (_faults.duplicate.count(n))
            out.push_back(frame);
        if (_held) {
            out.push_back(std::move(*_held));
            _held.reset();
        }
    }
    for (auto& f : out)
        _peer.sendToHost(std::move(f));
}

} // namespace emu
