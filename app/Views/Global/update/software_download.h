// "Check Update" of the Software Settings page: the update check for the editor and, when a newer
// one exists and the user agrees, the download of its installer into the editor's private,
// owner-only temporary folder. Nothing downloaded is ever run: when the answer gives the
// installer's digest the file must match it (else it is deleted and the user told); then the user
// is offered to see it in its folder. The editor keeps running.
#pragma once

#include "Views/Global/update/update_flow.h"

#include <QObject>
#include <QString>

class VXDesktop;

class SoftwareDownloadController : public QObject {
    Q_OBJECT
public:
    // A whole installer is far below this.
    static constexpr qint64 kMaxInstallerBytes = qint64(1) << 30;

    SoftwareDownloadController(VXUpdateCheck& updates, VXInteractions& interactions, VXBrowser& browser,
                               VXDesktop& desktop, QObject* parent = nullptr);

    void setSetupDelayMs(int ms) { _setupDelayMs = ms; }
    // Another folder than the private temporary folder's "downloads" (tests).
    void setDownloadFolder(const QString& folder) { _folder = folder; }
    VXUpdateFlow& flow() { return _flow; }

    // The button's action; false when a check runs already or there is no folder to download to.
    bool checkUpdate();
    // Where the installer goes: <private temporary folder>/downloads/<name of the address>.
    QString installerPath() const;
    // The lower-case hex SHA-256 of a file; empty when it cannot be read.
    static QString sha256Of(const QString& path);

private:
    void onDownloaded(const QString& path, const VXUpdateFindings& findings);
    void offerFolder(const QString& path);

    VXUpdateCheck& _updates;
    VXInteractions& _interactions;
    VXDesktop& _desktop;
    VXUpdateFlow _flow;
    int _setupDelayMs = 1000;
    QString _folder;
};
