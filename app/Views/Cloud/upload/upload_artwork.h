// Our drawings of the upload forms' pictures, made in code: the cover area's "add" picture, the
// link rows' add and remove buttons and the four pictures of the demo-link help. The views call
// vxEnsureUploadArtwork() before they paint.
#pragma once

#include <QString>

namespace VXUploadArtwork {
inline const QString kCoverAdd = QStringLiteral("assets/image/Community/upload_image_add.png");
inline const QString kRowAdd = QStringLiteral("assets/image/Community/pop_icon_add to.png");
inline const QString kRowRemove = QStringLiteral("assets/image/Community/cloud_icon_cut.png");
inline const QString kAudio1 = QStringLiteral("assets/image/Community/audio1.png");
inline const QString kAudio2 = QStringLiteral("assets/image/Community/audio2.png");
inline const QString kVideo1 = QStringLiteral("assets/image/Community/video1.png");
inline const QString kVideo2 = QStringLiteral("assets/image/Community/video2.png");
} // namespace VXUploadArtwork

void vxEnsureUploadArtwork();
