// The chain template menu's state and actions, without widgets: the five factory templates and
// the processor's user templates, what a choice writes, and when the menu rebuilds after the
// processor's answers. A template is applied by the processor: the choice only sends its id, and
// the routing the processor answers with (0x2000000) is what the chain then shows.
#pragma once

#include "thirdTools/EventBus/global_event_bus.h"

#include <QList>
#include <QObject>
#include <QString>

struct ChainTemplateEntry {
    QString title; // translated (user templates: the name, or "Empty")
    QString image; // picture path; empty for user templates
    int mode = 0;  // the template id written
};

class ChainSelectMenuController : public QObject {
    Q_OBJECT
public:
    static constexpr int kFactoryTemplates = 5;
    static constexpr int64_t kPatchArrived = 0x1000000;
    static constexpr int64_t kPatchIndex = 0x90000;
    static constexpr int64_t kTemplateRouting = 0x2000000;
    static constexpr int64_t kTemplateNames = 0x2000004;

    struct Timing {
        int afterPatchMs = 200;
        int afterRoutingMs = 50;
        int afterNamesMs = 100;
    };

    explicit ChainSelectMenuController(QObject* parent = nullptr);

    void setTiming(Timing timing) { _timing = timing; }
    // While false (the button is not on screen) notices and delayed rebuilds do nothing.
    void setShown(bool shown) { _shown = shown; }
    // The tool bar's state: a patch is loaded and scene 0 is shown.
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    static QList<ChainTemplateEntry> factoryTemplates();
    // One entry per user template name of the current patch; none without a patch.
    static QList<ChainTemplateEntry> userTemplates();

    // A tap of the button: false (ignored) while disabled; otherwise the user template names are
    // read (with a patch loaded) and the menu opens or closes.
    bool tap();
    // A template chosen: its id is written (0x2000003).
    void choose(int mode);

    void onNotice(int64_t address);

Q_SIGNALS:
    // The button and an open menu rebuild.
    void changed();

private:
    void later(int ms, bool refreshChain);

    bool _enabled = false;
    bool _shown = true;
    Timing _timing;
    EventSubscription _notices;
};
