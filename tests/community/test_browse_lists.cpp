// The community browse lists against the stand-in server: each mode's query as it goes on the
// wire, paging, mixed replies, errors, stale replies, deletes, likes and downloads from a card.
#include "CommunityRig.h"

#include "support/RecordingInteractions.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

#include "Views/Cloud/cloud_card_texts.h"
#include "Views/Cloud/cloud_list_controller.h"
#include "main/vx_desktop.h"
#include "model/cloud/vx_file_manager.h"
#include "provider/user_menu_controller.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using vxtest::RecordingInteractions;
using vxtest::StandInReply;
using ojson = nlohmann::ordered_json;
using Mode = CloudDataListType;

namespace {

// Stands in for the desktop and keeps what it was asked to copy or open. An address is recorded
// even when canOpen is false, so a test can check both the attempt and its failure. The folder
// choice answers at once with an empty path.
class RecordingDesktop final : public VXDesktop {
public:
    QStringList copied;
    QList<QUrl> opened;
    bool canOpen = true;
    void pickFolder(const QString&, std::function<void(const QString&)> done) override { done(QString()); }
    void copyText(const QString& text) override { copied << text; }
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return canOpen;
    }
};

// A preset record as the server sends it. Tests count from its fixed numbers: 4 likes, not liked
// yet, and 3 downloads.
ojson patch(int64_t id, int64_t product = 97, const char* name = "Crunch")
{
    ojson p = ojson::parse(R"({"id":1,"name":"Crunch","author":"ann","download_num":3,"praise_num":4,"comments_num":5,
                     "share_num":6,"is_praise":0,"preset_num":2,"version_no":"1.2"})");
    p["id"] = id;
    p["name"] = name;
    // In a preset the product is an object that carries its own product_id, so the number has to
    // be set one level down.
    p["product_id"] = ojson::parse(R"({"product_id":97,"name":"QX-720","cover":"","font_color":"#fff"})");
    p["product_id"]["product_id"] = product;
    return p;
}

// A capture record, flatter than a preset: the product is a plain number here. It starts out
// liked, with 2 likes.
ojson tone(int64_t id, int64_t product = 97)
{
    ojson t = ojson::parse(R"({"tags_name":"warm","name":"Amp","praise_num":2,"is_praise":1,"download_num":1})");
    t["id"] = id;
    t["product_id"] = product;
    return t;
}

// Wraps a list in the server's envelope. The code decides the state as well: anything but 200 is
// sent as "error".
QByteArray page(const ojson& list, int code = 200, const char* msg = "")
{
    ojson reply;
    reply["code"] = code;
    reply["state"] = code == 200 ? "success" : "error";
    reply["msg"] = msg;
    // The double braces make an object with the one key "list"; the inner pair is read as key and
    // value.
    reply["data"] = ojson{{"list", list}};
    return QByteArray::fromStdString(reply.dump());
}

// Consecutive ids starting at the first argument: patches(11, 4) gives 11, 12, 13 and 14, which
// lets a test tell one page's entries from another's.
ojson patches(int from, int count, int64_t product = 97)
{
    ojson list = ojson::array();
    for (int i = 0; i < count; ++i)
        list.push_back(patch(from + i, product));
    return list;
}

} // namespace

class BrowseListTest : public vxtest::CommunityRig {
protected:
    void SetUp() override
    {
        // The user and the request layer come from the rig, and the gate and the store are built
        // on them, so the rig goes first.
        CommunityRig::SetUp();
        gate = std::make_unique<UserInfoSharedInstance>(*user);
        // Bound to the current request layer: a test that calls makeLayer has to build the store
        // again before it makes a list.
        store = std::make_unique<VXFileManager>(QString::fromStdString(root.path().string()), *requests, *user);
    }
    void TearDown() override
    {
        // Taken down from the user end: the list works on the store and the gate, and those work
        // on what the rig releases last.
        list.reset();
        store.reset();
        gate.reset();
        CommunityRig::TearDown();
    }

    CloudListController& make(Mode mode)
    {
        // Replaces the list made before, so a reference from an earlier call must not be used
        // after this.
        list = std::make_unique<CloudListController>(
            mode, CloudListController::Services{*requests, *user, *gate, *store, ui, desktop});
        return *list;
    }

