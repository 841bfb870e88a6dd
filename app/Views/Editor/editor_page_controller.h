// The editor page's own reactions to device notices while it is shown (the app-wide ones live in
// VXEditorSession): refreshing the chain state, the overload prompt (one at a time), closing
// pop-ups when another scene than 0 is chosen, and a page refresh for every notice it does not
// skip. Level reports and operation results are skipped at once.
#pragma once

#include "thirdTools/EventBus/global_event_bus.h"

#include <QObject>

class VXEditorPageController : public QObject {
    Q_OBJECT
public:
    static constexpr int64_t kSceneChange = 0x3000001;
    static constexpr int64_t kOverload = 0x3000008;

    explicit VXEditorPageController(QObject* parent = nullptr);

    // While false (the page is hidden) the notices do nothing here.
    void setShown(bool shown) { _shown = shown; }
    bool isShown() const { return _shown; }

    bool overloadAlertOpen() const { return _overloadAlertOpen; }
    // The overload prompt closed (OK or its close icon): the next report may show it again.
    void overloadPromptClosed() { _overloadAlertOpen = false; }

    // Handles one notice (the subscription calls it; tests and the benchmark too).
    void onNotice(int64_t address, int64_t value);

    // Whether a notice of this address ends at once (level reports, operation results).
    static bool isSkipped(int64_t address);

Q_SIGNALS:
    // The page's panels refresh from the current patch.
    void rebuild();
    // Open the overload prompt ("CAUTION").
    void showOverloadPrompt();
    // Close every open pop-up menu and drop-down list of the window.
    void closePopups();

private:
    bool _shown = true;
    bool _overloadAlertOpen = false;
    EventSubscription _notices;
    EventSubscription _fontSize;
};
