// The real library and the real app link in one process: the library's device code on loopback
// ports and its own JUCE message thread, the app's device manager binding the library's exports by
// name, and a journal in place of the model. Emulated processors attach to the loopback ports.
#pragma once

#include "EmulatedProcessor.h"
#include "VXMIDIManager.h"
#include "ports/JuceScheduler.h"
#include "ports/LoopbackMidiPorts.h"
#include "support/DeviceLinkJournal.h"
#include "support/QtTestHelpers.h"
#include "usb_tools/VXDeviceManager.h"
#include "usb_tools/device_manager.h"

#include <memory>

struct LinkRig {
    std::shared_ptr<LoopbackMidiPorts> ports = std::make_shared<LoopbackMidiPorts>();
    std::unique_ptr<DeviceLinkJournal> journal = std::make_unique<DeviceLinkJournal>();
    // The sink the journal replaces (the app model's dispatcher, when a test built it); put back
    // when the rig goes, so the next test finds the link as it was.
    VXDeviceMessageSink* replacedSink = VXDeviceManager::messageSink();

    // Scan ticks shortened so the tests run quickly; one test keeps the real second.
    explicit LinkRig(int scanIntervalMs = 40)
    {
        VXMIDIManager::installForTesting(ports, scheduler());
        VXDeviceManager::resetSharedInstance();
        GlobalEventBus::resetSharedInstance();
        DeviceManager::instance();
        journal->listen();
        VXDeviceManager::setMessageSink(journal.get());
        manager().setScanInterval(scanIntervalMs);
    }
    ~LinkRig()
    {
        VXDeviceManager::resetSharedInstance();
        VXDeviceManager::setMessageSink(replacedSink);
        vxtest::drainPosted();
        VXMIDIManager::installForTesting(nullptr, nullptr);
    }

    static std::shared_ptr<Scheduler> scheduler()
    {
        static std::shared_ptr<Scheduler> s = std::make_shared<JuceScheduler>();
        return s;
    }
    static VXDeviceManager& manager() { return VXDeviceManager::instance(); }
    static std::shared_ptr<VXDevice> device() { return manager().getCurrentDevice(); }

    // Starts scanning and waits for the connection to be announced.
    bool connect(size_t connectings = 1, int timeoutMs = 10000)
    {
        manager().startScanTimer();
        return vxtest::spinUntil(
            [&] { return journal->count(ConnectionStatus::connecting) >= connectings && device() != nullptr; },
            timeoutMs);
    }
    bool waitForNotice(int64_t address, int timeoutMs = 10000)
    {
        return vxtest::spinUntil([&] { return journal->hasNotice(address); }, timeoutMs);
    }
    // Another processor may already be connected by the time this returns.
    bool waitForDisconnect(size_t count = 1, int timeoutMs = 10000)
    {
        return vxtest::spinUntil([&] { return journal->count(ConnectionStatus::notConnected) >= count; }, timeoutMs);
    }
};
