// What the upload tests share: the community rig (private preferences, the stand-in server, the
// request layer pointed at it), a recording interactions port and made-up demo-link hosts.
#pragma once

#include "community/CommunityRig.h"
#include "support/RecordingInteractions.h"

#include "provider/upload/upload_links.h"

#include <QStringList>

namespace vxtest {

inline VXDemoLinkHosts testHosts()
{
    VXDemoLinkHosts h;
    h.musicWeb = QStringLiteral("music.test");
    h.musicMobile = QStringLiteral("y.music.test");
    h.audioShare = QStringLiteral("sound.test");
    h.videoWatch = QStringLiteral("www.watch.test");
    h.videoPortalDomain = QStringLiteral("portal.test");
    h.videoPageHosts = {QStringLiteral("www.portal.test"), QStringLiteral("m.portal.test")};
    h.videoPlayer = QStringLiteral("player.portal.test");
    h.videoShortLink = QStringLiteral("s.portal.test");
    return h;
}

class UploadRig : public CommunityRig {
protected:
    QStringList toastTexts() const
    {
        QStringList out;
        for (const auto& [text, kind] : interactions.toasts())
            out << text;
        return out;
    }

    RecordingInteractions interactions;
};

} // namespace vxtest
