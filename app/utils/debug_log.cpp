/*
 * Builds text wrapped in a terminal colour sequence and a closing reset; the one-line helpers
 * discard the result, so they print nothing.
 */
#include "utils/debug_log.h"

QString debugLog(const QString& text, DebugLogLevel level)
{
    // Starts as info's blue, so a value outside the enumeration still gets a valid sequence.
    const char* colour = "\033[34m";
    switch (level) {
    case DebugLogLevel::info:
        colour = "\033[34m";
        break;
    case DebugLogLevel::success:
        colour = "\033[32m";
        break;
    case DebugLogLevel::warning:
        colour = "\033[33m";
        break;
    case DebugLogLevel::error:
        colour = "\033[31m";
        break;
    }
    return QString::fromLatin1(colour) + text + QStringLiteral("\033[0m");
}

void debugInfoLog(const QString& text) { (void)debugLog(text, DebugLogLevel::info); }
void debugSuccessLog(const QString& text) { (void)debugLog(text, DebugLogLevel::success); }
void debugErrorLog(const QString& text) { (void)debugLog(text, DebugLogLevel::error); }
