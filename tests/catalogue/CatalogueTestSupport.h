// Helpers shared by the catalogue tests: a stand-in for the current-patch controller, a connected
// processor of a chosen model and firmware, and small catalogue documents built in code.
#pragma once

#include "model/VXConnectedDevice.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMap>

#include <nlohmann/json.hpp>

#include <tuple>
#include <vector>

namespace vxtest {

using ojson = nlohmann::ordered_json;

// Records every write and answers queries from a small in-memory patch.
class FakePatch : public VXCataloguePatchAccess {
public:
    bool present = true;
    int scene = 0;
    QList<int> sequence;                       // slot at each chain position
    QMap<int, std::pair<int, qint64>> slots;   // slot -> (category, model code)
    QMap<std::tuple<int, int, int>, double> values; // (scene, slot, parameter) -> value
    QMap<std::pair<int, int>, bool> follow;    // (scene, index) -> follows scene 0 (default true)

    struct Write {
        QString kind;
        int category;
        int slot;
        qint64 code;
        int id;
        double value;
    };
    std::vector<Write> writes;

    bool hasCurrentPatch() const override { return present; }
    int slotCount() const override { return static_cast<int>(sequence.size()); }
    int currentScene() const override { return scene; }
    int slotIdAt(int position) const override
    {
        return present && position >= 0 && position < sequence.size() ? sequence.at(position) : -1;
    }
    int categoryOfSlot(int slot) const override { return slots.contains(slot) ? slots.value(slot).first : -1; }
    int modelCodeOfSlot(int slot) const override
    {
        return slots.contains(slot) ? static_cast<int>(slots.value(slot).second) : -1;
    }
    double algParamValue(int s, int slot, int parameter) const override
    {
        return values.value({s, slot, parameter}, 0.0);
    }
    bool sceneFollow(int s, int, int index) const override { return follow.value({s, index}, true); }
    void algKnobChangeValue(int id, double value) override { writes.push_back({"write", -1, -1, -1, id, value}); }
    void algKnobChangeValueInSlot(int slot, int id, double value) override
    {
        writes.push_back({"writeSlot", -1, slot, -1, id, value});
    }
    void algKnobChangeSyncValue(int category, int code, int id, double value) override
    {
        writes.push_back({"store", category, -1, code, id, value});
    }
    void algKnobChangeSyncValueWithSlotID(int category, int slot, int code, int id, double value) override
    {
        writes.push_back({"storeSlot", category, slot, code, id, value});
    }
};

inline void connectDevice(VXDeviceModel model, const QString& firmware)
{
    VXConnectedDevice::setModelProvider([model] { return model; });
    VXConnectedDevice::setFirmwareVersionProvider([firmware] { return firmware; });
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

// A fresh catalogue, bus and device for each test.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VXModelManagerCenter::resetSharedInstance();
        GlobalEventBus::resetSharedInstance();
        VXConnectedDevice::reset();
        VXModelManagerCenter::setPatchAccess(nullptr);
    }
    void TearDown() override
    {
        drainEvents();
        VXModelManagerCenter::setPatchAccess(nullptr);
        VXConnectedDevice::reset();
        VXModelManagerCenter::resetSharedInstance();
        GlobalEventBus::resetSharedInstance();
    }
    VXModelManagerCenter& center() { return VXModelManagerCenter::sharedInstance(); }
};

} // namespace vxtest
