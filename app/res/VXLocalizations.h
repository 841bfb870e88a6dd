// The translation lookup: one table per locale ("zh_CN", "en_US") from a text's English wording
// (the key, exact to the blank) to the text shown. The tables are built in as Qt resources
// (assets/translations/*.json) and loaded when the lookup is first used; a key missing from the
// chosen table shows as itself.
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class VXLocalizations {
public:
    // One row of a table file: [key, text].
    using Row = QPair<QString, QString>;
    using Table = QHash<QString, QString>;

    // The description of the "Global Tempo" row of the global Controls page. Its English text is
    // empty; a key of its own keeps the empty text from translating to this sentence.
    static constexpr const char* kGlobalTempoDescription = "Global Tempo Description";
    // Rows of the built-in files whose key and text come from the build settings.
    static constexpr const char* kSupportEmailMarker = "@SUPPORT_EMAIL@";
    static constexpr const char* kSupportEmailZhMarker = "@SUPPORT_EMAIL_ZH@";
    static constexpr const char* kCopyrightMarker = "@COPYRIGHT_LINE@";
    static constexpr const char* kCopyrightZhMarker = "@COPYRIGHT_LINE_ZH@";

    static VXLocalizations& sharedInstance();
    // Back to the built-in state: English, with the built-in tables (tests).
    static void resetSharedInstance();

    // The locale for a language choice ("software_language" or the system's language code):
    // "zh_CN" for "zh", "en_US" for anything else.
    static QString localeForLanguage(const QString& language);

    // The locale whose table is used from now on ("en_US" until set). An empty locale shows every
    // key as itself.
    void setLocale(const QString& locale);
    QString locale() const { return _locale; }

    // Adds entries to a locale's table; existing keys are replaced.
    void addTranslations(const QString& locale, const QHash<QString, QString>& entries);

    // The text for a key: the current locale's table, else a table of the same language, else the
    // key itself. The empty text is always itself.
    QString translate(const QString& key) const;

    // A copy of every table by locale name.
    QHash<QString, Table> keys() const { return _tables; }

    // Rows of a table file in file order (markers replaced by the build settings), or an empty
    // list with `error` set when the file cannot be read or is not an array of [text, text].
    static QList<Row> readTableFile(const QString& path, QString* error = nullptr);
    // The built-in files' resource paths.
    static QString builtInTablePath(const QString& locale);

private:
    VXLocalizations();
    void loadBuiltInTables();

    QString _locale;
    QHash<QString, Table> _tables;
    QList<QString> _tableOrder; // locale names in the order they were first filled
};

// Shorthand for VXLocalizations::sharedInstance().translate(key).
QString vxTr(const QString& key);
// Shorthand for VXLocalizations::sharedInstance().locale(): the locale the texts are shown in.
QString vxLocale();
