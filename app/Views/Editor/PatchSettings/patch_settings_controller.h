// The patch settings dialog without its widgets: the tab set, each page's selection (footswitch,
// quick knob, pedal control) and what a click on a page does. Every change goes through the
// current-patch controller, which stores it and writes it at once; there is nothing to confirm.
//
// It follows the processor: every notice on the event bus is announced through changed() so the
// pages refresh in place, a new patch (0x1000000) rebuilds the tab set, and an unplugged processor
// asks the dialog to close.
#pragma once

#include "Views/Editor/PatchSettings/patch_settings_logic.h"
#include "thirdTools/EventBus/global_event_bus.h"

#include <QList>
#include <QObject>

class VXPatchSettingsController : public QObject {
    Q_OBJECT
public:
    static constexpr uint32_t kPatchNotice = 0x1000000;

    // Starts every page: reads the footswitch section and follows the bus from now on.
    explicit VXPatchSettingsController(QObject* parent = nullptr);
    ~VXPatchSettingsController() override;

    // ---- tabs -----------------------------------------------------------------------------------
    const QList<VXPatchSettings::Tab>& tabs() const { return _tabs; }
    int currentTab() const { return _currentTab; }
    void selectTab(int position);
    // Builds the tab set again; the selected page stays selected when it still has a tab, else the
    // first tab is selected.
    void rebuildTabs();

    // ---- footswitch page --------------------------------------------------------------------------
    int selectedFootswitch() const { return _footswitch; }
    void selectFootswitch(int fs);
    bool effectMode() const;
    void clickFunction(int index);       // index into fsFunctions of the connected model
    void clickEffectCell(int position);  // a slot cell of the effect frame
    void clickEffectFrame();             // the frame outside any cell
    void fsMidiChanged(int entry, int field, double sliderPosition);

    // ---- quick access page ------------------------------------------------------------------------
    int selectedKnob() const { return _knob; }
    void selectKnob(int knob);
    int quickStoredTarget() const;
    int quickStoredParam() const;
    void clickQuickTarget(int row);
    void clickQuickParam(int row);

    // ---- patch MIDI page ------------------------------------------------------------------------
    void patchMidiChanged(int entry, int field, double sliderPosition);

    // ---- expression pedal pages -------------------------------------------------------------------
    int selectedControl(int pedal) const;
    void selectControl(int pedal, int control);
    int expStoredTarget(int pedal) const;
    int expStoredParam(int pedal) const;
    void clickExpTarget(int pedal, int row);
    void clickExpParam(int pedal, int row);
    void moveExpMin(int pedal, double position);
    void moveExpMax(int pedal, double position);
    void chooseCurve(int pedal, int entry);

Q_SIGNALS:
    // Something the pages show may have changed: refresh in place.
    void changed();
    void tabsChanged();
    // The processor went away: the dialog closes.
    void closeRequested();

private:
    void onNotice(uint32_t address);
    void enterEffectMode();
    void writeExpRange(int pedal, std::optional<double> min, std::optional<double> max, std::optional<double> curve);

    QList<VXPatchSettings::Tab> _tabs;
    int _currentTab = 0;
    int _footswitch = 0;
    int _knob = 0;
    int _controls[3] = {0, 0, 0};
    EventSubscription _notices;
};
