// The app finds the library's exports by name only. Referencing them here makes the linker keep
// them in a program that links the library's static core, as the runner's link keeps the whole
// library; the program must also export its symbols (ENABLE_EXPORTS) so a lookup by name sees them.
#include "VXLibTools.h"

extern "C" {
__attribute__((used)) const void* const vxKeepBoundExports[] = {
    reinterpret_cast<const void*>(&InitRuntimeApiDL),       reinterpret_cast<const void*>(&scanInDevice),
    reinterpret_cast<const void*>(&scanOutDevice),          reinterpret_cast<const void*>(&connectDevice),
    reinterpret_cast<const void*>(&registerSendPort),       reinterpret_cast<const void*>(&deviceProcessCallback),
    reinterpret_cast<const void*>(&sendMidiMessage),        reinterpret_cast<const void*>(&checkDeviceConnecting),
    reinterpret_cast<const void*>(&disConnectDevice),       reinterpret_cast<const void*>(&deviceStartUpdate),
    reinterpret_cast<const void*>(&deviceStartBoot),        reinterpret_cast<const void*>(&checkDeviceNeedUpdateBoot),
    reinterpret_cast<const void*>(&toolStartCompress),      reinterpret_cast<const void*>(&toolStartDecompress),
    reinterpret_cast<const void*>(&getNormalWav),           reinterpret_cast<const void*>(&namConvertCloData),
};
}
