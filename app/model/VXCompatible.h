// Which features the connected processor has, by model and firmware version. Each rule has a form
// that takes the model and version explicitly and one that reads the connected processor
// (VXConnectedDevice) at the moment it is called; none keeps state.
#pragma once

#include "model/VXDeviceModel.h"

#include <QString>

inline constexpr const char* kAlgDataPath106 = "assets/data/v1.0.6_alg_data.json";
inline constexpr const char* kAlgDataPath107 = "assets/data/v1.0.7_alg_data.json";

// The effect catalogue asset for this model and firmware.
QString getAlgPath(VXDeviceModel model, const QString& firmwareVersion);
QString getAlgPath();

// True when the chosen catalogue is version 1.0.7 (30 capture slots named "Dodod Evuda" n).
bool currentFWIsRenameToneCatch(VXDeviceModel model, const QString& firmwareVersion);
bool currentFWIsRenameToneCatch();

// The firmware has passed its model's first feature milestone.
bool isAfterTime1(VXDeviceModel model, const QString& firmwareVersion);
bool isAfterTime1();

// isAfterTime1 on the QX-510, true on every other model.
bool isQX510AndAfterTime1OrNotQx510(VXDeviceModel model, const QString& firmwareVersion);
bool isQX510AndAfterTime1OrNotQx510();

// Captures are available.
bool canUseToneCatch(VXDeviceModel model, const QString& firmwareVersion);
bool canUseToneCatch();

// The community effect models are available.
bool canUseCommunityAlg(VXDeviceModel model, const QString& firmwareVersion);
bool canUseCommunityAlg();
