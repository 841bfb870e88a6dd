#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Constants shared by every native device file.
namespace vxconst {
inline const std::string ProductID_QX720 = "97";
inline const std::vector<std::string> SupportProductIds = { "97" };
inline const std::string deviceName_510 = "Oriska II Kelvo";
inline const std::vector<uint8_t> MSG_DeviceQuery = { 0x7E, 0x56, 0x01 };
inline const std::vector<uint8_t> MSG_ACK = { 0x7E, 0x56, 0x03, 0x7F };
inline const std::vector<uint8_t> MSG_NAK = { 0x7E, 0x56, 0x03, 0x7E };

// App frame header bytes after F0.
inline constexpr uint8_t kFrameHeader[4] = { 0x21, 0x25, 0x51, 0x58 };
inline constexpr size_t kFrameHeaderLength = 13; // F0 and the 12 header bytes
inline constexpr size_t kMaxSliceBytes = 183;
inline constexpr size_t kMaxFrameBytes = 380; // 1 + 12 + 2 * 183 + 1
// The length and offset fields of a frame hold 14 bits.
inline constexpr size_t kMaxPacketBytes = 16383;
inline constexpr size_t kPacketHeaderBytes = 8;
} // namespace vxconst

// True for the six addresses that are never compressed: 0x3800, 0x3900, 0x500000A..0x500000D.
bool vxIsBootAddress(int32_t address);

// One outgoing packet [address][length][payload], framed slice by slice.
class VXMIDIMessage
{
public:
    enum Status : uint16_t { New = 0, Sending = 1, Sent = 2 };

    // Builds the packet. The payload is LZO1X-1 compressed when `compress` is set, it is not
    // empty and the address is not a boot address. A packet that would exceed the 16383 bytes a frame can describe is kept
    // empty and reports !isValid(); it must never be queued.
    VXMIDIMessage(int32_t address, const uint8_t* payload, size_t payloadLength, uint8_t type, bool compress);

    bool isValid() const { return _valid; }

    // Writes the next app frame into `frame` (room for kMaxFrameBytes) and advances
    // sentOffset and status. Returns the frame's length, 0 when everything was already framed.
    size_t buildNextFrame(uint8_t* frame);

    int32_t address = 0;
    uint16_t totalLength = 0;
    uint16_t sentOffset = 0;
    uint16_t status = New;
    uint8_t type = 0;
    int32_t messageId = 0;
    std::vector<uint8_t> packet;

private:
    bool _valid = false;
};

// Turns nibble pairs back into bytes; returns the 7-bit sum of the nibbles. Writes nothing and
// returns 0 when there are no nibbles or the output cannot hold them.
uint8_t DecodeToMIDSysEx(uint8_t* out, uint16_t outLength, const uint8_t* nibbles, uint16_t nibbleCount);

// Little-endian helpers for packet fields.
inline void vxPutLE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline uint32_t vxGetLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
