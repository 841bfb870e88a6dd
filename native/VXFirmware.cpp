#include "VXFirmware.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

template <typename T>
T readLE(std::istream& in)
{
    uint8_t bytes[sizeof(T)] = {};
    in.read(reinterpret_cast<char*>(bytes), sizeof(T));
    // A short read leaves the missing bytes (and every later field) at 0.
    const std::streamsize got = in.gcount();
    uint64_t v = 0;
    for (std::streamsize i = 0; i < got; ++i)
        v |= uint64_t(bytes[i]) << (8 * i);
    return static_cast<T>(v);
}

void readBytes(std::istream& in, uint8_t* out, size_t n)
{
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The test of isValidFirmwareFile, on bytes already read.
bool headerAndSumValid(const VXFirmwareHeader& h, const std::vector<uint8_t>& bytes, std::string* why)
{
    if (h.magic != VXFirmwareHeader::kMagic) {
        if (why) *why = "not a firmware file (no FRMW header)";
        return false;
    }
    const uint64_t end = uint64_t(VXFirmwareHeader::kPayloadStart) + h.payloadLength;
    if (bytes.size() < end) {
        if (why) *why = "firmware file is shorter than its header says";
        return false;
    }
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
    for (int i = 0; i < 5 && modelCode[i] != 0; ++i)
        text.push_back(static_cast<char>(modelCode[i]));
    return text;
}

void streamGetFirmwareHeader(VXFirmwareHeader& h, std::istream& in)
{
    h = VXFirmwareHeader {};
    h.magic = readLE<int32_t>(in);
    h.payloadLength = readLE<uint32_t>(in);
    h.releaseKind = readLE<int16_t>(in);
    h.minor = readLE<uint8_t>(in);
    h.major = readLE<uint8_t>(in);
    h.unused12 = readLE<int16_t>(in);
    h.checksum = readLE<int16_t>(in);
    readBytes(in, h.modelCode.data(), h.modelCode.size());
    readBytes(in, h.block32.data(), h.block32.size());
    for (auto& s : h.sections) {
        // Offsets are stored relative to the payload start; keep them absolute.
        s.offset = static_cast<int32_t>(static_cast<uint32_t>(readLE<int32_t>(in)) + VXFirmwareHeader::kPayloadStart);
        s.size = readLE<int32_t>(in);
    }
}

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

bool isValidFirmwareFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes))
        return false;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    VXFirmwareHeader h;
    streamGetFirmwareHeader(h, in);
    return headerAndSumValid(h, bytes, nullptr);
}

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
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    streamGetFirmwareHeader(image.header, in);
    if (!headerAndSumValid(image.header, bytes, why))
        return std::nullopt;
    for (size_t i = 0; i < image.header.sections.size(); ++i) {
        const auto& s = image.header.sections[i];
        const int64_t start = s.offset;
        const int64_t end = start + int64_t(s.size);
        if (s.size < 0 || start < int64_t(VXFirmwareHeader::kPayloadStart) || end > int64_t(bytes.size())) {
            if (why) *why = "firmware section " + std::to_string(i) + " lies outside the file";
            return std::nullopt;
        }
    }
    image.bytes = std::move(bytes);
    return image;
}

std::optional<VXFirmwareImage> VXFirmwareImage::load(const std::string& path, std::string* why)
{
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes)) {
        if (why) *why = "firmware file cannot be read: " + path;
        return std::nullopt;
    }
    return fromBytes(std::move(bytes), why);
}
