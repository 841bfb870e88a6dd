#pragma once
// The processor's boot-loader speaks System Exclusive messages F0 7E 56 <command> ... F7 of its
// own, plus one framed message that carries an address (the boot-data frame). This file builds
// and reads those messages, cuts sections into blocks, derives the unlock reply from its
// setting, and builds the records of the wireless-driver transfer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct VXFirmwareHeader;

namespace vxboot {

using Bytes = std::vector<uint8_t>;

// Command bytes (byte 3 of an F0 7E 56 message).
inline constexpr uint8_t kCmdQuery = 0x01;
inline constexpr uint8_t kCmdHeader = 0x02;
inline constexpr uint8_t kCmdAck = 0x03;
inline constexpr uint8_t kCmdData = 0x04;
inline constexpr uint8_t kCmdSectionEnd = 0x05;
inline constexpr uint8_t kCmdMcuId = 0x07;
inline constexpr uint8_t kCmdUnlock = 0x08;
inline constexpr uint8_t kCmdVersion = 0x0B;
inline constexpr uint8_t kCmdLocation = 0x7F;

// Section codes in the order they are sent, the file entry each one carries, and the code that
// says every section is done.
inline constexpr std::array<int, 4> kSectionCodes = { 0, 1, 2, 16 };
inline constexpr std::array<int, 4> kSectionEntries = { 0, 2, 3, 1 };
inline constexpr int kAllSectionsSent = 131;

// Addresses of the boot-data frame.
inline constexpr int32_t kProbeAddress = 0x3800;
inline constexpr int32_t kJumpAddress = 0x3A00;
inline constexpr uint8_t kTypeRequest = 0x11;
inline constexpr uint8_t kTypeWrite = 0x12;

// The longest MCU identifier the dialogue keeps; a longer one is refused, never truncated.
inline constexpr size_t kMaxMcuIdBytes = 255;
inline constexpr size_t kUnlockBodyBytes = 144;
inline constexpr size_t kUnlockTableBytes = 128;

// A byte as two nibbles, high half first.
Bytes encodeToSysEx(const uint8_t* data, size_t count);
inline Bytes encodeToSysEx(const Bytes& data) { return encodeToSysEx(data.data(), data.size()); }

// Messages to the processor.
Bytes deviceQueryMsg();
// F0 7E 56 0B 01, "V" (release) or "B", the three version digits as characters, F7.
Bytes versionCheckMsg(const VXFirmwareHeader& header);
// Whether each of the three version numbers is one digit, as the version check carries them.
bool versionDigitsValid(const VXFirmwareHeader& header);
Bytes locationMsg(int sectionCode);
// The section's size and block count, each as 8 nibbles, most significant first.
Bytes createHeaderMsg(uint32_t sectionSize, uint32_t blockCount);
// Block `index` of a nibble-encoded section: 2 * blockSize nibbles, padded with 0x0F past the
// section's end, then the 8-bit sum of those nibbles as two nibbles.
Bytes createDataMsg(const Bytes& sectionNibbles, uint32_t index, uint16_t blockSize);
Bytes sectionEndMsg();
Bytes mcuIdRequestMsg();
// The boot-data frame: F0 21 25 7F 51 58 01 2C, type, address big-endian, data nibbles,
// checksum nibbles, F7. The checksum is the 8-bit sum of (byte + 1) over bytes 1 to 12 + 2n.
Bytes createMIDIDataMsg(int32_t address, const uint8_t* data, size_t count, bool write);

// Reading the processor's messages.
bool isBootLoaderMessage(const uint8_t* msg, size_t size); // F0 7E 56 ...
// An acknowledgement: byte 3 is 03 and byte 4 is 7F; anything else, a NAK included, is not.
bool isAck(const uint8_t* msg, size_t size);
// At least 24 bytes, and at least 27 bytes or byte 3 = 01.
bool isQueryReply(const uint8_t* msg, size_t size);
// (byte 22 * 16) | byte 23 of a query reply.
uint16_t queryReplyBlockSize(const uint8_t* msg, size_t size);
// The identifier carried as nibble pairs from byte 4 to the byte before F7: (size - 5) / 2
// bytes. nullopt when it is not an identifier message or it is empty or longer than
// kMaxMcuIdBytes.
std::optional<Bytes> decodeMcuId(const uint8_t* msg, size_t size);

// Blocks of a section: bytes / blockSize rounded up; 0 for an empty section.
uint32_t blockCount(uint32_t sectionBytes, uint16_t blockSize);

// The unlock reply is computed from the processor's MCU identifier with a 128-byte table and a
// derivation that must match the processor. Both are a setting read from a file; nothing of
// them is built into the library.
//
// The file is JSON:
//   { "unlockTable": "<128 bytes in hex, spaces allowed>",
//     "unlockDerivation": { "tableIndex": [a, b, c], "combine": "xor" | "add" | "none",
//                           "bodyEncoding": "nibbles" | "7bit" } }
// Derived value k (72 of them for "nibbles", 144 for "7bit"), with id the identifier of n bytes:
//   t = table[(a * k + b * id[k mod n] + c) mod 128]
//   v = t xor id[k mod n]  |  (t + id[k mod n]) mod 256  |  t
// "nibbles" sends each v as two nibbles, high first; "7bit" sends v & 0x7F.
// The largest settings file read; the real one is under half a kilobyte.
inline constexpr size_t kMaxUnlockSettingsBytes = 64u << 10;

struct VXUnlockSettings
{
    enum class Combine { Xor, Add, None };
    enum class Encoding { Nibbles, SevenBit };

