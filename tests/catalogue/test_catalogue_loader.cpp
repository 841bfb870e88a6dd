// Loading a catalogue: its skip rules by model and firmware, its failure rule, and every lookup.
#include "CatalogueTestSupport.h"

#include "model/VXCaptureList.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using namespace vxtest;

// The texts under the "2" keys differ from the plain "en" and "中文" that
// SkipRulesFollowModelAndFirmware expects otherwise, so the test can tell which pair the loader
// picked. Resolution and Momentary are the two parameters whose presence depends on the device.
ojson freezeModel()
{
    ojson freeze = modelJson("Freeze", "FREQ", 0x4000034,
                             ojson::array({knobJson("Mix", 0, 1, "ValToStr_030", 0, 100, 100),
                                           knobJson("Resolution", 1, 2, "ValToStr_174", 0, 3, 1),
                                           knobJson("Hold", 2, 3, "ValToStr_000", 0, 1, 0),
                                           knobJson("Momentary", 3, 3, "ValToStr_000", 0, 1, 0)}));
    freeze["descriptionEN2"] = "short en";
    freeze["descriptionCN2"] = "短描述";
    return freeze;
}

// Puts models that the skip rules drop next to Room, which has to survive on every device. The
// codes and category positions are repeated as literals in SkipRulesFollowModelAndFirmware, so a
// change here needs the same change there.
QByteArray ruleCatalogue()
{
    ojson freq = ojson::array({freezeModel(),
                               modelJson("Feedback", "FREQ", 0x4000035, ojson::array({knobJson("Latch", 0, 3, "ValToStr_000", 0, 1, 0)})),
                               modelJson("Vocal Harmony", "FREQ", 0x4000036, ojson::array({knobJson("Mix", 0, 1, "ValToStr_030", 0, 100, 50)})),
                               modelJson("Octave", "FREQ", 0x4000001, ojson::array({knobJson("Mix", 0, 1, "ValToStr_030", 0, 100, 50)}))});
    ojson rvb = ojson::array({modelJson("Velvet Verb HQ", "RVB", 0x0E000001, ojson::array({knobJson("Mix", 0, 1, "ValToStr_030", 0, 100, 30)})),
                              modelJson("Room", "RVB", 0x0E000002, ojson::array({knobJson("Mix", 0, 1, "ValToStr_030", 0, 100, 30)}))});
    ojson drv = ojson::array({modelJson("Bass Grinder HQ", "DRV", 0x06000001, ojson::array({knobJson("Drive", 0, 1, "", 0, 10, 5)}))});
    ojson capture = ojson::array({modelJson("Slot 1", "CATCH", 0x0F000000, ojson::array({knobJson("Level", 0, 1, "ValToStr_039", -20, 20, 0)}))});
    ojson clone = ojson::array({modelJson("Clone 1", "CLONE", 0x14000001, ojson::array({knobJson("Level", 0, 1, "ValToStr_039", -20, 20, 0)}))});
    return catalogueText(ojson::array({categoryJson("FREQ", 0, freq), categoryJson("RVB", 1, rvb), categoryJson("DRV", 2, drv),
                                       categoryJson("CATCH", 3, capture), categoryJson("CLONE", 4, clone)}));
}

// Keeps the order of the list, so comparing the result with a QStringList checks order and
// duplicates as well as membership.
template <typename Model>
QStringList namesOf(const QList<std::shared_ptr<Model>>& models)
{
    QStringList names;
    for (const auto& m : models)
        names << m->name;
    return names;
}

// Dereferences the model without a check, so the caller has to rule out null first.
QStringList knobNames(const std::shared_ptr<VXModel>& model)
{
    QStringList names;
    for (const auto& k : model->knobs)
        names << k->name;
    return names;
}

using LoaderTest = CatalogueTest;

TEST_F(LoaderTest, EmptyCatalogStillCompletes)
{
    // The counter has to exist before the load and is read only after drainEvents(), so an event
    // that arrives through the queue is counted too.
    EventCounter<VXloadJsonFinishEvent> finished;
    const auto result = center().loadCatalogueText(catalogueText(ojson::array()), everythingRules());
    drainEvents();
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(center().categories().isEmpty());
    EXPECT_EQ(finished.count, 1);
}

