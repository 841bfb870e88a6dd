/*
 * Keeps the signed-in account in memory and mirrors it to two stores, the plain fields to the
 * preferences and the token to the credential store. Signing in, signing out and loading each
 * raise a shared generation number first, and a token read back from the store is used only while
 * that number still stands. Listeners are told once the fields in memory are in place.
 */
#include "provider/user_provider.h"

#include "utils/SecureStore.h"
#include "utils/sp_utils.h"

#include <QPointer>
#include <QtDebug>

UserProvider::UserProvider(SecureStore& secrets, QObject* parent) : QObject(parent), _secrets(secrets) {}

UserProvider::~UserProvider() = default;

// The test runs over UTF-16 units, so a line break (0x0A), a tab or an accented letter refuses the
// whole token, while a space (0x20) passes.
bool UserProvider::isSendableToken(const QString& token)
{
    if (token.isEmpty())
        return false;
    for (QChar c : token)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

void UserProvider::setUserData(const QString& avatar, const QString& email, const QString& nickname,
                               const QString& token, const QString& userId)
{
    // Raised first so that a read still waiting from getLocalUserInfo() cannot put an older token
    // over this one.
    ++_generation;
    _avatar = avatar;
    _email = email;
    _nickname = nickname;
    _token = token;
    _userId = userId;
    PreferenceUtils::setString(QString::fromLatin1(VXPrefKeys::email), email);
    PreferenceUtils::setString(QString::fromLatin1(VXPrefKeys::nickname), nickname);
    PreferenceUtils::setString(QString::fromLatin1(VXPrefKeys::avatar), avatar);
    PreferenceUtils::setString(QString::fromLatin1(VXPrefKeys::userId), userId);
    // The callback touches no member, so it does not depend on this object still existing.
    _secrets.write(QString::fromLatin1(VXSecureKeys::token), token, [](bool ok, const QString& error) {
        if (!ok)
            qWarning().noquote() << "The credential store did not keep the sign-in (" + error
                                        + "); it holds for this run only.";
    });
    Q_EMIT changed();
}

void UserProvider::logout()
{
    ++_generation;
    _avatar.clear();
    _email.clear();
    _nickname.clear();
    _token.clear();
    _userId.clear();
    for (const char* key : {VXPrefKeys::email, VXPrefKeys::nickname, VXPrefKeys::avatar, VXPrefKeys::userId})
        PreferenceUtils::setString(QString::fromLatin1(key), QString());
    for (const char* key : {VXSecureKeys::token, VXSecureKeys::password})
        _secrets.remove(QString::fromLatin1(key), [key](bool ok, const QString& error) {
            if (!ok)
                qWarning().noquote() << QStringLiteral("The credential store did not remove \"%1\": %2")
                                            .arg(QLatin1String(key), error);
        });
    Q_EMIT changed();
}

void UserProvider::getLocalUserInfo()
{
    // The read keeps its own copy: if it starts at 1 and logout() moves the counter to 2, the late
    // answer is dropped.
    const uint64_t generation = ++_generation;
    _email = PreferenceUtils::getString(QString::fromLatin1(VXPrefKeys::email));
    _nickname = PreferenceUtils::getString(QString::fromLatin1(VXPrefKeys::nickname));
    _avatar = PreferenceUtils::getString(QString::fromLatin1(VXPrefKeys::avatar));
    _userId = PreferenceUtils::getString(QString::fromLatin1(VXPrefKeys::userId));
    _token.clear();
    QPointer<QObject> alive(&_context);
    _secrets.read(QString::fromLatin1(VXSecureKeys::token),
                  [this, alive, generation](std::optional<QString> value, const QString& error) {
                      // The pointer is tested first because _generation belongs to this object and
                      // must not be read once it is destroyed.
                      if (!alive || generation != _generation)
                          return;
                      if (!error.isEmpty())
                          qWarning().noquote() << "The credential store could not be read (" + error
                                                      + "); signed out.";
                      const QString token = value.value_or(QString());
                      // A stored token that could not be sent as a header counts as none.
                      _token = isSendableToken(token) ? token : QString();
                      // Fires without a token too, since the preference fields were loaded without
                      // a signal.
                      Q_EMIT changed();
                  });
}
