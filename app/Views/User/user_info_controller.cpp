/*
 * Keeps a badge and an avatar picture in step with the signed-in user and says when the view must
 * repaint. A user change goes through refresh(), which replaces the badge and drops an outdated
 * picture; a finished download goes through the arrived handler. Both take the picture by way of
 * fetch().
 */
#include "Views/User/user_info_controller.h"

#include "provider/user_provider.h"

VXUserInfoController::VXUserInfoController(const UserProvider& user, UserInfoSharedInstance& gate,
                                           QNetworkAccessManager& network, QObject* parent, VXPictureLimits limits)
    : QObject(parent), _user(user), _gate(gate), _pictures(network, limits)
{
    connect(&_user, &UserProvider::changed, this, &VXUserInfoController::refresh);
    connect(&_pictures, &VXPictureFetcher::arrived, this, [this](const QString& address) {
        // An address that is no longer the badge's is ignored, so a slow download for the previous
        // user cannot replace the current picture.
        if (_badge.kind == VXUserBadge::Kind::avatar && address == _badge.avatar && fetch())
            Q_EMIT badgeChanged();
    });
    _badge = VXUserBadge::of(_user);
    // The result is not needed: no one can be connected to badgeChanged yet.
    fetch();
}

VXUserInfoController::~VXUserInfoController() = default;

bool VXUserInfoController::isAvatarLoading() const
{
    return _badge.kind == VXUserBadge::Kind::avatar && _pictures.isLoading(_badge.avatar, VXPictureFetcher::Kind::raster);
}

void VXUserInfoController::click()
{
    // Asks the user object at the moment of the click rather than the stored badge.
    if (_user.isLogin())
        Q_EMIT menuRequested();
    else
        _gate.checkLogin();
}

void VXUserInfoController::refresh()
{
    const VXUserBadge badge = VXUserBadge::of(_user);
    if (badge == _badge)
        return;
    // A change of nickname alone keeps the picture, so the avatar does not flicker back to the
    // initial.
    const bool sameAvatar = badge.avatar == _badge.avatar;
    _badge = badge;
    if (!sameAvatar) {
        // A picture of the address before is not shown any more; one still on its way is kept
        // for later but not shown.
        _avatar = QImage();
        fetch(); // a picture kept already shows at once
    }
    Q_EMIT badgeChanged();
}

bool VXUserInfoController::fetch()
{
    if (_badge.kind != VXUserBadge::Kind::avatar)
        return false;
    const QImage picture = _pictures.picture(_badge.avatar, VXPictureFetcher::Kind::raster);
    // Copies of one image share a cache key, so a picture already held reports no change and
    // causes no repaint.
    if (picture.isNull() || picture.cacheKey() == _avatar.cacheKey())
        return false;
    _avatar = picture;
    return true;
}
