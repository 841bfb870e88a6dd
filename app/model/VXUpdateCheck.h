// The update check: asks the update server whether a newer editor or a newer firmware for the
// connected processor exists, keeps the two update-available flags of the global settings record
// (the red dots), and downloads update files.
//
// The request: GET <update server>/software_info/tp5/public/index.php?s=/getAppInfo/<n>/1.0.0 with
// n = 11 (QX-720), 12 (QX-640) or 13 (QX-510), no extra headers, 10 s for the whole answer. The
// answer: {"code": 200, "data": [{"version": "1.3.1", "fmwr_ver": "1.0.5,1.1.0",
// "sha256": "<hex>"}, ...]}; "sha256" (optional) is the digest of the installer of that version.
//
// The silent check (once per app bar) clears both flags and sets them from the answer; a check on
// demand only sets them. A check that fails (no processor of a known model, no answer, a time-out,
// a code other than 200, an answer that does not parse) sets nothing and says so to its caller.
#pragma once

#include "model/VXDeviceModel.h"
#include "res/update_bases.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class GlobalDataStruct;
class QNetworkAccessManager;
class VXConnectedDevice;
class VXFileDownload;
class VXHttpCall;

struct VXUpdateEntry {
    QString version;          // an editor version
    QString firmwareVersions; // one or more firmware versions, separated by commas
    QString sha256;           // the installer's digest, lower-case hex; empty when not given
};

struct VXUpdateAnswer {
    int code = 0;
    std::vector<VXUpdateEntry> entries; // read only when code is 200
};

struct VXUpdateFindings {
    bool newSoftware = false;
    bool newFirmware = false;
    // The digest given with the first newer editor version (empty when none is given).
    QString installerSha256;
};

// The answer's keys; nothing when it is not JSON, is over the reply limits, or a key the editor
// reads is missing or of another type.
std::optional<VXUpdateAnswer> vxParseUpdateAnswer(const QByteArray& body);
// What the answer says against the editor's version and the processor's firmware text (its "V"s
// and "B"s are dropped before the comparison).
VXUpdateFindings vxEvaluateUpdate(const VXUpdateAnswer& answer, const QString& appVersion,
                                  const QString& firmwareVersion);
// Whether the address lies under the reserved ".invalid" domain (the build's placeholders).
bool vxIsPlaceholderHost(const QUrl& url);
// The request's address for `model` below `base`; invalid for a device of no known model, without
// a base, or with a placeholder base.
QUrl vxUpdateCheckUrl(VXDeviceModel model, const QUrl& base);
// The firmware file of `model` on the file server; invalid for a device of no known model.
QString vxFirmwareDownloadPath(VXDeviceModel model);

class VXUpdateCheck : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int checkMs = 10000;        // the whole update request
        int downloadConnectMs = 10000;
        int downloadIdleMs = 60000; // the longest silence while a file arrives
    };

    struct Result {
        bool ok = false; // the server answered with code 200 and an answer the editor reads
        VXUpdateFindings findings;
        QString error; // for the log
    };

    VXUpdateCheck(QNetworkAccessManager& network, GlobalDataStruct& record, const VXConnectedDevice& device,
                  VXUpdateBases bases, QObject* parent = nullptr);
    ~VXUpdateCheck() override;

    void setTiming(const Timing& timing) { _timing = timing; }
    const Timing& timing() const { return _timing; }
    void setBases(VXUpdateBases bases) { _bases = std::move(bases); }
    const VXUpdateBases& bases() const { return _bases; }
    const VXConnectedDevice& device() const { return _device; }
    QString firmwareVersion() const;

    // The app bar's check: both flags false, then set from the answer. A newer silent check
    // replaces one still running.
    void checkSilently();
    // A check on demand: `done` gets the result (on the UI thread, never inside this call) unless
    // `owner` is gone by then. The flags are only ever set by it.
    void check(QObject* owner, std::function<void(const Result&)> done);

    // A download of `url` into `path` with the download limits, owned by `owner`; start() it.
    VXFileDownload* download(const QUrl& url, const QString& path, qint64 maxBytes, QObject* owner);

Q_SIGNALS:
    // A silent check ended (the flags are set by then).
    void silentCheckFinished(bool ok);

private:
    VXHttpCall* request(QObject* owner, std::function<void(const Result&)> done);

    QNetworkAccessManager& _network;
    GlobalDataStruct& _record;
    const VXConnectedDevice& _device;
    VXUpdateBases _bases;
    Timing _timing;
    QPointer<VXHttpCall> _silent;
};
