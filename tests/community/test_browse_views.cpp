// The community page and its browse list as the user meets them, under the offscreen platform:
// the side menu and its sign-in gate, the cards a reply makes, the first page's spinner, taps on
// a card's controls, pull-down and pull-up.
#include "CommunityRig.h"

#include "../ui/ui_helpers.h"
#include "support/RecordingInteractions.h"
#include "support/TempDir.h"

#include "Views/Cloud/cloud_card_view.h"
#include "Views/Cloud/cloud_list_view.h"
#include "Views/Cloud/community_page.h"
#include "Views/Cloud/community_page_controller.h"
#include "Widgets/dropdown/dropdown_search.h"
#include "Widgets/searchBar/search_bar.h"
#include "Widgets/vx_spinner.h"
#include "main/vx_desktop.h"
#include "model/cloud/vx_file_manager.h"
#include "provider/filter_control.h"
#include "provider/user_menu_controller.h"
#include "provider/velmora_community_controller.h"
#include "res/colors.h"
#include "utils/vx_picture_fetch.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace vxtest;
using ojson = nlohmann::ordered_json;

namespace {

// Stands in for the desktop in each list's services. Copies and opened links are appended in call
// order, so a test can compare the whole list or read one entry by index.
class RecordingDesktop final : public VXDesktop {
public:
    QStringList copied;
    QList<QUrl> opened;
    // Answers with an empty path, and does so before returning, so a caller's callback runs inside
    // its own call.
    void pickFolder(const QString&, std::function<void(const QString&)> done) override { done(QString()); }
    void copyText(const QString& text) override { copied << text; }
    // Reports success for each link, so a caller sees the opening as done and takes no failure
    // path.
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return true;
    }
};

// Builds the reply body for a page of patches. The entries differ only in their id, which runs
// from `from` to `from + count - 1`: patchPage(10, 11) gives ids 11 to 20. A count of 0 gives an
// empty list.
QByteArray patchPage(int count, int from = 1)
{
    ojson list = ojson::array();
    for (int i = 0; i < count; ++i) {
        ojson p = ojson::parse(R"({"name":"Crunch","author":"ann","download_num":3,"praise_num":4,"comments_num":5,
                     "share_num":6,"is_praise":0,"preset_num":2,"version_no":"1.2","song":"Song","musicians":"Band"})");
        p["id"] = from + i;
        // Here "product_id" holds a whole object, whose own "product_id" is the number.
        p["product_id"] = ojson::parse(R"({"product_id":97,"name":"QX-720","cover":"","font_color":"#fff"})");
        list.push_back(p);
    }
    // The doubled braces around "list" matter: a list of key and value pairs becomes a JSON
    // object, while a single pair of braces would make a two-element array.
    ojson reply{{"code", 200}, {"state", "success"}, {"msg", ""}, {"data", {{"list", list}}}};
    return QByteArray::fromStdString(reply.dump());
}

} // namespace

// Sets up the services a browse list needs on top of the rig's server, requests and user, and one
// window that the views live in. Tests script the server first, then call makeList, then spin the
// event loop until the cards are there. The services have to outlive the views made with them,
// which is what the order in TearDown keeps.
class BrowseViews : public CommunityRig {
protected:
    void SetUp() override
    {
        // The rig goes first, as the services below are built from its requests, user and network.
        CommunityRig::SetUp();
        // The main colour is static and so shared between tests. The avatar tests compare painted
        // pixels with it, so each test starts from the default.
        VXColors::setAppMainColor(VXColors::defaultAppMain);
        vxui::openWindow(window, host);
        gate = std::make_unique<UserInfoSharedInstance>(*user);
        store = std::make_unique<VXFileManager>(QString::fromStdString(root.path().string()), *requests, *user);
        filters = std::make_unique<FilterControl>(*requests, [] { return QStringLiteral("en"); });
        pictures = std::make_unique<VXPictureFetcher>(network);
    }
    void TearDown() override
    {
        // The window goes first, with the lists it owns, and posted events are handled while the
        // services still exist. Only then are the services released, and the rig they were built
        // from comes last.
        vxui::closeWindow(window, host);
        drainPosted();
        filters.reset();
        pictures.reset();
        store.reset();
        gate.reset();
        CommunityRig::TearDown();
    }

    // Dereferences the service pointers at the moment of the call, so it is usable only after
    // SetUp. A list made after `filters` was replaced gets the new one, because makeList calls
    // this each time.
    CloudListView::Services services()
    {
        return CloudListView::Services{
            CloudListController::Services{*requests, *user, *gate, *store, interactions, desktop}, *filters, *pictures};
    }

