// What the community tests share: a private preference file, an in-memory credential store, a
// connectivity switch, the stand-in server and the request layer pointed at it.
#pragma once

#include "support/QtTestHelpers.h"
#include "support/StandInHttpServer.h"

#include "main/platform/network_status.h"
#include "provider/user_provider.h"
#include "res/VXLocalizations.h"
#include "res/community_bases.h"
#include "res/http_request.h"
#include "utils/SecureStore.h"
#include "utils/sp_utils.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vxtest {

class SwitchableNetworkStatus : public VXNetworkStatus {
public:
    Reachability reachability() const override { return value; }
    Reachability value = Reachability::Online;
};

// The bases of a stand-in server (http to 127.0.0.1 is allowed).
inline VXCommunityBases basesOf(const StandInHttpServer& server)
{
    return VXCommunityBases::resolve({{}, {}, server.base()}, {{}, {}, QStringLiteral("https://web.community.invalid")});
}

// Short limits, so that the time-out cases take a fraction of a second; each real limit has its
// own test with the default value. Only a test that waits for a limit to pass takes these
// (makeLayer(scaledTiming())): measured on the shared machine under load, a sign-in against the
// local server took up to 770 ms from the tap to the end of the reply's handling, so 400 ms
// limits turned some answers that must succeed into time-outs.
inline HttpRequestTiming scaledTiming()
{
    HttpRequestTiming t;
    t.getWholeMs = 400;
    t.postWholeMs = 400;
    t.signInWholeMs = 400;
    t.toneFilter = VXHttpLimits{300, 300};
    t.delPreset = VXHttpLimits{300, 300};
    return t;
}

class CommunityRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        PreferenceUtils::initWithFile(iniPath());
        VXLocalizations::resetSharedInstance();
        network.setProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(server.isListening());
        user = std::make_unique<UserProvider>(secrets);
        // The real limits: an answer that must arrive is never cut short by a slow machine.
        makeLayer(HttpRequestTiming());
    }

    void TearDown() override
    {
        requests.reset();
        user.reset();
        PreferenceUtils::reset();
        VXLocalizations::resetSharedInstance();
        drainPosted();
    }

    void makeLayer(const HttpRequestTiming& timing, std::optional<VXCommunityBases> bases = std::nullopt)
    {
        requests = std::make_unique<HttpRequestUtil>(network, connectivity, *user, bases.value_or(basesOf(server)),
                                                     timing);
    }

    QString iniPath() const { return _dir.filePath(QStringLiteral("preferences.ini")); }
    QByteArray iniBytes() const
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void setLanguage(const char* language)
    {
        PreferenceUtils::setString(QString::fromLatin1(VXPrefKeys::softwareLanguage), QString::fromLatin1(language));
        VXLocalizations::sharedInstance().setLocale(VXLocalizations::localeForLanguage(QString::fromLatin1(language)));
    }

    // Signs in without the dialog, and waits until the credential store holds the token.
    void signIn(const QString& token)
    {
        user->setUserData(QString(), QStringLiteral("a@b.cd"), QStringLiteral("Nick"), token, QStringLiteral("7"));
        drainPosted();
    }

    QTemporaryDir _dir;
    QObject context; // owner of the requests a test sends
    QNetworkAccessManager network;
    SwitchableNetworkStatus connectivity;
    InMemorySecureStore secrets;
    StandInHttpServer server;
    std::unique_ptr<UserProvider> user;
    std::unique_ptr<HttpRequestUtil> requests;
};

// Collects the utility's answers.
struct Replies {
    QStringList bodies;
    HttpRequestUtil::Done collect()
    {
        return [this](const HttpRespons& r) { bodies << r.body; };
    }
    bool waitForOne(int timeoutMs = 5000) const
    {
        return spinUntil([this] { return !bodies.isEmpty(); }, timeoutMs);
    }
};

} // namespace vxtest
