// The editor's reactions that belong to the app rather than to one visit of the "Edit" tab: the
// page is rebuilt on every visit, so whatever must happen once per notice lives here, in one
// long-lived object started with the app.
//
//  - a patch arrived (0x1000000): chain position 0 is selected (notice 0x1040001) and the routing
//    node selection is cleared; 200 ms later the patch list's stepping gate opens again (this is
//    its only owner: once per answer, whichever panels are shown);
//  - a factory reset finished (0x5000006): the user IR names, the drum block, the patch list and
//    the capture list are read again, one step every 500 ms;
//  - "slotTime" (a slot was selected, pasted or emptied) and "ChangePatch" (the patch list chose
//    another patch): the processing time of the selected slot is read 50 ms and 500 ms later.
#pragma once

#include "thirdTools/EventBus/global_event_bus.h"

#include <QObject>

#include <memory>

class VXEditorSession : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int reloadStepMs = 500;
        int slotTimeAfterTapMs = 50;
        int slotTimeAfterPatchMs = 500;
        int reopenSteppingMs = 200;
    };

    static VXEditorSession& sharedInstance();
    static void resetSharedInstance(); // tests

    // Subscribes once; later calls do nothing.
    void start();
    bool isStarted() const { return _started; }
    void setTiming(Timing timing) { _timing = timing; }
    const Timing& timing() const { return _timing; }

    // Chain position p becomes the editor's selected position; the notice 0x1040001 tells every
    // panel (also when p was selected already).
    static void selectPosition(int position);
    // Reads the processing time of the slot at the selected chain position (nothing without one).
    static void requestSlotTime();

private:
    VXEditorSession() = default;
    void onNotice(int64_t address);
    void onText(const QString& text);

    bool _started = false;
    Timing _timing;
    EventSubscription _notices;
    EventSubscription _texts;
};
