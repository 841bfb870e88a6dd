// The app bar's user button, without widgets: what it shows (the avatar picture, the first
// character of the nickname on an accent circle, or the sign-in picture), following the signed-in
// user, and what a click asks for: the user menu when signed in, the sign-in dialog (through the
// sign-in gate, which the button's view answers) when not.
//
// The avatar comes through the picture fetcher (no header of ours, bounded in time, size and
// decoded pixels; kept per address). Until it has arrived, and when it cannot be had, the button
// shows the initial instead.
#pragma once

#include "provider/user_menu_controller.h"
#include "utils/vx_picture_fetch.h"

#include <QImage>
#include <QObject>

class QNetworkAccessManager;
class UserProvider;

class VXUserInfoController : public QObject {
    Q_OBJECT
public:
    VXUserInfoController(const UserProvider& user, UserInfoSharedInstance& gate, QNetworkAccessManager& network,
                         QObject* parent = nullptr, VXPictureLimits limits = VXPictureLimits());
    ~VXUserInfoController() override;

    const VXUserBadge& badge() const { return _badge; }
    // The avatar picture once it has arrived (square, the fetcher's kept side), else null.
    const QImage& avatar() const { return _avatar; }
    bool isAvatarLoading() const;

    // Signed in: menuRequested(); signed out: the sign-in gate asks for the dialog.
    void click();

Q_SIGNALS:
    // What the button shows changed: another user, signed in or out, or the picture arrived.
    void badgeChanged();
    void menuRequested();

private:
    void refresh();
    // Takes the avatar picture when it is there (and starts its fetch when not); true when it
    // changed what the button shows.
    bool fetch();

    const UserProvider& _user;
    UserInfoSharedInstance& _gate;
    VXPictureFetcher _pictures;
    VXUserBadge _badge;
    QImage _avatar;
};
