// Loads the shared library as the app does (exports bound by name), starts its message thread
// with the system's own MIDI ports, and exits. Under the sanitizers the exit must be clean.
#include <gtest/gtest.h>

#include <cstdint>
#include <dlfcn.h>

namespace {

using ScanCallback = void (*)(const int32_t*, int32_t);
using Scan = void (*)(const char*, ScanCallback);
using Connect = void* (*)(int32_t, int32_t, const char*, void*, void*, void*);
using Send = int32_t (*)(void*, int32_t, const uint8_t*, int32_t, int32_t);

int gCalls = 0;

TEST(Library, StartsWithTheSystemPortsAndExitsClean)
{
    auto scanIn = reinterpret_cast<Scan>(dlsym(RTLD_DEFAULT, "scanInDevice"));
    auto scanOut = reinterpret_cast<Scan>(dlsym(RTLD_DEFAULT, "scanOutDevice"));
    auto connect = reinterpret_cast<Connect>(dlsym(RTLD_DEFAULT, "connectDevice"));
    auto send = reinterpret_cast<Send>(dlsym(RTLD_DEFAULT, "sendMidiMessage"));
    ASSERT_NE(scanIn, nullptr);
    ASSERT_NE(scanOut, nullptr);
    ASSERT_NE(connect, nullptr);
    ASSERT_NE(send, nullptr);
    // Nothing of ours but the C interface is visible.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "_ZN13VXMIDIManager7managerEv"), nullptr);
    scanIn("Oriska II Marun", [](const int32_t*, int32_t) { ++gCalls; });
    scanOut("Oriska II Marun", [](const int32_t*, int32_t) { ++gCalls; });
    EXPECT_EQ(gCalls, 2);
    // A port that does not exist gives no device.
    EXPECT_EQ(connect(1000, 1000, "97", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(send(nullptr, 0x90000, nullptr, 0, 17), -1);
}

} // namespace
