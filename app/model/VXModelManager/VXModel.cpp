/*
 * Gives a model's display name and finds its knobs by id through a linear scan, where the first
 * match wins and a miss gives null or -1.
 */
#include "model/VXModelManager/VXModel.h"

QString VXModel::getName() const
{
    if (name.contains(QLatin1String("User IR")) && module == QLatin1String("IR"))
        return QStringLiteral("User IR");
    return name;
}

std::shared_ptr<VXKnobModel> VXModel::getKnobModelWithId(int id) const
{
    for (const auto& knob : knobs)
        if (knob->id == id)
            return knob;
    return nullptr;
}

int VXModel::getKnobModelIndexWithId(int id) const
{
    for (qsizetype i = 0; i < knobs.size(); ++i)
        if (knobs.at(i)->id == id)
            return static_cast<int>(i);
    return -1;
}
