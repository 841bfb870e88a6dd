// The community account as the editor knows it: e-mail, display name, avatar address, sign-in
// token and user id, kept across restarts. Signed in means holding a non-empty token.
//
// The four plain fields live in the preferences ("email", "nickname", "avatar", "userId"); the
// token lives only in the credential store (item "token") and in memory. It is never written to
// the preferences, never logged and never shown.
//
// changed() fires after setUserData() and logout(), and once the credential store has answered
// the read that getLocalUserInfo() starts (the store answers later, so views built meanwhile show
// the signed-out state until then).
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class SecureStore;

class UserProvider : public QObject {
    Q_OBJECT
public:
    explicit UserProvider(SecureStore& secrets, QObject* parent = nullptr);
    ~UserProvider() override;

    const QString& email() const { return _email; }
    const QString& nickname() const { return _nickname; }
    const QString& avatar() const { return _avatar; }
    const QString& token() const { return _token; }
    const QString& userId() const { return _userId; }
    bool isLogin() const { return !_token.isEmpty(); }

    // Signs in: keeps the five fields and writes them to their stores. When the credential store
    // refuses the token, the sign-in holds for this run only (the next start is signed out).
    void setUserData(const QString& avatar, const QString& email, const QString& nickname, const QString& token,
                     const QString& userId);
    // Signs out: every field "", the preferences "", the token and any remembered sign-in
    // password removed from the credential store.
    void logout();
    // Loads the stored sign-in: the preferences at once, the token when the store answers (then
    // changed() fires). A missing value reads as "".
    void getLocalUserInfo();

    // A token goes into a request header verbatim, so only printable ASCII is accepted.
    static bool isSendableToken(const QString& token);

Q_SIGNALS:
    void changed();

private:
    SecureStore& _secrets;
    QString _email;
    QString _nickname;
    QString _avatar;
    QString _token;
    QString _userId;
    // Bumped by every change, so an answer of the store that comes after a newer change is dropped.
    uint64_t _generation = 0;
    QObject _context; // answers of the store arrive only while this provider exists
};
