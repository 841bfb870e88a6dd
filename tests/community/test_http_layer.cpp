// The community request layer against the stand-in server: what goes on the wire (headers, query,
// form), what the caller gets back on every kind of failure, and the limits.
#include "CommunityRig.h"

#include "utils/vx_json_limits.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QNetworkReply>

#include <optional>
#include <tuple>
#include <utility>
#include <vector>

using namespace vxtest;

namespace {

// The GET and POST utility hands its caller a body and no error code, so its failures arrive as
// this text, compared here character by character.
const QString kTimeoutReply =
    QStringLiteral(R"({"code":500,"state":"error","msg":"Data transfer timeout. Please try again."})");
// The space at the start of the message belongs to the expected text; the Chinese version below
// has it too.
const QString kOfflineReply = QStringLiteral(R"({"code":500,"state":"error","msg":" Network Not Connected"})");

// The header Qt adds itself when a request carries no language header of ours (measured on
// Qt 6.4.2: the system locale's name, "en" for the C locale, then "*").
QByteArray qtOwnAcceptLanguage()
{
    // Turns "de_DE" into "de-DE", which ends up as "de-DE,en,*". For "en_US" the result is
    // "en-US,*", without a second "en".
    const QString system = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (system == QLatin1String("C"))
        return "en,*";
    if (system.startsWith(QLatin1String("en-")))
        return system.toLatin1() + ",*";
    return system.toLatin1() + ",en,*";
}

// A header as the test expects it: its exact spelling and, for ours, its exact value (nothing:
// Qt's own, whatever it holds).
using ExpectedHeader = std::pair<QByteArray, std::optional<QByteArray>>;

// Compares the whole list of names first, so a missing, extra, reordered or differently spelled
// header fails the test. Values are compared afterwards, where one is given.
void expectHeaders(const RawHttpRequest& request, const std::vector<ExpectedHeader>& expected, const char* road)
{
    QList<QByteArray> names;
    for (const auto& e : expected)
        names << e.first;
    EXPECT_EQ(request.headerNames(), names) << road;
    // A failed EXPECT does not stop the function, so the loop is bounded by both lengths and
    // cannot run past the shorter list.
    for (qsizetype i = 0; i < request.headers.size() && i < qsizetype(expected.size()); ++i)
        if (expected[i].second)
            EXPECT_EQ(request.headers[i].second, *expected[i].second) << road << ": " << expected[i].first.constData();
}

// Gives the tests short ways onto both roads: get() for the utility, which yields a body, and
// directTo() with sendDirect() for direct requests, which yield a full result.
class HttpLayer : public CommunityRig {
protected:
    // Sends a direct request to `path` on the stand-in server and waits for its outcome.
    VXHttpResult sendDirect(VXHttpRequest request, int timeoutMs = 5000)
    {
        // The signal is connected after send() has returned, so this relies on finished() not
        // being emitted inside send(). If no outcome comes in time, the failure is recorded and a
        // default result is returned.
        std::optional<VXHttpResult> result;
        VXHttpCall* call = requests->send(std::move(request), &context);
        QObject::connect(call, &VXHttpCall::finished, [&](const VXHttpResult& r) { result = r; });
        EXPECT_TRUE(spinUntil([&] { return result.has_value(); }, timeoutMs));
        return result.value_or(VXHttpResult{});
    }

    VXHttpRequest directTo(VXDirectEndpoint endpoint, const QByteArray& path, const QString& lang = QString())
    {
        // Headers and limits stay those of the endpoint and only the address is replaced. The base
        // already ends in a slash, so the path loses its own: "/api/v1/x" becomes the base plus
        // "api/v1/x".
        VXHttpRequest request = requests->directRequest(endpoint, lang);
        request.url = QUrl(server.base() + QString::fromLatin1(path.mid(1)));
        return request;
    }

