// The editor tool bar's state and actions: the patch name, the tempo and volume of the shown
// scene, and "Save Patch". Every edit goes through the current-patch controller, which writes it;
// the outcome of a rename shows as a toast through the interactions port.
#pragma once

#include "thirdTools/EventBus/global_event_bus.h"

#include <QObject>
#include <QString>

#include <functional>

class VXInteractions;

class EditToolBarController : public QObject {
    Q_OBJECT
public:
    static constexpr int kNameLimit = 16;
    static constexpr int kTempoMin = 40;
    static constexpr int kTempoMax = 300;

    struct Timing {
        int switchAfterSaveMs = 100;
        int templateNamesAfterSaveMs = 50;
    };

    explicit EditToolBarController(VXInteractions& interactions, QObject* parent = nullptr);

    int volume() const { return _volume; }
    int bpm() const { return _bpm; }
    bool canEdit() const { return _canEdit; }
    const QString& nameText() const { return _nameText; }
    // The global tempo switch is on: the tempo slider edits the global tempo.
    static bool globalTempoOn();
    void setShown(bool shown) { _shown = shown; }
    void setTiming(Timing timing) { _timing = timing; }

    // The name field's text after an accepted edit (the field filters what is typed).
    void setNameText(const QString& text);
    // Enter in the name field, and the field losing the keyboard focus.
    void submitName();
    void nameFocusLost();
    // The sliders.
    void tempoChanged(double value);
    void volumeChanged(double value);
    // The "Save As" window's confirmation: patch index and name.
    void savePatch(int index, const QString& name);
    // The "Save Template" dialog's confirmation: user template `position` (0..4) takes the current
    // routing under `name`. Without a position or a name nothing is sent and false is returned
    // (the dialog stays); otherwise the names are read again 50 ms later and `done` runs then.
    bool saveTemplate(int position, const QString& name, std::function<void()> done = {});

    void onNotice(int64_t address);

Q_SIGNALS:
    void changed();

private:
    void fullRefresh();
    void rename();

    VXInteractions& _interactions;
    int _volume = 0;
    int _bpm = 40;
    bool _canEdit = false;
    bool _shown = true;
    QString _nameText;
    Timing _timing;
    EventSubscription _notices;
};
