/*
 * Builds the application's services, joins them together and hands them out by reference. The
 * constructor fills Parts step by step, since later services take earlier ones, then connects them
 * with Qt signals and with callbacks that hold plain pointers into Parts. Because of those
 * pointers, a change to the building order has to be matched in the destructor. Two slots keep
 * track of roots: processRoot() owns the one that create() makes, while currentRoot() only points
 * at the root in use, which may be one built on its own.
 */
#include "model/VXAppModel.h"

#include "model/GlobalDataStruct.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/PreListenerManage.h"
#include "model/VXCaptureList.h"
#include "model/VXConnectedDevice.h"
#include "model/VXConnectionHandshake.h"
#include "model/VXDeviceSession.h"
#include "model/VXDrumMachine.h"
#include "model/VXGlobalEQModel.h"
#include "model/VXModelOperate.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXModelPreset/VXPresetLinks.h"
#include "model/VXUserIRList.h"
#include "model/cloud/vx_file_manager.h"
#include "utils/tc_helper.h"
#include "utils/vx_task_manager.h"
#include "main/platform/browser.h"
#include "model/VXUpdateCheck.h"
#include "main/platform/network_status.h"
#include "provider/filter_control.h"
#include "provider/user_menu_controller.h"
#include "provider/user_provider.h"
#include "provider/velmora_community_controller.h"
#include "res/assets.h"
#include "res/community_bases.h"
#include "res/http_request.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "usb_tools/VXDeviceManager.h"
#include "usb_tools/device_manager.h"
#include "usb_tools/VXOutbox.h"
#include "usb_tools/VXReplyRouter.h"
#include "utils/SecureStore.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QtDebug>
#include <QThread>

namespace {

// A root still held here at exit is destroyed with the other statics, so reset() is the way to
// drop it earlier.
std::unique_ptr<VXAppModel>& processRoot()
{
    static std::unique_ptr<VXAppModel> root;
    return root;
}

VXAppModel*& currentRoot()
{
    static VXAppModel* current = nullptr;
    return current;
}

} // namespace

// Members are built in declaration order and destroyed in the reverse order.
struct VXAppModel::Parts {
    std::unique_ptr<EventBus> bus;
    std::unique_ptr<VXReplyRouter> router;
    std::unique_ptr<VXDeviceManager> link;
    std::unique_ptr<VXConnectedDevice> device;
    std::unique_ptr<VXOutbox> outbox;
    std::unique_ptr<VXModelManagerCenter> catalogue;
    std::unique_ptr<GlobalDataStruct> globals;
    std::unique_ptr<VXGlobalEQModel> eq;
    std::unique_ptr<VXModelPresetControl> patch;
    std::unique_ptr<VXPresetLibrary> library;
    std::unique_ptr<VXUserIRList> userIRs;
    std::unique_ptr<VXCaptureList> captures;
    std::unique_ptr<VXDrumMachine> drum;
    std::unique_ptr<VXDeviceSession> session;
    std::unique_ptr<VXConnectionHandshake> handshake;
    std::unique_ptr<VTaskMangager> tasks;
    std::unique_ptr<TcHelper> conversion;
    // The callbacks are filled in by the constructor and hold raw pointers to the link, outbox,
    // library, catalogue and captures, so they may be called only while those live.
    VXPresetLinks links;
    std::unique_ptr<GlobalSoftwareSettings> preferences;
    std::unique_ptr<QNetworkAccessManager> network;
    std::unique_ptr<VXNetworkStatus> connectivity;
    std::unique_ptr<UserProvider> user;
    std::unique_ptr<HttpRequestUtil> requests;
    std::unique_ptr<FilterControl> filters;
    std::unique_ptr<VelmoraCommunityController> communityMenu;
    std::unique_ptr<VXFileManager> downloads;
    std::unique_ptr<UserInfoSharedInstance> signInGate;
    std::unique_ptr<VXBrowser> ownBrowser;
    // Points at ownBrowser or at the browser from the options, and owns neither.
    VXBrowser* browser = nullptr;
    std::unique_ptr<VXUpdateCheck> updates;
    std::unique_ptr<PreListenerManage> preListen;
};

