// The editor page's cost per report of the processor with a 12-slot patch: a knob step (the edit
// and the processor's echo of it) refreshes the page's panels once in place (and repaints) and
// derives no chain; a level report reaches no screen. The link's frame is 33 ms: a step must stay
// below a quarter of it, a level report below 1 % of it. One move of a dragged routing node (the
// element under the pointer answers, the node steps, the rows are derived again and the chain
// repaints) must stay below a quarter of a 16 ms frame. A resize of the window from the 1300 x 740
// design size to 1920 x 1080 lays the whole main page (app bar and Edit tab) out again at the new
// scale and paints it: the median must stay under 50 ms.
#include "model/GlobalDataStruct.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXAppModel.h"
#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "Views/Editor/effect_chain/effect_chain_widget.h"
#include "Views/AppBar/vx_app_bar.h"
#include "Views/AppBar/vx_main_page.h"
#include "Views/Editor/knob_view/vx_knob_view.h"
#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "Views/Editor/vx_editor_page.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "dialog/vx_overlay_interactions.h"
#include "main/main_page_controller.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "usb_tools/VXReplyRouter.h"
#include "utils/sp_utils.h"
#include "vx_components_package/vx_size.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QTemporaryDir>
#include "utils/source_dir.h"

#include <QFile>

#include <cstring>

namespace {

// The catalogue and a 12-slot patch with slot 3 selected, once for every page of the program.
void loadTwelveSlotPatch()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    VXAppModel::current().connectedDevice().setModel(VXDeviceModel::qx720);
    VXAppModel::current().globalSettings().setFirwareVersion(QStringLiteral("V1.1.1"));
    QFile f(QString::fromUtf8(vxSourceDir()) + QStringLiteral("/assets/data/v1.0.7_alg_data.json"));
    f.open(QIODevice::ReadOnly);
    VXAppModel::current().catalogue().loadCatalogueText(f.readAll(), VXAppModel::current().catalogue().currentLoadRules());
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
    VXAppModel::current().currentPatch().setCurretPreset(p);
    VXAppModel::current().currentPatch().setSelectModelIndex(3);
}

struct Page {
    QWidget window;
    VXOverlayHost* host;
    VXOverlayInteractions ports{&window};
    EffectChainProvider chain{VXAppModel::current().currentPatch(), VXAppModel::current().eventBus()};
    PresetListSourceController patchList{VXAppModel::current().presetLibrary(), VXAppModel::current().currentPatch(),
                                         ports, VXAppModel::current().eventBus()};
    VXEditorPage* page;
    Page()
    {
        loadTwelveSlotPatch();
        window.resize(1300, 740);
        host = new VXOverlayHost(&window);
        page = new VXEditorPage(VXAppModel::current(), chain, patchList, ports, &window);
        page->resize(window.size());
        window.show();
        QApplication::processEvents();
    }
};

Page* g_page = nullptr;

Page& page()
{
    static Page p;
    g_page = &p;
    return p;
}

