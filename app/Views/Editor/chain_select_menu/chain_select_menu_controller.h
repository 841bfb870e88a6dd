// The chain template menu's state and actions, without widgets: the five factory templates and
// the current patch's user templates, what a choice sends, and when the menu rebuilds. A template
// is applied by the processor: the choice only sends its id, and the routing the processor
// answers with is what the chain state then derives and the chain shows.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

struct ChainTemplateEntry {
    QString title; // translated (user templates: the name, or "Empty")
    QString image; // picture path; empty for user templates
    int mode = 0;  // the template id written
};

class VXModelPresetControl;

class ChainSelectMenuController : public QObject {
    Q_OBJECT
public:
    static constexpr int kFactoryTemplates = 5;

    // Reads and applies the templates of `patch`'s current patch.
    explicit ChainSelectMenuController(VXModelPresetControl& patch, QObject* parent = nullptr);

    // While false (the button is not on screen) nothing is announced.
    void setShown(bool shown) { _shown = shown; }
    // The tool bar's state: a patch is loaded and scene 0 is shown.
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    static QList<ChainTemplateEntry> factoryTemplates();
    // One entry per user template name of the current patch; none without a patch.
    QList<ChainTemplateEntry> userTemplates() const;

    // A tap of the button: false (ignored) while disabled; otherwise the user template names are
    // read (with a patch loaded) and the menu opens or closes.
    bool tap();
    // A template chosen: its id is sent to the processor.
    void choose(int mode);

Q_SIGNALS:
    // The button and an open menu rebuild: the enabled state, the patch or its user template
    // names changed.
    void changed();

private:
    void announce();

    VXModelPresetControl& _patch;
    bool _enabled = false;
    bool _shown = true;
};