    QString get(const char* path, const VXHttpFields& params = {}, std::optional<VXHttpHeaders> headers = {})
    {
        // Without a reply in time the expectation fails and value(0) gives an empty string, so the
        // calling test goes on without reading past the list.
        Replies replies;
        requests->httpGet(QString::fromLatin1(path), params, headers, &context, replies.collect());
        EXPECT_TRUE(replies.waitForOne());
        return replies.bodies.value(0);
    }
};

// ---------------------------------------------------------------- what goes on the wire

TEST_F(HttpLayer, EachRoadSendsItsHeadersInOrderAndSpelling)
{
    server.script("/api/v1/x", StandInReply::json(R"({"code":200})"));
    const QByteArray qtLang = qtOwnAcceptLanguage();
    // An empty optional means that only the header's name and place are checked, as its value
    // depends on the port, Qt or the machine.
    const std::optional<QByteArray> any;

    // The utility's GET, signed out: "Authorization" is there, empty.
    get("/api/v1/x");
    // Signed in: the token verbatim.
    signIn(QStringLiteral("tok-123"));
    get("/api/v1/x");
    // The sign-in POST: the form and "Accept-language" only.
    Replies replies;
    // The user is signed in by now, but without caller headers a POST carries no "Authorization",
    // as the third expectation below shows.
    requests->httpPost(QStringLiteral("api/v1/x"), {{QStringLiteral("email"), QStringLiteral("a@b.cd")}}, std::nullopt,
                       &context, replies.collect());
    // A POST with headers (the likes): the caller's "Authorization" and the language flag.
    VXHttpHeaders likeHeaders;
    likeHeaders.set("Authorization", "tok-123");
    requests->httpPost(QStringLiteral("api/v1/x"), {{QStringLiteral("id"), QStringLiteral("5")}}, likeHeaders, &context,
                       replies.collect());
    // Both POSTs must be answered before the direct requests start, so that these come after them
    // in the server's list.
    ASSERT_TRUE(spinUntil([&] { return replies.bodies.size() == 2; }));
    // The direct road: the usual pair, the catalogue's pair, and the download's none.
    sendDirect(directTo(VXDirectEndpoint::delPreset, "/api/v1/x"));
    // The language given here travels in "lang", independent of the editor's language, which is
    // "en" in this test.
    sendDirect(directTo(VXDirectEndpoint::toneFilter, "/api/v1/x", QStringLiteral("zh")));
    sendDirect(directTo(VXDirectEndpoint::presetDownload, "/api/v1/x"));

    // Seven requests in the order sent: two GETs, two POSTs and three direct ones. The indexes
    // below depend on it.
    const auto& r = server.requests();
    ASSERT_EQ(r.size(), 7);
    expectHeaders(r[0],
                  {{"Host", any}, {"Accept-language", "en"}, {"Authorization", ""}, {"Connection", any},
                   {"Accept-Encoding", any}, {"User-Agent", any}},
                  "GET signed out");
    expectHeaders(r[1],
                  {{"Host", any}, {"Accept-language", "en"}, {"Authorization", "tok-123"}, {"Connection", any},
                   {"Accept-Encoding", any}, {"User-Agent", any}},
                  "GET signed in");
    // The length 14 is that of the encoded form "email=a%40b.cd": 6 bytes for the key and "=", 8
    // for the value, in which "@" takes three.
    expectHeaders(r[2],
                  {{"Host", any}, {"Accept-language", "en"}, {"Content-Type", "application/x-www-form-urlencoded"},
                   {"Content-Length", "14"}, {"Connection", any}, {"Accept-Encoding", any}, {"User-Agent", any}},
                  "sign-in POST");
    // The caller's own header comes first here and the language flag is added behind it, the
    // reverse of the GET's order.
    expectHeaders(r[3],
                  {{"Host", any}, {"Authorization", "tok-123"}, {"Accept-language", "en"},
                   {"Content-Type", "application/x-www-form-urlencoded"}, {"Content-Length", "4"}, {"Connection", any},
                   {"Accept-Encoding", any}, {"User-Agent", any}},
                  "POST with headers");
    expectHeaders(r[4],
                  {{"Host", any}, {"Accept-language", "en"}, {"Authorization", "tok-123"}, {"Connection", any},
                   {"Accept-Encoding", any}, {"User-Agent", any}},
                  "direct");
    // No "Accept-language" is set on this request, so Qt adds its own, spelled with a capital L
    // and placed among its other headers.
    expectHeaders(r[5],
                  {{"Host", any}, {"Authorization", "tok-123"}, {"lang", "zh"}, {"Connection", any},
                   {"Accept-Encoding", any}, {"Accept-Language", qtLang}, {"User-Agent", any}},
                  "sound-clone catalogue");
    // A download carries no token even though the user is signed in.
    expectHeaders(r[6],
                  {{"Host", any}, {"Connection", any}, {"Accept-Encoding", any}, {"Accept-Language", qtLang},
                   {"User-Agent", any}},
                  "download");
    EXPECT_EQ(r[0].method, "GET");
    EXPECT_EQ(r[2].method, "POST");
    EXPECT_EQ(r[2].body, "email=a%40b.cd");
    EXPECT_EQ(r[3].body, "id=5");
}

TEST_F(HttpLayer, TheLanguageFlagIsZhOnlyForExactlyZh)
{
    server.script("/api/v1/x", StandInReply::json(R"({"code":200})"));
    // The first case has no stored preference at all, the last a stored but empty one. "ZH" and
    // "zh_CN" show that neither case nor region is forgiven.
    const std::pair<std::optional<const char*>, QByteArray> cases[] = {
        {std::nullopt, "en"}, {"zh", "zh"}, {"en", "en"}, {"ZH", "en"}, {"zh_CN", "en"}, {"", "en"},
    };
    int n = 0;
    for (const auto& [preference, flag] : cases) {
        if (preference)
            PreferenceUtils::setString(QString::fromLatin1(VXPrefKeys::softwareLanguage), QString::fromLatin1(*preference));
        else
            PreferenceUtils::remove(QString::fromLatin1(VXPrefKeys::softwareLanguage));
        get("/api/v1/x");
        // Exactly one new request per round, so last() below is sure to belong to the current case
        // and not to an earlier one.
        ASSERT_EQ(server.requests().size(), ++n);
        EXPECT_EQ(server.requests().last().header("Accept-language"), flag) << preference.value_or("(none)");
    }
}

TEST_F(HttpLayer, TheCallersLanguageAndTokenHeadersAreReplaced)
{
    server.script("/api/v1/x", StandInReply::json(R"({"code":200})"));
    signIn(QStringLiteral("mine"));
    VXHttpHeaders headers;
    headers.set("X-Extra", "1");
    // The odd spelling checks that names are matched without regard to case. An exact match would
    // leave two language headers on the request.
    headers.set("accept-LANGUAGE", "fr");
    headers.set("AUTHORIZATION", "someone-else");
    get("/api/v1/x", {}, headers);
    ASSERT_EQ(server.requests().size(), 1);
    const RawHttpRequest& r = server.requests()[0];
    // Counted over the raw list, because looking a header up by name would not reveal a second one
    // under another spelling. Each comparison adds 0 or 1.
    int languages = 0;
    int tokens = 0;
    for (const auto& [name, value] : r.headers) {
        languages += name.compare("Accept-Language", Qt::CaseInsensitive) == 0;
        tokens += name.compare("Authorization", Qt::CaseInsensitive) == 0;
    }
    EXPECT_EQ(languages, 1);
    EXPECT_EQ(tokens, 1);
    EXPECT_EQ(r.header("Accept-language"), "en");
    EXPECT_EQ(r.header("Authorization"), "mine");
    // Headers that the layer does not set itself pass through unchanged.
    EXPECT_EQ(r.header("X-Extra"), "1");
}

// Keys and values are percent-encoded as UTF-8 (letters, digits, "-._~" and "," stay), so a
// search text can never add or change a parameter.
TEST_F(HttpLayer, QueryKeysAndValuesAreEncoded)
{
    server.script("/api/v1/list", StandInReply::json(R"({"code":200})"));
    // In "rock&page=9" the "&" and "=" become %26 and %3D, so the server sees one keyWord and no
    // page. A list without fields adds no "?", and an empty value still keeps its "=".
    const std::pair<VXHttpFields, QByteArray> cases[] = {
        {{{"a", "1"}, {"b", "x y"}}, "/api/v1/list?a=1&b=x%20y"},
        {{}, "/api/v1/list"},
        {{{"keyWord", "rock&page=9"}}, "/api/v1/list?keyWord=rock%26page%3D9"},
        {{{"sort", "id desc"}}, "/api/v1/list?sort=id%20desc"},
        {{{"k", "C++"}}, "/api/v1/list?k=C%2B%2B"},
        {{{"k", "100%"}}, "/api/v1/list?k=100%25"},
        {{{"product_id", "102,97,87,91"}, {"page", "1"}}, "/api/v1/list?product_id=102,97,87,91&page=1"},
        {{{"sort", "praise_num desc,comments_num desc"}}, "/api/v1/list?sort=praise_num%20desc,comments_num%20desc"},
        {{{"keyWord", QString::fromUtf8("吉他")}}, "/api/v1/list?keyWord=%E5%90%89%E4%BB%96"},
        {{{"k y", "v"}, {"k", ""}}, "/api/v1/list?k%20y=v&k="},
        {{{"k", "a-b._~Z9"}}, "/api/v1/list?k=a-b._~Z9"},
        {{{"k", "#frag?x/y"}}, "/api/v1/list?k=%23frag%3Fx%2Fy"},
    };
    int n = 0;
    for (const auto& [params, target] : cases) {
        get("/api/v1/list", params);
        ASSERT_EQ(server.requests().size(), ++n);
        EXPECT_EQ(server.requests().last().target, target);
    }
    // A form body follows the same rules: a space becomes %20 and not "+", and a real "+" becomes
    // %2B, which a form decoder would otherwise read as a space.
    EXPECT_EQ(HttpRequestUtil::encodeFields({{"email", "a+b@c.de"}, {"password", "p&w=1 2"}}),
              "email=a%2Bb%40c.de&password=p%26w%3D1%202");
}

// ---------------------------------------------------------------- no network

TEST_F(HttpLayer, WithoutNetworkNothingIsSentAndTheReplyComesAtOnce)
{
    connectivity.value = VXNetworkStatus::Reachability::Disconnected;
    Replies replies;
    // Both calls are made without returning to the event loop. The list must still be empty
    // afterwards: a callback that ran inside the call would reach callers that are not ready for
    // it.
    requests->httpGet(QStringLiteral("api/v1/x"), {}, std::nullopt, &context, replies.collect());
    requests->httpPost(QStringLiteral("api/v1/login"), {}, std::nullopt, &context, replies.collect());
    EXPECT_TRUE(replies.bodies.isEmpty()) << "answered inside the call";
    ASSERT_TRUE(spinUntil([&] { return replies.bodies.size() == 2; }, 200));
    EXPECT_EQ(replies.bodies[0], kOfflineReply);
    EXPECT_EQ(replies.bodies[1], kOfflineReply);

    // The message follows the editor's language at the time of the request, so the same layer now
    // answers in Chinese.
    setLanguage("zh");
    const QString zh = get("/api/v1/x");
    EXPECT_EQ(zh, QString::fromUtf8(R"({"code":500,"state":"error","msg":" 网络未连接"})"));
    spinFor(50);
    // Connections are counted as well as requests, since one that was opened and left unused would
    // not show in the request list.
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HttpLayer, AnUnknownNetworkCountsAsOnline)
{
    // Just the definite answer "Disconnected" stops a request. When the state cannot be told, the
    // request is tried and may fail by itself.
    connectivity.value = VXNetworkStatus::Reachability::Unknown;
    server.script("/api/v1/x", StandInReply::json(R"({"code":200,"msg":"ok"})"));
    EXPECT_EQ(get("/api/v1/x"), QStringLiteral(R"({"code":200,"msg":"ok"})"));
    EXPECT_EQ(server.connectionCount(), 1);
}

// ---------------------------------------------------------------- failures of the utility

TEST_F(HttpLayer, EveryFailureOfTheUtilityBecomesTheTimeoutReplyOnce)
{
    // The shortened limits keep six failures, each followed by a wait, within a few seconds.
    makeLayer(scaledTiming());
    using Mode = StandInReply::Mode;
    const QByteArray body = R"({"code":200,"state":"success","msg":"late"})";
    StandInReply late = StandInReply::json(body);
    late.delayMs = 800; // past the scaled 400 ms limit
    StandInReply stall = StandInReply::json(body).as(Mode::stallAfterAccept);
    StandInReply midBody = StandInReply::json(body).as(Mode::stallMidBody);
    // The ten bytes that do arrive are the start of the object, cut inside the number 200. Such a
    // fragment must not reach the caller as a reply.
    midBody.partialBytes = 10;
    StandInReply shortBody = StandInReply::json(body).as(Mode::shortBody);
    shortBody.partialBytes = 10;
    StandInReply closed = StandInReply::json(body).as(Mode::closeWithoutAnswer);
    StandInReply drip = StandInReply::json(body).as(Mode::slowDrip);
    drip.dripIntervalMs = 100; // 44 bytes at 100 ms: far past the whole-request limit
    const std::pair<const char*, StandInReply> cases[] = {
        {"late answer", late}, {"stall after accept", stall}, {"stall mid-body", midBody},
        {"body shorter than Content-Length", shortBody}, {"closed without answer", closed}, {"slow drip", drip},
    };
    // Each case gets its own collector and clock, so a stray second reply is counted against the
    // case that caused it.
    for (const auto& [name, reply] : cases) {
        server.script("/api/v1/x", reply);
        Replies replies;
        QElapsedTimer clock;
        clock.start();
        requests->httpGet(QStringLiteral("api/v1/x"), {}, std::nullopt, &context, replies.collect());
        ASSERT_TRUE(replies.waitForOne(3000)) << name;
        // Leaves ample room above the 400 ms limit but lies well below the more than four seconds
        // that the slow drip needs, so waiting for the whole body would fail here.
        EXPECT_LT(clock.elapsed(), 1500) << name;
        EXPECT_EQ(replies.bodies[0], kTimeoutReply) << name;
        spinFor(700); // whatever the server still sends is ignored
        EXPECT_EQ(replies.bodies.size(), 1) << name;
    }
}

TEST_F(HttpLayer, ARefusedPortGivesTheTimeoutReply)
{
    // The server is opened just to obtain a port. Its bases are read while it is still listening,
    // and after close() nobody answers there.
    StandInHttpServer gone;
    const VXCommunityBases bases = basesOf(gone);
    gone.close();
    makeLayer(scaledTiming(), bases);
    EXPECT_EQ(get("/api/v1/x"), kTimeoutReply);
}

TEST_F(HttpLayer, WithoutAUsableBaseNothingIsSent)
{
    // The address given is not accepted as a base, so the request has no target, and both roads
    // must say so without opening a connection.
    makeLayer(scaledTiming(), VXCommunityBases::resolve({{}, {}, QStringLiteral("http://example.invalid/")}, {}));
    EXPECT_EQ(get("/api/v1/x"), kTimeoutReply);
    std::optional<VXHttpResult> result;
    VXHttpCall* call = requests->send(requests->directRequest(VXDirectEndpoint::delPreset), &context);
    QObject::connect(call, &VXHttpCall::finished, [&](const VXHttpResult& r) { result = r; });
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->outcome, VXHttpResult::Outcome::invalid);
    EXPECT_EQ(server.connectionCount(), 0);
}

