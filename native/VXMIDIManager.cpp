#include "VXMIDIManager.h"

#include "VFileLog.h"
#include "VXMessageThread.h"
#include "ports/JuceMidiPorts.h"
#include "ports/JuceScheduler.h"

#include <algorithm>
#include <atomic>
#include <iterator>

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
    std::map<uintptr_t, std::shared_ptr<VXMIDIDevice>> devices;
    {
        std::lock_guard<std::mutex> g(_lock);
        devices.swap(_devices);
    }
    while (!devices.empty())
        devices.erase(std::prev(devices.end())); // newest first
}

namespace {
// Handles count up for the whole process, across managers, and never start again.
std::atomic<uintptr_t> gNextHandle { 1 };
}

void* VXMIDIManager::connectDevice(const std::string& inputIdentifier, const std::string& outputIdentifier,
    const std::string& productId)
{
    auto device = std::make_shared<VXMIDIDevice>(*_ports, *_scheduler);
    if (!device->open(inputIdentifier, outputIdentifier, productId)) {
        VFileLog::log("connectDevice: a port did not open");
        return nullptr;
    }
    const uintptr_t handle = gNextHandle++;
    device->setHandle(reinterpret_cast<void*>(handle));
    std::lock_guard<std::mutex> g(_lock);
    _devices.emplace(handle, std::move(device));
    return reinterpret_cast<void*>(handle);
}

std::shared_ptr<VXMIDIDevice> VXMIDIManager::find(const void* handle) const
{
    if (handle == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> g(_lock);
    auto it = _devices.find(reinterpret_cast<uintptr_t>(handle));
    return it == _devices.end() ? nullptr : it->second;
}

void VXMIDIManager::postProcess(const void* handle, int32_t phase, int32_t done, int32_t total, int32_t source)
{
    std::shared_ptr<Scheduler> scheduler;
    {
        std::lock_guard<std::mutex> g(gManagerLock);
        if (gInstance == nullptr)
            return;
        scheduler = gInstance->_scheduler;
    }
    scheduler->callAsync([handle, phase, done, total, source] {
        // Kept across the report: a device being removed meanwhile stays alive until it is done.
        std::shared_ptr<VXMIDIDevice> held;
        {
            std::lock_guard<std::mutex> g(gManagerLock);
            if (gInstance == nullptr)
                return;
            held = gInstance->find(handle);
        }
        if (held)
            held->reportProcess(phase, done, total, source);
    });
}

void VXMIDIManager::removeDevice(const void* handle)
{
    std::shared_ptr<VXMIDIDevice> gone;
    {
        std::lock_guard<std::mutex> g(_lock);
        auto it = _devices.find(reinterpret_cast<uintptr_t>(handle));
        if (it == _devices.end())
            return;
        gone = std::move(it->second);
        _devices.erase(it);
    }
    gone->stopDevice();
}
