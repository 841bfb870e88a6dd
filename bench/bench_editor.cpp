// The editor page's cost per device notice with a 12-slot patch: a notice the page does not skip
// refreshes every panel in place (and repaints); a level report ends at once. The link's frame is
// 33 ms: a refresh must stay below a quarter of it, a skipped report below 1 % of it. One move of
// a dragged routing node (the element under the pointer answers, the node steps, the rows are
// derived again and the chain repaints) must stay below a quarter of a 16 ms frame.
#include "Views/Editor/editor_page_controller.h"
#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "Views/Editor/editor_session.h"
#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "Views/Editor/effect_chain/effect_chain_widget.h"
#include "Views/Editor/vx_editor_page.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "dialog/vx_overlay_interactions.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include "utils/source_dir.h"

#include <QFile>

namespace {

struct Page {
    QWidget window;
    VXOverlayHost* host;
    VXOverlayInteractions ports{&window};
    VXEditorPage* page;
    Page()
    {
        VXAppModel::current().connectedDevice().setModel(VXDeviceModel::qx720);
        VXAppModel::current().globalSettings().setFirwareVersion(QStringLiteral("V1.1.1"));
        QFile f(QString::fromUtf8(vxSourceDir()) + QStringLiteral("/assets/data/v1.0.7_alg_data.json"));
        f.open(QIODevice::ReadOnly);
        VXModelManagerCenter::sharedInstance().loadCatalogueText(f.readAll(), VXModelManagerCenter::sharedInstance().currentLoadRules());
        auto p = std::make_shared<VXModelPreset>();
        p->init();
        p->initSubData();
        for (int k = 0; k < 12; ++k) {
            p->slot.seq[k] = k;
            p->slot.mod[k] = k;
            p->slot.alg[k] = k == 7 ? 0xA000000 : 0x3000001 + k * 0x1000000;
            p->scene.effectSlotState[k] = 1;
        }
        p->scene.empty[0] = 1;
        VXModelPresetControl::sharedInstance().setCurretPreset(p);
        VXModelPresetControl::sharedInstance().setSelectModelIndex(3);
        window.resize(1300, 740);
        host = new VXOverlayHost(&window);
        page = new VXEditorPage(VXAppModel::current(), ports, &window);
        page->resize(window.size());
        window.show();
        QApplication::processEvents();
    }
};

Page& page()
{
    static Page p;
    return p;
}

void BM_RefreshPerNotice(benchmark::State& state)
{
    auto& p = page();
    auto& controller = p.page->controller();
    for (auto _ : state) {
        controller.onNotice(0x1040003, 0);
        p.window.repaint();
    }
    state.counters["refreshes"] = p.page->refreshCount();
}
BENCHMARK(BM_RefreshPerNotice)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SkippedLevelReport(benchmark::State& state)
{
    auto& controller = page().page->controller();
    for (auto _ : state)
        controller.onNotice(0x3000006, 0);
}
BENCHMARK(BM_SkippedLevelReport)->Unit(benchmark::kNanosecond);

void BM_ChainDragMove(benchmark::State& state)
{
    auto& p = page();
    auto* view = p.page->chainView();
    auto& chain = EffectChainProvider::sharedInstance();
    auto send = [view](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    };
    // A split before position 2, dragged to and fro between positions 0 and 5: every move
    // enters another element, so the split steps and the rows are derived again.
    {
        VXModelPresetControl::SendingOff quiet(VXModelPresetControl::sharedInstance());
        VXModelPresetControl::sharedInstance().setSplitNodeAddr(2);
        VXModelPresetControl::sharedInstance().setMixNodeAddr(4);
    }
    chain.refresh();
    QPointF split;
    for (const auto& item : chain.list()[0].items)
        if (item->effectType == EffectType::split)
            split = view->itemRect(*item).center();
    const QPointF ends[] = {view->slotRect(0).center(), view->slotRect(5).center()};
    send(QEvent::MouseButtonPress, split, Qt::LeftButton);
    send(QEvent::MouseMove, split + QPointF(15, 0), Qt::LeftButton);
    int k = 0;
    for (auto _ : state) {
        ++k;
        send(QEvent::MouseMove, ends[k % 2] + QPointF(k % 3, 0), Qt::LeftButton);
        view->repaint();
    }
    send(QEvent::MouseButtonRelease, ends[0], Qt::NoButton);
    state.counters["builds"] = view->buildCount();
}
BENCHMARK(BM_ChainDragMove)->Unit(benchmark::kMillisecond)->UseRealTime();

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
