// The editor's reactions that belong to the app rather than to one visit of the "Edit" tab: the
// page is made on every visit, so whatever must happen once per answer lives here, in one object
// the app's root view owns for as long as the app runs.
//
//  - the processor answered a patch request: chain position 0 is selected and the routing node
//    selection is cleared; 200 ms later the patch list's stepping gate opens again (this is its
//    only owner: once per answer, whichever panels are shown);
//  - a factory reset finished: the user IR names, the drum block, the patch list and the capture
//    list are read again, one step every 500 ms;
//  - a slot was tapped, pasted into or emptied, or the patch list chose another patch: the
//    processing time of the selected slot is read 50 ms (500 ms after a patch choice) later.
#pragma once

#include "thirdTools/EventBus/global_event_bus.h"

#include <QObject>

class EffectChainProvider;
class GlobalDataStruct;
class PresetListSourceController;
class VXCaptureList;
class VXDeviceSession;
class VXModelPresetControl;
class VXPresetLibrary;
class VXUserIRList;

// What the session works with.
struct VXEditorSessionServices {
    VXModelPresetControl& patch;
    EffectChainProvider& chain;
    PresetListSourceController& stepping;
    VXDeviceSession& device;
    VXUserIRList& userIRs;
    GlobalDataStruct& globals;
    VXPresetLibrary& library;
    VXCaptureList& captures;
    // Screens that ask for the slot time by text ("slotTime", "ChangePatch") fire it here.
    EventBus& bus;
};

class VXEditorSession : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int reloadStepMs = 500;
        int slotTimeAfterTapMs = 50;
        int slotTimeAfterPatchMs = 500;
        int reopenSteppingMs = 200;
    };

    // Reacts from now on, until it is destroyed.
    explicit VXEditorSession(VXEditorSessionServices services, QObject* parent = nullptr);
    ~VXEditorSession() override;

    void setTiming(Timing timing) { _timing = timing; }
    const Timing& timing() const { return _timing; }

    // Reads the processing time of the slot at the selected chain position (nothing without one).
    void requestSlotTime();

private:
    void onPatchAnswered();
    void onFactoryReset();
    void requestSlotTimeIn(int delayMs);

    VXEditorSessionServices _s;
    Timing _timing;
    EventSubscription _texts;
};
