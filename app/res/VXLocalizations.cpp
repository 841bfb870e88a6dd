/*
 * Texts are looked up in per-locale tables held by one shared object, which is built on first use
 * and fills its zh_CN and en_US tables from JSON resources. Each row passes through the marker
 * replacement while it is read, so the tables hold the build settings' texts. A lookup tries the
 * current locale's table, then other tables of the same language in the order they were added,
 * then gives back the key. The free functions at the end go through the shared object, so the
 * first call to either one loads the tables.
 */
#include "res/VXLocalizations.h"

#include "res/VXBuildSettings.h"
#include "res/vx_resources.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <memory>

namespace {
std::unique_ptr<VXLocalizations>& slot()
{
    static std::unique_ptr<VXLocalizations> instance;
    return instance;
}

QString replaceMarker(const QString& text)
{
    // The whole text has to equal the marker; a marker inside a longer sentence stays as it is.
    if (text == QLatin1String(VXLocalizations::kSupportEmailMarker))
        return VXBuildSettings::supportEmail();
    if (text == QLatin1String(VXLocalizations::kSupportEmailZhMarker))
        return VXBuildSettings::supportEmailZh();
    if (text == QLatin1String(VXLocalizations::kCopyrightMarker))
        return VXBuildSettings::copyrightLine();
    if (text == QLatin1String(VXLocalizations::kCopyrightZhMarker))
        return VXBuildSettings::copyrightLineZh();
    return text;
}
} // namespace

VXLocalizations::VXLocalizations() : _locale(QStringLiteral("en_US"))
{
    // The tables are opened through ":/" resource paths, so the resources are set up before the
    // first read.
    vxInitAppResources();
    loadBuiltInTables();
}

VXLocalizations& VXLocalizations::sharedInstance()
{
    auto& s = slot();
    if (!s)
        s.reset(new VXLocalizations());
    return *s;
}

// References obtained from sharedInstance() dangle after this. The next call builds a new object,
// so a chosen locale and added translations are lost.
void VXLocalizations::resetSharedInstance() { slot().reset(); }

QString VXLocalizations::localeForLanguage(const QString& language)
{
    // The comparison is exact: "zh" gives zh_CN, but "ZH" or "zh_TW" gives en_US.
    return language == QLatin1String("zh") ? QStringLiteral("zh_CN") : QStringLiteral("en_US");
}

QString VXLocalizations::builtInTablePath(const QString& locale)
{
    return QStringLiteral(":/assets/translations/%1.json").arg(locale);
}

QList<VXLocalizations::Row> VXLocalizations::readTableFile(const QString& path, QString* error)
{
    // Failure drops the rows already read, so a caller gets the whole file or nothing. Success
    // leaves `error` untouched, so a caller that tests it has to pass in an empty string.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QList<Row>{};
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open %1").arg(path));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray())
        return fail(QStringLiteral("%1 is not a JSON array: %2").arg(path, parseError.errorString()));
    QList<Row> rows;
    const QJsonArray array = doc.array();
    rows.reserve(array.size());
    for (const auto& item : array) {
        const QJsonArray pair = item.toArray();
        // The size is tested before pair[0] and pair[1] are read. The reported row counts from
        // zero: if the third row is bad, two rows are stored and the message says row 2.
        if (!item.isArray() || pair.size() != 2 || !pair[0].isString() || !pair[1].isString())
            return fail(QStringLiteral("%1: row %2 is not [text, text]").arg(path).arg(rows.size()));
        rows.append({replaceMarker(pair[0].toString()), replaceMarker(pair[1].toString())});
    }
    return rows;
}

void VXLocalizations::loadBuiltInTables()
{
    for (const QString& locale : {QStringLiteral("zh_CN"), QStringLiteral("en_US")}) {
        QString error;
        const QList<Row> rows = readTableFile(builtInTablePath(locale), &error);
        // A failed read is only logged. The locale is still added with an empty table, and its
        // keys then fall through to themselves.
        if (!error.isEmpty())
            qWarning() << "translations:" << error;
        Table table;
        for (const Row& row : rows)
            table.insert(row.first, row.second); // a repeated key keeps its later row
        addTranslations(locale, table);
    }
}

void VXLocalizations::setLocale(const QString& locale) { _locale = locale; }

void VXLocalizations::addTranslations(const QString& locale, const QHash<QString, QString>& entries)
{
    // This test has to come before _tables[locale], which creates the entry. It also keeps each
    // name in _tableOrder once and backed by a table.
    if (!_tables.contains(locale))
        _tableOrder.append(locale);
    auto& table = _tables[locale];
    for (auto it = entries.begin(); it != entries.end(); ++it)
        table.insert(it.key(), it.value());
}

QString VXLocalizations::translate(const QString& key) const
{
    if (key.isEmpty() || _locale.isEmpty())
        return key;
    const auto own = _tables.constFind(_locale);
    if (own != _tables.constEnd()) {
        const auto hit = own->constFind(key);
        if (hit != own->constEnd())
            return *hit;
    }
    // The language is the part before the first "_". With the locale "en_GB" and no table of its
    // own, "en" matches en_US and its texts are used.
    const QString language = _locale.section(QLatin1Char('_'), 0, 0);
    for (const QString& name : _tableOrder) {
        if (name == _locale || name.section(QLatin1Char('_'), 0, 0) != language)
            continue;
        // The result is used without an end check because addTranslations() creates a table for
        // each name it puts in _tableOrder.
        const auto table = _tables.constFind(name);
        const auto hit = table->constFind(key);
        if (hit != table->constEnd())
            return *hit;
    }
    return key;
}

QString vxTr(const QString& key) { return VXLocalizations::sharedInstance().translate(key); }

QString vxLocale() { return VXLocalizations::sharedInstance().locale(); }
