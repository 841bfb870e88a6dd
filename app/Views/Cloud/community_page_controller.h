// The community page's side menu: which row shows, the sign-in gate of the own rows, and the
// "Learn More" link. The selected row lives in the app's community menu (the signed-in user's menu
// sets it too), so the tab reopens on the row last chosen.
#pragma once

#include <QObject>

class HttpRequestUtil;
class UserInfoSharedInstance;
class VelmoraCommunityController;
class VXDesktop;
class VXInteractions;

class CommunityPageController : public QObject {
    Q_OBJECT
public:
    static constexpr int kRows = 6;

    CommunityPageController(VelmoraCommunityController& menu, UserInfoSharedInstance& signInGate,
                            const HttpRequestUtil& requests, VXDesktop& desktop, VXInteractions& interactions,
                            QObject* parent = nullptr);

    int menuIndex() const;
    // The row titles' keys and whether a row needs the sign-in.
    static const char* titleKey(int row);
    static bool needsSignIn(int row) { return row >= 2 && row <= 5; }

    // Rows 2 to 5 ask for the sign-in first; signed out nothing changes.
    void tap(int row);
    // Opens the community's patch gallery in the browser.
    void learnMore();

Q_SIGNALS:
    void menuIndexChanged(int index);

private:
    VelmoraCommunityController& _menu;
    UserInfoSharedInstance& _gate;
    const HttpRequestUtil& _requests;
    VXDesktop& _desktop;
    VXInteractions& _interactions;
};
