// One HTTP request as a value, and the one handler object that carries it out.
//
// A request names its method, address, headers (in order, spelled as given), body and limits. A
// VXHttpCall sends it on the app's network access manager and ends exactly once with finished():
// a whole response (any status), or a failure that says what went wrong. It can be cancelled
// (finished() then reports `cancelled`), and it dies with its owner: a call destroyed before it
// ends aborts the transfer and reports nothing.
//
// Every limit is a timer of ours, so tests can scale them down:
//  - connect: from the start until the request has gone out;
//  - idle: the longest silence after that, while the body is sent or the reply received;
//  - whole: the whole request, from the start to the last byte;
//  - maxBodyBytes: a reply that declares or delivers more is dropped.
//
// What every call does, whoever builds the request: no cookies are stored or sent, a redirect is
// followed only to the same scheme, host and port (Qt's default would carry "Authorization" to
// any host), and TLS errors are never ignored.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Request headers in the order they are set. Names compare without regard to case, as HTTP does.
class VXHttpHeaders {
public:
    using Item = QPair<QByteArray, QByteArray>;

    // Replaces every header of this name (whatever its case) and puts this one last.
    void set(const QByteArray& name, const QByteArray& value);
    void remove(const QByteArray& name);
    bool contains(const QByteArray& name) const;
    QByteArray value(const QByteArray& name) const;
    const QList<Item>& items() const { return _items; }
    bool isEmpty() const { return _items.isEmpty(); }

    // A value that could end the header line early (CR, LF or NUL) is never sent.
    static bool isSafeValue(const QByteArray& value);

private:
    QList<Item> _items;
};

struct VXHttpLimits {
    // Milliseconds; 0 sets no limit.
    int connectMs = 0;
    int idleMs = 0;
    int wholeMs = 0;
    // Bytes of the reply body; 0 sets no limit.
    qint64 maxBodyBytes = 0;
};

struct VXHttpRequest {
    QByteArray method = "GET";
    QUrl url;
    VXHttpHeaders headers;
    QByteArray body;
    VXHttpLimits limits;
};

struct VXHttpResult {
    enum class Outcome {
        response,     // a whole reply came, whatever its status
        networkError, // refused, closed, cut short, TLS failure, a redirect we do not follow, ...
        timedOut,     // a limit of the request passed
        tooLarge,     // the reply was bigger than the request allows
        invalid,      // the request could not be sent as it stands (address, header value)
        cancelled,    // the owner cancelled it
    };

    Outcome outcome = Outcome::networkError;
    int status = 0; // the HTTP status of a response
    QByteArray body;
    QString error; // what went wrong, for the log; never holds a header value or a body
    // A network error before any connection was made (refused, host unknown): the server was
    // never reached, as against a transfer that broke off.
    bool connectFailed = false;

    bool isResponse() const { return outcome == Outcome::response; }
    bool isSuccess() const { return isResponse() && status >= 200 && status <= 299; }
};

class VXHttpCall : public QObject {
    Q_OBJECT
public:
    // The call belongs to `owner` (a screen, a service) and is destroyed with it. Nothing is sent
    // before start().
    VXHttpCall(QNetworkAccessManager& network, VXHttpRequest request, QObject* owner);
    ~VXHttpCall() override;

    const VXHttpRequest& request() const { return _request; }

    // Sends the request. Once only; the outcome comes with finished(), never inside this call.
    void start();
    // Ends the call now with `cancelled`, unless it has ended already.
    void cancel();

    bool isFinished() const { return _finished; }
    const VXHttpResult& result() const { return _result; }

    // Hands the reply body to `sink` as it arrives instead of keeping it (a download into a file);
    // the result's body is then empty. A sink that returns false (the disk is full) ends the call
    // as a network error. Set before start().
    void setBodySink(std::function<bool(const QByteArray& chunk)> sink) { _sink = std::move(sink); }

Q_SIGNALS:
    void finished(const VXHttpResult& result);
    // Body bytes received so far and the declared total (-1 when the reply declares none).
    void bodyProgress(qint64 received, qint64 total);

private:
    void onProgress();
    void onMetaData();
    void onReadyRead();
    // Takes what arrived into the body or the sink; false when that ended the call.
    bool takeBody();
    void onReplyFinished();
    void fail(VXHttpResult::Outcome outcome, const QString& error);
    void finish(VXHttpResult result);
    void dropReply();

    QNetworkAccessManager& _network;
    VXHttpRequest _request;
    QPointer<QNetworkReply> _reply;
    QTimer _connectTimer;
    QTimer _idleTimer;
    QTimer _wholeTimer;
    QByteArray _received;
    std::function<bool(const QByteArray&)> _sink;
    qint64 _receivedCount = 0;
    bool _started = false;
    bool _finished = false;
    bool _sent = false;
    VXHttpResult _result;
};
