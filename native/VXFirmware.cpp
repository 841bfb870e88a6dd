/*
 * Reads and checks firmware files, then writes their sections through the processor's boot-loader.
 * The reading half turns a path or bytes into a VXFirmwareImage whose checksum and section bounds
 * have been verified, and the dialogue relies on those checks. start() takes such an image,
 * encodes the sections and starts the timer. From then on timerCallback() sends queries and
 * watches for silence, while handleMessage() takes one reply at a time and picks the next send
 * according to _state. Failures go through fail() to reset(), which returns the dialogue to Idle.
 */
#include "VXFirmware.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Assembles a little-endian value: the bytes 46 52 4D 57 give 0x574D5246. The position moves on
// even past the end, so later fields keep their places in a truncated header.
template <typename T>
T readLE(const uint8_t* bytes, size_t count, size_t& at)
{
    // Bytes past the end read as 0 (and so does every later field).
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i, ++at)
        if (at < count)
            v |= uint64_t(bytes[at]) << (8 * i);
    return static_cast<T>(v);
}

// Reads a firmware file: the header first, which must carry the magic, then, when the file is
// not larger than a firmware image can be, the whole file in one read.
bool readFirmwareFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* why)
{
    // The error_code overloads report failure without throwing. Testing for a regular file before
    // opening keeps out directories and also pipes, where the open itself could block.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (why) *why = "firmware file cannot be read: " + path;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const auto size = std::filesystem::file_size(path, ec);
    if (!in || ec) {
        if (why) *why = "firmware file cannot be read: " + path;
        return false;
    }
    uint8_t head[VXFirmwareHeader::kHeaderBytes] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // A file under 96 bytes leaves got short; the header fields beyond it then read as 0.
    const auto got = static_cast<size_t>(in.gcount());
    if (firmwareHeaderFromBytes(head, got).magic != VXFirmwareHeader::kMagic) {
        if (why) *why = "not a firmware file (no FRMW header)";
        return false;
    }
    // The limit comes before the resize, so the file's size cannot demand more than 32 MiB of
    // memory. A file of exactly 33554432 bytes still passes.
    if (size > kMaxFirmwareFileBytes) {
        if (why) *why = "firmware file is larger than " + std::to_string(kMaxFirmwareFileBytes >> 20) + " MiB";
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    std::copy_n(head, std::min(got, bytes.size()), bytes.begin());
    // The stream already stands behind the header, so only the remainder is read. A file that
    // shrank since its size was taken gives a short count and is refused.
    if (bytes.size() > got) {
        in.read(reinterpret_cast<char*>(bytes.data() + got), static_cast<std::streamsize>(bytes.size() - got));
        if (static_cast<size_t>(in.gcount()) != bytes.size() - got) {
            if (why) *why = "firmware file cannot be read: " + path;
            return false;
        }
    }
    return true;
}

// The test of isValidFirmwareFile, on bytes already read.
bool headerAndSumValid(const VXFirmwareHeader& h, const std::vector<uint8_t>& bytes, std::string* why)
{
    if (h.magic != VXFirmwareHeader::kMagic) {
        if (why) *why = "not a firmware file (no FRMW header)";
        return false;
    }
    // The sum is made in 64 bits because payloadLength can be as large as 0xFFFFFFFF: in 32 bits,
    // adding 48 would wrap to 47 and even a tiny file would seem long enough.
    const uint64_t end = uint64_t(VXFirmwareHeader::kPayloadStart) + h.payloadLength;
    if (bytes.size() < end) {
        if (why) *why = "firmware file is shorter than its header says";
        return false;
    }
    // The sum keeps its low 8 bits, so payload bytes 200 and 100 give 300 - 256 = 44. It starts at
    // offset 48 and therefore covers the section table too. Bytes after the declared payload are
    // not counted.
    uint8_t sum = 0;
    for (uint64_t i = VXFirmwareHeader::kPayloadStart; i < end; ++i)
        sum = static_cast<uint8_t>(sum + bytes[i]);
    if (sum != h.payloadSum()) {
        if (why) *why = "firmware file checksum does not match";
        return false;
    }
    return true;
}

} // namespace

