#pragma once
// The library's device code on loopback ports and a virtual clock, with the runtime stand-in
// installed: what a native test needs to drive the C interface against an emulated processor.
//
// With VX_TEST_MESSAGE_THREAD=own in the environment the clock's ticks run on a real second
// thread, concurrently with the test's calls, as the message thread runs them in production;
// the same tests then also check the lock order. Either way a rig fails its test when the
// library entered its scheduler while holding a device lock.
#include "EmulatedProcessor.h"
#include "RuntimeRecorder.h"
#include "VXLibTools.h"
#include "VXMIDIManager.h"
#include "ports/LoopbackMidiPorts.h"
#include "ports/LockOrder.h"
#include "ports/VirtualClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <memory>
#include <string>
#include <vector>

struct DeviceRig
{
    std::shared_ptr<LoopbackMidiPorts> ports = std::make_shared<LoopbackMidiPorts>();
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>(messageThread());
    const long lockOrderFaults = vxlockorder::violations();

    static VirtualClock::MessageThread messageThread()
    {
        const char* v = std::getenv("VX_TEST_MESSAGE_THREAD");
        return v != nullptr && std::strcmp(v, "own") == 0 ? VirtualClock::MessageThread::Own
                                                           : VirtualClock::MessageThread::Caller;
    }

    DeviceRig()
    {
        VXMIDIManager::installForTesting(ports, clock);
        runtime_recorder::setPostsFail(false);
        runtime_recorder::install();
        runtime_recorder::take();
    }
    ~DeviceRig()
    {
        VXMIDIManager::installForTesting(nullptr, nullptr);
        runtime_recorder::setPostsFail(false);
        runtime_recorder::take();
        if (vxlockorder::violations() != lockOrderFaults)
            ADD_FAILURE() << "the library entered its scheduler while holding a device lock "
                          << vxlockorder::violations() - lockOrderFaults << " times";
    }

    static std::vector<int32_t> scan(bool inputs, const char* filter)
    {
        static std::vector<int32_t> got;
        got.assign(1, -99); // tells "callback not called" apart from "no match"
        auto cb = [](const int32_t* indices, int32_t count) {
            got.clear();
            for (int32_t i = 0; i < count; ++i)
                got.push_back(indices[i]);
        };
        if (inputs)
            scanInDevice(filter, cb);
        else
            scanOutDevice(filter, cb);
        return got;
    }

    static void onReceive(void*, uint32_t, const uint8_t*, uint32_t, int32_t) {}
    static void onState(void*, int32_t) {}
    static void onSent(void*, int32_t, int32_t, int32_t) {}
    static void onProcess(void*, int32_t, int32_t, int32_t, int32_t) {}

    // Scans for `name` as the app does and connects the last match of each kind.
    void* connect(const std::string& name = "Oriska II Marun", const char* productId = "97", int64_t port = 77)
    {
        auto in = scan(true, name.c_str());
        auto out = scan(false, name.c_str());
        if (in.empty() || out.empty())
            return nullptr;
        void* d = connectDevice(in.back(), out.back(), productId, &onReceive, &onState, &onSent);
        if (d != nullptr)
            registerSendPort(d, port);
        return d;
    }

    static VXMIDIDevice* device(void* handle) { return VXMIDIManager::manager().device(handle); }

    // Advances the virtual clock one millisecond at a time.
    void run(int ms)
    {
        for (int i = 0; i < ms; ++i)
            clock->advance(1);
    }
    // Lets the ports' input thread hand over everything the emulator sent.
    void settle() { ports->flush(); }
};