    // Makes a list as a child of the window, which owns it; a test may also delete it sooner. The
    // list is shown inside the window because isVisible() on a widget is true only if its
    // ancestors are shown too. A reply has not been handled yet on return, so tests spin until
    // cards() has the expected size.
    CloudListView* makeList(CloudDataListType mode)
    {
        auto* view = new CloudListView(mode, services(), window.get());
        view->setGeometry(0, 0, 1000, 700);
        view->show();
        return view;
    }

    vxtest::TempDir root;
    RecordingInteractions interactions;
    RecordingDesktop desktop;
    std::unique_ptr<UserInfoSharedInstance> gate;
    std::unique_ptr<VXFileManager> store;
    std::unique_ptr<FilterControl> filters;
    std::unique_ptr<VXPictureFetcher> pictures;
    // A plain member that TearDown need not reset: the test framework makes a new fixture object
    // for each test, so the menu index starts afresh.
    VelmoraCommunityController menu;
    // Members are destroyed in reverse order, so the host and the window, declared last, go before
    // the services above them.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<VXOverlayHost> host;
};

TEST_F(BrowseViews, AReplyMakesOneCardPerEntryAndTheSpinnerShowsWhileTheFirstPageLoads)
{
    // The 300 ms delay keeps the reply away while the two checks right after makeList look at the
    // loading state.
    server.script("/api/v1/indexPresetList", StandInReply::json(patchPage(3)).after(300));
    CloudListView* view = makeList(CloudDataListType::CloudDataType_List_Find);
    EXPECT_TRUE(view->spinner()->isVisible());
    EXPECT_FALSE(view->body()->isVisible());
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == 3; }, 5000));
    EXPECT_TRUE(view->body()->isVisible());
    EXPECT_FALSE(view->spinner()->isVisible());
    // The header holds more than one line of text; section() cuts out the first, and the update
    // time is looked for in the whole text.
    EXPECT_EQ(view->headerLine()->text().section('\n', 0, 0), "Pull to refresh");
    EXPECT_TRUE(view->headerLine()->text().contains("Update at "));
}

TEST_F(BrowseViews, CardControlsReachTheController)
{
    server.script("/api/v1/indexPresetList", StandInReply::json(patchPage(2)));
    CloudListView* view = makeList(CloudDataListType::CloudDataType_List_Find);
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == 2; }, 5000));
    drainPosted();
    // Ids start at 1, so the card at index 1 carries id 2, the id expected in both links below.
    CloudCardView* card = view->cards().at(1);
    EXPECT_TRUE(card->spotRect(CloudCardView::Spot::remove).isEmpty()); // Delete only in the own uploads

    vxui::tap(card, card->spotRect(CloudCardView::Spot::share).center().toPoint());
    EXPECT_EQ(desktop.copied, QStringList{"https://web.community.invalid/presetInfo?id=2"});

    // A point near the corner, away from the controls, counts as a tap on the card itself and
    // opens the link that sharing only copies.
    vxui::tap(card, QPoint(10, 10));
    // value(0) gives an empty URL if nothing was opened, so the check fails instead of reading
    // past the end of the list.
    EXPECT_EQ(desktop.opened.value(0).toString(), "https://web.community.invalid/presetInfo?id=2");

    // Signed out, like and download ask for the sign-in.
    QSignalSpy asked(gate.get(), &UserInfoSharedInstance::signInRequested);
    vxui::tap(card, card->spotRect(CloudCardView::Spot::like).center().toPoint());
    vxui::tap(card, card->spotRect(CloudCardView::Spot::download).center().toPoint());
    // One signal per tap: neither tap is swallowed because a sign-in was already asked for.
    EXPECT_EQ(asked.size(), 2);
}

// ------------------------------------------------------------------------ pictures on the cards

