#include "main/global_preferences.h"

#include "model/VXGlobalEQModel.h"
#include "utils/sp_utils.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
std::unique_ptr<GlobalSoftwareSettings>& settingsSlot()
{
    static std::unique_ptr<GlobalSoftwareSettings> slot;
    return slot;
}

bool usable(double v) { return std::isfinite(v) && v > 0; }
} // namespace

GlobalSoftwareSettings& GlobalSoftwareSettings::sharedInstance()
{
    auto& slot = settingsSlot();
    if (!slot)
        slot.reset(new GlobalSoftwareSettings());
    return *slot;
}

void GlobalSoftwareSettings::resetSharedInstance() { settingsSlot().reset(); }

void GlobalSoftwareSettings::loadFromPreferences()
{
    _modelNoteVisibility = PreferenceUtils::getBool(QString::fromLatin1(kModelNoteVisibilityKey), _modelNoteVisibility);
    _categoryList = PreferenceUtils::getBool(QString::fromLatin1(kCategoryListKey), _categoryList);
    const bool first = PreferenceUtils::getBool(QString::fromLatin1(kFirstInstallationKey), _firstInstallation);
    if (first != _firstInstallation) {
        _firstInstallation = first;
        Q_EMIT firstInstallationChanged(first);
    }
}

void GlobalSoftwareSettings::finishFirstInstallation()
{
    const bool changed = _firstInstallation;
    _firstInstallation = false;
    PreferenceUtils::setBool(QString::fromLatin1(kFirstInstallationKey), false);
    if (changed)
        Q_EMIT firstInstallationChanged(false);
}

QString vxCanonicalLanguageCode(const QString& code)
{
    // The two-letter codes the language subtag registry marks deprecated, with their replacements.
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    const QString lower = code.trimmed().toLower();
    return replaced.value(lower, lower);
}

QString vxSystemLanguageCode()
{
    const QString name = QLocale::system().name(); // "zh_CN", "en_US", "C"
    return vxCanonicalLanguageCode(name.section(QLatin1Char('_'), 0, 0));
}

VXStartupPreferences getGlobalPreferences(const QString& systemLanguage)
{
    VXGlobalEQModel::initSPreferences();
    VXStartupPreferences out;
    const double width = PreferenceUtils::getDouble(QString::fromLatin1(VXPrefKeys::windowWidth), VXPrefKeys::defaultWindowWidth);
    const double height = PreferenceUtils::getDouble(QString::fromLatin1(VXPrefKeys::windowHeight), VXPrefKeys::defaultWindowHeight);
    // A damaged file ("abc", "nan", "-3") reads as if nothing were saved.
    out.windowSize = QSizeF(usable(width) ? width : VXPrefKeys::defaultWindowWidth,
                            usable(height) ? height : VXPrefKeys::defaultWindowHeight);
    const QString saved = PreferenceUtils::getString(QString::fromLatin1(VXPrefKeys::softwareLanguage));
    out.languageCode = !saved.isEmpty() ? saved
                       : !systemLanguage.isNull() ? vxCanonicalLanguageCode(systemLanguage)
                                                  : vxSystemLanguageCode();
    GlobalSoftwareSettings::sharedInstance().loadFromPreferences();
    return out;
}

QSizeF vxUsableWindowSize(QSizeF saved, QSizeF minimum, QSizeF fallback, const QRect& available)
{
    double w = usable(saved.width()) ? saved.width() : fallback.width();
    double h = usable(saved.height()) ? saved.height() : fallback.height();
    if (available.isValid()) {
        w = std::min(w, double(available.width()));
        h = std::min(h, double(available.height()));
    }
    return QSizeF(std::max(w, minimum.width()), std::max(h, minimum.height()));
}
