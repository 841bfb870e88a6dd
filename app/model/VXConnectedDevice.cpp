/*
 * Keeps the model and firmware text and passes both to the free rules on each call. No answer is
 * cached, so a rule follows a setter at once. The setters store first and then signal, and stay
 * silent when the value is the same, so a listener of changed() already reads the new answers.
 */
#include "model/VXConnectedDevice.h"

#include "model/VXCompatible.h"
#include "res/vx_functions.h"

VXConnectedDevice::VXConnectedDevice(QObject* parent) : QObject(parent) {}

void VXConnectedDevice::setModel(VXDeviceModel model)
{
    if (model == _model)
        return;
    _model = model;
    Q_EMIT changed();
}

void VXConnectedDevice::setFirmwareVersion(const QString& version)
{
    if (version == _firmware)
        return;
    _firmware = version;
    Q_EMIT changed();
}

QString VXConnectedDevice::algPath() const { return getAlgPath(_model, _firmware); }
bool VXConnectedDevice::isRenameToneCatch() const { return currentFWIsRenameToneCatch(_model, _firmware); }
// The leading :: reaches the free function; the plain name would find this member, which takes no
// arguments.
bool VXConnectedDevice::isAfterTime1() const { return ::isAfterTime1(_model, _firmware); }
bool VXConnectedDevice::isQX510AndAfterTime1OrNotQx510() const
{
    return ::isQX510AndAfterTime1OrNotQx510(_model, _firmware);
}
bool VXConnectedDevice::firmwareNewerThan(const QString& reference) const
{
    QString version = _firmware;
    version.remove(QLatin1Char('V'));
    version.remove(QLatin1Char('B'));
    return compareVersion(version, reference) == 1;
}

bool VXConnectedDevice::isOlderQX720Firmware() const
{
    // "V1.0.3" itself still counts as older.
    return _model == VXDeviceModel::qx720 && !firmwareNewerThan(QStringLiteral("1.0.3"));
}

bool VXConnectedDevice::canUseToneCatch() const { return ::canUseToneCatch(_model, _firmware); }
bool VXConnectedDevice::canUseCommunityAlg() const { return ::canUseCommunityAlg(_model, _firmware); }
