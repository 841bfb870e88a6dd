// "sounds.json" as a host may hand it over: any bytes give a list of entries with notes from
// 0 to 127, and nothing else happens.
#include "drum/DrumKit.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto entries = vxdrum::parseKitDescription({ reinterpret_cast<const char*>(data), size });
    for (const auto& e : entries)
        if (e.note < 0 || e.note > 127 || e.soundName != e.fileName)
            std::abort();
    return 0;
}