// A JSON number where a number text belongs stops the load: finished categories stay, the one
// being read is lost, and no completion event is fired.
TEST_F(LoaderTest, FailureKeepsFinishedCategoriesAndFiresNothing)
{
    // The knob is valid except that DefaultValue becomes the JSON number 1 instead of a text.
    ojson bad = knobJson("Level", 0, 1, "ValToStr_039", -20, 20, 0);
    bad["DefaultValue"] = 1;
    // The bad knob sits in the middle category: DYN is finished by then, FREQ is being read, and
    // WAH comes after the stop. That is why exactly one category remains.
    const QByteArray text = catalogueText(ojson::array(
        {categoryJson("DYN", 0, ojson::array({modelJson("Comp", "DYN", 1, ojson::array({knobJson("Level", 0, 1, "ValToStr_039", -20, 20, 0)}))})),
         categoryJson("FREQ", 1, ojson::array({modelJson("Octave", "FREQ", 2, ojson::array({bad}))})),
         categoryJson("WAH", 2, ojson::array())}));
    EventCounter<VXloadJsonFinishEvent> finished;
    const auto result = center().loadCatalogueText(text, everythingRules());
    drainEvents();
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(center().categories().size(), 1);
    EXPECT_EQ(center().categories().at(0)->name, QStringLiteral("DYN"));
    EXPECT_EQ(finished.count, 0);
}

// Each case spoils one key of an otherwise valid knob and checks the exact message, so a load that
// fails for some other reason does not pass as a success here.
TEST_F(LoaderTest, EveryMalformedValueStopsTheLoad)
{
    struct Case {
        const char* what;
        // Takes the knob by reference because it edits the fresh copy that the loop builds for
        // each case.
        std::function<void(ojson&)> spoil; // applied to the knob
        const char* message;
    } cases[] = {
        {"number text that does not read", [](ojson& k) { k["DisplayMax"] = "ten"; }, "Invalid double"},
        {"missing required key", [](ojson& k) { k.erase("Codeing"); }, "Missing key"},
        {"number in place of a text", [](ojson& k) { k["Codeing"] = 39; }, "Expected a text"},
        {"integer text that is not whole", [](ojson& k) { k["Type"] = "1.5"; }, "Invalid integer"},
        {"bad optional Sync", [](ojson& k) { k["Sync"] = "x"; }, "Invalid integer"},
        {"bad optional knobID", [](ojson& k) { k["knobID"] = "?"; }, "Invalid double"},
        {"ID beyond any parameter number", [](ojson& k) { k["ID"] = "1e30"; }, "Parameter number out of range"},
    };
    // DYN is the only category and is still being read when the bad knob turns up, so no finished
    // category is left behind and the list stays empty.
    for (const auto& c : cases) {
        ojson knob = knobJson("Level", 0, 1, "ValToStr_039", -20, 20, 0);
        c.spoil(knob);
        const auto result = center().loadCatalogueText(
            catalogueText(ojson::array({categoryJson("DYN", 0, ojson::array({modelJson("Comp", "DYN", 1, ojson::array({knob}))}))})),
            everythingRules());
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.message, QString::fromLatin1(c.message)) << c.what;
        EXPECT_TRUE(center().categories().isEmpty()) << c.what;
    }
    // A decimal comma is refused. The reported source is the text exactly as it stood in the file,
    // with its surrounding spaces, so it can be searched for there.
    ojson knob = knobJson("Level", 0, 1, "ValToStr_039", -20, 20, 0);
    knob["DefaultValue"] = " 1,5 ";
    const auto result = center().loadCatalogueText(
        catalogueText(ojson::array({categoryJson("DYN", 0, ojson::array({modelJson("Comp", "DYN", 1, ojson::array({knob}))}))})),
        everythingRules());
    EXPECT_EQ(result.message, QStringLiteral("Invalid double"));
    EXPECT_EQ(result.source, QStringLiteral(" 1,5 "));

    // These texts go wrong above the level of a knob: JSON that is cut short, an array as the
    // root, missing levels, Catalog as an object, and a category whose Alg is a number.
    for (const char* text : {"", "{", "[]", "{\"PluginProperties\":{}}", "{\"PluginProperties\":{\"Modules\":{\"Catalog\":{}}}}",
                             "{\"PluginProperties\":{\"Modules\":{\"Catalog\":[{\"Name\":\"DYN\",\"Index\":\"0\",\"Alg\":7}]}}}"}) {
        EXPECT_FALSE(center().loadCatalogueText(QByteArray(text), everythingRules()).ok) << text;
    }
}

