// Any bytes as an old binary patch file: converted into a whole record or refused.
#include "model/VXModelManager/VXPresetFile.h"
#include "model/VXModelPreset/VXPresetLinks.h"
#include "model/VXModelPreset/VXModelPreset.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const VXByteList file(data, data + size);
    (void)VXModelPreset::checkOldPresetBytes(file);
    const VXOldPresetConversion conversion = VXPresetFile::convertOldPreset(file, VXPresetLinks{});
    if (conversion.preset && conversion.preset->getStreamBytes().empty())
        std::abort(); // a converted record always has every list its stream needs
    if (!conversion.preset && conversion.error.isEmpty())
        std::abort();
    return 0;
}
