/*
 * Filters row choices and passes them to the shared community menu: tap checks the range and the
 * sign-in, then sets the index there, and the menu's change signal comes out again as this
 * controller's own. No index is kept here, so a change made elsewhere in the app reaches the page
 * by the same path.
 */
#include "Views/Cloud/community_page_controller.h"

#include "main/vx_desktop.h"
#include "main/vx_interactions.h"
#include "provider/user_menu_controller.h"
#include "provider/velmora_community_controller.h"
#include "res/VXLocalizations.h"
#include "res/http_request.h"

#include <QUrl>

CommunityPageController::CommunityPageController(VelmoraCommunityController& menu, UserInfoSharedInstance& signInGate,
                                                 const HttpRequestUtil& requests, VXDesktop& desktop,
                                                 VXInteractions& interactions, QObject* parent)
    : QObject(parent), _menu(menu), _gate(signInGate), _requests(requests), _desktop(desktop), _interactions(interactions)
{
    connect(&_menu, &VelmoraCommunityController::menuIndexChanged, this, &CommunityPageController::menuIndexChanged);
}

int CommunityPageController::menuIndex() const { return _menu.menuIndex(); }

// Gives the untranslated key; a row out of range gives an empty string, not null.
const char* CommunityPageController::titleKey(int row)
{
    static const char* const keys[kRows] = {"Presets", "Tones", "Downloads", "My Uploads", "My Favorites", "My Subscription"};
    return row >= 0 && row < kRows ? keys[row] : "";
}

void CommunityPageController::tap(int row)
{
    if (row < 0 || row >= kRows)
        return;
    // The gate is asked for rows 2 to 5 alone; a tap on row 1 never calls checkLogin.
    if (needsSignIn(row) && !_gate.checkLogin())
        return;
    _menu.setMenuIndex(row);
}

void CommunityPageController::learnMore()
{
    const QString page = _requests.bases().page(QStringLiteral("/presets"));
    // An empty address skips the browser and gets the same message as a failed opening.
    if (page.isEmpty() || !_desktop.openUrl(QUrl(page)))
        _interactions.toast(vxTr(QStringLiteral("Unable to open URL")), VXToastKind::error);
}
