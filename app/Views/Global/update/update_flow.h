// The "Check Update" road of the firmware and software pages, without widgets: one check at a time
// under the busy overlay, then the tip that the version in use is the latest (or that the check
// failed), or the offer to download ("View Updates >", "Cancel", "OK"); on "OK" the download with
// its percentage bar, which closes when the file is whole, or when the download fails (then the
// user is told and no partial file is left).
#pragma once

#include "model/VXUpdateCheck.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class VXBrowser;
class VXFileDownload;
class VXInteractions;
class VXInteraction;
class VXProgressInteraction;

class VXUpdateFlow : public QObject {
    Q_OBJECT
public:
    enum class Kind { firmware, software };

    struct Request {
        Kind kind = Kind::firmware;
        QUrl fileUrl;     // what "OK" downloads
        QString savePath; // where the file goes (a file there is replaced only by a whole download)
        qint64 maxBytes = 0;
        // The file is whole at savePath; the findings of the check that offered it.
        std::function<void(const QString& path, const VXUpdateFindings& findings)> onDownloaded;
    };

    VXUpdateFlow(VXUpdateCheck& updates, VXInteractions& interactions, VXBrowser& browser,
                 QObject* parent = nullptr);
    ~VXUpdateFlow() override;

    // Starts the road; false (nothing happens) while one runs.
    bool run(Request request);
    bool running() const { return _running; }
    // Percent of the running download (0 to 100; 0 while the total is unknown).
    double downloadPercent() const { return _percent; }

    static QString title(Kind kind);
    static QString latestText(Kind kind, const QString& firmwareVersion);
    static QString offerText(Kind kind);
    static QString downloadingText(Kind kind);
    static QString checkFailedText();
    static QString downloadFailedText();

Q_SIGNALS:
    void runningChanged(bool running);

private:
    void onChecked(const VXUpdateCheck::Result& result);
    void startDownload();
    void onDownloadProgress(qint64 received, qint64 total);
    void onDownloadFinished(bool ok, const QString& error);
    void tip(const QString& text);
    void setRunning(bool running);

    VXUpdateCheck& _updates;
    VXInteractions& _interactions;
    VXBrowser& _browser;
    Request _request;
    VXUpdateFindings _findings;
    bool _running = false;
    double _percent = 0.0;
    std::shared_ptr<VXInteraction> _busy;
    std::shared_ptr<VXProgressInteraction> _progress;
    QPointer<VXFileDownload> _download;
};