VXAppModel::VXAppModel(VXAppModelOptions options) : _p(std::make_unique<Parts>())
{
    Parts& p = *_p;
    p.bus = std::make_unique<EventBus>();
    // Handlers run on the UI thread, whichever thread built the root.
    if (QCoreApplication* app = QCoreApplication::instance(); app && p.bus->thread() != app->thread())
        p.bus->moveToThread(app->thread());
    p.router = std::make_unique<VXReplyRouter>();
    p.link = std::make_unique<VXDeviceManager>(*p.bus, *p.router);
    p.device = std::make_unique<VXConnectedDevice>();
    // Read before the next line moves the transport out, because a moved-from std::function cannot
    // be relied on to tell whether it was set.
    const bool recording = options.transport != nullptr;
    p.outbox = options.transport ? std::make_unique<VXOutbox>(std::move(options.transport))
                                 : std::make_unique<VXOutbox>(*p.link);
    p.catalogue = std::make_unique<VXModelManagerCenter>(*p.device, *p.bus);
    // The callback looks the patch up at each call because the patch is built after the record.
    // Until then it answers nullopt, as it does when the patch has no current preset.
    p.globals = std::make_unique<GlobalDataStruct>(*p.outbox, *p.router, *p.device, *p.bus, [this]() -> std::optional<int> {
        const auto preset = _p->patch ? _p->patch->curretPreset() : nullptr;
        return preset ? std::optional<int>(preset->presetInfo.expPedalCount) : std::nullopt;
    });
    p.eq = std::make_unique<VXGlobalEQModel>(*p.outbox, *p.router);

    // The editor's tempo control reads and stores the global tempo of the record.
    VXControlGlobalTempo tempo;
    // The tempo callbacks keep this pointer and move into the patch, which the destructor drops
    // before the record.
    GlobalDataStruct* globals = p.globals.get();
    tempo.bpmSwitch = [globals] { return static_cast<int>(globals->expData().bpmSwitch); };
    tempo.bpmGlobal = [globals] { return static_cast<int>(globals->expData().bpmGlobal); };
    tempo.setBpmGlobal = [globals](int value) { globals->storeGlobalTempo(value); };
    // Replaces only what the patch reads: the lookups in p.links and the loading on a firmware
    // answer still use the app's own catalogue.
    VXControlCatalogue& definitions = options.catalogue ? *options.catalogue : *p.catalogue;
    p.patch = std::make_unique<VXModelPresetControl>(*p.outbox, *p.router, definitions, *p.device, std::move(tempo),
                                                     *p.bus);
    p.library = std::make_unique<VXPresetLibrary>(*p.outbox, *p.router, *p.patch);
    p.userIRs = std::make_unique<VXUserIRList>(*p.outbox, *p.router);
    p.captures = std::make_unique<VXCaptureList>(*p.outbox, *p.router, *p.device);
    p.drum = std::make_unique<VXDrumMachine>(*p.globals, *p.patch);
    p.session = std::make_unique<VXDeviceSession>(*p.outbox, *p.router, *p.link, *p.bus);
    // The services go in by position, so their order here must match Services, and each must
    // already be built.
    p.handshake = std::make_unique<VXConnectionHandshake>(VXConnectionHandshake::Services{
        *p.link, *p.bus, *p.patch, *p.library, *p.globals, *p.userIRs, *p.captures, *p.session, *p.device});
    p.tasks = std::make_unique<VTaskMangager>();
    p.conversion = std::make_unique<TcHelper>(*p.bus, TcHelper::libraryNative(*p.link));

    // What the feature rules read: the model of the processor the link found, the firmware text
    // the record holds; the catalogue for that pair is loaded at each firmware answer.
    VXDeviceManager* link = p.link.get();
    VXConnectedDevice* device = p.device.get();
    // The device is the context object, so Qt drops this connection when the device is destroyed,
    // which happens before the link goes. With no current device the model becomes none instead of
    // keeping its last value.
    QObject::connect(link, &VXDeviceManager::currentDeviceChanged, device, [link, device] {
        const auto current = link->getCurrentDevice();
        device->setModel(current ? current->model() : VXDeviceModel::none);
    });
    QObject::connect(globals, &GlobalDataStruct::firmwareVersionChanged, device,
                     [globals, device] { device->setFirmwareVersion(globals->firwareVersion()); });
    VXModelManagerCenter* catalogue = p.catalogue.get();
    QObject::connect(globals, &GlobalDataStruct::firmwareVersionAnswered, catalogue, [catalogue] { catalogue->onInit(); });
    // The processor went away: nothing held for it leaves any more.
    VXOutbox* outbox = p.outbox.get();
    QObject::connect(p.router.get(), &VXReplyRouter::deviceGone, outbox, [outbox] { outbox->clear(); });
    // An echo that comes back after the echo of a newer write to its address must not put its
    // older value back.
    p.router->setStaleFilter([outbox](uint32_t address, const VXByteList& data) { return outbox->isStaleEcho(address, data); });

    // Patch files and the record's imports: through the outbox, into the library's rows, with the
    // catalogue's lookups and the capture list's states.
    VXPresetLinks& links = p.links;
    // A recording transport counts as connected. Without that test, a root with no processor would
    // report itself unconnected although its outbox takes messages.
    links.connected = [link, recording] { return recording || link->getCurrentDevice() != nullptr; };
    links.writer = [outbox](uint32_t address, const VXPayloadMap& payload) { return outbox->write(address, payload); };
    links.requester = [outbox](uint32_t address) { return outbox->request(address, VXPayloadMap()); };
    VXPresetLibrary* library = p.library.get();
    links.presetListSize = [library] { return int(library->presetList().size()); };
    links.setPresetListRow = [library](int index, const QString& name, const QString& style, const QString& author,
                                       const QString& info) { library->setRowTexts(index, name, style, author, info); };
    // Nullopt means that the catalogue has no such model; an empty list means that the model
    // exists but none of its knobs qualifies.
    links.syncSwitches = [catalogue](int category, int code) -> std::optional<QList<VXPresetSyncSwitch>> {
        const auto model = catalogue->getModel(category, code);
        if (!model)
            return std::nullopt;
        QList<VXPresetSyncSwitch> switches;
        for (qsizetype i = 0; i < model->knobs.size(); ++i) {
            const auto& knob = model->knobs.at(i);
            // The stored index is the place in the full knob list, not among the matches: if only
            // the third knob has type 3 and a sync of 0 or more, the result is one entry with
            // index 2 and that knob's id.
            if (knob->type == 3 && knob->sync >= 0)
                switches.append(VXPresetSyncSwitch{static_cast<int>(i), knob->id});
        }
        return switches;
    };
    // Nullopt stands for an unknown model only; for a known one the lookup's answer is passed on
    // unchanged.
    links.knobIndexWithId = [catalogue](int category, int code, int id) -> std::optional<int> {
        const auto model = catalogue->getModel(category, code);
        if (!model)
            return std::nullopt;
        return model->getKnobModelIndexWithId(id);
    };
    VXCaptureList* captures = p.captures.get();
    links.toneCatchState = [captures](int c) { return captures->stateOf(c); };

    p.preferences = std::make_unique<GlobalSoftwareSettings>(*p.bus);

    p.network = std::make_unique<QNetworkAccessManager>();
    p.connectivity = std::make_unique<VXSystemNetworkStatus>();
    p.user = std::make_unique<UserProvider>(SecureStore::sharedInstance());
    const VXCommunityBases bases = VXCommunityBases::fromSettings();
    for (const QString& warning : bases.warnings())
        qWarning().noquote() << warning;
    p.requests = std::make_unique<HttpRequestUtil>(*p.network, *p.connectivity, *p.user, bases);
    p.filters = std::make_unique<FilterControl>(*p.requests);
    p.communityMenu = std::make_unique<VelmoraCommunityController>();
    p.signInGate = std::make_unique<UserInfoSharedInstance>(*p.user);
    p.downloads = std::make_unique<VXFileManager>(
        options.downloadsRoot.isEmpty() ? Assets::supportFolder()
                                        : options.downloadsRoot,
        *p.requests, *p.user);
    if (!options.browser)
        p.ownBrowser = std::make_unique<VXDesktopBrowser>();
    p.browser = options.browser ? options.browser : p.ownBrowser.get();
    const VXUpdateBases updateBases = VXUpdateBases::fromSettings();
    for (const QString& warning : updateBases.warnings())
        qWarning().noquote() << warning;
    p.updates = std::make_unique<VXUpdateCheck>(*p.network, *p.globals, *p.device, updateBases);
    // The community's pre-listen: patches into the edit buffer, with the network check.
    VXNetworkStatus* connectivity = p.connectivity.get();
    // Built after the callbacks of p.links have been set. The online check is passed as a callback
    // so that the state is read when it is needed, not fixed at construction.
    p.preListen = std::make_unique<PreListenerManage>(
        VXOperateServices{*p.library, *p.captures, *p.userIRs, p.links, *p.session, *p.device}, *p.outbox,
        [connectivity] { return connectivity->isOnline(); });

    // Kept so that the destructor can put the earlier root back. Roots therefore nest: the newer
    // has to go before the older, or this pointer would lead to a destroyed root.
    _previous = currentRoot();
    // Registered last, so instance() does not give out this root half built. A service constructor
    // must not call current(): with no earlier root, that would start building another one.
    currentRoot() = this;
}

