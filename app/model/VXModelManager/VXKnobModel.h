// One parameter of an effect model: its range, step, value-format code and control type, the
// change callback the loader installs, and the catalogue definition kept aside while a sync switch
// of the same model gives the parameter its tempo-note definition.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <variant>

// A changed value: a real from knobs and sliders, a boolean from a switch.
using VXKnobValue = std::variant<double, bool>;

// The control that shows one parameter, as the knob panel is to build it. Carries no widget: the
// UI kit turns it into the rotary knob, slider, band slider, switch or drop-down.
struct VXKnobControl {
    enum class Kind { dropDown, switchButton, eqBandSlider, slider, rotaryKnob };

    Kind kind = Kind::rotaryKnob;
    QString name;
    int id = -1;
    int categoryIndex = -1;
    QString categoryName;
    QString codeing;
    double displayMin = 0;
    double displayMax = 0;
    double step = 0;
    double value = 0;
    // The label takes the category colour while the parameter follows scene 0 (or there is no
    // patch); otherwise it is grey (kGreyLabel).
    bool labelInCategoryColour = true;
    static constexpr unsigned kGreyLabel = 0xFFCCCCCC;

    // Rotary knob: display type (2 moves in whole steps).
    int displayType = -1;
    // Slider: range and value as whole numbers.
    int sliderMin = 0;
    int sliderMax = 0;
    int sliderValue = 0;
    // Switch.
    bool switchOn = false;
    QString onPicture;
    QString offPicture; // also the pressed picture
    // Drop-down.
    QStringList items;
    QString selectedText;
    QString buttonPicture;
    QString cabinetPicture; // empty outside the cabinet category

    // What the control calls when the user changes it: a real from knobs and sliders, a boolean
    // from the switch, the chosen text from the drop-down.
    std::function<void(double)> changeValue;
    std::function<void(bool)> changeSwitch;
    std::function<void(const QString&)> chooseText;
};

class VXKnobModel {
public:
    // The slot argument of onChangeInSlot that means "the selected slot".
    static constexpr int kSelectedSlot = -1;
    using SlotChange = std::function<void(int slot, const VXKnobValue&)>;

    QString name;
    double defaultValue = 0;
    double syncDefault = 4.0;
    int id = -1;
    double step = 0;
    int sync = -1;
    double displayMin = 0;
    double displayMax = 0;
    QString codeing;
    int type = -1;
    int categoryIndex = -1;
    // The loader's change callback: the value goes to the parameter of the selected slot.
    std::function<void(const VXKnobValue&)> onChange;
    // The same for a given slot: controls built for a slot (getKnobWidget) write to that slot,
    // whichever slot is selected when they are turned.
    SlotChange onChangeInSlot;
    // Installs both from the one callback.
    void setChangeCallback(SlotChange change);
    double savedStep = 0;
    double savedDefaultValue = 0;
    QString savedCodeing;
    double savedDisplayMin = 0;
    double savedDisplayMax = 0;

    // Display type of a rotary knob given type t: 2 for tempo notes or a short whole-step range.
    int getTpye(int t) const;

    // The tempo-note definition a sync switch gives this parameter, and back to the catalogue's.
    void applySyncDefinition();
    void restoreSavedDefinition();
    bool hasSyncDefinition() const;

    // The control of this parameter for a slot of the current patch; its change callbacks write
    // to that slot.
    VXKnobControl getKnobWidget(int slot, qint64 modelCode) const;
};
