/*
 * Lists devices on request and gives the caller ownership of each port it opens, or null when
 * opening fails.
 */
#pragma once
#include "MidiPorts.h"

// The system's MIDI ports (ALSA) through JUCE.
class JuceMidiPorts : public MidiPorts
{
public:
    std::vector<MidiPortInfo> inputs() override;
    std::vector<MidiPortInfo> outputs() override;
    std::unique_ptr<MidiInputPort> openInput(const std::string& identifier, MidiInputHandler handler) override;
    std::unique_ptr<MidiOutputPort> openOutput(const std::string& identifier) override;
};
