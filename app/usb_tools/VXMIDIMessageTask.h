// The record of one message the app sent to the processor.
#pragma once

#include "usb_tools/VXMIDIMessage.h"

#include <QString>

#include <cstdint>

enum class VXMIDIMessageState { init };

// "VXMIDIMessageState." followed by the state's name.
QString toString(VXMIDIMessageState state);

// Message kinds on the wire.
inline constexpr int kVXMessageKindRequest = 17;
inline constexpr int kVXMessageKindWrite = 18;

class VXMIDIMessageTask {
public:
    VXMIDIMessageTask(uint32_t address, VXPayloadMap payload, int kind);

    int id = -1; // the library's sequence number once sent
    uint32_t address = 0;
    VXPayloadMap payload;
    VXMIDIMessageState state = VXMIDIMessageState::init;
    int kind = 0;
};
