// What the update tests share: a composition root whose outbox goes nowhere, a private preference
// file, the stand-in server with the update and file bases pointed at it, and a connected model
// and firmware text set by hand.
#pragma once

#include "support/FirmwareBuilder.h"
#include "support/QtTestHelpers.h"
#include "support/StandInHttpServer.h"

#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXConnectedDevice.h"
#include "model/VXUpdateCheck.h"
#include "res/VXLocalizations.h"
#include "res/update_bases.h"
#include "utils/sp_utils.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vxtest {

// The update server's answer for one entry.
inline QByteArray updateAnswer(const char* version, const char* firmware)
{
    return QByteArray(R"({"code":200,"msg":"","data":[{"version":")") + version + R"(","fmwr_ver":")" + firmware
           + R"("}]})";
}

// A whole, valid firmware file (FirmwareBuilder) for `model` with version major.minor.patch.
inline QByteArray firmwareBytes(const std::string& model = "QX720", uint8_t major = 1, uint8_t minor = 2,
                                uint8_t patch = 7)
{
    FirmwareSpec spec;
    spec.model = model;
    spec.major = major;
    spec.minor = minor;
    spec.patch = patch;
    for (auto& section : spec.sections)
        section.assign(64, 0x33);
    const auto bytes = buildFirmware(spec);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

inline constexpr const char* kUpdatePath = "/software_info/tp5/public/index.php";

class UpdateRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        PreferenceUtils::initWithFile(dir.filePath(QStringLiteral("prefs.ini")));
        VXLocalizations::resetSharedInstance();
        VXAppModelOptions options;
        options.transport = [this](uint32_t address, const std::optional<VXPayloadMap>& payload, int kind) {
            sent.push_back({address, payload.value_or(VXPayloadMap()), kind});
            return processorPresent;
        };
        root = std::make_unique<VXAppModel>(options);
        root->network().setProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(server.isListening());
        updates().setBases(VXUpdateBases::forServer(server.base()));
        setProcessor(VXDeviceModel::qx720, QStringLiteral("V1.0.4"));
    }

    void TearDown() override
    {
        root.reset();
        PreferenceUtils::reset();
        VXLocalizations::resetSharedInstance();
        drainPosted();
    }

    void setProcessor(VXDeviceModel model, const QString& firmware)
    {
        root->connectedDevice().setModel(model);
        root->globalSettings().setFirwareVersion(firmware);
    }

    VXUpdateCheck& updates() { return root->updateCheck(); }
    GlobalDataStruct& record() { return root->globalSettings(); }

    // A check on demand, waited for.
    std::optional<VXUpdateCheck::Result> checkNow(int timeoutMs = 5000)
    {
        std::optional<VXUpdateCheck::Result> result;
        updates().check(&context, [&](const VXUpdateCheck::Result& r) { result = r; });
        spinUntil([&] { return result.has_value(); }, timeoutMs);
        return result;
    }

    // What left through the outbox: address, payload, kind (17 request, 18 write).
    struct Sent {
        uint32_t address;
        VXPayloadMap payload;
        int kind;
    };
    std::vector<Sent> sent;
    bool processorPresent = true;
    size_t sentTo(uint32_t address) const
    {
        return size_t(std::count_if(sent.begin(), sent.end(), [&](const Sent& s) { return s.address == address; }));
    }

    QTemporaryDir dir;
    StandInHttpServer server;
    std::unique_ptr<VXAppModel> root;
    QObject context;
};

} // namespace vxtest
