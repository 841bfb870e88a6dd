/*
 * Sends firmware sections over a wireless link, each as an info record, its data blocks and an end
 * record, working on the front of _items. tick does the sending and counts the timeouts, while
 * handleACK moves the same item forward on each answer. A section leaves the queue when its end
 * record is acknowledged, and the next tick starts the one behind it. The two methods share their
 * state without a lock, so they must not run at the same time.
 */
#include "VXWirelessTransfer.h"

#include "VXBoot.h"
#include "VXFirmware.h"

#include <algorithm>

VXWirelessTransfer::VXWirelessTransfer(VXWirelessLink& link)
    : _link(link)
{
}

int VXWirelessTransfer::queue(const VXFirmwareImage& image)
{
    _blocksSent = 0;
    _blocksTotal = 0;
    constexpr int kEntries[2] = { 4, 5 };
    constexpr uint16_t kIds[2] = { 128, 129 };
    // Sections are gathered here first, so one that needs more than 65535 blocks returns -1 with
    // nothing queued. Empty sections are skipped, and the result may be 0.
    std::vector<Item> made;
    for (int i = 0; i < 2; ++i) {
        const auto section = image.section(kEntries[i]);
        if (section.empty())
            continue;
        if ((section.size() + vxboot::kWirelessBlockBytes - 1) / vxboot::kWirelessBlockBytes > 0xFFFF)
            return -1;
        Item item;
        item.info = vxboot::wirelessInfoRecord(kIds[i], section);
        item.blockCount = vxboot::wirelessBlockCount(section.size());
        for (size_t at = 0; at < section.size(); at += vxboot::kWirelessBlockBytes) {
            // The last block carries the remainder: a section 10 bytes longer than one full block
            // gives a second block of 10 bytes.
            const size_t n = std::min(vxboot::kWirelessBlockBytes, section.size() - at);
            item.blocks.emplace_back(section.begin() + static_cast<std::ptrdiff_t>(at),
                                     section.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        made.push_back(std::move(item));
    }
    for (auto& item : made) {
        _blocksTotal += item.blockCount;
        _items.push_back(std::move(item));
    }
    return static_cast<int>(made.size());
}

void VXWirelessTransfer::clear()
{
    _items.clear();
    _endSent = false;
}

void VXWirelessTransfer::sendRecord(int32_t address, const std::vector<uint8_t>& payload)
{
    // Info and end records fit one frame and go out at once.
    VXMIDIMessage record(address, payload.data(), payload.size(), kRecordType, false);
    _link.sendMessage(record);
}

// Drops the whole queue, so a reference to the front item is dead afterwards; callers return the
// result at once.
VXWirelessTransfer::Outcome VXWirelessTransfer::fail(const std::string& why)
{
    _link.log("wireless driver transfer failed: " + why);
    _link.progress(-1, 0, 0);
    clear();
    return Outcome::Failed;
}

VXWirelessTransfer::Outcome VXWirelessTransfer::tick()
{
    if (_items.empty()) {
        _link.progress(0, 0, 0);
        return Outcome::Finished;
    }
    Item& item = _items.front();
    if (item.finished) {
        if (!_endSent) {
            _endSent = true;
            item.waitTicks = 0;
            sendRecord(vxboot::kEndAddress, vxboot::wirelessEndRecord(item.blockCount));
        } else if (++item.waitTicks >= kAckTimeoutTicks) {
            return fail("no answer to the end record");
        }
        return Outcome::Running;
    }
    switch (item.step) {
    case InfoToSend:
        if (item.infoSends >= kMaxInfoSends)
            return fail("no answer to the info record");
        item.step = InfoSent;
        ++item.infoSends;
        sendRecord(vxboot::kInfoAddress, item.info);
        item.ticks = 0;
        break;
    case InfoSent:
        // Compared before counting: with a limit of N, the step goes back on tick N + 1 and the
        // record is sent again on the tick after.
        if (item.ticks >= kInfoResendTicks)
            item.step = InfoToSend;
        ++item.ticks;
        break;
    case NextBlock: {
        if (item.blocks.empty())
            break;
        // Stays in this step unless the send reports Sent; later ticks then offer the same message
        // again, which is why the item keeps it.
        item.step = Framing;
        const auto& block = item.blocks.front();
        const auto record = vxboot::wirelessBlockRecord(block.data(), block.size());
        item.inFlight = std::make_unique<VXMIDIMessage>(vxboot::kBlockAddress, record.data(), record.size(), kRecordType, false);
        item.blocks.pop_front();
        item.bytesSent += static_cast<int32_t>(record.size());
        item.waitTicks = 0;
        const uint16_t status = _link.sendMessage(*item.inFlight);
        _link.progress(1, _blocksSent, _blocksTotal);
        ++_blocksSent;
        if (status == VXMIDIMessage::Sent)
            item.step = BlockSent;
        break;
    }
    case Framing:
        if (item.inFlight && _link.sendMessage(*item.inFlight) != VXMIDIMessage::Sent)
            break;
        item.step = BlockSent;
        item.waitTicks = 0;
        break;
    case BlockSent:
        if (++item.waitTicks >= kAckTimeoutTicks)
            return fail("no answer to block " + std::to_string(_blocksSent - 1));
        break;
    default:
        break;
    }
    return Outcome::Running;
}

VXWirelessTransfer::Outcome VXWirelessTransfer::handleACK(int code, int status)
{
    if (_items.empty())
        return Outcome::Running;
    if (status != 1)
        return fail("the processor refused with code " + std::to_string(code) + " status " + std::to_string(status));
    Item& item = _items.front();
    if (code == vxboot::kAckInfo || code == vxboot::kAckBlock) {
        // An answer releases one block at a time. With two blocks, the info answer releases the
        // first, the next answer the second, and the third marks the item finished so that tick
        // sends the end record.
        if (!item.blocks.empty()) {
            item.step = NextBlock;
            item.waitTicks = 0;
        } else {
            item.finished = true;
        }
    } else if (code == vxboot::kAckEnd && item.finished) {
        // Destroys what item refers to. Clearing _endSent lets the next section send its own end
        // record.
        _items.pop_front();
        _endSent = false;
    }
    return Outcome::Running;
}
