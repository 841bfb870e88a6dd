#include "VXBoot.h"

#include "VXFirmware.h"

#include "json/VXBoundedJson.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace vxboot {

namespace {

Bytes bootMsg(uint8_t command, std::initializer_list<uint8_t> body = {})
{
    Bytes m { 0xF0, 0x7E, 0x56, command };
    m.insert(m.end(), body.begin(), body.end());
    m.push_back(0xF7);
    return m;
}

void putNibbles32(Bytes& out, uint32_t v)
{
    for (int shift = 28; shift >= 0; shift -= 4)
        out.push_back(static_cast<uint8_t>((v >> shift) & 0x0F));
}

void putLE(Bytes& out, uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool fail(std::string* why, const std::string& text)
{
    if (why) *why = text;
    return false;
}

} // namespace

Bytes encodeToSysEx(const uint8_t* data, size_t count)
{
    Bytes out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(data[i] >> 4);
        out.push_back(data[i] & 0x0F);
    }
    return out;
}

Bytes deviceQueryMsg() { return bootMsg(kCmdQuery); }

bool versionDigitsValid(const VXFirmwareHeader& header)
{
    return header.major <= 9 && header.minor <= 9 && header.patch() <= 9;
}

Bytes versionCheckMsg(const VXFirmwareHeader& header)
{
    // Each version number is sent as one digit character; the boot-loader expects 0..9.
    return bootMsg(kCmdVersion, { 0x01, static_cast<uint8_t>(header.versionLetter()),
                                    static_cast<uint8_t>('0' + header.major), static_cast<uint8_t>('0' + header.minor),
                                    static_cast<uint8_t>('0' + header.patch()) });
}

Bytes locationMsg(int sectionCode) { return bootMsg(kCmdLocation, { static_cast<uint8_t>(sectionCode & 0x7F) }); }

Bytes createHeaderMsg(uint32_t sectionSize, uint32_t blocks)
{
    Bytes m { 0xF0, 0x7E, 0x56, kCmdHeader };
    putNibbles32(m, sectionSize);
    putNibbles32(m, blocks);
    m.push_back(0xF7);
    return m;
}

Bytes createDataMsg(const Bytes& sectionNibbles, uint32_t index, uint16_t blockSize)
{
    const size_t nibbles = size_t(blockSize) * 2;
    Bytes m;
    m.reserve(nibbles + 8);
    m.insert(m.end(), { 0xF0, 0x7E, 0x56, kCmdData, static_cast<uint8_t>(index & 0x7F) });
    const size_t start = size_t(index) * nibbles;
    uint8_t sum = 0;
    for (size_t i = 0; i < nibbles; ++i) {
        const size_t at = start + i;
        const uint8_t n = at < sectionNibbles.size() ? sectionNibbles[at] : 0x0F;
        m.push_back(n);
        sum = static_cast<uint8_t>(sum + n);
    }
    m.push_back(sum >> 4);
    m.push_back(sum & 0x0F);
    m.push_back(0xF7);
    return m;
}

Bytes sectionEndMsg() { return bootMsg(kCmdSectionEnd, { 0x7B }); }

Bytes mcuIdRequestMsg() { return bootMsg(kCmdMcuId); }

Bytes createMIDIDataMsg(int32_t address, const uint8_t* data, size_t count, bool write)
{
    if (data == nullptr)
        count = 0;
    Bytes m { 0xF0, 0x21, 0x25, 0x7F, 0x51, 0x58, 0x01, 0x2C, write ? kTypeWrite : kTypeRequest };
    const auto a = static_cast<uint32_t>(address);
    for (int shift = 24; shift >= 0; shift -= 8)
        m.push_back(static_cast<uint8_t>(a >> shift));
    for (size_t i = 0; i < count; ++i) {
        m.push_back(data[i] >> 4);
        m.push_back(data[i] & 0x0F);
    }
    uint8_t sum = 0;
    for (size_t i = 1; i < m.size(); ++i)
        sum = static_cast<uint8_t>(sum + m[i] + 1);
    m.push_back(sum >> 4);
    m.push_back(sum & 0x0F);
    m.push_back(0xF7);
    return m;
}

bool isBootLoaderMessage(const uint8_t* msg, size_t size)
{
    return size >= 5 && msg[0] == 0xF0 && msg[1] == 0x7E && msg[2] == 0x56;
}

bool isAck(const uint8_t* msg, size_t size) { return size >= 5 && msg[3] == kCmdAck && msg[4] == 0x7F; }

bool isQueryReply(const uint8_t* msg, size_t size)
{
    return size >= 24 && (size >= 27 || msg[3] == kCmdQuery);
}

