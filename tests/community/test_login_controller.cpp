// The sign-in dialog's logic against the stand-in server: the field checks, the request, every
// kind of reply, and what is (and is not) stored.
#include "CommunityRig.h"

#include "main/main_page_controller.h"
#include "provider/login_controller.h"
#include "provider/user_menu_controller.h"
#include "provider/velmora_community_controller.h"
#include "support/RecordingBrowser.h"
#include "support/RecordingInteractions.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QElapsedTimer>

using namespace vxtest;

namespace {

// Runs the sign-in controller against a scripted server and compares everything the user would see
// with one ordered list. LoggingInteractions adds the busy overlay and the toasts to events, and
// the fixture adds the dialog's closing, so one comparison covers both wording and order. A test
// scripts the reply first, then submits the form and spins the event loop until the overlay has
// closed. What was kept is then read from the user, the secret store and the preferences of the
// rig. The token and password are unusual texts, so finding one in the ini file cannot be chance.
const QByteArray kToken = "tok-7Hq2-never-stored-in-ini";
const QString kPassword = QStringLiteral("s3cret!pw");

// Both arguments are pasted in as raw JSON, so a text needs its own quotes: "5" makes the token a
// number and "\"\"" an empty text. The default must stay equal to kToken in quotes.
QByteArray loginReply(const char* userInfo, const char* token = "\"tok-7Hq2-never-stored-in-ini\"")
{
    return QByteArray(R"({"code":200,"state":"success","msg":"ok","data":{"token":)") + token + R"(,"userInfo":)"
           + userInfo + "}}";
}

// The interactions port as a log of what the user saw, in order: "busy", "busy closed" and each
// toast as "<kind>: <text>".
class LoggingInteractions final : public VXInteractions {
public:
    // Keeps a reference to the caller's list, which must therefore outlive this object; LoginTest
    // declares events before interactions for that reason.
    explicit LoggingInteractions(QStringList& log) : _log(log) {}

    // Confirmations, prompts, progress and locks are passed on without an entry, so a comparison
    // of events does not notice them.
    VXInteractionRef confirm(VXConfirmation request) override { return inner.confirm(std::move(request)); }
    VXInteractionRef prompt(VXTextPrompt request) override { return inner.prompt(std::move(request)); }
    VXProgressRef progress(const QString& title) override { return inner.progress(title); }
    VXInteractionRef lock(const QString& title) override { return inner.lock(title); }
    void closeAll() override { inner.closeAll(); }
    VXInteractionRef toast(const QString& text, VXToastKind kind) override
    {
        // Indexed by the kind's numeric value, so the order here must match that of VXToastKind.
        static const char* const names[] = {"success", "hint", "ok", "error"};
        _log << QString::fromLatin1(names[int(kind)]) + QStringLiteral(": ") + text;
        return inner.toast(text, kind);
    }
    // Takes the same way as an overlay with a text, so both kinds leave the same entries in the
    // log.
    VXInteractionRef busy() override { return busyWithText(QString()); }
    VXInteractionRef busyWithText(const QString& text) override
    {
        _log << QStringLiteral("busy");
        busyTexts << text;
        VXInteractionRef handle = inner.busyWithText(text);
        // The connection has no receiver object and lasts as long as the handle, so this logger
        // must still exist when the overlay closes.
        QObject::connect(handle.get(), &VXInteraction::closed, [this] { _log << QStringLiteral("busy closed"); });
        return handle;
    }

    RecordingInteractions inner;
    QStringList busyTexts;

private:
    QStringList& _log;
};

class LoginTest : public CommunityRig {
protected:
    void SetUp() override
    {
        // Comes first, as the controller is built on the request layer and the user that the rig
        // creates.
        CommunityRig::SetUp();
        login = std::make_unique<VXLoginController>(*requests, *user, bus, interactions, browser);
        QObject::connect(login.get(), &VXLoginController::closeRequested,
                         [this] { events << QStringLiteral("dialog closed"); });
    }
    void TearDown() override
    {
        // The controller refers to the rig's request layer and user, so it goes before them.
        login.reset();
        CommunityRig::TearDown();
    }

