// The app finds the library's exports by name only. Referencing them here makes the linker keep
// them in a program that links the library's static core, as the runner's link keeps the whole
// library; the program must also export its symbols (ENABLE_EXPORTS) so a lookup by name sees them.
#include "VXLibTools.h"
#include "usb_tools/lib_tools.h"

#include <type_traits>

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

// The app declares the exports it binds on its own (it never includes the library's headers). A
// call through a pointer whose type differs from the export's, if only by a const, is undefined,
// so each of the app's pointer types must be the export's own type.
template <typename AppFn, typename Export>
constexpr bool sameType(Export*)
{
    return std::is_same_v<AppFn, Export*>;
}
static_assert(sameType<VXLibTools::InitRuntimeApiDLFn>(&InitRuntimeApiDL));
static_assert(sameType<VXLibTools::RegisterSendPortFn>(&registerSendPort));
static_assert(sameType<VXLibTools::ScanFn>(&scanInDevice));
static_assert(sameType<VXLibTools::ScanFn>(&scanOutDevice));
static_assert(sameType<VXLibTools::ConnectDeviceFn>(&connectDevice));
static_assert(sameType<VXLibTools::SetMidiProcessFn>(&deviceProcessCallback));
static_assert(sameType<VXLibTools::SendMidiMessageFn>(&sendMidiMessage));
static_assert(sameType<VXLibTools::CheckDeviceConnectingFn>(&checkDeviceConnecting));
static_assert(sameType<VXLibTools::DisConnectDeviceFn>(&disConnectDevice));
static_assert(sameType<VXLibTools::DeviceStartFn>(&deviceStartUpdate));
static_assert(sameType<VXLibTools::DeviceStartFn>(&deviceStartBoot));
static_assert(sameType<VXLibTools::DeviceCanUpdateBootFn>(&checkDeviceNeedUpdateBoot));
static_assert(sameType<VXLibTools::ToolFn>(&toolStartCompress));
static_assert(sameType<VXLibTools::ToolFn>(&toolStartDecompress));
static_assert(sameType<VXLibTools::GetNormalWavFn>(&getNormalWav));
static_assert(sameType<VXLibTools::NamConvertCloDataFn>(&namConvertCloData));
