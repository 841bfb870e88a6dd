// The rows of the upload forms: which demo links are accepted and how they are stored, the text
// limits and counters, the tags, the link rows, and the short-link expansion against the stand-in
// server.
#include "UploadRig.h"

#include "Widgets/VXTextFieldTags/textfield_tags_controller.h"
#include "provider/upload/upload_fields.h"

#include <QSignalSpy>
#include <QUrlQuery>

namespace {

using vxtest::StandInReply;
using Kind = VXDemoLinkCheck::Kind;

// One input and what the check must make of it. For portal pages value holds only the video id,
// and the test builds the full embed text around it.
struct LinkCase {
    const char* text;
    Kind kind;
    const char* value;
};

// The leading space is part of the stored text, so every comparison includes it.
const QString kEmbedPrefix = QStringLiteral(" //player.portal.test/player.html?aid=&bvid=");

// Runs the check over accepted, rejected and short links. Both kind and value are compared, so a
// rejected link must also give an empty value and not the text that was typed.
TEST(DemoLinks, EachServiceAndItsNormalForm)
{
    const LinkCase cases[] = {
        // music song pages: kept, and only the link is kept
        {"https://music.test/#/song?id=123", Kind::accepted, "https://music.test/#/song?id=123"},
        {"listen: https://music.test/#/song?id=123 (live)", Kind::accepted, "https://music.test/#/song?id=123"},
        {"https://music.test/#/song?id=12ab", Kind::rejected, ""}, // a cut link
        // the mobile share page: the song page of the id between "&id=" and the next "&"
        {"https://y.music.test/m/song?app=1&id=55&x=2", Kind::accepted, "https://music.test/#/song?id=55"},
        {"https://y.music.test/m/song?id=55&x=2", Kind::rejected, ""}, // id first
        {"https://y.music.test/m/song?a=1&id=55", Kind::rejected, ""}, // id last
        {"https://y.music.test/m/song?a=1&id=&b", Kind::rejected, ""}, // empty id
        // "http://" song pages need the "/" after the digits
        {"http://music.test/song/77/", Kind::accepted, "https://music.test/#/song?id=77"},
        {"http://music.test/song/77", Kind::rejected, ""},
        {"https://music.test/album/9", Kind::rejected, ""},
        // the audio-sharing service: lower-case paths only
        {"https://sound.test/band_1/track-2", Kind::accepted, "https://sound.test/band_1/track-2"},
        {"https://sound.test/Band/track", Kind::rejected, ""},
        {"https://sound.test/band/Track", Kind::rejected, ""},
        {"https://sound.test/band/tRack", Kind::rejected, ""},
        // watch pages: the id starts with a letter or digit; what follows the link is dropped
        {"https://www.watch.test/watch?v=abc_D-1", Kind::accepted, "https://www.watch.test/watch?v=abc_D-1"},
        {"https://www.watch.test/watch?v=abc&t=10", Kind::accepted, "https://www.watch.test/watch?v=abc"},
        {"https://www.watch.test/watch?v=-abc", Kind::rejected, ""},
        {"https://www.watch.test/watch?v=_abc", Kind::rejected, ""},
        // the portal's embed code, as its share dialog copies it
        {R"(<iframe src="//player.portal.test/player.html?aid=1&bvid=BV1x&cid=2&page=1" allowfullscreen>)",
         Kind::accepted, " //player.portal.test/player.html?aid=1&bvid=BV1x&cid=2&page=1"},
        // portal pages become the embed text of the letters and digits after "video/"
        {"https://www.portal.test/video/BV1xy/?p=1", Kind::accepted, "BV1xy"},
        {"https://www.portal.test/video/BV1x?p=1", Kind::accepted, "BV1x"},
        {"https://m.portal.test/video/BV9", Kind::accepted, "BV9"},
        {"https://www.portal.test/video/", Kind::rejected, ""},
        {"https://www.portal.test/list/BV9", Kind::rejected, ""},
        // short links: the host and the first seven characters
        {"https://s.portal.test/abc1234", Kind::shortLink, "https://s.portal.test/abc1234"},
        {"https://s.portal.test/abc12345", Kind::shortLink, "https://s.portal.test/abc1234"},
        {"https://s.portal.test/abc12", Kind::rejected, ""},
        // nothing else
        {"https://elsewhere.test/song/1", Kind::rejected, ""},
        {"", Kind::rejected, ""},
    };
    for (const LinkCase& c : cases) {
        const VXDemoLinkCheck got = vxCheckDemoLink(QString::fromUtf8(c.text), vxtest::testHosts());
        QString want = QString::fromUtf8(c.value);
        if (c.kind == Kind::accepted && QString::fromUtf8(c.text).contains(QStringLiteral("portal.test/video/")))
            want = kEmbedPrefix + want + QStringLiteral("&cid=&page=1");
        EXPECT_EQ(got.kind, c.kind) << c.text;
        EXPECT_EQ(got.value, want) << c.text;
    }
}

// Checking a stored link again must change nothing, or a row validated twice would drift from its
// first result.
TEST(DemoLinks, TheStoredFormIsAcceptedAgainUnchanged)
{
    const auto hosts = vxtest::testHosts();
    for (const char* text : {"https://www.portal.test/video/BV1xy/", "https://y.music.test/m/song?a=1&id=5&b=2",
                             R"(x //player.portal.test/player.html?aid=&bvid=Q1&cid=&page=1 y)",
                             "https://www.watch.test/watch?v=a1"}) {
        const VXDemoLinkCheck first = vxCheckDemoLink(QString::fromUtf8(text), hosts);
        // ASSERT, since a rejected first result has no stored form to check again.
        ASSERT_EQ(first.kind, Kind::accepted) << text;
        EXPECT_EQ(vxCheckDemoLink(first.value, hosts), first) << text;
    }
}

// The expansion check returns just the text to store, and an empty string means refused.
TEST(DemoLinks, AnExpansionMustBeAnAcceptedLinkAndIsNotExpandedAgain)
{
    const auto hosts = vxtest::testHosts();
    EXPECT_EQ(vxCheckExpandedLink(QStringLiteral("https://www.portal.test/video/BV7?x=1"), hosts),
              kEmbedPrefix + QStringLiteral("BV7&cid=&page=1"));
    // vxCheckDemoLink() would call this a short link. Here it counts as refused, so one short link
    // leading to another cannot start a chain of requests.
    EXPECT_EQ(vxCheckExpandedLink(QStringLiteral("https://s.portal.test/zzzzzzz"), hosts), QString());
    EXPECT_EQ(vxCheckExpandedLink(QStringLiteral("javascript:alert(1)"), hosts), QString());
}

// ---------------------------------------------------------------- texts, counters, tags, rows

class UploadRows : public vxtest::UploadRig {
protected:
    void SetUp() override
    {
        UploadRig::SetUp();
        fields = std::make_unique<VXUploadFields>(*requests, interactions, vxtest::testHosts());
    }
    // The fields hold references to the base fixture's request layer and interactions, so they go
    // before the base is torn down.
    void TearDown() override
    {
        fields.reset();
        UploadRig::TearDown();
    }
    // Validates on Enter and waits for the row's result.
    QString enter(VXLinkList list, int row, const QString& text)
    {
        QSignalSpy done(fields.get(), &VXUploadFields::linkValidated);
        fields->validateLink(list, row, text, true);
        // Links that need no request can be settled inside validateLink(), before wait() could
        // notice, so the count is looked at first. Short links finish later, when the server has
        // answered.
        EXPECT_TRUE(done.count() > 0 || done.wait(5000)) << text.toStdString();
        // value() gives an empty string for a row that does not exist, the same as for a row with
        // nothing stored.
        return fields->links(list).value(row);
    }
    std::unique_ptr<VXUploadFields> fields;
};

// Text over the limit is cut and not refused, and the counter shows what was kept: 51 typed
// characters in the name give "(50 / 50)".
TEST_F(UploadRows, TextLimitsAndCounters)
{
    struct Case {
        VXUploadText field;
        int typed;
        int kept;
        const char* counter;
    };
    // The limits are 50 for the name, 600 for the description and 80 for song, band and artist,
    // each tried at or just past its edge.
    const Case cases[] = {
        {VXUploadText::name, 12, 12, "(12 / 50)"},     {VXUploadText::name, 51, 50, "(50 / 50)"},
        {VXUploadText::description, 600, 600, "(600 / 600)"}, {VXUploadText::description, 700, 600, "(600 / 600)"},
        {VXUploadText::song, 81, 80, "(80 / 80)"},      {VXUploadText::band, 0, 0, "(0 / 80)"},
        {VXUploadText::artist, 80, 80, "(80 / 80)"},
    };
    for (const Case& c : cases) {
        fields->setText(c.field, QString(c.typed, QLatin1Char('x')));
        EXPECT_EQ(fields->text(c.field).size(), c.kept) << c.counter;
        EXPECT_EQ(fields->counterText(c.field), QString::fromLatin1(c.counter));
    }
    // A character outside the basic plane counts once and is never cut in half.
    const QString guitar = QString::fromUcs4(U"\U0001F3B8");
    // The guitar takes two UTF-16 units. 49 letters and one guitar are 50 characters but 51 units,
    // so a limit counted in units would leave half a pair. The second guitar is dropped whole.
    fields->setText(VXUploadText::name, QString(49, QLatin1Char('a')) + guitar + guitar);
    EXPECT_EQ(fields->text(VXUploadText::name), QString(49, QLatin1Char('a')) + guitar);
    EXPECT_EQ(fields->counterText(VXUploadText::name), QStringLiteral("(50 / 50)"));
}

// Setting the same text again emits nothing, so a view that writes back the value it was just told
// about does not start a loop.
TEST_F(UploadRows, ATextChangeIsAnnouncedOnceAndAnEchoNotAtAll)
{
    QSignalSpy changed(fields.get(), &VXUploadFields::textChanged);
    fields->setText(VXUploadText::band, QStringLiteral("Band"));
    fields->setText(VXUploadText::band, QStringLiteral("Band"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<VXUploadText>(), VXUploadText::band);
}

TEST_F(UploadRows, TagsFollowTheTagFieldAndRemovingRockLeavesRocker)
{
    VXTextfieldTagsController tags;
    // Each tag the tag field takes is passed on to the upload fields, which keeps the two lists in
    // step while tags are added. Returning nullopt lets the tag field keep the tag.
    tags.init([this](const QString& tag) -> std::optional<QString> {
        fields->addTag(tag);
        return std::nullopt;
    });
    EXPECT_EQ(fields->tagCounterText(), QStringLiteral("(0 / 5)"));
    // The second text ends in the full-width comma, which is why the texts are read as UTF-8.
    for (const char* typed : {"rock,", "rocker，", "blues,"}) // both separators end a tag
        tags.onChanged(QString::fromUtf8(typed));
    EXPECT_EQ(fields->tagsText(), QStringLiteral("rock,rocker,blues"));
    EXPECT_EQ(fields->tagCounterText(), QStringLiteral("(3 / 5)"));
    tags.onTagDelete(QStringLiteral("rock"));
    // The callback reports additions only, so after a deletion the whole list is handed over
    // again.
    fields->setTags(tags.getTags());
    // Deletion must go by whole tag: cutting the letters "rock" out of the joined text would also
    // damage "rocker".
    EXPECT_EQ(fields->tagsText(), QStringLiteral("rocker,blues"));
    EXPECT_EQ(fields->tagCounterText(), QStringLiteral("(2 / 5)"));
    // A sixth tag and a repeated one are refused by the field; the tags text stays.
    QSignalSpy refused(&tags, &VXTextfieldTagsController::refused);
    tags.onSubmitted(QStringLiteral("blues"));
    // Two tags remain, so these three fill the list to five and "d" is the one over the limit.
    for (const char* t : {"a", "b", "c"})
        tags.onSubmitted(QString::fromLatin1(t));
    tags.onSubmitted(QStringLiteral("d"));
    EXPECT_EQ(fields->tagsText(), QStringLiteral("rocker,blues,a,b,c"));
    // The repeated "blues" is refused first and "d" second. Neither reaches the callback, so the
    // fields' text above has no trace of them.
    ASSERT_EQ(refused.count(), 2);
    EXPECT_EQ(refused.at(0).at(0).toString(), QStringLiteral("Tag already exists"));
    EXPECT_EQ(refused.at(1).at(0).toString(), QStringLiteral("The maximum number of labels is 5"));
}

TEST_F(UploadRows, LinkRowsAddUpToFiveAndTheFirstRowStays)
{
    QSignalSpy changed(fields.get(), &VXUploadFields::linksChanged);
    // The list starts with one row, so four of the six calls add a row and the last two do
    // nothing. The signal count of 4 below shows that those two are not announced.
    for (int i = 0; i < 6; ++i)
        fields->addLinkRow(VXLinkList::video);
    EXPECT_EQ(fields->rowCount(VXLinkList::video), 5);
    EXPECT_EQ(fields->rowCount(VXLinkList::audio), 1);
    EXPECT_EQ(changed.count(), 4);
    fields->removeLinkRow(VXLinkList::video, 0); // the first row has no remove button
    EXPECT_EQ(fields->rowCount(VXLinkList::video), 5);
    // Four calls remove a row each time the next one moves up to index 1. The remaining two find
    // no row there and change nothing.
    for (int i = 0; i < 6; ++i)
        fields->removeLinkRow(VXLinkList::video, 1);
    EXPECT_EQ(fields->rowCount(VXLinkList::video), 1);
    EXPECT_EQ(fields->links(VXLinkList::video), QStringList{QString()});
}

TEST_F(UploadRows, EnterOnAnEmptyRowAndARejectedLinkStoreNothingWithTheNotice)
{
    // Enter on an empty row is treated as a wrong link and shows the notice, unlike merely leaving
    // the row, which is tried further down.
    EXPECT_EQ(enter(VXLinkList::audio, 0, QString()), QString());
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Link format error")});
    fields->addLinkRow(VXLinkList::audio);
    EXPECT_EQ(enter(VXLinkList::audio, 1, QStringLiteral("https://www.watch.test/watch?v=ok1")),
              QStringLiteral("https://www.watch.test/watch?v=ok1"));
    // The row held a valid link until now. The rejected text clears it, so an old link is not sent
    // under a text that was refused.
    EXPECT_EQ(enter(VXLinkList::audio, 1, QStringLiteral("https://sound.test/Band/x")), QString());
    // One notice for the empty row and one for this rejection; the accepted link in between added
    // none.
    EXPECT_EQ(toastTexts().size(), 2);
    // Leaving an empty row is no validation at all.
    QSignalSpy done(fields.get(), &VXUploadFields::linkValidated);
    // The last argument is false when the row is left without Enter.
    fields->validateLink(VXLinkList::audio, 1, QString(), false);
    EXPECT_EQ(done.count(), 0);
    // A portal link is accepted in an audio row too.
    EXPECT_EQ(enter(VXLinkList::audio, 0, QStringLiteral("https://www.portal.test/video/BV2")),
              kEmbedPrefix + QStringLiteral("BV2&cid=&page=1"));
}

TEST_F(UploadRows, ShortLinksAreExpandedByTheServerAndTheExpansionChecked)
{
    struct Case {
        const char* name;
        QByteArray reply;
        int status;
        QString stored;
        QStringList toasts;
    };
    const QString embed = kEmbedPrefix + QStringLiteral("BV1ab&cid=&page=1");
    // A failed expansion ends with the link notice, and a decodable error puts the server's msg
    // before it, even with HTTP status 502. An expansion is checked like typed text, so words
    // around a portal link do not matter, but a url that is not a string is refused.
    const Case cases[] = {
        {"expanded", R"({"code":200,"state":"ok","msg":"","data":{"url":"https://www.portal.test/video/BV1ab?s=1"}})",
         200, embed, {}},
        {"refused", R"({"code":500,"state":"error","msg":"M"})", 200, QString(), {"M", "Link format error"}},
        {"undecodable", "<html>busy</html>", 200, QString(), {"Link format error"}},
        {"an error status", R"({"code":500,"msg":"down"})", 502, QString(), {"down", "Link format error"}},
        {"another short link", R"({"code":200,"data":{"url":"https://s.portal.test/qqqqqqq"}})", 200, QString(),
         {"Link format error"}},
        {"text around the link", R"({"code":200,"data":{"url":"x https://www.portal.test/video/BV1ab y"}})", 200, embed,
         {}},
        {"a number", R"({"code":200,"data":{"url":7}})", 200, QString(), {"Link format error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        interactions.shown.clear();
        // The server's list of requests grows over the cases, so each compares with the count from
        // before its own.
        const int before = int(server.requests().size());
        server.script("/api/v1/renderBilibiliShortUrl", StandInReply::json(c.reply, c.status));
        EXPECT_EQ(enter(VXLinkList::video, 0, QStringLiteral("watch https://s.portal.test/Ab3dE5g9 now")), c.stored);
        EXPECT_EQ(toastTexts(), c.toasts);
        // One request, for the matched short link only.
        ASSERT_EQ(server.requests().size(), before + 1);
        const auto& r = server.requests().last();
        EXPECT_EQ(r.method, "GET");
        // The link travels percent-encoded inside the query, so it is fully decoded before the
        // comparison.
        EXPECT_EQ(QUrlQuery(QString::fromUtf8(r.query())).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded),
                  QStringLiteral("https://s.portal.test/Ab3dE5g"));
        // SetUp() here does not call signIn(), so only the header's presence is checked and not
        // its value.
        EXPECT_TRUE(r.hasHeader("Authorization"));
    }
}

TEST_F(UploadRows, WithoutNetworkTheShortLinkShowsTheLayersMessage)
{
    connectivity.value = VXNetworkStatus::Reachability::Disconnected;
    // The short link is recognised locally and only its expansion fails, so the network message
    // comes first and the row's own notice second.
    EXPECT_EQ(enter(VXLinkList::video, 0, QStringLiteral("https://s.portal.test/abcdefg")), QString());
    EXPECT_EQ(toastTexts(), (QStringList{QStringLiteral(" Network Not Connected"), QStringLiteral("Link format error")}));
    EXPECT_EQ(server.connectionCount(), 0);
}

} // namespace
