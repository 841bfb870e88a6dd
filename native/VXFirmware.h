#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "VXBoot.h"

// The 96-byte header of a firmware file, every field with its width and signedness.
struct VXFirmwareHeader
{
    struct Section
    {
        int32_t offset = 0; // absolute file offset (the stored offset plus 48)
        int32_t size = 0;
    };

    int32_t magic = 0; // "FRMW" = 0x574D5246
    uint32_t payloadLength = 0; // bytes counted from offset 48
    int16_t releaseKind = 0; // 3: release "V", anything else beta "B"
    uint8_t minor = 0;
    uint8_t major = 0;
    int16_t unused12 = 0;
    int16_t checksum = 0; // low byte: 8-bit sum of the payload
    std::array<uint8_t, 16> modelCode {}; // "QX720", "QX510" or "QX640" in the first five bytes
    std::array<uint8_t, 16> block32 {}; // bytes 32..47: patch, wireless kinds and versions
    std::array<Section, 6> sections {};

    static constexpr int32_t kMagic = 0x574D5246;
    static constexpr size_t kHeaderBytes = 96;
    static constexpr size_t kPayloadStart = 48;

    uint8_t patch() const { return block32[1]; }
    uint8_t payloadSum() const { return static_cast<uint8_t>(checksum & 0xFF); }
    uint8_t wirelessBootKind() const { return block32[2]; }
    std::array<int8_t, 3> wirelessBootVersion() const { return { int8_t(block32[3]), int8_t(block32[4]), int8_t(block32[5]) }; }
    uint8_t wirelessAppKind() const { return block32[6]; }
    std::array<int8_t, 3> wirelessAppVersion() const { return { int8_t(block32[7]), int8_t(block32[8]), int8_t(block32[9]) }; }

    char versionLetter() const { return releaseKind == 3 ? 'V' : 'B'; }
    // "V1.2.7": the letter, then major, minor and patch.
    std::string versionText() const;
    // Bytes 16..20 as text, e.g. "QX720".
    std::string modelText() const;
};

// The largest firmware file the library reads. An image is a few MiB; anything much larger is no
// firmware, and is refused after its header was read, before the rest of it is.
inline constexpr uint64_t kMaxFirmwareFileBytes = 32ull << 20;

// Reads the header from the stream's position, field by field; a field past the end reads as 0.
void streamGetFirmwareHeader(VXFirmwareHeader& header, std::istream& in);
// The same from bytes in memory (fewer than 96: the missing fields read as 0).
VXFirmwareHeader firmwareHeaderFromBytes(const uint8_t* bytes, size_t count);
// The header of a file; all zeros when the file cannot be opened.
VXFirmwareHeader getFirmwareHeader(const std::string& path);
// Magic "FRMW", a file at least 48 + payload length long, and the payload's 8-bit sum equal to byte 14.
// A file over kMaxFirmwareFileBytes is not valid either.
bool isValidFirmwareFile(const std::string& path);

// A firmware file read whole and checked for everything a transfer relies on: the validity
// test above, and every section lying inside the file. Sending never reads past the file.
struct VXFirmwareImage
{
    VXFirmwareHeader header;
    std::vector<uint8_t> bytes;

    // The bytes of section entry i (0..5).
    std::vector<uint8_t> section(int i) const;

    // nullopt for a missing, unreadable, oversized or invalid file; `why` says which. The header
    // is read and checked first; the file is then read in one piece.
    static std::optional<VXFirmwareImage> load(const std::string& path, std::string* why = nullptr);
    static std::optional<VXFirmwareImage> fromBytes(std::vector<uint8_t> bytes, std::string* why = nullptr);
};

// What the boot-loader dialogue needs from the device it runs on. The device calls the
// dialogue under its own lock, so none of these may take that lock again.
class VXFirmwareLink
{
public:
    virtual ~VXFirmwareLink() = default;
    // Sends one message at once on the device's output, outside the send queue; false when
    // the device has no output.
    virtual bool sendBootMessage(const std::vector<uint8_t>& message) = 0;
    // The boot-loader needs a moment between the version check and the location message.
    virtual void pause(int milliseconds) = 0;
    virtual void startDialogueTimer(int intervalMs) = 0;
    virtual void stopDialogueTimer() = 0;
    virtual void log(const std::string& line) = 0;
};

// The boot-loader dialogue: writes the four processor sections of a firmware file through the
// processor's boot-loader, unlocks it and makes it jump to the new firmware. It is driven from
// outside: timerCallback(2) every 33 ms, handleMessage() with each boot-loader message.
class VXFirmware
{
public:
    enum State { Querying = 0, LocationSent = 1, HeaderSent = 2, DataSent = 3, SectionEndSent = 4,
                 McuIdRequested = 5, UnlockSent = 6, Finished = 7, Idle = 9 };

    static constexpr int kTimerId = 2;
    static constexpr int kTickMs = 33;
    static constexpr int kQueryGiveUpTicks = 100;
    static constexpr int kQueryEveryTicks = 10;
    static constexpr int kSilenceGiveUpTicks = 100;
    static constexpr int kVersionCheckPauseMs = 30;
    // A block the processor keeps refusing is not sent forever: after this many resends of the
    // same block the update ends with the failure report. Generous, so that a noisy link that
    // loses a block now and then still gets through; each resend waits for the processor's
    // answer, so the bound also limits how long a processor that refuses for ever holds it.
    static constexpr int kMaxBlockResends = 50;
    static constexpr int kSource = 2;

    using ProgressFunction = std::function<void(int phase, int done, int total, int source)>;
    using UnlockSource = std::function<std::optional<vxboot::VXUnlockSettings>(std::string* why)>;

    explicit VXFirmware(VXFirmwareLink& link);
    ~VXFirmware();

    // Where the unlock setting comes from; by default the settings file of
    // VXUnlockSettings::defaultPath(), read when the processor asks to be unlocked.
    void setUnlockSource(UnlockSource source);

    // Starts (or starts over) the dialogue with a loaded firmware file.
    void start(const VXFirmwareImage& image);
    void timerCallback(int timerId);
    void handleMessage(const uint8_t* message, size_t size);
    // Ends the dialogue without success and reports (-1, done, total, 2).
    void reset();

    ProgressFunction progressFunction;

    State state() const { return _state; }
    int sectionCode() const { return _sectionCode; }
    uint16_t blockSize() const { return _blockSize; }
    int done() const { return _done; }
    int total() const;
    bool isRunning() const { return _state != Idle && _state != Finished; }

    void sendVersionCheck();
    void sendHeader();
    void sendData();
    void sendGetMCUID();
    void sendLocation();
    void sendJump();

private:
    int sectionSlot() const; // 0..3 for the current section code, -1 past the last
    int finishedBlocks() const;
    void send(const std::vector<uint8_t>& message);
    void report(int phase);
    void fail(const std::string& why);

    VXFirmwareLink& _link;
    UnlockSource _unlockSource;
    State _state = Idle;
    int _sectionCode = 0;
    int _silenceTicks = 0;
    int _queryTicks = 0;
    uint16_t _blockSize = 0;
    std::array<uint32_t, 4> _blockCounts {};
    int _done = 0;
    uint32_t _blockIndex = 0;
    int _resends = 0;
    std::vector<uint8_t> _mcuId;
    std::array<std::vector<uint8_t>, 4> _sections; // nibble-encoded, in the order of sending
    std::array<uint32_t, 4> _sectionBytes {};
    VXFirmwareHeader _header;
};
