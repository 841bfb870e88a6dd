/*
 * Turns paths and fields into network calls on two roads. httpGet and httpPost build a request and
 * pass it to runUtility, which checks the connection, runs the call and reduces its outcome to one
 * reply text. On the direct road directRequest prepares address, headers and limits, the caller
 * adds method and body, send starts the call and readDirectReply parses its result. The network,
 * connectivity and user objects are held by reference, so they must outlive this object. Token and
 * language are read while a request is built, so a change of either applies from the next request.
 */
#include "res/http_request.h"

#include "main/platform/network_status.h"
#include "provider/user_provider.h"
#include "res/VXLocalizations.h"
#include "utils/sp_utils.h"
#include "utils/vx_json_limits.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

namespace {

const QByteArray kAcceptLanguage = QByteArrayLiteral("Accept-language");
const QByteArray kAuthorization = QByteArrayLiteral("Authorization");
const QByteArray kLang = QByteArrayLiteral("lang");

} // namespace

HttpRequestUtil::HttpRequestUtil(QNetworkAccessManager& network, const VXNetworkStatus& connectivity,
                                 const UserProvider& user, VXCommunityBases bases, Timing timing, QObject* parent)
    : QObject(parent), _network(network), _connectivity(connectivity), _user(user), _bases(std::move(bases)),
      _timing(timing)
{
}

HttpRequestUtil::~HttpRequestUtil() = default;

QString HttpRequestUtil::languageFlag()
{
    return PreferenceUtils::getString(QString::fromLatin1(VXPrefKeys::softwareLanguage)) == QLatin1String("zh")
               ? QStringLiteral("zh")
               : QStringLiteral("en");
}

QString HttpRequestUtil::syntheticReply(const char* key)
{
    // ordered_json keeps the order of insertion, so the text reads code, state, msg.
    nlohmann::ordered_json reply;
    reply["code"] = 500;
    reply["state"] = "error";
    reply["msg"] = vxTr(QString::fromUtf8(key)).toStdString();
    return QString::fromStdString(reply.dump());
}

// Keys and values are encoded before they are joined, so a "&" or "=" inside a value cannot split
// a field. The fields ("order", "id desc") and ("q", "a&b") give "order=id%20desc&q=a%26b"; a
// space becomes "%20", not "+".
QByteArray HttpRequestUtil::encodeFields(const VXHttpFields& fields)
{
    QByteArray out;
    for (const auto& [key, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key, ",") + '=' + QUrl::toPercentEncoding(value, ",");
    }
    return out;
}

