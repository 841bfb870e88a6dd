/*
 * Drives one upload form from an attempt's start to its single closing: the overlay and dialog
 * shown meanwhile, the POST of the submission and the notice at the end. The setters return early
 * on an unchanged value, so their signals always mean a real change. Once _closed is set, isBusy
 * stays true and late replies are dropped, so a finished form cannot start again. submitTo passes
 * the reply it has read to a callback, and closeOnReply can turn that reply into the closing
 * notice.
 */
#include "provider/upload/upload_flow.h"

#include "main/platform/network_status.h"
#include "provider/upload/upload_cover.h"
#include "provider/upload/upload_fields.h"
#include "provider/upload/upload_staging.h"
#include "res/VXLocalizations.h"
#include "res/http_request.h"

#include <QTimer>

#include <utility>

VXUploadFlow::VXUploadFlow(HttpRequestUtil& requests, const VXNetworkStatus& connectivity, VXInteractions& interactions,
                           bool coverKeepsUrl, VXDemoLinkHosts hosts, QObject* parent)
    : QObject(parent), _requests(requests), _connectivity(connectivity), _interactions(interactions),
      _staging(std::make_unique<VXUploadStaging>())
{
    _fields = new VXUploadFields(_requests, _interactions, std::move(hosts), this);
    // The cover is handed *_staging, so the staging object must exist by now; the initializer list
    // makes it.
    _cover = new VXUploadCover(_requests, _connectivity, _interactions, *_staging, coverKeepsUrl, this);
    _uploader = new VXFileUploader(_requests, this);
}

VXUploadFlow::~VXUploadFlow() { closeProgressDialog(); }

QString VXUploadFlow::stagingFolder() const { return _staging->path(); }

bool VXUploadFlow::isBusy() const { return _closed || _overlay || (_dialog && _dialog->isOpen()); }

void VXUploadFlow::setOverlay(bool shown)
{
    if (_overlay == shown)
        return;
    _overlay = shown;
    Q_EMIT overlayChanged(shown);
}

void VXUploadFlow::setProgress(double value)
{
    if (_progress == value)
        return;
    _progress = value;
    Q_EMIT progressChanged(value);
}

void VXUploadFlow::setProgressText(const QString& text)
{
    if (_progressText == text)
        return;
    _progressText = text;
    Q_EMIT progressTextChanged(text);
}

VXProgressInteraction* VXUploadFlow::openProgressDialog(const QString& title)
{
    closeProgressDialog();
    _dialog = _interactions.progress(title);
    return _dialog.get();
}

void VXUploadFlow::closeProgressDialog()
{
    // _dialog is emptied before close() runs, so a nested call finds nothing to close and isBusy
    // no longer counts this dialog.
    if (auto dialog = std::exchange(_dialog, nullptr))
        dialog->close();
}

void VXUploadFlow::closeForm(const QString& toast, VXToastKind kind)
{
    if (_closed)
        return;
    // Set before any signal goes out: a slot on overlayChanged that calls closeForm again returns
    // at once, and the notice appears only once.
    _closed = true;
    closeProgressDialog();
    setOverlay(false);
    if (!toast.isEmpty())
        _interactions.toast(toast, kind);
    Q_EMIT closeRequested();
}

bool VXUploadFlow::closeSoonWhenOffline()
{
    if (_connectivity.isOnline())
        return false;
    // The zero timer lets the caller finish setting up, connecting to closeRequested for example,
    // before the form closes. With `this` as context the closing is dropped if the flow is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { closeForm(vxTr(QString::fromUtf8(HttpRequestUtil::kNetworkNotConnected))); });
    return true;
}

void VXUploadFlow::showUploading()
{
    setProgress(0);
    setProgressText(vxTr(QStringLiteral("Uploading")));
    setOverlay(true);
}

void VXUploadFlow::submitTo(VXDirectEndpoint endpoint, const QByteArray& contentType, QByteArray body,
                            std::function<void(const std::optional<VXUploadReply>&)> done)
{
    VXHttpRequest request = _requests.directRequest(endpoint);
    request.method = "POST";
    request.headers.set("Content-Type", contentType);
    request.body = std::move(body);
    VXHttpCall* call = _requests.send(std::move(request), this);
    connect(call, &VXHttpCall::finished, this, [this, done = std::move(done)](const VXHttpResult& result) {
        // On these two paths `done` never runs, so nothing may depend on it for cleanup. Other
        // failures do reach it, as nullopt when no envelope can be read.
        if (isClosed() || result.outcome == VXHttpResult::Outcome::cancelled)
            return;
        done(VXUploadReply::read(result));
    });
}

void VXUploadFlow::closeOnReply(const std::optional<VXUploadReply>& reply)
{
    if (!reply)
        closeForm(vxTr(QString::fromUtf8(HttpRequestUtil::kTransferTimeout)));
    else if (reply->code == 200)
        closeForm(vxTr(QStringLiteral("Upload successful.")), VXToastKind::success);
    else
        closeForm(reply->msg);
}
