/*
 * Takes the messages of a firmware transfer one at a time, checks them, rebuilds the sections in
 * memory and returns the replies. In the boot-loader a location names the section, a header opens
 * it, data blocks fill it and a section end stores it; an unlock body is compared with the one
 * UnlockRecipe computes from the same id. The wireless receiver follows a similar path with info,
 * block and end records. Many deviations are only noted in `errors` while the answer stays
 * positive, so a test must check that list as well as the stored sections.
 */
#pragma once
// The processor's side of a firmware update, for tests: the boot-loader of a processor in its
// update mode, and the wireless module's receiver of a processor in normal mode. Its codec is
// written here on its own, from the message layouts, not shared with the library's (the
// boot-data frame is the emulator's frame codec's).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "EmuFrameCodec.h"

namespace vxtest {

using Bytes = emu::Bytes;
using emu::bootDataFrame;
using emu::isBootDataFrame;

// The unlock derivation, computed the way the processor checks it.
struct UnlockRecipe
{
    std::array<uint8_t, 128> table {};
    long a = 1, b = 0, c = 0; // table index = (a * k + b * id[k % n] + c) mod 128
    std::string combine = "xor"; // "xor", "add" or "none"
    bool nibbles = true; // 72 values as nibble pairs, else 144 values masked to 7 bits

    // Worked example with sample() and a first id byte of 0x12: k = 0 gives index 5 * 0 + 3 * 18 +
    // 17 = 71, table[71] is 0x68, xor 0x12 gives 0x7A, sent as 7 and 10. An empty id gives an
    // empty body, which also keeps the modulo below from dividing by zero.
    Bytes expectedBody(const Bytes& id) const
    {
        Bytes out;
        if (id.empty())
            return out;
        // Both encodings fill 144 body bytes: 72 values at two nibbles each, or 144 values at one
        // byte each. unlock() relies on this fixed length.
        const int values = nibbles ? 72 : 144;
        for (int k = 0; k < values; ++k) {
            const uint8_t x = id[static_cast<size_t>(k) % id.size()];
            long idx = (a * k + b * x + c) % 128;
            // In C++ the remainder takes the sign of the dividend, so negative factors can give a
            // negative index; -5 becomes 123 here.
            if (idx < 0)
                idx += 128;
            uint8_t v = table[static_cast<size_t>(idx)];
            // The sum wraps at 256. Any text other than "xor" and "add" leaves the table byte as
            // it is.
            if (combine == "xor")
                v = static_cast<uint8_t>(v ^ x);
            else if (combine == "add")
                v = static_cast<uint8_t>(v + x);
            if (nibbles) {
                out.push_back(static_cast<uint8_t>(v / 16));
                out.push_back(static_cast<uint8_t>(v % 16));
            } else {
                // A System Exclusive data byte must stay below 0x80, so the top bit is dropped
                // here, while the nibble form keeps the whole value.
                out.push_back(static_cast<uint8_t>(v % 128));
            }
        }
        return out;
    }

    // The same setting as the JSON file the library reads.
    std::string json() const
    {
        static const char* hex = "0123456789abcdef";
        std::string t;
        for (uint8_t v : table) {
            t.push_back(hex[v >> 4]);
            t.push_back(hex[v & 15]);
            t.push_back(' ');
        }
        // `combine` goes into the text unescaped, so it must not hold quotes or backslashes. The
        // table is written as hex pairs, each followed by a space.
        return "{\"unlockTable\": \"" + t + "\", \"unlockDerivation\": {\"tableIndex\": [" + std::to_string(a) + ", "
            + std::to_string(b) + ", " + std::to_string(c) + "], \"combine\": \"" + combine
            + "\", \"bodyEncoding\": \"" + (nibbles ? "nibbles" : "7bit") + "\"}}";
    }

