// The two filter catalogues: when loading ends, what each lookup gives in each language, and the
// sound-clone catalogue's request and reply.
#include "CommunityRig.h"

#include "provider/filter_control.h"

#include <QSignalSpy>

using namespace vxtest;

namespace {

// Id 5 appears twice on purpose: the id list has to keep both entries, while a lookup by id has to
// settle on one of them.
const QByteArray kCatalogue = R"({"code":200,"state":"success","msg":"","data":{
    "proList":[],
    "musicals":[{"id":2,"name":"电吉他","en_name":"Electric guitar","color":[],"icon":""},
                {"id":5,"name":"尤克里里","en_name":"Ukulele","color":[],"icon":""},
                {"id":5,"name":"小吉他","en_name":"Small guitar","color":[],"icon":""}],
    "styles":[{"id":4,"zh_name":"摇滚","en_name":"Rock","displayedName":"Rock"},
              {"id":7,"zh_name":"爵士","en_name":"Jazz","displayedName":"Jazz"}],
    "tags":[],"sort":[]}})";

// The single category has id 3. A test below expects two after loading, so the extra entry comes
// from the control and not from the server.
const QByteArray kToneCatalogue = R"({"code":200,"state":"success","msg":"","data":{
    "categories":[{"id":3,"zh_name":"音箱","en_name":"Amp","font_color":"#fff","light_bg_color":"#1","dark_bg_color":"#2","status":1}],
    "styles":[],"products":[],"musicalInstruments":[],"sort":[],"tags":[]}})";

// Holds a control that is built but not started, so each test decides when the first requests go
// out and what the server will say to them.
class FilterControlTest : public CommunityRig {
protected:
    // The base goes first because the server and the request layer come from it. Both replies are
    // scripted before any control can ask for them.
    void SetUp() override
    {
        CommunityRig::SetUp();
        server.script("/api/v1/FilterWhere", StandInReply::json(kCatalogue));
        server.script("/api/v1/tone/filterWhere", StandInReply::json(kToneCatalogue));
        // The lambda reads the member at each call, so a test may change systemLanguage after the
        // control exists and the next request will show it.
        filters = std::make_unique<FilterControl>(*requests, [this] { return systemLanguage; });
    }
    void TearDown() override
    {
        // The control was built on *requests, so it goes before the rig it depends on is torn
        // down.
        filters.reset();
        CommunityRig::TearDown();
    }

    // Usable for the first load only: it waits until exactly one sound-clone request has been
    // made, so after a second one it would run into its time limit.
    void startAndWait()
    {
        // isLoading() ends with the first catalogue alone. The second is only known to have been
        // asked for at this point, so the extra spinning below gives its reply time to be read.
        filters->start();
        ASSERT_TRUE(spinUntil([&] {
            return !filters->isLoading() && server.requestsTo("/api/v1/tone/filterWhere").size() == 1;
        }));
        drainPosted();
        spinFor(20);
    }

    // Kept apart from the editor's language, which setLanguage() changes, so that a test can set
    // the two against each other.
    QString systemLanguage = QStringLiteral("en");
    std::unique_ptr<FilterControl> filters;
};

TEST_F(FilterControlTest, LoadingEndsWithTheFirstCatalogueReplyWhateverItSays)
{
    using Mode = StandInReply::Mode;
    // Each case holds a label, the server's reply and whether filterData() should have a value
    // afterwards. Only the first one is a full catalogue with code 200.
    const std::tuple<const char*, StandInReply, bool> cases[] = {
        {"a catalogue", StandInReply::json(kCatalogue), true},
        {"code 500", StandInReply::json(R"({"code":500,"state":"error","msg":"no"})"), false},
        {"code 200 without data", StandInReply::json(R"({"code":200,"state":"success","msg":""})"), false},
        {"a catalogue that does not read", StandInReply::json(R"({"code":200,"data":{"proList":[]}})"), false},
        {"not JSON", StandInReply::json("<html>", 502), false},
        {"no answer", StandInReply::json("{}").as(Mode::stallAfterAccept), false},
    };
    // An answer that never comes ends at the (scaled) limit.
    filters.reset();
    // The fixture's control was built on the earlier layer, which is why it is dropped before this
    // call makes a new one.
    makeLayer(scaledTiming());
    for (const auto& [what, reply, loaded] : cases) {
        server.script("/api/v1/FilterWhere", reply);
        FilterControl control(*requests, [] { return QStringLiteral("en"); });
        // The spy is in place before start(), so the one expected signal is the change from
        // loading to not loading.
        QSignalSpy loading(&control, &FilterControl::isLoadingChanged);
        // Loading is already true before start(): it is the initial state, so a view shown early
        // does not take the missing catalogue for an empty one.
        EXPECT_TRUE(control.isLoading()) << what;
        control.start();
        ASSERT_TRUE(spinUntil([&] { return !control.isLoading(); }, 3000)) << what;
        EXPECT_EQ(loading.count(), 1) << what;
        EXPECT_EQ(control.filterData().has_value(), loaded) << what;
    }
    // Without network too.
    connectivity.value = VXNetworkStatus::Reachability::Disconnected;
    // Nothing reaches the server here, yet loading still has to end, or a user without network
    // would wait for ever.
    FilterControl offline(*requests, [] { return QStringLiteral("en"); });
    offline.start();
    ASSERT_TRUE(spinUntil([&] { return !offline.isLoading(); }));
    EXPECT_FALSE(offline.filterData().has_value());
}