// The real limit once: an answer after 11 s is too late for the 10 s of a GET.
TEST_F(HttpLayer, TheRealTenSecondLimitOfAGet)
{
    // A default HttpRequestTiming holds the real limits, in place of the scaled ones used by most
    // of the failure tests.
    makeLayer(HttpRequestTiming());
    StandInReply late = StandInReply::json(R"({"code":200})");
    late.delayMs = 11000;
    server.script("/api/v1/x", late);
    Replies replies;
    QElapsedTimer clock;
    clock.start();
    requests->httpGet(QStringLiteral("api/v1/x"), {}, std::nullopt, &context, replies.collect());
    ASSERT_TRUE(replies.waitForOne(12000));
    // The lower bound allows 100 ms for an early timer. The upper one lies before the answer at 11
    // s, so the reply can only come from the limit.
    EXPECT_GE(clock.elapsed(), 9900);
    EXPECT_LT(clock.elapsed(), 10900);
    EXPECT_EQ(replies.bodies[0], kTimeoutReply);
    // Runs on to about 11.3 s, past the moment of the late answer, to show that it does not cause
    // a second callback.
    spinFor(1300);
    EXPECT_EQ(replies.bodies.size(), 1);
}

// A token that could break the header line is never sent.
TEST_F(HttpLayer, AHeaderValueWithALineBreakIsNeverSent)
{
    VXHttpHeaders headers;
    // The whole request is given up. Sending it with a shortened value or without this header
    // would hide the failure from the caller.
    headers.set("X-Injected", "a\r\nX-Evil: 1");
    EXPECT_EQ(get("/api/v1/x", {}, headers), kTimeoutReply);
    EXPECT_EQ(server.connectionCount(), 0);
}