uint16_t queryReplyBlockSize(const uint8_t* msg, size_t size)
{
    if (size < 24)
        return 0;
    return static_cast<uint16_t>((uint16_t(msg[22]) * 16) | msg[23]);
}

std::optional<Bytes> decodeMcuId(const uint8_t* msg, size_t size)
{
    if (size < 5 || msg[3] != kCmdMcuId)
        return std::nullopt;
    const size_t count = (size - 5) / 2;
    if (count == 0 || count > kMaxMcuIdBytes)
        return std::nullopt;
    Bytes id(count);
    for (size_t i = 0; i < count; ++i)
        id[i] = static_cast<uint8_t>(((msg[4 + 2 * i] & 0x0F) << 4) | (msg[5 + 2 * i] & 0x0F));
    return id;
}

uint32_t blockCount(uint32_t sectionBytes, uint16_t blockSize)
{
    if (blockSize == 0)
        return 0;
    return static_cast<uint32_t>((uint64_t(sectionBytes) + blockSize - 1) / blockSize);
}

std::optional<Bytes> VXUnlockSettings::derive(const Bytes& id) const
{
    if (id.empty())
        return std::nullopt;
    const size_t values = encoding == Encoding::Nibbles ? kUnlockBodyBytes / 2 : kUnlockBodyBytes;
    Bytes body;
    body.reserve(kUnlockBodyBytes);
    for (size_t k = 0; k < values; ++k) {
        const uint8_t idByte = id[k % id.size()];
        const int64_t raw = tableIndex[0] * int64_t(k) + tableIndex[1] * int64_t(idByte) + tableIndex[2];
        const auto index = static_cast<size_t>(((raw % 128) + 128) % 128);
        const uint8_t t = table[index];
        uint8_t v = t;
        if (combine == Combine::Xor)
            v = static_cast<uint8_t>(t ^ idByte);
        else if (combine == Combine::Add)
            v = static_cast<uint8_t>(t + idByte);
        if (encoding == Encoding::Nibbles) {
            body.push_back(v >> 4);
            body.push_back(v & 0x0F);
        } else {
            body.push_back(v & 0x7F);
        }
    }
    return body;
}

std::optional<VXUnlockSettings> VXUnlockSettings::parse(const std::string& text, std::string* why)
{
    vxjson::Limits limits;
    limits.maxBytes = kMaxUnlockSettingsBytes;
    limits.maxTreeBytes = 4u << 20;
    const auto parsed = vxjson::parse(text, limits);
    if (!parsed.ok()) {
        fail(why, "unlock settings are not a JSON object: " + parsed.why);
        return std::nullopt;
    }
    const auto& j = parsed.value;
    if (!j.is_object()) {
        fail(why, "unlock settings are not a JSON object");
        return std::nullopt;
    }
    VXUnlockSettings s;
    const auto table = j.find("unlockTable");
    if (table == j.end() || !table->is_string()) {
        fail(why, "unlock settings have no \"unlockTable\"");
        return std::nullopt;
    }
    size_t count = 0;
    int high = -1;
    for (char c : table->get<std::string>()) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        const int v = hexValue(c);
        if (v < 0 || count >= kUnlockTableBytes) {
            fail(why, "\"unlockTable\" must be exactly 128 bytes in hex");
            return std::nullopt;
        }
        if (high < 0) {
            high = v;
        } else {
            s.table[count++] = static_cast<uint8_t>(high << 4 | v);
            high = -1;
        }
    }
    if (count != kUnlockTableBytes || high >= 0) {
        fail(why, "\"unlockTable\" must be exactly 128 bytes in hex");
        return std::nullopt;
    }
    const auto d = j.find("unlockDerivation");
    if (d == j.end() || !d->is_object()) {
        fail(why, "unlock settings have no \"unlockDerivation\"");
        return std::nullopt;
    }
    const auto index = d->find("tableIndex");
    if (index == d->end() || !index->is_array() || index->size() != 3) {
        fail(why, "\"tableIndex\" must be three integers");
        return std::nullopt;
    }
    for (size_t i = 0; i < 3; ++i) {
        const auto& v = (*index)[i];
        if (!v.is_number_integer() || v.get<int64_t>() < -65536 || v.get<int64_t>() > 65536) {
            fail(why, "\"tableIndex\" must be three integers");
            return std::nullopt;
        }
        s.tableIndex[i] = v.get<int64_t>();
    }
    // A name of another type is as wrong as a wrong name.
    auto name = [&](const char* key) {
        const auto it = d->find(key);
        return it != d->end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string combine = name("combine");
    if (combine == "xor")
        s.combine = Combine::Xor;
    else if (combine == "add")
        s.combine = Combine::Add;
    else if (combine == "none")
        s.combine = Combine::None;
    else {
        fail(why, "\"combine\" must be \"xor\", \"add\" or \"none\"");
        return std::nullopt;
    }
    const std::string encoding = name("bodyEncoding");
    if (encoding == "nibbles")
        s.encoding = Encoding::Nibbles;
    else if (encoding == "7bit")
        s.encoding = Encoding::SevenBit;
    else {
        fail(why, "\"bodyEncoding\" must be \"nibbles\" or \"7bit\"");
        return std::nullopt;
    }
    return s;
}

