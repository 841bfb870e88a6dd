// The editor tool bar's state and actions: the patch name, the tempo and volume of the shown
// scene, and "Save Patch". Every edit goes through the current patch or the patch library, which
// write it; the outcome of a rename shows as a toast through the interactions port. The state
// follows the current patch's and the global settings' announcements while the bar is shown.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class EventBus;
class GlobalDataStruct;
class VXInteractions;
class VXModelPresetControl;
class VXPresetLibrary;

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

    // `globals` holds the global tempo (asked for at once); "SavePatchRefresh" goes out on `bus`
    // after a save, for the patch list.
    EditToolBarController(VXModelPresetControl& patch, VXPresetLibrary& library, GlobalDataStruct& globals,
                          EventBus& bus, VXInteractions& interactions, QObject* parent = nullptr);

    int volume() const { return _volume; }
    int bpm() const { return _bpm; }
    bool canEdit() const { return _canEdit; }
    const QString& nameText() const { return _nameText; }
    // The global tempo switch is on: the tempo slider edits the global tempo.
    bool globalTempoOn() const;
    // The current patch the "Save As" window starts from: whether there is one, its name and index.
    bool hasPatch() const;
    QString patchName() const;
    int patchIndex() const;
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

Q_SIGNALS:
    void changed();

private:
    // Name (with a patch), the editing state, volume and tempo from the current patch.
    void fullRefresh();
    // Runs `update` and announces it, while the bar is shown.
    void follow(const std::function<void()>& update);
    void rename();

    VXModelPresetControl& _patch;
    VXPresetLibrary& _library;
    GlobalDataStruct& _globals;
    EventBus& _bus;
    VXInteractions& _interactions;
    int _volume = 0;
    int _bpm = 40;
    bool _canEdit = false;
    bool _shown = true;
    QString _nameText;
    Timing _timing;
};
