#include "SoakRun.h"

#include "SoakCompare.h"

#include "EmuCatalogue.h"
#include "EmuPatch.h"
#include "EmulatedProcessor.h"
#include "HandshakeReady.h"
#include "VXMIDIManager.h"
#include "WireFaultPorts.h"
#include "fixture_patch.h"
#include "ports/JuceScheduler.h"
#include "ports/LoopbackMidiPorts.h"
#include "support/QtTestHelpers.h"

#include "Views/Connection/connect_page.h"
#include "Views/Connection/connect_page_controller.h"
#include "Views/Editor/effect_chain/effect_chain_widget.h"
#include "Views/Editor/preset_list/vx_patch_list_screen.h"
#include "Views/Editor/preset_list/vx_preset_list.h"
#include "Views/Editor/preset_list/vx_preset_rows_view.h"
#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "Views/Editor/preset_list_controller/vx_preset_list_state.h"
#include "Views/Editor/scene_list/scene_list.h"
#include "Views/Editor/vx_editor_page.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "Views/Editor/preset_list_controller/vx_preset_list_operations.h"
#include "dialog/dialog_helper.h"
#include "vx_components_package/vx_button.h"
#include "main/app_main.h"
#include "main/my_app.h"
#include "main_host_window.h"
#include "Views/AppBar/vx_main_page.h"
#include "model/GlobalDataStruct.h"
#include "model/VXCmdCodeAddr.h"
#include "model/VXConnectedDevice.h"
#include "model/VXAppModel.h"
#include "model/VXConnectionHandshake.h"
#include "model/VXDeviceSession.h"
#include "model/VXGlobalEQModel.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "res/assets.h"
#include "usb_tools/VXDeviceManager.h"
#include "usb_tools/VXOutbox.h"
#include "usb_tools/device_manager.h"
#include "utils/sp_utils.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How long the cable must have been silent, with nothing held anywhere and no request of the
// editor's waiting on a timer, for a quiet point: longer than the emulated processor takes to
// answer what it was sent, so an answer still to come is not missed.
constexpr int kSilenceMs = 30;
constexpr int kQuietTimeoutMs = 30000;
constexpr int kConnectTimeoutMs = 30000;
constexpr size_t kHistory = 50;

long rssKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        std::string rest;
        std::getline(status, rest);
    }
    return 0;
}

// The timers running in the window (when given) and in the services of the root (a pending
// request's wait, a retry ...): their number must not grow over a run, and none of the services'
// may run at a quiet point, where a request may still be on its way.
int runningTimers(QWidget* window)
{
    auto& r = VXAppModel::current();
    QList<QObject*> owners;
    owners << &r.outbox() << &r.currentPatch() << &r.presetLibrary() << &r.globalSettings() << &r.globalEQ()
           << &r.deviceSession() << &r.connectionHandshake() << &r.deviceLink();
    if (window) {
        owners << window;
        if (MyApp::instance())
            owners << MyApp::instance();
    }
    int n = 0;
    for (QObject* o : owners)
        if (o)
            for (QTimer* t : o->findChildren<QTimer*>())
                n += t->isActive() ? 1 : 0;
    return n;
}

int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

