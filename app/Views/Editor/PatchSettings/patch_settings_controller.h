// The patch settings dialog without its widgets: the tab set, each page's selection (footswitch,
// quick knob, pedal control) and what a click on a page does. Every change goes through the
// current-patch controller, which stores it and writes it at once; there is nothing to confirm.
//
// It follows the current patch: whatever the pages show of it (the chain's slots and their
// states, the scene, the assignments) is announced through changed() so the pages refresh in
// place; a new patch or another processor firmware builds the tab set again, and the patch going
// away (the processor was unplugged) asks the dialog to close.
#pragma once

#include "Views/Editor/PatchSettings/patch_settings_logic.h"

#include <QList>
#include <QObject>

#include <memory>

class VXPatchSettingsController : public QObject {
    Q_OBJECT
public:
    // Starts every page: reads the footswitch section and follows the services from now on.
    explicit VXPatchSettingsController(VXPatchSettingsServices services, QObject* parent = nullptr);
    ~VXPatchSettingsController() override;

    // ---- what the pages read ----------------------------------------------------------------------
    // The current patch; null without one.
    std::shared_ptr<const VXModelPreset> patch() const;
    int scene() const;
    const VXModelPresetControl& control() const { return _s.patch; }
    const VXModelManagerCenter& catalogue() const { return _s.catalogue; }
    VXDeviceModel model() const;
    // The firmware is new enough for scene names, footswitch MIDI and the patch MIDI page.
    bool newerFirmware() const;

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
    QList<VXPatchSettings::Tab> tabsNow() const;
    void enterEffectMode();
    void writeExpRange(int pedal, std::optional<double> min, std::optional<double> max, std::optional<double> curve);

    QList<VXPatchSettings::Tab> _tabs;
    int _currentTab = 0;
    int _footswitch = 0;
    int _knob = 0;
    int _controls[3] = {0, 0, 0};
    VXPatchSettingsServices _s;
};
