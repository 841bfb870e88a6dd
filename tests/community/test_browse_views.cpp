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
#include "Widgets/searchBar/search_bar.h"
#include "Widgets/vx_spinner.h"
#include "main/vx_desktop.h"
#include "model/cloud/vx_file_manager.h"
#include "provider/filter_control.h"
#include "provider/user_menu_controller.h"
#include "provider/velmora_community_controller.h"
#include "res/colors.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace vxtest;
using ojson = nlohmann::ordered_json;

namespace {

class RecordingDesktop final : public VXDesktop {
public:
    QStringList copied;
    QList<QUrl> opened;
    void pickFolder(const QString&, std::function<void(const QString&)> done) override { done(QString()); }
    void copyText(const QString& text) override { copied << text; }
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return true;
    }
};

QByteArray patchPage(int count, int from = 1)
{
    ojson list = ojson::array();
    for (int i = 0; i < count; ++i) {
        ojson p = ojson::parse(R"({"name":"Crunch","author":"ann","download_num":3,"praise_num":4,"comments_num":5,
                     "share_num":6,"is_praise":0,"preset_num":2,"version_no":"1.2","song":"Song","musicians":"Band"})");
        p["id"] = from + i;
        p["product_id"] = ojson::parse(R"({"product_id":97,"name":"QX-720","cover":"","font_color":"#fff"})");
        list.push_back(p);
    }
    ojson reply{{"code", 200}, {"state", "success"}, {"msg", ""}, {"data", {{"list", list}}}};
    return QByteArray::fromStdString(reply.dump());
}

} // namespace

class BrowseViews : public CommunityRig {
protected:
    void SetUp() override
    {
        CommunityRig::SetUp();
        VXColors::setAppMainColor(VXColors::defaultAppMain);
        vxui::openWindow(window, host);
        gate = std::make_unique<UserInfoSharedInstance>(*user);
        store = std::make_unique<VXFileManager>(QString::fromStdString(root.path().string()), *requests, *user);
        filters = std::make_unique<FilterControl>(*requests, [] { return QStringLiteral("en"); });
    }
    void TearDown() override
    {
        vxui::closeWindow(window, host);
        drainPosted();
        filters.reset();
        store.reset();
        gate.reset();
        CommunityRig::TearDown();
    }

    CloudListView::Services services()
    {
        return CloudListView::Services{
            CloudListController::Services{*requests, *user, *gate, *store, interactions, desktop}, *filters};
    }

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
    VelmoraCommunityController menu;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<VXOverlayHost> host;
};

TEST_F(BrowseViews, AReplyMakesOneCardPerEntryAndTheSpinnerShowsWhileTheFirstPageLoads)
{
    server.script("/api/v1/indexPresetList", StandInReply::json(patchPage(3)).after(300));
    CloudListView* view = makeList(CloudDataListType::CloudDataType_List_Find);
    EXPECT_TRUE(view->spinner()->isVisible());
    EXPECT_FALSE(view->body()->isVisible());
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == 3; }, 5000));
    EXPECT_TRUE(view->body()->isVisible());
    EXPECT_FALSE(view->spinner()->isVisible());
    EXPECT_EQ(view->headerLine()->text().section('\n', 0, 0), "Pull to refresh");
    EXPECT_TRUE(view->headerLine()->text().contains("Update at "));
}