TEST_F(LoaderTest, OptionalKeysTakeTheirDefaults)
{
    // The first knob leaves out the optional keys and shows their defaults. The second one sets
    // them all, so the two can be compared within one model.
    ojson k = knobJson("Time", 2, 1, "ValToStr_025", 1, 2000, 400);
    ojson full = knobJson("Sync", 3, 3, "ValToStr_000", 0, 1, 0);
    full["Sync"] = "0";
    full["Step"] = "0.5";
    full["SyncDefault"] = "7";
    // Spaces around a number text do not stop the load, unlike the "?" for the same key in
    // EveryMalformedValueStopsTheLoad.
    full["knobID"] = " 3 ";
    ojson model = modelJson("Delay", "DLY", 10, ojson::array({k, full}));
    model["Signal"] = "2";
    model["classify"] = "Digital";
    ASSERT_TRUE(center().loadCatalogueText(catalogueText(ojson::array({categoryJson("DLY", 0, ojson::array({model}))})), everythingRules()).ok);
    const auto m = center().getModel(0, 10);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->classify, QStringLiteral("Digital"));
    const auto& time = m->knobs.at(0);
    EXPECT_EQ(time->syncDefault, 4.0);
    EXPECT_EQ(time->step, 1.0);
    // With the parameters given as an array, the saved copies are filled with the same values as
    // the live fields. ParameterNumbersAndTheSingleObjectForm shows that a lone parameter gets
    // only part of this.
    EXPECT_EQ(time->savedStep, 1.0);
    // A missing Sync reads as -1, which keeps it distinct from an explicit "0" like the one on the
    // second knob.
    EXPECT_EQ(time->sync, -1);
    EXPECT_EQ(time->categoryIndex, 0);
    EXPECT_EQ(time->savedCodeing, QStringLiteral("ValToStr_025"));
    EXPECT_EQ(time->savedDisplayMax, 2000);
    EXPECT_EQ(time->savedDefaultValue, 400);
    const auto& sync = m->knobs.at(1);
    EXPECT_EQ(sync->sync, 0);
    EXPECT_EQ(sync->step, 0.5);
    EXPECT_EQ(sync->syncDefault, 7);
}

TEST_F(LoaderTest, ParameterNumbersAndTheSingleObjectForm)
{
    // In the array form an ID with a fraction is cut towards zero: "2.9" becomes 2 and "-2.9"
    // becomes -2, where rounding down would have given -3.
    ojson a = knobJson("A", 0, 1, "", 0, 10, 1);
    a["ID"] = "2.9";
    ojson b = knobJson("B", 0, 1, "", 0, 10, 1);
    b["ID"] = "-2.9";
    // This knob is handed to the model "One" as a bare object rather than inside an array, and the
    // loader has to turn it into a list of one.
    ojson single = knobJson("Volume", 4, 5, "", 0, 100, 100);
    single["Step"] = "2";
    ASSERT_TRUE(center().loadCatalogueText(
                            catalogueText(ojson::array({categoryJson("X", 0, ojson::array({modelJson("Two", "X", 1, ojson::array({a, b})),
                                                                                            modelJson("One", "X", 2, single)}))})),
                            everythingRules())
                    .ok);
    EXPECT_EQ(center().getModel(0, 1)->knobs.at(0)->id, 2);
    EXPECT_EQ(center().getModel(0, 1)->knobs.at(1)->id, -2);
    const auto one = center().getModel(0, 2)->knobs.at(0);
    EXPECT_EQ(one->id, 4);
    EXPECT_EQ(one->type, 5);
    EXPECT_EQ(one->step, 2);
    // The step is the one saved copy that the single-object form does fill.
    EXPECT_EQ(one->savedStep, 2);
    // Nothing can switch the definition of a lone parameter, so its other saved copies stay blank.
    EXPECT_EQ(one->savedCodeing, QString());
    EXPECT_EQ(one->savedDisplayMax, 0);
    EXPECT_EQ(one->savedDefaultValue, 0);

    // The single-object form is stricter about the ID than the array form: "4.5" fails the load
    // instead of being cut to 4.
    single["ID"] = "4.5";
    EXPECT_FALSE(center().loadCatalogueText(catalogueText(ojson::array({categoryJson("X", 0, ojson::array({modelJson("One", "X", 2, single)}))})),
                                           everythingRules())
                     .ok);
}

// One row of expectations: what has to be left of ruleCatalogue() once the rules for this model
// and firmware have been applied.
struct DeviceCase {
    VXDeviceModel model;
    const char* firmware;
    bool hasCapture;     // CATCH / CLONE present
    bool hasFreeze;
    // Stands for four models at once: Feedback, Vocal Harmony, Velvet Verb HQ and Bass Grinder HQ.
    // They come and go together.
    bool hasCommunity;
    // This flag and the two after it describe the Freeze model, so they are checked only in rows
    // where hasFreeze is true.
    bool hasResolution;
    bool hasMomentary;
    bool shortDescription;
};