    static UnlockRecipe sample()
    {
        UnlockRecipe r;
        for (size_t i = 0; i < r.table.size(); ++i)
            r.table[i] = static_cast<uint8_t>((i * 73 + 41) & 0xFF);
        r.a = 5;
        r.b = 3;
        r.c = 17;
        return r;
    }
};

// The address is big-endian in bytes 9 to 12: 00 00 38 00 reads as 0x3800. The length is not
// checked here, so the caller must pass at least 13 bytes.
inline uint32_t bootDataAddress(const Bytes& m)
{
    return uint32_t(m[9]) << 24 | uint32_t(m[10]) << 16 | uint32_t(m[11]) << 8 | m[12];
}

// The processor's boot-loader. Feed it every System Exclusive message that reaches the
// processor; it returns its answers.
class EmulatedBootloader
{
public:
    uint16_t blockSize = 256;
    Bytes mcuId = { 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x0F, 0x1E, 0x2D, 0x3C };
    UnlockRecipe recipe = UnlockRecipe::sample();

    // Faults.
    std::map<int, int> nakBlock; // global block number (counted over all sections) -> NAKs still to give
    bool silent = false; // answers nothing at all
    // -1 turns this off; 0 silences the commands from the very first one. Boot-data frames are not
    // affected, as handleFrame() looks at `silent` alone.
    int silentAfterBlocks = -1; // falls silent once this many blocks were accepted
    bool refuseVersion = false; // answers the location with a refusal
    bool nakHeader = false;
    bool nakUnlock = false;
    std::optional<Bytes> queryReplyOverride;
    std::optional<Bytes> mcuReplyOverride;

    // What it saw.
    std::map<int, Bytes> sections; // by section code, as written
    std::vector<int> locations; // section codes, in order
    std::vector<std::string> versionChecks; // e.g. "V127"
    std::vector<Bytes> received;
    std::map<int, int> blockTransmissions; // global block number -> times received
    int blocksAccepted = 0;
    int probes = 0;
    bool unlocked = false;
    bool jumped = false;
    std::vector<std::string> errors; // protocol errors the library made

    // Each message is logged before any check, so `received` also holds malformed messages and
    // those met with silence. Boot-data frames are split off first because they do not carry the
    // F0 7E 56 command head tested next.
    std::vector<Bytes> handle(const Bytes& m)
    {
        received.push_back(m);
        if (isBootDataFrame(m))
            return handleFrame(m);
        if (m.size() < 5 || m[0] != 0xF0 || m[1] != 0x7E || m[2] != 0x56 || m.back() != 0xF7) {
            errors.push_back("not a boot-loader message");
            return {};
        }
        if (silent || (silentAfterBlocks >= 0 && blocksAccepted >= silentAfterBlocks))
            return {};
        switch (m[3]) {
        case 0x01: return { queryReplyOverride ? *queryReplyOverride : queryReply() };
        case 0x0B:
            if (m.size() != 10 || m[4] != 0x01)
                errors.push_back("malformed version check");
            else
                versionChecks.push_back(std::string(m.begin() + 5, m.begin() + 9));
            // A version check gets no answer of its own; `refuseVersion` shows in the answer to
            // the location message instead.
            return {};
        case 0x7F:
            if (m.size() != 6) {
                errors.push_back("malformed location");
                return {};
            }
            locations.push_back(m[4]);
            _code = m[4];
            // A new location closes any open section without storing it, so data blocks are
            // refused until the next header arrives.
            _haveHeader = false;
            if (refuseVersion)
                return { { 0xF0, 0x7E, 0x56, 0x7F, m[4], 0x7F, 0xF7 } };
            return { ack() };
        case 0x02: return header(m);
        case 0x04: return data(m);
        case 0x05: return sectionEnd(m);
        case 0x07: return { mcuReplyOverride ? *mcuReplyOverride : mcuReply() };
        case 0x08: return unlock(m);
        default:
            errors.push_back("unknown command");
            return {};
        }
    }