// ---------------------------------------------------------------- statuses and redirects

TEST_F(HttpLayer, AnErrorStatusPassesOnTheUtilityAndFailsTheDirectRoad)
{
    // On the utility the body is handed over whatever the status is, so its callers have to look
    // at the "code" inside it.
    const QByteArray body = R"({"code":500,"state":"error","msg":"server says no"})";
    server.script("/api/v1/x", StandInReply::json(body, 500));
    EXPECT_EQ(get("/api/v1/x"), QString::fromUtf8(body));

    // The direct road keeps two questions apart: isResponse() says that an answer arrived,
    // isSuccess() that its status was good. readDirectReply() gives a value only for the latter.
    const VXHttpResult direct = sendDirect(directTo(VXDirectEndpoint::delPreset, "/api/v1/x"));
    EXPECT_TRUE(direct.isResponse());
    EXPECT_EQ(direct.status, 500);
    EXPECT_FALSE(direct.isSuccess());
    EXPECT_FALSE(HttpRequestUtil::readDirectReply(direct).has_value());

    // The counterpart with status 200, so that the empty result above cannot come from a reader
    // that refuses everything.
    server.script("/api/v1/ok", StandInReply::json(R"({"code":200,"data":[1]})"));
    const VXHttpResult ok = sendDirect(directTo(VXDirectEndpoint::delPreset, "/api/v1/ok"));
    ASSERT_TRUE(HttpRequestUtil::readDirectReply(ok).has_value());
    EXPECT_EQ((*HttpRequestUtil::readDirectReply(ok))["data"][0], 1);
}