// Waits for `done` with the event loop asleep between events: a busy loop here would take the
// processor from the emulated processor's thread, and a long run spends most of its time waiting.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(2);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void clickAt(QWidget* w, QPoint at)
{
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

class Soak {
public:
    explicit Soak(const SoakOptions& o) : _o(o), _random(o.seed) {}
    SoakResult run();

private:
    // ---- set-up -------------------------------------------------------------------------------
    bool start();
    void stop();
    bool connectedAndShown() const;
    bool waitConnected();

    // ---- steps ----------------------------------------------------------------------------------
    void step(int n);
    bool widgetStep(int n);
    void serviceStep(int n);
    void processorStep();
    // A change on the unit: its kind (0 to 99) and the numbers its choices are made from. The
    // kinds from kFirstChoosingKind up to kEndChoosingKind press a footswitch or choose a scene
    // or a patch.
    static constexpr int kFirstChoosingKind = 46, kEndChoosingKind = 74;
    struct UnitChange {
        int kind = 0;
        std::array<uint32_t, 3> rolls{};
    };
    QString makeUnitChange(const UnitChange& change);
    // Waits for a change on the unit still being made on its own thread.
    void finishUnitChange();
    // Rename, copy and paste, clear: through the patch list's own operations, their prompts
    // answered with OK as a user would.
    void listStep(int roll);
    void globalStep(uint32_t group);
    bool pressPromptOk();
    void pullCable();

    // ---- quiet points -------------------------------------------------------------------------
    bool quiet() const;
    bool waitQuiet(QString& why);
    QString compare() const;
    // The app's own roads to read again what it may have missed: the patch (a patch change to the
    // same patch), the settings pages' block requests and the handshake's list read.
    void readAgain();
    // What the settings pages ask for when they open: every global block and the EQ.
    void readBlocks();

    void note(const QString& line);
    QString historyText() const;
    int pick(int n) { return n <= 1 ? 0 : int(_random() % uint32_t(n)); }
    int between(int lo, int hi) { return lo + pick(hi - lo + 1); }
    bool chance(int percent) { return pick(100) < percent; }

    VXAppModel& root() const { return VXAppModel::current(); }
    VXModelPresetControl& patch() const { return root().currentPatch(); }
    VXEditorPage* editorPage() const;

    SoakOptions _o;
    std::mt19937 _random;
    SoakResult _r;
    int _step = 0;
    std::deque<QString> _history;
    // When the processor last reported a change of its own (its frames may still wait in the
    // ports' queue, where the cable has not seen them yet).
    Clock::time_point _lastOwnReport{};
    std::thread _unitThread;
    std::mutex _unitLock;
    QString _unitNote;

    QTemporaryDir _scratch;
    std::shared_ptr<LoopbackMidiPorts> _loop;
    std::shared_ptr<WireFaultPorts> _wire;
    std::unique_ptr<emu::EmulatedProcessor> _proc;
    std::unique_ptr<MainHostWindow> _window;
    mutable QPointer<VXEditorPage> _page;
};

bool Soak::start()
{
    if (!_scratch.isValid())
        return false;
    QDir::setCurrent(_scratch.path());
    PreferenceUtils::initWithFile(_scratch.filePath(QStringLiteral("preferences.ini")));
    Assets::setSupportFolder(_scratch.filePath(QStringLiteral("support")));
    PreferenceUtils::setString(QString::fromLatin1(VXPrefKeys::softwareLanguage), QStringLiteral("en"));
    PreferenceUtils::setBool(QString::fromLatin1(VXPrefKeys::firstInstallation), false);
    VXOverlayHost::setAnimationsEnabled(false);

    _loop = std::make_shared<LoopbackMidiPorts>();
    WireFaultPlan plan;
    plan.seed = _o.seed;
    switch (_o.mode) {
    case SoakMode::duplicate: plan.fault = WireFault::duplicate; break;
    case SoakMode::reorder: plan.fault = WireFault::reorder; plan.towardsProcessor = false; break;
    case SoakMode::reorderBoth: plan.fault = WireFault::reorder; break;
    case SoakMode::drop: plan.fault = WireFault::drop; break;
    default: plan.fault = WireFault::none; break;
    }
    _wire = std::make_shared<WireFaultPorts>(_loop, plan);
    static std::shared_ptr<Scheduler> scheduler = std::make_shared<JuceScheduler>();
    VXMIDIManager::installForTesting(_wire, scheduler);
    VXAppModel::reset();
    VXAppModel::create();
    DeviceManager::instance();
    VXDeviceManager::instance().setScanInterval(100);

    _proc = std::make_unique<emu::EmulatedProcessor>(*_loop, "Oriska II Marun");
    vxtest::HandshakeReady ready;
    ready.firmware = "V1.1.1";
    vxtest::makeHandshakeReady(*_proc, ready);
    // Every patch is written by the app's own writer, so the streams can be compared whole.
    const emu::Bytes full = vxtest::fixturePatch(QStringLiteral("full"), QStringLiteral("Soak"));
    const emu::Bytes gaps = vxtest::fixturePatch(QStringLiteral("gaps"), QStringLiteral("Soak"));
    _proc->withState([&](emu::State& s) {
        for (int i = 0; i < emu::State::kPatches; ++i) {
            s.patches[size_t(i)] = i % 3 == 1 ? gaps : full;
            emu::State::setPatchText(s.patches[size_t(i)], emu::State::kNameAt, emu::State::kNameBytes,
                                     "Soak " + std::to_string(i + 1));
        }
    });

    _window = std::make_unique<MainHostWindow>();
    if (VXAppMain::start(_window.get()) != 0)
        return false;
    if (!waitConnected())
        return false;
    readBlocks();
    return true;
}

void Soak::stop()
{
    if (_unitThread.joinable())
        _unitThread.join();
    _window.reset();
    VXAppModel::reset();
    vxtest::drainPosted();
    _proc.reset();
    VXMIDIManager::installForTesting(nullptr, nullptr);
    _wire.reset();
    _loop.reset();
}

bool Soak::connectedAndShown() const
{
    MyApp* app = MyApp::instance();
    if (!app)
        return false;
    const auto& c = app->controller();
    return c.status() == ConnectionStatus::connected && !c.busy() && app->connectPage()->mainPage()
        && patch().curretPreset() && editorPage();
}

bool Soak::waitConnected()
{
    if (!waitUntil([&] { return connectedAndShown(); }, kConnectTimeoutMs))
        return false;
    if (_o.pacingMs > 0)
        if (auto device = VXDeviceManager::instance().getCurrentDevice())
            if (auto native = VXMIDIManager::manager().find(device->handle()))
                native->setQueueIntervalForTesting(_o.pacingMs);
    return true;
}

VXEditorPage* Soak::editorPage() const
{
    // Looked up again only when the page went or hid: a search of the window at every look is
    // most of what a quiet point costs.
    if (!_page || !_page->isVisible())
        _page = _window ? _window->findChild<VXEditorPage*>() : nullptr;
    return _page && _page->isVisible() ? _page.data() : nullptr;
}

void Soak::note(const QString& line)
{
    _history.push_back(QStringLiteral("%1: %2").arg(_step).arg(line));
    while (_history.size() > kHistory)
        _history.pop_front();
    if (_o.verbose)
        std::fprintf(stderr, "%s\n", qPrintable(_history.back()));
}

QString Soak::historyText() const
{
    QStringList lines;
    for (const auto& h : _history)
        lines << QStringLiteral("  ") + h;
    return lines.join(QLatin1Char('\n'));
}

// ---- steps ----------------------------------------------------------------------------------------

void Soak::step(int n)
{
    if (_o.mode == SoakMode::unplug && pick(25) == 0) {
        // The cable goes mid-step: the step's messages may be half sent.
        serviceStep(n);
        vxtest::spinFor(pick(40));
        pullCable();
        return;
    }
    if (pick(100) < 12) {
        processorStep();
        return;
    }
    if (chance(_o.widgetShare) && widgetStep(n))
        return;
    serviceStep(n);
}

bool Soak::widgetStep(int)
{
    VXEditorPage* page = editorPage();
    if (!page)
        return false;
    switch (pick(4)) {
    case 0: {
        const int scene = pick(patch().sceneCount());
        note(QStringLiteral("widget: scene button %1").arg(scene));
        clickAt(page->sceneList(), page->sceneList()->buttonRect(scene).center().toPoint());
        return true;
    }
    case 1: {
        const int position = pick(patch().slotCount());
        note(QStringLiteral("widget: slot %1 tapped").arg(position));
        clickAt(page->chainView(), page->chainView()->slotRect(position).center().toPoint());
        return true;
    }
    case 2: {
        const int position = pick(patch().slotCount());
        note(QStringLiteral("widget: on/off of position %1").arg(position));
        clickAt(page->chainView(), page->chainView()->buttonRect(position).center().toPoint());
        return true;
    }
    default: {
        VXPresetList* list = page->patchList() ? page->patchList()->view() : nullptr;
        if (!list)
            return false;
        VXPresetRowsView* rows = list->state().tab() == VXPresetListState::Tab::all ? list->allRows() : list->styleRows();
        const int index = pick(300);
        const int line = rows->lineOfPatch(index);
        if (line < 0)
            return false;
        QScrollBar* bar = rows->verticalScrollBar();
        const QRect r = rows->lineRect(line);
        if (r.top() < 0 || r.bottom() > rows->viewport()->height())
            bar->setValue(bar->value() + r.top() - rows->viewport()->height() / 3);
        note(QStringLiteral("widget: patch row %1 clicked").arg(index));
        clickAt(rows->viewport(), rows->nameRect(line).center());
        return true;
    }
    }
}

void Soak::serviceStep(int)
{
    auto& c = patch();
    if (!c.curretPreset())
        return;
    const int K = c.slotCount();
    const int roll = pick(100);
    if (roll < 30) {
        // A knob turned: a parameter of a slot with a model, to a value inside its range.
        for (int tries = 0; tries < 12; ++tries) {
            const int slot = pick(K);
            const auto model = c.slotModel(slot);
            if (!model || model->knobs.isEmpty())
                continue;
            const auto knob = model->knobs.at(pick(int(model->knobs.size())));
            if (!knob)
                continue;
            const double lo = knob->displayMin, hi = std::max(knob->displayMin, knob->displayMax);
            const double step = knob->step > 0 ? knob->step : 1.0;
            const int steps = int((hi - lo) / step);
            const double value = lo + step * pick(std::max(1, steps + 1));
            note(QStringLiteral("knob: slot %1 parameter %2 = %3").arg(slot).arg(knob->id).arg(value));
            c.algKnobChangeValueInSlot(slot, knob->id, value);
            return;
        }
    } else if (roll < 38) {
        // The on/off button: the slot's shown state the other way round (a write of the state it
        // already shows is no change on the processor, while the editor's own change takes the
        // slot's state out of scene 0's).
        const int slot = pick(K);
        const int state = c.getModelSwitch(c.curretScene(), slot) == 0 ? 1 : 0;
        note(QStringLiteral("switch: slot %1 in scene %2 -> %3").arg(slot).arg(c.curretScene()).arg(state));
        c.setModelSwitch(c.curretScene(), slot, state, true);
    } else if (roll < 46) {
        // A model chosen for the slot at a chain position, as the model browser chooses it.
        const auto categories = root().catalogue().categories();
        if (categories.isEmpty())
            return;
        const auto category = categories.at(pick(int(categories.size())));
        if (!category || category->models.isEmpty() || category->index < 0 || category->index > 11)
            return;
        const auto model = category->models.at(pick(int(category->models.size())));
        const int position = pick(K);
        c.setSelectModelIndex(position);
        const int slot = c.getSlotID(position);
        note(QStringLiteral("model: position %1 (slot %2) -> %3/%4 %5")
                 .arg(position)
                 .arg(slot)
                 .arg(category->index)
                 .arg(model->code)
                 .arg(model->name));
        c.setSelectModel(slot, category->index, model->code);
    } else if (roll < 54) {
        const int from = pick(K), to = pick(K);
        const bool swap = chance(50);
        note(QStringLiteral("%1: position %2 -> %3").arg(swap ? QStringLiteral("swap") : QStringLiteral("move")).arg(from).arg(to));
        c.effectChainReorder(from, to, swap);
    } else if (roll < 62) {
        const int scene = pick(c.sceneCount());
        note(QStringLiteral("scene: %1").arg(scene));
        c.changeScene(scene);
    } else if (roll < 68) {
        const int index = pick(300);
        note(QStringLiteral("patch list: select %1").arg(index));
        MyApp::instance()->patchList().updateSelectedIndex(index, true);
    } else if (roll < 81) {
        listStep(roll);
    } else if (roll < 90) {
        auto& g = root().globalSettings();
        static const uint32_t groups[] = {0x10000, 0x20000, 0x60000, 0x80000, 0x70000, 0xA0000};
        const uint32_t group = groups[pick(6)];
        if (group == 0x70000 || group == 0xA0000) {
            globalStep(group);
            return;
        }
        const int count = VXCmdCodeAddr::globalBlockItemCount(group, root().connectedDevice().model(), g.firwareVersion());
        if (count <= 0)
            return;
        const uint32_t address = group + uint32_t(between(1, count));
        if (!g.item(address))
            return;
        const int value = pick(3);
        note(QStringLiteral("global: %1 = %2").arg(address, 0, 16).arg(value));
        g.setItem(address, value);
    } else {
        auto& eq = root().globalEQ();
        if (chance(15)) {
            const int value = pick(2);
            note(QStringLiteral("eq: switch %1").arg(value));
            eq.setEQSwitch(value, true);
            return;
        }
        // A drag: several values of one point in a row, the last one kept.
        const int index = pick(VXGlobalEQModel::kFilterParamCount + 1);
        const int moves = between(1, 5);
        for (int m = 0; m < moves; ++m) {
            const double value = double(between(-120, 120)) / 10.0;
            note(QStringLiteral("eq: value %1 = %2").arg(index).arg(value));
            eq.setEQValue(index, value, true);
        }
    }
}

// The Controls page's jack functions, patch footswitch function and global tempo, and the drum
// controls, with values inside their ranges.
void Soak::globalStep(uint32_t group)
{
    auto& g = root().globalSettings();
    if (group == 0x70000) {
        const auto& e = g.expData();
        const int item = between(1, 6);
        if (item <= 3) {
            const auto& list = item == 1 ? e.expFunction : item == 2 ? e.singleFsFunction : e.dualFsFunction;
            if (list.isEmpty())
                return;
            const int slot = pick(int(list.size()));
            const int value = item == 1 ? pick(3) : between(0, 60);
            note(QStringLiteral("global: jack item %1 entry %2 = %3").arg(0x70000 + item, 0, 16).arg(slot).arg(value));
            g.setJackItem(0x70000 + uint32_t(item), slot, value);
            return;
        }
        const uint32_t address = 0x70000 + uint32_t(item + 1); // 0x70005 to 0x70007
        const int value = address == 0x70005 ? between(51, 54) : address == 0x70006 ? pick(2) : between(40, 300);
        note(QStringLiteral("global: %1 = %2").arg(address, 0, 16).arg(value));
        g.setItem(address, value);
        return;
    }
    const int item = between(1, 5);
    const int value = item == 2 ? between(0, 100) : item == 3 ? between(40, 300) : item == 4 ? pick(10) : pick(2);
    note(QStringLiteral("drum: %1 = %2").arg(0xA0000 + item, 0, 16).arg(value));
    g.setItem(0xA0000 + uint32_t(item), value);
}

bool Soak::pressPromptOk()
{
    VXOverlayHost* host = VXOverlayHost::forWidget(_window.get());
    PromptDialog* prompt = nullptr;
    waitUntil([&] {
        const auto layer = host ? host->topmostModal() : nullptr;
        prompt = layer ? qobject_cast<PromptDialog*>(layer->content()) : nullptr;
        return prompt != nullptr;
    }, 2000);
    if (!prompt)
        return false;
    prompt->okButton()->click();
    return true;
}

void Soak::listStep(int roll)
{
    VXEditorPage* page = editorPage();
    if (!page || !page->patchList())
        return;
    VXPresetListOperations& ops = page->patchList()->operations();
    auto& lib = root().presetLibrary();
    if (roll < 74) {
        const int index = pick(300);
        const QString name = QStringLiteral("S%1-%2").arg(_o.seed).arg(pick(100000));
        note(QStringLiteral("rename: patch %1 -> %2").arg(index).arg(name));
        ops.renamePatch(index, name);
    } else if (roll < 78) {
        const int src = pick(300), dst = pick(300);
        note(QStringLiteral("copy: patch %1, paste onto %2").arg(src).arg(dst));
        ops.operate(PsOperate::copyPreset, 0, src);
        if (lib.copyIndex() != src)
            note(QStringLiteral("copy: not taken"));
        ops.operate(PsOperate::pastePreset, 0, dst);
        if (!pressPromptOk())
            note(QStringLiteral("paste: no prompt"));
    } else {
        const int index = pick(300);
        note(QStringLiteral("clear: patch %1").arg(index));
        ops.operate(PsOperate::DeletePreset, 0, index);
        if (!pressPromptOk())
            note(QStringLiteral("clear: no prompt"));
    }
}

void Soak::processorStep()
{
    // A change made on the unit, at any time: most right now, between the editor's own steps; some
    // a few milliseconds later from another thread, while the editor's next step is on its way.
    // What is changed is drawn from the seed here; the slot, parameter and range are read from
    // what the processor holds when the change is made.
    finishUnitChange();
    UnitChange change;
    change.kind = pick(100);
    for (auto& r : change.rolls)
        r = uint32_t(_random());
    if (_o.mode == SoakMode::reorder || _o.mode == SoakMode::reorderBoth) {
        // A cable that reorders what the processor sends can put its report of a change behind an
        // echo or a report of the same item sent after it: nothing on the wire tells which is the
        // later (no sequence number), so the change is made when nothing is on the way.
        QString why;
        if (!waitQuiet(why))
            return;
        note(QStringLiteral("processor: %1").arg(makeUnitChange(change)));
        _lastOwnReport = Clock::now();
        // Nor may the editor's next echo overtake the report on its way.
        waitQuiet(why);
        return;
    }
    // A scene or patch chosen on the unit (or by a footswitch) while a knob write of the editor
    // is on its way: the write carries no scene, so the processor stores it in its new scene while
    // the editor stored it in the one it showed. Nothing tells the two apart; those changes are
    // made when nothing is on the way and their reports awaited, the others at any time.
    const bool choosesScene = change.kind >= kFirstChoosingKind && change.kind < kEndChoosingKind;
    if (choosesScene) {
        QString why;
        if (!waitQuiet(why))
            return;
    } else if (chance(30)) {
        const int delayMs = between(1, 40);
        note(QStringLiteral("processor: a change on the unit in %1 ms").arg(delayMs));
        _unitThread = std::thread([this, change, delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            const QString what = makeUnitChange(change);
            std::lock_guard<std::mutex> g(_unitLock);
            _unitNote = what;
        });
        return;
    }
    note(QStringLiteral("processor: %1").arg(makeUnitChange(change)));
    _lastOwnReport = Clock::now();
    // The editor's next step waits until the report has reached it: a knob turned while the report
    // is on its way lands in the processor's new scene and in the editor's old one (no write
    // carries its scene), a race of the processor's changes at any time, not of this step.
    QString why;
    waitQuiet(why);
}

void Soak::finishUnitChange()
{
    if (!_unitThread.joinable())
        return;
    _unitThread.join();
    std::lock_guard<std::mutex> g(_unitLock);
    note(QStringLiteral("processor (made meanwhile): %1").arg(_unitNote));
    _lastOwnReport = Clock::now();
}

// Runs on either thread: only the emulator (which takes changes from any thread) is touched.
QString Soak::makeUnitChange(const UnitChange& change)
{
    emu::Bytes stream = _proc->withState([](emu::State& s) { return s.currentStream(); });
    emu::PatchImage image(stream);
    const auto roll = [&](int i, int n) { return n <= 1 ? 0 : int(change.rolls[size_t(i)] % uint32_t(n)); };
    const int K = image.slots();
    if (change.kind < 36) {
        // A knob of a slot that holds a model, to a value inside its display range.
        for (int tries = 0; tries < K; ++tries) {
            const int slot = (roll(0, K) + tries) % K;
            const auto& params = emu::Catalogue::builtIn().parameters(image.category(slot), image.model(slot));
            if (params.empty())
                continue;
            const emu::EmuParameter& d = params[size_t(roll(1, int(params.size())))];
            const double lo = std::min(d.displayMin, d.displayMax), hi = std::max(d.displayMin, d.displayMax);
            const float value = d.type == 3 ? float(roll(2, 2)) : float(lo + (hi - lo) * roll(2, 1001) / 1000.0);
            _proc->turnKnob(slot, d.id, value);
            return QStringLiteral("knob turned on the unit: slot %1 parameter %2 = %3").arg(slot).arg(d.id).arg(double(value));
        }
        return QStringLiteral("no knob to turn on the unit");
    }
    if (change.kind < 46) {
        const int slot = roll(0, K);
        const bool on = roll(1, 2) == 1;
        _proc->switchSlot(slot, on);
        return QStringLiteral("slot %1 switched %2 on the unit").arg(slot).arg(on ? QStringLiteral("on") : QStringLiteral("off"));
    }
    if (change.kind < 56) {
        const int n = roll(0, image.layout().fs);
        const bool did = _proc->pressFootswitch(n);
        return QStringLiteral("footswitch %1 pressed (%2)").arg(n).arg(did ? QStringLiteral("acted") : QStringLiteral("no function"));
    }
    if (change.kind < 68) {
        const int scene = roll(0, image.scenes());
        _proc->chooseScene(scene);
        return QStringLiteral("scene %1 chosen on the unit").arg(scene);
    }
    if (change.kind < 74) {
        const int index = roll(0, emu::State::kPatches);
        _proc->choosePatch(index);
        return QStringLiteral("patch %1 chosen on the unit").arg(index);
    }
    if (change.kind < 82) {
        const int scene = roll(0, image.scenes()), volume = roll(1, 101);
        _proc->setSceneVolume(scene, volume);
        return QStringLiteral("scene %1 volume %2 on the unit").arg(scene).arg(volume);
    }
    if (change.kind < 90) {
        const int scene = roll(0, image.scenes()), tempo = 40 + roll(1, 261);
        _proc->setSceneTempo(scene, tempo);
        return QStringLiteral("scene %1 tempo %2 on the unit").arg(scene).arg(tempo);
    }
    if (change.kind < 98) {
        // A one-byte global setting, in the range the editor's own steps use.
        static const std::pair<int32_t, int> items[] = {{0x10000, 13}, {0x20000, 9}, {0x60000, 9}, {0x80000, 13}};
        const auto& [group, count] = items[size_t(roll(0, 4))];
        const int32_t address = group + 1 + roll(1, count);
        const int value = roll(2, 3);
        _proc->setGlobalItem(address, emu::Bytes{uint8_t(value)});
        return QStringLiteral("global %1 = %2 on the unit").arg(address, 0, 16).arg(value);
    }
    _proc->resetEq();
    return QStringLiteral("global EQ reset on the unit");
}

void Soak::pullCable()
{
    note(QStringLiteral("cable pulled"));
    _proc->unplug();
    _lastOwnReport = Clock::now();
    const bool gone = waitUntil(
        [&] { return MyApp::instance()->controller().status() == ConnectionStatus::notConnected; }, kConnectTimeoutMs);
    vxtest::spinFor(between(20, 200));
    note(QStringLiteral("cable plugged back"));
    _proc->plug();
    _lastOwnReport = Clock::now();
    if (!gone || !waitConnected())
        note(QStringLiteral("the editor did not connect again"));
    else
        readBlocks();
}

// ---- quiet points ---------------------------------------------------------------------------------

bool Soak::quiet() const
{
    if (!connectedAndShown())
        return false;
    auto& out = root().outbox();
    if (out.heldCount() != 0 || out.followUpPending())
        return false;
    if (_wire->pending() != 0 || patch().patchRequestWaiting() || runningTimers(nullptr) != 0)
        return false;
    if (auto device = VXDeviceManager::instance().getCurrentDevice()) {
        auto native = VXMIDIManager::manager().find(device->handle());
        if (native && !native->queuedAddresses().empty())
            return false;
    }
    const auto last = std::max(_wire->lastTraffic(), _lastOwnReport);
    return Clock::now() - last >= std::chrono::milliseconds(kSilenceMs);
}

bool Soak::waitQuiet(QString& why)
{
    finishUnitChange();
    if (waitUntil([&] { return quiet(); }, kQuietTimeoutMs)) {
        vxtest::drainPosted();
        return true;
    }
    why = QStringLiteral("no quiet point within %1 s (held %2, follow-up %3, wire %4, connected %5)")
              .arg(kQuietTimeoutMs / 1000)
              .arg(root().outbox().heldCount())
              .arg(root().outbox().followUpPending())
              .arg(_wire->pending())
              .arg(connectedAndShown());
    return false;
}

QString Soak::compare() const
{
    return soakDifference(root(), *_proc);
}

void Soak::readAgain()
{
    auto& c = patch();
    note(QStringLiteral("read again: patch %1, the global blocks, the patch list").arg(c.curretIndex()));
    c.changeCurretIndex(c.curretIndex());
    readBlocks();
    root().presetLibrary().startLoadPresetList();
}

void Soak::readBlocks()
{
    auto& g = root().globalSettings();
    for (auto b : {GlobalDataStruct::Block::inputsAndOutputs, GlobalDataStruct::Block::usbAudio, GlobalDataStruct::Block::midi,
                   GlobalDataStruct::Block::expAndTempo, GlobalDataStruct::Block::display, GlobalDataStruct::Block::drum})
        g.requestBlock(b);
    root().globalEQ().requestBlock();
}

SoakResult Soak::run()
{
    QElapsedTimer clock;
    clock.start();
    if (!start()) {
        _r.ok = false;
        _r.failure = QStringLiteral("the editor did not connect to the emulated processor");
        stop();
        return _r;
    }
    if (_o.mode != SoakMode::none && _o.mode != SoakMode::unplug)
        _wire->setActive(true);

    int nextQuiet = between(1, _o.quietEvery);
    int cleanSince = 0; // the step of the last quiet point without a difference
    for (_step = 1; _step <= _o.steps; ++_step) {
        step(_step);
        vxtest::drainPosted();
        _r.stepsRun = _step;
        if (_o.progressEvery > 0 && _step % _o.progressEvery == 0)
            std::fprintf(stderr, "soak seed %u mode %s: step %d, %d quiet points, %.0f s, rss %ld kB, files %d, timers %d\n", _o.seed,
                         qPrintable(soakModeName(_o.mode)), _step, _r.quietPoints, double(clock.elapsed()) / 1000.0, rssKb(),
                         openFiles(), runningTimers(_window.get()));
        if (_step == _o.resourceFrom) {
            QString why;
            if (!waitQuiet(why)) {
                _r.ok = false;
                _r.failure = why;
                break;
            }
            _r.rssAtFromKb = rssKb();
            _r.filesAtFrom = openFiles();
            _r.timersAtFrom = runningTimers(_window.get());
        }
        if (--nextQuiet > 0 && _step != _o.steps)
            continue;
        nextQuiet = between(1, _o.quietEvery);
        QString why;
        if (!waitQuiet(why)) {
            _r.ok = false;
            _r.failure = why;
            break;
        }
        ++_r.quietPoints;
        // The emulated processor's record of every packet would grow with the run and hide the
        // editor's own memory figure.
        _proc->forgetReceived();
        QString diff = compare();
        if (!diff.isEmpty()) {
            // A timer of the editor's own (the wait between choosing a patch and reading it) may
            // not have run yet on a loaded machine: a difference counts once it outlasts a second
            // more of quiet.
            vxtest::spinFor(1000);
            if (!waitQuiet(why)) {
                _r.ok = false;
                _r.failure = why;
                break;
            }
            diff = compare();
        }
        if (diff.isEmpty()) {
            cleanSince = _step;
            continue;
        }
        if (_o.measureDrops) {
            _r.stepsUntilDiffer.push_back(_step - cleanSince);
            note(QStringLiteral("differs: %1").arg(diff.section(QLatin1Char('\n'), 0, 0)));
            readAgain();
            if (!waitQuiet(why)) {
                _r.ok = false;
                _r.failure = why;
                break;
            }
            diff = compare();
            if (diff.isEmpty()) {
                ++_r.recoveredByRoads;
                cleanSince = _step;
                continue;
            }
            ++_r.notRecovered;
        }
        _r.ok = false;
        _r.failure = QStringLiteral("difference at step %1 (seed %2, mode %3):\n%4\nthe last %5 steps:\n%6")
                         .arg(_step)
                         .arg(_o.seed)
                         .arg(soakModeName(_o.mode))
                         .arg(diff)
                         .arg(_history.size())
                         .arg(historyText());
        break;
    }
    if (_r.ok && _o.resourceFrom > 0 && _o.steps >= _o.resourceFrom) {
        _r.rssAtEndKb = rssKb();
        _r.filesAtEnd = openFiles();
        _r.timersAtEnd = runningTimers(_window.get());
        if (_r.rssAtEndKb - _r.rssAtFromKb > _o.rssLimitKb) {
            _r.ok = false;
            _r.failure = QStringLiteral("memory grew by %1 kB from step %2 to %3").arg(_r.rssAtEndKb - _r.rssAtFromKb).arg(_o.resourceFrom).arg(_o.steps);
        } else if (_r.filesAtEnd > _r.filesAtFrom) {
            _r.ok = false;
            _r.failure = QStringLiteral("open files grew from %1 to %2").arg(_r.filesAtFrom).arg(_r.filesAtEnd);
        } else if (_r.timersAtEnd > _r.timersAtFrom) {
            _r.ok = false;
            _r.failure = QStringLiteral("running timers grew from %1 to %2").arg(_r.timersAtFrom).arg(_r.timersAtEnd);
        }
    }
    const auto counts = _wire->counts();
    _r.framesSpoilt = counts.duplicated + counts.dropped + counts.delayed;
    _r.frames = counts.frames;
    stop();
    _r.seconds = double(clock.elapsed()) / 1000.0;
    return _r;
}

} // namespace