    std::array<uint8_t, kUnlockTableBytes> table {};
    std::array<int64_t, 3> tableIndex { 1, 0, 0 };
    Combine combine = Combine::Xor;
    Encoding encoding = Encoding::Nibbles;

    // The 144 body bytes for an identifier; nullopt for an empty identifier.
    std::optional<Bytes> derive(const Bytes& mcuId) const;

    static std::optional<VXUnlockSettings> parse(const std::string& json, std::string* why = nullptr);
    static std::optional<VXUnlockSettings> load(const std::string& path, std::string* why = nullptr);
    // $QX720_UNLOCK_SETTINGS when set; else $XDG_CONFIG_HOME/qx720/bootloader-unlock.json, else
    // $HOME/.config/qx720/bootloader-unlock.json.
    static std::string defaultPath();
};

// F0 7E 56 08, the 144 derived bytes, F7; nullopt when the identifier is empty.
std::optional<Bytes> createSoftwareDecodeMsg(const Bytes& mcuId, const VXUnlockSettings& settings);

// Wireless-driver records (uncompressed payloads of addressed packets).
inline constexpr int32_t kInfoAddress = 0x500000A;
inline constexpr int32_t kEndAddress = 0x500000B;
inline constexpr int32_t kBlockAddress = 0x500000C;
inline constexpr size_t kWirelessBlockBytes = 1024;
inline constexpr int kAckInfo = 10;
inline constexpr int kAckEnd = 11;
inline constexpr int kAckBlock = 12;

uint16_t sum16(const uint8_t* data, size_t count);
// 16 bytes: section id, block count, size, 0, data sum, info sum (of bytes 0 to 13).
Bytes wirelessInfoRecord(uint16_t sectionId, const Bytes& section);
// The 1024-byte block (shorter input is padded with zeros) and its 16-bit sum.
Bytes wirelessBlockRecord(const uint8_t* block, size_t count);
// Block count low, high, 0x55, 0x55.
Bytes wirelessEndRecord(uint16_t blockCount);
uint16_t wirelessBlockCount(size_t sectionBytes);

// Whether the wireless module's driver is older than the file's, from the module's boot and
// application kinds and versions (the device-information answer) and the file's header.
struct VXWirelessVersions
{
    int32_t bootKind = 0;
    std::array<int32_t, 3> bootVersion {};
    int32_t appKind = 0;
    std::array<int32_t, 3> appVersion {};
};
bool needUpdateBoot(const VXFirmwareHeader& header, const VXWirelessVersions& module);

} // namespace vxboot
