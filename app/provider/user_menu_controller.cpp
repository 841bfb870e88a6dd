/*
 * Carries out taps in the user menu, guards actions that need a login and works out the user's
 * badge. A tap either logs out or leads to a row of the community page, and both ways end with a
 * request to close the menu. The login state is read from UserProvider each time and not kept
 * here.
 */
#include "provider/user_menu_controller.h"

#include "main/main_page_controller.h"
#include "provider/user_provider.h"
#include "provider/velmora_community_controller.h"
#include "res/VXLocalizations.h"

#include <QTextBoundaryFinder>

VXUserMenuController::VXUserMenuController(MainPageController& mainPage, VelmoraCommunityController& community,
                                           UserProvider& user, VXInteractions& interactions, QObject* parent)
    : QObject(parent), _mainPage(mainPage), _community(community), _user(user), _interactions(interactions)
{
}

VXUserMenuController::~VXUserMenuController() = default;

void VXUserMenuController::tap(Row row)
{
    int menuIndex = -1;
    switch (row) {
    case Row::downloads: menuIndex = VelmoraCommunityController::downloads; break;
    case Row::myUploads: menuIndex = VelmoraCommunityController::myUploads; break;
    case Row::myFavorites: menuIndex = VelmoraCommunityController::myFavorites; break;
    case Row::mySubscription: menuIndex = VelmoraCommunityController::mySubscription; break;
    case Row::logOut:
        // This case returns from inside the switch, so the navigation below it runs only for rows
        // that set menuIndex.
        _user.logout();
        Q_EMIT closeRequested();
        _interactions.toast(vxTr(QStringLiteral("Log out successfully")), VXToastKind::success);
        return;
    }
    // The row first: the community page made by the tab change then opens on it at once.
    _community.setMenuIndex(menuIndex);
    _mainPage.setTabIndex(MainPageController::community);
    Q_EMIT closeRequested();
}

UserInfoSharedInstance::UserInfoSharedInstance(const UserProvider& user, QObject* parent)
    : QObject(parent), _user(user)
{
}

UserInfoSharedInstance::~UserInfoSharedInstance() = default;

bool UserInfoSharedInstance::checkLogin()
{
    if (_user.isLogin())
        return true;
    // The answer stays false even if a slot signs the user in during this signal, so the caller
    // has to ask again afterwards.
    Q_EMIT signInRequested();
    return false;
}

VXUserBadge VXUserBadge::of(const UserProvider& user)
{
    VXUserBadge badge;
    // Logged out, the badge keeps its default values.
    if (!user.isLogin())
        return badge;
    badge.kind = user.avatar().isEmpty() ? Kind::initial : Kind::avatar;
    badge.avatar = user.avatar();
    const QString& name = user.nickname();
    // Cuts at a whole visible character: an emoji takes two or more QChars, and left(1) would
    // split it. An empty name has no boundary beyond 0, so the initial is empty. It is filled even
    // when an avatar is set.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    badge.initial = end > 0 ? name.left(end) : QString();
    return badge;
}
