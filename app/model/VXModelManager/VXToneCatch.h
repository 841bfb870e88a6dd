// One capture slot of the processor as the capture list reports it.
#pragma once

#include <QString>

struct VXToneCatch {
    explicit VXToneCatch(QString slotName = QString()) : name(std::move(slotName)) {}

    QString name;
    int state = 0; // 0 free, 1 used
};
