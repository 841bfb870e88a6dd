// One parameter of an effect model: its range, step, value-format code and control type, and the
// catalogue definition kept aside (saved*) for when a sync switch of the same model gives the
// parameter its tempo-note definition in a slot (the current patch applies that to a copy; the
// catalogue's own definitions never change).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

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
};