TEST_F(BrowseViews, CardControlsReachTheController)
{
    server.script("/api/v1/indexPresetList", StandInReply::json(patchPage(2)));
    CloudListView* view = makeList(CloudDataListType::CloudDataType_List_Find);
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == 2; }, 5000));
    drainPosted();
    CloudCardView* card = view->cards().at(1);
    EXPECT_TRUE(card->spotRect(CloudCardView::Spot::remove).isEmpty()); // Delete only in the own uploads

    vxui::tap(card, card->spotRect(CloudCardView::Spot::share).center().toPoint());
    EXPECT_EQ(desktop.copied, QStringList{"https://web.community.invalid/presetInfo?id=2"});

    vxui::tap(card, QPoint(10, 10));
    EXPECT_EQ(desktop.opened.value(0).toString(), "https://web.community.invalid/presetInfo?id=2");

    // Signed out, like and download ask for the sign-in.
    QSignalSpy asked(gate.get(), &UserInfoSharedInstance::signInRequested);
    vxui::tap(card, card->spotRect(CloudCardView::Spot::like).center().toPoint());
    vxui::tap(card, card->spotRect(CloudCardView::Spot::download).center().toPoint());
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(BrowseViews, ADownloadShowsThePaintedSpinnerUntilItEnds)
{
    signIn("tok");
    server.script("/api/v1/indexPresetList", StandInReply::json(patchPage(1)));
    server.script("/api/v1/presetdownload", StandInReply::json("{}", 404).after(300));
    CloudListView* view = makeList(CloudDataListType::CloudDataType_List_Find);
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == 1; }, 5000));
    CloudCardView* card = view->cards().first();
    vxui::tap(card, card->spotRect(CloudCardView::Spot::download).center().toPoint());
    ASSERT_NE(card->spinner(), nullptr);
    EXPECT_TRUE(card->spinner()->isVisible());
    EXPECT_FALSE(card->isDownloadShown());
    ASSERT_TRUE(spinUntil([&] { return card->isDownloadShown(); }, 5000));
    EXPECT_EQ(interactions.toasts().back().first, "Download failed, please try again.");
}

TEST_F(BrowseViews, TheOwnUploadsShowDeleteAndOnlyTheSearchFieldWhileSignedOut)
{
    CloudListView* signedOut = makeList(CloudDataListType::CloudDataType_List_Upload);
    EXPECT_NE(signedOut->searchBar(), nullptr);
    EXPECT_EQ(signedOut->sortBox(), nullptr);
    EXPECT_FALSE(signedOut->body()->isVisible());
    EXPECT_EQ(interactions.toasts().back().first, "The current status is not logged in, please log in first");
    delete signedOut;

    signIn("tok");
    server.script("/api/v1/myPresetList", StandInReply::json(patchPage(1)));
    CloudListView* view = makeList(CloudDataListType::CloudDataType_List_Upload);
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == 1; }, 5000));
    CloudCardView* card = view->cards().first();
    ASSERT_FALSE(card->spotRect(CloudCardView::Spot::remove).isEmpty());
    vxui::tap(card, card->spotRect(CloudCardView::Spot::remove).center().toPoint());
    const auto* ask = interactions.open(RecordingInteractions::Kind::confirm);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->text, "Are you sure to delete Crunch ?");
}

TEST_F(BrowseViews, EnterSearchesAndPullGesturesLoad)
{
    int served = 0;
    server.script("/api/v1/indexPresetList", [&](const RawHttpRequest&) { return StandInReply::json(patchPage(10, 1 + 10 * served++)); });
    CloudListView* view = makeList(CloudDataListType::CloudDataType_List_Find);
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == 10; }, 5000));

    view->pullUp();
    ASSERT_TRUE(spinUntil([&] { return view->cards().size() == 20; }, 5000));
    EXPECT_EQ(view->footerLine()->text(), "Load completed");
    view->pullDown();
    const QByteArray list = "/api/v1/indexPresetList";
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo(list).size() == 3 && view->cards().size() == 10; }, 5000));
    EXPECT_EQ(view->headerLine()->text().section('\n', 0, 0), "Refresh completed");

    QLineEdit* input = view->searchBar()->input();
    input->setFocus();
    QTest::keyClicks(input, "lead");
    vxtest::spinFor(50);
    EXPECT_EQ(server.requestsTo(list).size(), 3); // typing alone does not search
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo(list).size() == 4; }, 5000));
    EXPECT_TRUE(server.requestsTo(list).last().query().contains("keyWord=lead&"));
}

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
    menu.setMenuIndex(4);
    drainPosted();
    auto* favourites = qobject_cast<CloudListView*>(page->content());
    ASSERT_NE(favourites, nullptr);
    EXPECT_EQ(favourites->controller().mode(), CloudDataListType::CloudDataType_List_Collction);
    EXPECT_TRUE(page->row(4)->isChecked());

    vxui::tap(page->learnMore());
    EXPECT_EQ(desktop.opened.value(0).toString(), "https://web.community.invalid/presets");
}
