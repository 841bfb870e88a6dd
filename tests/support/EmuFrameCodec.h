#pragma once
// The processor's side of the wire, written apart from the library's own code so that a fault
// in one is not hidden by the same fault in the other.
#include <cstdint>
#include <optional>
#include <vector>

namespace emu {

using Bytes = std::vector<uint8_t>;

struct Packet
{
    int32_t address = 0;
    uint8_t type = 0;
    Bytes payload; // decompressed
};

// LZO1X-1 and bounded LZO1X, straight from liblzo2.
Bytes lzoCompress(const Bytes& in);
std::optional<Bytes> lzoDecompress(const Bytes& in, size_t limit = 50000);

// The packet [address LE][length LE][payload or its LZO form] cut into app frames of at most
// 183 packet bytes each.
Bytes packetBytes(int32_t address, const Bytes& payload, bool compress);
std::vector<Bytes> encodeFrames(int32_t address, const Bytes& payload, uint8_t type, bool compress);
// One frame around an arbitrary slice (for building broken traffic in tests).
Bytes frameSlice(const Bytes& slice, uint8_t type, uint16_t totalLength, uint16_t offset);

bool isBootAddress(int32_t address);

// Deterministic incompressible bytes, so a payload's size decides its frame count.
Bytes noise(size_t n, uint32_t seed = 1);

// F0 21 25 7F "QX" 01 2C frames: type, big-endian address, nibbles, checksum, F7.
Bytes bootDataFrame(int32_t address, const Bytes& data, bool write);
bool isBootDataFrame(const Bytes& msg);

// Reassembles app frames that arrive in order. Frames with a wrong sum are counted and dropped.
class FrameDecoder
{
public:
    explicit FrameDecoder(bool compress = true) : _compress(compress) {}
    // A completed packet, or nothing yet.
    std::optional<Packet> feed(const Bytes& frame);
    int badSums() const { return _badSums; }

private:
    bool _compress;
    Bytes _packet;
    uint16_t _total = 0;
    uint8_t _type = 0;
    int _badSums = 0;
};

} // namespace emu
