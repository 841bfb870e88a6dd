/*
 * The API and web base addresses are each chosen from the environment, the preferences and the
 * build, in that order. The first candidate that passes the URL checks wins; a refused one leaves
 * a warning and the next is tried. Accepted bases are normalised in opposite ways, the API base
 * ending in "/" and the web base without one, because endpoint() and page() join by plain
 * concatenation.
 */
#include "res/community_bases.h"

#include "res/VXBuildSettings.h"
#include "utils/sp_utils.h"

#include <QHostAddress>

namespace {

std::optional<QUrl> usableUrl(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    // Paths are appended to the base as text, so after a query or fragment they would become part
    // of it instead of the path.
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return url;
    // Plain http is accepted for loopback hosts only; schemes other than http and https are
    // refused.
    if (scheme == QLatin1String("http") && VXCommunityBases::isLoopbackHost(url.host()))
        return url;
    return std::nullopt;
}

} // namespace

bool VXCommunityBases::isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    // setAddress parses numeric addresses and does no name lookup, so host names other than
    // localhost give false.
    return address.setAddress(host) && address.isLoopback();
}

std::optional<QUrl> VXCommunityBases::usableApiBase(const QString& text)
{
    auto url = usableUrl(text);
    if (!url)
        return std::nullopt;
    if (!url->path().endsWith(QLatin1Char('/')))
        url->setPath(url->path() + QLatin1Char('/'));
    return url;
}

std::optional<QString> VXCommunityBases::usableWebBase(const QString& text)
{
    const auto url = usableUrl(text);
    if (!url)
        return std::nullopt;
    QString s = url->toString(QUrl::FullyEncoded);
    // All trailing slashes go, so a path of "/app//" ends as "/app".
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

VXCommunityBases VXCommunityBases::resolve(const VXCommunityBaseSources& api, const VXCommunityBaseSources& web)
{
    VXCommunityBases bases;
    // `usable` returns an optional URL or an optional string, depending on the base being picked.
    // The last return builds an empty optional of that same type, so the lambda's return types
    // agree.
    const auto pick = [&bases](const VXCommunityBaseSources& sources, const char* what, auto usable) {
        const std::pair<const QString*, const char*> layers[] = {
            {&sources.environment, "the environment"}, {&sources.preference, "the preferences"}, {&sources.build, "the build"}};
        for (const auto& [value, where] : layers) {
            // A blank source counts as unset and gives no warning. With a blank environment, a
            // refused preference and a good build value, the build value is used and one warning
            // is kept.
            if (value->trimmed().isEmpty())
                continue;
            if (auto found = usable(*value))
                return found;
            bases._warnings << QStringLiteral("The %1 \"%2\" from %3 is not usable (https, or http to this machine "
                                              "only); it is ignored.")
                                   .arg(QLatin1String(what), *value, QLatin1String(where));
        }
        return decltype(usable(QString())){};
    };
    if (auto url = pick(api, "community server address", &VXCommunityBases::usableApiBase))
        bases._api = *url;
    if (auto page = pick(web, "community web address", &VXCommunityBases::usableWebBase))
        bases._web = *page;
    return bases;
}

VXCommunityBases VXCommunityBases::fromSettings()
{
    VXCommunityBaseSources api{qEnvironmentVariable(kApiEnvironment), {}, VXBuildSettings::CommunityApiBase()};
    VXCommunityBaseSources web{qEnvironmentVariable(kWebEnvironment), {}, VXBuildSettings::CommunityWebBase()};
    // Preferences are read only once they are initialised; until then they stay empty and
    // resolve() passes over them.
    if (PreferenceUtils::isInitialized()) {
        api.preference = PreferenceUtils::getString(QString::fromLatin1(kApiPreference));
        web.preference = PreferenceUtils::getString(QString::fromLatin1(kWebPreference));
    }
    return resolve(api, web);
}

QString VXCommunityBases::endpoint(const QString& path) const
{
    // Without a base the result is empty, not a bare path. The stored base ends in "/", so `path`
    // is given without a leading one.
    if (!hasApi())
        return {};
    return apiBase() + path;
}

QString VXCommunityBases::page(const QString& path) const
{
    // The web base has no trailing "/", so `path` has to bring its own.
    if (!hasWeb())
        return {};
    return _web + path;
}