TEST_F(LoaderTest, SkipRulesFollowModelAndFirmware)
{
    // The rows share one catalogue centre and are not sorted by firmware. V1.0.4 follows V1.3.5,
    // for example, so a load that kept anything from the previous one would show up as an
    // unexpected category or model.
    const DeviceCase cases[] = {
        {VXDeviceModel::qx720, "V1.1.0", false, true, false, false, true, false},
        {VXDeviceModel::qx720, "V1.1.1", true, true, false, true, true, false},
        {VXDeviceModel::qx720, "V1.3.5", true, true, true, true, true, false},
        {VXDeviceModel::qx720, "V1.0.4", false, false, false, false, false, false},
        {VXDeviceModel::qx640, "V1.2.1", true, true, true, true, false, true},
        {VXDeviceModel::qx510, "V2.3.2", true, true, true, true, false, true},
        {VXDeviceModel::qx510, "V2.0.1", true, false, false, false, false, false},
    };
    const QByteArray text = ruleCatalogue();
    for (const auto& c : cases) {
        // The device has to be connected before currentLoadRules() is called, because the rules
        // are taken from the model and firmware connected at that moment.
        connectDevice(c.model, QString::fromLatin1(c.firmware));
        const VXCatalogueLoadRules rules = center().currentLoadRules();
        ASSERT_TRUE(center().loadCatalogueText(text, rules).ok) << c.firmware;
        QStringList categoryNames;
        for (const auto& cat : center().categories())
            categoryNames << cat->name;
        EXPECT_EQ(categoryNames.contains(QStringLiteral("CATCH")), c.hasCapture) << c.firmware;
        EXPECT_EQ(categoryNames.contains(QStringLiteral("CLONE")), c.hasCapture) << c.firmware;
        // The lookup also covers the case where the whole category was skipped: position 3 then
        // has to give null rather than the model of some neighbouring category.
        EXPECT_EQ(center().getModel(3, 0x0F000000) != nullptr, c.hasCapture) << c.firmware;
        const auto freeze = center().getModel(0, 0x4000034);
        EXPECT_EQ(freeze != nullptr, c.hasFreeze) << c.firmware;
        EXPECT_EQ(center().getModel(0, 0x4000035) != nullptr, c.hasCommunity) << c.firmware;
        EXPECT_EQ(center().getModel(0, 0x4000036) != nullptr, c.hasCommunity) << c.firmware;
        EXPECT_EQ(center().getModel(1, 0x0E000001) != nullptr, c.hasCommunity) << c.firmware;
        EXPECT_EQ(center().getModel(2, 0x06000001) != nullptr, c.hasCommunity) << c.firmware;
        // Room falls under no skip rule, so it proves that the RVB category itself was loaded even
        // where Velvet Verb HQ is missing.
        EXPECT_TRUE(center().getModel(1, 0x0E000002)) << c.firmware;
        // Positions keep counting skipped categories: the DRV category is still number 2.
        EXPECT_EQ(center().getCategoryName(2), QStringLiteral("DRV"));
        // knobNames() and the description checks below dereference the model, so rows without
        // Freeze end here.
        if (!freeze)
            continue;
        const QStringList names = knobNames(freeze);
        EXPECT_EQ(names.contains(QStringLiteral("Resolution")), c.hasResolution) << c.firmware;
        EXPECT_EQ(names.contains(QStringLiteral("Momentary")), c.hasMomentary) << c.firmware;
        EXPECT_EQ(freeze->descriptionEN, c.shortDescription ? QStringLiteral("short en") : QStringLiteral("en")) << c.firmware;
        EXPECT_EQ(freeze->descriptionCN, c.shortDescription ? QStringLiteral("短描述") : QStringLiteral("中文")) << c.firmware;
    }
}

TEST_F(LoaderTest, ReloadReadsTheAssetLaterAndReportsCompletion)
{
    connectDevice(VXDeviceModel::qx720, QStringLiteral("V1.3.5"));
    EventCounter<VXloadJsonFinishEvent> finished;
    // Completion is reported in three ways, and the test watches all of them: the callback, this
    // signal and the posted finish event.
    QSignalSpy loaded(&center(), &VXModelManagerCenter::catalogueLoaded);
    bool doneOk = false;
    center().reloadWithDevice([&doneOk](bool ok) { doneOk = ok; });
    // Nothing is read within the call: lookups still see the previous (empty) catalogue.
    EXPECT_TRUE(center().categories().isEmpty());
    // Spins the event loop for up to five seconds. The assertion also guards loaded.at(0) below,
    // which would be out of range if the signal had not come.
    ASSERT_TRUE(loaded.wait(5000));
    drainEvents();
    EXPECT_TRUE(doneOk);
    EXPECT_EQ(loaded.at(0).at(0).toBool(), true);
    EXPECT_EQ(finished.count, 1);
    // With V1.3.5 the list ends with CATCH. LaterLoadDecides relies on this difference, since
    // V1.4.0 ends with CLONE.
    EXPECT_EQ(center().categories().size(), 17);
    EXPECT_EQ(center().categories().last()->name, QStringLiteral("CATCH"));

    // An asset that cannot be read leaves the catalogue in hand and reports the failure.
    VXModelManagerCenter::setAssetRoot(QStringLiteral("/nonexistent-asset-root"));
    // The environment variable and the asset root belong to the whole process, so both are put
    // back at the end of the test; otherwise later tests would look for their assets in a
    // directory that does not exist.
    const auto saved = qgetenv("VX_ASSET_DIR");
    // Both sources of the path now name the same missing directory, so the resolved path has to
    // start with it whichever of them is consulted first.
    qputenv("VX_ASSET_DIR", "/nonexistent-asset-root");
    const QString unresolved = VXModelManagerCenter::resolveAssetPath(QStringLiteral("assets/data/missing.json"));
    EXPECT_TRUE(unresolved.startsWith(QStringLiteral("/nonexistent-asset-root")));
    qputenv("VX_ASSET_DIR", saved);
    VXModelManagerCenter::setAssetRoot(QString());
}

