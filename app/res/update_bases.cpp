/*
 * Finds one address for each Which value by trying its sources in turn and keeping the first
 * usable one. fromSettings gathers the raw texts and forServer composes them from a single server;
 * both hand them to resolve, where the texts are checked and the warnings collected. file() then
 * builds on the resolved file server address.
 */
#include "res/update_bases.h"

#include "res/VXBuildSettings.h"
#include "res/community_bases.h"
#include "utils/sp_utils.h"

namespace {

struct Names {
    const char* environment;
    const char* preference;
    const char* what;
    bool base; // a base (ends in "/") or a page
};

// Indexed by Which, so the rows must stay in the enum's order: update, files, news,
// firmwareSupport, installer. The flag picks the check that resolve applies.
constexpr Names kNames[VXUpdateBases::count] = {
    {"QX720_UPDATE_BASE", "update_base", "update server address", true},
    {"QX720_FILE_BASE", "file_base", "file server address", true},
    {"QX720_UPDATE_NEWS_PAGE", "update_news_page", "update news page", false},
    {"QX720_FIRMWARE_SUPPORT_PAGE", "firmware_support_page", "firmware support page", false},
    {"QX720_INSTALLER_URL", "installer_url", "installer address", false},
};

QString buildValue(int which)
{
    switch (which) {
    case VXUpdateBases::update: return VXBuildSettings::updateBase();
    case VXUpdateBases::files: return VXBuildSettings::fileBase();
    case VXUpdateBases::news: return VXBuildSettings::updateNewsPage();
    case VXUpdateBases::firmwareSupport: return VXBuildSettings::firmwareSupportPage();
    case VXUpdateBases::installer: return VXBuildSettings::installerUrl();
    default: return {};
    }
}

} // namespace

VXUpdateBases VXUpdateBases::fromSettings()
{
    VXUpdateBaseSources sources[count];
    for (int i = 0; i < count; ++i) {
        sources[i].environment = qEnvironmentVariable(kNames[i].environment);
        // With the store closed the preference stays empty, which resolve passes over without a
        // warning.
        if (PreferenceUtils::isInitialized())
            sources[i].preference = PreferenceUtils::getString(QString::fromLatin1(kNames[i].preference));
        sources[i].build = buildValue(i);
    }
    return resolve(sources);
}

VXUpdateBases VXUpdateBases::resolve(const VXUpdateBaseSources (&sources)[count])
{
    VXUpdateBases bases;
    for (int i = 0; i < count; ++i) {
        const std::pair<const QString*, const char*> layers[] = {{&sources[i].environment, "the environment"},
                                                                 {&sources[i].preference, "the preferences"},
                                                                 {&sources[i].build, "the build"}};
        // A blank value counts as not set and gives no warning; the first usable one ends the
        // search, so later layers are not even checked. With a blank environment, a preference of
        // plain http to another machine and an https build value, the result is the build's
        // address and one warning.
        for (const auto& [value, where] : layers) {
            if (value->trimmed().isEmpty())
                continue;
            // The same rule as the community's addresses: https, or http to this machine only.
            std::optional<QUrl> url;
            // The API form ends in "/", which file() relies on when it appends a path; the web
            // form has no final "/" and suits whole page addresses.
            if (kNames[i].base) {
                url = VXCommunityBases::usableApiBase(*value);
            } else if (const auto page = VXCommunityBases::usableWebBase(*value)) {
                url = QUrl(*page, QUrl::StrictMode);
            }
            if (url) {
                bases._urls[i] = *url;
                break;
            }
            bases._warnings << QStringLiteral("The %1 \"%2\" from %3 is not usable (https, or http to this machine "
                                              "only); it is ignored.")
                                   .arg(QLatin1String(kNames[i].what), *value, QLatin1String(where));
        }
    }
    return bases;
}

VXUpdateBases VXUpdateBases::forServer(const QString& base)
{
    QString root = base;
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    // Only the build layer is filled, so the environment and preferences of this run play no part,
    // yet the base must still pass the usual check.
    VXUpdateBaseSources sources[count];
    sources[update].build = root;
    sources[files].build = root;
    sources[news].build = root + QStringLiteral("news");
    sources[firmwareSupport].build = root + QStringLiteral("support/firmware");
    sources[installer].build = root + QStringLiteral("prod/qx-720/Oriska%20DA%20Marun.pkg");
    return resolve(sources);
}

QUrl VXUpdateBases::file(const QString& path) const
{
    if (!_urls[files].isValid())
        return {};
    // The path is appended as it stands: it must already be percent-encoded, and it needs no
    // leading "/" because the base ends in one.
    return QUrl(_urls[files].toString(QUrl::FullyEncoded) + path, QUrl::StrictMode);
}