TEST_F(FilterControlTest, IdsAndNamesInTheEditorsLanguage)
{
    startAndWait();
    ASSERT_TRUE(filters->filterData().has_value());
    // The leading 0 stands for "All" and is not in the catalogue; the server's ids 4 and 7 follow
    // in their own order.
    EXPECT_EQ(filters->getStyleIds(), (QList<int64_t>{0, 4, 7}));
    EXPECT_EQ(filters->getMusicalIdsWithAll(), (QList<int64_t>{0, 2, 5, 5}));

    EXPECT_EQ(filters->getMusicalsNameWithId(2), QStringLiteral("Electric guitar"));
    EXPECT_EQ(filters->getMusicalsNameWithId(5), QStringLiteral("Small guitar")) << "the last of the same id";
    // An id that the catalogue does not hold gives "All" rather than an empty name.
    EXPECT_EQ(filters->getMusicalsNameWithId(9), QStringLiteral("All"));
    EXPECT_EQ(filters->getStyleNameWithId(7), QStringLiteral("Jazz"));
    // The name lists have no "All" in front, so they are one shorter than the id lists: id index 1
    // (4) belongs to name index 0 ("Rock").
    EXPECT_EQ(filters->getStyleNames(), (QStringList{"Rock", "Jazz"}));
    EXPECT_EQ(filters->getInstrumentName(2), QStringLiteral("Electric guitar"));

    // The test asks for no reload after this switch. Both names of an entry come with the
    // catalogue, and the language is chosen at lookup.
    setLanguage("zh");
    EXPECT_EQ(filters->getMusicalsNameWithId(2), QString::fromUtf8("电吉他"));
    EXPECT_EQ(filters->getStyleNameWithId(4), QString::fromUtf8("摇滚"));
    EXPECT_EQ(filters->getMusicalsNames(), (QStringList{QString::fromUtf8("电吉他"), QString::fromUtf8("尤克里里"),
                                                        QString::fromUtf8("小吉他")}));
    EXPECT_EQ(filters->getStyleNameWithId(99), QString::fromUtf8("全部")) << "the translated \"All\"";
    EXPECT_EQ(filters->getMusicalsNameWithId(0), QString::fromUtf8("全部"));
}

TEST_F(FilterControlTest, WithoutACatalogueTheBuiltInInstruments)
{
    // start() is not called in this test, so the lookups run with no catalogue at all and the id
    // lists shrink to the "All" entry.
    EXPECT_EQ(filters->getStyleIds(), QList<int64_t>{0});
    EXPECT_EQ(filters->getMusicalIdsWithAll(), QList<int64_t>{0});
    EXPECT_TRUE(filters->getMusicalsNames().isEmpty());
    EXPECT_TRUE(filters->getStyleNames().isEmpty());
    EXPECT_EQ(filters->getStyleNameWithId(4), QStringLiteral("All"));
    // getInstrumentName() knows these three ids without a catalogue, whereas the style lookup
    // above falls back to "All".
    const std::tuple<int64_t, const char*, const char*> names[] = {
        {1, "Acoustic guitar", "木吉他"}, {2, "Electric guitar", "电吉他"}, {3, "Electric bass", "电贝司"}};
    for (const auto& [id, en, zh] : names) {
        setLanguage("en");
        EXPECT_EQ(filters->getInstrumentName(id), QString::fromUtf8(en));
        setLanguage("zh");
        EXPECT_EQ(filters->getInstrumentName(id), QString::fromUtf8(zh));
    }
    // Colours are 0xAARRGGBB, so the leading FF means fully opaque. The functions are static and
    // need neither a control nor a catalogue.
    const std::tuple<int64_t, QRgb, QRgb> colours[] = {
        {1, 0xFFE6AE3C, 0xFF564834}, {2, 0xFF3478FF, 0xFF294267}, {3, 0xFF28BB77, 0xFF35564B}};
    for (const auto& [id, text, background] : colours) {
        EXPECT_EQ(FilterControl::getInstrumentTextColor(id), text) << id;
        EXPECT_EQ(FilterControl::getInstrumentBgColor(id), background) << id;
    }
    // For an unknown id the exact colours are left open; they just have to differ, so that the
    // text can be read on its background.
    EXPECT_NE(FilterControl::getInstrumentTextColor(9), FilterControl::getInstrumentBgColor(9));
}

