// The signed-in user: where each field is kept, what survives a restart, and when listeners hear.
#include "CommunityRig.h"

#include <QSignalSpy>

using namespace vxtest;

namespace {

// Signs users in and out over a preference file and a credential store, and checks which of the
// two holds what. Preferences are readable at once, while the store answers later through the
// event loop, so tests drain or spin before they look at it. A restart is played by building a
// second provider over the same two stores. This token is a distinctive text, so that finding it
// in the file's bytes or in a log line can only mean that it leaked there.
const QString kToken = QStringLiteral("T0KEN-never-in-the-ini-41");

class UserProviderTest : public CommunityRig {
protected:
    // A new start: a fresh provider over the same preference file and credential store.
    std::unique_ptr<UserProvider> restart()
    {
        auto again = std::make_unique<UserProvider>(secrets);
        // The spy is attached before the load, so that a signal sent too early would be counted.
        QSignalSpy changed(again.get(), &UserProvider::changed);
        again->getLocalUserInfo();
        EXPECT_EQ(changed.count(), 0) << "the token comes later";
        EXPECT_FALSE(again->isLogin());
        // The signal comes once the store has answered, whether or not it had a token. Draining
        // afterwards and counting again catches a second signal.
        EXPECT_TRUE(spinUntil([&] { return changed.count() == 1; }));
        drainPosted();
        EXPECT_EQ(changed.count(), 1);
        return again;
    }

