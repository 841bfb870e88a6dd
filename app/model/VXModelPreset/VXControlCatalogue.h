// What the current patch needs of the effect catalogue, apart from the catalogue itself: model
// definitions to read (the catalogue is read-only to it) and the processing-cost tables the
// processor reports. The app's catalogue (VXModelManagerCenter) implements it; tests give a small
// one.
#pragma once

#include "model/VXModelManager/VXModel.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// One parameter definition of a catalogue model, as far as the controller needs it.
struct VXControlKnobDef {
    int id = -1;
    int type = -1;
    int sync = -1;
    double defaultValue = 0;
    double displayMin = 0;
    double displayMax = 0;
};

class VXControlCatalogue {
public:
    virtual ~VXControlCatalogue() = default;
    // The parameter definitions of a model in catalogue order; nullopt when it has no such model.
    virtual std::optional<QList<VXControlKnobDef>> modelKnobs(int category, int64_t code) const = 0;
    // The position of the parameter with that id inside the model (getKnobIndex).
    virtual int knobIndex(int category, int64_t code, int parameterId) const = 0;
    virtual std::optional<QString> categoryName(int categoryIndex) const = 0;
    // Processing-cost tables by category name; each replaces the catalogue's entry.
    virtual void setAlgTimes(const QHash<QString, QList<int>>& tables) = 0;
    // The whole model as the catalogue holds it (the knob panel's definitions); null when none.
    virtual std::shared_ptr<const VXModel> model(int category, int64_t code) const = 0;
};

