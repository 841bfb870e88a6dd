// The stand-in server itself: what later network tests rely on it to do.
#include "support/QtTestHelpers.h"
#include "support/StandInHttpServer.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <gtest/gtest.h>

using namespace vxtest;

namespace {

// Sends real QNetworkAccessManager requests to a scripted HTTP server and checks both ends: what
// the server recorded and what the client read back. Each test scripts its paths first, sends
// through Client, and lets finish wait for the reply before it looks at the recorded requests or
// the body. The server is declared before the client, so the client and the replies it owns are
// destroyed first.
struct Client {
    Client() { network.setProxy(QNetworkProxy::NoProxy); }
    QNetworkReply* finish(QNetworkReply* reply)
    {
        // A timeout only records a failure; the unfinished reply is still returned and the
        // caller's checks run on it.
        EXPECT_TRUE(spinUntil([reply] { return reply->isFinished(); }, 5000));
        return reply;
    }
    QNetworkAccessManager network;
};

TEST(StandInServer, ReadsAMultipartBodyAsTheClientSentIt)
{
    StandInHttpServer server;
    server.script("/upload", StandInReply::json(R"({"code":200})"));
    Client client;
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart field;
    field.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"id\""));
    field.setBody("42");
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"a b.prst\""));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    // The length is explicit because of the null byte: 5 bytes before it, the null and 5 after
    // make 11, where a plain literal would stop at 5. The CR LF and dashes resemble a delimiter,
    // so the reader must split only at the real boundary.
    file.setBody(QByteArray("\r\n--x\0bytes", 11));
    multi->append(field);
    multi->append(file);
    QNetworkReply* reply = client.finish(client.network.post(QNetworkRequest(QUrl(server.base() + "upload")), multi));
    // The multipart must outlive the upload; from here the reply owns it and deletes it.
    multi->setParent(reply);
    ASSERT_EQ(server.requests().size(), 1);
    const RawHttpRequest& r = server.requests()[0];
    const auto parts = readMultipart(r.header("Content-Type"), r.body);
    ASSERT_TRUE(parts.has_value());
    ASSERT_EQ(parts->size(), 2);
    EXPECT_EQ((*parts)[0].name, "id");
    EXPECT_EQ((*parts)[0].data, "42");
    EXPECT_TRUE((*parts)[0].fileName.isEmpty());
    EXPECT_EQ((*parts)[1].name, "file");
    EXPECT_EQ((*parts)[1].fileName, "a b.prst");
    EXPECT_EQ((*parts)[1].contentType, "application/octet-stream");
    EXPECT_EQ((*parts)[1].data, QByteArray("\r\n--x\0bytes", 11));
    EXPECT_FALSE(readMultipart("multipart/form-data; boundary=zz", "--zz\r\nbroken"));
    EXPECT_FALSE(readMultipart("text/plain", r.body));
}

TEST(StandInServer, KeepsConnectionsOpenAndCountsThem)
{
    StandInHttpServer server;
    server.script("/a", StandInReply::json("1"));
    server.script("/b", [](const RawHttpRequest& r) { return StandInReply::json("query " + r.query()); });
    Client client;
    EXPECT_EQ(client.finish(client.network.get(QNetworkRequest(QUrl(server.base() + "a"))))->readAll(), "1");
    EXPECT_EQ(client.finish(client.network.get(QNetworkRequest(QUrl(server.base() + "b?x=1"))))->readAll(), "query x=1");
    // The second request went out only after the first had finished, so it could reuse the open
    // connection; requests in flight together could open more.
    EXPECT_EQ(server.connectionCount(), 1);
    QNetworkReply* missing = client.finish(client.network.get(QNetworkRequest(QUrl(server.base() + "nowhere"))));
    EXPECT_EQ(missing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    EXPECT_EQ(server.requestsTo("/b").size(), 1);
    EXPECT_EQ(server.requests()[1].path(), "/b");
}

TEST(StandInServer, ABodyWithoutLengthEndsWhenTheServerCloses)
{
    StandInHttpServer server;
    StandInReply reply = StandInReply::json(QByteArray(100000, 'y'));
    // With no length announced, only the close marks the end of the body, so NoError with all
    // 100000 bytes shows that the close counts as completion and not as truncation.
    reply.contentLength = false;
    server.script("/a", reply);
    Client client;
    QNetworkReply* r = client.finish(client.network.get(QNetworkRequest(QUrl(server.base() + "a"))));
    EXPECT_EQ(r->error(), QNetworkReply::NoError);
    EXPECT_EQ(r->readAll().size(), 100000);
}

TEST(StandInServer, BuildsRepliesOverTheLimits)
{
    // The argument is the size of the whole text, prefix included, while deepJson takes the number
    // of nested arrays.
    EXPECT_EQ(hugeJson(1000).size(), 1000);
    EXPECT_TRUE(hugeJson(1000).startsWith(R"({"code":200,)"));
    const QByteArray deep = deepJson(3);
    EXPECT_EQ(deep, R"({"code":200,"state":"success","msg":"","data":[[[]]]})");
}

} // namespace
