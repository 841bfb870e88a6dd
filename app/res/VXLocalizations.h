// The translation lookup: one table per locale ("zh_CN", "en_US") from a text's English wording
// to the text shown. The UI kit fills the tables; a key missing from the chosen table shows as
// itself, so the app is usable before any table is loaded.
#pragma once

#include <QHash>
#include <QString>

class VXLocalizations {
public:
    static VXLocalizations& sharedInstance();
    // Back to the built-in state: English, with only the built-in entries (tests).
    static void resetSharedInstance();

    // The locale whose table is used from now on ("en_US" until set).
    void setLocale(const QString& locale);
    QString locale() const { return _locale; }

    // Adds entries to a locale's table; existing keys are replaced.
    void addTranslations(const QString& locale, const QHash<QString, QString>& entries);

    // The text for a key in the current locale, or the key itself.
    QString translate(const QString& key) const;

private:
    VXLocalizations();
    QString _locale;
    QHash<QString, QHash<QString, QString>> _tables;
};

// Shorthand for VXLocalizations::sharedInstance().translate(key).
QString vxTr(const QString& key);
