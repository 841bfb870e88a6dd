// One row of the processor's 300-row patch list. Rows are matched by presetId, the processor's
// own number of the patch, so a row keeps its identity when the list is reordered.
#pragma once

#include <QString>

class VXPresetListModel {
public:
    VXPresetListModel() = default;

    QString name;
    int presetId = -1; // -1 = none
    QString style;
    QString author;
    QString info; // the description

    // Takes all five fields of the other row.
    void setpresetModel(const VXPresetListModel& other) { *this = other; }

    bool operator==(const VXPresetListModel&) const = default;
};
