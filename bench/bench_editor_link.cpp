// A knob step on the editor page against the emulated processor, on the real clock: a wheel notch
// on a knob of slot 3 (the tap), the write through the outbox and the library's 33 ms send tick,
// the processor's echo back through the library, the reply router and the current patch, until the
// echo is handled and the window has repainted the knob. The echo carries the value the editor
// already holds, so it must change nothing: per step the knob panel is built at most once (for the
// edit itself) and the chain is derived zero times.
//   BM_KnobStepThroughTheProcessor: 30 steps, their mean time and (counter) their median, and per step the knob
//     panel's builds, the page's refreshes and the chain's derivations.
#include "support/LinkRig.h"

#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "Views/Editor/knob_view/vx_knob_view.h"
#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "Views/Editor/vx_editor_page.h"
#include "Widgets/knob/vx_knob_circle.h"
#include "Widgets/knobFactory/vx_knob_control_widget.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "dialog/vx_overlay_interactions.h"
#include "model/GlobalDataStruct.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "utils/source_dir.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPatch = 7;
constexpr int32_t kParameter = 0x1040003;
constexpr int32_t kSlotTimeRead = 0x10A0003;
constexpr int kWaitMs = 5000;

// Slot k holds the first model of category k (slot 3: a drive with rotary knobs), all on.
emu::Bytes fixturePatch()
{
    VXModelPreset p;
    p.init();
    p.initSubData();
    p.presetInfo.name = QStringLiteral("Bench");
    for (int k = 0; k < 12; ++k) {
        p.slot.seq[k] = k;
        p.slot.mod[k] = k;
        p.slot.alg[k] = k == 7 ? 0xA000000 : 0x3000001 + k * 0x1000000;
        p.scene.effectSlotState[k] = 1;
    }
    p.scene.empty[0] = 1;
    p.scene.patchVol[0] = 50;
    p.scene.patchTempo[0] = 120;
    const VXByteList bytes = p.getStreamBytes();
    return emu::Bytes(bytes.begin(), bytes.end());
}

struct Editor {
    LinkRig rig{40, LinkRig::Sink::model};
    emu::EmulatedProcessor proc{*rig.ports, "Oriska II Marun"};
    std::unique_ptr<EffectChainProvider> chain;
    QWidget window;
    VXOverlayHost* host = nullptr;
    std::unique_ptr<VXOverlayInteractions> ports;
    std::unique_ptr<PresetListSourceController> patchList;
    VXEditorPage* page = nullptr;
    size_t echoes = 0;
    EventSubscription noticeSub;
    QString error;

    Editor()
    {
        proc.withState([](emu::State& s) {
            s.firmwareVersion = "V1.1.1";
            s.currentPatch = kPatch;
            s.patches[kPatch] = fixturePatch();
        });
        proc.setHandler(kSlotTimeRead, [](emu::EmulatedProcessor& p, const emu::Packet& in) {
            emu::Bytes answer(in.payload.begin(), in.payload.begin() + 4);
            const float time = 1000.0f;
            answer.resize(8);
            std::memcpy(answer.data() + 4, &time, 4);
            p.sendPacket(kSlotTimeRead, answer);
        });
        if (!rig.connect()) {
            error = QStringLiteral("no connection to the emulated processor");
            return;
        }
        auto& root = *rig.root;
        root.globalSettings().setFirwareVersion(QStringLiteral("V1.1.1"));
        QFile f(QString::fromUtf8(vxSourceDir()) + QStringLiteral("/assets/data/v1.0.7_alg_data.json"));
        if (!f.open(QIODevice::ReadOnly)
            || !root.catalogue().loadCatalogueText(f.readAll(), root.catalogue().currentLoadRules()).ok) {
            error = QStringLiteral("no catalogue");
            return;
        }
        noticeSub = rig.bus().subscribe<VXMessageNoticeEvent>([this](const VXMessageNoticeEvent& e) {
            if (e.address == kParameter)
                ++echoes;
        });
        chain = std::make_unique<EffectChainProvider>(root.currentPatch(), rig.bus());
        auto& patch = root.currentPatch();
        patch.setCurretIndex(kPatch);
        patch.requestCurretPreset(kPatch);
        if (!vxtest::spinUntil([&] { return patch.curretPreset() != nullptr; }, kWaitMs)) {
            error = QStringLiteral("the patch never came");
            return;
        }
        patch.setSelectModelIndex(3);
        window.resize(1300, 740);
        host = new VXOverlayHost(&window);
        VXOverlayHost::setAnimationsEnabled(false);
        ports = std::make_unique<VXOverlayInteractions>(&window);
        patchList = std::make_unique<PresetListSourceController>(root.presetLibrary(), root.currentPatch(), *ports,
                                                                 rig.bus());
        page = new VXEditorPage(root, *chain, *patchList, *ports, &window);
        page->resize(window.size());
        window.show();
        vxtest::spinFor(200); // the browser's first slot-time read and its answer
        vxtest::drainPosted();
    }
    ~Editor()
    {
        delete page;
        delete host;
        VXOverlayHost::setAnimationsEnabled(true);
    }

    VXknobCircle* knob() const
    {
        for (const auto& w : page->knobView()->controls())
            if (w)
                if (auto* k = qobject_cast<VXknobCircle*>(w->inner()))
                    return k;
        return nullptr;
    }
};

void BM_KnobStepThroughTheProcessor(benchmark::State& state)
{
    Editor e;
    if (!e.error.isEmpty()) {
        state.SkipWithError(e.error.toStdString().c_str());
        return;
    }
    const int builds = e.page->knobView()->builds();
    const int refreshes = e.page->refreshCount();
    const int derivations = e.chain->derivations();
    int steps = 0;
    std::vector<double> times;
    for (auto _ : state) {
        VXknobCircle* knob = e.knob();
        if (!knob) {
            state.SkipWithError("slot 3 shows no rotary knob");
            return;
        }
        QWidget* face = knob->face();
        const QPointF at(face->width() / 2.0, face->height() / 2.0);
        // To and fro, so the value stays inside its range.
        const int notch = steps++ % 2 == 0 ? 120 : -120;
        const double before = knob->value();
        const size_t echoes = e.echoes;
        const auto start = Clock::now();
        QWheelEvent wheel(at, face->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(face, &wheel);
        if (!vxtest::spinUntil([&] { return e.echoes > echoes; }, kWaitMs)) {
            state.SkipWithError("the processor's echo never came");
            return;
        }
        vxtest::drainPosted();
        e.window.repaint();
        const auto end = Clock::now();
        if (e.knob() != knob || knob->value() == before) {
            state.SkipWithError("the knob was made again or did not move");
            return;
        }
        times.push_back(std::chrono::duration<double>(end - start).count());
        state.SetIterationTime(times.back());
        vxtest::spinFor(40); // the send queue is idle again before the next tap, as between two edits
    }
    std::sort(times.begin(), times.end());
    state.counters["median ms"] = times.empty() ? 0 : times[times.size() / 2] * 1000;
    state.counters["knob panel builds per step"] = double(e.page->knobView()->builds() - builds) / steps;
    state.counters["page refreshes per step"] = double(e.page->refreshCount() - refreshes) / steps;
    state.counters["chain derivations per step"] = double(e.chain->derivations() - derivations) / steps;
}
BENCHMARK(BM_KnobStepThroughTheProcessor)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
