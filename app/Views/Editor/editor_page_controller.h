// The editor page's own reactions while it is shown (the app-wide ones live in VXEditorSession):
// the overload prompt (one at a time, through the interactions port), closing pop-ups and the
// routing panel when a scene other than 0 is chosen, chain A's input shown when the processor
// replaced the routing under a selected node, and a refresh of the page's panels when the current
// patch announces a change or the font size changes. A burst of announcements of one operation
// refreshes the page once.
#pragma once

#include "main/vx_interactions.h"
#include "thirdTools/EventBus/global_event_bus.h"

#include <QObject>

class EffectChainProvider;
class VXDeviceSession;
class VXModelPresetControl;

class VXEditorPageController : public QObject {
    Q_OBJECT
public:
    VXEditorPageController(VXModelPresetControl& patch, EffectChainProvider& chain, VXDeviceSession& device,
                           EventBus& bus, VXInteractions& interactions, QObject* parent = nullptr);
    // The overload prompt goes with the page.
    ~VXEditorPageController() override;

    // While false (the page is hidden) nothing happens here.
    void setShown(bool shown) { _shown = shown; }
    bool isShown() const { return _shown; }

    // The overload prompt is open: a report while it is changes nothing; once it closed (its "OK"
    // or close cross), the next report shows it again.
    bool overloadAlertOpen() const { return _overload && _overload->isOpen(); }
    VXInteractionRef overloadPrompt() const { return overloadAlertOpen() ? _overload : nullptr; }

Q_SIGNALS:
    // The page's panels refresh from the current patch.
    void rebuild();
    // Close every open pop-up menu and drop-down list of the window.
    void closePopups();

private:
    void onOverload(int64_t value);
    void onScene(int scene);
    void onRoutingReplaced();
    // Asks for one refresh after the announcements of the operation in progress.
    void requestRebuild();
    void showOverloadPrompt();

    EffectChainProvider& _chain;
    VXInteractions& _interactions;
    VXInteractionRef _overload;
    bool _shown = true;
    bool _rebuildQueued = false;
    EventSubscription _fontSize;
};
