// What the editor reads before any screen exists: the saved window size and the language; the
// editor's own flags go into the preferences service (model/GlobalSoftwareSettings.h).
#pragma once

#include <QRect>
#include <QSizeF>
#include <QString>

class GlobalSoftwareSettings;

// The result of reading the start-up preferences.
struct VXStartupPreferences {
    QSizeF windowSize;    // as saved; unreadable or non-finite values give the defaults
    QString languageCode; // "software_language", else the system's language
};

// The system's language code with a deprecated code replaced by its current form ("iw" -> "he").
QString vxCanonicalLanguageCode(const QString& code);
// The language part of the system locale, canonical.
QString vxSystemLanguageCode();

// Reads the preferences the start-up needs (the store must be open; when it cannot be, every value
// is its default) and loads the editor's flags into `settings`. `systemLanguage` stands in for the
// system's language code when given (tests).
VXStartupPreferences getGlobalPreferences(GlobalSoftwareSettings& settings, const QString& systemLanguage = QString());

// The size a saved window size may take: never below the minimum, never beyond the available
// screen area (unless the minimum itself is larger); a size that is not a finite positive number
// in either direction gives `fallback` first.
QSizeF vxUsableWindowSize(QSizeF saved, QSizeF minimum, QSizeF fallback, const QRect& available);
