/*
 * Answers HTTP requests on a loopback port with scripted replies, driven wholly by the event loop
 * of its thread. Each accepted socket gets a Connection, which cuts whole requests off its buffer
 * and passes them to the server; the server records them, finds the script for the path and plays
 * the reply on the same Connection. A busy flag holds back further requests on that socket until
 * the reply has finished, so answers keep the order of the requests. The functions at the end
 * build oversized or deeply nested JSON and split multipart bodies.
 */
#include "StandInHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace vxtest {

namespace {

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

bool sameName(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QByteArray headerValue(const HttpHeaderList& headers, const QByteArray& name)
{
    // The first match wins when a name is repeated.
    for (const auto& [n, v] : headers)
        if (sameName(n, name))
            return v;
    return {};
}

} // namespace

QByteArray RawHttpRequest::path() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

QByteArray RawHttpRequest::query() const
{
    // For "/a?x=1" this gives "x=1" and path() gives "/a"; "/a?" and "/a" both give an empty
    // query.
    const qsizetype q = target.indexOf('?');
    return q < 0 ? QByteArray() : target.mid(q + 1);
}

QByteArray RawHttpRequest::header(const QByteArray& name) const { return headerValue(headers, name); }

bool RawHttpRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (sameName(h.first, name))
            return true;
    return false;
}

QList<QByteArray> RawHttpRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& h : headers)
        names << h.first;
    return names;
}

StandInReply StandInReply::json(const QByteArray& body, int status)
{
    StandInReply r;
    r.status = status;
    r.body = body;
    r.headers << qMakePair(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8"));
    return r;
}

StandInReply StandInReply::redirect(const QByteArray& location, int status)
{
    StandInReply r;
    r.status = status;
    r.headers << qMakePair(QByteArrayLiteral("Location"), location);
    return r;
}

// One accepted connection: reads requests one after another (keep-alive) and plays each reply.
class StandInHttpServer::Connection : public QObject {
public:
    Connection(StandInHttpServer* server, QTcpSocket* socket, int number)
        : QObject(server), _server(server), _socket(socket), _number(number)
    {
        // The socket becomes a child of the connection, and the connection is a child of the
        // server, so deleting either owner also removes what is below it.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this] { readMore(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            // deleteLater() leaves the object alive until control is back in the event loop, so
            // the flag stops a running parse loop or a due timer from using the closed socket.
            _closed = true;
            deleteLater();
        });
    }

    void play(const StandInReply& reply)
    {
        // Set before the delay starts, so that requests arriving during the wait stay in the
        // buffer.
        _busy = true;
        if (reply.delayMs > 0) {
            // The timer holds its own copy of the reply, because the caller's is gone when it
            // fires. With this as its context, it is dropped if the connection is deleted first.
            QTimer::singleShot(reply.delayMs, this, [this, reply] { playNow(reply); });
            return;
        }
        playNow(reply);
    }

