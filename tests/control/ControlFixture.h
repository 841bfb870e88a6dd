// A controller with a loaded patch and a recording sender: every message it sends is kept as its
// address, kind and encoded bytes, so tests compare exact payloads.
#pragma once

#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXCaptureList.h"
#include "model/VXUserIRList.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "usb_tools/VXMIDIMessage.h"
#include "usb_tools/VXOutbox.h"
#include "usb_tools/VXReplyRouter.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QPair>

#include <map>
#include <memory>
#include <vector>

struct SentMessage {
    uint32_t address;
    int kind; // 17 request, 18 write
    VXByteList bytes;
    bool operator==(const SentMessage&) const = default;
};

inline void PrintTo(const SentMessage& m, std::ostream* os)
{
    *os << std::hex << "0x" << m.address << std::dec << " kind " << m.kind << " [";
    for (size_t i = 0; i < m.bytes.size(); ++i)
        *os << (i ? " " : "") << std::hex << std::uppercase << (m.bytes[i] < 16 ? "0" : "") << int(m.bytes[i]) << std::dec;
    *os << "]";
}

// Bytes from a hexadecimal text such as "03 00 07 00".
inline VXByteList hexBytes(const char* text)
{
    VXByteList out;
    const QStringList parts = QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& p : parts)
        out.push_back(uint8_t(p.toUInt(nullptr, 16)));
    return out;
}

inline VXByteList concat(std::initializer_list<VXByteList> parts)
{
    VXByteList out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline VXByteList repeated(const char* hex, int times)
{
    VXByteList one = hexBytes(hex), out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), one.begin(), one.end());
    return out;
}

// A catalogue of a few models, enough for the controller's lookups.
class FakeCatalogue : public VXControlCatalogue {
public:
    std::map<std::pair<int, int64_t>, QList<VXControlKnobDef>> models;
    QStringList categories;
    QHash<QString, QList<int>> algTimes;

    std::optional<QList<VXControlKnobDef>> modelKnobs(int category, int64_t code) const override
    {
        const auto it = models.find({category, code});
        if (it == models.end())
            return std::nullopt;
        return it->second;
    }
    int knobIndex(int category, int64_t code, int parameterId) const override
    {
        const auto knobs = modelKnobs(category, code);
        if (!knobs)
            return -1;
        for (int i = 0; i < knobs->size(); ++i)
            if ((*knobs)[i].id == parameterId)
                return i;
        return -1;
    }
    std::optional<QString> categoryName(int index) const override
    {
        if (index < 0 || index >= categories.size())
            return std::nullopt;
        return categories[index];
    }
    void setAlgTimes(const QHash<QString, QList<int>>& tables) override
    {
        for (auto it = tables.begin(); it != tables.end(); ++it)
            algTimes[it.key()] = it.value();
    }
    // The model built from its definitions (names "K<id>", sync default 4).
    std::shared_ptr<const VXModel> model(int category, int64_t code) const override
    {
        const auto knobs = modelKnobs(category, code);
        if (!knobs)
            return nullptr;
        auto m = std::make_shared<VXModel>();
        m->code = code;
        m->module = QStringLiteral("FAKE");
        for (const VXControlKnobDef& d : *knobs) {
            auto k = std::make_shared<VXKnobModel>();
            k->name = QStringLiteral("K%1").arg(d.id);
            k->id = d.id;
            k->type = d.type;
            k->sync = d.sync;
            k->defaultValue = k->savedDefaultValue = d.defaultValue;
            k->displayMin = k->savedDisplayMin = d.displayMin;
            k->displayMax = k->savedDisplayMax = d.displayMax;
            k->step = k->savedStep = 1;
            k->categoryIndex = category;
            m->knobs.append(k);
        }
        return m;
    }
};

// A fresh composition root per test: its outbox records what leaves (no processor), its current
// patch reads the fake catalogue.
class ControlTest : public ::testing::Test {
protected:
    static constexpr int K = 12;
    static constexpr int S = 5;
    static constexpr int P = 25;

    void SetUp() override
    {
        catalogue = std::make_shared<FakeCatalogue>();
        VXAppModelOptions options;
        if (useFakeCatalogue())
            options.catalogue = catalogue.get();
        options.transport = [this](uint32_t address, const std::optional<VXPayloadMap>& payload, int kind) {
            VXByteList bytes;
            if (payload) {
                const auto encoded = VXMessageManager::instance().makeDataList(*payload);
                EXPECT_TRUE(encoded.has_value()) << "payload rejected for 0x" << std::hex << address;
                if (encoded)
                    bytes = *encoded;
            }
            sent.push_back({address, kind, bytes});
            return true;
        };
        root = std::make_unique<VXAppModel>(std::move(options));
        setDevice(VXDeviceModel::qx720, QStringLiteral("V1.3.5"));
    }

    void TearDown() override { root.reset(); }

    // The current patch reads the fake catalogue's definitions; false: the app's own catalogue.
    virtual bool useFakeCatalogue() const { return true; }

    void setDevice(VXDeviceModel model, QString firmware)
    {
        root->connectedDevice().setModel(model);
        root->connectedDevice().setFirmwareVersion(firmware);
    }

    // The global tempo as the processor's global settings report it.
    void setGlobalTempo(bool on, int bpm = 120)
    {
        auto& g = root->globalSettings();
        g.storeExpItem(0x70006, VXByteList{uint8_t(on ? 1 : 0), 0, 0, 0});
        g.storeExpItem(0x70007, VXByteList{uint8_t(bpm), uint8_t(bpm >> 8), 0, 0});
    }
    int globalTempo() const { return int(root->globalSettings().expData().bpmGlobal); }

    VXModelPresetControl& c() { return root->currentPatch(); }
    VXPresetLibrary& lib() { return root->presetLibrary(); }
    VXReplyRouter& router() { return root->router(); }
    VXOutbox& outbox() { return root->outbox(); }

    // A QX-720 patch: chain order 0..11, slot k holds category k % 8 and model 0x100 + k, scene 0
    // parameters slot * 100 + p, every other scene without data of its own, every mask 255. It
    // becomes the current patch.
    std::shared_ptr<VXModelPreset> loadPatch()
    {
        auto p = makePatch();
        c().setCurretPreset(p);
        return p;
    }
    // The same patch, not yet the current one.
    static std::shared_ptr<VXModelPreset> makePatch()
    {
        auto p = std::make_shared<VXModelPreset>();
        p->init();
        p->initSubData();
        for (int k = 0; k < K; ++k) {
            p->slot.seq[k] = k;
            p->slot.mod[k] = k % 8;
            p->slot.alg[k] = 0x100 + k;
            p->scene.follow.sta[k] = 255;
            p->scene.effectSlotState[k] = 1;
            for (int q = 0; q < P; ++q) {
                p->scene.follow.para[k * P + q] = 255;
                p->scene.effectSlotAlgroParam[k * P + q] = k * 100 + q;
            }
        }
        p->scene.follow.vol = 255;
        p->scene.follow.bpm = 255;
        p->scene.empty[0] = 1;
        p->scene.patchVol[0] = 70;
        p->scene.patchTempo[0] = 120;
        return p;
    }

    SentMessage write(uint32_t address, const char* hex) { return {address, 18, hexBytes(hex)}; }
    SentMessage write(uint32_t address, VXByteList bytes) { return {address, 18, std::move(bytes)}; }
    SentMessage request(uint32_t address, const char* hex) { return {address, 17, hexBytes(hex)}; }

    std::shared_ptr<FakeCatalogue> catalogue;
    std::vector<SentMessage> sent;
    std::unique_ptr<VXAppModel> root;
};
