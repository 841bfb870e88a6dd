#include "VXMIDIManager.h"

#include "VFileLog.h"
#include "VXMessageThread.h"
#include "ports/JuceMidiPorts.h"
#include "ports/JuceScheduler.h"

#include <algorithm>

namespace {
std::mutex gManagerLock;
std::unique_ptr<VXMIDIManager>& instanceSlot()
{
    static std::unique_ptr<VXMIDIManager> slot;
    return slot;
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
                gone = std::move(instanceSlot());
            }
        });
    });
}
} // namespace

VXMIDIManager& VXMIDIManager::manager()
{
    std::lock_guard<std::mutex> g(gManagerLock);
    auto& slot = instanceSlot();
    if (!slot) {
        auto scheduler = std::make_shared<JuceScheduler>();
        slot.reset(new VXMIDIManager(std::make_shared<JuceMidiPorts>(), scheduler));
        registerShutdownOnce();
    }
    return *slot;
}

void VXMIDIManager::installForTesting(std::shared_ptr<MidiPorts> ports, std::shared_ptr<Scheduler> scheduler)
{
    std::unique_ptr<VXMIDIManager> old;
    {
        std::lock_guard<std::mutex> g(gManagerLock);
        old = std::move(instanceSlot());
        if (ports && scheduler)
            instanceSlot().reset(new VXMIDIManager(std::move(ports), std::move(scheduler)));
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
