// Which features the connected processor has, by model and firmware version. Each rule takes the
// model and version; the connected processor (VXConnectedDevice) answers them for its own. None
// keeps state.
#pragma once

#include "model/VXDeviceModel.h"

#include <QString>

inline constexpr const char* kAlgDataPath106 = "assets/data/v1.0.6_alg_data.json";
inline constexpr const char* kAlgDataPath107 = "assets/data/v1.0.7_alg_data.json";

// The effect catalogue asset for this model and firmware.
QString getAlgPath(VXDeviceModel model, const QString& firmwareVersion);

// True when the chosen catalogue is version 1.0.7 (30 capture slots named "Dodod Evuda" n).
bool currentFWIsRenameToneCatch(VXDeviceModel model, const QString& firmwareVersion);

// The firmware has passed its model's first feature milestone.
bool isAfterTime1(VXDeviceModel model, const QString& firmwareVersion);

// isAfterTime1 on the QX-510, true on every other model.
bool isQX510AndAfterTime1OrNotQx510(VXDeviceModel model, const QString& firmwareVersion);

// Captures are available.
bool canUseToneCatch(VXDeviceModel model, const QString& firmwareVersion);

// The community effect models are available.
bool canUseCommunityAlg(VXDeviceModel model, const QString& firmwareVersion);
