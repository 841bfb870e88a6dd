// Any bytes as a patch section stream, as single sections and as the partial answers: the reader
// either applies the input or leaves the record exactly as it was, and never reads outside it.
#include "model/VXModelPreset/VXModelPreset.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const VXByteList bytes(data, data + size);
    VXModelPreset preset;
    preset.initSubData();
    const VXModelPreset before = preset;
    const VXPresetReadResult read = preset.readData(bytes);
    if ((read.malformed() || !read.result) && !(preset == before))
        std::abort();
    if (read.ok())
        (void)preset.getStreamBytes();

    VXModelPreset partial = before;
    if (!partial.readTempDataSingle(bytes).isEmpty() && !(partial == before))
        std::abort();
    (void)partial.readExpAllData(bytes);
    (void)partial.readSceneData(bytes);
    (void)partial.readMidiData(bytes);
    (void)partial.readKnobData(bytes);
    return 0;
}
