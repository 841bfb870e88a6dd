// Levelled diagnostic lines. They build coloured terminal text and output nothing, so they cost
// little and can stay in code paths that run for every message.
#pragma once

#include <QString>

enum class DebugLogLevel { info = 0, success = 1, warning = 2, error = 3 };

// The text wrapped in its level's colour codes.
QString debugLog(const QString& text, DebugLogLevel level);

void debugInfoLog(const QString& text);
void debugSuccessLog(const QString& text);
void debugErrorLog(const QString& text);
