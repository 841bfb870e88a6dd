// Where the community lives: the REST server's base address (`CommunityApiBase`, ending in "/",
// the endpoints' paths follow it) and the web site's (`CommunityWebBase`, no final "/", the pages'
// paths follow it).
//
// Each comes from the first of these that holds a usable address:
//   1. the environment: QX720_COMMUNITY_API_BASE, QX720_COMMUNITY_WEB_BASE;
//   2. the preferences: "community_api_base", "community_web_base";
//   3. the build: the CMake cache variables VX_COMMUNITY_API_BASE, VX_COMMUNITY_WEB_BASE.
// Usable means https with a host, or plain http to this machine only (127.0.0.0/8, ::1,
// "localhost"), without user, query or fragment. A value that is set but not usable is skipped
// with a warning. When none is usable the community is off: requests fail without connecting.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

struct VXCommunityBaseSources {
    QString environment;
    QString preference;
    QString build;
};

class VXCommunityBases {
public:
    static constexpr const char* kApiEnvironment = "QX720_COMMUNITY_API_BASE";
    static constexpr const char* kWebEnvironment = "QX720_COMMUNITY_WEB_BASE";
    static constexpr const char* kApiPreference = "community_api_base";
    static constexpr const char* kWebPreference = "community_web_base";

    VXCommunityBases() = default;

    // The bases of this run: environment, preferences (when the store is open) and build.
    static VXCommunityBases fromSettings();
    static VXCommunityBases resolve(const VXCommunityBaseSources& api, const VXCommunityBaseSources& web);

    // A usable base in its normal form (the API base with a final "/", the web base without), or
    // nothing.
    static std::optional<QUrl> usableApiBase(const QString& text);
    static std::optional<QString> usableWebBase(const QString& text);
    static bool isLoopbackHost(const QString& host);

    bool hasApi() const { return _api.isValid(); }
    bool hasWeb() const { return !_web.isEmpty(); }
    // The API base followed by an endpoint's path ("api/v1/login"); empty without a usable base.
    QString endpoint(const QString& path) const;
    // The web base followed by a page's path ("/user/register"); empty without a usable base.
    QString page(const QString& path) const;
    QString apiBase() const { return _api.toString(QUrl::FullyEncoded); }
    QString webBase() const { return _web; }
    // What was skipped and why (for the log; addresses hold no secrets).
    QStringList warnings() const { return _warnings; }

private:
    QUrl _api;
    QString _web;
    QStringList _warnings;
};
