/*
 * Resolves library functions by name on first use and hands them out as typed pointers. Each
 * accessor passes its own slot and export name to lookup(), which asks the resolver once and
 * caches the answer, found or not; as() then gives the raw address its signature. The slots are
 * filled without a lock, so calls must not overlap between threads.
 */
#include "usb_tools/lib_tools.h"

#include <QDebug>

#include <dlfcn.h>

namespace {

void* processSymbol(const char* name)
{
    // The library is linked into the process (the runner and the test programs), so the global
    // scope already holds its exports; nothing is opened.
    return dlsym(RTLD_DEFAULT, name);
}

// Nothing checks Fn against the real function, so each accessor's type and name must be changed
// together.
template <typename Fn>
Fn as(void* p)
{
    return reinterpret_cast<Fn>(p);
}

} // namespace

// A null resolver falls back to the process lookup, so lookup() can call _resolver without a test.
VXLibTools::VXLibTools(Resolver resolver) : _resolver(resolver != nullptr ? resolver : &processSymbol) {}

void* VXLibTools::lookup(Slot& slot, const char* name)
{
    if (!slot.looked) {
        // Set before the result is known, so a missing export is searched for and logged once;
        // later calls return the cached null, even if the symbol has become available since.
        slot.looked = true;
        slot.function = _resolver(name);
        if (slot.function == nullptr)
            qWarning().noquote() << QStringLiteral("VXDeviceKit: the export \"%1\" was not found in this process; "
                                                   "is the library linked?")
                                        .arg(QLatin1String(name));
    }
    return slot.function;
}

VXLibTools::InitRuntimeApiDLFn VXLibTools::initRuntimeApiDL()
{
    return as<InitRuntimeApiDLFn>(lookup(_initRuntimeApiDL, "InitRuntimeApiDL"));
}
VXLibTools::RegisterSendPortFn VXLibTools::registerSendPort()
{
    return as<RegisterSendPortFn>(lookup(_registerSendPort, "registerSendPort"));
}
VXLibTools::ScanFn VXLibTools::scanInDevice() { return as<ScanFn>(lookup(_scanInDevice, "scanInDevice")); }
VXLibTools::ScanFn VXLibTools::scanOutDevice() { return as<ScanFn>(lookup(_scanOutDevice, "scanOutDevice")); }
VXLibTools::ConnectDeviceFn VXLibTools::connectDevice()
{
    return as<ConnectDeviceFn>(lookup(_connectDevice, "connectDevice"));
}
VXLibTools::SetMidiProcessFn VXLibTools::setMidiProcess()
{
    // The export's name differs from the accessor's; the string is what must match the library.
    return as<SetMidiProcessFn>(lookup(_setMidiProcess, "deviceProcessCallback"));
}
VXLibTools::SendMidiMessageFn VXLibTools::sendMidiMessage()
{
    return as<SendMidiMessageFn>(lookup(_sendMidiMessage, "sendMidiMessage"));
}
VXLibTools::CheckDeviceConnectingFn VXLibTools::checkDeviceConnecting()
{
    return as<CheckDeviceConnectingFn>(lookup(_checkDeviceConnecting, "checkDeviceConnecting"));
}
VXLibTools::DisConnectDeviceFn VXLibTools::disConnectDevice()
{
    return as<DisConnectDeviceFn>(lookup(_disConnectDevice, "disConnectDevice"));
}
VXLibTools::DeviceStartFn VXLibTools::deviceStartUpdate()
{
    return as<DeviceStartFn>(lookup(_deviceStartUpdate, "deviceStartUpdate"));
}
VXLibTools::DeviceStartFn VXLibTools::deviceStartBoot()
{
    return as<DeviceStartFn>(lookup(_deviceStartBoot, "deviceStartBoot"));
}
VXLibTools::DeviceCanUpdateBootFn VXLibTools::deviceCanUpdateBoot()
{
    // Here too the exported name is not the method's, so renaming one must not touch the other.
    return as<DeviceCanUpdateBootFn>(lookup(_deviceCanUpdateBoot, "checkDeviceNeedUpdateBoot"));
}
VXLibTools::ToolFn VXLibTools::toolStartCompress()
{
    return as<ToolFn>(lookup(_toolStartCompress, "toolStartCompress"));
}
VXLibTools::ToolFn VXLibTools::toolStartDecompress()
{
    return as<ToolFn>(lookup(_toolStartDecompress, "toolStartDecompress"));
}
VXLibTools::GetNormalWavFn VXLibTools::getNormalWav()
{
    return as<GetNormalWavFn>(lookup(_getNormalWav, "getNormalWav"));
}
VXLibTools::NamConvertCloDataFn VXLibTools::namConvertCloData()
{
    return as<NamConvertCloDataFn>(lookup(_namConvertCloData, "namConvertCloData"));
}