    // The form again on a request layer with these limits.
    void remakeWith(const HttpRequestTiming& timing, std::optional<VXCommunityBases> bases = std::nullopt)
    {
        // The old controller refers to the layer that makeLayer replaces, so it has to be gone by
        // then.
        login.reset();
        makeLayer(timing, bases);
        login = std::make_unique<VXLoginController>(*requests, *user, bus, interactions, browser);
        // The earlier connection ended with the old controller. Without a new one "dialog closed"
        // would be missing from events.
        QObject::connect(login.get(), &VXLoginController::closeRequested,
                         [this] { events << QStringLiteral("dialog closed"); });
    }

    void submit(const QString& email, const QString& password)
    {
        login->setUsername(email);
        login->setPassword(password);
        login->submitLoginPage();
    }

    // Submits a valid form against `reply` and waits until the busy overlay has closed.
    void signInAgainst(const StandInReply& reply)
    {
        // The reply has to be in place before the form is sent. A caller that signs in repeatedly
        // must also clear events each time, or the last round's "busy closed" would end the wait
        // at once.
        server.script("/api/v1/login", reply);
        submit(QStringLiteral("a@b.cd"), kPassword);
        // A must-happen wait: the bound only matters when the sign-in never ends.
        ASSERT_TRUE(spinUntil([&] { return events.contains(QStringLiteral("busy closed")); }, 15000));
    }

