// One file download over the app's HTTP handler, straight into its file.
//
// The body goes to a temporary file beside the target and replaces the target only when the
// transfer ended well: a finished reply with a 2xx status, the whole declared length (when one was
// declared) and the file written and closed. Anything else (refused, 404, cut short, stalled, too
// large, a write error, cancelled) leaves no partial file and an older file at the target as it
// was. It ends exactly once with finished().
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QSaveFile;
class VXHttpCall;

struct VXDownloadLimits {
    int connectMs = 10000; // until the request has gone out
    int idleMs = 60000;    // the longest silence while the file arrives
    qint64 maxBytes = 0;   // 0: no limit
};

class VXFileDownload : public QObject {
    Q_OBJECT
public:
    VXFileDownload(QNetworkAccessManager& network, QUrl url, QString path, VXDownloadLimits limits,
                   QObject* owner);
    ~VXFileDownload() override;

    QString path() const { return _path; }
    void start();
    void cancel();
    bool isFinished() const { return _finished; }

Q_SIGNALS:
    // Bytes received so far and the declared size (-1 when the server declares none).
    void progress(qint64 received, qint64 total);
    // ok: the file is at path(). Otherwise `error` says why (for the log).
    void finished(bool ok, const QString& error);

private:
    void end(bool ok, const QString& error);

    QNetworkAccessManager& _network;
    QUrl _url;
    QString _path;
    VXDownloadLimits _limits;
    std::unique_ptr<QSaveFile> _file;
    QPointer<VXHttpCall> _call;
    qint64 _declared = -1;
    qint64 _received = 0;
    bool _started = false;
    bool _finished = false;
};
