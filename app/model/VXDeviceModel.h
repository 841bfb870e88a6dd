// The three processor models the editor knows, told apart by the MIDI port name the device was
// found by, and the patch numbering that depends on the model.
#pragma once

#include <QString>

enum class VXDeviceModel {
    none,  // no processor, or a name that is none of the three
    qx720, // ports "Oriska II Marun"
    qx640, // ports "Oriska II MIDI"
    qx510, // ports "Oriska II Kelvo"
};

inline constexpr const char* kPortNameQX720 = "Oriska II Marun";
inline constexpr const char* kPortNameQX510 = "Oriska II Kelvo";
inline constexpr const char* kPortNameQX640 = "Oriska II MIDI";

// The port name must equal one of the three (the name a device keeps is the search text that
// found it).
VXDeviceModel vxModelFromPortName(const QString& portName);

// Patches per bank: 5 on the QX-720, 4 on the QX-640, 3 on the QX-510. A device of no known model
// is numbered like a QX-720.
int vxPresetsPerBank(VXDeviceModel model);
// Position of patch `index` in its bank, from 1 (also for negative indices).
int vxPresetPositionInBank(VXDeviceModel model, int index);
// Bank number of patch `index`: banks count from 0 on the QX-510 and from 1 on the others.
int vxPresetBank(VXDeviceModel model, int index);
// "A", the bank as two digits, "-", the position: patch 299 on a QX-720 is "A60-5".
QString vxPresetBankName(VXDeviceModel model, int index);
