/*
 * Turns stored start-up values into ones the app can use: a window size and a language code, with
 * defaults for what is missing or unusable. getGlobalPreferences reads the store and checks only
 * that each dimension is a usable number; fitting the size to a screen is left to
 * vxUsableWindowSize, which the start-up calls once the window is ready.
 */
#include "main/global_preferences.h"

#include "model/GlobalSoftwareSettings.h"
#include "model/VXGlobalEQModel.h"
#include "utils/sp_utils.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
bool usable(double v) { return std::isfinite(v) && v > 0; }
} // namespace

QString vxCanonicalLanguageCode(const QString& code)
{
    // The two-letter codes the language subtag registry marks deprecated, with their replacements.
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    // Example: " IW " becomes "iw" and then "he"; "en" is not in the table, so the lookup's
    // default returns it unchanged.
    const QString lower = code.trimmed().toLower();
    return replaced.value(lower, lower);
}

QString vxSystemLanguageCode()
{
    const QString name = QLocale::system().name(); // "zh_CN", "en_US", "C"
    return vxCanonicalLanguageCode(name.section(QLatin1Char('_'), 0, 0));
}

VXStartupPreferences getGlobalPreferences(GlobalSoftwareSettings& settings, const QString& systemLanguage)
{
    VXGlobalEQModel::initSPreferences();
    VXStartupPreferences out;
    const double width = PreferenceUtils::getDouble(QString::fromLatin1(VXPrefKeys::windowWidth), VXPrefKeys::defaultWindowWidth);
    const double height = PreferenceUtils::getDouble(QString::fromLatin1(VXPrefKeys::windowHeight), VXPrefKeys::defaultWindowHeight);
    // A damaged file ("abc", "nan", "-3") reads as if nothing were saved.
    out.windowSize = QSizeF(usable(width) ? width : VXPrefKeys::defaultWindowWidth,
                            usable(height) ? height : VXPrefKeys::defaultWindowHeight);
    // A saved language wins and is used exactly as stored; only the system's code goes through the
    // canonical form.
    const QString saved = PreferenceUtils::getString(QString::fromLatin1(VXPrefKeys::softwareLanguage));
    out.languageCode = !saved.isEmpty() ? saved
                       : !systemLanguage.isNull() ? vxCanonicalLanguageCode(systemLanguage)
                                                  : vxSystemLanguageCode();
    settings.loadFromPreferences();
    return out;
}

QSizeF vxUsableWindowSize(QSizeF saved, QSizeF minimum, QSizeF fallback, const QRect& available)
{
    double w = usable(saved.width()) ? saved.width() : fallback.width();
    double h = usable(saved.height()) ? saved.height() : fallback.height();
    // Without a screen the rectangle is invalid and sets no upper limit.
    if (available.isValid()) {
        w = std::min(w, double(available.width()));
        h = std::min(h, double(available.height()));
    }
    // The minimum is applied last, so it wins over the screen. With a minimum of 1300 x 740 and a
    // screen area of 1920 x 1040, a saved 2000 x 500 gives 1920 x 740.
    return QSizeF(std::max(w, minimum.width()), std::max(h, minimum.height()));
}
