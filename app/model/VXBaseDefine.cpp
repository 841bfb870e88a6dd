/*
 * Converts between byte lists and integers, floats and texts, escapes names and looks up
 * footswitch codes. Integer and float reads both pass through readSigned, which gathers the bytes
 * and lets signExtend apply the sign, while number writes pass through writeLittleEndian. Escaping
 * and its inverse share one table, so a changed row affects both.
 */
#include "model/VXBaseDefine.h"

#include "res/vx_functions.h"

#include <QByteArray>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// The sign of an n-byte value is its bit 8n - 1.
int64_t signExtend(uint64_t sum, int n)
{
    // Eight bytes already fill the result, and the subtraction below would overflow for a negative
    // one.
    if (n >= 8)
        return static_cast<int64_t>(sum);
    // For n = 1 and sum 0xFE the sign bit is 0x80 and the mask 0x7F, giving 126 - 128 = -2.
    const uint64_t signBit = uint64_t{1} << (8 * n - 1);
    const uint64_t mask = signBit - 1;
    return static_cast<int64_t>(sum & mask) - static_cast<int64_t>(sum & signBit);
}

template <typename T>
int64_t readSigned(std::span<const T> items, int n)
{
    if (n <= 0)
        return 0;
    n = std::min(n, 8);
    uint64_t sum = 0;
    // The sign is still taken at byte n, so the single byte FF read with n = 2 gives 255, not -1.
    const size_t available = std::min(items.size(), static_cast<size_t>(n));
    for (size_t i = 0; i < available; ++i)
        sum |= static_cast<uint64_t>(static_cast<uint8_t>(items[i] & 0xFF)) << (8 * i);
    return signExtend(sum, n);
}

VXByteList writeLittleEndian(int64_t value, int n)
{
    // Higher bytes are dropped silently: 300 written with n = 1 gives 2C, which is 44.
    VXByteList out(static_cast<size_t>(n));
    const auto bits = static_cast<uint64_t>(value);
    for (int i = 0; i < n; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint8_t>((bits >> (8 * i)) & 0xFF);
    return out;
}

// Order of the rows is part of the stored data.
const std::pair<const char*, const char*> kNameEscapes[] = {
    {"*", "%2A"}, {"\"", "%22"}, {"/", "%2F"}, {":", "%3A"}, {"?", "%3F"}, {"\\", "%5C"},
    {"<", "%3C"}, {">", "%3E"}, {"|", "%7C"}, {"$", "%24"}, {"(", "%25"}, {")", "%26"},
};

} // namespace

int64_t CoverCharListToInt(VXByteSpan bytes, int n) { return readSigned(bytes, n); }

int64_t coverCharListToInt(std::span<const int> items, int n) { return readSigned(items, n); }

std::vector<int64_t> coverIntListToSigned(VXByteSpan bytes, int n)
{
    std::vector<int64_t> out;
    if (n <= 0)
        return out;
    const size_t width = static_cast<size_t>(n);
    out.reserve(bytes.size() / width);
    for (size_t at = 0; at + width <= bytes.size(); at += width)
        out.push_back(readSigned(bytes.subspan(at, width), n));
    return out;
}

double coverCharListToFloat(VXByteSpan bytes)
{
    const int64_t raw = readSigned(bytes, 4);
    // Tested on the integer because the same bits as a float are a NaN.
    if (raw == -1)
        return -1.0;
    return static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(raw)));
}

std::vector<double> coverCharListToFloatList(VXByteSpan bytes, int count)
{
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i) * 4;
        // A span must not be cut past its end, so floats beyond the list read an empty span and
        // give 0.0.
        out.push_back(coverCharListToFloat(at < bytes.size() ? bytes.subspan(at) : VXByteSpan{}));
    }
    return out;
}

VXByteList readDataWithLength(VXByteList& list, int n)
{
    if (n < 0 || list.size() < static_cast<size_t>(n))
        return {};
    VXByteList head(list.begin(), list.begin() + n);
    list.erase(list.begin(), list.begin() + n);
    return head;
}

