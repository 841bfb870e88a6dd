#include "model/VXConnectedDevice.h"

namespace {
std::function<VXDeviceModel()>& modelProvider()
{
    static std::function<VXDeviceModel()> provider;
    return provider;
}

std::function<QString()>& versionProvider()
{
    static std::function<QString()> provider;
    return provider;
}
} // namespace

VXDeviceModel VXConnectedDevice::model()
{
    const auto& p = modelProvider();
    return p ? p() : VXDeviceModel::none;
}

QString VXConnectedDevice::firmwareVersion()
{
    const auto& p = versionProvider();
    return p ? p() : QStringLiteral("1.0.0");
}

void VXConnectedDevice::setModelProvider(std::function<VXDeviceModel()> provider)
{
    modelProvider() = std::move(provider);
}

void VXConnectedDevice::setFirmwareVersionProvider(std::function<QString()> provider)
{
    versionProvider() = std::move(provider);
}

void VXConnectedDevice::reset()
{
    modelProvider() = nullptr;
    versionProvider() = nullptr;
}
