/*
 * Streams one HTTP reply into a QSaveFile and commits it only after the reply has passed its
 * checks. start() opens the file and hands the call a sink that writes each chunk; failures,
 * cancellation and success all meet in end(), which reports once.
 */
#include "utils/vx_download.h"

#include "utils/vx_http.h"

#include <QSaveFile>
#include <QTimer>

VXFileDownload::VXFileDownload(QNetworkAccessManager& network, QUrl url, QString path, VXDownloadLimits limits,
                               QObject* owner)
    : QObject(owner), _network(network), _url(std::move(url)), _path(std::move(path)), _limits(limits)
{
}

VXFileDownload::~VXFileDownload()
{
    if (_file)
        _file->cancelWriting();
}

void VXFileDownload::start()
{
    if (_started)
        return;
    _started = true;
    _file = std::make_unique<QSaveFile>(_path);
    if (!_file->open(QIODevice::WriteOnly)) {
        const QString error = QStringLiteral("the file cannot be written: ") + _file->errorString();
        // Deferred, so finished() is not emitted from inside start(). If cancel() comes first,
        // end() ignores this later result.
        QTimer::singleShot(0, this, [this, error] { end(false, error); });
        return;
    }
    VXHttpRequest request;
    request.url = _url;
    request.limits.connectMs = _limits.connectMs;
    request.limits.idleMs = _limits.idleMs;
    request.limits.maxBodyBytes = _limits.maxBytes;
    _call = new VXHttpCall(_network, std::move(request), this);
    // A short write returns false, and the call then ends itself with an error.
    _call->setBodySink([this](const QByteArray& chunk) { return _file->write(chunk) == chunk.size(); });
    connect(_call, &VXHttpCall::bodyProgress, this, [this](qint64 received, qint64 total) {
        _received = received;
        _declared = total;
        Q_EMIT progress(received, total);
    });
    connect(_call, &VXHttpCall::finished, this, [this](const VXHttpResult& result) {
        if (!result.isResponse())
            return end(false, result.error);
        if (!result.isSuccess())
            return end(false, QStringLiteral("HTTP status %1").arg(result.status));
        // _declared stays -1 while no length is known, which skips this check. With 1000 declared,
        // 900 received is an error.
        if (_declared >= 0 && _received != _declared)
            return end(false, QStringLiteral("the file arrived incomplete"));
        if (!_file->commit())
            return end(false, QStringLiteral("the file cannot be written: ") + _file->errorString());
        // Dropped after the commit, so end() finds no file to cancel.
        _file.reset();
        end(true, {});
    });
    _call->start();
}

void VXFileDownload::cancel()
{
    // Cancelling a running call emits its finished() at once, which leads to end().
    if (_call)
        _call->cancel();
    else
        end(false, QStringLiteral("cancelled"));
}

void VXFileDownload::end(bool ok, const QString& error)
{
    if (_finished)
        return;
    _finished = true;
    if (_file) {
        _file->cancelWriting();
        _file.reset();
    }
    // end() can run inside the call's own finished() signal, with `error` referring into its
    // result, so deletion must wait.
    if (_call)
        _call->deleteLater();
    Q_EMIT finished(ok, error);
}
