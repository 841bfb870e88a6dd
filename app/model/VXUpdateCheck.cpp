/*
 * Asks the update server whether newer software or firmware exists and records the findings as two
 * flags. request builds the address from the connected model, and its handler passes the body
 * through vxParseUpdateAnswer and then vxEvaluateUpdate. checkSilently and check both go through
 * request but treat the flags differently: the first resets them, the second only adds to them.
 * download prepares a file transfer with its limits and leaves starting it to the caller.
 */
#include "model/VXUpdateCheck.h"

#include "model/GlobalDataStruct.h"
#include "model/VXConnectedDevice.h"
#include "res/vx_functions.h"
#include "utils/vx_download.h"
#include "utils/vx_http.h"
#include "utils/vx_json_limits.h"

#include <QDebug>
#include <QRegularExpression>

// Returns nullopt when the body does not have the expected shape. An answer with another code than
// 200 is still an answer and is returned without entries.
std::optional<VXUpdateAnswer> vxParseUpdateAnswer(const QByteArray& body)
{
    const auto json = VXJsonLimits::parseObject(body);
    if (!json)
        return std::nullopt;
    const auto code = json->find("code");
    if (code == json->end() || !code->is_number_integer())
        return std::nullopt;
    VXUpdateAnswer answer;
    // Read as 64 bits so that a large number cannot wrap into a valid code: 4294967496 would
    // become 200 in 32 bits. Here it gives -1, as do 0, negative values and anything from 1000 up,
    // while 404 stays 404.
    const int64_t value = code->get<int64_t>();
    answer.code = value == 200 ? 200 : (value > 0 && value < 1000 ? int(value) : -1);
    if (answer.code != 200)
        return answer;
    const auto data = json->find("data");
    if (data == json->end() || !data->is_array())
        return std::nullopt;
    for (const auto& item : *data) {
        // One bad item rejects the whole answer, so the entries are never a partial list.
        if (!item.is_object())
            return std::nullopt;
        const auto version = item.find("version");
        const auto firmware = item.find("fmwr_ver");
        if (version == item.end() || !version->is_string() || firmware == item.end() || !firmware->is_string())
            return std::nullopt;
        VXUpdateEntry entry;
        entry.version = QString::fromStdString(version->get<std::string>());
        entry.firmwareVersions = QString::fromStdString(firmware->get<std::string>());
        // The digest is optional. One that is missing, not a string or not matched by the pattern
        // leaves sha256 unset, and the entry still counts.
        const auto digest = item.find("sha256");
        if (digest != item.end() && digest->is_string()) {
            const QString hex = QString::fromStdString(digest->get<std::string>()).toLower();
            static const QRegularExpression sha256(QStringLiteral("^[0-9a-f]{64}$"));
            if (sha256.match(hex).hasMatch())
                entry.sha256 = hex;
        }
        answer.entries.push_back(std::move(entry));
    }
    return answer;
}

VXUpdateFindings vxEvaluateUpdate(const VXUpdateAnswer& answer, const QString& appVersion,
                                  const QString& firmwareVersion)
{
    VXUpdateFindings findings;
    if (answer.code != 200)
        return findings;
    for (const VXUpdateEntry& entry : answer.entries) {
        // The first entry that compares as newer wins, in the server's order, and the digest is
        // taken from that same entry. With version 1.2.0 and entries 1.1.0, 1.3.0 and 1.4.0, it is
        // the digest of 1.3.0.
        if (compareVersion(appVersion, entry.version) == -1) {
            findings.newSoftware = true;
            findings.installerSha256 = entry.sha256;
            break;
        }
    }
    QString firmware = firmwareVersion;
    // Only the processor's own version loses its letters, as "V1.0.5" becomes "1.0.5"; the
    // server's parts are compared unchanged.
    firmware.remove(QLatin1Char('V')).remove(QLatin1Char('B'));
    for (const VXUpdateEntry& entry : answer.entries) {
        // The parts as the server wrote them: no spaces are removed.
        for (const QString& part : entry.firmwareVersions.split(QLatin1Char(','))) {
            if (compareVersion(firmware, part) == -1) {
                findings.newFirmware = true;
                break;
            }
        }
        // The inner break leaves only the parts of one entry, so the outer loop needs its own
        // exit.
        if (findings.newFirmware)
            break;
    }
    return findings;
}

namespace {

// The number that stands for the model in the check address. A new model needs a case here: 0
// means no number, and vxUpdateCheckUrl then returns an empty address.
int applicationNumber(VXDeviceModel model)
{
    switch (model) {
    case VXDeviceModel::qx720: return 11;
    case VXDeviceModel::qx640: return 12;
    case VXDeviceModel::qx510: return 13;
    case VXDeviceModel::none: break;
    }
    return 0;
}

} // namespace

bool vxIsPlaceholderHost(const QUrl& url)
{
    // The build's defaults lie under the reserved ".invalid" domain: such an address is no server,
    // and nothing is sent to it (not even a name lookup).
    const QString host = url.host().toLower();
    // The leading dot keeps the match to whole labels: "updates.invalid" is a placeholder,
    // "notinvalid" is not.
    return host == QLatin1String("invalid") || host.endsWith(QLatin1String(".invalid"));
}