    static Bytes ack() { return { 0xF0, 0x7E, 0x56, 0x03, 0x7F, 0xF7 }; }
    static Bytes nak() { return { 0xF0, 0x7E, 0x56, 0x03, 0x7E, 0xF7 }; }

    Bytes queryReply() const
    {
        Bytes r = { 0xF0, 0x7E, 0x56, 0x01 };
        const std::string name = "QX720 BOOTLOADER";
        r.insert(r.end(), name.begin(), name.end());
        r.push_back(0x00);
        r.push_back(0x01);
        // The block size travels as quotient and remainder by 16: 256 gives 16 and 0. It must stay
        // below 2048 for the first byte to fit in 7 bits. The positions 22 and 23 depend on the
        // name being 16 characters long.
        r.push_back(static_cast<uint8_t>(blockSize / 16)); // byte 22
        r.push_back(static_cast<uint8_t>(blockSize % 16)); // byte 23
        r.push_back(0x00);
        r.push_back(0x00);
        r.push_back(0x00);
        r.push_back(0xF7);
        return r;
    }

    Bytes mcuReply() const
    {
        Bytes r = { 0xF0, 0x7E, 0x56, 0x07 };
        // Id bytes can have the top bit set, which a System Exclusive data byte cannot, so each is
        // split: 0x9A goes out as 9 and 10.
        for (uint8_t b : mcuId) {
            r.push_back(b / 16);
            r.push_back(b % 16);
        }
        r.push_back(0xF7);
        return r;
    }

private:
    // Reads eight nibbles, most significant first. It does no bounds check; header() has verified
    // the message length before calling it.
    static uint32_t nibbles32(const Bytes& m, size_t at)
    {
        uint32_t v = 0;
        for (size_t i = 0; i < 8; ++i)
            v = v * 16 + m[at + i];
        return v;
    }

    std::vector<Bytes> handleFrame(const Bytes& m)
    {
        unsigned sum = 0;
        // Each byte counts as its value plus one, from byte 1 up to the two checksum nibbles. Only
        // the low byte of the sum is compared: 0x1A7 is expected as 0x0A, 0x07. A mismatch is
        // noted, but the frame is still acted on.
        for (size_t i = 1; i + 3 < m.size(); ++i)
            sum += m[i] + 1u;
        if (m[m.size() - 3] != ((sum / 16) % 16) || m[m.size() - 2] != sum % 16)
            errors.push_back("boot-data frame checksum");
        const uint32_t address = bootDataAddress(m);
        if (address == 0x3800) {
            // Probes are counted even when silent, so a test can see how often one was repeated
            // without an answer.
            ++probes;
            if (silent)
                return {};
            return { bootDataFrame(0x3800, { 0x01, 0x00, 0x00, 0x00 }, false) };
        }
        if (address == 0x3A00) {
            if (m[8] != 0x12 || m.size() != 16)
                errors.push_back("malformed jump");
            if (!unlocked)
                errors.push_back("jump before unlock");
            // Set even when the frame was malformed or came before the unlock; those cases show
            // only in `errors`.
            jumped = true;
        }
        return {};
    }

    std::vector<Bytes> header(const Bytes& m)
    {
        if (m.size() != 21) {
            errors.push_back("malformed section header");
            return { nak() };
        }
        _size = nibbles32(m, 4);
        _blocks = nibbles32(m, 12);
        // The block count is the size rounded up: 1000 bytes in blocks of 256 need (1000 + 255) /
        // 256 = 4.
        if (_blocks != (_size + blockSize - 1) / blockSize)
            errors.push_back("block count does not match size");
        // The section restarts before `nakHeader` is looked at, so a header sent again begins with
        // an empty buffer and block 0.
        _current.clear();
        _nextBlock = 0;
        _haveHeader = true;
        if (nakHeader)
            return { nak() };
        return { ack() };
    }

