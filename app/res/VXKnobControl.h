// What the knob panel is to build for one parameter: the kind of control, its texts, range,
// value and pictures, and the change callbacks bound to the slot it edits. A plain value made by
// the current patch from the slot's effective definitions and handed to the UI kit, which turns it
// into the rotary knob, slider, band slider, switch or drop-down; the kit needs nothing else of the
// catalogue or the patch.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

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