namespace {

// One flat colour in a lossless format, so the centre pixel stays exactly red even when the
// picture is scaled or clipped to a circle.
QByteArray redPng()
{
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Makes a reply with a chosen content type, for bodies that are not JSON. The status stays at the
// default of StandInReply.
StandInReply served(const QByteArray& body, const QByteArray& type)
{
    StandInReply r;
    r.headers = {{"Content-Type", type}};
    r.body = body;
    return r;
}

// Patches whose "avatar_url" is each given JSON value.
QByteArray patchesWithAvatars(const std::vector<ojson>& avatars)
{
    // Reuses patchPage and adds one field per entry, so avatars[i] belongs to the entry with id i
    // + 1 and to the card at index i.
    ojson page = ojson::parse(patchPage(int(avatars.size())).toStdString());
    for (size_t i = 0; i < avatars.size(); ++i)
        page["data"]["list"][i]["avatar_url"] = avatars[i];
    return QByteArray::fromStdString(page.dump());
}

// Renders the widget into an image and reads the pixel at the middle of `r`. The rectangle is in
// widget coordinates and is used directly as image pixels, which agrees at a device pixel ratio of
// 1.
QColor centreOf(QWidget* w, const QRectF& r)
{
    return w->grab().toImage().pixelColor(r.center().toPoint());
}

} // namespace

TEST_F(BrowseViews, AvatarsShowOnceTheyArriveWhateverTypeTheServerSent)
{
    signIn("tok"); // a token of the list requests must not reach a picture host
    server.script("/red.png", served(redPng(), "image/png"));
    // The base address ends in a slash, so file names are appended without one.
    const std::string base = server.base().toStdString();
    // Card 0: a picture; then values that are no address of a picture; none of them is fetched.
    const std::vector<ojson> avatars = {
        ojson(base + "red.png"),
        ojson(42),
        ojson::object({{"url", base + "red.png"}}),
        ojson::array({base + "red.png"}),
        ojson(true),
        ojson("ftp://127.0.0.1/red.png"),
    };
    server.script("/api/v1/indexPresetList", StandInReply::json(patchesWithAvatars(avatars)));
    CloudListView* view = makeList(CloudDataListType::CloudDataType_List_Find);
    view->resize(1000, 1200); // every card on screen
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == int(avatars.size()); }, 5000));

    // The card repaints by itself when its picture arrives.
    CloudCardView* card = view->cards().at(0);
    // The cards exist before their pictures do, so this is a second wait, on what the card has
    // painted and not on the request.
    ASSERT_TRUE(spinUntil([&] { return card->paintedAvatarPicture(); }, 5000));
    EXPECT_EQ(centreOf(card, card->spotRect(CloudCardView::Spot::avatar)), QColor(Qt::red));
    // Starts at 1 to skip the one card with a usable address. The object and the array hold that
    // same address, yet wrapped in another JSON type it must not be picked out.
    for (int i = 1; i < int(avatars.size()); ++i) {
        SCOPED_TRACE(avatars[size_t(i)].dump());
        CloudCardView* other = view->cards().at(i);
        EXPECT_FALSE(other->paintedAvatarPicture());
        EXPECT_EQ(centreOf(other, other->spotRect(CloudCardView::Spot::avatar)), VXColors::appMain()) << "the letter circle";
    }
    EXPECT_EQ(server.requestsTo("/red.png").size(), 1);
    EXPECT_FALSE(server.requestsTo("/red.png").first().hasHeader("Authorization"));

    // A list made again shows the kept picture at once and fetches nothing.
    view->pullDown();
    // Waits for the second list request first. The six cards of the first load already meet the
    // next condition, so without this step that wait could end before anything was reloaded.
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo("/api/v1/indexPresetList").size() == 2; }, 5000));
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == int(avatars.size()) && view->cards().at(0)->paintedAvatarPicture(); }, 5000));
    EXPECT_EQ(server.requestsTo("/red.png").size(), 1);
}

// Three ways to fail, each with a well-formed address: a body that is too large, a body that is
// not a picture despite its content type, and a path with no scripted reply.
TEST_F(BrowseViews, AvatarsThatCannotBeHadLeaveTheLetterCircle)
{
    QByteArray huge = redPng();
    // The bytes still begin with a complete PNG, but the 2,097,152 zeros behind it push the body
    // past 2 MiB. Its size is what sets it apart from the picture that is shown in the test above.
    huge.append(QByteArray(2 * 1024 * 1024, '\0'));
    server.script("/huge.png", served(huge, "image/png"));
    server.script("/text.png", served("not a picture", "image/png"));
    const std::string base = server.base().toStdString();
    const std::vector<ojson> avatars = {ojson(base + "huge.png"), ojson(base + "text.png"), ojson(base + "gone.png")};
    server.script("/api/v1/indexPresetList", StandInReply::json(patchesWithAvatars(avatars)));
    CloudListView* view = makeList(CloudDataListType::CloudDataType_List_Find);
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == 3; }, 5000));
    // Each address must really have been asked for; otherwise the letter circle would prove only
    // that nothing had been tried yet.
    ASSERT_TRUE(spinUntil([&] {
        return server.requestsTo("/huge.png").size() == 1 && server.requestsTo("/text.png").size() == 1 &&
               server.requestsTo("/gone.png").size() == 1;
    }, 5000));
    // A picture that stays away gives no event to wait for, so the replies get a fixed time to
    // arrive and be painted before the check.
    spinFor(100);
    for (CloudCardView* card : view->cards()) {
        EXPECT_FALSE(card->paintedAvatarPicture());
        EXPECT_EQ(centreOf(card, card->spotRect(CloudCardView::Spot::avatar)), VXColors::appMain());
    }
}

