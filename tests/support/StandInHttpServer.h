// The stand-in HTTP server: a scripted server on 127.0.0.1 inside the test process, in place of
// the community and update servers (which are not ours). No test reaches a real host.
//
// Use:
//
//     vxtest::StandInHttpServer server;                  // listens on 127.0.0.1, a free port
//     server.script("/api/v1/login", vxtest::StandInReply::json(R"({"code":200})"));
//     ... point the code under test at server.base() ("http://127.0.0.1:<port>/") ...
//     ASSERT_TRUE(server.waitForRequests(1));
//     const vxtest::RawHttpRequest& r = server.requests().at(0);
//     r.method, r.path(), r.query(), r.headers (in order, spelled as received), r.body
//
// It runs on the test's own thread and event loop, so spin the loop (QtTestHelpers.h) while the
// client works. Scripts are per path (the request target without its query); a path without a
// script gets 404 with a small JSON body. A script is a fixed reply or a handler that builds one
// from the request (to answer differently each time, or to redirect).
//
// A reply can misbehave in every way a client must survive (StandInReply::Mode): wait before
// answering, stall after accepting (read the request, never answer), stall in the middle of the
// body, announce a longer body than it sends and close, close without any answer, drip the body
// slowly, answer without Content-Length (the body then ends when the server closes), redirect.
//
// It counts connections (connectionCount) so a test can prove that nothing was sent at all, and
// records every request whole. hugeJson() and deepJson() build replies over the clients' limits;
// readMultipart() takes a multipart/form-data body apart.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace vxtest {

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

struct RawHttpRequest {
    QByteArray method;
    QByteArray target; // as on the request line: the path and the query
    QByteArray version;
    HttpHeaderList headers; // in the order and spelling received
    QByteArray body;
    int connection = 0; // the connection that carried it, counted from 1 in accept order

    QByteArray path() const;
    QByteArray query() const; // after "?", as sent (still percent-encoded)
    // The first header of this name, whatever its case; empty when there is none.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    QList<QByteArray> headerNames() const;
};

struct StandInReply {
    enum class Mode {
        answer,             // status line, headers, body
        stallAfterAccept,   // read the request, never answer; the connection stays open
        stallMidBody,       // headers and the first partialBytes of the body, then silence
        shortBody,          // Content-Length of the whole body, only partialBytes, then close
        closeWithoutAnswer, // close as soon as the request has been read
        slowDrip,           // headers, then the body dripBytes at a time every dripIntervalMs
    };

    int status = 200;
    QByteArray reason; // empty: the usual phrase of the status
    HttpHeaderList headers;
    QByteArray body;
    Mode mode = Mode::answer;
    int delayMs = 0; // wait this long after the request before doing anything
    qint64 partialBytes = 0;
    qint64 dripBytes = 1;
    int dripIntervalMs = 10;
    bool contentLength = true; // false: no Content-Length; the server closes after the body

    static StandInReply json(const QByteArray& body, int status = 200);
    static StandInReply redirect(const QByteArray& location, int status = 302);
    StandInReply& after(int ms)
    {
        delayMs = ms;
        return *this;
    }
    StandInReply& as(Mode m)
    {
        mode = m;
        return *this;
    }
};

class StandInHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<StandInReply(const RawHttpRequest&)>;

    // Starts listening on 127.0.0.1 at a free port.
    explicit StandInHttpServer(QObject* parent = nullptr);
    ~StandInHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>/"
    QString base() const;

    void script(const QByteArray& path, StandInReply reply);
    void script(const QByteArray& path, Handler handler);

    const QList<RawHttpRequest>& requests() const { return _requests; }
    QList<RawHttpRequest> requestsTo(const QByteArray& path) const;
    int connectionCount() const { return _connections; }
    // Spins the event loop until this many requests have come (or the time is up).
    bool waitForRequests(int count, int timeoutMs = 5000) const;
    // Drops every open connection and stops listening; a later request is refused.
    void close();

Q_SIGNALS:
    void requestReceived(const vxtest::RawHttpRequest& request);

private:
    class Connection;
    void accept();
    void handle(Connection* connection, RawHttpRequest request);

    QTcpServer* _server = nullptr;
    std::map<QByteArray, Handler> _scripts;
    QList<RawHttpRequest> _requests;
    QList<QPointer<QObject>> _open; // connections, gone once closed
    int _connections = 0;
};

// A JSON envelope {"code":200,"state":"success","msg":"","data":"xxx..."} of at least `bytes`.
QByteArray hugeJson(qint64 bytes);
// A JSON envelope whose "data" holds `depth` nested lists (the whole text nests depth + 1).
QByteArray deepJson(int depth);

struct MultipartPart {
    HttpHeaderList headers;
    QByteArray name;     // from Content-Disposition
    QByteArray fileName; // from Content-Disposition; empty for a plain field
    QByteArray contentType;
    QByteArray data;
};

// The parts of a multipart/form-data body, given the request's Content-Type (which names the
// boundary); nothing when the body does not follow the format.
std::optional<QList<MultipartPart>> readMultipart(const QByteArray& contentType, const QByteArray& body);

} // namespace vxtest