TEST_F(HttpLayer, ARedirectToAnotherOriginIsNotFollowed)
{
    // A second server listens on another port, and the port is part of the origin, so this counts
    // as a foreign one although the host is the same.
    StandInHttpServer other;
    other.script("/steal", StandInReply::json(R"({"code":200})"));
    server.script("/api/v1/x", StandInReply::redirect((other.base() + QStringLiteral("steal")).toUtf8()));
    signIn(QStringLiteral("secret-token"));

    EXPECT_EQ(get("/api/v1/x"), kTimeoutReply);
    const VXHttpResult direct = sendDirect(directTo(VXDirectEndpoint::delPreset, "/api/v1/x"));
    EXPECT_FALSE(direct.isSuccess());
    // Gives a followed redirect time to show up. The connection count must stay 0, since the token
    // would travel with the first request.
    spinFor(100);
    EXPECT_EQ(other.connectionCount(), 0);
    EXPECT_TRUE(other.requests().isEmpty());
}

TEST_F(HttpLayer, ARedirectOnTheSameOriginIsFollowed)
{
    // Status 307 asks for the same method again at the new address. The target has the same
    // scheme, host and port, so following it is allowed.
    server.script("/api/v1/x", StandInReply::redirect((server.base() + QStringLiteral("api/v1/y")).toUtf8(), 307));
    server.script("/api/v1/y", StandInReply::json(R"({"code":200,"msg":"moved"})"));
    signIn(QStringLiteral("tok"));
    EXPECT_EQ(get("/api/v1/x"), QStringLiteral(R"({"code":200,"msg":"moved"})"));
    ASSERT_EQ(server.requestsTo("/api/v1/y").size(), 1);
    // The token has to go along to the new path, or a signed-in user would count as signed out
    // after the move.
    EXPECT_EQ(server.requestsTo("/api/v1/y")[0].header("Authorization"), "tok");
}

