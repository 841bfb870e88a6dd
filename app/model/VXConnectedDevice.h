// What the feature rules and tables need to know about the connected processor, without reaching
// into the device link or the global settings record themselves. The device manager installs the
// model provider (the current device's port name), the global settings record the firmware-version
// provider (the text of the processor's answer to 0x3000005).
#pragma once

#include "model/VXDeviceModel.h"

#include <QString>

#include <functional>

class VXConnectedDevice {
public:
    // The model of the current device; VXDeviceModel::none without a provider or a device.
    static VXDeviceModel model();
    // The firmware version text; "1.0.0" until the processor has answered.
    static QString firmwareVersion();

    static void setModelProvider(std::function<VXDeviceModel()> provider);
    static void setFirmwareVersionProvider(std::function<QString()> provider);
    // Back to no providers (tests).
    static void reset();
};