TEST_F(LoaderTest, LaterLoadDecides)
{
    connectDevice(VXDeviceModel::qx720, QStringLiteral("V1.3.5"));
    QSignalSpy loaded(&center(), &VXModelManagerCenter::catalogueLoaded);
    // Starts a first load for V1.3.5 and does not wait for it. The device then changes and a
    // second load is requested, so two requests are outstanding with different expected results.
    center().onInit();
    connectDevice(VXDeviceModel::qx720, QStringLiteral("V1.4.0"));
    center().onInit();
    // A single wait may see one signal or both, so the loop goes by the number recorded. Checking
    // before the second signal could catch the result of the first load.
    while (loaded.size() < 2)
        ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(center().categories().last()->name, QStringLiteral("CLONE"));
}

// Loads one small catalogue whose positions, codes and parameter IDs deliberately differ from each
// other, so a lookup that mixes them up gives a wrong answer.
class LookupTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        // Comp has the parameter IDs 0 and 3 at positions 0 and 1, which separates lookups by ID
        // from lookups by position. It is also given no classify here, unlike its two neighbours.
        ojson dyn = ojson::array({modelJson("Comp", "DYN", 100, ojson::array({knobJson("Sustain", 0, 1, "ValToStr_030", 0, 100, 50),
                                                                             knobJson("Level", 3, 1, "ValToStr_039", -20, 20, 0)})),
                                  modelJson("Gate", "DYN", 101, ojson::array({knobJson("Threshold", 0, 1, "ValToStr_057", -96, 0, -60)})),
                                  modelJson("Boost", "DYN", 102, ojson::array({knobJson("Boost", 0, 1, "ValToStr_062", 0, 20, 6)}))});
        dyn[1]["classify"] = "Gate";
        dyn[2]["classify"] = "Boost";
        ojson freq = ojson::array({modelJson("Harmony", "FREQ", 200, ojson::array({knobJson("Mix", 0, 1, "ValToStr_030", 0, 100, 50)})),
                                   modelJson("Octave", "FREQ", 201, ojson::array({knobJson("Mix", 0, 1, "ValToStr_030", 0, 100, 50)})),
                                   modelJson("Doubler", "FREQ", 202, ojson::array({knobJson("Mix", 0, 1, "ValToStr_030", 0, 100, 50)}))});
        // Vocal appears twice with Pitch in between, so the list of classifies has to drop the
        // repeat and keep the order of first appearance.
        freq[0]["classify"] = "Vocal";
        freq[1]["classify"] = "Pitch";
        freq[2]["classify"] = "Vocal";
        ojson ir = ojson::array();
        // Entries 0 to 29 are factory IRs and 30 to 33 are the four user entries. For i = 30 the
        // name is "User IR 1", from 30 - 29.
        for (int i = 0; i < 34; ++i) {
            const std::string name = i < 30 ? "Factory " + std::to_string(i) : "User IR " + std::to_string(i - 29);
            ojson m = modelJson(name.c_str(), "IR", 0x0A000000 + i, ojson::array({knobJson("Level", 0, 1, "ValToStr_039", -20, 20, 0)}));
            m["classify"] = i < 30 ? "Factory IR" : "User IR";
            ir.push_back(m);
        }
        ojson capture = ojson::array();
        for (int i = 0; i < 3; ++i) {
            const std::string name = "Slot " + std::to_string(i + 1);
            capture.push_back(modelJson(name.c_str(), "CATCH", 0x0F000000 + i, ojson::array({knobJson("Level", 0, 1, "", 0, 10, 5)})));
        }
        ojson cats = ojson::array({categoryJson("DYN", 0, dyn), categoryJson("FREQ", 1, freq)});
        // Five empty categories fill positions 2 to 6, so that IR lands on 7 and CATCH on 8, the
        // numbers the tests below use.
        for (int i = 2; i < 7; ++i)
            cats.push_back(categoryJson(("C" + std::to_string(i)).c_str(), i, ojson::array()));
        cats.push_back(categoryJson("IR", 7, ir));
        cats.push_back(categoryJson("CATCH", 8, capture));
        ASSERT_TRUE(center().loadCatalogueText(catalogueText(cats), everythingRules()).ok);
    }
};