std::string VXFirmwareHeader::versionText() const
{
    std::ostringstream s;
    s << versionLetter() << int(major) << '.' << int(minor) << '.' << int(patch());
    return s.str();
}

std::string VXFirmwareHeader::modelText() const
{
    std::string text;
    // Stops at the first zero byte, so a shorter code yields a shorter text and an empty field an
    // empty string.
    for (int i = 0; i < 5 && modelCode[i] != 0; ++i)
        text.push_back(static_cast<char>(modelCode[i]));
    return text;
}

// The order of the reads is the file layout: 16 bytes of single fields, 16 of modelCode, 16 of
// block32 and six 8-byte section entries make 96. Swapping two reads of different width shifts the
// fields between them. Nothing is validated here; callers check the magic themselves.
VXFirmwareHeader firmwareHeaderFromBytes(const uint8_t* b, size_t n)
{
    VXFirmwareHeader h;
    size_t at = 0;
    h.magic = readLE<int32_t>(b, n, at);
    h.payloadLength = readLE<uint32_t>(b, n, at);
    h.releaseKind = readLE<int16_t>(b, n, at);
    h.minor = readLE<uint8_t>(b, n, at);
    h.major = readLE<uint8_t>(b, n, at);
    h.unused12 = readLE<int16_t>(b, n, at);
    h.checksum = readLE<int16_t>(b, n, at);
    for (auto& c : h.modelCode)
        c = readLE<uint8_t>(b, n, at);
    for (auto& c : h.block32)
        c = readLE<uint8_t>(b, n, at);
    for (auto& s : h.sections) {
        // Offsets are stored relative to the payload start; keep them absolute.
        s.offset = static_cast<int32_t>(readLE<uint32_t>(b, n, at) + VXFirmwareHeader::kPayloadStart);
        s.size = readLE<int32_t>(b, n, at);
    }
    return h;
}

void streamGetFirmwareHeader(VXFirmwareHeader& h, std::istream& in)
{
    uint8_t head[VXFirmwareHeader::kHeaderBytes] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    h = firmwareHeaderFromBytes(head, static_cast<size_t>(in.gcount()));
}

// Does not check the magic. A caller can tell a missing file by magic being 0, which differs from
// kMagic.
VXFirmwareHeader getFirmwareHeader(const std::string& path)
{
    VXFirmwareHeader h;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return h;
    std::ifstream in(path, std::ios::binary);
    if (in)
        streamGetFirmwareHeader(h, in);
    return h;
}

// Accepts a file shorter than 96 bytes if its magic, length and sum agree, and does not look at
// the section bounds. fromBytes() is stricter on both points.
bool isValidFirmwareFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!readFirmwareFile(path, bytes, nullptr))
        return false;
    return headerAndSumValid(firmwareHeaderFromBytes(bytes.data(), bytes.size()), bytes, nullptr);
}

// Returns a copy, empty for an index outside 0..5. The offset is absolute, so it indexes the whole
// file and not the payload.
std::vector<uint8_t> VXFirmwareImage::section(int i) const
{
    if (i < 0 || i >= 6)
        return {};
    const auto& s = header.sections[static_cast<size_t>(i)];
    // load() has checked that the section lies inside the file.
    return std::vector<uint8_t>(bytes.begin() + s.offset, bytes.begin() + s.offset + s.size);
}

