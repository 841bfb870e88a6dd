#pragma once
#include "VXMIDIDevice.h"

#include <memory>
#include <mutex>
#include <vector>

// The process-wide owner of connected devices, and of the MIDI ports and scheduler they use.
class VXMIDIManager
{
public:
    // Created on first use with the system's ports and the JUCE message thread.
    static VXMIDIManager& manager();
    // Tests swap in their own ports and scheduler; every device of the old ones is destroyed.
    // Passing nullptrs returns to the production ones on next use.
    static void installForTesting(std::shared_ptr<MidiPorts> ports, std::shared_ptr<Scheduler> scheduler);

    ~VXMIDIManager();

    // Opens the pair and registers the device; nullptr when either port did not open (the half
    // opened device is freed at once, so nothing leaks and the next scan simply retries).
    VXMIDIDevice* connectDevice(const std::string& inputIdentifier, const std::string& outputIdentifier,
        const std::string& productId);
    // True while `device` is one of ours. Handles are compared, never dereferenced.
    bool holds(const void* device) const;
    // Stops and destroys a registered device; ignores anything else.
    void removeDevice(VXMIDIDevice* device);

    // From any thread: reports progress through the device's progress function on the
    // scheduler's thread, if the device is still held when the report runs there. Nothing when
    // no manager exists (none was made, or the library is closing).
    static void postProcess(const void* device, int32_t phase, int32_t done, int32_t total, int32_t source);

    MidiPorts& ports() { return *_ports; }
    Scheduler& scheduler() { return *_scheduler; }

private:
    VXMIDIManager(std::shared_ptr<MidiPorts> ports, std::shared_ptr<Scheduler> scheduler);
    void destroyAll();

    std::shared_ptr<MidiPorts> _ports;
    std::shared_ptr<Scheduler> _scheduler;
    mutable std::mutex _lock;
    std::vector<std::unique_ptr<VXMIDIDevice>> _devices;
};
