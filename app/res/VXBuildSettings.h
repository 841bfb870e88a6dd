// Texts fixed when the app is built (CMake cache variables of app/CMakeLists.txt). The defaults
// are marked placeholders of ours; a release build sets the real values.
#pragma once

#include <QString>
#include <QStringList>

struct VXBuildSettings {
    // The maker's support e-mail address: a translation key whose Chinese text is the Chinese
    // support address.
    static QString supportEmail();
    static QString supportEmailZh();
    // The copyright line at the foot of the Software Settings page, and its Chinese text.
    static QString copyrightLine();
    static QString copyrightLineZh();
    // The maker's web site (scheme and host, ending in "/"): the help page opens it, its
    // "support/1" and its "about?type=1".
    static QString makerWebBase();
    // The community's REST server (scheme and host, ending in "/") and web site (no final "/").
    // The editor reads them through VXCommunityBases, where preferences and the environment can
    // point it elsewhere.
    static QString CommunityApiBase();
    static QString CommunityWebBase();
    // The outside services whose demo links the upload forms accept (hosts, without scheme).
    static QString demoMusicWebHost();
    static QString demoMusicMobileHost();
    static QString demoAudioShareHost();
    static QString demoVideoWatchHost();
    static QString demoVideoPortalDomain();
    static QStringList demoVideoPageHosts();
    static QString demoVideoPlayerHost();
    static QString demoVideoShortLinkHost();
    // The update server and the file server (scheme and host, ending in "/"), the news page of
    // "View Updates >", the firmware support page of "Download firmware >" and the editor's
    // installer. The editor reads them through VXUpdateBases, where preferences and the
    // environment can point it elsewhere.
    static QString updateBase();
    static QString fileBase();
    static QString updateNewsPage();
    static QString firmwareSupportPage();
    static QString installerUrl();
};