std::optional<VXFirmwareImage> VXFirmwareImage::fromBytes(std::vector<uint8_t> bytes, std::string* why)
{
    if (bytes.size() < VXFirmwareHeader::kHeaderBytes) {
        if (why) *why = "firmware file is too short for its header";
        return std::nullopt;
    }
    VXFirmwareImage image;
    image.header = firmwareHeaderFromBytes(bytes.data(), bytes.size());
    if (!headerAndSumValid(image.header, bytes, why))
        return std::nullopt;
    // A stored offset too large for int32_t turns negative or wraps to at most 47, so the test
    // against 48 catches it. The end is computed in 64 bits, where offset plus size cannot
    // overflow. An empty section must also have its offset within the file.
    for (size_t i = 0; i < image.header.sections.size(); ++i) {
        const auto& s = image.header.sections[i];
        const int64_t start = s.offset;
        const int64_t end = start + int64_t(s.size);
        if (s.size < 0 || start < int64_t(VXFirmwareHeader::kPayloadStart) || end > int64_t(bytes.size())) {
            if (why) *why = "firmware section " + std::to_string(i) + " lies outside the file";
            return std::nullopt;
        }
    }
    // The bytes are moved only now, because the checks above still read them.
    image.bytes = std::move(bytes);
    return image;
}

std::optional<VXFirmwareImage> VXFirmwareImage::load(const std::string& path, std::string* why)
{
    std::vector<uint8_t> bytes;
    if (!readFirmwareFile(path, bytes, why))
        return std::nullopt;
    return fromBytes(std::move(bytes), why);
}

// ---- The boot-loader dialogue ----

namespace {

// The codes are not consecutive: 0, 1, 2, 16, then kAllSectionsSent. Each step must lead to a code
// sectionSlot() knows or to the end mark, or the loop in sendHeader() would stop early.
int nextSectionCode(int code)
{
    switch (code) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 16;
    default: return vxboot::kAllSectionsSent;
    }
}

} // namespace

// The default source only stores how to load the setting. The file is read when handleMessage()
// has the processor's identifier, so a missing setting does not prevent start().
VXFirmware::VXFirmware(VXFirmwareLink& link)
    : _link(link)
    , _unlockSource([](std::string* why) { return vxboot::VXUnlockSettings::load(vxboot::VXUnlockSettings::defaultPath(), why); })
{
}

VXFirmware::~VXFirmware() = default;

void VXFirmware::setUnlockSource(UnlockSource source) { _unlockSource = std::move(source); }

int VXFirmware::total() const
{
    int sum = 0;
    for (uint32_t c : _blockCounts)
        sum += static_cast<int>(c);
    return sum;
}

int VXFirmware::sectionSlot() const
{
    for (size_t i = 0; i < vxboot::kSectionCodes.size(); ++i) {
        if (vxboot::kSectionCodes[i] == _sectionCode)
            return static_cast<int>(i);
    }
    return -1;
}

// Adds up the sections before the current one. With counts 10, 4, 0 and 7, slot 3 gives 14; past
// the last section the slot is -1 and the result 0.
int VXFirmware::finishedBlocks() const
{
    const int slot = sectionSlot();
    int sum = 0;
    for (int i = 0; i < slot; ++i)
        sum += static_cast<int>(_blockCounts[static_cast<size_t>(i)]);
    return sum;
}

// The link's result is not used. If a message does not leave while an answer is awaited, the tick
// limits in timerCallback() end the dialogue.
void VXFirmware::send(const std::vector<uint8_t>& message)
{
    _link.sendBootMessage(message);
}

// Phase 1 accompanies each data block, 0 the successful end and -1 a reset. _done counts
// acknowledged blocks, so the block just sent is not in it yet.
void VXFirmware::report(int phase)
{
    if (progressFunction)
        progressFunction(phase, _done, total(), kSource);
}

// Encodes the sections up front, so the image need not outlive this call. _sectionBytes keeps the
// sizes before encoding, because block counts and headers are built from those. The counts stay 0
// until the query reply supplies the block size.
void VXFirmware::start(const VXFirmwareImage& image)
{
    _header = image.header;
    for (size_t slot = 0; slot < _sections.size(); ++slot) {
        const auto bytes = image.section(vxboot::kSectionEntries[slot]);
        _sections[slot] = vxboot::encodeToSysEx(bytes);
        _sectionBytes[slot] = static_cast<uint32_t>(bytes.size());
    }
    _blockCounts = {};
    _blockSize = 0;
    _sectionCode = 0;
    _state = Querying;
    _queryTicks = 0;
    _silenceTicks = 0;
    _done = 0;
    _blockIndex = 0;
    _resends = 0;
    _mcuId.clear();
    _link.log("firmware update started: " + _header.versionText());
    _link.startDialogueTimer(kTickMs);
}