TEST_F(LookupTest, ModelsCategoriesAndParameters)
{
    EXPECT_EQ(center().getModel(0, 101)->name, QStringLiteral("Gate"));
    // Code 200 does exist, but in category 1. The search must not go beyond the category it is
    // given.
    EXPECT_FALSE(center().getModel(0, 200));
    EXPECT_FALSE(center().getModel(42, 100));
    EXPECT_EQ(center().getCategortWithModel(center().getModel(1, 201))->name, QStringLiteral("FREQ"));
    EXPECT_FALSE(center().getCategortWithModel(nullptr));
    // A model that is not in the catalogue belongs to no category, and the lookup has to return
    // null for it just as it does for a null model.
    auto stray = std::make_shared<VXModel>();
    stray->code = 999;
    EXPECT_FALSE(center().getCategortWithModel(stray));
    EXPECT_EQ(center().getCategoryName(7), QStringLiteral("IR"));
    EXPECT_FALSE(center().getCategoryName(-1));

    // The index counts within the chosen classify. Boost is third in the whole category, hence 2,
    // but first among the models of its own classify, hence 0, and absent from Gate, hence -1.
    EXPECT_EQ(center().getModelIndex(0, 102), 2);
    EXPECT_EQ(center().getModelIndex(0, 102, QStringLiteral("All")), 2);
    EXPECT_EQ(center().getModelIndex(0, 102, QStringLiteral("Boost")), 0);
    EXPECT_EQ(center().getModelIndex(0, 102, QStringLiteral("Gate")), -1);
    EXPECT_EQ(center().getModelIndex(9, 102), -1);
    EXPECT_EQ(center().getModelIndex(0, 555), -1);

    // getKnobIndex() takes a parameter ID and returns a position, so ID 3 gives 1 and ID 1 gives
    // -1. getKnobWithIndex() takes the position itself.
    EXPECT_EQ(center().getKnobIndex(0, 100, 3), 1);
    EXPECT_EQ(center().getKnobIndex(0, 100, 1), -1);
    EXPECT_EQ(center().getKnobIndex(0, 555, 0), -1);
    EXPECT_EQ(center().getKnobWithIndex(0, 100, 1)->name, QStringLiteral("Level"));
    EXPECT_FALSE(center().getKnobWithIndex(0, 100, 2));
    EXPECT_FALSE(center().getKnobWithIndex(0, 100, -1));
    EXPECT_EQ(center().getKnobNames(0, 100), QStringList({QStringLiteral("Sustain"), QStringLiteral("Level")}));
    EXPECT_TRUE(center().getKnobNames(0, 555).isEmpty());

    const auto comp = center().getModel(0, 100);
    EXPECT_EQ(comp->getKnobModelWithId(3)->name, QStringLiteral("Level"));
    EXPECT_FALSE(comp->getKnobModelWithId(7));
    EXPECT_EQ(comp->getKnobModelIndexWithId(3), 1);
    EXPECT_EQ(comp->getKnobModelIndexWithId(7), -1);

    // The extra entry leads the returned list only. Its index of -1 cannot clash with a real
    // category position, since those start at 0.
    const auto withNone = center().getModelCategotyArrayWithNone();
    ASSERT_EQ(withNone.size(), center().categories().size() + 1);
    EXPECT_EQ(withNone.first()->name, QStringLiteral("NONE"));
    EXPECT_EQ(withNone.first()->index, -1);
    EXPECT_TRUE(withNone.first()->models.isEmpty());
}

TEST_F(LookupTest, NoneCategoryAlsoLeadsAnEmptyCatalogue)
{
    // Replaces the catalogue that SetUp() loaded, which leaves the NONE entry as the whole list.
    ASSERT_TRUE(center().loadCatalogueText(catalogueText(ojson::array()), everythingRules()).ok);
    const auto withNone = center().getModelCategotyArrayWithNone();
    ASSERT_EQ(withNone.size(), 1);
    EXPECT_EQ(withNone.first()->name, QStringLiteral("NONE"));
}

TEST_F(LookupTest, ClassifiesAndTheVocalRuleOfTheQX510)
{
    connectDevice(VXDeviceModel::qx720, QStringLiteral("V1.3.5"));
    EXPECT_EQ(center().getAllClassifyName(1), QStringList({"All", "Vocal", "Pitch"}));
    EXPECT_EQ(namesOf(center().getModels(1, QStringLiteral("All"))), QStringList({"Harmony", "Octave", "Doubler"}));
    EXPECT_EQ(namesOf(center().getModels(1, QStringLiteral("Vocal"))), QStringList({"Harmony", "Doubler"}));
    EXPECT_EQ(center().getAllClassifyName(0), QStringList({"All", "Gate", "Boost"}));
    // An unknown category still offers "All", although asking for its models gives an empty list.
    EXPECT_EQ(center().getAllClassifyName(99), QStringList({"All"}));
    EXPECT_TRUE(center().getModels(99, QStringLiteral("All")).isEmpty());

    // Only the connected device changes and nothing is loaded again, so the vocal models must be
    // held back at lookup time and not by the loader.
    connectDevice(VXDeviceModel::qx510, QStringLiteral("V2.3.2"));
    EXPECT_EQ(center().getAllClassifyName(1), QStringList({"All", "Pitch"}));
    EXPECT_EQ(namesOf(center().getModels(1, QStringLiteral("All"))), QStringList({"Octave"}));
    // Asked for by name, and by position, the vocal models are still there.
    EXPECT_EQ(namesOf(center().getModels(1, QStringLiteral("Vocal"))), QStringList({"Harmony", "Doubler"}));
    EXPECT_EQ(center().getModelIndex(1, 202), 2);
}

