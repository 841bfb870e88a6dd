#include "VXMIDIManager.h"

#include "VFileLog.h"
#include "VXMessageThread.h"
#include "ports/JuceMidiPorts.h"
#include "ports/JuceScheduler.h"

#include <algorithm>

namespace {
std::mutex gManagerLock;
// A plain pointer, never a static object: the manager must not be destroyed by the process's
// static destructors, which may run before the message thread's teardown deletes it there.
VXMIDIManager* gInstance = nullptr;

std::unique_ptr<VXMIDIManager> takeInstance()
{
    std::unique_ptr<VXMIDIManager> out(gInstance);
    gInstance = nullptr;
    return out;
}

// Devices and their timers go on the message thread before it ends, whichever scheduler they
// use; the step does nothing when the message thread never ran.
void registerShutdownOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        vxmessagethread::addShutdownStep([] {
            std::unique_ptr<VXMIDIManager> gone;
            {
                std::lock_guard<std::mutex> g(gManagerLock);
                gone = takeInstance();
            }
        });
    });
}
} // namespace

VXMIDIManager& VXMIDIManager::manager()
{
    std::lock_guard<std::mutex> g(gManagerLock);
    if (gInstance == nullptr) {
        auto scheduler = std::make_shared<JuceScheduler>();
        gInstance = new VXMIDIManager(std::make_shared<JuceMidiPorts>(), scheduler);
        registerShutdownOnce();
    }
    return *gInstance;
}

void VXMIDIManager::installForTesting(std::shared_ptr<MidiPorts> ports, std::shared_ptr<Scheduler> scheduler)
{
    std::unique_ptr<VXMIDIManager> old;
    {
        std::lock_guard<std::mutex> g(gManagerLock);
        old = takeInstance();
        if (ports && scheduler)
            gInstance = new VXMIDIManager(std::move(ports), std::move(scheduler));
    }
    registerShutdownOnce();
}

VXMIDIManager::VXMIDIManager(std::shared_ptr<MidiPorts> ports, std::shared_ptr<Scheduler> scheduler)
    : _ports(std::move(ports)), _scheduler(std::move(scheduler))
{
}

VXMIDIManager::~VXMIDIManager()
{
    destroyAll();
}

void VXMIDIManager::destroyAll()
{
    std::vector<std::unique_ptr<VXMIDIDevice>> devices;
    {
        std::lock_guard<std::mutex> g(_lock);
        devices.swap(_devices);
    }
    while (!devices.empty())
        devices.pop_back(); // newest first
}

VXMIDIDevice* VXMIDIManager::connectDevice(const std::string& inputIdentifier, const std::string& outputIdentifier,
    const std::string& productId)
{
    auto device = std::make_unique<VXMIDIDevice>(*_ports, *_scheduler);
    if (!device->open(inputIdentifier, outputIdentifier, productId)) {
        VFileLog::log("connectDevice: a port did not open");
        return nullptr;
    }
    std::lock_guard<std::mutex> g(_lock);
    _devices.push_back(std::move(device));
    return _devices.back().get();
}

bool VXMIDIManager::holds(const void* device) const
{
    if (device == nullptr)
        return false;
    std::lock_guard<std::mutex> g(_lock);
    return std::any_of(_devices.begin(), _devices.end(), [&](const auto& d) { return d.get() == device; });
}

void VXMIDIManager::postProcess(const void* device, int32_t phase, int32_t done, int32_t total, int32_t source)
{
    std::shared_ptr<Scheduler> scheduler;
    {
        std::lock_guard<std::mutex> g(gManagerLock);
        if (gInstance == nullptr)
            return;
        scheduler = gInstance->_scheduler;
    }
    scheduler->callAsync([device, phase, done, total, source] {
        // Held across the report: a device being removed stays alive until it is done.
        std::lock_guard<std::mutex> g(gManagerLock);
        if (gInstance == nullptr)
            return;
        std::lock_guard<std::mutex> d(gInstance->_lock);
        for (const auto& held : gInstance->_devices)
            if (held.get() == device)
                held->reportProcess(phase, done, total, source);
    });
}

void VXMIDIManager::removeDevice(VXMIDIDevice* device)
{
    std::unique_ptr<VXMIDIDevice> gone;
    {
        std::lock_guard<std::mutex> g(_lock);
        auto it = std::find_if(_devices.begin(), _devices.end(), [&](const auto& d) { return d.get() == device; });
        if (it == _devices.end())
            return;
        gone = std::move(*it);
        _devices.erase(it);
    }
    gone->stopDevice();
}
