// Where the device link hands what the processor says before any screen hears of it: the model
// (the current patch, the patch list, the global settings) installs itself here.
#pragma once

#include "model/VXByteList.h"

#include <cstdint>

class VXDeviceMessageSink {
public:
    virtual ~VXDeviceMessageSink() = default;

    // One received message. Runs on the UI thread before the notice of the same address is fired,
    // so every notice handler sees the model already updated. The bytes are the ones the notice
    // carries; the sink reads them and never changes them.
    virtual void analysisData(uint32_t address, const VXByteList& data) = 0;

    // The processor went away: the current patch index goes back to 0 and there is no current
    // patch. Runs before the "not connected" event is delivered.
    virtual void resetCurrentPatch() = 0;
};