    QString pref(const char* key) const { return PreferenceUtils::getString(QString::fromLatin1(key)); }
};

TEST_F(UserProviderTest, SigningInKeepsTheTokenOnlyInTheCredentialStore)
{
    QSignalSpy changed(user.get(), &UserProvider::changed);
    user->setUserData(QStringLiteral("https://img.example/a.png"), QStringLiteral("a@b.cd"), QStringLiteral("Nick"), kToken,
                      QStringLiteral("1234"));
    // One signal covers all five fields, so a listener does not see a half-filled user.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(user->isLogin());
    EXPECT_EQ(user->token(), kToken);
    EXPECT_EQ(pref(VXPrefKeys::email), QStringLiteral("a@b.cd"));
    EXPECT_EQ(pref(VXPrefKeys::nickname), QStringLiteral("Nick"));
    EXPECT_EQ(pref(VXPrefKeys::avatar), QStringLiteral("https://img.example/a.png"));
    EXPECT_EQ(pref(VXPrefKeys::userId), QStringLiteral("1234"));
    // The checks above run before the store has finished its write: the sign-in in memory does not
    // wait for it.
    drainPosted();
    EXPECT_TRUE(secrets.contains(QStringLiteral("token")));
    EXPECT_FALSE(iniBytes().contains(kToken.toUtf8()));
    // Not even the key's name may appear in the file. The search is case-sensitive and the token's
    // own text does not contain this word, so the two checks are independent.
    EXPECT_FALSE(iniBytes().contains("token"));
}

TEST_F(UserProviderTest, ARestartRestoresTheSignInAndNotifiesWhenTheTokenArrives)
{
    user->setUserData(QString(), QStringLiteral("a@b.cd"), QStringLiteral("Nick"), kToken, QStringLiteral("1234"));
    // The token must have reached the store before the second provider asks for it.
    drainPosted();
    const auto again = restart();
    EXPECT_TRUE(again->isLogin());
    EXPECT_EQ(again->token(), kToken);
    EXPECT_EQ(again->email(), QStringLiteral("a@b.cd"));
    EXPECT_EQ(again->nickname(), QStringLiteral("Nick"));
    EXPECT_EQ(again->avatar(), QString());
    EXPECT_EQ(again->userId(), QStringLiteral("1234"));
}

TEST_F(UserProviderTest, LoggingOutEmptiesEveryStore)
{
    user->setUserData(QStringLiteral("a.png"), QStringLiteral("a@b.cd"), QStringLiteral("Nick"), kToken, QStringLiteral("9"));
    bool wrote = false;
    // A second secret is stored under another key, since logging out has to remove it along with
    // the token. Waiting for the callback makes sure it is really there before the log-out.
    secrets.write(QStringLiteral("Password"), QStringLiteral("old-secret"), [&](bool, QString) { wrote = true; });
    ASSERT_TRUE(spinUntil([&] { return wrote; }));
    // Attached after the sign-in, so only the log-out's signal is counted.
    QSignalSpy changed(user.get(), &UserProvider::changed);
    user->logout();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(user->isLogin());
    for (const QString& field : {user->email(), user->nickname(), user->avatar(), user->token(), user->userId()})
        EXPECT_EQ(field, QString());
    for (const char* key : {VXPrefKeys::email, VXPrefKeys::nickname, VXPrefKeys::avatar, VXPrefKeys::userId})
        EXPECT_EQ(pref(key), QString()) << key;
    drainPosted();
    EXPECT_FALSE(secrets.contains(QStringLiteral("token")));
    EXPECT_FALSE(secrets.contains(QStringLiteral("Password")));
    const auto again = restart();
    EXPECT_FALSE(again->isLogin());
    EXPECT_EQ(again->email(), QString());
}

TEST_F(UserProviderTest, WithoutATokenAPartlyStoredSignInIsSignedOut)
{
    PreferenceUtils::setString(QString::fromLatin1(VXPrefKeys::email), QStringLiteral("a@b.cd"));
    PreferenceUtils::setString(QString::fromLatin1(VXPrefKeys::nickname), QStringLiteral("Nick"));
    const auto again = restart();
    EXPECT_FALSE(again->isLogin());
    // The stored fields are still loaded; it is the token alone that decides whether the user is
    // signed in.
    EXPECT_EQ(again->email(), QStringLiteral("a@b.cd"));
}

TEST_F(UserProviderTest, AStoredTokenThatCannotBeSentReadsAsNone)
{
    bool wrote = false;
    // Written straight to the store, past setUserData, so the check has to happen when the token
    // is read back.
    secrets.write(QStringLiteral("token"), QStringLiteral("abc\r\nX-Evil: 1"), [&](bool, QString) { wrote = true; });
    ASSERT_TRUE(spinUntil([&] { return wrote; }));
    const auto again = restart();
    EXPECT_FALSE(again->isLogin());
}

// A sign-in made while the stored one is still being read is not undone by the late answer.
TEST_F(UserProviderTest, ANewerSignInWinsOverALateStoreAnswer)
{
    user->setUserData(QString(), QStringLiteral("old@b.cd"), QStringLiteral("Old"), QStringLiteral("old-token"), QStringLiteral("1"));
    // The old token has to be in the store, or there would be no late answer to compete with the
    // new sign-in.
    drainPosted();
    // Built by hand because restart waits for the store's answer, and here the new sign-in must
    // come while that answer is still pending.
    auto again = std::make_unique<UserProvider>(secrets);
    again->getLocalUserInfo();
    again->setUserData(QString(), QStringLiteral("new@b.cd"), QStringLiteral("New"), QStringLiteral("new-token"), QStringLiteral("2"));
    drainPosted();
    spinFor(20);
    EXPECT_EQ(again->token(), QStringLiteral("new-token"));
    EXPECT_EQ(again->email(), QStringLiteral("new@b.cd"));
    again.reset(); // an answer after the provider is gone reaches nothing
    drainPosted();
}

TEST_F(UserProviderTest, AFailingCredentialStoreKeepsTheSignInForThisRunOnly)
{
    QStringList logged;
    // A Qt message handler is a plain function pointer, so its lambda cannot capture; it reaches
    // the local list through this static pointer.
    static QStringList* sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { *sink << text; });
    secrets.setFailing(true);
    user->setUserData(QString(), QStringLiteral("a@b.cd"), QStringLiteral("Nick"), kToken, QStringLiteral("5"));
    drainPosted();
    EXPECT_TRUE(user->isLogin());
    // The store works again before the restart, so the missing token shows that the write was
    // lost, not that the read failed.
    secrets.setFailing(false);
    const auto again = restart();
    // Restored before any ASSERT can leave the test, because the handler writes into a list that
    // dies with it.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(again->isLogin());
    EXPECT_FALSE(iniBytes().contains(kToken.toUtf8()));
    // An empty log would let the loop below pass without checking anything.
    ASSERT_FALSE(logged.isEmpty()) << "the failure is reported";
    for (const QString& line : logged)
        EXPECT_FALSE(line.contains(kToken)) << line.toStdString();
}

TEST(UserProviderTokens, OnlyPrintableAsciiCanBeSent)
{
    // Space is accepted, while control characters, DEL (0x7F), a null, non-ASCII letters and the
    // empty text are refused.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("abc.DEF-123_~+/="), true}, {QStringLiteral("Bearer x y"), true},
        {QString(), false}, {QStringLiteral("a\r\nb"), false}, {QStringLiteral("a\tb"), false},
        {QStringLiteral("tøken"), false}, {QString(QChar(0x7F)), false}, {QStringLiteral("a") + QChar(0), false},
    };
    for (const auto& [token, sendable] : cases)
        EXPECT_EQ(UserProvider::isSendableToken(token), sendable) << token.toStdString();
}

} // namespace
