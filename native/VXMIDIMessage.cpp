/*
 * Turns one addressed payload into SysEx frames, and received nibbles back into bytes. The
 * constructor builds the whole packet once; each buildNextFrame call then cuts the next slice at
 * sentOffset, until status is Sent. Bytes travel as two nibbles because SysEx data must stay below
 * 0x80, and both directions sum those nibbles into a 7-bit checksum.
 */
#include "VXMIDIMessage.h"

#include "VFileLog.h"
#include "VXLzo.h"

bool vxIsBootAddress(int32_t address)
{
    return address == 0x3800 || address == 0x3900 || (address >= 0x500000A && address <= 0x500000D);
}

VXMIDIMessage::VXMIDIMessage(int32_t addr, const uint8_t* payload, size_t payloadLength, uint8_t msgType, bool compress)
    : address(addr), type(msgType)
{
    VFileLog::log("VXMIDIMessage-----1");
    if (payload == nullptr)
        payloadLength = 0;

    std::vector<uint8_t> bytes;
    const uint8_t* body = payload;
    size_t bodyLength = payloadLength;
    // Boot and transfer addresses travel uncompressed whatever the caller asks.
    if (compress && payloadLength > 0 && !vxIsBootAddress(addr)) {
        VFileLog::log("VXMIDIMessage-----3");
        // A payload whose compressed form cannot even fit the scratch buffer could never fit a
        // frame either; it stays invalid below.
        if (!vxlzo::compress(payload, payloadLength, bytes))
            return;
        body = bytes.data();
        bodyLength = bytes.size();
    }
    // At most 16375 body bytes fit beside the 8 header bytes. Returning here leaves _valid false,
    // so buildNextFrame gives 0.
    if (vxconst::kPacketHeaderBytes + bodyLength > vxconst::kMaxPacketBytes)
        return;

    packet.reserve(vxconst::kPacketHeaderBytes + bodyLength);
    vxPutLE32(packet, static_cast<uint32_t>(address));
    // The length of the body as it travels, so the compressed size when compression ran.
    vxPutLE32(packet, static_cast<uint32_t>(bodyLength));
    if (bodyLength > 0)
        packet.insert(packet.end(), body, body + bodyLength);
    totalLength = static_cast<uint16_t>(packet.size());
    _valid = true;
}

size_t VXMIDIMessage::buildNextFrame(uint8_t* frame)
{
    if (status == Sent || !_valid)
        return 0;
    VFileLog::log("sendMessage----");
    frame[0] = 0xF0;
    for (int i = 0; i < 4; ++i)
        frame[1 + i] = vxconst::kFrameHeader[i];
    frame[5] = 0x00;
    frame[6] = 0x00;
    frame[8] = type;
    frame[9] = totalLength & 0x7F;
    // Low 7 bits first: a total of 300 goes out as 44, then 2.
    frame[10] = static_cast<uint8_t>(totalLength >> 7);
    frame[11] = sentOffset & 0x7F;
    frame[12] = static_cast<uint8_t>(sentOffset >> 7);
    status = Sending;

    const size_t remaining = size_t(totalLength) - sentOffset;
    // A 200-byte packet goes out as slices of 183 and 17 bytes, in frames of 380 and 48.
    const size_t slice = remaining > vxconst::kMaxSliceBytes ? vxconst::kMaxSliceBytes : remaining;
    uint8_t sum = 0;
    size_t pos = vxconst::kFrameHeaderLength;
    for (size_t i = 0; i < slice; ++i) {
        const uint8_t b = packet[sentOffset + i];
        const uint8_t hi = b >> 4, lo = b & 0x0F;
        frame[pos++] = hi;
        frame[pos++] = lo;
        sum = static_cast<uint8_t>(sum + hi + lo);
    }
    // Known only after the loop, though it precedes the data. Wrapping at 256 leaves the low 7
    // bits intact.
    frame[7] = sum & 0x7F;
    frame[pos++] = 0xF7;

    sentOffset = static_cast<uint16_t>(sentOffset + slice);
    if (sentOffset >= totalLength)
        status = Sent;
    return pos;
}

uint8_t DecodeToMIDSysEx(uint8_t* out, uint16_t outLength, const uint8_t* nibbles, uint16_t nibbleCount)
{
    if (nibbleCount == 0 || 2u * outLength < nibbleCount)
        return 0;
    uint8_t sum = 0;
    // An odd last nibble is neither decoded nor summed.
    for (uint16_t i = 0; i + 1 < nibbleCount; i += 2) {
        const uint8_t h = nibbles[i], l = nibbles[i + 1];
        out[i / 2] = static_cast<uint8_t>(h * 16 + l);
        sum = static_cast<uint8_t>(sum + h + l);
    }
    return sum & 0x7F;
}
