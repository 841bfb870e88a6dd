/*
 * Runs one HTTP request on a shared network manager and ends it with a single result. start()
 * checks the request, arms the time limits and connects the reply's signals; these restart the
 * silence limit and move the body into memory or a sink. Replies, timeouts, size limits and
 * cancel() all end in finish(), which stops the timers, lets go of the reply and emits finished().
 * Since a sink or a signal's receiver may end the call midway, the slots check _finished again
 * before going on.
 */
#include "utils/vx_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

void VXHttpHeaders::set(const QByteArray& name, const QByteArray& value)
{
    // Removing first keeps a name from appearing twice, even in another case: setting "accept"
    // replaces "Accept" and moves it to the end of the list.
    remove(name);
    _items.append({name, value});
}

void VXHttpHeaders::remove(const QByteArray& name)
{
    _items.removeIf([&](const Item& item) { return item.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool VXHttpHeaders::contains(const QByteArray& name) const
{
    for (const Item& item : _items)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// An absent name gives a null array, and so does a header stored with a null value; contains()
// tells them apart.
QByteArray VXHttpHeaders::value(const QByteArray& name) const
{
    for (const Item& item : _items)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return item.second;
    return {};
}

// A CR or LF would end the header line early, and the rest of the value would be read as further
// headers or as the body.
bool VXHttpHeaders::isSafeValue(const QByteArray& value)
{
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}

namespace {

// Accepts visible ASCII without the colon, which separates name from value on the wire. "X Y"
// fails on its space, 0x20.
bool isHeaderName(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == ':')
            return false;
    }
    return true;
}

// Qt reports an HTTP error status (4xx, 5xx) as an error of the content or server class while the
// reply itself came whole; every other class means the transfer failed.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // For example, Qt turns status 404 into error 203 and status 500 into 401, both inside these
    // ranges; a refused connection is 1 and falls outside.
    const int e = static_cast<int>(error);
    return (e >= 201 && e <= 299) || (e >= 401 && e <= 499);
}

} // namespace

VXHttpCall::VXHttpCall(QNetworkAccessManager& network, VXHttpRequest request, QObject* owner)
    : QObject(owner), _network(network), _request(std::move(request))
{
    for (QTimer* t : {&_connectTimer, &_idleTimer, &_wholeTimer}) {
        t->setSingleShot(true);
        // A coarse timer may fire 5% early: a 10 s limit would end a request at 9.5 s.
        t->setTimerType(Qt::PreciseTimer);
    }
    connect(&_connectTimer, &QTimer::timeout, this,
            [this] { fail(VXHttpResult::Outcome::timedOut, QStringLiteral("no connection within the limit")); });
    connect(&_idleTimer, &QTimer::timeout, this,
            [this] { fail(VXHttpResult::Outcome::timedOut, QStringLiteral("the transfer stalled")); });
    connect(&_wholeTimer, &QTimer::timeout, this,
            [this] { fail(VXHttpResult::Outcome::timedOut, QStringLiteral("the request took too long")); });
}

// Destroying an unfinished call aborts the transfer without emitting finished().
VXHttpCall::~VXHttpCall() { dropReply(); }

void VXHttpCall::start()
{
    if (_started)
        return;
    _started = true;

    QString invalid;
    if (!_request.url.isValid() || _request.url.isRelative())
        invalid = QStringLiteral("invalid address");
    for (const auto& [name, value] : _request.headers.items())
        if (!isHeaderName(name) || !VXHttpHeaders::isSafeValue(value))
            invalid = QStringLiteral("a header cannot be sent as it stands");
    if (!invalid.isEmpty()) {
        // Reported from the event loop like every other outcome.
        QTimer::singleShot(0, this, [this, invalid] { fail(VXHttpResult::Outcome::invalid, invalid); });
        return;
    }

    QNetworkRequest req(_request.url);
    for (const auto& [name, value] : _request.headers.items())
        req.setRawHeader(name, value.isNull() ? QByteArray("") : value); // Qt drops a null value
    // A redirect is followed only within the same scheme, host and port, so the request's headers
    // are not carried to another origin.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // The manager's cookie jar is neither read nor filled, so calls sharing the manager do not
    // share cookies through it.
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    const VXHttpLimits& limits = _request.limits;
    // This timer is never restarted, so it bounds the request from start to end whatever moves
    // meanwhile. A limit of 0 leaves its timer off.
    if (limits.wholeMs > 0)
        _wholeTimer.start(limits.wholeMs);
    if (limits.connectMs > 0)
        _connectTimer.start(limits.connectMs);

    // get() is called without a body here, so a GET that has one goes out through
    // sendCustomRequest().
    if (_request.method == "GET" && _request.body.isEmpty())
        _reply = _network.get(req);
    else if (_request.method == "POST")
        _reply = _network.post(req, _request.body);
    else
        _reply = _network.sendCustomRequest(req, _request.method, _request.body);

    connect(_reply, &QNetworkReply::requestSent, this, &VXHttpCall::onProgress);
    connect(_reply, &QNetworkReply::uploadProgress, this, &VXHttpCall::onProgress);
    connect(_reply, &QNetworkReply::downloadProgress, this, &VXHttpCall::onProgress);
    connect(_reply, &QNetworkReply::metaDataChanged, this, &VXHttpCall::onMetaData);
    connect(_reply, &QNetworkReply::readyRead, this, &VXHttpCall::onReadyRead);
    connect(_reply, &QNetworkReply::finished, this, &VXHttpCall::onReplyFinished);
    // TLS errors are deliberately left unhandled: Qt then ends the transfer with an error.
}

void VXHttpCall::cancel()
{
    if (_finished)
        return;
    fail(VXHttpResult::Outcome::cancelled, QStringLiteral("cancelled"));
}

void VXHttpCall::onProgress()
{
    if (_finished)
        return;
    // Anything that moved means the request is on its way: the connect limit is met, and the
    // silence limit starts again.
    _sent = true;
    _connectTimer.stop();
    // The silence limit is first armed here; until something moves, only the connect and whole
    // limits are running.
    if (_request.limits.idleMs > 0)
        _idleTimer.start(_request.limits.idleMs);
}

void VXHttpCall::onMetaData()
{
    onProgress();
    if (_finished || !_reply || _request.limits.maxBodyBytes <= 0)
        return;
    bool ok = false;
    // A declared length over the limit ends the call before the body is read. A missing or
    // unreadable length passes, and takeBody() counts the bytes that really arrive.
    const qint64 declared = _reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (ok && declared > _request.limits.maxBodyBytes)
        fail(VXHttpResult::Outcome::tooLarge, QStringLiteral("the reply is larger than allowed"));
}

// Moves what the reply holds to the sink or to _received. False means the call has ended and the
// reply is gone, so the caller must not go on using it.
bool VXHttpCall::takeBody()
{
    const QByteArray chunk = _reply->readAll();
    _receivedCount += chunk.size();
    // Checked before storing: with a limit of 1000 and 900 bytes taken, a chunk of 200 ends the
    // call and never reaches the sink. Exactly 1000 is allowed.
    if (_request.limits.maxBodyBytes > 0 && _receivedCount > _request.limits.maxBodyBytes) {
        fail(VXHttpResult::Outcome::tooLarge, QStringLiteral("the reply is larger than allowed"));
        return false;
    }
    // With a sink the body is not kept here, so the result's body stays empty.
    if (!_sink) {
        _received += chunk;
    } else if (!chunk.isEmpty() && !_sink(chunk)) {
        fail(VXHttpResult::Outcome::networkError, QStringLiteral("the reply could not be stored"));
        return false;
    }
    if (!chunk.isEmpty()) {
        bool ok = false;
        const qint64 declared = _reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        Q_EMIT bodyProgress(_receivedCount, ok ? declared : -1);
    }
    // A receiver of bodyProgress may have cancelled the call, so the state is read again.
    return !_finished;
}

void VXHttpCall::onReadyRead()
{
    onProgress();
    if (_finished || !_reply)
        return;
    takeBody();
}

void VXHttpCall::onReplyFinished()
{
    if (_finished || !_reply)
        return;
    // Bytes still waiting in the reply are taken first; without this the end of the body could be
    // lost. The size limit and the sink can still fail the call here.
    if (!takeBody() || !_reply)
        return;
    const QNetworkReply::NetworkError error = _reply->error();
    const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A 404 therefore counts as a response, with its status and body, and not as a network error.
    if (error == QNetworkReply::NoError || (isStatusError(error) && status.isValid())) {
        VXHttpResult result;
        result.outcome = VXHttpResult::Outcome::response;
        result.status = status.toInt();
        result.body = std::move(_received);
        finish(std::move(result));
        return;
    }
    VXHttpResult result;
    result.outcome = VXHttpResult::Outcome::networkError;
    result.error = _reply->errorString();
    // A session failure counts as a failed connection only if nothing had moved yet; after that
    // the request may already have gone out.
    result.connectFailed = error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError ||
                           (!_sent && error == QNetworkReply::NetworkSessionFailedError);
    finish(std::move(result));
}

void VXHttpCall::fail(VXHttpResult::Outcome outcome, const QString& error)
{
    VXHttpResult result;
    result.outcome = outcome;
    result.error = error;
    finish(std::move(result));
}

void VXHttpCall::finish(VXHttpResult result)
{
    if (_finished)
        return;
    // Set before the receivers run, so a cancel() from one of them, or a deferred failure that
    // arrives later, does nothing.
    _finished = true;
    _connectTimer.stop();
    _idleTimer.stop();
    _wholeTimer.stop();
    dropReply();
    _received.clear();
    _result = std::move(result);
    Q_EMIT finished(_result);
}

void VXHttpCall::dropReply()
{
    if (!_reply)
        return;
    QNetworkReply* reply = _reply;
    // Cleared and disconnected before abort(), which emits finished() at once and would otherwise
    // re-enter onReplyFinished().
    _reply = nullptr;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    // This may run inside one of the reply's own signals, so the reply cannot be deleted directly.
    reply->deleteLater();
}