    // Serves `bodies` in turn on `path` (the last one again when they run out).
    void serve(const QByteArray& path, QList<QByteArray> bodies)
    {
        // The handler outlives this call and changes the list as it answers, so the list is shared
        // by pointer. With two bodies A and B the answers are A, B, B and so on; the list must not
        // be empty.
        auto left = std::make_shared<QList<QByteArray>>(std::move(bodies));
        server.script(path, [left](const vxtest::RawHttpRequest&) {
            const QByteArray body = left->size() > 1 ? left->takeFirst() : left->first();
            return StandInReply::json(body);
        });
    }

    // The argument is the total since the test began, not the number still to come. The arrival at
    // the server is awaited first and then the controller's own end of the request, since a
    // request that has arrived is not yet an answer that has been handled.
    bool settle(int requestsExpected)
    {
        if (!server.waitForRequests(requestsExpected))
            return false;
        return vxtest::spinUntil([this] { return !list->isRequestOut(); }, 5000);
    }

    // Drops the kind of each toast and keeps the texts in the order they were shown.
    std::vector<QString> toastTexts() const
    {
        std::vector<QString> out;
        for (const auto& [text, kind] : ui.toasts())
            out.push_back(text);
        return out;
    }

    vxtest::TempDir root;
    RecordingInteractions ui;
    RecordingDesktop desktop;
    std::unique_ptr<UserInfoSharedInstance> gate;
    std::unique_ptr<VXFileManager> store;
    std::unique_ptr<CloudListController> list;
};

TEST_F(BrowseListTest, EachModeSendsItsQueryInOrder)
{
    // The user's own lists send nothing when signed out, and the header check below needs a token
    // to compare with.
    signIn(QStringLiteral("tok"));
    // The targets are compared byte for byte, so names, order and escaping are all fixed: spaces
    // go out as %20 while commas stay. The modes differ in detail, such as product_id against
    // productId, and captures ask for two products where the preset search asks for four.
    const struct {
        Mode mode;
        const char* target;
    } cases[] = {
        {Mode::CloudDataType_List_Find,
         "/api/v1/indexPresetList?product_id=102,97,87,91&page=1&pageSize=10&version_no=0&musical_instruments_id=0"
         "&styles_id=0&keyWord=&audio_demo=0&video_demo=0&sort=id%20desc"},
        {Mode::CloudDataType_List_Tone,
         "/api/v1/toneList?product_id=102,97&category_id=0&musical_instruments_id=0&styles_id=0&audio_demo=0"
         "&video_demo=0&keyWord=&tags_id=&page=1&pageSize=10&sort=t.id%20desc"},
        {Mode::CloudDataType_List_Upload, "/api/v1/myPresetList?productId=102,97,87,91&page=1&pageSize=10&keyWord=&sort=id%20desc"},
        {Mode::CloudDataType_List_Collction,
         "/api/v1/myCollectPresetList?productId=0&page=1&pageSize=10&musicals=0&search_type=0&keyWord="},
        {Mode::CloudDataType_List_Fucos, "/api/v1/myFocusPresetList?productId=102,97,87,91&page=1&pageSize=10&keyWord="},
    };
    // Grows over the whole test because the server's count is not reset when a new list is made.
    int sent = 0;
    for (const auto& c : cases) {
        make(c.mode).getData(true);
        ASSERT_TRUE(settle(++sent)) << c.target;
        const vxtest::RawHttpRequest& r = server.requests().last();
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target, QByteArray(c.target));
        EXPECT_EQ(r.header("Authorization"), "tok");
        EXPECT_EQ(r.header("Accept-language"), "en");
    }
}