// The "lang" header follows the system, the names the editor.
TEST_F(FilterControlTest, TheSoundCloneCatalogueAsksInTheSystemsLanguage)
{
    signIn(QStringLiteral("tok"));
    // The two languages differ on purpose: with both set alike, the test could not tell which one
    // fills which header.
    systemLanguage = QStringLiteral("zh");
    setLanguage("en");
    startAndWait();
    const auto sent = server.requestsTo("/api/v1/tone/filterWhere");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("lang"), "zh");
    EXPECT_EQ(sent[0].header("Authorization"), "tok");
    EXPECT_EQ(server.requestsTo("/api/v1/FilterWhere")[0].header("Accept-language"), "en");
    EXPECT_EQ(filters->getStyleNameWithId(4), QStringLiteral("Rock"));

    ASSERT_TRUE(filters->toneFilterData().has_value());
    const auto& categories = filters->toneFilterData()->data.categories;
    // The server sent one category. An entry with id 0 is put in front, which moves "Amp" to index
    // 1.
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].id, 0);
    EXPECT_EQ(categories[1].en_name, QStringLiteral("Amp"));

    // Any system language other than "zh" is expected to be sent as "en", here shown with "de".
    // The request at index 1 is this reload, index 0 the one from start().
    systemLanguage = QStringLiteral("de");
    filters->getToneFilterData();
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo("/api/v1/tone/filterWhere").size() == 2; }));
    EXPECT_EQ(server.requestsTo("/api/v1/tone/filterWhere")[1].header("lang"), "en");
}

TEST_F(FilterControlTest, TheSoundCloneCatalogueKeepsItsValueOnAFailedRequestOnly)
{
    startAndWait();
    ASSERT_TRUE(filters->toneFilterData().has_value());
    // Counts the requests before asking, waits for one more, then leaves 100 ms for the reply to
    // be handled, since a kept value gives no signal to wait for.
    const auto reload = [&](StandInReply reply) {
        server.script("/api/v1/tone/filterWhere", reply);
        QSignalSpy changed(filters.get(), &FilterControl::toneFilterDataChanged);
        const auto before = server.requestsTo("/api/v1/tone/filterWhere").size();
        filters->getToneFilterData();
        spinUntil([&] { return server.requestsTo("/api/v1/tone/filterWhere").size() > before; });
        spinFor(100);
    };
    // The body is a perfectly readable catalogue, so it is the status 500 alone that makes this a
    // failed request.
    reload(StandInReply::json(kToneCatalogue, 500));
    EXPECT_TRUE(filters->toneFilterData().has_value()) << "an error status keeps it";
    reload(StandInReply::json("{}").as(StandInReply::Mode::closeWithoutAnswer));
    EXPECT_TRUE(filters->toneFilterData().has_value()) << "a failed request keeps it";
    reload(StandInReply::json(R"({"code":200,"state":"s","msg":null,"data":{}})"));
    EXPECT_FALSE(filters->toneFilterData().has_value()) << "a reply that does not read clears it";
    // Loads a value again, since otherwise the next case would have nothing to clear.
    reload(StandInReply::json(kToneCatalogue));
    EXPECT_TRUE(filters->toneFilterData().has_value());
    reload(StandInReply::json("[1,2]"));
    EXPECT_FALSE(filters->toneFilterData().has_value()) << "a reply that is no object clears it";
}

TEST_F(FilterControlTest, LoadsOnceOnFirstUseAndReloadsOnlyWhenAsked)
{
    // The second call comes before any reply has arrived, and startAndWait() adds a third.
    // Together they may cause just one request per catalogue.
    filters->start();
    filters->start();
    startAndWait();
    EXPECT_EQ(server.requestsTo("/api/v1/FilterWhere").size(), 1);
    EXPECT_EQ(server.requestsTo("/api/v1/tone/filterWhere").size(), 1);
    // The spy is created after the first load, so it sees the reload alone. A reload is silent:
    // isLoading() stays false while it runs.
    QSignalSpy loading(filters.get(), &FilterControl::isLoadingChanged);
    filters->getData();
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo("/api/v1/FilterWhere").size() == 2; }));
    spinFor(50);
    EXPECT_EQ(loading.count(), 0);
    EXPECT_FALSE(filters->isLoading());
}

} // namespace