// Two captures that differ only in id and icon. The first icon is a self-contained SVG, the second
// a valid SVG whose only content is an image element pointing at another file on the server.
TEST_F(BrowseViews, ACaptureCardShowsItsCategoryIconAndNothingOfAnIconThatReachesOut)
{
    server.script("/amp.svg", served(R"s(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect width="24" height="24" fill="#00ff00"/></svg>)s",
                                     "image/svg+xml"));
    server.script("/leak.png", served(redPng(), "image/png"));
    server.script("/reaching.svg",
                  served(R"s(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><image width="24" height="24" xlink:href=")s" +
                             server.base().toUtf8() + R"s(leak.png"/></svg>)s",
                         "image/svg+xml"));
    ojson list = ojson::array();
    for (const char* icon : {"amp.svg", "reaching.svg"}) {
        ojson t = ojson::parse(R"({"name":"Plexi","tags_name":"","nickname":"Ada","product_id":97,"product_name":"QX-720",
                     "musical_instruments_id":"1","file_url":["a.tone"],"category_zh_name":"放大器","category_en_name":"Amp"})");
        // The size is read before the push, so the ids are 1 and 2.
        t["id"] = list.size() + 1;
        t["category_icon"] = server.base().toStdString() + icon;
        // Both cards use the linked file as their avatar, so one request for it is expected; a
        // further one would have to come from the SVG.
        t["avatar_url"] = server.base().toStdString() + "leak.png";
        list.push_back(t);
    }
    ojson reply{{"code", 200}, {"state", "success"}, {"msg", ""}, {"data", {{"list", list}}}};
    server.script("/api/v1/toneList", StandInReply::json(QByteArray::fromStdString(reply.dump())));
    CloudListView* view = makeList(CloudDataListType::CloudDataType_List_Tone);
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == 2; }, 5000));
    ASSERT_TRUE(spinUntil([&] { return view->cards().at(0)->paintedCategoryIcon(); }, 5000));
    // The request alone does not show what became of the icon, so the fixed wait after it leaves
    // time for the reply, a repaint and a possible request for the linked image.
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo("/reaching.svg").size() == 1; }, 5000));
    spinFor(150);
    EXPECT_FALSE(view->cards().at(1)->paintedCategoryIcon());
    // The avatar of a capture comes the same way (the uploader's picture).
    EXPECT_TRUE(view->cards().at(0)->paintedAvatarPicture());
    EXPECT_EQ(server.requestsTo("/leak.png").size(), 1) << "fetched once as the two cards' avatar, never for the SVG";
}

TEST_F(BrowseViews, ADownloadShowsThePaintedSpinnerUntilItEnds)
{
    // Needed for the tap to start a download: signed out, it would only ask for the sign-in.
    signIn("tok");
    server.script("/api/v1/indexPresetList", StandInReply::json(patchPage(1)));
    // The reply is a 404, so the download ends in failure, and the delay leaves 300 ms in which
    // the spinner can be seen.
    server.script("/api/v1/presetdownload", StandInReply::json("{}", 404).after(300));
    CloudListView* view = makeList(CloudDataListType::CloudDataType_List_Find);
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == 1; }, 5000));
    CloudCardView* card = view->cards().first();
    vxui::tap(card, card->spotRect(CloudCardView::Spot::download).center().toPoint());
    // Checked directly after the tap, without spinning the event loop, so the spinner has to
    // appear within the tap itself. The assertion also guards the dereference on the next line.
    ASSERT_NE(card->spinner(), nullptr);
    EXPECT_TRUE(card->spinner()->isVisible());
    EXPECT_FALSE(card->isDownloadShown());
    // The download control has to come back after a failure too, so that the user can try again.
    ASSERT_TRUE(spinUntil([&] { return card->isDownloadShown(); }, 5000));
    EXPECT_EQ(interactions.toasts().back().first, "Download failed, please try again.");
}

