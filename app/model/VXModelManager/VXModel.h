// One effect model of the catalogue and the category that holds it.
#pragma once

#include "model/VXModelManager/VXKnobModel.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class VXModel {
public:
    VXModel() = default;

    QString name;
    QString module;
    std::optional<QString> classify;
    QString descriptionEN;
    QString descriptionCN;
    QString desInforCN;
    QString desInforEN;
    qint64 code = -1;
    QList<std::shared_ptr<VXKnobModel>> knobs;

    // "User IR" for a user IR entry of the IR module, otherwise the name.
    QString getName() const;
    std::shared_ptr<VXKnobModel> getKnobModelWithId(int id) const;
    int getKnobModelIndexWithId(int id) const;
};

class VXModelCategory {
public:
    QString name;
    int index = -1;
    QList<std::shared_ptr<VXModel>> models;
};

struct VXUserIR {
    QString name;
};
