// What a parameter slider row shows and reports, without the row: its range, title, value and
// value texts. Controllers build it; the row (VXParameSliderRow) draws it.
#pragma once

#include "res/colors.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

struct VXParameSliderTexts {
    bool lessMidValueIgnoreNegative = false;
    std::optional<QString> lessThanPrefix;
    std::optional<QString> maxString;
    std::optional<QString> midString;
    std::optional<QString> minString;
    std::optional<QString> moreThanPrefix;
    std::optional<QString> valueSuffix;
};

struct VXParameSliderConfig {
    double max = 100;
    double min = 0;
    std::function<void(double)> onChanged;
    QString title;
    double value = 0;
    VXParameSliderTexts texts;
    // The slider's accent colour, handed in by the row's owner.
    QColor accent = QColor::fromRgba(VXColors::defaultAppMain);
};
