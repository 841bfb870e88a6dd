// Where the editor looks for updates: the update server (which answers what the newest editor and
// firmware are), the file server (the firmware files and the editor's installer), the news page
// ("View Updates >") and the firmware support page ("Download firmware >").
//
// Each comes from the first of these that holds a usable address:
//   1. the environment: QX720_UPDATE_BASE, QX720_FILE_BASE, QX720_UPDATE_NEWS_PAGE,
//      QX720_FIRMWARE_SUPPORT_PAGE, QX720_INSTALLER_URL;
//   2. the preferences: "update_base", "file_base", "update_news_page", "firmware_support_page",
//      "installer_url";
//   3. the build: the CMake cache variables VX_UPDATE_BASE, VX_FILE_BASE, VX_UPDATE_NEWS_PAGE,
//      VX_FIRMWARE_SUPPORT_PAGE, VX_INSTALLER_URL.
// Usable is what the community's addresses must be: https with a host, or plain http to this
// machine only. Without a usable address the feature that needs it fails without connecting.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

struct VXUpdateBaseSources {
    QString environment;
    QString preference;
    QString build;
};

class VXUpdateBases {
public:
    enum Which { update, files, news, firmwareSupport, installer, count };

    VXUpdateBases() = default;
    // The addresses of this run: environment, preferences (when the store is open) and build.
    static VXUpdateBases fromSettings();
    static VXUpdateBases resolve(const VXUpdateBaseSources (&sources)[count]);
    // Every address pointed at one server (tests and the emulated app): the update and file
    // server, the pages below it.
    static VXUpdateBases forServer(const QString& base);

    // The update server's base (ending in "/"), the file server's base (ending in "/"); invalid
    // when there is no usable one.
    QUrl updateBase() const { return _urls[update]; }
    QUrl fileBase() const { return _urls[files]; }
    QUrl newsPage() const { return _urls[news]; }
    QUrl firmwareSupportPage() const { return _urls[firmwareSupport]; }
    QUrl installerUrl() const { return _urls[installer]; }
    // A file of the file server ("prod/qx-720/QX-720.bin"); invalid without a file server.
    QUrl file(const QString& path) const;
    QStringList warnings() const { return _warnings; }

private:
    QUrl _urls[count];
    QStringList _warnings;
};