TEST_F(LookupTest, UserIRsAndCaptureSlotsNameTheirEntries)
{
    // The three names probe the length limit: an ordinary one, one of 101 characters that is shown
    // as ERROR, and one of 100 that is still accepted.
    QList<VXUserIR> irs = {VXUserIR{QStringLiteral("My Cab")}, VXUserIR{QString(101, QLatin1Char('x'))},
                           VXUserIR{QString(100, QLatin1Char('y'))}};
    const auto all = center().getModels(7, QStringLiteral("All"), irs);
    // 30 factory entries plus one for each of the three user IRs. The fourth user entry of the
    // catalogue has no IR to name it and is left out.
    ASSERT_EQ(all.size(), 33);
    EXPECT_EQ(all.at(29)->name, QStringLiteral("Factory 29"));
    EXPECT_EQ(all.at(30)->name, QStringLiteral("My Cab"));
    EXPECT_EQ(all.at(31)->name, QStringLiteral("ERROR"));
    EXPECT_EQ(all.at(32)->name, QString(100, QLatin1Char('y')));
    const auto users = center().getModels(7, QStringLiteral("User IR"), irs);
    ASSERT_EQ(users.size(), 3);
    // The renamed entry keeps its catalogue code, so picking it still leads to the right model.
    EXPECT_EQ(users.at(0)->code, 0x0A000000 + 30);
    // The names are the browser's copies: the catalogue's own model keeps its name.
    EXPECT_NE(center().getModel(7, 0x0A000000 + 30)->name, QStringLiteral("My Cab"));
    EXPECT_TRUE(center().getModels(7, QStringLiteral("User IR")).isEmpty());

    // More user IRs than entries: the extra ones are left out, never read past the list.
    irs += QList<VXUserIR>{VXUserIR{QStringLiteral("a")}, VXUserIR{QStringLiteral("b")}};
    EXPECT_EQ(center().getModels(7, QStringLiteral("User IR"), irs).size(), 4);
    EXPECT_EQ(namesOf(center().getModels(7, QStringLiteral("Factory IR"), irs)).size(), 30);

    // Two slots meet three catalogue entries. The unnamed second slot and the third entry, which
    // has no slot at all, both keep their catalogue names.
    const QList<VXToneCatch> captureSlots = {VXToneCatch(QStringLiteral("Plexi Capture")), VXToneCatch(QString())};
    // The classify has no effect on the CATCH category: a value that matches nothing still returns
    // all the slots.
    const auto captures = center().getModels(8, QStringLiteral("anything"), {}, captureSlots);
    EXPECT_EQ(namesOf(captures), QStringList({"Plexi Capture", "Slot 2", "Slot 3"}));
    EXPECT_EQ(namesOf(center().getModels(8, QStringLiteral("anything"))), QStringList({"Slot 1", "Slot 2", "Slot 3"}));

    // getName() drops the number of a user entry only when the module is IR; the same name under
    // CAB comes back whole.
    VXModel userEntry;
    userEntry.name = QStringLiteral("User IR 12");
    userEntry.module = QStringLiteral("IR");
    EXPECT_EQ(userEntry.getName(), QStringLiteral("User IR"));
    userEntry.module = QStringLiteral("CAB");
    EXPECT_EQ(userEntry.getName(), QStringLiteral("User IR 12"));
}

TEST_F(LookupTest, CaptureSlotsAndCosts)
{
    QList<VXToneCatch> slots = {VXToneCatch(QStringLiteral("a")), VXToneCatch(QStringLiteral("b")), VXToneCatch(QStringLiteral("c"))};
    // Only the middle slot is marked, so the filtered list has to hold exactly "b", while the
    // unfiltered call returns all three.
    slots[1].state = 1;
    root->captures().setSlots(slots);
    EXPECT_EQ(root->captures().getToneCatchWithChange(false).size(), 3);
    const auto used = root->captures().getToneCatchWithChange(true);
    ASSERT_EQ(used.size(), 1);
    EXPECT_EQ(used.at(0).name, QStringLiteral("b"));

    // The cost is found by the model's position in its category. Gate is at position 1 in DYN, and
    // the second value of the initial DYN list is 48.
    EXPECT_EQ(center().getAlgTime(center().getModel(0, 101)), 48);
    EXPECT_EQ(center().getAlgTime(center().getModel(7, 0x0A000000 + 33)), 104);
    EXPECT_EQ(center().getAlgTime(center().getModel(1, 202)), 18); // FREQ position 2
    // The new list replaces the initial one for this module. It has two values, so Doubler at
    // position 2 falls outside it and costs 0, while Octave at position 1 costs 2.
    center().setAlgTimes(QStringLiteral("FREQ"), {1, 2});
    EXPECT_EQ(center().getAlgTime(center().getModel(1, 202)), 0);  // beyond the processor's list
    EXPECT_EQ(center().getAlgTime(center().getModel(1, 201)), 2);
    EXPECT_EQ(center().getAlgTime(nullptr), 0);
    // The module has a cost list, but the code is not in the catalogue, so there is no position to
    // look up and the cost is 0.
    auto stray = std::make_shared<VXModel>();
    stray->module = QStringLiteral("DYN");
    stray->code = 999;
    EXPECT_EQ(center().getAlgTime(stray), 0);
    EXPECT_EQ(center().getAlgTime(center().getModel(8, 0x0F000000)), 315); // module CATCH
}

