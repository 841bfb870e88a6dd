// The whole editor page against the emulated processor: the real library on loopback ports, the
// app's controller as the message sink, a window with its overlay host and the page, and a patch
// on the processor that each suite chooses (by default one whose slot k holds the first model of
// category k and whose routing is the plain one: both chains from the input to all outputs, no
// split or mix node). Actions are made with QtTest input; what reaches the processor is compared
// byte for byte after a round trip, so every echo has come back and been handled (and must not
// have caused a second packet).
#pragma once

#include "EditorFixture.h"

#include "support/LinkRig.h"

#include "Views/Editor/vx_editor_page.h"
#include "Widgets/toasat.h"
#include "dialog/vx_overlay_interactions.h"
#include "model/GlobalDataStruct.h"
#include "model/VXConnectedDevice.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QApplication>
#include <QTest>

#include <cstring>
#include <initializer_list>
#include <string>

namespace vxtest {

struct Expected {
    Expected(int32_t address, uint8_t type, emu::Bytes payload)
        : address(address), type(type), payload(std::move(payload))
    {
    }
    // A write: the type every change the editor makes goes out with.
    Expected(int32_t address, emu::Bytes payload) : Expected(address, 18, std::move(payload)) {}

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

inline emu::Bytes floatLE(float v)
{
    emu::Bytes out(4);
    std::memcpy(out.data(), &v, 4);
    return out;
}

inline emu::Bytes concatBytes(std::initializer_list<emu::Bytes> parts)
{
    emu::Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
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
    // Every wait here is for something that must happen; it ends as soon as it does. The bound only
    // decides when to give up, and is wide because under the sanitizers, beside the signal-processing
    // suites, one message through the processor and back has been seen to take over 3 s.
    static constexpr int kWaitMs = 20000;
    // The round trip's own request and answer.
    static constexpr int32_t kRoundTrip = 0x5000017;
    // The read of the selected slot's processing time, and the time the processor answers with.
    static constexpr int32_t kSlotTimeRead = 0x10A0003;
    static constexpr float kSlotTime = 1000.0f;

    // `patch`: the processor's current patch. `ownRead`: a read the editor makes on its own that
    // since() and expectPackets() leave out (kRoundTrip: none beside the round trip's).
    explicit EditorEndToEndTest(int patch = 4, int32_t ownRead = kSlotTimeRead) : patchIndex(patch), ownRead(ownRead) {}

    // What the processor holds at `patchIndex`.
    virtual emu::Bytes processorPatch() const { return vxtest::routedFixturePatch(); }
    // Once the patch is read, before the page is built.
    virtual void beforePage() {}

    void SetUp() override
    {
        rig = std::make_unique<LinkRig>(40, LinkRig::Sink::model);
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, "Oriska II Marun");
        const emu::Bytes patch = processorPatch();
        proc->withState([&](emu::State& s) {
            s.firmwareVersion = "V1.1.1";
            s.currentPatch = patchIndex;
            s.patches[patchIndex] = patch;
        });
        proc->setHandler(kSlotTimeRead, [](emu::EmulatedProcessor& p, const emu::Packet& in) {
            p.sendPacket(kSlotTimeRead, vxtest::concatBytes({emu::Bytes(in.payload.begin(), in.payload.begin() + 4),
                                                             vxtest::floatLE(kSlotTime)}));
        });
        proc->setCannedAnswer(kRoundTrip, emu::Bytes{0, 0, 0, 0});
        ASSERT_TRUE(rig->connect());
        // What the handshake would have read: the firmware (scene names are newer firmware's).
        rig->root->globalSettings().setFirwareVersion(QStringLiteral("V1.1.1"));
        vxtest::loadBuiltInCatalogue();
        auto& bus = rig->bus();
        noticeSub = bus.subscribe<VXMessageNoticeEvent>([this](const VXMessageNoticeEvent& e) { notices.push_back(e.address); });
        textSub = bus.subscribe<TextEvent>([this](const TextEvent& e) { texts.push_back(e.text); });
        announceSub = bus.subscribe<VXAlgorithmRefreshEvent>(
            [this](const VXAlgorithmRefreshEvent& e) { announced.emplace_back(e.category, e.modelCode); });
        // What the app's root view owns for as long as the app runs.
        auto& root = *rig->root;
        chainState = std::make_unique<EffectChainProvider>(root.currentPatch(), bus);
        patchList = std::make_unique<PresetListSourceController>(root.presetLibrary(), root.currentPatch(), listPrompts,
                                                                 bus);
        session = std::make_unique<VXEditorSession>(VXEditorSessionServices{
            root.currentPatch(), *chainState, *patchList, root.deviceSession(),
            root.userIRs(), root.globalSettings(), root.presetLibrary(), root.captures(), bus});

        auto& c = rig->root->currentPatch();
        c.setCurretIndex(patchIndex);
        c.requestCurretPreset(patchIndex);
        ASSERT_TRUE(vxtest::spinUntil([&] { return c.curretPreset() != nullptr; }, kWaitMs));
        beforePage();

        window = std::make_unique<QWidget>();
        window->resize(1300, 740);
        host = new VXOverlayHost(window.get());
        VXOverlayHost::setAnimationsEnabled(false);
        ports = std::make_unique<VXOverlayInteractions>(window.get());
        page = new VXEditorPage(*rig->root, *chainState, *patchList, *ports, window.get());
        page->resize(window->size());
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The browser reads the selected slot's time once at start, and once more for each time
        // the patch list's selection moved ("ChangePatch": here it followed the patch read above).
        vxtest::drainPosted();
        const auto changes = size_t(std::count(texts.begin(), texts.end(), QStringLiteral("ChangePatch")));
        ASSERT_TRUE(vxtest::spinUntil([&] { return countAt(kSlotTimeRead) >= 1 + changes; }, kWaitMs));
        roundTrip();
    }
    void TearDown() override
    {
        Toast::dismiss();
        delete page;
        delete host;
        window.reset();
        VXOverlayHost::setAnimationsEnabled(true);
        proc.reset();
        session.reset();
        patchList.reset();
        chainState.reset();
        rig.reset();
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
        const size_t before = countAt(kRoundTrip);
        notices.clear();
        ASSERT_TRUE(rig->device()->requestMessage(kRoundTrip));
        ASSERT_TRUE(vxtest::spinUntil([&] { return std::count(notices.begin(), notices.end(), kRoundTrip) > 0; }, kWaitMs));
        ASSERT_EQ(countAt(kRoundTrip), before + 1);
        vxtest::drainPosted();
    }
    // The packets that arrived since `from`, the round trip's own request and `alsoLeftOut` (a read
    // that the handling of an answer makes on its own, not the action's) left out.
    std::vector<emu::Packet> since(size_t from, int32_t alsoLeftOut) const
    {
        std::vector<emu::Packet> out;
        const auto all = proc->received();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].address != kRoundTrip && all[i].address != alsoLeftOut)
                out.push_back(all[i]);
        return out;
    }
    std::vector<emu::Packet> since(size_t from) const { return since(from, ownRead); }
    void expectPackets(const std::string& what, size_t from, const std::vector<vxtest::Expected>& expected,
                       int32_t alsoLeftOut)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(vxtest::spinUntil([&] { return since(from, alsoLeftOut).size() >= expected.size(); }, kWaitMs));
        roundTrip();
        const auto got = since(from, alsoLeftOut);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].address, expected[i].address);
            EXPECT_EQ(got[i].type, expected[i].type);
            EXPECT_EQ(got[i].payload, expected[i].payload);
        }
    }
    void expectPackets(const std::string& what, size_t from, const std::vector<vxtest::Expected>& expected)
    {
        expectPackets(what, from, expected, ownRead);
    }
    void click(QWidget* w, QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(w, button, {}, at.toPoint());
        vxtest::drainPosted();
    }
    void typeAndEnter(QWidget* field, const QString& text)
    {
        field->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        vxtest::drainPosted();
    }
    template <typename T>
    T* topDialog() const
    {
        const auto layer = host->topmostModal();
        return layer ? qobject_cast<T*>(layer->content()) : nullptr;
    }

    const int patchIndex;
    const int32_t ownRead;
    std::unique_ptr<LinkRig> rig;
    std::unique_ptr<emu::EmulatedProcessor> proc;
    std::unique_ptr<EffectChainProvider> chainState;
    // The patch list's controller of the root view; its prompts are recorded, not shown.
    vxtest::RecordingInteractions listPrompts;
    std::unique_ptr<PresetListSourceController> patchList;
    std::unique_ptr<VXEditorSession> session;
    std::unique_ptr<QWidget> window;
    VXOverlayHost* host = nullptr;
    // The app's own port: the page's prompts and toasts open in the window's host.
    std::unique_ptr<VXOverlayInteractions> ports;
    VXEditorPage* page = nullptr;
    std::vector<int64_t> notices;
    std::vector<QString> texts;
    std::vector<std::pair<int64_t, int64_t>> announced;
    EventSubscription noticeSub, textSub, announceSub;
};
