// The community records: what their strict readers accept and make of each value, and the key
// order of their writers.
#include "model/cloud/VXModelCloudPreset.h"
#include "model/cloud/VXModelFilter.h"
#include "model/cloud/tone_cloud_model.h"
#include "model/cloud/tone_filter_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ojson = nlohmann::ordered_json;

// Malformed text throws here, so a typing error in a test's own JSON is never mistaken for a
// reader's refusal. The ordered type keeps keys in the order they were added, which the writer
// tests depend on.
ojson parse(const char* text) { return ojson::parse(text); }

// The smallest patch entry that reads: its required keys.
ojson patchEntry()
{
    // The counters all have different values, so a reader or writer that swaps two of them is
    // caught when the written text is compared.
    return parse(R"({"id":1,"name":"Crunch","author":"ann","download_num":3,"praise_num":4,"comments_num":5,
                     "share_num":6,"is_praise":0,"preset_num":2})");
}

// The smallest sound-clone entry that reads.
ojson toneEntry() { return parse(R"({"tags_name":"warm"})"); }

// The icon and the two date keys are left out on purpose of the minimum: the reader accepts their
// absence, and the writer test shows them coming back as empty texts.
ojson category(int id, const char* name)
{
    ojson c = parse(R"({"zh_name":"","en_name":"","font_color":"#fff","light_bg_color":"#111","dark_bg_color":"#222",
                        "status":1})");
    // The id is added after the other keys. The writer is still expected to put it first, which
    // shows that its order does not come from the input.
    c["id"] = id;
    c["zh_name"] = c["en_name"] = name;
    return c;
}