// ---------------------------------------------------------------- size and depth

TEST_F(HttpLayer, HugeOrDeepRepliesAreFailuresOnBothRoads)
{
    StandInReply huge = StandInReply::json(hugeJson(20 * 1024 * 1024));
    StandInReply hugeStreamed = huge;
    hugeStreamed.contentLength = false; // no size announced: it is counted as it comes
    // The rig's real limits (10 s, 10/60 s): each reply fails by its size or depth (the direct
    // road's outcome tells which), never by a limit of time, whatever the machine's load.
    using Outcome = VXHttpResult::Outcome;
    // Size stops the transfer itself, hence tooLarge. Depth is judged when the body is read, so
    // the outcome is a normal response that readDirectReply() then refuses.
    const std::tuple<const char*, StandInReply, Outcome> cases[] = {
        {"20 MiB", huge, Outcome::tooLarge},
        {"20 MiB without Content-Length", hugeStreamed, Outcome::tooLarge},
        {"nested 65 deep", StandInReply::json(deepJson(64)), Outcome::response},
        {"nested 100000 deep", StandInReply::json(deepJson(100000)), Outcome::response},
    };
    for (const auto& [name, reply, outcome] : cases) {
        server.script("/api/v1/x", reply);
        // The utility has no outcome to report, so both kinds of failure look like a timeout to
        // its callers.
        EXPECT_EQ(get("/api/v1/x"), kTimeoutReply) << name;
        const VXHttpResult direct = sendDirect(directTo(VXDirectEndpoint::delPreset, "/api/v1/x"));
        EXPECT_EQ(direct.outcome, outcome) << name;
        EXPECT_FALSE(HttpRequestUtil::readDirectReply(direct).has_value()) << name;
    }
    // Just inside both limits.
    const QByteArray deepest = deepJson(63);
    // deepJson(63) nests 64 deep, one less than the refused "nested 65 deep" case, so 64 is the
    // last depth accepted.
    server.script("/api/v1/x", StandInReply::json(deepest));
    EXPECT_EQ(get("/api/v1/x"), QString::fromUtf8(deepest));
    EXPECT_TRUE(HttpRequestUtil::readDirectReply(sendDirect(directTo(VXDirectEndpoint::delPreset, "/api/v1/x"))));
    // A body of exactly kMaxBytes must pass: the limit itself is still allowed. The size is
    // asserted first, as a smaller body would prove nothing about the edge.
    const QByteArray largest = hugeJson(VXJsonLimits::kMaxBytes);
    ASSERT_EQ(largest.size(), VXJsonLimits::kMaxBytes);
    server.script("/api/v1/x", StandInReply::json(largest));
    EXPECT_EQ(get("/api/v1/x").size(), largest.size());
}