TEST_F(BrowseListTest, FiltersSortsAndKeywordsReachTheQuery)
{
    CloudListController& l = make(Mode::CloudDataType_List_Find);
    // A new sort order loads at once; no getData call is needed.
    l.setSortItem(2);
    ASSERT_TRUE(settle(1));
    EXPECT_TRUE(server.requests().last().query().endsWith("sort=praise_num%20desc,comments_num%20desc,created_at_ymd%20desc"));
    l.setInstrumentId(3);
    // Each of the two filters sends its own request, which brings the total to 3. Only the last is
    // read, and it must carry both values.
    l.setStyleId(4);
    ASSERT_TRUE(settle(3));
    EXPECT_TRUE(server.requests().last().query().contains("musical_instruments_id=3&styles_id=4"));
    l.setKeywordHolder(QStringLiteral(" rock & roll"));
    EXPECT_EQ(server.requests().size(), 3); // typing alone does not search
    l.submitKeyword();
    ASSERT_TRUE(settle(4));
    // The ampersand has to be sent as %26, otherwise the rest of the keyword would be read as a
    // new parameter. The leading space is kept as well.
    EXPECT_TRUE(server.requests().last().query().contains("keyWord=%20rock%20%26%20roll&"));

    CloudListController& t = make(Mode::CloudDataType_List_Tone);
    t.setToneCategoryId(2);
    ASSERT_TRUE(settle(5));
    t.setSortItem(1);
    ASSERT_TRUE(settle(6));
    // This request came from the sort change, so it also shows that the category chosen before is
    // kept.
    EXPECT_TRUE(server.requests().last().query().contains("category_id=2&"));
    EXPECT_TRUE(server.requests().last().query().endsWith("sort=download_num%20desc,%20created_at_ymd%20desc"));
}

TEST_F(BrowseListTest, PagingFollowsTheReplySizes)
{
    struct Case {
        const char* what;
        QList<QByteArray> replies;
        int pullUps;
        int entries;
        int requests;
        // The page the next pull-up would ask for. It moves from 1 to 2 after a full page of ten
        // and stays where it is after a shorter one.
        int pageIndex;
    };
    // A page counts as full by what the server sent, not by what is shown. In the third case ten
    // records arrive, three are filtered out and seven stay, yet the page advances and two more
    // make 9. In the last case page 2 is empty, so each of the three pull-ups asks for it again: 1
    // + 3 = 4 requests.
    const Case cases[] = {
        {"10 then 4: 14, later pull-ups send nothing", {page(patches(1, 10)), page(patches(11, 4))}, 3, 14, 2, 2},
        {"short first page: nothing more", {page(patches(1, 3))}, 2, 3, 1, 1},
        {"10 with 3 of product 85: 7, page advances",
         {[] {
              ojson l = patches(1, 7);
              for (const ojson& p : patches(8, 3, 85))
                  l.push_back(p);
              return page(l);
          }(),
          page(patches(20, 2))},
         1, 9, 2, 2},
        {"exactly full, then empty: the same page again", {page(patches(1, 10)), page(ojson::array())}, 3, 10, 4, 2},
    };
    int before = 0;
    for (const Case& c : cases) {
        serve("/api/v1/indexPresetList", c.replies);
        CloudListController& l = make(Mode::CloudDataType_List_Find);
        l.getData(true);
        ASSERT_TRUE(settle(before + 1)) << c.what;
        // The result of the wait inside is not checked, because some of these pull-ups are meant
        // to send nothing and then there is nothing to wait for.
        for (int i = 0; i < c.pullUps; ++i) {
            l.getData(false);
            vxtest::spinUntil([&] { return !l.isRequestOut(); }, 5000);
        }
        // Gives a surplus request time to show up before the counts are compared.
        vxtest::spinFor(50);
        EXPECT_EQ(l.entries().size(), c.entries) << c.what;
        EXPECT_EQ(server.requests().size() - before, c.requests) << c.what;
        EXPECT_EQ(l.pageIndex(), c.pageIndex) << c.what;
        before = server.requests().size();
    }
    EXPECT_TRUE(server.requests().last().query().contains("page=2&"));
}

