#pragma once
#include "VXMIDIDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

// The process-wide owner of connected devices, and of the MIDI ports and scheduler they use.
//
// The app holds devices by opaque handles: numbers from a process-wide counter, never an
// address and never handed out twice, so the handle of a device that is gone can never name a
// later one (the next processor usually gets the old one's address). Every export looks its
// handle up here; find() keeps the device alive while the caller uses it, also when another
// thread removes it meanwhile.
class VXMIDIManager
{
public:
    // Created on first use with the system's ports and the JUCE message thread.
    static VXMIDIManager& manager();
    // Tests swap in their own ports and scheduler; every device of the old ones is destroyed.
    // Passing nullptrs returns to the production ones on next use.
    static void installForTesting(std::shared_ptr<MidiPorts> ports, std::shared_ptr<Scheduler> scheduler);

    ~VXMIDIManager();

    // Opens the pair and registers the device; its handle, or nullptr when either port did not
    // open (the half opened device is freed at once, so nothing leaks and the next scan retries).
    void* connectDevice(const std::string& inputIdentifier, const std::string& outputIdentifier,
        const std::string& productId);
    // The device a handle names, or null for a handle that names no device held now.
    std::shared_ptr<VXMIDIDevice> find(const void* handle) const;
    // The same without keeping it alive (tests and diagnostics on the calling thread).
    VXMIDIDevice* device(const void* handle) const { return find(handle).get(); }
    // Stops a registered device and releases it; ignores anything else.
    void removeDevice(const void* handle);

    // From any thread: reports progress through the progress function of the device `handle`
    // names, on the scheduler's thread, if it is still held when the report runs there. Nothing
    // when no manager exists (none was made, or the library is closing).
    static void postProcess(const void* handle, int32_t phase, int32_t done, int32_t total, int32_t source);

    MidiPorts& ports() { return *_ports; }
    Scheduler& scheduler() { return *_scheduler; }

private:
    VXMIDIManager(std::shared_ptr<MidiPorts> ports, std::shared_ptr<Scheduler> scheduler);
    void destroyAll();

    std::shared_ptr<MidiPorts> _ports;
    std::shared_ptr<Scheduler> _scheduler;
    mutable std::mutex _lock;
    std::map<uintptr_t, std::shared_ptr<VXMIDIDevice>> _devices; // by handle, oldest first
};
