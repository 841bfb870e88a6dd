// Where the community lives: the build's placeholders, overridden by the preferences, overridden
// by the environment; only https, or plain http to this machine.
#include "res/VXBuildSettings.h"
#include "res/community_bases.h"
#include "utils/sp_utils.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(CommunityBases, OnlyHttpsOrLoopbackHttpIsUsable)
{
    const std::pair<const char*, std::optional<const char*>> cases[] = {
        {"https://api.example.com/", "https://api.example.com/"},
        {"https://api.example.com", "https://api.example.com/"},
        {"https://api.example.com/base", "https://api.example.com/base/"},
        {"  https://api.example.com:8443/  ", "https://api.example.com:8443/"},
        {"HTTPS://api.example.com/", "https://api.example.com/"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"http://127.1.2.3/", "http://127.1.2.3/"},
        {"http://localhost:1234", "http://localhost:1234/"},
        {"http://[::1]:9/", "http://[::1]:9/"},
        {"http://example.com/", std::nullopt},
        {"http://10.0.0.1/", std::nullopt},
        {"http://127.0.0.1.example.com/", std::nullopt},
        {"ftp://example.com/", std::nullopt},
        {"https://user:pw@example.com/", std::nullopt},
        {"https://example.com/?a=1", std::nullopt},
        {"https://example.com/#top", std::nullopt},
        {"https:///nohost", std::nullopt},
        {"example.com", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto url = VXCommunityBases::usableApiBase(QString::fromLatin1(text));
        // This has to be an ASSERT: if a refused text were accepted, the next check would
        // dereference an empty expected value.
        ASSERT_EQ(url.has_value(), expected.has_value()) << text;
        if (url)
            EXPECT_EQ(url->toString(QUrl::FullyEncoded), QString::fromLatin1(*expected)) << text;
    }
    // The web base has the opposite form from the API base: a string without the final slash,
    // because page paths bring their own leading slash.
    EXPECT_EQ(VXCommunityBases::usableWebBase(QStringLiteral("https://www.example.com/")), QStringLiteral("https://www.example.com"));
    EXPECT_EQ(VXCommunityBases::usableWebBase(QStringLiteral("https://www.example.com")), QStringLiteral("https://www.example.com"));
    EXPECT_FALSE(VXCommunityBases::usableWebBase(QStringLiteral("http://www.example.com")));
}

// resolve takes two triples, first for the API and then for the web, each in the order
// environment, preferences, build. The first usable entry wins, and an empty string counts as a
// layer that is not set.
TEST(CommunityBases, TheEnvironmentOverridesThePreferencesWhichOverrideTheBuild)
{
    const QString env = QStringLiteral("https://env.example/");
    const QString pref = QStringLiteral("https://pref.example/");
    const QString build = QStringLiteral("https://build.example/");
    EXPECT_EQ(VXCommunityBases::resolve({env, pref, build}, {}).apiBase(), env);
    EXPECT_EQ(VXCommunityBases::resolve({{}, pref, build}, {}).apiBase(), pref);
    EXPECT_EQ(VXCommunityBases::resolve({{}, {}, build}, {}).apiBase(), build);

    // A layer that is set but not usable is skipped, and said so.
    const VXCommunityBases skipped = VXCommunityBases::resolve({QStringLiteral("http://evil.example/"), {}, build}, {});
    EXPECT_EQ(skipped.apiBase(), build);
    // One warning in all: the refused environment entry earns it, while the empty preference and
    // the three empty web layers stay silent.
    ASSERT_EQ(skipped.warnings().size(), 1);
    EXPECT_TRUE(skipped.warnings()[0].contains(QStringLiteral("environment")));

    // With no usable layer left, endpoint and page give an empty string instead of a bare path, so
    // a caller can test the result.
    const VXCommunityBases none = VXCommunityBases::resolve({{}, {}, QStringLiteral("http://evil.example/")},
                                                            {{}, {}, QStringLiteral("ftp://x")});
    EXPECT_FALSE(none.hasApi());
    EXPECT_FALSE(none.hasWeb());
    EXPECT_EQ(none.endpoint(QStringLiteral("api/v1/login")), QString());
    EXPECT_EQ(none.page(QStringLiteral("/presets")), QString());
}

TEST(CommunityBases, AddressesAreTheBaseFollowedByThePath)
{
    // Each base is given here in the form it does not keep. The API base gains a slash, giving /v/
    // plus api/v1/login, and the web base loses its own, so that /user/register does not follow a
    // double slash.
    const VXCommunityBases bases = VXCommunityBases::resolve({{}, {}, QStringLiteral("https://api.example.com/v")},
                                                             {{}, {}, QStringLiteral("https://www.example.com/")});
    EXPECT_EQ(bases.endpoint(QStringLiteral("api/v1/login")), QStringLiteral("https://api.example.com/v/api/v1/login"));
    EXPECT_EQ(bases.page(QStringLiteral("/user/register")), QStringLiteral("https://www.example.com/user/register"));
}

TEST(CommunityBases, TheBuildDefaultsAreUsablePlaceholdersUnderInvalid)
{
    const auto api = VXCommunityBases::usableApiBase(VXBuildSettings::CommunityApiBase());
    ASSERT_TRUE(api.has_value());
    EXPECT_EQ(api->scheme(), QStringLiteral("https"));
    // The top-level domain .invalid is reserved and does not resolve, so an unconfigured build
    // reaches no real host.
    EXPECT_TRUE(api->host().endsWith(QStringLiteral(".invalid")));
    EXPECT_TRUE(VXBuildSettings::CommunityApiBase().endsWith(QLatin1Char('/')));
    const auto web = VXCommunityBases::usableWebBase(VXBuildSettings::CommunityWebBase());
    ASSERT_TRUE(web.has_value());
    // Equality shows that the web default is already in its kept form, without a final slash; the
    // API default is checked above for having one.
    EXPECT_EQ(*web, VXBuildSettings::CommunityWebBase());
    EXPECT_TRUE(QUrl(*web).host().endsWith(QStringLiteral(".invalid")));
}

TEST(CommunityBases, ReadFromTheEnvironmentAndThePreferences)
{
    QTemporaryDir dir;
    PreferenceUtils::initWithFile(dir.filePath(QStringLiteral("p.ini")));
    PreferenceUtils::setString(QString::fromLatin1(VXCommunityBases::kApiPreference), QStringLiteral("https://pref.example"));
    PreferenceUtils::setString(QString::fromLatin1(VXCommunityBases::kWebPreference), QStringLiteral("https://web-pref.example/"));
    // Only the web address is set in the environment, so one run covers both outcomes: the API
    // falls back to its preference and the web preference is overridden.
    qputenv(VXCommunityBases::kWebEnvironment, "http://127.0.0.1:5000");
    const VXCommunityBases bases = VXCommunityBases::fromSettings();
    // Both sources are cleared before the expectations, so nothing leaks into later tests even
    // when a check fails.
    qunsetenv(VXCommunityBases::kWebEnvironment);
    PreferenceUtils::reset();
    EXPECT_EQ(bases.apiBase(), QStringLiteral("https://pref.example/"));
    EXPECT_EQ(bases.webBase(), QStringLiteral("http://127.0.0.1:5000"));
}

} // namespace