TEST_F(BrowseListTest, MixedRepliesKeepOrderAndOnlyTheProductsOfThisEditor)
{
    // The editor's products are 102, 97, 87 and 91. The capture with 85 and the preset with 100
    // fall out, so both kinds of record go through the same filter.
    ojson l = ojson::array({tone(1, 97), patch(2, 87), tone(3, 85), patch(4, 91), patch(5, 100), tone(6, 102)});
    serve("/api/v1/indexPresetList", {page(l)});
    CloudListController& c = make(Mode::CloudDataType_List_Find);
    c.getData(true);
    ASSERT_TRUE(settle(1));
    QStringList kinds;
    for (const CloudEntry& e : c.entries())
        kinds << (CloudCardTexts::isTone(e) ? "t" : "p") + QString::number(CloudCardTexts::idOf(e));
    EXPECT_EQ(kinds, (QStringList{"t1", "p2", "p4", "t6"}));

    // An element that is neither stops the reading; what came before stays, the page stays.
    ojson broken = patches(1, 9);
    // Placed at index 4, behind ids 1 to 4, so exactly four entries survive. The reply holds ten
    // elements, but a reading that stopped early does not count as a full page.
    broken.insert(broken.begin() + 4, ojson{{"id", "x"}});
    serve("/api/v1/indexPresetList", {page(broken)});
    CloudListController& d = make(Mode::CloudDataType_List_Find);
    d.getData(true);
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(d.entries().size(), 4);
    EXPECT_EQ(d.pageIndex(), 1);
}

TEST_F(BrowseListTest, ErrorsKeepTheEntries)
{
    serve("/api/v1/indexPresetList", {page(patches(1, 10)), page(ojson::array(), 401, "Token expired"), "not json",
                                      "{\"code\":200,\"data\":{}}"});
    CloudListController& l = make(Mode::CloudDataType_List_Find);
    l.getData(true);
    ASSERT_TRUE(settle(1));
    // Three failing pull-ups in turn: an error envelope, text that is not JSON, and data without a
    // list. Each one must still send its request, so an error does not end the paging.
    for (int i = 2; i <= 4; ++i) {
        l.getData(false);
        ASSERT_TRUE(settle(i));
    }
    EXPECT_EQ(l.entries().size(), 10);
    EXPECT_EQ(l.pageIndex(), 2);
    // Only the error envelope brings a message to show; the two unreadable replies leave the list
    // silently as it was.
    EXPECT_EQ(toastTexts(), std::vector<QString>{"Token expired"});
}

TEST_F(BrowseListTest, AReloadDropsTheReplyItReplacesAndPullUpsDoNotDuplicate)
{
    // The first query's reply is slow; the filter change's reply comes first.
    server.script("/api/v1/indexPresetList", [&](const vxtest::RawHttpRequest& r) {
        // The unfiltered query is held back for 400 ms and would bring ids 100 to 109; the
        // filtered one brings 1 to 3 at once.
        if (r.query().contains("styles_id=0"))
            return StandInReply::json(page(patches(100, 10))).after(400);
        return StandInReply::json(page(patches(1, 3)));
    });
    CloudListController& l = make(Mode::CloudDataType_List_Find);
    l.getData(true);
    // The first request must have reached the server before the filter changes, or there would be
    // no late reply to drop.
    ASSERT_TRUE(server.waitForRequests(1));
    l.setStyleId(5);
    ASSERT_TRUE(server.waitForRequests(2));
    // Longer than the 400 ms delay, so the old reply has had its time to arrive and do damage.
    vxtest::spinFor(700);
    ASSERT_EQ(l.entries().size(), 3);
    EXPECT_EQ(CloudCardTexts::idOf(l.entries().first()), 1);

    // Two pull-ups while a page is out: one request.
    serve("/api/v1/indexPresetList", {page(patches(1, 10)), page(patches(11, 10))});
    CloudListController& m = make(Mode::CloudDataType_List_Find);
    m.getData(true);
    ASSERT_TRUE(settle(3));
    m.getData(false);
    // The second pull-up comes while the first is still out and has to be ignored; otherwise the
    // same page would be added twice and the list would pass 20.
    m.getData(false);
    ASSERT_TRUE(settle(4));
    vxtest::spinFor(100);
    EXPECT_EQ(server.requests().size(), 4);
    EXPECT_EQ(m.entries().size(), 20);
}

