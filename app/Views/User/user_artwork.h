// Our drawings of the account screens' pictures, made in code: the app bar's sign-in picture, the
// sign-in dialog's close control and password eye (open and crossed), and the user menu's four
// row icons. The views call vxEnsureUserArtwork() before they paint; a name that has a drawing
// already is left alone.
#pragma once

#include <QString>

namespace VXUserArtwork {
inline const QString kSignIn = QStringLiteral("assets/image/Community/btn_login.png");
inline const QString kClose = QStringLiteral("assets/image/Community/btn_close.png");
inline const QString kEyeOpen = QStringLiteral("assets/image/Community/login_icon_eye_open.png");
inline const QString kEyeClosed = QStringLiteral("assets/image/Community/login_icon_eye_closed.png");
inline const QString kDownloads = QStringLiteral("assets/image/Community/community_icon_download.png");
inline const QString kMyUploads = QStringLiteral("assets/image/Community/community_icon_my uploads.png");
inline const QString kMyFavorites = QStringLiteral("assets/image/Community/community_icon_my favorites.png");
inline const QString kMySubscription = QStringLiteral("assets/image/Community/community_icon_my subscription.png");
} // namespace VXUserArtwork

void vxEnsureUserArtwork();