private:
    void readMore()
    {
        _buffer += _socket->readAll();
        parse();
    }

    // Takes whole requests off the buffer while no reply is playing.
    void parse()
    {
        while (!_busy && !_closed) {
            const qsizetype end = _buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Splitting at "\n" leaves a "\r" on each line but the last, whose line end belongs to
            // the "\r\n\r\n" just found. That is why the "\r" is removed only if present.
            const QList<QByteArray> lines = _buffer.left(end).split('\n');
            RawHttpRequest request;
            request.connection = _number;
            // value() gives an empty string for a missing field, so a short request line still
            // yields a request.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            request.version = first.value(2);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                QByteArray line = lines[i];
                if (line.endsWith('\r'))
                    line.chop(1);
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                request.headers << qMakePair(line.left(colon), line.mid(colon + 1).trimmed());
            }
            // This position is local and the buffer is cut only once the request is whole. An
            // early return below therefore loses nothing: the next data starts the parse again
            // from the request line.
            qsizetype at = end + 4;
            if (sameName(request.header("Transfer-Encoding"), "chunked")) {
                QByteArray body;
                for (;;) {
                    const qsizetype lineEnd = _buffer.indexOf("\r\n", at);
                    if (lineEnd < 0)
                        return; // wait for more
                    bool ok = false;
                    const qsizetype size = _buffer.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
                    if (!ok)
                        return;
                    // The chunk needs its data and the closing "\r\n". For
                    // "5\r\nhello\r\n0\r\n\r\n" starting at 0, lineEnd is 1, the data starts at 3
                    // and the next size line at 10; the zero chunk then ends the body at 15.
                    if (_buffer.size() < lineEnd + 2 + size + 2)
                        return;
                    body += _buffer.mid(lineEnd + 2, size);
                    at = lineEnd + 2 + size + 2;
                    if (size == 0)
                        break;
                }
                request.body = body;
            } else {
                // Without the header the text is empty and converts to 0, so the request has no
                // body.
                const qsizetype length = request.header("Content-Length").toLongLong();
                if (_buffer.size() < at + length)
                    return; // wait for the rest of the body
                request.body = _buffer.mid(at, length);
                at += length;
            }
            // The request must leave the buffer before handle() runs, because a reply that
            // finishes at once calls parse() again from inside that call and would otherwise find
            // the same request.
            _buffer.remove(0, at);
            // Remembered for playNow(), which may run much later when the reply is delayed.
            _closeAfter = sameName(request.header("Connection"), "close");
            _server->handle(this, std::move(request));
        }
    }

    void playNow(const StandInReply& reply)
    {
        using Mode = StandInReply::Mode;
        if (_closed)
            return;
        switch (reply.mode) {
        case Mode::stallAfterAccept:
            return; // stays busy: nothing more is read or written
        case Mode::closeWithoutAnswer:
            _socket->disconnectFromHost();
            return;
        default:
            break;
        }
        // A short body needs the full length declared even if the reply turned it off. With a body
        // of 100 bytes and partialBytes 10, the header says 100, ten bytes follow and the
        // connection closes.
        const bool declareLength = reply.contentLength || reply.mode == Mode::shortBody;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                          + (reply.reason.isEmpty() ? reasonFor(reply.status) : reply.reason) + "\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        if (declareLength)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        // Without a length the client can tell the end of the body only by the close.
        const bool closeAtEnd = !declareLength || _closeAfter;
        if (closeAtEnd)
            head += "Connection: close\r\n";
        head += "\r\n";
        _socket->write(head);

        switch (reply.mode) {
        case Mode::stallMidBody:
            _socket->write(reply.body.left(reply.partialBytes));
            // Returning without finishReply() keeps the connection busy, so later requests on it
            // are not answered.
            return;
        case Mode::shortBody:
            _socket->write(reply.body.left(reply.partialBytes));
            // disconnectFromHost() lets bytes already written go out before it closes the socket.
            _socket->disconnectFromHost();
            return;
        case Mode::slowDrip:
            drip(reply, 0, closeAtEnd);
            return;
        default:
            _socket->write(reply.body);
            finishReply(closeAtEnd);
            return;
        }
    }

    // Sends one slice and schedules the next. A body of 5 bytes with dripBytes 2 goes out from
    // positions 0, 2 and 4, the last slice being one byte; position 6 is past the end and finishes
    // the reply.
    void drip(const StandInReply& reply, qint64 at, bool closeAtEnd)
    {
        // The client may have gone away between two slices.
        if (_closed)
            return;
        if (at >= reply.body.size()) {
            finishReply(closeAtEnd);
            return;
        }
        _socket->write(reply.body.mid(at, reply.dripBytes));
        // Pushes the slice towards the network now, so that slices are less likely to be merged in
        // the socket's write buffer.
        _socket->flush();
        QTimer::singleShot(reply.dripIntervalMs, this,
                           [this, reply, at, closeAtEnd] { drip(reply, at + reply.dripBytes, closeAtEnd); });
    }

    void finishReply(bool closeAtEnd)
    {
        if (closeAtEnd) {
            _socket->disconnectFromHost();
            return;
        }
        _busy = false;
        // Requests that came in while the reply was playing are already in the buffer and may
        // bring no further readyRead, so they are taken up here.
        parse();
    }

    StandInHttpServer* _server;
    QTcpSocket* _socket;
    int _number;
    QByteArray _buffer;
    // Set from play() until finishReply() keeps the connection open; the stalling modes leave it
    // set.
    bool _busy = false;
    bool _closed = false;
    bool _closeAfter = false;
};

StandInHttpServer::StandInHttpServer(QObject* parent) : QObject(parent), _server(new QTcpServer(this))
{
    connect(_server, &QTcpServer::newConnection, this, &StandInHttpServer::accept);
    // Port 0 lets the system pick a free port, which port() then reports.
    _server->listen(QHostAddress::LocalHost, 0);
}

StandInHttpServer::~StandInHttpServer() = default;

bool StandInHttpServer::isListening() const { return _server->isListening(); }

quint16 StandInHttpServer::port() const { return _server->serverPort(); }

QString StandInHttpServer::base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port()); }

void StandInHttpServer::script(const QByteArray& path, StandInReply reply)
{
    // A fixed reply is stored as a handler too, so both kinds share one map and a later script for
    // the same path replaces the earlier one.
    _scripts[path] = [reply](const RawHttpRequest&) { return reply; };
}

