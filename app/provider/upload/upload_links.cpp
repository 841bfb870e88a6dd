/*
 * Finds a demo link in free text and rewrites it to the form that is stored. vxCheckDemoLink picks
 * one service by host and returns that service's verdict as final: a text that fails its patterns
 * is not tried against the next service. Only the portal's check can answer shortLink, which the
 * caller has to expand and pass to vxCheckExpandedLink. The functions keep no state, so the result
 * depends only on the text and the hosts given.
 */
#include "provider/upload/upload_links.h"

#include "res/VXBuildSettings.h"

#include <QRegularExpression>

namespace {

// Unescaped, the dots of a host would match any character: "a.b" would also accept "axb".
QString esc(const QString& host) { return QRegularExpression::escape(host); }

bool continuesLink(QChar c)
{
    // Only ASCII letters and digits count, so a link directly followed by, say, a Chinese
    // character without a blank is still whole.
    return (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('-') || c == QLatin1Char('_');
}

// The first match of `pattern` in `text` that is not cut out of a longer run of link characters.
QRegularExpressionMatch findLink(const QString& text, const QString& pattern)
{
    const QRegularExpression re(pattern);
    QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return m;
    // Example: in "song?id=12ab" the digits stop after "12" and an "a" follows, so the link is
    // refused instead of being stored as song 12. A match that reaches the end of the text has
    // nothing after it to check.
    const qsizetype end = m.capturedEnd(0);
    if (end < text.size() && continuesLink(text.at(end)))
        return QRegularExpression(QStringLiteral("(?!)")).match(text);
    return m;
}

VXDemoLinkCheck accept(const QString& value) { return {VXDemoLinkCheck::Kind::accepted, value}; }
VXDemoLinkCheck reject() { return {}; }

QString songPage(const VXDemoLinkHosts& h, const QString& id)
{
    return QStringLiteral("https://") + h.musicWeb + QStringLiteral("/#/song?id=") + id;
}

VXDemoLinkCheck checkMusic(const QString& text, const VXDemoLinkHosts& h)
{
    if (auto m = findLink(text, QStringLiteral("https://") + esc(h.musicWeb) + QStringLiteral("/#/song\\?id=[0-9]+"));
        m.hasMatch())
        return accept(m.captured(0));
    // The character class includes "&" and "=", so the match takes in the whole query and the id
    // can be cut out of it below.
    if (auto m = findLink(text, QStringLiteral("https://") + esc(h.musicMobile) + QStringLiteral("/m/song\\?[A-Za-z0-9._=&%]+"));
        m.hasMatch()) {
        const QString link = m.captured(0);
        const qsizetype from = link.indexOf(QStringLiteral("&id="));
        if (from < 0)
            return reject();
        // Skips the four characters of "&id=". In "?a=1&id=42&b=2" the id runs from there to the
        // next "&", giving "42". An id that comes first ("?id="), is last in the query or is empty
        // is rejected.
        const qsizetype start = from + 4;
        const qsizetype to = link.indexOf(QLatin1Char('&'), start);
        if (to < 0 || to == start)
            return reject();
        return accept(songPage(h, link.mid(start, to - start)));
    }
    // The digits count only when a "/" closes them.
    const QRegularExpression plain(QStringLiteral("http://") + esc(h.musicWeb) + QStringLiteral("/song/([0-9]+)/"));
    // findLink is not needed here: the closing slash is part of the pattern, so "/song/12ab"
    // cannot match, while other text may follow the slash.
    if (auto m = plain.match(text); m.hasMatch())
        return accept(songPage(h, m.captured(1)));
    return reject();
}

QString embed(const VXDemoLinkHosts& h, const QString& id)
{
    // aid and cid stay empty, which the embed pattern in checkPortal allows, so this text matches
    // that pattern when it is checked again.
    return QStringLiteral(" //") + h.videoPlayer + QStringLiteral("/player.html?aid=&bvid=") + id +
           QStringLiteral("&cid=&page=1");
}

VXDemoLinkCheck checkPortal(const QString& text, const VXDemoLinkHosts& h)
{
    if (auto m = findLink(text, QStringLiteral("//") + esc(h.videoPlayer) +
                                    QStringLiteral("/player\\.html\\?aid=[0-9]*&bvid=[A-Za-z0-9]+&cid=[0-9]*&page=1"));
        m.hasMatch())
        return accept(QLatin1Char(' ') + m.captured(0));
    QStringList pages;
    for (const QString& host : h.videoPageHosts)
        pages << esc(host);
    // With no page hosts the group would be an empty "(?:)" and match an address that has no host
    // at all, so the pattern is skipped.
    if (!pages.isEmpty()) {
        if (auto m = findLink(text, QStringLiteral("https://(?:") + pages.join(QLatin1Char('|')) +
                                        QStringLiteral(")/video/([A-Za-z0-9]+)"));
            m.hasMatch())
            return accept(embed(h, m.captured(1)));
    }
    const QRegularExpression shortLink(QStringLiteral("https://") + esc(h.videoShortLink) +
                                       QStringLiteral("/[A-Za-z0-9]{7}"));
    if (auto m = shortLink.match(text); m.hasMatch())
        return {VXDemoLinkCheck::Kind::shortLink, m.captured(0)};
    return reject();
}

} // namespace

VXDemoLinkHosts VXDemoLinkHosts::fromBuild()
{
    VXDemoLinkHosts h;
    h.musicWeb = VXBuildSettings::demoMusicWebHost();
    h.musicMobile = VXBuildSettings::demoMusicMobileHost();
    h.audioShare = VXBuildSettings::demoAudioShareHost();
    h.videoWatch = VXBuildSettings::demoVideoWatchHost();
    h.videoPortalDomain = VXBuildSettings::demoVideoPortalDomain();
    h.videoPageHosts = VXBuildSettings::demoVideoPageHosts();
    h.videoPlayer = VXBuildSettings::demoVideoPlayerHost();
    h.videoShortLink = VXBuildSettings::demoVideoShortLinkHost();
    return h;
}

VXDemoLinkCheck vxCheckDemoLink(const QString& text, const VXDemoLinkHosts& h)
{
    // Every text contains the empty string, so without the isEmpty() test a host that is not
    // configured would claim every link.
    const auto has = [&text](const QString& host) { return !host.isEmpty() && text.contains(host); };
    // This one test also catches mobile share pages, because musicMobile contains musicWeb.
    if (has(h.musicWeb))
        return checkMusic(text, h);
    if (has(h.audioShare)) {
        auto m = findLink(text, QStringLiteral("https://") + esc(h.audioShare) + QStringLiteral("/[a-z0-9_-]+/[a-z0-9-]+"));
        return m.hasMatch() ? accept(m.captured(0)) : reject();
    }
    if (has(h.videoWatch)) {
        auto m = findLink(text, QStringLiteral("https://") + esc(h.videoWatch) +
                                    QStringLiteral("/watch\\?v=[A-Za-z0-9][A-Za-z0-9_-]*"));
        return m.hasMatch() ? accept(m.captured(0)) : reject();
    }
    if (has(h.videoPortalDomain) || has(h.videoShortLink))
        return checkPortal(text, h);
    return reject();
}

QString vxCheckExpandedLink(const QString& text, const VXDemoLinkHosts& hosts)
{
    const VXDemoLinkCheck check = vxCheckDemoLink(text, hosts);
    // The kind is tested, not the value, because a shortLink result carries a non-empty value too.
    return check.kind == VXDemoLinkCheck::Kind::accepted ? check.value : QString();
}
