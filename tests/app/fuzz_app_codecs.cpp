// Arbitrary bytes through the app's byte readers, checks and name helpers: nothing reads out of
// bounds, nothing crashes, and the cursor read never loses or invents bytes.
#include "model/VXBaseDefine.h"
#include "utils/crc_calculator.h"
#include "utils/ex_string.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
    return 0;
}
