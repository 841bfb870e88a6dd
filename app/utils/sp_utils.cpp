/*
 * Reads and writes preferences through one QSettings object in a static slot, and keeps the import
 * page's selections in static containers. Getters and setters reach the slot through store(),
 * which opens the default file if none is open. The bool and number getters parse the value as
 * text and return the caller's default when it is missing or unreadable. Setters go through
 * write(), which syncs to disk before returning.
 */
#include "utils/sp_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QtDebug>

namespace {
std::unique_ptr<QSettings>& storeSlot()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}

QString defaultStorePath()
{
    // Qt derives this folder from the application's name, so that name must be set before init()
    // runs.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config/qx720");
    return folder + QStringLiteral("/preferences.ini");
}
} // namespace

void PreferenceUtils::init()
{
    if (storeSlot())
        return;
    initWithFile(defaultStorePath());
}

void PreferenceUtils::initWithFile(const QString& iniPath)
{
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    // Replacing the slot destroys the previous QSettings, so a reference from store() must not be
    // kept across this call.
    storeSlot() = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}

bool PreferenceUtils::isInitialized() { return storeSlot() != nullptr; }

void PreferenceUtils::reset() { storeSlot().reset(); }

QString PreferenceUtils::filePath() { return store().fileName(); }

QSettings& PreferenceUtils::store()
{
    if (!storeSlot()) {
        // Reading before start-up opened the store is a programming error; open it rather than
        // crash, and say so.
        qWarning("PreferenceUtils used before init(); opening the store now");
        init();
    }
    return *storeSlot();
}

bool PreferenceUtils::contains(const QString& key) { return store().contains(key); }

QString PreferenceUtils::getString(const QString& key, const QString& defaultValue)
{
    const QVariant v = store().value(key);
    // A stored empty string is a valid value and comes back as such, not as the default.
    return v.isValid() ? v.toString() : defaultValue;
}

bool PreferenceUtils::getBool(const QString& key, bool defaultValue)
{
    const QVariant v = store().value(key);
    if (!v.isValid())
        return defaultValue;
    // INI keeps "true"/"false" as text; anything else unreadable falls back to the default.
    const QString text = v.toString().trimmed().toLower();
    // Compared by hand because QVariant's own conversion would take text such as "no" for true.
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return defaultValue;
}

int64_t PreferenceUtils::getInt(const QString& key, int64_t defaultValue)
{
    const QVariant v = store().value(key);
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    // The whole text must be an integer: "12.5" gives the default, not 12.
    const qlonglong value = v.toString().trimmed().toLongLong(&ok);
    return ok ? value : defaultValue;
}

double PreferenceUtils::getDouble(const QString& key, double defaultValue)
{
    const QVariant v = store().value(key);
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    const double value = v.toString().trimmed().toDouble(&ok);
    return ok ? value : defaultValue;
}

void PreferenceUtils::write(const QString& key, const QVariant& value)
{
    QSettings& s = store();
    s.setValue(key, value);
    s.sync();
    // Checked after the sync, since a failed file write shows up there and not in setValue().
    if (s.status() != QSettings::NoError)
        qWarning().noquote() << "preference" << key << "could not be saved to" << s.fileName();
}

void PreferenceUtils::setString(const QString& key, const QString& value) { write(key, value); }
void PreferenceUtils::setBool(const QString& key, bool value) { write(key, value); }
void PreferenceUtils::setInt(const QString& key, int64_t value) { write(key, QString::number(value)); }
// 17 significant digits bring back exactly the same double; 0.1 is stored as 0.10000000000000001.
void PreferenceUtils::setDouble(const QString& key, double value) { write(key, QString::number(value, 'g', 17)); }

void PreferenceUtils::remove(const QString& key)
{
    QSettings& s = store();
    // QSettings also removes keys nested below this one, and an empty key would clear the whole
    // store.
    s.remove(key);
    s.sync();
}

QString PreferenceUtils::softwareLanguage()
{
    // An empty saved value counts as no choice and falls through to the system's language.
    const QString saved = getString(QString::fromLatin1(VXPrefKeys::softwareLanguage));
    if (!saved.isEmpty())
        return saved;
    return QLocale::languageToCode(QLocale::system().language());
}

QStringList PathManager::pathList;
QMap<QString, bool> PathManager::selectedCheckBox;
QList<int> PathManager::selectedList;

void PathManager::addPath(const QString& path)
{
    selectedCheckBox.insert(path, true);
    pathList.append(path);
}

void PathManager::removePath(const QString& path)
{
    selectedCheckBox.remove(path);
    pathList.removeOne(path);
}

void PathManager::clearPathList()
{
    // Leaves the chosen positions in selectedList alone; clearList() drops those too.
    selectedCheckBox.clear();
    pathList.clear();
}

void PathManager::clearList()
{
    selectedCheckBox.clear();
    selectedList.clear();
    pathList.clear();
}

void PathManager::addselectedLists(const QList<int>& positions, int position)
{
    // With [2] held, an empty list and position 5 give [2, 5]; the list [1, 3] gives [1, 3] and
    // the position is ignored.
    if (!positions.isEmpty())
        selectedList = positions;
    else
        selectedList.append(position);
}
