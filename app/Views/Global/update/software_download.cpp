/*
 * Gets the editor's installer through VXUpdateFlow and then offers its folder, without opening the
 * file itself. checkUpdate() settles the target path and fills the request; the flow checks, asks
 * and downloads, then calls onDownloaded(). That compares the digest, if the server gave one, and
 * after a short delay lets offerFolder() ask the user.
 */
#include "Views/Global/update/software_download.h"

#include "main/vx_desktop.h"
#include "main/vx_interactions.h"
#include "res/VXLocalizations.h"
#include "utils/vx_private_temp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

SoftwareDownloadController::SoftwareDownloadController(VXUpdateCheck& updates, VXInteractions& interactions,
                                                       VXBrowser& browser, VXDesktop& desktop, QObject* parent)
    : QObject(parent), _updates(updates), _interactions(interactions), _desktop(desktop),
      _flow(updates, interactions, browser)
{
}

QString SoftwareDownloadController::installerPath() const
{
    // A folder set by setDownloadFolder() wins over the private one. An empty result means that no
    // folder could be had, and checkUpdate() then returns false.
    QString folder = _folder;
    if (folder.isEmpty()) {
        const QString root = vxPrivateTempFolder();
        if (root.isEmpty())
            return {};
        folder = root + QStringLiteral("/downloads");
    }
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            return {};
        // Only a folder made here gets owner-only rights; one that already exists keeps its own.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The address's own file name, without anything that could lead out of the folder.
    QString name = QFileInfo(_updates.bases().installerUrl().path(QUrl::FullyDecoded)).fileName();
    // Decoding turns "%2F" into a slash, so "/files/a%2Fb.pkg" has already become "b.pkg". A
    // backslash can survive fileName(), and removing it makes "a\b.pkg" into "ab.pkg".
    name.remove(QLatin1Char('/')).remove(QLatin1Char('\\')).remove(QChar(0));
    // An address ending in a slash gives an empty name, and the dot test also catches "..", so
    // both fall back to the fixed name.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("Oriska II Editor.pkg");
    return folder + QLatin1Char('/') + name;
}

QString SoftwareDownloadController::sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData() reads from the open file piece by piece, so a large installer is not held in
    // memory whole.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

bool SoftwareDownloadController::checkUpdate()
{
    // Tested before installerPath(), which may create the folder, so a refused call leaves the
    // disk alone.
    if (_flow.running())
        return false;
    const QString path = installerPath();
    if (path.isEmpty())
        return false;
    VXUpdateFlow::Request request;
    request.kind = VXUpdateFlow::Kind::software;
    request.fileUrl = _updates.bases().installerUrl();
    request.savePath = path;
    request.maxBytes = kMaxInstallerBytes;
    request.onDownloaded = [this](const QString& file, const VXUpdateFindings& findings) { onDownloaded(file, findings); };
    return _flow.run(std::move(request));
}

void SoftwareDownloadController::onDownloaded(const QString& path, const VXUpdateFindings& findings)
{
    // The comparison is case-sensitive and sha256Of() gives lower case, so the announced digest
    // must be lower case too. An unreadable file gives an empty digest, which counts as a
    // mismatch.
    if (!findings.installerSha256.isEmpty() && sha256Of(path) != findings.installerSha256) {
        // Not the file the server announced: it goes, unopened.
        QFile::remove(path);
        VXConfirmation tip;
        tip.title = VXUpdateFlow::title(VXUpdateFlow::Kind::software);
        tip.text = vxTr(QStringLiteral("The downloaded file is damaged and was deleted. Please try again."));
        tip.cancellable = false;
        _interactions.confirm(std::move(tip));
        return;
    }
    // With this as the timer's context, the pending offer is dropped if the controller is
    // destroyed first.
    QTimer::singleShot(_setupDelayMs, this, [this, path] { offerFolder(path); });
}

void SoftwareDownloadController::offerFolder(const QString& path)
{
    VXConfirmation offer;
    offer.title = vxTr(QStringLiteral("Start Setup"));
    offer.text = vxTr(QStringLiteral("The latest application has been downloaded. Do you want to see it in its folder?"));
    offer.onConfirm = [this, path] {
        // absolutePath() is the folder without the file name. If the desktop cannot open it, the
        // toast shows the folder so that the user can go there.
        if (!_desktop.openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath())))
            _interactions.toast(QFileInfo(path).absolutePath(), VXToastKind::hint);
    };
    _interactions.confirm(std::move(offer));
}
