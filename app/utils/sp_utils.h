// The app's one preference store (an INI file in the app's config folder, opened once) with the
// table of its keys, and the shared list of ticked files of the community import page.
#pragma once

#include <QList>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>

// Keys of the preference store and their defaults when absent.
struct VXPrefKeys {
    static constexpr const char* windowWidth = "window_width";             // double
    static constexpr const char* windowHeight = "window_height";           // double
    static constexpr const char* softwareLanguage = "software_language";   // "zh" or "en"
    static constexpr const char* fontSize = "font_size";                   // 0 large, 1 normal, 2 small
    static constexpr const char* colorId = "color_id";                     // ARGB, kept as 64-bit
    static constexpr const char* modelNoteVisibility = "ModelNoteVisibility";
    static constexpr const char* categoryList = "CategoryList";
    static constexpr const char* firstInstallation = "firstInstallation";
    static constexpr const char* softwarePath = "software_path";
    static constexpr const char* email = "email";
    static constexpr const char* nickname = "nickname";
    static constexpr const char* avatar = "avatar";
    static constexpr const char* userId = "userId";
    static constexpr const char* signInEmail = "Email"; // the sign-in form's remembered e-mail

    static constexpr double defaultWindowWidth = 1300;
    static constexpr double defaultWindowHeight = 740;
    static constexpr int64_t defaultFontSize = 1;
    static constexpr int64_t defaultColorId = 0xFFF4B755;
    static constexpr bool defaultModelNoteVisibility = true;
    static constexpr bool defaultCategoryList = false;
    static constexpr bool defaultFirstInstallation = true;
};

class PreferenceUtils {
public:
    // Opens the store in the application's config folder. Called once at start-up; later calls
    // keep the store that is open.
    static void init();
    // Opens the store at the given INI file (tests, or a portable setup). Replaces an open store.
    static void initWithFile(const QString& iniPath);
    static bool isInitialized();
    // Closes the store (tests).
    static void reset();
    // Where the store lives.
    static QString filePath();

    static bool contains(const QString& key);
    static QString getString(const QString& key, const QString& defaultValue = QString());
    static bool getBool(const QString& key, bool defaultValue);
    static int64_t getInt(const QString& key, int64_t defaultValue);
    static double getDouble(const QString& key, double defaultValue);

    // Every write reaches the file at once, so a crash right after a change loses nothing.
    static void setString(const QString& key, const QString& value);
    static void setBool(const QString& key, bool value);
    static void setInt(const QString& key, int64_t value);
    static void setDouble(const QString& key, double value);
    static void remove(const QString& key);

    // The saved language, else the system's language code ("zh", "en", ...).
    static QString softwareLanguage();

private:
    static QSettings& store();
    static void write(const QString& key, const QVariant& value);
};

// Files ticked on the community import page and the target positions chosen by its caller.
class PathManager {
public:
    static QStringList pathList;
    static QMap<QString, bool> selectedCheckBox;
    static QList<int> selectedList;

    // Ticks the path and lists it (a path ticked twice is listed twice).
    static void addPath(const QString& path);
    // Unticks the path and removes its first listing.
    static void removePath(const QString& path);
    static void clearPathList();
    static void clearList();
    // A non-empty list replaces the positions; otherwise the single position is appended.
    static void addselectedLists(const QList<int>& positions, int position);
};
