// The signed-in user's menu, without widgets: each row opens a community list (the community tab
// with that menu row) or signs out, with its notice through the interactions port. The menu
// closes on closeRequested().
#pragma once

#include "main/vx_interactions.h"

#include <QObject>

class MainPageController;
class UserProvider;
class VelmoraCommunityController;

class VXUserMenuController : public QObject {
    Q_OBJECT
public:
    enum class Row { downloads, myUploads, myFavorites, mySubscription, logOut };

    VXUserMenuController(MainPageController& mainPage, VelmoraCommunityController& community, UserProvider& user,
                         VXInteractions& interactions, QObject* parent = nullptr);
    ~VXUserMenuController() override;

    void tap(Row row);

Q_SIGNALS:
    void closeRequested();

private:
    MainPageController& _mainPage;
    VelmoraCommunityController& _community;
    UserProvider& _user;
    VXInteractions& _interactions;
};

// The sign-in gate of community actions: signed in, the action goes on; signed out, the sign-in
// dialog is asked for (signInRequested) and the action stops. It is not resumed after a sign-in:
// the user starts it again.
class UserInfoSharedInstance : public QObject {
    Q_OBJECT
public:
    explicit UserInfoSharedInstance(const UserProvider& user, QObject* parent = nullptr);
    ~UserInfoSharedInstance() override;

    bool checkLogin();

Q_SIGNALS:
    void signInRequested();

private:
    const UserProvider& _user;
};

// What the app bar's user button shows: the avatar picture, the first character of the nickname on
// an accent circle, or the sign-in picture when signed out.
struct VXUserBadge {
    enum class Kind { avatar, initial, signIn };
    Kind kind = Kind::signIn;
    QString avatar;
    // "" when the nickname is empty. Kept with an avatar too: the initial stands in while the
    // picture is on its way, or when it cannot be had.
    QString initial;

    static VXUserBadge of(const UserProvider& user);
    bool operator==(const VXUserBadge&) const = default;
};