VXAppModel::~VXAppModel()
{
    // Done before the services go, so instance() no longer gives out a root that is being taken
    // down. If a newer root is current, its registration stays.
    if (currentRoot() == this)
        currentRoot() = _previous;
    // The resets run opposite to the order of building. Each leaves a null pointer behind, which a
    // callback can test for, as the record's callback does with the patch.
    Parts& p = *_p;
    p.preListen.reset();
    p.updates.reset();
    // Cleared first so that it does not point at a destroyed ownBrowser; a browser from the
    // options is left alive.
    p.browser = nullptr;
    p.ownBrowser.reset();
    // Goes before the sign-in gate because it was built after it, although Parts declares the two
    // the other way round.
    p.downloads.reset();
    p.signInGate.reset();
    p.communityMenu.reset();
    p.filters.reset();
    p.requests.reset();
    p.user.reset();
    p.connectivity.reset();
    p.network.reset();
    p.preferences.reset();
    // The link first stops scanning and drops its device, so nothing arrives while the services go.
    p.link->stopScanTimer();
    p.handshake.reset();
    p.session.reset();
    p.drum.reset();
    p.captures.reset();
    p.userIRs.reset();
    p.library.reset();
    // The pointer is emptied before the patch is deleted, so the record's pedal count callback
    // gives nullopt from here on instead of reaching a dying patch.
    p.patch.reset();
    p.eq.reset();
    p.globals.reset();
    p.catalogue.reset();
    p.outbox.reset();
    p.device.reset();
    p.link.reset();
    p.router.reset();
    p.bus.reset();
}