TEST_F(LookupTest, ModelsOfTheCurrentPatchInChainOrder)
{
    auto& patch = root->currentPatch();
    EXPECT_TRUE(patch.chainModels().isEmpty());
    auto p = std::make_shared<VXModelPreset>();
    p->init();
    p->initSubData();
    // The order puts slot 3 ahead of slot 0, so a result that simply followed the slot numbers
    // would come out the wrong way round.
    const QList<int> order = {3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
    // Every slot starts with an unknown code in category 5, which is empty in this catalogue.
    // Slots that do not resolve to a model are left out of the result without a gap or a null
    // entry.
    for (int k = 0; k < 12; ++k) {
        p->slot.seq[k] = order[k];
        p->slot.mod[k] = 5;
        p->slot.alg[k] = 999; // unknown
    }
    p->slot.mod[0] = 0;
    p->slot.alg[0] = 100;
    // Slot 1 points at the IR category, which has models, but with a code that none of them
    // carries. It has to be left out as well.
    p->slot.mod[1] = 7;
    p->slot.alg[1] = 999;
    p->slot.mod[3] = 1;
    p->slot.alg[3] = 201;
    patch.setCurretPreset(p);
    EXPECT_EQ(namesOf(patch.chainModels()), QStringList({"Octave", "Comp"}));
    // Taking the preset away has to empty the chain again rather than leave the last models in
    // place.
    patch.setCurretPreset(nullptr);
    EXPECT_TRUE(patch.chainModels().isEmpty());
}

TEST(InitialCosts, ListsHaveTheirDocumentedShape)
{
    const auto t = VXModelManagerCenter::initialAlgTimes();
    // Each row gives the length of a list, its smallest and largest value, and its first few
    // values, which pins the shape without repeating the whole list.
    struct Case {
        const char* key;
        int count, lo, hi;
        QList<int> begin;
    } cases[] = {
        {"DYN", 17, 16, 90, {43, 48, 42, 49, 66, 90}},  {"FREQ", 46, 17, 302, {33, 44, 18, 17, 17, 18}},
        {"WAH", 13, 42, 54, {49, 49, 49}},              {"DRV", 38, 23, 191, {69, 64, 56, 76, 70, 74}},
        {"AMP", 93, 21, 216, {63, 83, 73, 65, 76, 87}}, {"PRE AMP", 94, 18, 157, {18, 81, 38, 68, 68, 21}},
        {"CAB", 68, 112, 112, {112}},                   {"IR", 80, 104, 104, {104}},
        {"EQ", 10, 28, 68, {59, 67, 68}},               {"MOD", 29, 16, 176, {64, 60, 59, 48, 35, 62}},
        {"DLY", 32, 36, 215, {37, 70, 47, 76, 36, 58}}, {"RVB", 13, 140, 276, {140, 155, 170}},
        {"FX SND", 1, 15, 15, {15}},                    {"FX RTN", 1, 16, 16, {16}},
        {"FX LOOP", 1, 17, 17, {17}},                   {"VOL", 1, 20, 20, {20}},
        {"CATCH", 10, 315, 315, {315}},                 {"CLONE", 10, 315, 315, {315}},
    };
    // This equals the number of rows above, so together with the length check on each row it rules
    // out a list the table does not cover.
    EXPECT_EQ(t.size(), 18);
    for (const auto& c : cases) {
        const QList<int> list = t.value(QString::fromLatin1(c.key));
        // A missing key yields an empty list. The test has to stop here, because min_element() on
        // an empty list returns end(), which must not be dereferenced.
        ASSERT_EQ(list.size(), c.count) << c.key;
        EXPECT_EQ(*std::min_element(list.begin(), list.end()), c.lo) << c.key;
        EXPECT_EQ(*std::max_element(list.begin(), list.end()), c.hi) << c.key;
        EXPECT_EQ(list.mid(0, c.begin.size()), c.begin) << c.key;
    }
}

} // namespace