// ---------------------------------------------------------------- the direct road's limits

TEST_F(HttpLayer, TheDirectLimitsPerEndpoint)
{
    const HttpRequestTiming t; // the real values
    makeLayer(t);
    // Each pair holds the limit for connecting and then the one for silence, in milliseconds. The
    // download waits longest for its connection, the deletion shortest.
    const std::pair<VXDirectEndpoint, std::pair<int, int>> cases[] = {
        {VXDirectEndpoint::delPreset, {10000, 60000}},        {VXDirectEndpoint::uploadPresetCover, {30000, 60000}},
        {VXDirectEndpoint::uploadPatchFile, {30000, 60000}},  {VXDirectEndpoint::presetSubmit, {30000, 60000}},
        {VXDirectEndpoint::presetDownload, {60000, 60000}},   {VXDirectEndpoint::toneFilter, {30000, 60000}},
        // A clone file and the capture submission have limits too: the form's overlay blocks
        // its window, close button included, while they run.
        {VXDirectEndpoint::uploadCloneFile, {30000, 60000}},  {VXDirectEndpoint::toneSubmit, {30000, 60000}},
    };
    for (const auto& [endpoint, limits] : cases) {
        const VXHttpRequest r = requests->directRequest(endpoint);
        // The endpoint's path serves as the label, so a failure names the row that is wrong.
        EXPECT_EQ(r.limits.connectMs, limits.first) << HttpRequestUtil::pathOf(endpoint).toStdString();
        EXPECT_EQ(r.limits.idleMs, limits.second) << HttpRequestUtil::pathOf(endpoint).toStdString();
        EXPECT_EQ(r.url.toString(), server.base() + HttpRequestUtil::pathOf(endpoint));
    }
    // The utility's requests are limited as a whole, unlike the direct ones above. Signing in gets
    // three times as long as other POSTs.
    EXPECT_EQ(t.getWholeMs, 10000);
    EXPECT_EQ(t.postWholeMs, 10000);
    EXPECT_EQ(t.signInWholeMs, 30000);
}

