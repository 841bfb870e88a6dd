// MIDI files as a host may hand them over: read, then played through the clock at one tick per
// sample over a few loops, with a velocity change on the way.
#include "drum/JuceMidiFilePlayer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    juce::MemoryInputStream in(data, size, false);
    auto groove = readGroove(in);
    if (!groove)
        return 0;
    if (groove->ticksPerQuarterNote <= 0 || groove->lengthInTicks < 0)
        std::abort();
    JuceMidiFilePlayer player({ [](const uint8_t*, int) {}, [] {}, [] {}, [] {} });
    player.setBpm(1e9);
    player.setGroove(std::move(*groove));
    player.setLoop(true);
    player.prepare(44100.0);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block) {
        midi.clear();
        player.renderBlock(512, midi);
        for (const auto m : midi)
            if (m.samplePosition < 0 || m.samplePosition >= 512)
                std::abort();
        if (block == 3)
            player.setVelocity(37);
    }
    return 0;
}