TEST_F(BrowseViews, TheOwnUploadsShowDeleteAndOnlyTheSearchFieldWhileSignedOut)
{
    // No list reply is scripted yet: signed out, the view keeps its body hidden and shows a toast.
    CloudListView* signedOut = makeList(CloudDataListType::CloudDataType_List_Upload);
    EXPECT_NE(signedOut->searchBar(), nullptr);
    EXPECT_EQ(signedOut->sortBox(), nullptr);
    EXPECT_FALSE(signedOut->body()->isVisible());
    EXPECT_EQ(interactions.toasts().back().first, "The current status is not logged in, please log in first");
    // Deleting a child widget also takes it off its parent, so the window will not delete it a
    // second time. It goes before the sign-in, which leaves only the new list to be tested signed
    // in.
    delete signedOut;

    signIn("tok");
    server.script("/api/v1/myPresetList", StandInReply::json(patchPage(1)));
    CloudListView* view = makeList(CloudDataListType::CloudDataType_List_Upload);
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == 1; }, 5000));
    CloudCardView* card = view->cards().first();
    // The delete spot has an area in this mode, while the same spot is empty on a card of the
    // public list.
    ASSERT_FALSE(card->spotRect(CloudCardView::Spot::remove).isEmpty());
    vxui::tap(card, card->spotRect(CloudCardView::Spot::remove).center().toPoint());
    // Looks up the confirm box that is still open, and gets null if there is none. The test ends
    // at the question and never answers it, so no delete request is scripted.
    const auto* ask = interactions.open(RecordingInteractions::Kind::confirm);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->text, "Are you sure to delete Crunch ?");
}

TEST_F(BrowseViews, EnterSearchesAndPullGesturesLoad)
{
    int served = 0;
    // The counter goes up after use, so successive requests get ids 1 to 10, 11 to 20 and 21 to
    // 30. In this test the local `served` hides the helper function of the same name.
    server.script("/api/v1/indexPresetList", [&](const RawHttpRequest&) { return StandInReply::json(patchPage(10, 1 + 10 * served++)); });
    CloudListView* view = makeList(CloudDataListType::CloudDataType_List_Find);
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == 10; }, 5000));

    // Pulling up adds the next page to the cards already there, 10 + 10, while pulling down
    // further on replaces them and brings the count back to 10.
    view->pullUp();
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == 20; }, 5000));
    EXPECT_EQ(view->footerLine()->text(), "Load completed");
    view->pullDown();
    const QByteArray list = "/api/v1/indexPresetList";
    // Request three is the refresh, after the first load and the pull-up. Both conditions are
    // needed: the request may be in before its cards have replaced the old twenty.
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo(list).size() == 3 && view->cards().size() == 10; }, 5000));
    EXPECT_EQ(view->headerLine()->text().section('\n', 0, 0), "Refresh completed");

    QLineEdit* input = view->searchBar()->input();
    input->setFocus();
    QTest::keyClicks(input, "lead");
    vxtest::spinFor(50);
    EXPECT_EQ(server.requestsTo(list).size(), 3); // typing alone does not search
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo(list).size() == 4; }, 5000));
    // The trailing ampersand pins the end of the value, so "keyWord=leads" would not pass.
    EXPECT_TRUE(server.requestsTo(list).last().query().contains("keyWord=lead&"));
}

// Follows the page through three ways of choosing a row: a tap refused for lack of a sign-in, a
// tap on an open row, and a change of the menu index from outside the page. content() is read anew
// after each accepted change.
TEST_F(BrowseViews, TheSideMenuGatesTheOwnRowsAndMakesAFreshListPerRow)
{
    server.script("/api/v1/indexPresetList", StandInReply::json(patchPage(1)));
    server.script("/api/v1/toneList", StandInReply::json(R"({"code":200,"data":{"list":[]}})"));
    auto* page = new CommunityPage(CommunityPage::Services{services(), menu}, {}, window.get());
    page->setGeometry(0, 0, 1300, 680);
    page->show();
    drainPosted();
    auto* first = qobject_cast<CloudListView*>(page->content());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->controller().mode(), CloudDataListType::CloudDataType_List_Find);
    EXPECT_TRUE(page->row(0)->isChecked());

    QSignalSpy asked(gate.get(), &UserInfoSharedInstance::signInRequested);
    // Signed out, this row only raises the sign-in request. The menu index and the checked row
    // must both stay at 0, or the menu would point at a list that is not shown.
    vxui::tap(page->row(3));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(menu.menuIndex(), 0);
    EXPECT_TRUE(page->row(0)->isChecked());
    EXPECT_FALSE(page->row(3)->isChecked());

    vxui::tap(page->row(1));
    drainPosted();
    auto* tones = qobject_cast<CloudListView*>(page->content());
    ASSERT_NE(tones, nullptr);
    EXPECT_EQ(tones->controller().mode(), CloudDataListType::CloudDataType_List_Tone);

    // The user menu's "My Favorites" (signed in) lands here too.
    signIn("tok");
    // Set on the controller and not by a tap, so the page has to follow the index and move the
    // check mark itself.
    menu.setMenuIndex(4);
    drainPosted();
    auto* favourites = qobject_cast<CloudListView*>(page->content());
    ASSERT_NE(favourites, nullptr);
    EXPECT_EQ(favourites->controller().mode(), CloudDataListType::CloudDataType_List_Collction);
    EXPECT_TRUE(page->row(4)->isChecked());

    vxui::tap(page->learnMore());
    EXPECT_EQ(desktop.opened.value(0).toString(), "https://web.community.invalid/presets");
}

