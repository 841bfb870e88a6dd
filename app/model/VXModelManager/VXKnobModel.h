// One parameter of an effect model: its range, step, value-format code and control type, and the
// catalogue definition kept aside (saved*) for when a sync switch of the same model gives the
// parameter its tempo-note definition in a slot (the current patch applies that to a copy; the
// catalogue's own definitions never change).
#pragma once

#include "res/VXKnobControl.h"

#include <QString>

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
