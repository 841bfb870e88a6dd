// The app model: the one composition root. It builds every service the screens bind to, once, in
// one known order, hands each the collaborators it needs through its constructor and owns them all.
// Nothing is wired through static setters, so tests build a fresh root per case (or only the
// services they need) and nothing leaks from one case to the next.
//
// The order (each service is built after everything it is handed):
//   1. the event bus, on the UI thread;
//   2. the reply router, the device link (its message sink is the router, so no message of the
//      processor reaches a screen before its owner has stored it) and the connected device;
//   3. the outbox, the one way out to the processor;
//   4. the effect catalogue (read-only once loaded);
//   5. the global settings record and the global EQ;
//   6. the current patch, then the patch library (the 300 rows), the user IRs, the captures and the
//      drum machine (on the record's drum group);
//   7. the device session (acknowledgements, lock notices, device information, the wireless-driver
//      check), then the connection handshake over all of the above, the queue of stepped
//      device operations and the model-file conversion (on the library over the device link);
//   8. the preferences (the editor's own flags, the window size, the look);
//   9. the community account: the network access, the connectivity check, the signed-in user (on
//      the app's credential store), the request layer on the community bases of this run, the
//      filter catalogues, the community menu row and the sign-in gate, the web browser, and the
//      pre-listen of downloaded patches.
//  10. the update check over the same network access, the global settings record and the
//      connected device.
// Nothing is started: the app shell starts scanning for the processor when its first page shows.
// Destruction runs in the reverse order.
//
// The UI-side holders (the overlay host, the interactions port, the editor's chain state) belong
// to the root view, which is handed this model.
#pragma once

#include "usb_tools/VXMIDIMessage.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class EventBus;
class FilterControl;
class VXFileManager;
class HttpRequestUtil;
class QNetworkAccessManager;
class UserInfoSharedInstance;
class UserProvider;
class VXBrowser;
class VXUpdateCheck;
class VXNetworkStatus;
class VelmoraCommunityController;
class GlobalDataStruct;
class GlobalSoftwareSettings;
class VXCaptureList;
class VXConnectedDevice;
class VXConnectionHandshake;
class VXControlCatalogue;
class VXDeviceManager;
class VXDeviceSession;
class VXDrumMachine;
class VXGlobalEQModel;
class VXModelManagerCenter;
class VXModelPresetControl;
class VXOutbox;
class VXPresetLibrary;
class VXReplyRouter;
struct VXPresetLinks;
class VXUserIRList;
class VTaskMangager;
class TcHelper;
class PreListenerManage;

// What a test may put in place of the outside world when it builds a root.
struct VXAppModelOptions {
    // Where the outbox hands messages instead of the device link's processor (a recording
    // processor); the device link is still built and still routes what arrives.
    std::function<bool(uint32_t address, const std::optional<VXPayloadMap>& payload, int kind)> transport;
    // Model definitions the current patch reads instead of the app's catalogue (hand-made
    // definitions); not owned, must outlive the root.
    VXControlCatalogue* catalogue = nullptr;
    // The web browser the community's pages open in instead of the desktop's (a recording one);
    // not owned, must outlive the root.
    VXBrowser* browser = nullptr;
    // The downloads store's root folder; empty: the application-support folder (Assets).
    QString downloadsRoot;
};

class VXAppModel {
public:
    explicit VXAppModel(VXAppModelOptions options = {});
    ~VXAppModel();
    VXAppModel(const VXAppModel&) = delete;
    VXAppModel& operator=(const VXAppModel&) = delete;

    EventBus& eventBus() const;
    VXReplyRouter& router() const;
    VXDeviceManager& deviceLink() const;
    VXConnectedDevice& connectedDevice() const;
    VXOutbox& outbox() const;
    VXModelManagerCenter& catalogue() const;
    GlobalDataStruct& globalSettings() const;
    VXGlobalEQModel& globalEQ() const;
    VXModelPresetControl& currentPatch() const;
    VXPresetLibrary& presetLibrary() const;
    VXUserIRList& userIRs() const;
    VXCaptureList& captures() const;
    VXDrumMachine& drumMachine() const;
    VXDeviceSession& deviceSession() const;
    // The scan, the handshake, the update mode and the processor's locks (the connection page's).
    VXConnectionHandshake& connectionHandshake() const;
    // The queue of stepped device operations (the user IR import): one runs, one may wait.
    VTaskMangager& taskQueue() const;
    // Model files into captures through the library, one at a time (its files prepared by init()).
    TcHelper& captureConversion() const;
    // The library's WAV normalisation (the path of a file in, its mono 24-bit 44100 Hz form out,
    // "" when it failed), for the user IR import.
    std::function<QString(const QString& path)> wavNormaliser() const;
    // What patch files and the patch record need of the services (the processor, the patch list,
    // catalogue lookups, capture states), for imports and exports.
    const VXPresetLinks& presetLinks() const;
    // The editor's own preferences over the preference store (opened by the app before the root).
    GlobalSoftwareSettings& preferences() const;

    QNetworkAccessManager& network() const;
    VXNetworkStatus& connectivity() const;
    // The signed-in user: signed out until the app's start-up loads the stored sign-in.
    UserProvider& userProvider() const;
    HttpRequestUtil& communityRequests() const;
    // Loads nothing until its first user calls start().
    FilterControl& filterControl() const;
    VelmoraCommunityController& communityMenu() const;
    // The downloads store (downloaded community patches and captures).
    VXFileManager& downloadsStore() const;
    UserInfoSharedInstance& signInGate() const;
    // The system's web browser (the community's web pages).
    VXBrowser& browser() const;
    // 10. The update check (the red dots) and the update downloads, on the update bases of this run.
    VXUpdateCheck& updateCheck() const;
    // The community's pre-listen of a downloaded patch in the processor's edit buffer.
    PreListenerManage& preListen() const;

    // ---- the process's root --------------------------------------------------------------
    // The app builds one root at start-up and keeps it (create); a root built on its own is the
    // current one while it lives (tests). Code that has not yet been handed its services (screens
    // still moving to constructor injection) reaches them through current(), which builds the
    // process's root on first use.
    static VXAppModel& create();
    static VXAppModel* instance();
    static VXAppModel& current();
    // Takes the process's root down (tests); create() then builds a fresh one.
    static void reset();

private:
    struct Parts;
    std::unique_ptr<Parts> _p;
    VXAppModel* _previous = nullptr;
};
