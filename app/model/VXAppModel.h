// The app model: the one composition root that makes every model object the screens bind to, in
// one known order, wires them to each other and hands them out.
//
// The order is fixed so that nothing depends on what happened to run first:
//   1. the event bus, on the UI thread;
//   2. the global settings record and the global EQ model (the feature rules and the editor's
//      tempo control read the record);
//   3. the effect catalogue, which gives the patch record and patch files its view (sync
//      switches, parameter positions, capture states) at once, not at its first load;
//   4. the current-patch controller, which gives the patch record its view of the controller and
//      the catalogue its view of the current patch;
//   5. the device manager, with the controller's reply dispatcher as its message sink, so no
//      message of the processor reaches a screen before the model has it;
//   6. the community account: the network access, the connectivity check, the signed-in user (on
//      the app's credential store), the request layer on the community bases of this run, the
//      filter catalogues, the community menu row and the sign-in gate.
// Nothing is started: the app shell starts scanning for the processor when its first page shows.
//
// The app builds it once at start-up on the UI thread. Tests build it, and reset it as one.
#pragma once

#include <memory>

class EventBus;
class FilterControl;
class HttpRequestUtil;
class QNetworkAccessManager;
class UserInfoSharedInstance;
class UserProvider;
class VXNetworkStatus;
class VelmoraCommunityController;
class GlobalDataStruct;
class VXDeviceManager;
class VXGlobalEQModel;
class VXModelManagerCenter;
class VXModelPresetControl;

class VXAppModel {
public:
    // Builds the app model the first time; afterwards returns the one built.
    static VXAppModel& create();
    // The app model, or null before create() (and after reset()).
    static VXAppModel* instance();
    // Takes the whole app model down in the reverse order, with every link between its parts and
    // every subscription and pending timer of theirs; create() then builds a fresh one (tests).
    static void reset();

    EventBus& eventBus() const;
    GlobalDataStruct& globalSettings() const;
    VXGlobalEQModel& globalEQ() const;
    VXModelManagerCenter& catalogue() const;
    VXModelPresetControl& controller() const;
    VXDeviceManager& deviceManager() const;

    QNetworkAccessManager& network() const { return *_network; }
    VXNetworkStatus& connectivity() const { return *_connectivity; }
    // The signed-in user: signed out until the app's start-up loads the stored sign-in.
    UserProvider& userProvider() const { return *_user; }
    HttpRequestUtil& communityRequests() const { return *_requests; }
    // Loads nothing until its first user calls start().
    FilterControl& filterControl() const { return *_filters; }
    VelmoraCommunityController& communityMenu() const { return *_communityMenu; }
    UserInfoSharedInstance& signInGate() const { return *_signInGate; }

    ~VXAppModel();
    VXAppModel(const VXAppModel&) = delete;
    VXAppModel& operator=(const VXAppModel&) = delete;

private:
    VXAppModel();

    std::unique_ptr<QNetworkAccessManager> _network;
    std::unique_ptr<VXNetworkStatus> _connectivity;
    std::unique_ptr<UserProvider> _user;
    std::unique_ptr<HttpRequestUtil> _requests;
    std::unique_ptr<FilterControl> _filters;
    std::unique_ptr<VelmoraCommunityController> _communityMenu;
    std::unique_ptr<UserInfoSharedInstance> _signInGate;
};
