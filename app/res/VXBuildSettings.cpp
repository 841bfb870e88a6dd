/*
 * Hands out the build-time texts as QStrings, each made afresh from a macro of the generated
 * values header. That header is included here and not in the class's own header, so callers do not
 * depend on the macros. Nothing is stored or checked, so the functions can be called in any order.
 */
#include "res/VXBuildSettings.h"

#include "vx_build_settings_values.h"

QString VXBuildSettings::supportEmail() { return QString::fromUtf8(VX_BUILD_SUPPORT_EMAIL); }
QString VXBuildSettings::supportEmailZh() { return QString::fromUtf8(VX_BUILD_SUPPORT_EMAIL_ZH); }
QString VXBuildSettings::copyrightLine() { return QString::fromUtf8(VX_BUILD_COPYRIGHT_LINE); }
// The bytes are read as UTF-8 because Chinese characters take several bytes each; a Latin-1
// reading would turn every byte into a character of its own.
QString VXBuildSettings::copyrightLineZh() { return QString::fromUtf8(VX_BUILD_COPYRIGHT_LINE_ZH); }
QString VXBuildSettings::makerWebBase() { return QString::fromUtf8(VX_BUILD_MAKER_WEB_BASE); }
QString VXBuildSettings::CommunityApiBase() { return QString::fromUtf8(VX_BUILD_COMMUNITY_API_BASE); }
QString VXBuildSettings::CommunityWebBase() { return QString::fromUtf8(VX_BUILD_COMMUNITY_WEB_BASE); }
QString VXBuildSettings::demoMusicWebHost() { return QString::fromUtf8(VX_BUILD_DEMO_MUSIC_WEB_HOST); }
QString VXBuildSettings::demoMusicMobileHost() { return QString::fromUtf8(VX_BUILD_DEMO_MUSIC_MOBILE_HOST); }
QString VXBuildSettings::demoAudioShareHost() { return QString::fromUtf8(VX_BUILD_DEMO_AUDIO_SHARE_HOST); }
QString VXBuildSettings::demoVideoWatchHost() { return QString::fromUtf8(VX_BUILD_DEMO_VIDEO_WATCH_HOST); }
QString VXBuildSettings::demoVideoPortalDomain() { return QString::fromUtf8(VX_BUILD_DEMO_VIDEO_PORTAL_DOMAIN); }
QStringList VXBuildSettings::demoVideoPageHosts()
{
    // Hosts are separated by commas. Empty parts are dropped, so "a,,b," gives two entries and an
    // empty setting gives an empty list, but spaces are not trimmed and would become part of a
    // host.
    return QString::fromUtf8(VX_BUILD_DEMO_VIDEO_PAGE_HOSTS).split(QLatin1Char(','), Qt::SkipEmptyParts);
}
QString VXBuildSettings::demoVideoPlayerHost() { return QString::fromUtf8(VX_BUILD_DEMO_VIDEO_PLAYER_HOST); }
QString VXBuildSettings::demoVideoShortLinkHost() { return QString::fromUtf8(VX_BUILD_DEMO_VIDEO_SHORT_HOST); }
QString VXBuildSettings::updateBase() { return QString::fromUtf8(VX_BUILD_UPDATE_BASE); }
QString VXBuildSettings::fileBase() { return QString::fromUtf8(VX_BUILD_FILE_BASE); }
QString VXBuildSettings::updateNewsPage() { return QString::fromUtf8(VX_BUILD_UPDATE_NEWS_PAGE); }
QString VXBuildSettings::firmwareSupportPage() { return QString::fromUtf8(VX_BUILD_FIRMWARE_SUPPORT_PAGE); }
QString VXBuildSettings::installerUrl() { return QString::fromUtf8(VX_BUILD_INSTALLER_URL); }
