// Helpers shared by the catalogue tests: a connected processor of a chosen model and firmware, and
// small catalogue documents built in code.
#pragma once

#include "model/VXAppModel.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMap>

#include <nlohmann/json.hpp>

#include <memory>
#include <tuple>
#include <vector>

namespace vxtest {

using ojson = nlohmann::ordered_json;

// The processor of the current composition root (the one a test built, else the app's).
inline void connectDevice(VXDeviceModel model, const QString& firmware)
{
    VXAppModel::current().connectedDevice().setModel(model);
    VXAppModel::current().connectedDevice().setFirmwareVersion(firmware);
}

// Runs queued work (event deliveries, deferred loads) until nothing is left.
inline void drainEvents()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Counts the events of type T delivered on the app bus while it lives.
template <typename T>
struct EventCounter {
    int count = 0;
    EventSubscription subscription;
    EventCounter()
    {
        subscription = GlobalEventBus::sharedInstance().event().subscribe<T>([this](const T&) { ++count; });
    }
};

inline ojson knobJson(const char* name, int id, int type, const char* code, double lo, double hi, double def)
{
    auto num = [](double v) {
        QString t = QString::number(v, 'g', 17);
        return t.toStdString();
    };
    return ojson{{"Name", name}, {"ID", std::to_string(id)}, {"Type", std::to_string(type)}, {"Codeing", code},
                 {"DisplayMin", num(lo)}, {"DisplayMax", num(hi)}, {"DefaultValue", num(def)}};
}

inline ojson modelJson(const char* name, const char* module, qint64 code, ojson widget)
{
    return ojson{{"Name", name}, {"Module", module}, {"Code", std::to_string(code)}, {"descriptionEN", "en"},
                 {"descriptionCN", "中文"}, {"desInforCN", "信息"}, {"desInforEN", "info"}, {"Widget", std::move(widget)}};
}

inline ojson categoryJson(const char* name, int index, ojson models)
{
    return ojson{{"Name", name}, {"Index", std::to_string(index)}, {"Alg", std::move(models)}};
}

inline QByteArray catalogueText(ojson categories)
{
    ojson doc{{"PluginProperties", {{"Modules", {{"Catalog", std::move(categories)}}}}}};
    return QByteArray::fromStdString(doc.dump());
}

// Rules of a QX-720 on a firmware where everything is available.
inline VXCatalogueLoadRules everythingRules()
{
    VXCatalogueLoadRules r;
    r.is720 = true;
    r.firmwareVersion = QStringLiteral("V1.3.5");
    r.canUseToneCatch = true;
    r.isAfterTime1 = true;
    r.canUseCommunityAlg = true;
    return r;
}

// A fresh composition root (catalogue, bus, device) for each test.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { root = std::make_unique<VXAppModel>(); }
    void TearDown() override
    {
        drainEvents();
        root.reset();
    }
    VXModelManagerCenter& center() { return root->catalogue(); }
    std::unique_ptr<VXAppModel> root;
};

} // namespace vxtest