TEST_F(BrowseListTest, KeywordWithoutResultsAndSignedOutOwnLists)
{
    serve("/api/v1/indexPresetList", {page(ojson::array())});
    CloudListController& l = make(Mode::CloudDataType_List_Find);
    // Watches from before the search, so that both changes of the loading sign are seen: on with
    // the request and off with the reply.
    QSignalSpy spinner(&l, &CloudListController::firstPageLoadingChanged);
    l.setKeywordHolder("zzz");
    l.submitKeyword();
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(toastTexts(), std::vector<QString>{"No search result,try anohter key word"});
    EXPECT_FALSE(l.firstPageLoading());
    ASSERT_EQ(spinner.size(), 2);

    // Signed out, the user's own lists show no body, and a search gives only the hint to log in.
    // The request count below stays at the one from the search above.
    for (Mode mode : {Mode::CloudDataType_List_Upload, Mode::CloudDataType_List_Collction, Mode::CloudDataType_List_Fucos}) {
        ui.shown.clear();
        CloudListController& own = make(mode);
        EXPECT_FALSE(own.showsBody());
        own.submitKeyword();
        EXPECT_EQ(toastTexts(), std::vector<QString>{"The current status is not logged in, please log in first"});
    }
    vxtest::spinFor(50);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(BrowseListTest, DeletingAnOwnUpload)
{
    HttpRequestTiming timing;
    // Only the delete limits are shortened, for the stalled reply; loading the lists keeps its
    // normal limits.
    timing.delPreset = VXHttpLimits{300, 300};
    makeLayer(timing);
    // The store from SetUp was built on the request layer that makeLayer has just replaced.
    store = std::make_unique<VXFileManager>(QString::fromStdString(root.path().string()), *requests, *user);

    struct Case {
        const char* what;
        QString token;
        // Empty when no delete request may be sent at all.
        std::optional<StandInReply> reply;
        std::vector<QString> toasts;
        bool removed;
    };
    // The code must be a number: "200" in quotes is treated like an unreadable reply. A 403
    // removes nothing and says nothing, and a token that looks like an e-mail address stops the
    // delete before it is sent.
    const Case cases[] = {
        {"200", "tok", StandInReply::json(R"({"code":200})"), {"Delete Success"}, true},
        {"500", "tok", StandInReply::json(R"({"code":500,"msg":"no"})"), {"Delete Failed"}, false},
        {"403", "tok", StandInReply::json(R"({"code":403})"), {}, false},
        {"code not an integer", "tok", StandInReply::json(R"({"code":"200"})"), {" Network Not Connected"}, false},
        {"non-JSON", "tok", StandInReply::json("<html>"), {" Network Not Connected"}, false},
        {"stall", "tok", StandInReply::json("{}").as(StandInReply::Mode::stallAfterAccept), {" Network Not Connected"}, false},
        {"e-mail token", "ann@example.com", std::nullopt, {"Abnormal login status, please log out your account and log in again"}, false},
    };
    int sent = 0;
    for (const Case& c : cases) {
        signIn(c.token);
        serve("/api/v1/myPresetList", {page(patches(1, 3))});
        CloudListController& l = make(Mode::CloudDataType_List_Upload);
        l.getData(true);
        ASSERT_TRUE(settle(++sent)) << c.what;
        ui.shown.clear();
        if (c.reply)
            server.script("/api/v1/delPreset", *c.reply);
        // The argument is the row, not the id: row 1 of the ids 1, 2, 3 is the preset with id 2,
        // which is what the request must carry.
        l.askDelete(1);
        const auto* ask = ui.open(RecordingInteractions::Kind::confirm);
        ASSERT_NE(ask, nullptr) << c.what;
        EXPECT_EQ(ask->title, "Delete");
        EXPECT_EQ(ask->text, "Are you sure to delete Crunch ?");
        // The request goes out only from here; the question alone sends nothing.
        ask->confirm();
        if (c.reply) {
            ASSERT_TRUE(server.waitForRequests(++sent)) << c.what;
            const vxtest::RawHttpRequest& r = server.requests().last();
            EXPECT_EQ(r.target, "/api/v1/delPreset");
            EXPECT_EQ(r.header("Authorization"), c.token.toUtf8());
            const auto parts = vxtest::readMultipart(r.header("Content-Type"), r.body);
            ASSERT_TRUE(parts && parts->size() == 1) << c.what;
            EXPECT_EQ(parts->at(0).name, "id");
            EXPECT_EQ(parts->at(0).data, "2");
        }
        // The result is not checked. A case that expects no toast never meets the condition and
        // waits the full two seconds, which also shows that none comes late; the stalled reply
        // ends after 300 ms, well inside that time.
        vxtest::spinUntil([&] { return !c.toasts.empty() && !ui.toasts().empty(); }, 2000);
        vxtest::spinFor(30);
        EXPECT_EQ(toastTexts(), c.toasts) << c.what;
        EXPECT_EQ(l.entries().size(), c.removed ? 2 : 3) << c.what;
        // For the e-mail token the total has not grown since the list was loaded, which proves
        // that the delete was held back.
        EXPECT_EQ(server.requests().size(), sent) << c.what;
    }
    // The rule covers more than the everyday forms: an address in square brackets and a quoted
    // name with a space both count as e-mail addresses, while two dots in a row do not.
    EXPECT_FALSE(CloudListController::looksLikeEmail("abc.def-123"));
    EXPECT_TRUE(CloudListController::looksLikeEmail("a.b@[1.2.3.4]"));
    EXPECT_TRUE(CloudListController::looksLikeEmail("\"x y\"@host.example.org"));
    EXPECT_FALSE(CloudListController::looksLikeEmail("a..b@host.org"));
}

TEST_F(BrowseListTest, LikesFlipTheEntryAndFavouritesDropAnUnlike)
{
    signIn("tok");
    ojson l = ojson::array({patch(1), tone(2)});
    // The capture is liked from the start, so with this both entries are favourites and the first
    // tap on either is an unlike.
    l[0]["is_praise"] = 1;
    serve("/api/v1/myCollectPresetList", {page(l)});
    server.script("/api/v1/presetPraise", StandInReply::json(R"({"code":200})"));
    server.script("/api/v1/praiseTone", StandInReply::json(R"({"code":200})"));
    CloudListController& c = make(Mode::CloudDataType_List_Collction);
    c.getData(true);
    ASSERT_TRUE(settle(1));
    ASSERT_EQ(c.entries().size(), 2);

    // Two taps within 500 ms: one request. The unlike drops the row from the favourites.
    c.like(0);
    c.like(0);
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(vxtest::spinUntil([&] { return c.entries().size() == 1; }));
    // Request 0 was the list itself, so the like is at index 1.
    const vxtest::RawHttpRequest& r = server.requests().at(1);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/v1/presetPraise");
    EXPECT_EQ(r.body, "id=1");
    EXPECT_EQ(r.header("Authorization"), "tok");
    EXPECT_EQ(toastTexts(), std::vector<QString>{"Success"});

    // The capture (liked, 2 likes) is now row 0: its unlike also drops it.
    c.like(0);
    ASSERT_TRUE(vxtest::spinUntil([&] { return c.entries().isEmpty(); }));
    EXPECT_EQ(server.requests().last().target, "/api/v1/praiseTone");

    // In another list a like flips the entry in place.
    serve("/api/v1/indexPresetList", {page(ojson::array({patch(7)}))});
    CloudListController& f = make(Mode::CloudDataType_List_Find);
    f.getData(true);
    // Four in all: two lists and the two unlikes that got through.
    ASSERT_TRUE(settle(4));
    // Set up before the tap so that the change cannot be missed.
    QSignalSpy changed(&f, &CloudListController::entryChanged);
    f.like(0);
    ASSERT_TRUE(changed.wait(3000));
    EXPECT_TRUE(CloudCardTexts::isLiked(f.entries().at(0)));
    // The record came with 4 likes; the like adds one to the entry without loading the list again.
    EXPECT_EQ(CloudCardTexts::likes(f.entries().at(0)), 5);

    // A refused like: the hint, the entry unchanged.
    ui.shown.clear();
    server.script("/api/v1/presetPraise", StandInReply::json(R"({"code":401,"msg":"whatever"})"));
    // The same entry was liked just before, so the throttle has to run out or the second tap would
    // be swallowed and no reply would come.
    vxtest::spinFor(CloudListController::kLikeThrottleMs + 50);
    f.like(0);
    ASSERT_TRUE(vxtest::spinUntil([&] { return !ui.toasts().empty(); }, 3000));
    // The server's own msg, "whatever", is not shown; a refused like gets the fixed hint.
    EXPECT_EQ(toastTexts(), std::vector<QString>{" Network Not Connected"});
    EXPECT_EQ(CloudCardTexts::likes(f.entries().at(0)), 5);
}

TEST_F(BrowseListTest, SignedOutLikesAndDownloadsOnlyAskForTheSignIn)
{
    serve("/api/v1/indexPresetList", {page(patches(1, 2))});
    CloudListController& c = make(Mode::CloudDataType_List_Find);
    c.getData(true);
    ASSERT_TRUE(settle(1));
    QSignalSpy asked(gate.get(), &UserInfoSharedInstance::signInRequested);
    c.like(0);
    c.download(1);
    vxtest::spinFor(50);
    // One request to sign in for the like and one for the download. Nothing beyond the list itself
    // reached the server.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(BrowseListTest, DownloadFromACardReportsAndCounts)
{
    signIn("tok");
    serve("/api/v1/indexPresetList", {page(patches(1, 2))});
    CloudListController& c = make(Mode::CloudDataType_List_Find);
    c.getData(true);
    ASSERT_TRUE(settle(1));
    // A real archive with one small file, because the download is unpacked and a plain body would
    // fail there.
    vxtest::ZipBuilder zip;
    zip.file("Lead.prst", "x");
    StandInReply ok;
    ok.body = zip.bytes();
    server.script("/api/v1/presetdownload", ok);
    c.download(0);
    // Asked by the record's id and not by its row: row 0 has id 1, and the failing download of row
    // 1 is asked for as 2.
    EXPECT_TRUE(c.isDownloading(1, false));
    c.download(0); // a second tap while it runs does nothing
    ASSERT_TRUE(vxtest::spinUntil([&] { return !c.isDownloading(1, false); }, 8000));
    EXPECT_EQ(toastTexts(), std::vector<QString>{"Download successful."});
    // The entry's own counter goes from 3 to 4 after the success; the failed download further down
    // leaves its entry at 3.
    EXPECT_EQ(CloudCardTexts::downloads(c.entries().at(0)), 4);
    EXPECT_EQ(server.requestsTo("/api/v1/presetdownload").size(), 1);

    ui.shown.clear();
    server.script("/api/v1/presetdownload", StandInReply::json("{}", 404));
    c.download(1);
    ASSERT_TRUE(vxtest::spinUntil([&] { return !c.isDownloading(2, false); }, 8000));
    EXPECT_EQ(toastTexts(), std::vector<QString>{"Download failed, please try again."});
    EXPECT_EQ(CloudCardTexts::downloads(c.entries().at(1)), 3);
}

TEST_F(BrowseListTest, OpenAndCopyLink)
{
    serve("/api/v1/indexPresetList", {page(ojson::array({patch(57), tone(8)}))});
    CloudListController& c = make(Mode::CloudDataType_List_Find);
    c.getData(true);
    ASSERT_TRUE(settle(1));
    c.copyLink(0);
    c.copyLink(1);
    // The page in the link depends on the kind of record: presets lead to presetInfo and captures
    // to toneInfo.
    EXPECT_EQ(desktop.copied, (QStringList{"https://web.community.invalid/presetInfo?id=57",
                                           "https://web.community.invalid/toneInfo?id=8"}));
    c.open(0);
    // value(0) gives an empty address when nothing was opened, so a failure shows as a mismatch
    // and not as a crash.
    EXPECT_EQ(desktop.opened.value(0).toString(), "https://web.community.invalid/presetInfo?id=57");
    EXPECT_EQ(ui.openCount(RecordingInteractions::Kind::busy), 0u);
    desktop.canOpen = false;
    c.open(1);
    // Three toasts for four actions: both copies report success, the first opening says nothing
    // and only the failed one is reported.
    EXPECT_EQ(toastTexts(), (std::vector<QString>{"Copy Success", "Copy Success", "Unable to open URL"}));
}

// ---------------------------------------------------------------------------------------------
// What a card shows.

TEST(CloudCardTexts, Credits)
{
    // The three parts are built one by one. A missing part becomes a dash, and the slash belongs
    // to the band or the musicians that follow it: without a band the line reads "S - / M", with
    // nothing but a band "- / B -".
    const struct {
        QString song, band, musicians, expected;
    } cases[] = {
        {"", "", "", "- - -"},
        {"S", "", "M", "S - / M"},
        {"S", "B", "M", "S / B / M"},
        {"", "B", "", "- / B -"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CloudCardTexts::credits(c.song, c.band, c.musicians), c.expected);
}

TEST(CloudCardTexts, ProductLinesAndFileCounts)
{
    auto p = VXModelCloudPreset::fromJson(patch(1));
    ASSERT_TRUE(p);
    p->preset_num = 3;
    EXPECT_EQ(CloudCardTexts::productLine(*p), "QX-720 (1.2)");
    EXPECT_EQ(CloudCardTexts::filesText(*p), "3 file(s)");
    // With the nested name empty, the product's name is taken from the record's own field; the
    // same holds below when the nested product is missing altogether. The version in brackets
    // stays.
    p->product_id->name.clear();
    p->product_name = "QX-510";
    EXPECT_EQ(CloudCardTexts::productLine(*p), "QX-510 (1.2)");
    p->product_id.reset();
    EXPECT_EQ(CloudCardTexts::productLine(*p), "QX-510 (1.2)");

    auto t = ToneListElement::fromMap(tone(2));
    ASSERT_TRUE(t);
    // A capture's files are counted from its list of addresses, whereas a preset states its
    // number. Its product line has no version, and its count is written without a space.
    t->file_url = QStringList{"a", "b", "c"};
    t->product_name = "QX-640";
    EXPECT_EQ(CloudCardTexts::productLine(*t), "QX-640");
    EXPECT_EQ(CloudCardTexts::filesText(*t), "3file(s)");
}

TEST(CloudCardTexts, ColoursAreReadStrictly)
{
    // Only a hash sign with exactly six hex digits is read, in either case of letters, and the
    // colour comes out opaque. The short form and the form with alpha are turned down.
    const struct {
        const char* text;
        std::optional<QRgb> rgba;
    } fonts[] = {
        {"#1A2b3C", qRgba(0x1A, 0x2B, 0x3C, 255)}, {"#abc", std::nullopt}, {"", std::nullopt},
        {"1A2B3C", std::nullopt}, {"#1A2B3CFF", std::nullopt}, {"#GG0000", std::nullopt},
    };
    for (const auto& c : fonts) {
        const auto got = CloudCardTexts::fontColour(c.text);
        // Presence is compared first, so that the values are touched only when both sides have
        // one.
        EXPECT_EQ(got.has_value(), c.rgba.has_value()) << c.text;
        if (got && c.rgba)
            EXPECT_EQ(got->rgba(), *c.rgba) << c.text;
    }
    // Four parts are required, colours from 0 to 255 and alpha from 0 to 1, with spaces after the
    // commas allowed. Alpha is cut and not rounded: 0.5 x 255 = 127.5 gives 127.
    const struct {
        const char* text;
        std::optional<QRgb> rgba;
    } backs[] = {
        {"rgba(10,20,30,0.5)", qRgba(10, 20, 30, 127)},
        {"rgba(255, 0, 1, 1)", qRgba(255, 0, 1, 255)},
        {"rgba(1,2,3,0)", qRgba(1, 2, 3, 0)},
        {"rgba(1,2)", std::nullopt},
        {"rgba(1,2,3)", std::nullopt},
        {"rgba(256,0,0,1)", std::nullopt},
        {"rgba(1,2,3,1.5)", std::nullopt},
        {"rgb(1,2,3,1)", std::nullopt},
        {"#abc", std::nullopt},
        {"", std::nullopt},
        {"rgba(-1,2,3,1)", std::nullopt},
    };
    for (const auto& c : backs) {
        const auto got = CloudCardTexts::rgbaColour(c.text);
        EXPECT_EQ(got.has_value(), c.rgba.has_value()) << c.text;
        if (got && c.rgba)
            EXPECT_EQ(got->rgba(), *c.rgba) << c.text;
    }
}