    QStringList events;
    LoggingInteractions interactions{events};
    RecordingBrowser browser;
    EventBus bus;
    std::unique_ptr<VXLoginController> login;
};

TEST(LoginFields, EmailPattern)
{
    // The whole text has to match and nothing is trimmed, so one trailing blank is enough to fail.
    // A quoted local part may hold a blank but no line break, and an address in brackets needs
    // four numbers, so [1.2.3] fails.
    const std::pair<const char*, bool> cases[] = {
        {"a@b.cd", true},
        {"first.last@mail.example.com", true},
        {"A-B_c+d@X-Y.ORG", true},
        {"\"john doe\"@example.com", true},
        {"a@[192.168.0.1]", true},
        {"user@sub-domain.example.io", true},
        {"", false},
        {"a@b.c", false},     // the last label has one letter
        {"a@localhost", false}, // the domain has no dot
        {"a b@c.de", false},  // a blank in the local part
        {"a@b.c1", false},
        {"a..b@c.de", false},
        {".a@c.de", false},
        {"a.@c.de", false},
        {"a@b_c.de", false},
        {"a@[1.2.3]", false},
        {"a@b.cd ", false},
        {"a@@b.cd", false},
        {"a(b)@c.de", false},
        {"\"a\nb\"@c.de", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(VXLoginController::isValidEmail(QString::fromUtf8(text)), valid) << text;
    // A wide space is white space too.
    EXPECT_FALSE(VXLoginController::isValidEmail(QString::fromUtf8("a\u3000b@c.de")));
}

TEST(LoginFields, PasswordPattern)
{
    // The length runs from 6 to 16: "abcdef" and the 16 letters up to p pass, while 5 and 17
    // letters fail. The Chinese text has six characters and fails because of their codes, not its
    // length. Blanks and tabs count as ordinary characters.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("abcdef"), true},
        {QStringLiteral("abcdefghijklmnop"), true},
        {QStringLiteral("abcde"), false},
        {QStringLiteral("abcdefghijklmnopq"), false},
        {QString::fromUtf8("密码密码密码"), false},
        {QString::fromUtf8("éééééé"), true}, // codes up to 255 count
        {QStringLiteral("ab cd\tx"), true},
        {QString(), false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(VXLoginController::isValidPassword(text), valid) << text.toStdString();
}

TEST_F(LoginTest, TheFirstHintThatAppliesAndNothingSent)
{
    // Both fields are checked for being empty before either format is looked at: "not-an-email"
    // with no password asks for the password first.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"", "", "Email is required"},
        {"", "abcdef", "Email is required"},
        {"a@b.cd", "", "Password is required"},
        {"not-an-email", "", "Password is required"},
        {"not-an-email", "abcdef", "Email format error"},
        {"a@b.cd", "abc", "Password format error"},
    };
    for (const auto& [email, password, hint] : cases) {
        events.clear();
        submit(QString::fromLatin1(email), QString::fromLatin1(password));
        EXPECT_EQ(events, QStringList{QStringLiteral("hint: ") + QString::fromLatin1(hint)}) << email << " / " << password;
        EXPECT_FALSE(login->isBusy());
    }
    EXPECT_TRUE(login->isEmailValid());
    EXPECT_FALSE(login->isPasswordValid());
    // Gives a request started by mistake time to reach the server; without the wait a count of 0
    // would prove little.
    spinFor(20);
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(LoginTest, ASuccessfulSignIn)
{
    int logoutEvents = 0;
    auto subscription = bus.subscribe<LogoutEvent>([&](const LogoutEvent&) { ++logoutEvents; });
    signInAgainst(StandInReply::json(loginReply(R"({"nickname":"Zed","avatar_url":null,"id":1234})")));

    // The overlay closes before the dialog, and the toast comes last.
    EXPECT_EQ(events, (QStringList{"busy", "busy closed", "dialog closed", "success: Success"}));
    EXPECT_EQ(interactions.busyTexts, QStringList{"Please Wait..."}) << "the sign-in's own busy overlay";
    ASSERT_EQ(server.requests().size(), 1);
    const RawHttpRequest& r = server.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path(), "/api/v1/login");
    // The body is form-encoded: "@" becomes %40 and "!" becomes %21.
    EXPECT_EQ(r.body, "email=a%40b.cd&password=s3cret%21pw");
    EXPECT_FALSE(r.hasHeader("Authorization"));
    EXPECT_EQ(r.header("Accept-language"), "en");

    EXPECT_TRUE(user->isLogin());
    EXPECT_EQ(user->token(), QString::fromLatin1(kToken));
    // A null avatar_url is accepted and kept as an empty text, while a reply that leaves the field
    // out is refused.
    EXPECT_EQ(user->avatar(), QString());
    EXPECT_EQ(user->nickname(), QStringLiteral("Zed"));
    EXPECT_EQ(user->email(), QStringLiteral("a@b.cd"));
    EXPECT_EQ(user->userId(), QStringLiteral("1234"));
    // With no avatar the badge falls back on the first letter of the nickname.
    EXPECT_EQ(VXUserBadge::of(*user), (VXUserBadge{VXUserBadge::Kind::initial, QString(), QStringLiteral("Z")}));
    EXPECT_EQ(PreferenceUtils::getString(QStringLiteral("Email")), QStringLiteral("a@b.cd"));
    // The event reaches its subscribers through the event queue, so the count is right only after
    // draining.
    drainPosted();
    EXPECT_EQ(logoutEvents, 1);
    EXPECT_TRUE(secrets.contains(QStringLiteral("token")));
    EXPECT_FALSE(secrets.contains(QStringLiteral("Password")));
    const QByteArray ini = iniBytes();
    EXPECT_FALSE(ini.contains(kToken));
    EXPECT_FALSE(ini.contains(kPassword.toUtf8()));
    // Finding the email shows that the file was really written, which gives the two checks for
    // missing texts their weight.
    EXPECT_TRUE(ini.contains("a@b.cd"));
}

TEST_F(LoginTest, UserIdsOfEveryScalarKind)
{
    // The first text of each pair is raw JSON, the second what is kept: a text loses its quotes,
    // and numbers and booleans are turned into text.
    const std::pair<const char*, const char*> cases[] = {
        {R"("u-77")", "u-77"}, {"1234", "1234"}, {"12.5", "12.5"}, {"true", "true"},
    };
    for (const auto& [id, text] : cases) {
        events.clear();
        // Signs the last round's user out, so the values checked below must come from this round's
        // reply.
        user->logout();
        const QByteArray info = QByteArray(R"({"nickname":"N","avatar_url":"https://img.example/a.png","id":)") + id + "}";
        signInAgainst(StandInReply::json(loginReply(info.constData())));
        EXPECT_EQ(user->userId(), QString::fromLatin1(text)) << id;
        EXPECT_EQ(user->avatar(), QStringLiteral("https://img.example/a.png"));
    }
}

TEST_F(LoginTest, AServerRefusalShowsItsMessageAndClosesTheBusyOverlayLater)
{
    // Scripted here rather than through signInAgainst(), which returns only once the overlay has
    // closed; this test has to catch the moment between the toast and that closing.
    server.script("/api/v1/login", StandInReply::json(R"({"code":500,"state":"error","msg":"Wrong password"})"));
    QElapsedTimer clock;
    clock.start();
    submit(QStringLiteral("a@b.cd"), kPassword);
    ASSERT_TRUE(spinUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (QStringList{"busy", "error: Wrong password"}));
    const qint64 shown = clock.elapsed();
    ASSERT_TRUE(spinUntil([&] { return events.size() == 3; }, 2000));
    EXPECT_EQ(events.last(), QStringLiteral("busy closed"));
    // The clock is read a little after the toast appeared, so the measured gap can come out
    // shorter than the real one. Only a lower bound is checked.
    EXPECT_GE(clock.elapsed() - shown, 280);
    EXPECT_FALSE(user->isLogin());
    EXPECT_FALSE(login->isBusy());
    EXPECT_EQ(login->password(), kPassword) << "the fields stay as typed";
    // The email is remembered only after a successful sign-in.
    EXPECT_FALSE(PreferenceUtils::contains(QStringLiteral("Email")));
}

TEST_F(LoginTest, AnotherCodeIsRefusedWithoutAWord)
{
    // The reply carries a message, yet no toast shows it; the refusal with code 500 above does
    // show its message.
    signInAgainst(StandInReply::json(R"({"code":403,"state":"error","msg":"Forbidden"})"));
    EXPECT_EQ(events, (QStringList{"busy", "busy closed"}));
    EXPECT_FALSE(user->isLogin());
}

TEST_F(LoginTest, RepliesThatCannotBeReadSayNetworkNotConnected)
{
    const char* const noAvatar = R"({"nickname":"N","id":1})";
    // Each reply breaks one rule: the code must be a whole number, the token a non-empty ASCII
    // text without line breaks, the id a text, number or boolean, and avatar_url present as a text
    // or null. In the raw literals \r\n reaches the JSON parser as escapes and becomes a real line
    // break there.
    const std::pair<const char*, QByteArray> cases[] = {
        {"not JSON", "<html>502</html>"},
        {"a list", "[200]"},
        {"code a text", R"({"code":"200","data":{}})"},
        {"code a fraction", R"({"code":200.5})"},
        {"no code", R"({"msg":"?"})"},
        {"no data", R"({"code":200})"},
        {"token a number", loginReply(R"({"nickname":"N","avatar_url":null,"id":1})", "5")},
        {"empty token", loginReply(R"({"nickname":"N","avatar_url":null,"id":1})", "\"\"")},
        {"token with a line break", loginReply(R"({"nickname":"N","avatar_url":null,"id":1})", R"("a\r\nX-Evil: 1")")},
        {"token outside ASCII", loginReply(R"({"nickname":"N","avatar_url":null,"id":1})", R"("tøken")")},
        {"no nickname", loginReply(R"({"avatar_url":null,"id":1})")},
        {"no avatar_url", loginReply(noAvatar)},
        {"avatar_url a number", loginReply(R"({"nickname":"N","avatar_url":3,"id":1})")},
        {"id an object", loginReply(R"({"nickname":"N","avatar_url":null,"id":{}})")},
        {"id null", loginReply(R"({"nickname":"N","avatar_url":null,"id":null})")},
        {"no userInfo", R"({"code":200,"data":{"token":"t"}})"},
    };
    for (const auto& [what, body] : cases) {
        events.clear();
        signInAgainst(StandInReply::json(body));
        // The message itself begins with a blank, hence the two blanks after "error:".
        EXPECT_EQ(events, (QStringList{"busy", "error:  Network Not Connected", "busy closed"})) << what;
        EXPECT_FALSE(user->isLogin()) << what;
    }
    drainPosted();
    // Checked once after all the rounds: a token stored by any of them would still be there.
    EXPECT_FALSE(secrets.contains(QStringLiteral("token")));
}

TEST_F(LoginTest, WithoutNetworkNothingIsSent)
{
    // Set before the form is sent. The overlay still opens and closes, but no connection is made.
    connectivity.value = VXNetworkStatus::Reachability::Disconnected;
    // Shows that the notice follows the chosen language.
    setLanguage("zh");
    submit(QStringLiteral("a@b.cd"), kPassword);
    ASSERT_TRUE(spinUntil([&] { return events.contains(QStringLiteral("busy closed")); }));
    EXPECT_EQ(events, (QStringList{"busy", QString::fromUtf8("error:  网络未连接"), "busy closed"}));
    EXPECT_EQ(server.connectionCount(), 0);
}

// The sign-in is bounded (here the scaled limit): a server that never answers ends in the
// time-out text, and the busy overlay goes.
TEST_F(LoginTest, ASignInThatNeverEndsTimesOut)
{
    // The shorter limits let the time-out come within the test's own 15 seconds.
    remakeWith(scaledTiming());
    signInAgainst(StandInReply::json("{}").as(StandInReply::Mode::stallAfterAccept));
    EXPECT_EQ(events, (QStringList{"busy", "error: Data transfer timeout. Please try again.", "busy closed"}));
}

TEST_F(LoginTest, ASecondSubmitWhileBusyIsIgnored)
{
    // The delay of 100 ms keeps the first request open while the second submit is made.
    server.script("/api/v1/login", StandInReply::json(R"({"code":403})").after(100));
    submit(QStringLiteral("a@b.cd"), kPassword);
    login->submitLoginPage();
    ASSERT_TRUE(spinUntil([&] { return events.contains(QStringLiteral("busy closed")); }));
    EXPECT_EQ(server.requests().size(), 1);
    // Only entries equal to "busy" count, so "busy closed" does not add to the number.
    EXPECT_EQ(events.count(QStringLiteral("busy")), 1);
}

TEST_F(LoginTest, TheFormOpensWithTheLastEmailAndNoPasswordEvenAfterLogOut)
{
    signInAgainst(StandInReply::json(loginReply(R"({"nickname":"N","avatar_url":null,"id":1})")));
    ASSERT_TRUE(user->isLogin());
    MainPageController mainPage;
    VelmoraCommunityController community;
    // Logs out through the user menu, as the user would, and not by a direct call on the user
    // object.
    VXUserMenuController menu(mainPage, community, *user, interactions);
    menu.tap(VXUserMenuController::Row::logOut);
    drainPosted();
    EXPECT_FALSE(user->isLogin());
    EXPECT_FALSE(secrets.contains(QStringLiteral("token")));
    EXPECT_FALSE(secrets.contains(QStringLiteral("Password")));

    // A new controller stands for the dialog being opened again. It takes the email from the
    // preferences, which logging out leaves alone.
    VXLoginController next(*requests, *user, bus, interactions, browser);
    EXPECT_EQ(next.username(), QStringLiteral("a@b.cd"));
    EXPECT_EQ(next.password(), QString());
    EXPECT_TRUE(next.isPasswordHidden());
    next.togglePasswordHidden();
    EXPECT_FALSE(next.isPasswordHidden());
}

TEST_F(LoginTest, AFailingCredentialStoreStillSignsInForThisRun)
{
    // Set before the sign-in, so the token cannot be stored. It then lives in memory only and must
    // not end up in the ini file instead.
    secrets.setFailing(true);
    signInAgainst(StandInReply::json(loginReply(R"({"nickname":"N","avatar_url":null,"id":1})")));
    EXPECT_TRUE(user->isLogin());
    EXPECT_EQ(events.last(), QStringLiteral("success: Success"));
    EXPECT_FALSE(iniBytes().contains(kToken));
}

// The dialog closed while the sign-in is on its way: the busy overlay goes with it, and the late
// reply signs nobody in.
TEST_F(LoginTest, ClosingTheDialogMidRequestTakesTheOverlayAndTheRequest)
{
    server.script("/api/v1/login", StandInReply::json(loginReply(R"({"nickname":"N","avatar_url":null,"id":1})")).after(200));
    submit(QStringLiteral("a@b.cd"), kPassword);
    // Waits until the server has the request; otherwise the dialog might be closed before anything
    // was on its way.
    ASSERT_TRUE(server.waitForRequests(1));
    login.reset();
    // Checked without spinning, so the overlay has to close while the controller is being
    // destroyed.
    EXPECT_EQ(events, (QStringList{"busy", "busy closed"}));
    // Twice the reply's delay of 200 ms, so the late answer has had its chance to do something.
    spinFor(400);
    EXPECT_FALSE(user->isLogin());
    EXPECT_EQ(events.size(), 2);
}

TEST_F(LoginTest, TheLinksOpenTheWebSitesPages)
{
    EXPECT_EQ(login->resetPasswordAddress(), QStringLiteral("https://web.community.invalid/user/resetPassword"));
    EXPECT_EQ(login->registerAddress(), QStringLiteral("https://web.community.invalid/user/register"));

    // Opened: the page goes to the browser and the dialog closes. Not opened: the notice, and the
    // dialog stays for another try.
    const struct {
        const char* name;
        // A pointer to the method lets one loop run both links through the same checks.
        void (VXLoginController::*link)();
        const char* address;
        bool browserOpens;
    } cases[] = {
        {"forgot, opened", &VXLoginController::openResetPassword, "https://web.community.invalid/user/resetPassword", true},
        {"register, opened", &VXLoginController::openRegister, "https://web.community.invalid/user/register", true},
        {"forgot, refused", &VXLoginController::openResetPassword, "https://web.community.invalid/user/resetPassword", false},
        {"register, refused", &VXLoginController::openRegister, "https://web.community.invalid/user/register", false},
    };
    for (const auto& c : cases) {
        events.clear();
        browser.opened.clear();
        // Decides what the browser reports back, and with it whether the dialog closes or the
        // notice appears.
        browser.opens = c.browserOpens;
        (login.get()->*c.link)();
        // The address is handed to the browser in both outcomes, so a refusal is known only from
        // its answer.
        EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QString::fromLatin1(c.address))}) << c.name;
        EXPECT_EQ(events, c.browserOpens ? QStringList{"dialog closed"} : QStringList{"error: 无法打开网址"}) << c.name;
    }
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(LoginTest, WithoutAWebSiteTheLinksSayTheyCannotOpen)
{
    // Only the server's base is given and the other two are empty, so the pages have no address to
    // build on.
    remakeWith(HttpRequestTiming(), VXCommunityBases::resolve({{}, {}, server.base()}, {}));
    ASSERT_EQ(login->registerAddress(), QString());
    login->openRegister();
    login->openResetPassword();
    // With an empty address the browser is not even asked, unlike in the refused cases above,
    // though the user sees the same notice.
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_EQ(events, (QStringList{"error: 无法打开网址", "error: 无法打开网址"}));
}

} // namespace
