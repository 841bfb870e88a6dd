// The app bar's user button, without widgets: what it shows (the avatar picture, the first
// character of the nickname on an accent circle, or the sign-in picture), following the signed-in
// user, and what a click asks for: the user menu when signed in, the sign-in dialog (through the
// sign-in gate, which the button's view answers) when not.
//
// The avatar is fetched once per address, with no header of ours (it needs no account), bounded
// in time and size, and decoded with a bound on its pixel size. Until it has arrived, and when it
// cannot be had, the button shows the initial instead.
#pragma once

#include "provider/user_menu_controller.h"
#include "utils/vx_http.h"

#include <QImage>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class UserProvider;

struct VXAvatarLimits {
    int connectMs = 10000;
    int wholeMs = 30000;
    qint64 maxBytes = 4 * 1024 * 1024;
    int maxSide = 4096; // pixels of the picture as stored
};

class VXUserInfoController : public QObject {
    Q_OBJECT
public:
    // The picture is kept at this size (pixels), enough for the button on any screen.
    static constexpr int kKeptSide = 160;

    VXUserInfoController(const UserProvider& user, UserInfoSharedInstance& gate, QNetworkAccessManager& network,
                         QObject* parent = nullptr, VXAvatarLimits limits = VXAvatarLimits());
    ~VXUserInfoController() override;

    const VXUserBadge& badge() const { return _badge; }
    // The avatar picture once it has arrived (square, kKeptSide), else null.
    const QImage& avatar() const { return _avatar; }
    bool isAvatarLoading() const { return _call != nullptr; }

    // Signed in: menuRequested(); signed out: the sign-in gate asks for the dialog.
    void click();

    // An address the avatar may be fetched from: http or https with a host.
    static bool isFetchableAddress(const QString& address);

Q_SIGNALS:
    // What the button shows changed: another user, signed in or out, or the picture arrived.
    void badgeChanged();
    void menuRequested();

private:
    void refresh();
    void fetch(const QString& address);
    void onFetched(const VXHttpResult& result);

    const UserProvider& _user;
    UserInfoSharedInstance& _gate;
    QNetworkAccessManager& _network;
    VXAvatarLimits _limits;
    VXUserBadge _badge;
    QImage _avatar;
    QPointer<VXHttpCall> _call;
};