    std::vector<Bytes> data(const Bytes& m)
    {
        if (!_haveHeader) {
            errors.push_back("data block without header");
            return { nak() };
        }
        // Each data byte takes two nibbles. The other 8 bytes are the four-byte head, the index,
        // two sum nibbles and the closing F7, so a 256-byte block makes a 520-byte message.
        const size_t nibbleCount = size_t(blockSize) * 2;
        if (m.size() != nibbleCount + 8) {
            errors.push_back("data block of the wrong length");
            return { nak() };
        }
        // The index has only 7 bits and wraps: block 130 is sent as 2.
        if (m[4] != (_nextBlock & 0x7F))
            errors.push_back("data block index out of order");
        const int global = _blocksBefore + static_cast<int>(_nextBlock);
        // Counted before the sum check and the planned refusals, so every retransmission of a
        // right-sized block shows up here.
        ++blockTransmissions[global];
        unsigned sum = 0;
        for (size_t i = 0; i < nibbleCount; ++i)
            sum += m[5 + i];
        if (m[5 + nibbleCount] != ((sum / 16) % 16) || m[6 + nibbleCount] != sum % 16) {
            errors.push_back("data block sum");
            return { nak() };
        }
        // An entry {3, 2} refuses block 3 twice and accepts it the third time. `_nextBlock` does
        // not move on a refusal, so the same index is expected again.
        if (auto it = nakBlock.find(global); it != nakBlock.end() && it->second > 0) {
            --it->second;
            return { nak() };
        }
        for (size_t i = 0; i < nibbleCount; i += 2) {
            // Bytes beyond the declared size are padding and are not stored. With 1000 bytes, the
            // fourth block carries 232 data bytes and 24 of padding, each as two 0x0F nibbles.
            if (_current.size() < _size)
                _current.push_back(static_cast<uint8_t>(m[5 + i] * 16 + m[6 + i]));
            else if (m[5 + i] != 0x0F || m[6 + i] != 0x0F)
                errors.push_back("padding is not 0x0F");
        }
        ++_nextBlock;
        ++blocksAccepted;
        return { ack() };
    }

    std::vector<Bytes> sectionEnd(const Bytes& m)
    {
        if (m.size() != 6 || m[4] != 0x7B)
            errors.push_back("malformed section end");
        // Clearing `_haveHeader` makes a repeated end harmless: it is acknowledged, but neither
        // stores the section nor counts its blocks again. `_blocksBefore` keeps the numbering
        // global, so after a section of 4 blocks the next one starts at 4.
        if (_haveHeader) {
            if (_nextBlock != _blocks || _current.size() != _size)
                errors.push_back("section ended early");
            sections[_code] = _current;
            _blocksBefore += static_cast<int>(_blocks);
            _haveHeader = false;
        }
        return { ack() };
    }

    std::vector<Bytes> unlock(const Bytes& m)
    {
        if (m.size() != 149) {
            errors.push_back("unlock reply of the wrong length");
            return { nak() };
        }
        // The body is the 144 bytes between the four-byte head and the closing F7. It is checked
        // against `mcuId` even when `mcuReplyOverride` sent a different id.
        const Bytes body(m.begin() + 4, m.end() - 1);
        if (body != recipe.expectedBody(mcuId) || nakUnlock)
            return { nak() };
        unlocked = true;
        return { ack() };
    }

    int _code = -1;
    bool _haveHeader = false;
    uint32_t _size = 0, _blocks = 0, _nextBlock = 0;
    int _blocksBefore = 0;
    Bytes _current;
};

// The wireless module of a processor in normal mode: takes the addressed records of the
// transfer (address and uncompressed payload) and answers each with an acknowledgement record
// [code | status << 16] to the same address.
class EmulatedWirelessReceiver
{
public:
    // Faults.
    int refuseAtBlock = -1; // answers this block (counted over the whole transfer) with status 2
    // Numbers start at 0 and count arrivals, not distinct blocks: a block sent again gets the next
    // number, so this and `refuseAtBlock` each strike once.
    int silentAtBlock = -1; // does not answer this block
    bool silentToInfo = false;
    bool silentToEnd = false;