bool soakModeFromName(const QString& name, SoakMode& out)
{
    for (SoakMode m : {SoakMode::none, SoakMode::duplicate, SoakMode::reorder, SoakMode::reorderBoth, SoakMode::drop, SoakMode::unplug})
        if (name == soakModeName(m)) {
            out = m;
            return true;
        }
    return false;
}

QString soakModeName(SoakMode mode)
{
    switch (mode) {
    case SoakMode::none: return QStringLiteral("none");
    case SoakMode::duplicate: return QStringLiteral("duplicate");
    case SoakMode::reorder: return QStringLiteral("reorder");
    case SoakMode::reorderBoth: return QStringLiteral("reorder-both");
    case SoakMode::drop: return QStringLiteral("drop");
    case SoakMode::unplug: return QStringLiteral("unplug");
    }
    return QStringLiteral("none");
}

QString soakCommand(const SoakOptions& o)
{
    QString cmd = QStringLiteral("soak --seed %1 --steps %2 --mode %3").arg(o.seed).arg(o.steps).arg(soakModeName(o.mode));
    if (o.measureDrops)
        cmd += QStringLiteral(" --measure");
    if (o.pacingMs > 0)
        cmd += QStringLiteral(" --pace %1").arg(o.pacingMs);
    if (o.widgetShare != 20)
        cmd += QStringLiteral(" --widgets %1").arg(o.widgetShare);
    if (o.quietEvery != 6)
        cmd += QStringLiteral(" --quiet-every %1").arg(o.quietEvery);
    return cmd;
}

SoakResult runSoak(const SoakOptions& options)
{
    Soak soak(options);
    return soak.run();
}