// These accessors are const yet give non-const references, because the root's constness does not
// extend to what its pointers lead to. A reference kept after the root is destroyed dangles.
EventBus& VXAppModel::eventBus() const { return *_p->bus; }
VXReplyRouter& VXAppModel::router() const { return *_p->router; }
VXDeviceManager& VXAppModel::deviceLink() const { return *_p->link; }
VXConnectedDevice& VXAppModel::connectedDevice() const { return *_p->device; }
VXOutbox& VXAppModel::outbox() const { return *_p->outbox; }
VXModelManagerCenter& VXAppModel::catalogue() const { return *_p->catalogue; }
GlobalDataStruct& VXAppModel::globalSettings() const { return *_p->globals; }
VXGlobalEQModel& VXAppModel::globalEQ() const { return *_p->eq; }
VXModelPresetControl& VXAppModel::currentPatch() const { return *_p->patch; }
VXPresetLibrary& VXAppModel::presetLibrary() const { return *_p->library; }
VXUserIRList& VXAppModel::userIRs() const { return *_p->userIRs; }
VXCaptureList& VXAppModel::captures() const { return *_p->captures; }
VXDrumMachine& VXAppModel::drumMachine() const { return *_p->drum; }
VXDeviceSession& VXAppModel::deviceSession() const { return *_p->session; }
VXConnectionHandshake& VXAppModel::connectionHandshake() const { return *_p->handshake; }
VTaskMangager& VXAppModel::taskQueue() const { return *_p->tasks; }
TcHelper& VXAppModel::captureConversion() const { return *_p->conversion; }
PreListenerManage& VXAppModel::preListen() const { return *_p->preListen; }
std::function<QString(const QString& path)> VXAppModel::wavNormaliser() const
{
    // Captures nothing and calls a static function, so the returned callable may outlive the root.
    return [](const QString& path) { return DeviceManager::getNormalWav(path); };
}
const VXPresetLinks& VXAppModel::presetLinks() const { return _p->links; }
GlobalSoftwareSettings& VXAppModel::preferences() const { return *_p->preferences; }
QNetworkAccessManager& VXAppModel::network() const { return *_p->network; }
VXNetworkStatus& VXAppModel::connectivity() const { return *_p->connectivity; }
UserProvider& VXAppModel::userProvider() const { return *_p->user; }
HttpRequestUtil& VXAppModel::communityRequests() const { return *_p->requests; }
FilterControl& VXAppModel::filterControl() const { return *_p->filters; }
VelmoraCommunityController& VXAppModel::communityMenu() const { return *_p->communityMenu; }
VXFileManager& VXAppModel::downloadsStore() const { return *_p->downloads; }
UserInfoSharedInstance& VXAppModel::signInGate() const { return *_p->signInGate; }
VXBrowser& VXAppModel::browser() const { return *_p->browser; }
VXUpdateCheck& VXAppModel::updateCheck() const { return *_p->updates; }

VXAppModel& VXAppModel::create()
{
    // Taken by reference so that the assignment below fills the slot itself. The root gets default
    // options, and later calls return the same one until reset().
    auto& root = processRoot();
    if (!root)
        root = std::make_unique<VXAppModel>();
    return *root;
}

// Builds nothing, so callers must expect null when no root is registered.
VXAppModel* VXAppModel::instance() { return currentRoot(); }

VXAppModel& VXAppModel::current()
{
    // A root built on its own takes precedence here; the process's root is built only when none is
    // registered.
    if (VXAppModel* root = currentRoot())
        return *root;
    return create();
}

// Does nothing when create() has made no root, and leaves a root built on its own standing.
void VXAppModel::reset() { processRoot().reset(); }
