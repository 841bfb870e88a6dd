// The editor page's own reactions to device notices while it is shown (the app-wide ones live in
// VXEditorSession): refreshing the chain state, the overload prompt (one at a time, through the
// interactions port), closing
// pop-ups when another scene than 0 is chosen, and a page refresh for every notice it does not
// skip. Level reports and operation results are skipped at once.
#pragma once

#include "main/vx_interactions.h"
#include "thirdTools/EventBus/global_event_bus.h"

#include <QObject>

class VXEditorPageController : public QObject {
    Q_OBJECT
public:
    static constexpr int64_t kSceneChange = 0x3000001;
    static constexpr int64_t kOverload = 0x3000008;

    explicit VXEditorPageController(VXInteractions& interactions, QObject* parent = nullptr);
    // The overload prompt goes with the page.
    ~VXEditorPageController() override;

    // While false (the page is hidden) the notices do nothing here.
    void setShown(bool shown) { _shown = shown; }
    bool isShown() const { return _shown; }

    // The overload prompt is open: a report while it is changes nothing; once it closed (its "OK"
    // or close cross), the next report shows it again.
    bool overloadAlertOpen() const { return _overload && _overload->isOpen(); }
    VXInteractionRef overloadPrompt() const { return overloadAlertOpen() ? _overload : nullptr; }

    // Handles one notice (the subscription calls it; tests and the benchmark too).
    void onNotice(int64_t address, int64_t value);

    // Whether a notice of this address ends at once (level reports, operation results).
    static bool isSkipped(int64_t address);

Q_SIGNALS:
    // The page's panels refresh from the current patch.
    void rebuild();
    // Close every open pop-up menu and drop-down list of the window.
    void closePopups();

private:
    void showOverloadPrompt();

    VXInteractions& _interactions;
    VXInteractionRef _overload;
    bool _shown = true;
    EventSubscription _notices;
    EventSubscription _fontSize;
};
