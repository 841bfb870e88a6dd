/*
 * Pure functions that map an exact port name to a model and number a zero-based patch index by
 * that model's bank size, so bank, position and label stay in step.
 */
#include "model/VXDeviceModel.h"

VXDeviceModel vxModelFromPortName(const QString& portName)
{
    if (portName == QLatin1String(kPortNameQX720))
        return VXDeviceModel::qx720;
    if (portName == QLatin1String(kPortNameQX640))
        return VXDeviceModel::qx640;
    if (portName == QLatin1String(kPortNameQX510))
        return VXDeviceModel::qx510;
    return VXDeviceModel::none;
}

int vxPresetsPerBank(VXDeviceModel model)
{
    switch (model) {
    case VXDeviceModel::qx510:
        return 3;
    case VXDeviceModel::qx640:
        return 4;
    case VXDeviceModel::qx720:
    case VXDeviceModel::none:
        break;
    }
    return 5;
}

int vxPresetPositionInBank(VXDeviceModel model, int index)
{
    const int n = vxPresetsPerBank(model);
    // C++ remainders keep the sign, so n is added before the second remainder: index -1 with n = 5
    // gives -1, 4, position 5.
    return ((index % n) + n) % n + 1;
}

int vxPresetBank(VXDeviceModel model, int index)
{
    const int bank = index / vxPresetsPerBank(model); // truncates toward zero
    // Index 7 on a QX-510: 7 / 3 is bank 2, position 2, labelled "A02-2".
    return model == VXDeviceModel::qx510 ? bank : bank + 1;
}

QString vxPresetBankName(VXDeviceModel model, int index)
{
    return QStringLiteral("A%1-%2")
        .arg(vxPresetBank(model, index), 2, 10, QLatin1Char('0'))
        .arg(vxPresetPositionInBank(model, index));
}
