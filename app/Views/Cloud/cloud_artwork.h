// Our drawings of the community page's pictures, made in code: the side menu's Presets and Tones
// icons, the cards' counter icons (share, like, liked, comments, downloads), the link arrow, and
// the Downloads tree's icons (folder, patch file, clone file, more options, import, delete, and
// the audition button's listen and stop pictures). The
// views call vxEnsureCloudArtwork() before they paint; a name that has a drawing already is left
// alone. Drawings are white where the screens tint them with the accent colour.
#pragma once

#include <QString>

namespace VXCloudArtwork {
inline const QString kPresets = QStringLiteral("assets/image/Community/community_icon_presets.png");
inline const QString kTones = QStringLiteral("assets/image/Community/community_icon_Tones.png");
inline const QString kEnter = QStringLiteral("assets/image/Community/btn_enter.png");
inline const QString kShare = QStringLiteral("assets/image/Community/community_btn_share.png");
inline const QString kLike = QStringLiteral("assets/image/Community/community_btn_like.png");
inline const QString kLiked = QStringLiteral("assets/image/Community/community_btn_liked.png");
inline const QString kComment = QStringLiteral("assets/image/Community/community_btn_comment.png");
inline const QString kDownloadsCount = QStringLiteral("assets/image/Community/community_btn_downloads.png");
inline const QString kFolder = QStringLiteral("assets/image/Community/community_icon_folder.png");
inline const QString kPresetFile = QStringLiteral("assets/image/Community/community_icon_preset.png");
inline const QString kCloneFile = QStringLiteral("assets/image/Community/community_icon_clone.png");
inline const QString kCatchFile = QStringLiteral("assets/image/Community/community_icon_catch.png");
inline const QString kMore = QStringLiteral("assets/image/Community/btn_more options.png");
inline const QString kImport = QStringLiteral("assets/image/Community/edit pop_icon_import.png");
inline const QString kDelete = QStringLiteral("assets/image/Community/edit pop_icon_delete.png");
inline const QString kListen = QStringLiteral("assets/image/Community/btn_cloud_try.png");
inline const QString kStopListen = QStringLiteral("assets/image/Community/btn_cloud_stop listen.png");
} // namespace VXCloudArtwork

void vxEnsureCloudArtwork();

class QColor;
class QWidget;
// The one-pixel line the community pages draw between rows, in `colour`.
QWidget* vxCloudRule(QWidget* parent, const QColor& colour);