std::optional<VXUnlockSettings> VXUnlockSettings::load(const std::string& path, std::string* why)
{
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        fail(why, "no unlock settings file at " + (path.empty() ? std::string("(no path)") : path));
        return std::nullopt;
    }
    bool tooLarge = false;
    const auto text = vxjson::readFile(path, kMaxUnlockSettingsBytes, &tooLarge);
    if (!text) {
        fail(why, tooLarge ? "unlock settings file is larger than " + std::to_string(kMaxUnlockSettingsBytes >> 10) + " KiB: " + path
                           : "unlock settings file cannot be read: " + path);
        return std::nullopt;
    }
    std::string inner;
    auto s = parse(*text, &inner);
    if (!s)
        fail(why, inner + " (" + path + ")");
    return s;
}

std::string VXUnlockSettings::defaultPath()
{
    if (const char* p = std::getenv("QX720_UNLOCK_SETTINGS"); p && *p)
        return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return (std::filesystem::path(x) / "qx720" / "bootloader-unlock.json").string();
    if (const char* h = std::getenv("HOME"); h && *h)
        return (std::filesystem::path(h) / ".config" / "qx720" / "bootloader-unlock.json").string();
    return {};
}

std::optional<Bytes> createSoftwareDecodeMsg(const Bytes& mcuId, const VXUnlockSettings& settings)
{
    auto body = settings.derive(mcuId);
    if (!body)
        return std::nullopt;
    Bytes m { 0xF0, 0x7E, 0x56, kCmdUnlock };
    m.insert(m.end(), body->begin(), body->end());
    m.push_back(0xF7);
    return m;
}

uint16_t sum16(const uint8_t* data, size_t count)
{
    uint16_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum = static_cast<uint16_t>(sum + data[i]);
    return sum;
}

uint16_t wirelessBlockCount(size_t sectionBytes)
{
    return static_cast<uint16_t>((sectionBytes + kWirelessBlockBytes - 1) / kWirelessBlockBytes);
}

Bytes wirelessInfoRecord(uint16_t sectionId, const Bytes& section)
{
    Bytes r;
    r.reserve(16);
    putLE(r, sectionId, 2);
    putLE(r, wirelessBlockCount(section.size()), 2);
    putLE(r, section.size(), 4);
    putLE(r, 0, 4);
    putLE(r, sum16(section.data(), section.size()), 2);
    putLE(r, sum16(r.data(), r.size()), 2);
    return r;
}

Bytes wirelessBlockRecord(const uint8_t* block, size_t count)
{
    Bytes r(kWirelessBlockBytes + 2, 0);
    if (count > kWirelessBlockBytes)
        count = kWirelessBlockBytes;
    for (size_t i = 0; i < count; ++i)
        r[i] = block[i];
    const uint16_t sum = sum16(r.data(), kWirelessBlockBytes);
    r[kWirelessBlockBytes] = static_cast<uint8_t>(sum & 0xFF);
    r[kWirelessBlockBytes + 1] = static_cast<uint8_t>(sum >> 8);
    return r;
}

Bytes wirelessEndRecord(uint16_t blocks)
{
    return { static_cast<uint8_t>(blocks & 0xFF), static_cast<uint8_t>(blocks >> 8), 0x55, 0x55 };
}

namespace {
// Whether the module's version is lower than the file's, number by number, the file's bytes
// read as signed.
bool lower(const std::array<int32_t, 3>& module, const std::array<int8_t, 3>& file)
{
    for (size_t i = 0; i < 3; ++i) {
        if (module[i] != file[i])
            return module[i] < file[i];
    }
    return false;
}
} // namespace

bool needUpdateBoot(const VXFirmwareHeader& header, const VXWirelessVersions& module)
{
    constexpr int32_t kBeta = 66; // the letter "B"
    if (module.bootKind == kBeta && header.wirelessBootKind() == 3)
        return true;
    if (lower(module.bootVersion, header.wirelessBootVersion()))
        return true;
    if (module.appKind == kBeta && header.wirelessAppKind() == 3)
        return true;
    return lower(module.appVersion, header.wirelessAppVersion());
}

} // namespace vxboot