QUrl HttpRequestUtil::address(const QString& path, const VXHttpFields& params) const
{
    // Without a usable base the result is an empty, invalid URL, not a relative one made from the
    // path alone.
    const QString base = _bases.endpoint(path);
    if (base.isEmpty())
        return {};
    QByteArray text = base.toUtf8();
    if (!params.isEmpty())
        text += '?' + encodeFields(params);
    // The query is already percent-encoded, so the text is parsed as encoded; strict mode gives an
    // invalid URL for malformed text instead of repairing it.
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

void HttpRequestUtil::httpGet(const QString& path, const VXHttpFields& params,
                              const std::optional<VXHttpHeaders>& headers, QObject* context, Done done)
{
    VXHttpRequest request;
    request.method = "GET";
    request.url = address(path, params);
    request.headers = headers.value_or(VXHttpHeaders());
    // These two must follow the copy of the caller's headers: assigning that copy later would
    // discard them.
    request.headers.set(kAcceptLanguage, languageFlag().toUtf8());
    request.headers.set(kAuthorization, _user.token().toUtf8());
    request.limits.wholeMs = _timing.getWholeMs;
    runUtility(std::move(request), context, std::move(done));
}

void HttpRequestUtil::httpPost(const QString& path, const VXHttpFields& fields,
                               const std::optional<VXHttpHeaders>& headers, QObject* context, Done done)
{
    VXHttpRequest request;
    request.method = "POST";
    request.url = address(path);
    request.body = encodeFields(fields);
    request.headers = headers.value_or(VXHttpHeaders());
    request.headers.set(kAcceptLanguage, languageFlag().toUtf8());
    request.headers.set("Content-Type", "application/x-www-form-urlencoded");
    // The presence of the optional decides, not its content: an empty header set still gets
    // postWholeMs (10 s by default), while no set at all gets signInWholeMs (30 s).
    request.limits.wholeMs = headers ? _timing.postWholeMs : _timing.signInWholeMs;
    runUtility(std::move(request), context, std::move(done));
}

void HttpRequestUtil::runUtility(VXHttpRequest request, QObject* context, Done done)
{
    Q_ASSERT(context);
    // The timer has context as its receiver, so destroying context before the event loop turns
    // drops the callback and done never runs.
    if (!_connectivity.isOnline()) {
        // Nothing is sent; the answer still comes from the event loop, like every other.
        QTimer::singleShot(0, context, [done = std::move(done)] {
            done(HttpRespons{syntheticReply(kNetworkNotConnected)});
        });
        return;
    }
    request.limits.maxBodyBytes = VXJsonLimits::kMaxBytes;
    auto* call = new VXHttpCall(_network, std::move(request), context);
    // Connected before start(), so that no early end of the call can be missed.
    connect(call, &VXHttpCall::finished, context, [call, done = std::move(done)](const VXHttpResult& result) {
        // The call is still emitting its signal here, so it must not be deleted directly.
        // Scheduling this first covers each way out below, the return for a cancelled call
        // included.
        call->deleteLater();
        if (result.outcome == VXHttpResult::Outcome::cancelled)
            return;
        // The status is not checked, so the server's own error text reaches the caller unchanged.
        // A lost connection, a time-out and a body past the limits all end in the same time-out
        // reply.
        if (result.isResponse() && VXJsonLimits::withinLimits(result.body))
            done(HttpRespons{QString::fromUtf8(result.body)});
        else
            done(HttpRespons{syntheticReply(kTransferTimeout)});
    });
    call->start();
}

QString HttpRequestUtil::pathOf(VXDirectEndpoint endpoint)
{
    // There is no default case, so a compiler that checks enum switches can report an endpoint
    // left out; the empty path after it serves only values outside the enum.
    switch (endpoint) {
    case VXDirectEndpoint::delPreset: return QStringLiteral("api/v1/delPreset");
    case VXDirectEndpoint::presetDownload: return QStringLiteral("api/v1/presetdownload");
    case VXDirectEndpoint::uploadPatchFile:
    case VXDirectEndpoint::uploadCloneFile: return QStringLiteral("api/v1/uploadfile");
    case VXDirectEndpoint::uploadPresetCover: return QStringLiteral("api/v1/uploadPresetCover");
    case VXDirectEndpoint::presetSubmit: return QStringLiteral("api/v1/uplaodPresetSub");
    case VXDirectEndpoint::toneSubmit: return QStringLiteral("api/v1/tone");
    case VXDirectEndpoint::toneFilter: return QStringLiteral("api/v1/tone/filterWhere");
    }
    return {};
}

VXHttpRequest HttpRequestUtil::directRequest(VXDirectEndpoint endpoint, const QString& lang) const
{
    VXHttpRequest request;
    request.url = address(pathOf(endpoint));
    const QByteArray token = _user.token().toUtf8();
    switch (endpoint) {
    case VXDirectEndpoint::presetDownload:
        break; // the user id travels in the query
    case VXDirectEndpoint::toneFilter:
        request.headers.set(kAuthorization, token);
        request.headers.set(kLang, lang.toUtf8());
        break;
    // An endpoint added to the enum gets both usual headers here without further work, but its
    // limits need a case of their own in the next switch.
    default:
        request.headers.set(kAcceptLanguage, languageFlag().toUtf8());
        request.headers.set(kAuthorization, token);
        break;
    }
    // Each case replaces the whole limits value, so the body limit can be filled in only after
    // this switch. A non-zero maxBodyBytes that comes with the timing is kept.
    switch (endpoint) {
    case VXDirectEndpoint::delPreset: request.limits = _timing.delPreset; break;
    case VXDirectEndpoint::presetDownload: request.limits = _timing.presetDownload; break;
    case VXDirectEndpoint::uploadPatchFile: request.limits = _timing.uploadPatchFile; break;
    case VXDirectEndpoint::uploadCloneFile: request.limits = _timing.uploadCloneFile; break;
    case VXDirectEndpoint::uploadPresetCover: request.limits = _timing.uploadPresetCover; break;
    case VXDirectEndpoint::presetSubmit: request.limits = _timing.presetSubmit; break;
    case VXDirectEndpoint::toneSubmit: request.limits = _timing.toneSubmit; break;
    case VXDirectEndpoint::toneFilter: request.limits = _timing.toneFilter; break;
    }
    // Every reply but the download's is JSON and held to its size limit.
    if (endpoint != VXDirectEndpoint::presetDownload && request.limits.maxBodyBytes == 0)
        request.limits.maxBodyBytes = VXJsonLimits::kMaxBytes;
    return request;
}

// The call is scheduled for deletion as soon as it finishes, so a caller that keeps the returned
// pointer, for instance to cancel, must let go of it by then.
VXHttpCall* HttpRequestUtil::send(VXHttpRequest request, QObject* context)
{
    Q_ASSERT(context);
    auto* call = new VXHttpCall(_network, std::move(request), context);
    connect(call, &VXHttpCall::finished, call, &QObject::deleteLater);
    call->start();
    return call;
}

std::optional<nlohmann::ordered_json> HttpRequestUtil::readDirectReply(const VXHttpResult& result)
{
    // The status comes first: a JSON error body sent with status 500 is not parsed and gives
    // nothing, just like a failed connection.
    if (!result.isSuccess())
        return std::nullopt;
    return VXJsonLimits::parseObject(result.body);
}
