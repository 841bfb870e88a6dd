// Any bytes as a current-form patch file: decoded to a stream or refused, and a stream read into a
// record or refused.
#include "VXLibTools.h"
#include "model/VXModelManager/VXPresetFile.h"
#include "model/VXModelPreset/VXModelPreset.h"

#include <cstddef>
#include <cstdint>

// The app reaches the decompression tool by name in the process; keep it linked in.
extern "C" {
__attribute__((used)) void* const vxFuzzKeepDecompress = reinterpret_cast<void*>(&toolStartDecompress);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<VXByteList> stream = VXPresetFile::decodePresetFileText(file);
    if (stream)
        (void)VXModelPreset::create(*stream, -1);
    return 0;
}
