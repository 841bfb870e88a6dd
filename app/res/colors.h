// The accent colour the user can change and the colours of the effect categories.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>

class VXColors {
public:
    // The accent colour (ARGB). Every reader takes the current value when it builds or paints.
    static uint32_t app_main;
    static constexpr uint32_t defaultAppMain = 0xFFF4B755u;

    // Keeps the low 32 bits of the value. Fires nothing: the caller announces the change.
    static void setAppMainColor(int64_t argb);

    static QColor appMain() { return QColor::fromRgba(app_main); }
};

// The colours of a category by its catalogue name: two for each known category, three for any
// other name. The name is compared exactly (case and blanks count). A new list on every call.
// `text` is accepted for the callers' convenience and does not change the result.
QList<QColor> getProgressColor(const QString& categoryName, const QString& text = QString());

// Argb helper for tests and painters.
inline QColor vxArgb(uint32_t argb) { return QColor::fromRgba(argb); }