void VXFirmware::timerCallback(int timerId)
{
    if (timerId != kTimerId)
        return;
    if (_state == Querying) {
        // Queries go out at tick counts 0, 10, up to 90, ten in total; the next tick after count
        // 99 gives up, roughly 3.3 seconds after the start.
        if (_queryTicks >= kQueryGiveUpTicks) {
            fail("the processor did not answer the device query");
            return;
        }
        if (_queryTicks % kQueryEveryTicks == 0)
            send(vxboot::deviceQueryMsg());
        ++_queryTicks;
        return;
    }
    if (_state == Idle)
        return;
    if (_silenceTicks >= kSilenceGiveUpTicks) {
        _link.stopDialogueTimer();
        fail("the processor fell silent");
        return;
    }
    ++_silenceTicks;
}

// The five-byte minimum makes the later read of m[3] valid. A message that passes it restarts the
// silence count, even if the current state then ignores it.
void VXFirmware::handleMessage(const uint8_t* m, size_t size)
{
    if (m == nullptr || size < 5)
        return;
    _silenceTicks = 0;
    switch (_state) {
    case Querying: {
        // While querying, other messages are skipped and not treated as failure, so the query goes
        // on.
        if (!vxboot::isQueryReply(m, size))
            return;
        _blockSize = vxboot::queryReplyBlockSize(m, size);
        if (_blockSize == 0) {
            fail("the processor gave a block size of 0");
            return;
        }
        for (size_t slot = 0; slot < _blockCounts.size(); ++slot)
            _blockCounts[slot] = vxboot::blockCount(_sectionBytes[slot], _blockSize);
        _sectionCode = 0;
        sendLocation();
        return;
    }
    case LocationSent:
        // Only 0x7F at index 5 is a refusal; a five-byte message or another value there lets the
        // dialogue continue.
        if (size > 5 && m[5] == 0x7F) {
            fail("the processor refused the firmware version");
            return;
        }
        sendHeader();
        return;
    case HeaderSent:
        if (!vxboot::isAck(m, size)) {
            fail("the processor did not accept the section header");
            return;
        }
        sendData();
        return;
    case DataSent:
        // With counts 10 and 4, the third acknowledged block of the second section makes _done 10
        // + 3 = 13. A new block starts with a fresh resend allowance.
        if (vxboot::isAck(m, size)) {
            ++_blockIndex;
            _resends = 0;
            _done = finishedBlocks() + static_cast<int>(_blockIndex);
            sendData();
            return;
        }
        // The first sending plus 50 resends means the 51st refusal ends the update, hence the + 1
        // in the text.
        if (_resends >= kMaxBlockResends) {
            fail("the processor refused block " + std::to_string(_blockIndex) + " of section "
                + std::to_string(_sectionCode) + " " + std::to_string(_resends + 1) + " times");
            return;
        }
        ++_resends;
        // Starting from 1 here, not 0, makes silence after a resend run out one tick sooner.
        _silenceTicks = 1;
        sendData();
        return;
    case SectionEndSent:
        if (!vxboot::isAck(m, size)) {
            fail("the processor did not accept the end of section " + std::to_string(_sectionCode));
            return;
        }
        // _sectionCode was already advanced when the section end was sent, so it names the section
        // to do next.
        if (_sectionCode == vxboot::kAllSectionsSent)
            sendGetMCUID();
        else
            sendLocation();
        return;
    case McuIdRequested: {
        if (m[3] != vxboot::kCmdMcuId) {
            fail("the processor did not send its MCU identifier");
            return;
        }
        auto id = vxboot::decodeMcuId(m, size);
        if (!id) {
            fail("the processor's MCU identifier is empty or longer than "
                + std::to_string(vxboot::kMaxMcuIdBytes) + " bytes");
            return;
        }
        _mcuId = std::move(*id);
        _state = UnlockSent;
        std::string why;
        // A source set to an empty function counts as no setting, since calling an empty
        // std::function would throw.
        auto settings = _unlockSource ? _unlockSource(&why) : std::nullopt;
        if (!settings) {
            fail("cannot unlock the processor: the boot-loader unlock setting is missing or invalid: " + why);
            return;
        }
        auto reply = vxboot::createSoftwareDecodeMsg(_mcuId, *settings);
        if (!reply) {
            fail("cannot unlock the processor: no unlock reply for its MCU identifier");
            return;
        }
        send(*reply);
        return;
    }
    case UnlockSent:
        if (!vxboot::isAck(m, size)) {
            fail("the processor did not accept the unlock reply");
            return;
        }
        sendJump();
        return;
    case Finished:
    case Idle:
        return;
    }
}

