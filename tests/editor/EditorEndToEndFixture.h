// The whole editor page against the emulated processor: the real library on loopback ports, the
// app's controller as the message sink, a window with its overlay host and the page, and a patch
// on the processor whose slot k holds the first model of category k and whose routing is the
// plain one (both chains from the input to all outputs, no split or mix node). Actions are made
// with QtTest input; what reaches the processor is compared byte for byte after a round trip, so
// every echo has come back and been handled (and must not have caused a second packet).
#pragma once

#include "EditorFixture.h"

#include "support/LinkRig.h"

#include "Views/Editor/vx_editor_page.h"
#include "model/GlobalDataStruct.h"
#include "model/VXConnectedDevice.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QApplication>
#include <QTest>

#include <cstring>

namespace vxtest {

struct Expected {
    int32_t address;
    uint8_t type;
    emu::Bytes payload;
};

inline emu::Bytes hex(const char* text)
{
    emu::Bytes out;
    for (const auto& part : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(uint8_t(part.toUInt(nullptr, 16)));
    return out;
}

inline emu::Bytes withText(emu::Bytes head, const char* text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        head.push_back(i < std::strlen(text) ? uint8_t(text[i]) : 0);
    return head;
}

// The processor's patch: slot k the first model of category k, switched on; the plain routing.
inline emu::Bytes routedFixturePatch()
{
    VXModelPreset p;
    p.init();
    p.initSubData();
    p.presetInfo.name = QStringLiteral("Routing");
    for (int k = 0; k < 12; ++k) {
        p.slot.seq[k] = k;
        p.slot.mod[k] = k;
        p.slot.alg[k] = int(firstModelOf(k));
        p.scene.effectSlotState[k] = 1;
    }
    p.scene.empty[0] = 1;
    p.scene.patchVol[0] = 50;
    p.scene.patchTempo[0] = 120;
    auto& t = p.temp;
    t.inputSource = {0, 0};
    t.outputSource = {0, 0};
    for (auto& v : t.inputSourceParam)
        v = 0;
    for (auto& v : t.outputSourceParam)
        v = 0;
    t.splitNodeAddr = -1;
    t.mixerNodeAddr = -1;
    t.splitNodeMode = 0;
    t.mixerNodeMode = 0;
    t.splitNodeModeParam = {100, 100, 46, 0, 0, 0, 0, 0, 0, 0};
    t.mixerNodeModeParam = {100, 0, 100, 0, 0, 100, 0, 0, 0, 0};
    const VXByteList bytes = p.getStreamBytes();
    return emu::Bytes(bytes.begin(), bytes.end());
}

} // namespace vxtest

class EditorEndToEndTest : public ::testing::Test {
protected:
    static constexpr int kPatch = 4;

    void SetUp() override
    {
        VXModelManagerCenter::resetSharedInstance();
        EffectChainProvider::resetSharedInstance();
        VXEditorSession::resetSharedInstance();
        VXModelPresetControl::resetSharedInstance();
        VXModelPresetControl::setSender({});
        VXModelPresetControl::setCatalogue(nullptr);
        GlobalDataStruct::resetSharedInstance();
        rig = std::make_unique<LinkRig>();
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, "Oriska II Marun");
        proc->withState([](emu::State& s) {
            s.firmwareVersion = "V1.1.1";
            s.currentPatch = kPatch;
            s.patches[kPatch] = vxtest::routedFixturePatch();
        });
        proc->setCannedAnswer(0x5000017, emu::Bytes{0, 0, 0, 0});
        VXModelPresetControl::connectDeviceLink();
        ASSERT_TRUE(rig->connect());
        GlobalDataStruct::sharedInstance().setFirwareVersion(QStringLiteral("V1.1.1"));
        VXConnectedDevice::setModelProvider([] { return VXDeviceModel::qx720; });
        VXConnectedDevice::setFirmwareVersionProvider([] { return QStringLiteral("V1.1.1"); });
        vxtest::loadBuiltInCatalogue();
        noticeSub = GlobalEventBus::sharedInstance().event().subscribe<VXMessageNoticeEvent>(
            [this](const VXMessageNoticeEvent& e) { notices.push_back(e.address); });
        VXEditorSession::sharedInstance().start();

        auto& c = VXModelPresetControl::sharedInstance();
        c.setCurretIndex(kPatch);
        c.requestCurretPreset(kPatch);
        ASSERT_TRUE(vxtest::spinUntil([&] { return c.curretPreset() != nullptr; }, 5000));

        window = std::make_unique<QWidget>();
        window->resize(1300, 740);
        host = new VXOverlayHost(window.get());
        VXOverlayHost::setAnimationsEnabled(false);
        page = new VXEditorPage(window.get());
        page->resize(window->size());
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        roundTrip();
    }
    void TearDown() override
    {
        delete page;
        delete host;
        window.reset();
        VXOverlayHost::setAnimationsEnabled(true);
        proc.reset();
        rig.reset();
        VXEditorSession::resetSharedInstance();
        EffectChainProvider::resetSharedInstance();
        VXModelPresetControl::resetSharedInstance();
        VXModelManagerCenter::resetSharedInstance();
        VXConnectedDevice::reset();
    }

    size_t countAt(int32_t address) const
    {
        size_t n = 0;
        for (const auto& p : proc->received())
            n += p.address == address ? 1 : 0;
        return n;
    }
    // Everything written before reaches the processor before this request; once its answer is
    // handled, every echo before it has been handled too.
    void roundTrip()
    {
        const size_t before = countAt(0x5000017);
        notices.clear();
        ASSERT_TRUE(rig->device()->requestMessage(0x5000017));
        ASSERT_TRUE(vxtest::spinUntil([&] { return std::count(notices.begin(), notices.end(), 0x5000017) > 0; }, 5000));
        ASSERT_EQ(countAt(0x5000017), before + 1);
        vxtest::drainPosted();
    }
    // The packets that arrived since `from`, the round trips' own requests and reads the editor
    // makes on its own (the selected slot's processing time) left out.
    std::vector<emu::Packet> since(size_t from) const
    {
        std::vector<emu::Packet> out;
        const auto all = proc->received();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].address != 0x5000017 && all[i].address != 0x10A0003)
                out.push_back(all[i]);
        return out;
    }
    void expectPackets(const char* what, size_t from, const std::vector<vxtest::Expected>& expected)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(vxtest::spinUntil([&] { return since(from).size() >= expected.size(); }, 5000));
        roundTrip();
        const auto got = since(from);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].address, expected[i].address);
            EXPECT_EQ(got[i].type, expected[i].type);
            EXPECT_EQ(got[i].payload, expected[i].payload);
        }
    }
    void click(QWidget* w, QPointF at)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint());
        vxtest::drainPosted();
    }
    template <typename T>
    T* topDialog() const
    {
        const auto layer = host->topmostModal();
        return layer ? qobject_cast<T*>(layer->content()) : nullptr;
    }

    std::unique_ptr<LinkRig> rig;
    std::unique_ptr<emu::EmulatedProcessor> proc;
    std::unique_ptr<QWidget> window;
    VXOverlayHost* host = nullptr;
    VXEditorPage* page = nullptr;
    std::vector<int64_t> notices;
    EventSubscription noticeSub;
};