TEST_F(BrowseViews, EveryFilterDropDownSaysAllInTheEditorsLanguage)
{
    const QByteArray emptyList = R"({"code":200,"state":"success","msg":"","data":{"list":[]}})";
    server.script("/api/v1/indexPresetList", StandInReply::json(emptyList));
    server.script("/api/v1/toneList", StandInReply::json(emptyList));
    // Each group the boxes use has exactly one entry, so a filled box holds that entry and "All",
    // two items together.
    server.script("/api/v1/FilterWhere", StandInReply::json(R"({"code":200,"state":"success","msg":"","data":{
        "proList":[],"musicals":[{"id":2,"name":"电吉他","en_name":"Electric guitar","color":[],"icon":""}],
        "styles":[{"id":4,"zh_name":"摇滚","en_name":"Rock","displayedName":"Rock"}],"tags":[],"sort":[]}})"));
    server.script("/api/v1/tone/filterWhere", StandInReply::json(R"({"code":200,"state":"success","msg":"","data":{
        "categories":[{"id":3,"zh_name":"音箱","en_name":"Amp","font_color":"#fff","light_bg_color":"#1",
                       "dark_bg_color":"#2","status":1}],
        "styles":[{"id":4,"zh_name":"摇滚","en_name":"Rock","font_color":"","light_bg_color":"","dark_bg_color":"",
                   "status":1}],
        "products":[],"musicalInstruments":[{"id":2,"name":"电吉他","en_name":"Electric guitar","color":[],"icon":""}],
        "sort":[],"tags":[]}})"));
    const struct {
        const char* language;
        QString all;
        QString style; // a catalogue entry beside it, in the same language
    } languages[] = {{"en", "All", "Rock"}, {"zh", "全部", "摇滚"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        // The language is set before the filters and the lists are made, so both are built under
        // it. The filters' own language function keeps answering "en" in both rounds; the expected
        // texts follow this setting.
        setLanguage(l.language);
        filters = std::make_unique<FilterControl>(*requests, [] { return QStringLiteral("en"); });
        CloudListView* patches = makeList(CloudDataListType::CloudDataType_List_Find);
        CloudListView* tones = makeList(CloudDataListType::CloudDataType_List_Tone);
        // The two catalogues come from separate requests, so the wait covers both: the tone data
        // has arrived, and the style ids number two.
        ASSERT_TRUE(spinUntil([&] { return filters->toneFilterData().has_value() && filters->getStyleIds().size() == 2; },
                              5000));
        drainPosted();
        // Each box opens on the "All" entry, its first item.
        for (auto* box : {patches->instrumentBox(), patches->styleBox(), tones->categoryBox(), tones->instrumentBox(),
                          tones->styleBox()}) {
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->fieldText(), l.all) << qPrintable(box->objectName());
            // An assertion, because items 0 and 1 are read afterwards and must exist.
            ASSERT_GE(box->itemCount(), 2) << qPrintable(box->objectName());
            EXPECT_EQ(box->itemText(0), l.all);
        }
        EXPECT_EQ(patches->styleBox()->itemText(1), l.style);
        EXPECT_EQ(tones->styleBox()->itemText(1), l.style);
        // An id the catalogue lacks reads "All" too.
        EXPECT_EQ(filters->getStyleNameWithId(99), l.all);
        // The lists were made with this FilterControl, so they are deleted before it is released
        // and the next round builds its own.
        delete patches;
        delete tones;
        filters.reset();
    }
}