void StandInHttpServer::script(const QByteArray& path, Handler handler) { _scripts[path] = std::move(handler); }

QList<RawHttpRequest> StandInHttpServer::requestsTo(const QByteArray& path) const
{
    QList<RawHttpRequest> out;
    for (const auto& r : _requests)
        if (r.path() == path)
            out << r;
    return out;
}

bool StandInHttpServer::waitForRequests(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (_requests.size() < count) {
        if (deadline.hasExpired())
            return false;
        // The sockets are served by this thread's event loop, so the list can grow only while
        // events are processed. The 10 ms limit brings control back to check the count and the
        // deadline.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void StandInHttpServer::close()
{
    _server->close();
    // The list is emptied before the deletions. Connections that have already deleted themselves
    // show up as null pointers, and deleting null does nothing.
    for (const QPointer<QObject>& c : std::exchange(_open, {}))
        delete c.data();
}

void StandInHttpServer::accept()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is drained.
    while (QTcpSocket* socket = _server->nextPendingConnection())
        _open << new Connection(this, socket, ++_connections);
}

void StandInHttpServer::handle(Connection* connection, RawHttpRequest request)
{
    // Recorded before the signal and the script, so a slot or handler that looks at requests()
    // finds this request as the last one.
    _requests << request;
    Q_EMIT requestReceived(request);
    // Looked up after the signal, so a slot called directly can still set the script for this very
    // request.
    const auto it = _scripts.find(request.path());
    const StandInReply reply = it != _scripts.end()
                                   ? it->second(request)
                                   : StandInReply::json(R"({"code":404,"state":"error","msg":"no script"})", 404);
    connection->play(reply);
}

QByteArray hugeJson(qint64 bytes)
{
    const QByteArray head = R"({"code":200,"state":"success","msg":"","data":")";
    const QByteArray tail = R"("})";
    // The envelope takes 49 bytes, so asking for 100 gives 51 fill characters. Asking for less
    // than 49 gives the bare envelope, which is longer than requested.
    const qint64 fill = std::max<qint64>(0, bytes - head.size() - tail.size());
    return head + QByteArray(fill, 'x') + tail;
}

QByteArray deepJson(int depth)
{
    return R"({"code":200,"state":"success","msg":"","data":)" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

std::optional<QList<MultipartPart>> readMultipart(const QByteArray& contentType, const QByteArray& body)
{
    const qsizetype b = contentType.indexOf("boundary=");
    if (!contentType.trimmed().startsWith("multipart/form-data") || b < 0)
        return std::nullopt;
    QByteArray boundary = contentType.mid(b + 9).split(';').value(0).trimmed();
    // The size check keeps a lone quote, which both starts and ends the text, from being treated
    // as a pair.
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    QList<MultipartPart> parts;
    qsizetype at = body.indexOf(delimiter);
    // The body has to begin with the delimiter; text in front of it is refused.
    if (at != 0)
        return std::nullopt;
    for (;;) {
        // Each turn starts with the position on a delimiter. The two bytes after it decide: "--"
        // ends the body, a line break opens a part, and anything else is refused.
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            return parts; // the closing delimiter
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            return std::nullopt;
        MultipartPart part;
        for (const QByteArray& line : body.mid(at, headEnd - at).split('\n')) {
            const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
            const qsizetype colon = l.indexOf(':');
            if (colon > 0)
                part.headers << qMakePair(l.left(colon), l.mid(colon + 1).trimmed());
        }
        const QByteArray disposition = headerValue(part.headers, "Content-Disposition");
        for (const QByteArray& item : disposition.split(';')) {
            const QByteArray t = item.trimmed();
            const auto unquote = [](QByteArray v) {
                if (v.startsWith('"') && v.endsWith('"') && v.size() >= 2)
                    v = v.mid(1, v.size() - 2);
                return v;
            };
            // The test is on the start of the item, so "filename=" does not match here.
            if (t.startsWith("name="))
                part.name = unquote(t.mid(5));
            else if (t.startsWith("filename="))
                part.fileName = unquote(t.mid(9));
        }
        part.contentType = headerValue(part.headers, "Content-Type");
        const qsizetype dataStart = headEnd + 4;
        // The line break before a delimiter belongs to the delimiter, not to the data. With
        // boundary B, "hi\r\n--B--" gives the data "hi", and line breaks inside the data are kept.
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0)
            return std::nullopt;
        part.data = body.mid(dataStart, next - dataStart);
        parts << part;
        // Skips that line break, so the position is on the "--" again for the next turn.
        at = next + 2;
    }
}

} // namespace vxtest
