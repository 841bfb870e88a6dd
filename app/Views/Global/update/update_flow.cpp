/*
 * Carries one update check, and the download that may follow, through a chain of callbacks: run(),
 * onChecked(), startDownload(), onDownloadFinished(). _request is stored by run() and read by the
 * later steps, which is why run() refuses a second call while _running is set. The roads that end
 * the chain call setRunning(false), which lets the next run() begin and tells listeners through
 * runningChanged().
 */
#include "Views/Global/update/update_flow.h"

#include "main/platform/browser.h"
#include "main/vx_interactions.h"
#include "res/VXLocalizations.h"
#include "utils/vx_download.h"

#include <QDebug>

VXUpdateFlow::VXUpdateFlow(VXUpdateCheck& updates, VXInteractions& interactions, VXBrowser& browser, QObject* parent)
    : QObject(parent), _updates(updates), _interactions(interactions), _browser(browser)
{
}

VXUpdateFlow::~VXUpdateFlow()
{
    // The overlay and the progress bar are closed here so that neither stays on the screen without
    // a flow to end it.
    if (_busy)
        _busy->close();
    if (_progress)
        _progress->close();
}

QString VXUpdateFlow::title(Kind kind)
{
    return vxTr(kind == Kind::software ? QStringLiteral("Software Update") : QStringLiteral("Firmware Update"));
}

QString VXUpdateFlow::latestText(Kind kind, const QString& firmwareVersion)
{
    if (kind == Kind::software)
        return vxTr(QStringLiteral("The Oriska II Editor you are currently using is the latest version."));
    // The version stands between two separately translated halves, as in "... using V 1.2.7 is the
    // latest version." The software text above ignores firmwareVersion.
    return vxTr(QStringLiteral("The firmware you are currently using")) + QLatin1Char(' ') + firmwareVersion
           + QLatin1Char(' ') + vxTr(QStringLiteral("is the latest version."));
}

QString VXUpdateFlow::offerText(Kind kind)
{
    return vxTr(kind == Kind::software
                    ? QStringLiteral("The current software version has been updated, do you want to download it now?")
                    : QStringLiteral("There current firmware version has been updated. Do you want to download it now?"));
}

QString VXUpdateFlow::downloadingText(Kind kind)
{
    return vxTr(kind == Kind::software ? QStringLiteral("Downloading the latest software.")
                                       : QStringLiteral("Downloading the latest firmware."));
}

QString VXUpdateFlow::checkFailedText()
{
    return vxTr(QStringLiteral("The update check failed. Please check your network connection and try again."));
}

QString VXUpdateFlow::downloadFailedText()
{
    return vxTr(QStringLiteral("The download failed. Please check your network connection and try again."));
}

bool VXUpdateFlow::run(Request request)
{
    // Refused before anything is stored, so the running check or download keeps its own request.
    if (_running)
        return false;
    _request = std::move(request);
    _findings = {};
    _percent = 0.0;
    // The running state and the overlay are set before check(), so even an answer that came at
    // once would find both in place.
    setRunning(true);
    // The answer may take up to the check's limit: the overlay says something is happening and
    // keeps a second tap from starting another check.
    _busy = _interactions.busy();
    _updates.check(this, [this](const VXUpdateCheck::Result& result) { onChecked(result); });
    return true;
}

void VXUpdateFlow::onChecked(const VXUpdateCheck::Result& result)
{
    // _busy is emptied before close(), so neither the destructor nor a later step closes this
    // overlay again.
    if (auto busy = std::move(_busy))
        busy->close();
    if (!result.ok) {
        // The tip reads _request.kind, so it comes before setRunning(false), whose listeners could
        // start a new run and replace the request.
        tip(checkFailedText());
        setRunning(false);
        return;
    }
    _findings = result.findings;
    // Only the flag of the requested kind counts: a firmware check that finds just newer software
    // still says that the firmware is the latest.
    const bool offer = _request.kind == Kind::software ? _findings.newSoftware : _findings.newFirmware;
    if (!offer) {
        tip(latestText(_request.kind, _updates.firmwareVersion()));
        setRunning(false);
        return;
    }
    VXChoice choice;
    choice.title = title(_request.kind);
    choice.text = offerText(_request.kind);
    choice.extraButton = vxTr(QStringLiteral("View Updates >"));
    // The choice is meant to end through one of its three buttons, since their callbacks either go
    // on to the download or end the run.
    choice.dismissible = false;
    choice.onConfirm = [this] { startDownload(); };
    choice.onExtra = [this] {
        const QUrl page = _updates.bases().newsPage();
        if (!page.isValid() || !_browser.open(page))
            qDebug().noquote() << QStringLiteral("the news page could not be opened");
        // Viewing the news ends the run without a download, whether or not the page opened.
        setRunning(false);
    };
    choice.onCancel = [this] { setRunning(false); };
    const auto offerRef = _interactions.choose(std::move(choice));
    // If no open choice comes back, no button is left to end the run, and later calls of run()
    // would be refused.
    if (!offerRef || !offerRef->isOpen())
        setRunning(false);
}

void VXUpdateFlow::startDownload()
{
    // The address is tested only once the user has agreed, before any progress bar is shown.
    if (!_request.fileUrl.isValid()) {
        tip(downloadFailedText());
        setRunning(false);
        return;
    }
    _progress = _interactions.updateProgress(title(_request.kind), downloadingText(_request.kind));
    _download = _updates.download(_request.fileUrl, _request.savePath, _request.maxBytes, this);
    // Both signals are connected before start(), so a download that ends at once is not missed.
    connect(_download, &VXFileDownload::progress, this, &VXUpdateFlow::onDownloadProgress);
    connect(_download, &VXFileDownload::finished, this, &VXUpdateFlow::onDownloadFinished);
    _download->start();
}

void VXUpdateFlow::onDownloadProgress(qint64 received, qint64 total)
{
    // Without a declared size the bar waits at 0 until the transfer ends.
    _percent = total > 0 ? double(received) / double(total) * 100.0 : 0.0;
    // _percent runs from 0 to 100 but the bar takes a fraction: 256 of 1024 bytes gives 25.0 here
    // and 0.25 for the bar.
    if (_progress)
        _progress->setValue(_percent / 100.0);
}

void VXUpdateFlow::onDownloadFinished(bool ok, const QString& error)
{
    // This slot runs inside the download's own signal, so the object is deleted later, from the
    // event loop, and not under its caller.
    if (_download)
        _download->deleteLater();
    if (auto progress = std::move(_progress))
        progress->close();
    // The run ends before onDownloaded is called, so running() is already false when that callback
    // starts.
    setRunning(false);
    if (!ok) {
        // The detailed error goes to the log only; the user sees the general text.
        qDebug().noquote() << QStringLiteral("update download failed:") << error;
        _interactions.toast(downloadFailedText(), VXToastKind::error);
        return;
    }
    if (_request.onDownloaded)
        _request.onDownloaded(_request.savePath, _findings);
}

void VXUpdateFlow::tip(const QString& text)
{
    VXConfirmation tip;
    tip.title = title(_request.kind);
    tip.text = text;
    tip.cancellable = false;
    _interactions.confirm(std::move(tip));
}

void VXUpdateFlow::setRunning(bool running)
{
    // A repeated value emits nothing, so onChecked() can end a run that a button's callback has
    // already ended without a second signal.
    if (_running == running)
        return;
    // Stored before the signal, so a listener that asks running() gets the new value.
    _running = running;
    Q_EMIT runningChanged(running);
}
