#pragma once
// The transfer of the wireless module's driver (file sections 4 and 5) over ordinary addressed
// packets, while the processor runs normally: per section an info record, 1024-byte blocks and
// an end record, each step driven by the processor's acknowledgement.
#include "VXMIDIMessage.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct VXFirmwareImage;

// What the transfer needs from the device it runs on; called under the device's lock.
class VXWirelessLink
{
public:
    virtual ~VXWirelessLink() = default;
    // Frames the packet's next slice and sends it at once (the device's sendMessage); returns
    // the packet's status afterwards.
    virtual uint16_t sendMessage(VXMIDIMessage& message) = 0;
    // Progress with source 1.
    virtual void progress(int phase, int done, int total) = 0;
    virtual void log(const std::string& line) = 0;
};

class VXWirelessTransfer
{
public:
    static constexpr int kTimerId = 1;
    static constexpr int kTickMs = 33;
    static constexpr int kSource = 1;
    static constexpr uint8_t kRecordType = 18;
    // An unanswered info record is sent again after this many ticks.
    static constexpr int kInfoResendTicks = 200;
    // The transfer never waits for ever: an info record sent this many times without an
    // answer, or a block or end record unanswered for kAckTimeoutTicks, ends it as failed.
    static constexpr int kMaxInfoSends = 3;
    static constexpr int kAckTimeoutTicks = 200;

    enum class Outcome { Running, Finished, Failed };
    enum Step { InfoToSend = 0, InfoSent = 1, NextBlock = -1, Framing = 2, BlockSent = 3 };

    struct Item
    {
        std::vector<uint8_t> info; // the 16-byte info record
        std::deque<std::vector<uint8_t>> blocks; // 1024-byte blocks still to send
        std::unique_ptr<VXMIDIMessage> inFlight;
        uint16_t blockCount = 0;
        int32_t bytesSent = 0;
        int step = InfoToSend;
        bool finished = false;
        int ticks = 0; // since the info record went out
        int infoSends = 0;
        int waitTicks = 0; // since the last block or end record went out
    };

    explicit VXWirelessTransfer(VXWirelessLink& link);

    // Sets the block counters to 0, then queues sections 4 and 5 that are not empty; returns
    // how many were queued. An image whose section would need more blocks than the info record
    // can count is queued not at all (-1).
    int queue(const VXFirmwareImage& image);
    void clear();
    bool empty() const { return _items.empty(); }

    // One step of timer 1.
    Outcome tick();
    // An acknowledgement record: code in the low 16 bits, status in the high 16 bits.
    Outcome handleACK(int code, int status);

    int blocksSent() const { return _blocksSent; }
    int blocksTotal() const { return _blocksTotal; }
    bool endSent() const { return _endSent; }
    const std::deque<Item>& items() const { return _items; }

private:
    void sendRecord(int32_t address, const std::vector<uint8_t>& payload);
    Outcome fail(const std::string& why);

    VXWirelessLink& _link;
    std::deque<Item> _items;
    int _blocksSent = 0;
    int _blocksTotal = 0;
    bool _endSent = false;
};