// The bytes of the processor's report of parameter 0 of slot 3 at `value`.
VXByteList parameterReport(float value)
{
    VXByteList bytes{3, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(bytes.data() + 4, &value, 4);
    return bytes;
}

void BM_KnobStepWithItsEcho(benchmark::State& state)
{
    auto& p = page();
    auto& patch = VXAppModel::current().currentPatch();
    auto& router = VXAppModel::current().router();
    const int refreshes = p.page->refreshCount();
    const int builds = p.page->knobView()->builds();
    const int derivations = p.chain.derivations();
    int steps = 0;
    for (auto _ : state) {
        const float value = float(steps++ % 10);
        patch.algKnobChangeValue(0, value);
        router.analysisData(0x1040003, parameterReport(value));
        QApplication::processEvents(); // the page's one refresh of the step
        p.window.repaint();
    }
    state.counters["page refreshes per step"] = double(p.page->refreshCount() - refreshes) / steps;
    state.counters["knob panel builds per step"] = double(p.page->knobView()->builds() - builds) / steps;
    state.counters["chain derivations per step"] = double(p.chain.derivations() - derivations) / steps;
}
BENCHMARK(BM_KnobStepWithItsEcho)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LevelReport(benchmark::State& state)
{
    page();
    auto& router = VXAppModel::current().router();
    const VXByteList level{40, 0, 0, 0};
    for (auto _ : state)
        router.analysisData(0x3000006, level);
}
BENCHMARK(BM_LevelReport)->Unit(benchmark::kNanosecond);

void BM_ChainDragMove(benchmark::State& state)
{
    auto& p = page();
    auto* view = p.page->chainView();
    auto& chain = p.chain;
    auto send = [view](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    };
    // A split before position 2, dragged to and fro between positions 0 and 5: every move
    // enters another element, so the split steps and the rows are derived again.
    {
        VXModelPresetControl::SendingOff quiet(VXAppModel::current().currentPatch());
        VXAppModel::current().currentPatch().setSplitNodeAddr(2);
        VXAppModel::current().currentPatch().setMixNodeAddr(4);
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
    state.counters["derivations"] = chain.derivations();
}
BENCHMARK(BM_ChainDragMove)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole main page: the app bar and the Edit tab on the 12-slot patch, in a window whose size
// the scaling follows.
struct MainPage {
    QTemporaryDir scratch;
    QWidget window;
    VXOverlayHost host{&window};
    VXOverlayInteractions ports{&window};
    EffectChainProvider chain{VXAppModel::current().currentPatch(), VXAppModel::current().eventBus()};
    PresetListSourceController patchList{VXAppModel::current().presetLibrary(), VXAppModel::current().currentPatch(),
                                         ports, VXAppModel::current().eventBus()};
    MainPageController tabs;
    VXMainPage* page;
    MainPage()
    {
        loadTwelveSlotPatch();
        // No first-run tips over the page; the preference goes to a scratch file.
        PreferenceUtils::initWithFile(scratch.filePath(QStringLiteral("prefs.ini")));
        VXAppModel::current().preferences().finishFirstInstallation();
        VXMainPage::setPageFactory(0, [this](VXAppModel& services, VXInteractions& interactions, QWidget* parent) {
            return new VXEditorPage(services, chain, patchList, interactions, parent);
        });
        window.resize(1300, 740);
        VXSize::follow(&window);
        page = new VXMainPage(tabs, VXAppModel::current(), ports, &window);
        page->setGeometry(window.rect());
        window.show();
        settle();
    }
    void resize(QSize size)
    {
        window.resize(size);
        page->setGeometry(window.rect());
    }
    // Layout requests post further ones as boxes change size: a few rounds take them all.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents();
    }
};

// From the design size to 1920 x 1080: the resize, every panel laid out again at the new scale
// (sizes, fonts, the chain's slots, the knob panel), and the frame painted. One resize per
// repetition; the median of the repetitions is the figure. With argument 1 the pictures are drawn
// anew at the new size (the first time the window takes that size); with 0 they come from the
// picture cache (the window has had that size before).
void BM_ResizeTo1920x1080(benchmark::State& state)
{
    if (g_page)
        g_page->window.hide(); // the other benchmarks' page stays out of this one's work
    MainPage p;
    for (auto _ : state) {
        p.resize({1300, 740});
        MainPage::settle();
        p.window.repaint();
        if (state.range(0) == 1)
            QPixmapCache::clear();
        QElapsedTimer clock;
        clock.start();
        p.resize({1920, 1080});
        MainPage::settle();
        p.window.repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (p.page->appBar()->height() != 111 || p.page->appBar()->width() != 1920) {
            state.SkipWithError("the page was not laid out at 1920 x 1080");
            break;
        }
    }
    p.resize({1300, 740});
    MainPage::settle();
    VXMainPage::setPageFactory(0, {});
    if (g_page)
        g_page->window.show();
}
BENCHMARK(BM_ResizeTo1920x1080)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(25)
    ->ReportAggregatesOnly(true);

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
