/*
 * Gives a message state its text form and builds a task record, moving the payload into it.
 */
#include "usb_tools/VXMIDIMessageTask.h"

QString toString(VXMIDIMessageState state)
{
    switch (state) {
    case VXMIDIMessageState::init:
        break;
    }
    return QStringLiteral("VXMIDIMessageState.init");
}

VXMIDIMessageTask::VXMIDIMessageTask(uint32_t address_, VXPayloadMap payload_, int kind_)
    : address(address_), payload(std::move(payload_)), kind(kind_)
{
}
