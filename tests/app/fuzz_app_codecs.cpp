// Arbitrary bytes through the app's byte readers, checks and name helpers: nothing reads out of
// bounds, nothing crashes, and the cursor read never loses or invents bytes.
#include "model/VXBaseDefine.h"
#include "usb_tools/VXMIDIMessage.h"
#include "utils/crc_calculator.h"
#include "utils/ex_string.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>

namespace {

// Builds a field map from the input: each field takes a type byte, a length byte and a value-kind
// byte, then a few bytes as its items. Unknown type names and wrong value kinds are part of the
// game; the encoder must reject or skip them, never misbehave.
VXPayloadMap payloadFrom(const uint8_t* data, size_t size)
{
    static const char* const types[] = {"int",       "string",     "charArray", "float",      "int8Array",
                                        "int16Array", "intArray", "floatArray", "long"};
    VXPayloadMap map;
    size_t at = 0;
    int field = 0;
    while (at + 3 <= size && field < 32) {
        const char* type = types[data[at] % 9];
        const int length = static_cast<int>(static_cast<int8_t>(data[at + 1])); // negative lengths too
        const uint8_t kind = data[at + 2] % 6;
        at += 3;
        const size_t take = std::min<size_t>(size - at, data[at - 1] % 12);
        VXFieldValue value;
        switch (kind) {
        case 0:
            break;
        case 1:
            value = take > 0 ? static_cast<int64_t>(CoverCharListToInt(VXByteSpan(data + at, take), 8)) : int64_t{0};
            break;
        case 2:
            value = take > 0 ? coverCharListToFloat(VXByteSpan(data + at, take)) : 0.0;
            break;
        case 3:
            value = QString::fromUtf8(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(take));
            break;
        case 4:
            value = std::vector<int64_t>(data + at, data + at + take);
            break;
        default:
            value = std::vector<double>(data + at, data + at + take);
            break;
        }
        at += take;
        map.insert(QString::number(field++), VXMapDataEle(length, QString::fromLatin1(type), value));
    }
    return map;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const VXByteSpan bytes(data, size);
    const int width = size > 0 ? data[0] % 10 : 0; // 0 to 9, past the supported widths on purpose

    (void)CoverCharListToInt(bytes, width);
    (void)coverIntListToSigned(bytes, width);
    (void)coverCharListToFloat(bytes);
    (void)coverCharListToFloatList(bytes, static_cast<int>(size % 7));
    (void)getDataString(bytes);
    (void)calcCRC(bytes);
    (void)CRCCalculator::crc16(bytes);
    (void)CRCCalculator::tcCrc(bytes);

    VXByteList list(bytes.begin(), bytes.end());
    size_t total = 0;
    while (!list.empty()) {
        const size_t before = list.size();
        const VXByteList head = readDataWithLength(list, width == 0 ? 1 : width);
        if (head.empty())
            break;
        total += head.size();
        if (list.size() + head.size() != before)
            std::abort();
    }
    if (total + list.size() != size)
        std::abort();

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (urlNameToStrName(strPathToUrlPath(text)) != text && !text.contains(QLatin1Char('%')))
        std::abort(); // without codes already in it, a name must come back unchanged
    (void)ExString::sanitizeFileName(text);
    (void)ExString::exportSanitizeFileName(text);
    (void)stringToCharList(text);

    const VXPayloadMap payload = payloadFrom(data, size);
    (void)VXMessageManager::instance().makeDataList(payload);
    for (const auto& [name, field] : payload)
        (void)field.toString();
    return 0;
}
