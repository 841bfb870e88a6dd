// The signed-in user's menu, the sign-in gate, the community menu row and the user button's face.
#include "CommunityRig.h"

#include "main/main_page_controller.h"
#include "provider/user_menu_controller.h"
#include "provider/velmora_community_controller.h"
#include "support/RecordingInteractions.h"

#include <QSignalSpy>

using namespace vxtest;

namespace {

// Taps menu rows and changes the signed-in user, then checks what the other controllers, the
// credential store and the recorded dialogs show for it. The main page, the community controller
// and the recorder live in the fixture, and each menu is built on references to them and to the
// rig's user, so a tap is judged by the state it leaves there. Work on the credential store
// finishes later, so a test drains posted events before it looks into the store.
class UserMenuTest : public CommunityRig {
protected:
    MainPageController mainPage;
    VelmoraCommunityController community;
    RecordingInteractions interactions;
};

TEST_F(UserMenuTest, EachListRowOpensTheCommunityTabOnItsRow)
{
    const std::pair<VXUserMenuController::Row, int> cases[] = {
        {VXUserMenuController::Row::downloads, 2},
        {VXUserMenuController::Row::myUploads, 3},
        {VXUserMenuController::Row::myFavorites, 4},
        {VXUserMenuController::Row::mySubscription, 5},
    };
    VXUserMenuController menu(mainPage, community, *user, interactions);
    QSignalSpy closed(&menu, &VXUserMenuController::closeRequested);
    for (const auto& [row, index] : cases) {
        // Back to the editor before each tap, so that every row has to switch the tab itself and
        // cannot pass on the switch made by the row before.
        mainPage.setTabIndex(MainPageController::editor);
        menu.tap(row);
        EXPECT_EQ(mainPage.tabIndex(), 3);
        EXPECT_EQ(community.menuIndex(), index);
    }
    EXPECT_EQ(closed.count(), 4);
    EXPECT_TRUE(interactions.shown.empty());
}

TEST_F(UserMenuTest, LogOutSignsOutAndSaysSo)
{
    signIn(QStringLiteral("tok"));
    // This key is not one of the provider's own fields, which logging out empties: it has to
    // survive the log-out below.
    PreferenceUtils::setString(QStringLiteral("Email"), QStringLiteral("a@b.cd"));
    VXUserMenuController menu(mainPage, community, *user, interactions);
    QSignalSpy closed(&menu, &VXUserMenuController::closeRequested);
    menu.tap(VXUserMenuController::Row::logOut);
    EXPECT_FALSE(user->isLogin());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(interactions.toasts(), (std::vector<std::pair<QString, VXToastKind>>{
                                         {QStringLiteral("Log out successfully"), VXToastKind::success}}));
    EXPECT_EQ(mainPage.tabIndex(), 0);
    // The token's removal from the store completes through posted events, unlike the sign-out
    // itself, which is already visible above.
    drainPosted();
    EXPECT_FALSE(secrets.contains(QStringLiteral("token")));
    EXPECT_EQ(PreferenceUtils::getString(QStringLiteral("Email")), QStringLiteral("a@b.cd"));
}

TEST_F(UserMenuTest, TheSignInGate)
{
    UserInfoSharedInstance gate(*user);
    QSignalSpy asked(&gate, &UserInfoSharedInstance::signInRequested);
    EXPECT_FALSE(gate.checkLogin());
    // A refused check emits the request once; the passing check after the sign-in adds none, so
    // the count stays at 1.
    EXPECT_EQ(asked.count(), 1);
    signIn(QStringLiteral("tok"));
    EXPECT_TRUE(gate.checkLogin());
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(UserMenuTest, TheCommunityMenuRowStaysInRange)
{
    QSignalSpy changed(&community, &VelmoraCommunityController::menuIndexChanged);
    EXPECT_EQ(community.menuIndex(), 0);
    // Valid rows are 0 to 5: 6 and -1 are refused without a signal, and 0 is already current, so
    // it is no change either.
    community.setMenuIndex(6);
    community.setMenuIndex(-1);
    community.setMenuIndex(0);
    EXPECT_EQ(changed.count(), 0);
    community.setMenuIndex(5);
    EXPECT_EQ(community.menuIndex(), 5);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(UserMenuTest, TheUserButtonShowsTheAvatarTheInitialOrTheSignInPicture)
{
    using Kind = VXUserBadge::Kind;
    EXPECT_EQ(VXUserBadge::of(*user).kind, Kind::signIn);
    // The initial is the first character as a reader sees it, not the first UTF-16 unit: the thumb
    // with its skin tone is two code points in four units and stays whole. It is filled in even
    // when an avatar is shown, and an empty nickname gives an empty initial, not the sign-in
    // picture.
    const std::tuple<const char*, const char*, VXUserBadge> cases[] = {
        {"https://img.example/a.png", "Nick", {Kind::avatar, QStringLiteral("https://img.example/a.png"), QStringLiteral("N")}},
        {"", "Nick", {Kind::initial, QString(), QStringLiteral("N")}},
        {"", "Élan", {Kind::initial, QString(), QString::fromUtf8("É")}},
        {"", "张三", {Kind::initial, QString(), QString::fromUtf8("张")}},
        {"", "👍🏽fan", {Kind::initial, QString(), QString::fromUtf8("👍🏽")}},
        {"", "", {Kind::initial, QString(), QString()}},
    };
    for (const auto& [avatar, nickname, badge] : cases) {
        user->setUserData(QString::fromUtf8(avatar), QStringLiteral("a@b.cd"), QString::fromUtf8(nickname),
                          QStringLiteral("tok"), QStringLiteral("1"));
        EXPECT_EQ(VXUserBadge::of(*user), badge) << nickname;
    }
    user->logout();
    EXPECT_EQ(VXUserBadge::of(*user).kind, Kind::signIn);
}

} // namespace
