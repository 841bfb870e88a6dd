#pragma once
// The real app model against the real library on loopback ports, as the app runs it: the app
// model's composition root with its reply dispatcher, the device manager binding the library's
// exports by name, the library's own JUCE message thread. Emulated processors attach to the
// ports. Programs that use it link the app core, the library's core and the test support, and
// export their symbols (ENABLE_EXPORTS, KeepBoundExports.cpp).
#include "EmulatedProcessor.h"
#include "VXMIDIManager.h"
#include "model/VXAppModel.h"
#include "ports/JuceScheduler.h"
#include "ports/LoopbackMidiPorts.h"
#include "support/QtTestHelpers.h"
#include "usb_tools/VXDeviceManager.h"
#include "usb_tools/device_manager.h"

#include <memory>

namespace vxtest {

struct AppRig {
    std::shared_ptr<LoopbackMidiPorts> ports = std::make_shared<LoopbackMidiPorts>();

    // Scan ticks of `scanIntervalMs` (the app's own second when 0).
    explicit AppRig(int scanIntervalMs = 40)
    {
        VXMIDIManager::installForTesting(ports, scheduler());
        VXAppModel::reset();
        VXAppModel::create();
        DeviceManager::instance();
        if (scanIntervalMs > 0)
            VXDeviceManager::instance().setScanInterval(scanIntervalMs);
    }
    ~AppRig()
    {
        VXAppModel::reset();
        drainPosted();
        VXMIDIManager::installForTesting(nullptr, nullptr);
    }
    AppRig(const AppRig&) = delete;
    AppRig& operator=(const AppRig&) = delete;

    static std::shared_ptr<Scheduler> scheduler()
    {
        static std::shared_ptr<Scheduler> s = std::make_shared<JuceScheduler>();
        return s;
    }
    static std::shared_ptr<VXDevice> device() { return VXDeviceManager::instance().getCurrentDevice(); }
};

} // namespace vxtest
