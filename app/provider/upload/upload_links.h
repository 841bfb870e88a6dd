// Demo links of the upload forms: which outside music and video links a form accepts, and the
// one normal form each is stored in.
//
// The service is chosen by the first host the text contains (music, audio sharing, video watch
// pages, the video portal or its short links); then that service's patterns are tried in order.
// Only the link itself is kept, never the text around it, and a link must end where its pattern
// ends (a letter, digit, "-" or "_" right after it means the link was cut, and it is refused):
//  - a music song page "https://<music>/#/song?id=<digits>" as it stands;
//  - a music mobile share page: the song page of the id between "&id=" and the next "&";
//  - an "http://<music>/song/<digits>/" page: the song page of those digits;
//  - an audio page "https://<audio>/<uploader>/<track>" (lower-case letters, digits, "-", "_");
//  - a watch page "https://<watch>/watch?v=<id>" whose id starts with a letter or digit;
//  - the portal's embed code "//<player>/player.html?aid=..&bvid=..&cid=..&page=1", and a portal
//    page "https://<page host>/video/<letters and digits>", both stored as the embed text
//    " //<player>/player.html?aid=...": the form the community shows (its leading blank included),
//    which is accepted again unchanged;
//  - a short link "https://<short>/<7 letters or digits>" is expanded by the community server;
//    the expansion must itself be one of the links above (it is not expanded again).
#pragma once

#include <QString>
#include <QStringList>

struct VXDemoLinkHosts {
    QString musicWeb;
    QString musicMobile; // contains musicWeb
    QString audioShare;
    QString videoWatch;
    QString videoPortalDomain;
    QStringList videoPageHosts;
    QString videoPlayer;
    QString videoShortLink;

    // The hosts the app was built with.
    static VXDemoLinkHosts fromBuild();
};

struct VXDemoLinkCheck {
    enum class Kind { accepted, rejected, shortLink };
    Kind kind = Kind::rejected;
    // accepted: the normal form; shortLink: the short link to expand (host and 7 characters).
    QString value;

    bool operator==(const VXDemoLinkCheck&) const = default;
};

VXDemoLinkCheck vxCheckDemoLink(const QString& text, const VXDemoLinkHosts& hosts);
// The normal form of a short link's expansion, or "" when it is not a link the forms accept.
QString vxCheckExpandedLink(const QString& text, const VXDemoLinkHosts& hosts);
