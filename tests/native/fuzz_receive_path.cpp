// Arbitrary MIDI input through the device's receive path: the first byte picks the device's
// setting (product, compression, mode), the rest is cut into messages at every F7.
#include "VXMIDIDevice.h"
#include "ports/LoopbackMidiPorts.h"
#include "ports/VirtualClock.h"

#include <cstdio>
#include <cstdlib>

namespace {
struct World
{
    LoopbackMidiPorts ports;
    VirtualClock clock;
    LoopbackMidiPorts::Peer& peer = ports.addPair("Oriska II Marun");
};
World& world()
{
    static World* w = new World; // lives for the whole run
    return *w;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    World& w = world();
    VXMIDIDevice device(w.ports, w.clock);
    const uint8_t setting = data[0];
    if (!device.open(w.peer.inputIdentifier(), w.peer.outputIdentifier(), (setting & 1) ? "12" : "97"))
        std::abort();
    device.setCompress((setting & 2) == 0);
    device.setMode((setting >> 2) % 3);
    size_t passedUp = 0;
    device.setFunctions(
        [&passedUp](VXMIDIDevice*, int32_t, std::vector<uint8_t> bytes, int32_t) {
            passedUp += bytes.size();
        },
        nullptr, nullptr);
    size_t start = 1;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0xF7 || i + 1 == size) {
            device.handleIncomingMidiMessage(device.inputIdentifier(), data + start, i + 1 - start);
            start = i + 1;
        }
    }
    static volatile size_t sink;
    sink = passedUp;
    return 0;
}
