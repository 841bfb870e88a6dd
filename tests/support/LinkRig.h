// The real library and the real app link in one process: the library's device code on loopback
// ports and its own JUCE message thread, the app's device manager binding the library's exports by
// name, and either a journal in place of the model or a fresh app model. Emulated processors
// attach to the loopback ports.
#pragma once

#include "EmulatedProcessor.h"
#include "VXMIDIManager.h"
#include "ports/JuceScheduler.h"
#include "ports/LoopbackMidiPorts.h"
#include "support/DeviceLinkJournal.h"
#include "support/QtTestHelpers.h"
#include "model/VXAppModel.h"
#include "usb_tools/VXDeviceManager.h"
#include "usb_tools/device_manager.h"

#include <memory>

struct LinkRig {
    // What the device link hands received messages to: the journal alone (the link on its own,
    // no model), or a fresh composition root's reply router (the whole app model behind the link;
    // the journal still listens on the root's bus).
    enum class Sink { journal, model };

    std::shared_ptr<LoopbackMidiPorts> ports = std::make_shared<LoopbackMidiPorts>();
    std::unique_ptr<DeviceLinkJournal> journal = std::make_unique<DeviceLinkJournal>();
    std::unique_ptr<VXAppModel> root;
    std::unique_ptr<EventBus> ownBus;
    std::unique_ptr<VXDeviceManager> ownLink;

    // Scan ticks shortened so the tests run quickly; one test keeps the real second.
    explicit LinkRig(int scanIntervalMs = 40, Sink sink = Sink::journal)
    {
        current() = this;
        VXMIDIManager::installForTesting(ports, scheduler());
        DeviceManager::instance();
        if (sink == Sink::model) {
            root = std::make_unique<VXAppModel>();
        } else {
            ownBus = std::make_unique<EventBus>();
            ownLink = std::make_unique<VXDeviceManager>(*ownBus, *journal);
        }
        journal->listen(bus());
        manager().setScanInterval(scanIntervalMs);
    }
    ~LinkRig()
    {
        if (current() == this)
            current() = nullptr;
        ownLink.reset();
        root.reset();
        ownBus.reset();
        vxtest::drainPosted();
        VXMIDIManager::installForTesting(nullptr, nullptr);
    }

    static std::shared_ptr<Scheduler> scheduler()
    {
        static std::shared_ptr<Scheduler> s = std::make_shared<JuceScheduler>();
        return s;
    }
    // The rig that lives now.
    static LinkRig*& current()
    {
        static LinkRig* rig = nullptr;
        return rig;
    }
    EventBus& bus() { return root ? root->eventBus() : *ownBus; }
    static VXDeviceManager& manager() { return current()->root ? current()->root->deviceLink() : *current()->ownLink; }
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