QString getDataString(VXByteSpan bytes)
{
    QString kept;
    for (uint8_t b : bytes) {
        if (b != 0 && (b < 32 || b > 127))
            break;
        kept.append(QChar(static_cast<char16_t>(b)));
    }
    if (kept.isEmpty())
        return QString();
    // Bytes 41 42 00 43 have their zero at 2 and give AB; for 00 41 it is at 0, so both characters
    // stay.
    const qsizetype zero = kept.indexOf(QChar(u'\0'));
    const QString text = zero > 0 ? kept.left(zero) : kept;
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() == 0; }))
        return QString();
    return text;
}

VXByteList coverIntToList1(int64_t value) { return writeLittleEndian(value, 1); }
VXByteList coverIntToList2(int64_t value) { return writeLittleEndian(value, 2); }
VXByteList coverIntToList4(int64_t value) { return writeLittleEndian(value, 4); }
VXByteList coverIntToList8(int64_t value) { return writeLittleEndian(value, 8); }

float toSingle(double value)
{
    // Rounding to nearest gives an infinity from half a unit above the largest single on; the cast
    // itself is only defined inside the range, so those values are mapped here.
    constexpr double kOverflow = 0x1.ffffffp+127;
    if (value >= kOverflow)
        return std::numeric_limits<float>::infinity();
    if (value <= -kOverflow)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

VXByteList coverFloatTocharList(double value)
{
    // An input of -1.0 becomes 00 00 80 BF, not FF FF FF FF, though both read back as -1.0.
    const auto bits = std::bit_cast<int32_t>(toSingle(value));
    return coverIntToList4(bits);
}

VXByteList stringToCharList(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    VXByteList out(20, 0);
    // The cut counts bytes, so it can split a multi-byte character, and a text of 20 bytes or more
    // gets no closing zero.
    const auto count = std::min<qsizetype>(utf8.size(), 20);
    std::memcpy(out.data(), utf8.constData(), static_cast<size_t>(count));
    return out;
}

bool isRealBpm(int64_t value) { return value >= 40 && value <= 300; }

int calcCRC(VXByteSpan bytes)
{
    // Wrapping at 32 bits leaves the low 16 bits exact. For 258 bytes of FF the sum 65790 gives
    // 254.
    uint32_t sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    return static_cast<int>(sum & 0xFFFF);
}

QString strPathToUrlPath(const QString& text)
{
    QString out = text;
    // No code contains a character from the table, so a later row cannot alter what an earlier one
    // wrote.
    for (const auto& [character, code] : kNameEscapes)
        out.replace(QLatin1String(character), QLatin1String(code));
    return out;
}

QString urlNameToStrName(const QString& text)
{
    QString out = text;
    for (const auto& [character, code] : kNameEscapes)
        out.replace(QLatin1String(code), QLatin1String(character));
    return out;
}

int getFsValueWithName(const QString& name)
{
    for (const auto& [rowName, code] : kFSMapFunc())
        if (rowName == name)
            return code;
    return -2;
}

QString getFsFuncNameWithValue(int code)
{
    for (const auto& [rowName, rowCode] : kFSMapFunc())
        if (rowCode == code)
            return rowName;
    return QStringLiteral("error");
}

int getFSTapListIndexWithName(const QString& name, VXDeviceModel model)
{
    const qsizetype at = kFSTapList(model).indexOf(name);
    // A miss is -1 from indexOf and becomes -2, the same answer getFsValueWithName gives.
    return at < 0 ? -2 : static_cast<int>(at);
}

int getPatchFsFuncListIndexWithName(const QString& name)
{
    const qsizetype at = patchFsFuncList().indexOf(name);
    return at < 0 ? -2 : static_cast<int>(at);
}

bool fsControlHasMidi(std::optional<int> code)
{
    if (!code)
        return false;
    for (const auto& row : kFSMapFuncMidi())
        if (row.second == *code)
            return true;
    return false;
}