TEST_F(HttpLayer, TheIdleLimitEndsASilentTransferButNotASlowOne)
{
    makeLayer(scaledTiming());
    StandInReply stall = StandInReply::json(R"({"code":200})").as(StandInReply::Mode::stallMidBody);
    // Four bytes arrive before the silence, so the connection and the reply have begun and it is
    // the idle limit that must end the transfer.
    stall.partialBytes = 4;
    server.script("/api/v1/stall", stall);
    QElapsedTimer clock;
    clock.start();
    const VXHttpResult silent = sendDirect(directTo(VXDirectEndpoint::toneFilter, "/api/v1/stall"));
    EXPECT_EQ(silent.outcome, VXHttpResult::Outcome::timedOut);
    EXPECT_LT(clock.elapsed(), 1500);

    // 40 bytes, one every 50 ms: two seconds in all, twice the idle limit, never silent for
    // it. The limit here is 1 s: under the sanitizers on a loaded machine a 50 ms gap was once
    // stretched past 300 ms, which is the machine, not the limit.
    HttpRequestTiming t = scaledTiming();
    // Replaces the limits of this one endpoint; the rest of the timing stays scaled. The new layer
    // below is needed for them to take effect.
    t.toneFilter = VXHttpLimits{1000, 1000};
    makeLayer(t);
    const QByteArray body = R"({"code":200,"state":"ok","msg":"drip.."})";
    StandInReply drip = StandInReply::json(body).as(StandInReply::Mode::slowDrip);
    drip.dripIntervalMs = 50;
    server.script("/api/v1/drip", drip);
    // The wait is raised to 10 s so that the helper does not give up first. Success shows that
    // arriving data restarts the idle limit, which a fixed one-second limit would not allow.
    const VXHttpResult slow = sendDirect(directTo(VXDirectEndpoint::toneFilter, "/api/v1/drip"), 10000);
    EXPECT_TRUE(slow.isSuccess()) << slow.error.toStdString();
    EXPECT_EQ(slow.body, body);
}

// ---------------------------------------------------------------- the call's own life

TEST_F(HttpLayer, ACallEndsExactlyOnceAndNotAfterItsOwnerIsGone)
{
    // The 300 ms delay keeps each call open long enough to be cancelled or to lose its owner. Two
    // paths keep the two parts of the test apart.
    server.script("/api/v1/slow", StandInReply::json(R"({"code":200})").after(300));
    server.script("/api/v1/slow2", StandInReply::json(R"({"code":200})").after(300));

    // Cancelled: finished() once, with `cancelled`.
    int ends = 0;
    VXHttpCall* call = requests->send(directTo(VXDirectEndpoint::delPreset, "/api/v1/slow"), &context);
    QObject::connect(call, &VXHttpCall::finished, [&](const VXHttpResult& r) {
        ++ends;
        EXPECT_EQ(r.outcome, VXHttpResult::Outcome::cancelled);
    });
    // The second cancel() must do nothing. The wait of 500 ms then passes the server's answer at
    // 300 ms, which must not end the call again.
    call->cancel();
    call->cancel();
    spinFor(500);
    EXPECT_EQ(ends, 1);

    // The owner goes first: the utility's callback never runs.
    auto owner = std::make_unique<QObject>();
    bool called = false;
    // The owner is the callback's context: its lifetime decides whether the callback may still
    // run, so captured state is not touched after it is gone.
    requests->httpGet(QStringLiteral("api/v1/slow2"), {}, std::nullopt, owner.get(),
                      [&](const HttpRespons&) { called = true; });
    // The owner is destroyed once the server has the request, so that a reply is really on its
    // way. Destroying it earlier could pass merely because nothing had been sent.
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo("/api/v1/slow2").size() == 1; }));
    owner.reset();
    spinFor(500);
    EXPECT_FALSE(called);
}

} // namespace
