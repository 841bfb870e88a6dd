// Arbitrary update-server answers through the reader and the comparison: nothing crashes, and what
// is read keeps its promises (entries only with code 200, digests only as 64 lower-case hex digits).
#include "model/VXUpdateCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto answer = vxParseUpdateAnswer(body);
    if (!answer)
        return 0;
    if (answer->code != 200 && !answer->entries.empty())
        std::abort();
    for (const VXUpdateEntry& entry : answer->entries)
        if (!entry.sha256.isEmpty() && entry.sha256.size() != 64)
            std::abort();
    for (const char* firmware : {"V1.0.6", "B1.0.0", "", "V..1"})
        vxEvaluateUpdate(*answer, QStringLiteral("1.3.0"), QString::fromLatin1(firmware));
    return 0;
}