QUrl vxUpdateCheckUrl(VXDeviceModel model, const QUrl& base)
{
    const int number = applicationNumber(model);
    if (number == 0 || !base.isValid() || vxIsPlaceholderHost(base))
        return {};
    // The path is appended without a separator, so the base has to end in a slash. For qx640 the
    // address ends in "getAppInfo/12/1.0.0".
    return QUrl(base.toString(QUrl::FullyEncoded)
                    + QStringLiteral("software_info/tp5/public/index.php?s=/getAppInfo/%1/1.0.0").arg(number),
                QUrl::StrictMode);
}

QString vxFirmwareDownloadPath(VXDeviceModel model)
{
    // The paths are relative, with no leading slash; without a processor the result is empty.
    switch (model) {
    case VXDeviceModel::qx720: return QStringLiteral("prod/qx-720/QX-720.bin");
    case VXDeviceModel::qx640: return QStringLiteral("prod/qx-640/QX-640.bin");
    case VXDeviceModel::qx510: return QStringLiteral("prod/qx-510/QX-510.bin");
    case VXDeviceModel::none: break;
    }
    return {};
}

VXUpdateCheck::VXUpdateCheck(QNetworkAccessManager& network, GlobalDataStruct& record,
                             const VXConnectedDevice& device, VXUpdateBases bases, QObject* parent)
    : QObject(parent), _network(network), _record(record), _device(device), _bases(std::move(bases))
{
}

VXUpdateCheck::~VXUpdateCheck() = default;

QString VXUpdateCheck::firmwareVersion() const { return _record.firwareVersion(); }

// Returns the call unstarted, so the caller can store it before calling start().
VXHttpCall* VXUpdateCheck::request(QObject* owner, std::function<void(const Result&)> done)
{
    VXHttpRequest request;
    request.url = vxUpdateCheckUrl(_device.model(), _bases.updateBase());
    request.limits.wholeMs = _timing.checkMs;
    request.limits.maxBodyBytes = VXJsonLimits::kMaxBytes;
    auto* call = new VXHttpCall(_network, std::move(request), owner);
    const QString appVersion = _record.appVersion();
    // The call is also the context of the connection, so when it is destroyed, for instance along
    // with its owner, `done` is not called any more.
    connect(call, &VXHttpCall::finished, call,
            [this, call, appVersion, done = std::move(done)](const VXHttpResult& http) {
                Result result;
                if (!http.isResponse()) {
                    result.error = http.error;
                } else if (http.status != 200) {
                    result.error = QStringLiteral("HTTP status %1").arg(http.status);
                } else if (const auto answer = vxParseUpdateAnswer(http.body); !answer) {
                    result.error = QStringLiteral("the answer could not be read");
                } else if (answer->code != 200) {
                    result.error = QStringLiteral("the answer's code is %1").arg(answer->code);
                } else {
                    result.ok = true;
                    // The app version was taken when the request was made, but the firmware
                    // version is read now, when the answer is in.
                    result.findings = vxEvaluateUpdate(*answer, appVersion, _record.firwareVersion());
                }
                if (!result.ok)
                    qDebug().noquote() << QStringLiteral("update check failed:") << result.error;
                // The call is still emitting its signal here, so its deletion is left to the event
                // loop.
                call->deleteLater();
                done(result);
            });
    return call;
}

void VXUpdateCheck::checkSilently()
{
    if (_silent)
        _silent->deleteLater(); // dropped: a newer check replaces it
    // Cleared before the request goes out, so a check that fails leaves both flags false instead
    // of showing an earlier finding.
    _record.setUpdateFlags(false, false);
    _silent = request(this, [this](const Result& result) {
        if (result.ok)
            _record.setUpdateFlags(result.findings.newSoftware, result.findings.newFirmware);
        Q_EMIT silentCheckFinished(result.ok);
    });
    _silent->start();
}

void VXUpdateCheck::check(QObject* owner, std::function<void(const Result&)> done)
{
    // `done` belongs to the owner's side and runs only while the owner lives; the flags are
    // recorded before that test.
    QPointer<QObject> guard(owner);
    request(owner, [this, guard, done = std::move(done)](const Result& result) {
        // A finding is only added: when this check finds nothing new, a flag set by an earlier
        // check stays set.
        if (result.ok)
            _record.setUpdateFlags(_record.hasNewSoftware() || result.findings.newSoftware,
                                   _record.hasNewFirmware() || result.findings.newFirmware);
        if (guard)
            done(result);
    })->start();
}

VXFileDownload* VXUpdateCheck::download(const QUrl& url, const QString& path, qint64 maxBytes, QObject* owner)
{
    VXDownloadLimits limits;
    // A placeholder address is replaced by an empty one, so the download never receives that host.
    const QUrl target = vxIsPlaceholderHost(url) ? QUrl() : url;
    limits.connectMs = _timing.downloadConnectMs;
    limits.idleMs = _timing.downloadIdleMs;
    limits.maxBytes = maxBytes;
    return new VXFileDownload(_network, target, path, limits, owner);
}
