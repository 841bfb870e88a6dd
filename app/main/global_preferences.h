// What the editor reads before any screen exists: the saved window size, the language and its own
// three interface flags.
#pragma once

#include <QObject>
#include <QRect>
#include <QSizeF>
#include <QString>

// The editor's own flags, made on first use with their defaults and filled once at start-up.
// Only firstInstallation changes while the editor runs (the first-run tips' "OK").
class GlobalSoftwareSettings : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kCategoryListKey = "CategoryList";
    static constexpr const char* kModelNoteVisibilityKey = "ModelNoteVisibility";
    static constexpr const char* kFirstInstallationKey = "firstInstallation";

    static GlobalSoftwareSettings& sharedInstance();
    // Back to a fresh holder with the defaults (tests).
    static void resetSharedInstance();

    bool categoryList() const { return _categoryList; }
    bool modelNoteVisibility() const { return _modelNoteVisibility; }
    bool firstInstallation() const { return _firstInstallation; }

    // Start-up reading only: a missing key keeps the default.
    void loadFromPreferences();
    // The first-run tips were dismissed: the flag drops and the preference remembers it.
    void finishFirstInstallation();

Q_SIGNALS:
    void firstInstallationChanged(bool firstInstallation);

private:
    GlobalSoftwareSettings() = default;

    bool _categoryList = false;
    bool _modelNoteVisibility = true;
    bool _firstInstallation = true;
};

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
// is its default) and loads GlobalSoftwareSettings. `systemLanguage` stands in for the system's
// language code when given (tests).
VXStartupPreferences getGlobalPreferences(const QString& systemLanguage = QString());

// The size a saved window size may take: never below the minimum, never beyond the available
// screen area (unless the minimum itself is larger); a size that is not a finite positive number
// in either direction gives `fallback` first.
QSizeF vxUsableWindowSize(QSizeF saved, QSizeF minimum, QSizeF fallback, const QRect& available);