    // What it saw.
    std::map<int, Bytes> sections; // by section id 128 / 129
    std::vector<int> infoIds;
    int blocksReceived = 0;
    int endRecords = 0;
    std::vector<std::string> errors;

    struct Answer
    {
        int32_t address;
        Bytes payload;
    };

    // Records to an address other than the three below get no answer and leave no error.
    std::optional<Answer> handle(int32_t address, const Bytes& p)
    {
        // The code is in the low half and the status in the high half, little-endian: code 12 with
        // status 1 becomes 0C 00 01 00.
        auto answer = [&](int code, int status) {
            const uint32_t v = uint32_t(code) | uint32_t(status) << 16;
            return Answer { address, { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) } };
        };
        auto le16 = [&](size_t at) { return unsigned(p[at]) | unsigned(p[at + 1]) << 8; };
        if (address == 0x500000A) {
            if (p.size() != 16) {
                errors.push_back("info record size");
                return answer(10, 2);
            }
            // The record's own sum covers its first 14 bytes and sits in the last two; the sum at
            // byte 12 belongs to the section's data and is kept for the end record.
            unsigned sum = 0;
            for (size_t i = 0; i < 14; ++i)
                sum += p[i];
            if ((sum & 0xFFFF) != le16(14))
                errors.push_back("info sum");
            _id = static_cast<int>(le16(0));
            _blocks = le16(2);
            _size = unsigned(p[4]) | unsigned(p[5]) << 8 | unsigned(p[6]) << 16 | unsigned(p[7]) << 24;
            _dataSum = le16(12);
            _current.clear();
            _got = 0;
            infoIds.push_back(_id);
            if (silentToInfo)
                return std::nullopt;
            return answer(10, 1);
        }
        if (address == 0x500000C) {
            if (p.size() != 1026) {
                errors.push_back("block record size");
                return answer(12, 2);
            }
            unsigned sum = 0;
            for (size_t i = 0; i < 1024; ++i)
                sum += p[i];
            if ((sum & 0xFFFF) != le16(1024))
                errors.push_back("block sum");
            // The number is used up before the faults are applied, and a refused or unanswered
            // block stores nothing, so the sender has to send its data again.
            const int number = blocksReceived++;
            if (number == silentAtBlock)
                return std::nullopt;
            if (number == refuseAtBlock)
                return answer(12, 2);
            for (size_t i = 0; i < 1024; ++i) {
                if (_current.size() < _size)
                    _current.push_back(p[i]);
                else if (p[i] != 0)
                    errors.push_back("padding is not zero");
            }
            ++_got;
            return answer(12, 1);
        }
        if (address == 0x500000B) {
            ++endRecords;
            // The size test comes first so that the byte reads after it stay in range for a short
            // record.
            if (p.size() != 4 || p[2] != 0x55 || p[3] != 0x55 || le16(0) != _blocks)
                errors.push_back("end record");
            if (_got != _blocks || _current.size() != _size)
                errors.push_back("section incomplete at its end record");
            unsigned sum = 0;
            for (uint8_t b : _current)
                sum += b;
            if ((sum & 0xFFFF) != _dataSum)
                errors.push_back("data sum");
            // Stored whatever errors were found, and before `silentToEnd` applies, so an
            // unanswered end still leaves the section here.
            sections[_id] = _current;
            if (silentToEnd)
                return std::nullopt;
            return answer(11, 1);
        }
        return std::nullopt;
    }

private:
    int _id = -1;
    // `_got` counts only the blocks that were stored, unlike `blocksReceived`, and starts again
    // with each valid-sized info record.
    unsigned _blocks = 0, _size = 0, _dataSum = 0, _got = 0;
    Bytes _current;
};

} // namespace vxtest