// Builds a complete reply that the reader accepts, for tests to use whole or damage in one place.
// The list sizes matter: two categories, one style, one product and one instrument are what the
// counts in the tests start from.
ojson toneCatalogue()
{
    ojson data = ojson::object();
    data["categories"] = ojson::array({category(3, "Amp"), category(5, "Pedal")});
    data["styles"] = ojson::array({category(8, "Rock")});
    // The null updated_at is deliberate input: a product's null must be written back as null, not
    // as an empty text.
    data["products"] = ojson::array({parse(R"({"id":1,"product_type_id":1,"product_id":97,"product_type_zh_name":"a",
        "product_type_en_name":"b","product_name":"c","product_cover":"d","compatible_products":"e","status":1,
        "created_at":"2024-01-01","updated_at":null})")});
    data["musicalInstruments"] =
        ojson::array({parse(R"({"id":2,"name":"电吉他","en_name":"Electric guitar","color":["#1","#2"],"icon":"i"})")});
    data["sort"] = ojson::array({parse(R"({"name":"Latest","value":"t.id desc"})")});
    data["tags"] = ojson::array({parse(R"({"id":9,"name":"warm"})")});
    // The outer fields are parsed first and data is added last, giving the same top-level order
    // that the writer is expected to produce.
    ojson reply = parse(R"({"code":200,"state":"success","msg":""})");
    reply["data"] = data;
    return reply;
}

// One change to the smallest entry and what must come of it. The check receives the record only
// when reading succeeded; a null check in the table marks a change that must make the reader fail.
struct PatchCase {
    const char* what;
    std::function<void(ojson&)> change;
    // Nothing: the reader fails.
    std::function<void(const VXModelCloudPreset&)> check;
};

TEST(CommunityRecords, PatchEntryValues)
{
    const ojson style = parse(R"({"id":4,"zh_name":"摇滚","en_name":"Rock","displayedName":"Rock"})");
    const ojson product = parse(R"({"product_id":97,"name":"QX-720","cover":"c.png","font_color":"#fff"})");
    // The optional fields differ in strictness. For showDetail, 1 and true mean true but 2 means
    // false, so it is no plain non-zero test, and a text fails. A text in styles_id or audio_url
    // reads as an empty list, while a list holding a wrong element fails the entry. Counters must
    // be whole numbers: 2.5 is refused, and so is 18446744073709551615, which fits an unsigned
    // 64-bit number but is above the signed maximum of 9223372036854775807.
    const std::vector<PatchCase> cases = {
        {"showDetail 1", [](ojson& j) { j["showDetail"] = 1; }, [](auto& p) { EXPECT_TRUE(p.showDetail); }},
        {"showDetail 2", [](ojson& j) { j["showDetail"] = 2; }, [](auto& p) { EXPECT_FALSE(p.showDetail); }},
        {"showDetail 0", [](ojson& j) { j["showDetail"] = 0; }, [](auto& p) { EXPECT_FALSE(p.showDetail); }},
        {"showDetail true", [](ojson& j) { j["showDetail"] = true; }, [](auto& p) { EXPECT_TRUE(p.showDetail); }},
        {"showDetail absent", [](ojson&) {}, [](auto& p) { EXPECT_FALSE(p.showDetail); }},
        {"showDetail text", [](ojson& j) { j["showDetail"] = "1"; }, nullptr},
        {"styles_id a text", [](ojson& j) { j["styles_id"] = "3"; }, [](auto& p) { EXPECT_TRUE(p.styles_id.empty()); }},
        {"styles_id with a null", [&](ojson& j) { j["styles_id"] = ojson::array({nullptr, style}); },
         [](auto& p) {
             // The null keeps its place as an empty slot, so two elements in give two elements
             // out. The size is asserted first because the lines below index into the list.
             ASSERT_EQ(p.styles_id.size(), 2u);
             EXPECT_FALSE(p.styles_id[0].has_value());
             ASSERT_TRUE(p.styles_id[1].has_value());
             EXPECT_EQ(p.styles_id[1]->zh_name, QString::fromUtf8("摇滚"));
         }},
        {"styles_id with a number", [](ojson& j) { j["styles_id"] = ojson::array({3}); }, nullptr},
        {"styles_id with a style missing a key", [&](ojson& j) {
             // A style that lacks one key is not skipped or kept as an empty slot: it fails the
             // whole entry, unlike a null.
             ojson bad = style;
             bad.erase("displayedName");
             j["styles_id"] = ojson::array({bad});
         }, nullptr},
        {"product_id an integer", [](ojson& j) { j["product_id"] = 97; },
         [](auto& p) { EXPECT_FALSE(p.product_id.has_value()); }},
        {"product_id an object", [&](ojson& j) { j["product_id"] = product; },
         [](auto& p) {
             // An integer in product_id is accepted but gives no product, while an object is read
             // in full. The value is asserted before it is dereferenced.
             ASSERT_TRUE(p.product_id.has_value());
             EXPECT_EQ(p.product_id->product_id, 97);
             EXPECT_EQ(p.product_id->name, QStringLiteral("QX-720"));
         }},
        {"product_id an object missing a key", [&](ojson& j) {
             // Once product_id is an object it must be complete, so a missing cover fails the
             // entry and does not merely leave the product empty.
             j["product_id"] = product;
             j["product_id"].erase("cover");
         }, nullptr},
        {"no download_num", [](ojson& j) { j.erase("download_num"); }, nullptr},
        {"download_num null", [](ojson& j) { j["download_num"] = nullptr; }, nullptr},
        {"download_num a text", [](ojson& j) { j["download_num"] = "3"; }, nullptr},
        {"download_num a fraction", [](ojson& j) { j["download_num"] = 2.5; }, nullptr},
        {"download_num past 64 bits", [](ojson& j) { j["download_num"] = 18446744073709551615ull; }, nullptr},
        {"no id", [](ojson& j) { j.erase("id"); }, nullptr},
        {"no desc", [](ojson&) {}, [](auto& p) { EXPECT_EQ(p.desc, QString()); }},
        {"desc null", [](ojson& j) { j["desc"] = nullptr; }, [](auto& p) { EXPECT_EQ(p.desc, QString()); }},
        {"desc a number", [](ojson& j) { j["desc"] = 5; }, nullptr},
        {"musical_instruments_id a number", [](ojson& j) { j["musical_instruments_id"] = 2; }, nullptr},
        {"audio_url a text", [](ojson& j) { j["audio_url"] = "x"; }, [](auto& p) { EXPECT_TRUE(p.audio_url.isEmpty()); }},
        {"audio_url with a number", [](ojson& j) { j["audio_url"] = ojson::array({"a", 1}); }, nullptr},
        {"tags_name absent", [](ojson&) {}, [](auto& p) { EXPECT_FALSE(p.tags_name.has_value()); }},
        {"tags_name a list", [](ojson& j) { j["tags_name"] = ojson::array({"a", "b"}); },
         [](auto& p) { EXPECT_EQ(p.tags_name, (QStringList{"a", "b"})); }},
        {"avatar_url any value", [](ojson& j) { j["avatar_url"] = 5; }, [](auto& p) { EXPECT_EQ(p.avatar_url, 5); }},
        {"uid absent", [](ojson&) {}, [](auto& p) { EXPECT_EQ(p.uid, 0); }},
        {"isPlayingAudio a number", [](ojson& j) { j["isPlayingAudio"] = 1; }, nullptr},
        {"not an object", [](ojson& j) { j = ojson::array(); }, nullptr},
    };
    for (const PatchCase& c : cases) {
        // Every case starts from a new minimal entry, so changes do not add up.
        ojson j = patchEntry();
        c.change(j);
        // Filled in by the reader when it fails. The loop requires a reason for each refusal and
        // adds it to the message when an entry is refused unexpectedly.
        QString why;
        const auto entry = VXModelCloudPreset::fromJson(j, &why);
        // The table's expected outcome is whether a check is present. The assertion ends the test
        // on a mismatch, which also keeps an empty check from being called on an entry that should
        // have failed.
        ASSERT_EQ(entry.has_value(), c.check != nullptr) << c.what << ": " << why.toStdString();
        if (entry)
            c.check(*entry);
        else
            EXPECT_FALSE(why.isEmpty()) << c.what;
    }
}

// Compares the key list as well as the complete text, then reads the text's source back, so order,
// defaults and values are all covered.
TEST(CommunityRecords, PatchEntryWriterPutsStylesLast)
{
    ojson j = patchEntry();
    // The input sets styles_id before product_id, the reverse of the expected output. The null
    // after the style must survive both reading and writing.
    j["styles_id"] = ojson::array({parse(R"({"id":4,"zh_name":"z","en_name":"e","displayedName":"d"})"), nullptr});
    j["product_id"] = parse(R"({"product_id":97,"name":"n","cover":"c","font_color":"f"})");
    // Goes in as the number 1 and comes out as true, since the record holds a boolean.
    j["showDetail"] = 1;
    j["tags_name"] = ojson::array({"t"});
    const auto entry = VXModelCloudPreset::fromJson(j);
    ASSERT_TRUE(entry.has_value());
    const ojson written = entry->toJson();
    std::vector<std::string> keys;
    for (const auto& item : written.items())
        keys.push_back(item.key());
    // The keys that the input never had are listed too, because the writer puts out every field
    // whether or not it was received. Comparing keys first makes a misplaced one easier to spot
    // than in the long text below.
    const std::vector<std::string> expected = {
        "id", "name", "author", "desc", "version_no", "created_at", "uid", "musical_instruments_id", "product_name",
        "download_num", "video_url", "song", "band", "musicians", "praise_num", "comments_num", "share_num",
        "avatar_url", "is_praise", "preset_num", "audioIndex", "showDetail", "showHoverInfo", "isPlayingAudio",
        "cover_image", "tags_name", "audio_url", "uploaded_audio_url", "product_id", "styles_id"};
    EXPECT_EQ(keys, expected);
    // The text also fixes what absent values become: empty texts for desc and song, 0 for uid, an
    // empty list for audio_url, and null for avatar_url and uploaded_audio_url.
    EXPECT_EQ(written.dump(),
              R"({"id":1,"name":"Crunch","author":"ann","desc":"","version_no":"","created_at":"","uid":0,)"
              R"("musical_instruments_id":"","product_name":"","download_num":3,"video_url":"","song":"","band":"",)"
              R"("musicians":"","praise_num":4,"comments_num":5,"share_num":6,"avatar_url":null,"is_praise":0,)"
              R"("preset_num":2,"audioIndex":0,"showDetail":true,"showHoverInfo":0,"isPlayingAudio":false,)"
              R"("cover_image":"","tags_name":["t"],"audio_url":[],"uploaded_audio_url":null,)"
              R"("product_id":{"product_id":97,"name":"n","cover":"c","font_color":"f"},)"
              R"("styles_id":[{"id":4,"zh_name":"z","en_name":"e","displayedName":"d"},null]})");
    // What it writes reads back to the same record.
    EXPECT_EQ(VXModelCloudPreset::fromJson(written), entry);
}

// Has the same form as the patch case, but for the sound-clone reader, whose rules for several
// fields of the same name are different.
struct ToneCase {
    const char* what;
    std::function<void(ojson&)> change;
    std::function<void(const ToneListElement&)> check; // nothing: the reader fails
};

TEST(CommunityRecords, SoundCloneEntryValues)
{
    // A text given for a URL list is split at commas, so "a,b" gives two entries; an empty text
    // gives one empty entry, while an absent key gives none. The instrument id must be a text of
    // plain decimal digits: "2" reads as 2, but the number 2, "2x" and "0x10" all fail. A style id
    // is checked as a number yet kept as text, "0" when absent. An integer product_id is kept and
    // an object refused, the reverse of a patch entry's treatment.
    const std::vector<ToneCase> cases = {
        {"file_url a text with a comma", [](ojson& j) { j["file_url"] = "a,b"; },
         [](auto& e) { EXPECT_EQ(e.file_url, (QStringList{"a", "b"})); }},
        {"audio_url a text", [](ojson& j) { j["audio_url"] = "x"; }, [](auto& e) { EXPECT_EQ(e.audio_url, QStringList{"x"}); }},
        {"video_url empty text", [](ojson& j) { j["video_url"] = ""; }, [](auto& e) { EXPECT_EQ(e.video_url, QStringList{""}); }},
        {"file_url a list", [](ojson& j) { j["file_url"] = ojson::array({"u1", "u2"}); },
         [](auto& e) { EXPECT_EQ(e.file_url, (QStringList{"u1", "u2"})); }},
        {"file_url absent", [](ojson&) {}, [](auto& e) { EXPECT_TRUE(e.file_url.isEmpty()); }},
        {"file_url with a number", [](ojson& j) { j["file_url"] = ojson::array({"a", 2}); }, nullptr},
        {"no tags_name", [](ojson& j) { j.erase("tags_name"); }, nullptr},
        {"tags_name null", [](ojson& j) { j["tags_name"] = nullptr; }, nullptr},
        {"tags_name a list", [](ojson& j) { j["tags_name"] = ojson::array({"a"}); },
         [](auto& e) { EXPECT_EQ(e.tags_name, QStringList{"a"}); }},
        {"nickname from author", [](ojson& j) { j["author"] = "Al"; }, [](auto& e) { EXPECT_EQ(e.nickname, QStringLiteral("Al")); }},
        {"nickname over author", [](ojson& j) { j["author"] = "Al"; j["nickname"] = "Nick"; },
         [](auto& e) { EXPECT_EQ(e.nickname, QStringLiteral("Nick")); }},
        {"no nickname, no author", [](ojson&) {}, [](auto& e) { EXPECT_EQ(e.nickname, QString()); }},
        {"musical_instruments_id \"2\"", [](ojson& j) { j["musical_instruments_id"] = "2"; },
         [](auto& e) { EXPECT_EQ(e.musical_instruments_id, 2); }},
        {"musical_instruments_id absent", [](ojson&) {}, [](auto& e) { EXPECT_EQ(e.musical_instruments_id, 0); }},
        {"musical_instruments_id 2", [](ojson& j) { j["musical_instruments_id"] = 2; }, nullptr},
        {"musical_instruments_id \"2x\"", [](ojson& j) { j["musical_instruments_id"] = "2x"; }, nullptr},
        {"musical_instruments_id \"0x10\"", [](ojson& j) { j["musical_instruments_id"] = "0x10"; }, nullptr},
        {"styles_id \"7\"", [](ojson& j) { j["styles_id"] = "7"; }, [](auto& e) { EXPECT_EQ(e.styles_id, QStringLiteral("7")); }},
        {"styles_id absent", [](ojson&) {}, [](auto& e) { EXPECT_EQ(e.styles_id, QStringLiteral("0")); }},
        {"styles_id \"rock\"", [](ojson& j) { j["styles_id"] = "rock"; }, nullptr},
        {"styles_id 7", [](ojson& j) { j["styles_id"] = 7; }, nullptr},
        {"product_id 97", [](ojson& j) { j["product_id"] = 97; }, [](auto& e) { EXPECT_EQ(e.product_id, 97); }},
        {"product_id an object", [](ojson& j) { j["product_id"] = parse(R"({"product_id":97})"); }, nullptr},
        {"id absent", [](ojson&) {}, [](auto& e) { EXPECT_FALSE(e.id.has_value()); }},
        {"name a number", [](ojson& j) { j["name"] = 1; }, nullptr},
    };
    for (const ToneCase& c : cases) {
        // The starting entry holds tags_name alone, so every other key is shown to be optional by
        // the cases that leave it out.
        ojson j = toneEntry();
        c.change(j);
        const auto entry = ToneListElement::fromMap(j);
        // This reader gives no reason for a failure, so the case's name is all the message can
        // offer. Stopping here also protects the call to the check below.
        ASSERT_EQ(entry.has_value(), c.check != nullptr) << c.what;
        if (entry)
            c.check(*entry);
    }
}

// The browse lists try the sound-clone reader first: a patch entry must fail it, and read as what
// it is.
TEST(CommunityRecords, APatchEntryFailsTheSoundCloneReader)
{
    ojson patch = patchEntry();
    // Without tags_name the sound-clone reader would fail for that alone. Supplying it takes the
    // easy reason away and leaves the product object to make the difference.
    patch["tags_name"] = ojson::array({"t"});
    patch["product_id"] = parse(R"({"product_id":97,"name":"n","cover":"c","font_color":"f"})");
    EXPECT_FALSE(ToneListElement::fromMap(patch).has_value());
    // The same bytes of input must still read as a patch entry, or falling back to the second
    // reader would lose the entry.
    EXPECT_TRUE(VXModelCloudPreset::fromJson(patch).has_value());
}

TEST(CommunityRecords, SoundCloneListReply)
{
    // The reply has no code or msg and its count is null, none of which stops the reading. The two
    // elements give tags_name once as a text and once as a list, so both forms are accepted side
    // by side.
    ojson reply = parse(R"({"data":{"count":null,"list":[{"tags_name":"a","id":5},{"tags_name":["b"]}]}})");
    const auto model = ToneCloudModel::fromMap(reply);
    ASSERT_TRUE(model.has_value());
    // An absent code reads as 0 and an absent msg as an empty text, so these values alone do not
    // show that the server sent them.
    EXPECT_EQ(model->code, 0);
    EXPECT_EQ(model->msg, QString());
    ASSERT_EQ(model->data.list.size(), 2u);
    EXPECT_EQ(model->data.list[0].id, 5);
    // One element that fails, or one that is not an object, fails the whole reply.
    reply["data"]["list"].push_back(parse(R"({"id":6})"));
    EXPECT_FALSE(ToneCloudModel::fromMap(reply).has_value());
    // Replaces the element just added, so the null is now the only bad one. Here a null is a
    // failure, whereas in a patch entry's styles_id it is kept as an empty slot.
    reply["data"]["list"].back() = nullptr;
    EXPECT_FALSE(ToneCloudModel::fromMap(reply).has_value());
    // Although code and msg may be left out, data may not.
    EXPECT_FALSE(ToneCloudModel::fromMap(parse(R"({"code":200})")).has_value());
}

TEST(CommunityRecords, SoundCloneCatalogueWithAndWithoutAllEntries)
{
    // Called with one argument, the reader puts an extra "All" entry at the front of the
    // categories, styles and instruments.
    const auto withAll = ToneFilterModel::fromMap(toneCatalogue());
    ASSERT_TRUE(withAll.has_value());
    const auto& d = withAll->data;
    // Two received categories and the added one make three. The assertion guards the indexing that
    // follows.
    ASSERT_EQ(d.categories.size(), 3u);
    // The added entry has id 0, with "All" in both languages and its colour and status left blank.
    EXPECT_EQ(d.categories[0].id, 0);
    EXPECT_EQ(d.categories[0].zh_name, QStringLiteral("All"));
    EXPECT_EQ(d.categories[0].en_name, QStringLiteral("All"));
    EXPECT_EQ(d.categories[0].font_color, QString());
    EXPECT_EQ(d.categories[0].status, 0);
    // The received entries follow in their own order, each moved back by one place.
    EXPECT_EQ(d.categories[1].id, 3);
    ASSERT_EQ(d.styles.size(), 2u);
    EXPECT_EQ(d.styles[0].en_name, QStringLiteral("All"));
    ASSERT_EQ(d.musicalInstruments.size(), 2u);
    EXPECT_EQ(d.musicalInstruments[0].id, 0);
    EXPECT_EQ(d.musicalInstruments[0].name, QStringLiteral("All"));
    EXPECT_TRUE(d.musicalInstruments[0].color.isEmpty());
    // Products get no added entry, so the single received one is still alone.
    EXPECT_EQ(d.products.size(), 1u);

    // Passing false turns the additions off, and the counts fall back to what the reply held: two,
    // one and one.
    const auto asReceived = ToneFilterModel::fromMap(toneCatalogue(), false);
    ASSERT_TRUE(asReceived.has_value());
    EXPECT_EQ(asReceived->data.categories.size(), 2u);
    EXPECT_EQ(asReceived->data.styles.size(), 1u);
    EXPECT_EQ(asReceived->data.musicalInstruments.size(), 1u);
}

TEST(CommunityRecords, SoundCloneCatalogueFailsAsAWhole)
{
    // Each change breaks a single thing in an otherwise good reply, at the top level, in data or
    // inside a list element. Two valid categories do not save a list whose third element is a
    // text: nothing is skipped, and the whole catalogue is refused.
    const std::vector<std::pair<const char*, std::function<void(ojson&)>>> cases = {
        {"msg null", [](ojson& j) { j["msg"] = nullptr; }},
        {"no code", [](ojson& j) { j.erase("code"); }},
        {"state a number", [](ojson& j) { j["state"] = 1; }},
        {"data a list", [](ojson& j) { j["data"] = ojson::array(); }},
        {"no tags", [](ojson& j) { j["data"].erase("tags"); }},
        {"a category that is a text", [](ojson& j) { j["data"]["categories"].push_back("x"); }},
        {"a category without status", [](ojson& j) { j["data"]["categories"][0].erase("status"); }},
        {"an instrument colour that is a number", [](ojson& j) { j["data"]["musicalInstruments"][0]["color"] = ojson::array({1}); }},
        {"a sort without value", [](ojson& j) { j["data"]["sort"][0].erase("value"); }},
    };
    for (const auto& [what, change] : cases) {
        // The catalogue is built again for each case, so one damage cannot hide the effect of the
        // next.
        ojson j = toneCatalogue();
        change(j);
        EXPECT_FALSE(ToneFilterModel::fromMap(j).has_value()) << what;
    }
}

TEST(CommunityRecords, SoundCloneCatalogueWritersKeepTheTableOrder)
{
    // Read without the "All" entries, so index 0 in every list is an entry the reply really held
    // and can be compared with it.
    const auto model = ToneFilterModel::fromMap(toneCatalogue(), false);
    ASSERT_TRUE(model.has_value());
    const ojson map = model->toMap();
    std::vector<std::string> top, data;
    for (const auto& i : map.items())
        top.push_back(i.key());
    // The map is const, so indexing cannot create a missing key: data must already be there.
    for (const auto& i : map["data"].items())
        data.push_back(i.key());
    EXPECT_EQ(top, (std::vector<std::string>{"code", "state", "msg", "data"}));
    EXPECT_EQ(data, (std::vector<std::string>{"categories", "styles", "products", "musicalInstruments", "sort", "tags"}));
    // The id leads although the input had it near the end, and the icon and dates that were never
    // sent are written as empty texts.
    EXPECT_EQ(model->data.categories[0].toJson(),
              R"({"id":3,"zh_name":"Amp","en_name":"Amp","font_color":"#fff","light_bg_color":"#111",)"
              R"("dark_bg_color":"#222","icon":"","status":1,"created_at":"","updated_at":""})");
    // The null date stays null here, in contrast to a category, where an absent date becomes an
    // empty text.
    EXPECT_EQ(model->data.products[0].toJson(),
              R"({"id":1,"product_type_id":1,"product_id":97,"product_type_zh_name":"a","product_type_en_name":"b",)"
              R"("product_name":"c","product_cover":"d","compatible_products":"e","status":1,)"
              R"("created_at":"2024-01-01","updated_at":null})");
    // Characters outside ASCII are written as they are, not as escape sequences.
    EXPECT_EQ(model->data.musicalInstruments[0].toJson(),
              R"({"id":2,"name":"电吉他","en_name":"Electric guitar","color":["#1","#2"],"icon":"i"})");
    EXPECT_EQ(model->data.sort[0].toJson(), R"({"name":"Latest","value":"t.id desc"})");
    EXPECT_EQ(model->data.tags[0].toJson(), R"({"id":9,"name":"warm"})");
    // Read back as received, it is the same catalogue.
    EXPECT_EQ(ToneFilterModel::fromMap(ojson::parse(model->toJson()), false), model);
}

TEST(CommunityRecords, PatchCatalogue)
{
    // The patch catalogue is read from the data object directly, with no code or msg around it.
    // Its proList opens with a null to show that empty slots are allowed there.
    ojson data = parse(R"({
        "proList":[null,{"product_id":97,"name":"n","cover":"c","prest_bind_product_id":"97","language":1,"type":"t",
                         "product_type_id":1,"iterationList":[{"v":1}],"product_color":"#f"}],
        "musicals":[{"id":2,"name":"电吉他","en_name":"Electric guitar","color":["#1"],"icon":"i"}],
        "styles":[{"id":4,"zh_name":"摇滚","en_name":"Rock","displayedName":"Rock"}],
        "tags":[{"id":1,"name":"t","isCheck":false}],
        "sort":[{"name":"Latest","value":"id desc"}]})");
    const auto filter = VXModelFilter::fromJson(data);
    ASSERT_TRUE(filter.has_value());
    // The null counts as an element, so the real product sits at index 1. The size is asserted
    // before either index is used.
    ASSERT_EQ(filter->proList.size(), 2u);
    EXPECT_FALSE(filter->proList[0].has_value());
    // The content of iterationList is kept as raw JSON and not turned into a type of its own, so
    // an arbitrary object inside it comes through unchanged.
    EXPECT_EQ(filter->proList[1]->iterationList, parse(R"([{"v":1}])"));
    const ojson written = filter->toJson();
    std::vector<std::string> keys;
    for (const auto& i : written.items())
        keys.push_back(i.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"proList", "musicals", "styles", "tags", "sort"}));
    EXPECT_EQ(written["proList"][1].dump(),
              R"({"product_id":97,"name":"n","cover":"c","prest_bind_product_id":"97","language":1,"type":"t",)"
              R"("product_type_id":1,"iterationList":[{"v":1}],"product_color":"#f"})");
    // The null slot is part of this comparison, so it too must be written and read back in its
    // place.
    EXPECT_EQ(VXModelFilter::fromJson(written), filter);

    // Here isCheck must be a true boolean and 0 is refused, while a patch entry's showDetail takes
    // numbers. The iterationList may hold free content but has to be a list. That change goes to
    // index 1 because index 0 is the null slot.
    const std::vector<std::pair<const char*, std::function<void(ojson&)>>> failing = {
        {"no sort", [](ojson& j) { j.erase("sort"); }},
        {"a tag without isCheck", [](ojson& j) { j["tags"][0].erase("isCheck"); }},
        {"isCheck a number", [](ojson& j) { j["tags"][0]["isCheck"] = 0; }},
        {"a style that is a number", [](ojson& j) { j["styles"].push_back(4); }},
        {"iterationList an object", [](ojson& j) { j["proList"][1]["iterationList"] = ojson::object(); }},
    };
    for (const auto& [what, change] : failing) {
        // Works on a copy, so the shared data stays whole for the next case.
        ojson j = data;
        change(j);
        EXPECT_FALSE(VXModelFilter::fromJson(j).has_value()) << what;
    }
}

} // namespace