void VXFirmware::sendVersionCheck()
{
    send(vxboot::versionCheckMsg(_header));
    _link.pause(kVersionCheckPauseMs);
}

// _state changes before the message goes out, here and in the steps below, so a reply handled
// while the send is still running meets the state that expects it.
void VXFirmware::sendLocation()
{
    sendVersionCheck();
    _state = LocationSent;
    send(vxboot::locationMsg(_sectionCode));
}

// Skips sections without blocks. With counts 5, 0, 0 and 7, the location for code 1 is answered,
// slots 1 and 2 are passed over, and code 16 gets its own location; the answer to that brings the
// call that sends its header. If only empty sections remain, the end message goes out at once.
void VXFirmware::sendHeader()
{
    _state = HeaderSent;
    _blockIndex = 0;
    _resends = 0;
    const int located = _sectionCode;
    for (int slot = sectionSlot(); slot >= 0; slot = sectionSlot()) {
        const auto s = static_cast<size_t>(slot);
        if (_blockCounts[s] != 0) {
            // The boot-loader writes a section where the last location pointed: a section that
            // follows skipped empty ones gets a location of its own before its header.
            if (_sectionCode != located) {
                sendLocation();
                return;
            }
            send(vxboot::createHeaderMsg(_sectionBytes[s], _blockCounts[s]));
            return;
        }
        _sectionCode = nextSectionCode(_sectionCode);
    }
    _sectionCode = vxboot::kAllSectionsSent;
    _state = SectionEndSent;
    send(vxboot::sectionEndMsg());
}

void VXFirmware::sendData()
{
    _state = DataSent;
    const int slot = sectionSlot();
    // After the last acknowledgement _blockIndex equals the block count, so this call closes the
    // section where it would otherwise send a block.
    if (slot < 0 || _blockIndex >= _blockCounts[static_cast<size_t>(slot)]) {
        _blockIndex = 0;
        _sectionCode = nextSectionCode(_sectionCode);
        _state = SectionEndSent;
        send(vxboot::sectionEndMsg());
        return;
    }
    send(vxboot::createDataMsg(_sections[static_cast<size_t>(slot)], _blockIndex, _blockSize));
    report(1);
}

void VXFirmware::sendGetMCUID()
{
    _state = McuIdRequested;
    send(vxboot::mcuIdRequestMsg());
}

void VXFirmware::sendJump()
{
    // No answer follows the jump. A timer left running would count silence in Finished and report
    // a failure after the success.
    _link.stopDialogueTimer();
    _state = Finished;
    send(vxboot::createMIDIDataMsg(vxboot::kJumpAddress, nullptr, 0, true));
    _link.log("firmware update finished");
    report(0);
}

void VXFirmware::fail(const std::string& why)
{
    _link.log("firmware update failed: " + why);
    reset();
}

// The report comes before the counts are cleared, because total() is computed from them, and after
// the change to Idle, so a progress function sees isRunning() false. _done is left as it was.
// Calling this on an idle dialogue reports -1 as well.
void VXFirmware::reset()
{
    _link.stopDialogueTimer();
    _mcuId.clear();
    _state = Idle;
    report(-1);
    _blockIndex = 0;
    _blockSize = 0;
    _blockCounts = {};
    _resends = 0;
    for (auto& s : _sections)
        s.clear();
    _sectionBytes = {};
}
