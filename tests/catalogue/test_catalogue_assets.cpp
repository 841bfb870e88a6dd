// The two catalogue assets we ship: they load on every model and firmware, and keep the
// properties the rest of the app relies on.
#include "CatalogueTestSupport.h"
#include "support/CurrentPatchFixture.h"

#include "model/VXCompatible.h"
#include "res/VXArtwork.h"
#include "res/VXKnobValueFormat.h"
#include "model/VXCaptureList.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLinks.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

#include <map>
#include <set>

namespace {

using namespace vxtest;
using json = nlohmann::json;

// The check is non-fatal because gtest's fatal ones need a function that returns nothing. If the
// file does not open, the result is empty and the callers' JSON parse throws, which fails the
// test.
QByteArray readAsset(const char* relative)
{
    QFile file(VXModelManagerCenter::resolveAssetPath(QString::fromLatin1(relative)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative;
    return file.readAll();
}

// Returns a reference into the document, so the document must outlive it. A missing level throws
// instead of giving an empty catalogue.
const json& catalogOf(const json& doc)
{
    return doc.at("PluginProperties").at("Modules").at("Catalog");
}

// Widget holds an array of knobs or, for some models, a single knob object. The single one is
// wrapped, so callers can loop in both cases; the result is a copy.
std::vector<json> knobsOf(const json& alg)
{
    const json& w = alg.at("Widget");
    if (w.is_array())
        return std::vector<json>(w.begin(), w.end());
    return {w};
}

// Every leaf of the document is a text: no JSON number, boolean or null anywhere.
void expectOnlyTexts(const json& node, const std::string& where)
{
    // The path grows with each step down, so a failure names the exact leaf, for example
    // asset/PluginProperties/Modules/Catalog/0/Alg/3/Code.
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it)
            expectOnlyTexts(it.value(), where + "/" + it.key());
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i)
            expectOnlyTexts(node[i], where + "/" + std::to_string(i));
    } else {
        EXPECT_TRUE(node.is_string()) << where;
    }
}

const char* const kAssets[] = {kAlgDataPath106, kAlgDataPath107};

// Walks every knob of both assets. The sets of value codes and control types gather over both
// files, because the closing checks ask that the two together use each one; uniqueness is checked
// in narrower sets made inside the loops.
TEST(CatalogueAssets, FormatAndContentProperties)
{
    // The order matters, as a category's position is its index: DRV is 3, IR is 7, DLY is 10. The
    // seventeenth category is left out because its name differs between the files.
    const QStringList expectedNames = {"DYN", "FREQ", "WAH", "DRV", "AMP", "PRE AMP", "CAB", "IR", "EQ",
                                       "MOD", "DLY", "RVB", "FX SND", "FX RTN", "FX LOOP", "VOL"};
    const auto costs = VXModelManagerCenter::initialAlgTimes();
    std::set<std::string> codesUsed;
    std::set<std::string> typesUsed;
    for (const char* asset : kAssets) {
        SCOPED_TRACE(asset);
        const json doc = json::parse(readAsset(asset).toStdString());
        expectOnlyTexts(doc, asset);
        const json& catalog = catalogOf(doc);
        // Fatal, because the loops and name checks below rely on this layout.
        ASSERT_EQ(catalog.size(), 17u);
        // Model codes must be unique across the whole asset, while the names set further down is
        // renewed per category, so two categories may share a model name.
        std::set<qint64> modelCodes;
        for (size_t p = 0; p < catalog.size(); ++p) {
            const json& cat = catalog[p];
            const QString name = QString::fromStdString(cat.at("Name").get<std::string>());
            // The stored index repeats the position, which lets the rest of the app treat the two
            // as one number.
            EXPECT_EQ(cat.at("Index").get<std::string>(), std::to_string(p));
            if (p < 16) {
                EXPECT_EQ(name, expectedNames.at(static_cast<qsizetype>(p)));
            }
            const json& algs = cat.at("Alg");
            // One cost entry per model, so costs can be looked up by position.
            if (name != QLatin1String("CLONE")) {
                // A category missing from the cost table reads as an empty list and fails here
                // unless it has no models. CATCH is checked as well; CLONE is exempt, since its
                // models from position 10 on have no cost.
                EXPECT_EQ(static_cast<qsizetype>(algs.size()), costs.value(name).size()) << name.toStdString();
            }
            std::set<std::string> names;
            for (size_t m = 0; m < algs.size(); ++m) {
                const json& alg = algs[m];
                const std::string modelName = alg.at("Name").get<std::string>();
                SCOPED_TRACE(modelName);
                // Inserting reports false for a value already in the set, so adding and checking
                // are one step here and for the codes and ids below.
                EXPECT_TRUE(names.insert(modelName).second);
                EXPECT_EQ(alg.at("Module").get<std::string>(), name.toStdString());
                EXPECT_TRUE(modelCodes.insert(std::stoll(alg.at("Code").get<std::string>())).second);
                for (const char* key : {"descriptionEN", "descriptionCN", "desInforEN", "desInforCN"})
                    EXPECT_FALSE(alg.at(key).get<std::string>().empty()) << key;
                // The Chinese texts are Chinese.
                EXPECT_TRUE(QString::fromStdString(alg.at("descriptionCN").get<std::string>())
                                .contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))));
                // From here each knob is checked. The numbers are stored as texts, and the
                // conversions below throw on a text that does not start with a number.
                const auto knobs = knobsOf(alg);
                EXPECT_FALSE(knobs.empty());
                std::set<int> ids;
                for (const json& k : knobs) {
                    const std::string code = k.at("Codeing").get<std::string>();
                    codesUsed.insert(code);
                    const std::string type = k.at("Type").get<std::string>();
                    typesUsed.insert(type);
                    // Rotary knobs are continuous ("0"); only the app's display type makes a knob
                    // step. Band sliders keep whole numbers.
                    EXPECT_TRUE(type == "0" || type == "2" || type == "3" || type == "4" || type == "5")
                        << k.at("Name") << " Type " << type;
                    if (type == "4") {
                        EXPECT_EQ(k.at("Step").get<std::string>(), "1") << k.at("Name");
                    }
                    // Ids may leave gaps and need not follow the order of the knobs, but they must
                    // be unique within a model, because knobs are looked up by id.
                    const int id = std::stoi(k.at("ID").get<std::string>());
                    EXPECT_TRUE(id >= 0 && id <= 24);
                    EXPECT_TRUE(ids.insert(id).second);
                    const double lo = std::stod(k.at("DisplayMin").get<std::string>());
                    const double hi = std::stod(k.at("DisplayMax").get<std::string>());
                    const double def = std::stod(k.at("DefaultValue").get<std::string>());
                    EXPECT_TRUE(lo <= def && def <= hi) << k.at("Name");
                    // A null result means the value code has no list of texts, and the range check
                    // is skipped.
                    if (const QStringList* items = VXKnobValueFormat::listFor(QString::fromStdString(code))) {
                        // The whole range of a list parameter has texts.
                        EXPECT_GE(lo, 0) << k.at("Name");
                        // The value is an index into the list, so a list of 10 texts allows a
                        // DisplayMax of at most 9.
                        EXPECT_LT(static_cast<qsizetype>(hi), items->size()) << k.at("Name");
                    }
                    if (k.contains("Sync")) {
                        // Sync holds the position of the driven knob in this model's list, not its
                        // id: "0" means the first knob. The switch must be of type 3 and the
                        // driven knob must carry a SyncDefault.
                        const size_t driven = std::stoul(k.at("Sync").get<std::string>());
                        EXPECT_EQ(k.at("Type").get<std::string>(), "3");
                        // Fatal, because the next line would read past the end of the list.
                        ASSERT_LT(driven, knobs.size());
                        EXPECT_TRUE(knobs[driven].contains("SyncDefault"));
                    }
                }
            }
        }
    }
    // Every value-format code and every control type is exercised by the shipped catalogues.
    for (const QString& code : VXKnobValueFormat::valToStrCodes())
        EXPECT_TRUE(codesUsed.count(code.toStdString())) << code.toStdString();
    // Checked apart from the ValToStr codes. It is also the code a delay's Time takes while its
    // Sync switch is on.
    EXPECT_TRUE(codesUsed.count("0x99999999"));
    for (const char* type : {"0", "2", "3", "4", "5"})
        EXPECT_TRUE(typesUsed.count(type)) << type;
}

// What a guitarist reads on the knob panel and in the model grid: no model offers two controls of
// one name (every amp once showed two drop-downs named "Channel"), and no two models of a category
// share a tile's label (Amber Clean and Amber Crunch once both read "AC").
TEST(CatalogueAssets, ControlNamesAndModelTilesTellThingsApart)
{
    for (const char* asset : kAssets) {
        SCOPED_TRACE(asset);
        const json doc = json::parse(readAsset(asset).toStdString());
        for (const json& cat : catalogOf(doc)) {
            const std::string category = cat.at("Name").get<std::string>();
            // Made anew for each category, so the same label may appear in two categories.
            std::map<QStringList, std::string> tiles;
            for (const json& alg : cat.at("Alg")) {
                const std::string model = alg.at("Name").get<std::string>();
                std::set<std::string> controls;
                for (const json& k : knobsOf(alg))
                    EXPECT_TRUE(controls.insert(k.at("Name").get<std::string>()).second)
                        << category << " / " << model << ": two controls named " << k.at("Name");
                const QStringList label = VXArtwork::tileLabel(QString::fromStdString(model));
                // On a clash emplace keeps the entry already there and returns it, so the message
                // can name both the earlier model and this one.
                const auto [seen, fresh] = tiles.emplace(label, model);
                EXPECT_TRUE(fresh) << category << ": " << model << " and " << seen->second << " both read \""
                                   << label.join(QLatin1Char('/')).toStdString() << '"';
            }
        }
    }
}

TEST(CatalogueAssets, TileLabelsKeepTheWordsThatTellModelsApart)
{
    struct Case {
        const char* model;
        QStringList label;
    };
    // In these cases the first word is cut to five letters: Graphic becomes GRAPH. A single
    // remaining word stays whole, as LEVELER does, while two remaining words are cut to four
    // letters each and share the second line, so Bass Preamp Drive gives BASS over PREA DRIV.
    // Underscores separate words, a hyphen is dropped, and an empty name gives a question mark.
    const Case cases[] = {
        {"Amber Clean", {"AMBER", "CLEAN"}},
        {"Amber Crunch", {"AMBER", "CRUNCH"}},
        {"Opto Leveler", {"OPTO", "LEVELER"}},
        {"Bass Preamp Drive", {"BASS", "PREA DRIV"}},
        {"Amber Crunch Pre", {"AMBER", "CRUN PRE"}},
        {"4x12 Slant Oak", {"4X12", "SLAN OAK"}},   // sizes stay whole
        {"IR 2x12 Close", {"IR", "2X12 CLOS"}},
        {"Graphic 10", {"GRAPH", "10"}},
        {"Room", {"ROOM"}},
        {"Ping-Pong", {"PINGP"}},
        {"Velvet_Verb_HQ", {"VELVE", "VERB HQ"}}, // as a picture's file name spells it
        {"", {"?"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VXArtwork::tileLabel(QString::fromUtf8(c.model)), c.label) << c.model;
}

// The two files differ only in the capture category: ten "CATCH" slots or thirty "CLONE" ones.
TEST(CatalogueAssets, TheTwoVersionsDifferInTheirCaptureCategory)
{
    const json a = json::parse(readAsset(kAlgDataPath106).toStdString());
    const json b = json::parse(readAsset(kAlgDataPath107).toStdString());
    // Objects compare by content whatever the order of their keys in the file, but arrays compare
    // in order, so models and knobs must also stand at the same positions.
    for (size_t p = 0; p < 16; ++p)
        EXPECT_EQ(catalogOf(a)[p], catalogOf(b)[p]) << p;
    EXPECT_EQ(catalogOf(a)[16].at("Name"), "CATCH");
    EXPECT_EQ(catalogOf(a)[16].at("Alg").size(), 10u);
    EXPECT_EQ(catalogOf(b)[16].at("Name"), "CLONE");
    EXPECT_EQ(catalogOf(b)[16].at("Alg").size(), 30u);
}

// A patch names the capture of slot j by the model code 0x0F000000 + j, which the patch record
// counts as capture codes up to 0x0F00001D: the capture models carry exactly those codes and no
// other model has one of them.
TEST(CatalogueAssets, CaptureSlotsHaveTheCaptureCodesAndNoOtherModelDoes)
{
    for (const char* asset : kAssets) {
        SCOPED_TRACE(asset);
        const json doc = json::parse(readAsset(asset).toStdString());
        for (const json& cat : catalogOf(doc)) {
            const std::string name = cat.at("Name").get<std::string>();
            // The capture category has a different name in each file, so both are accepted.
            const bool capture = name == "CATCH" || name == "CLONE";
            const json& algs = cat.at("Alg");
            for (size_t j = 0; j < algs.size(); ++j) {
                // With j counted from zero, the tenth CATCH model has 0x0F000009 and the thirtieth
                // CLONE model has 0x0F00001D, the last capture code.
                const qint64 code = std::stoll(algs[j].at("Code").get<std::string>());
                if (capture)
                    EXPECT_EQ(code, 0x0F000000 + static_cast<qint64>(j)) << name << " " << j;
                else
                    EXPECT_FALSE(code >= 0x0F000000 && code <= 0x0F00001D) << name << " " << algs[j].at("Name");
            }
        }
    }
}

using AssetLoadTest = CatalogueTest;

// Two capture slots are filled but the patch names one of them, and a neighbouring slot holds a
// model that is no capture. The result must list the named capture alone.
TEST_F(AssetLoadTest, APatchWithFxSendAndACaptureOffersOnlyTheCaptureItUses)
{
    connectDevice(VXDeviceModel::qx720, QStringLiteral("V1.4.0"));
    QSignalSpy loaded(&center(), &VXModelManagerCenter::catalogueLoaded);
    // The wait below accepts only a signal that arrives while it spins, so the load has to finish
    // after this call has returned.
    center().onInit();
    ASSERT_TRUE(loaded.wait(5000));
    QList<VXToneCatch> slots;
    for (int j = 0; j < 30; ++j)
        slots.append(VXToneCatch(QStringLiteral("C%1").arg(j)));
    // Slots 4 and 1 get the same state. Slot 1 appears nowhere in the patch, so finding it in the
    // result would mean that filled slots were listed instead of used ones.
    slots[4].state = 1;
    slots[1].state = 1;
    root->captures().setSlots(slots);

    std::shared_ptr<VXModel> fxSend;
    for (const auto& m : center().getModels(12, QStringLiteral("All")))
        if (m->name == QLatin1String("FX Send"))
            fxSend = m;
    // Fatal, as the pointer is read below to get the model's code.
    ASSERT_TRUE(fxSend);
    VXModelPreset p;
    p.initSubData();
    // A slot is described by two parallel arrays: mod holds the category index and alg the model
    // code at the same position. Category 12 is FX SND and 16 is the capture category.
    p.slot.mod[2] = 12;
    p.slot.alg[2] = static_cast<int>(fxSend->code);
    p.slot.mod[3] = 16;
    p.slot.alg[3] = 0x0F000004;
    // The FX Send slot is no capture; the capture code of slot 4 finds capture 4's model.
    EXPECT_EQ(p.getToneIndexListByPreset(root->presetLinks()), (QList<int> {4}));
    const auto capture = center().getModel(16, 0x0F000004);
    ASSERT_TRUE(capture);
    // The name comes from the catalogue and not from the slot, which was called C4; the catalogue
    // counts from one, so capture 4 ends in 5.
    EXPECT_EQ(capture->name, QStringLiteral("Dodod Evuda 5"));
}

// Loads through the real asset path for every model and firmware case of the compatibility rules.
TEST_F(AssetLoadTest, LoadsOnEveryModelAndFirmware)
{
    // Each row gives the expected asset, the capture category and whether Freeze and the community
    // models are offered. The letter of the version counts: on the QX-720, V1.3.5 loads the file
    // with CATCH and B1.3.5 the one with CLONE. An empty capture name can go with the CLONE file,
    // whose capture category must then be left out.
    const struct {
        VXDeviceModel model;
        const char* firmware;
        const char* asset;
        const char* capture; // "" when captures are unavailable
        bool freeze, community;
    } cases[] = {
        {VXDeviceModel::qx720, "V1.3.5", kAlgDataPath106, "CATCH", true, true},
        {VXDeviceModel::qx720, "V1.4.0", kAlgDataPath107, "CLONE", true, true},
        {VXDeviceModel::qx720, "B1.3.5", kAlgDataPath107, "CLONE", true, true},
        {VXDeviceModel::qx720, "V1.1.0", kAlgDataPath107, "", true, false},
        {VXDeviceModel::qx720, "V1.0.4", kAlgDataPath107, "", false, false},
        {VXDeviceModel::qx720, "1.0.0", kAlgDataPath107, "", false, false},
        {VXDeviceModel::qx640, "V1.1.5", kAlgDataPath106, "CATCH", true, false},
        {VXDeviceModel::qx640, "V1.2.1", kAlgDataPath107, "CLONE", true, true},
        {VXDeviceModel::qx510, "V2.2.0", kAlgDataPath106, "CATCH", true, false},
        {VXDeviceModel::qx510, "V2.3.2", kAlgDataPath107, "CLONE", true, true},
        {VXDeviceModel::qx510, "V2.0.0", kAlgDataPath107, "", false, false},
        {VXDeviceModel::none, "1.0.0", kAlgDataPath107, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        // The device must be set first, because the asset path depends on its model and firmware.
        // All rows share one root, so each load must fully replace the one before.
        connectDevice(c.model, QString::fromLatin1(c.firmware));
        ASSERT_EQ(root->connectedDevice().algPath(), QString::fromLatin1(c.asset));
        // Created for each row before the load starts, so it counts the events of this load alone.
        EventCounter<VXloadJsonFinishEvent> finished;
        QSignalSpy loaded(&center(), &VXModelManagerCenter::catalogueLoaded);
        center().onInit();
        ASSERT_TRUE(loaded.wait(5000));
        ASSERT_TRUE(loaded.at(0).at(0).toBool());
        // The bus event may still be queued when the signal arrives. Draining first also lets a
        // second, unwanted event be counted.
        drainEvents();
        EXPECT_EQ(finished.count, 1);
        const auto& cats = center().categories();
        const bool capture = *c.capture != 0;
        // Without captures the category is missing altogether, not present and empty. The check is
        // fatal because the last category is read next.
        ASSERT_EQ(cats.size(), capture ? 17 : 16);
        if (capture) {
            EXPECT_EQ(cats.last()->name, QString::fromLatin1(c.capture));
        }
        // Without a processor of a known model the feature rules decide on their own.
        const bool knownModel = c.model != VXDeviceModel::none;
        if (knownModel) {
            // This code in category 1 is Freeze. The comparison works both ways, so the model must
            // be absent where the row says false.
            EXPECT_EQ(center().getModel(1, 0x4000034) != nullptr, c.freeze);
        }
        // Category index and model name: 1 is FREQ, 3 is DRV and 11 is RVB.
        const std::initializer_list<std::pair<int, const char*>> community = {
            {1, "Feedback"}, {1, "Vocal Harmony"}, {3, "Bass Grinder HQ"}, {11, "Velvet Verb HQ"}};
        for (auto [category, name] : community) {
            bool found = false;
            for (const auto& m : center().getModels(category, QStringLiteral("All")))
                found = found || m->name == QLatin1String(name);
            // Presence must equal the row's flag, which tests absence as well. Vocal Harmony is
            // not checked on the QX-510, and nothing is checked here without a known model.
            if (knownModel && (c.model != VXDeviceModel::qx510 || QLatin1String(name) != QLatin1String("Vocal Harmony"))) {
                EXPECT_EQ(found, c.community) << name;
            }
        }
        for (const auto& cat : cats)
            for (const auto& m : cat->models) {
                // Both sides are yes-or-no values. A CLONE model at position 9 must have a cost
                // above zero and one at position 10 must not; a model of any other category must
                // have one.
                EXPECT_EQ(center().getAlgTime(m) > 0, m->module != QLatin1String("CLONE") || center().getModelIndex(cat->index, m->code) < 10)
                    << m->name.toStdString();
                // Each knob carries the index of its category, which must agree with the category
                // it was reached through.
                for (const auto& k : m->knobs)
                    EXPECT_EQ(k->categoryIndex, cat->index);
            }
    }
}

// Loads the text directly, so no waiting is needed, but the device must be connected first because
// the load rules are taken from it.
TEST_F(AssetLoadTest, NamedModelsCarryTheRulesThatNameThem)
{
    connectDevice(VXDeviceModel::qx720, QStringLiteral("V1.3.5"));
    ASSERT_TRUE(center().loadCatalogueText(readAsset(kAlgDataPath106), center().currentLoadRules()).ok);
    const auto freeze = center().getModel(1, 0x4000034);
    ASSERT_TRUE(freeze);
    EXPECT_EQ(freeze->name, QStringLiteral("Freeze"));
    EXPECT_EQ(freeze->getKnobModelWithId(3)->type, 3); // the latched parameter of the two-state display
    EXPECT_TRUE(freeze->getKnobModelWithId(4)->name == QLatin1String("Resolution"));
    EXPECT_TRUE(freeze->getKnobModelWithId(5)->name == QLatin1String("Momentary"));
    const auto feedback = center().getModel(1, 0x4000035);
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->name, QStringLiteral("Feedback"));
    EXPECT_EQ(feedback->getKnobModelWithId(4)->type, 3);
    EXPECT_TRUE(center().getAllClassifyName(1).contains(QStringLiteral("Vocal")));

    // User IR entries: positions 30 and up of category 7, with the user IR codes.
    const auto ir = center().categories().at(7);
    ASSERT_EQ(ir->name, QStringLiteral("IR"));
    // Thirty built-in entries and fifty user ones; the loops below index by these numbers.
    ASSERT_EQ(ir->models.size(), 80);
    for (int i = 30; i < 80; ++i) {
        // Position 30 has code 0x0A100000 and position 79, the last, has 0x0A100031. The built-in
        // entries must all lie below that range.
        EXPECT_EQ(ir->models.at(i)->code, 0x0A100000 + i - 30);
        EXPECT_EQ(ir->models.at(i)->getName(), QStringLiteral("User IR"));
    }
    for (int i = 0; i < 30; ++i)
        EXPECT_LT(ir->models.at(i)->code, 0x0A100000);

    // Each delay's Sync switch turns its Time into note values and back, in the slot that holds
    // it; the catalogue's own definition stays.
    auto& patch = root->currentPatch();
    // The patch object stays shared with the current patch, so writing a model through p changes
    // what the slot and control calls below return.
    auto p = blankPatch();
    patch.setCurretPreset(p);
    const auto place = [&](const std::shared_ptr<VXModelCategory>& cat, const std::shared_ptr<VXModel>& m) {
        placeModel(*p, 0, cat->index, *m);
    };
    const auto dly = center().categories().at(10);
    for (const auto& m : dly->models) {
        place(dly, m);
        // Turns id 3 into a position. The same position is used for the slot's controls, which
        // therefore must stand in the order of the model's knobs.
        const int syncAt = m->getKnobModelIndexWithId(3);
        ASSERT_EQ(m->knobs.at(syncAt)->name, QStringLiteral("Sync"));
        // Switching on changes the slot's Time from ValToStr_025 to 0x99999999 with default 4. The
        // controls are fetched again for switching off, since the slot's model has changed in
        // between.
        patch.knobControls(0).at(syncAt).changeSwitch(true);
        EXPECT_EQ(patch.slotModel(0)->knobs.at(0)->codeing, QStringLiteral("0x99999999"));
        EXPECT_EQ(patch.slotModel(0)->knobs.at(0)->defaultValue, 4);
        // Reads the catalogue's own model, which must still have its first code: a change here
        // would leak into every other slot using this delay.
        EXPECT_EQ(m->knobs.at(0)->codeing, QStringLiteral("ValToStr_025"));
        patch.knobControls(0).at(syncAt).changeSwitch(false);
        EXPECT_EQ(patch.slotModel(0)->knobs.at(0)->codeing, QStringLiteral("ValToStr_025"));
    }

    // Every parameter of the catalogue builds its control; drop-downs list only real texts.
    for (const auto& cat : center().categories())
        for (const auto& m : cat->models) {
            place(cat, m);
            for (const VXKnobControl& c : patch.knobControls(0)) {
                if (c.kind == VXKnobControl::Kind::dropDown) {
                    // Qt treats a null and an empty text as equal, so this rejects both, and an
                    // entry without a text cannot hide in the list.
                    EXPECT_FALSE(c.items.contains(QString())) << m->name.toStdString() << " " << c.name.toStdString();
                } else if (c.kind == VXKnobControl::Kind::rotaryKnob) {
                    // The current value is formatted with the number of decimals derived from the
                    // knob's step, and the result must not be empty.
                    EXPECT_FALSE(VXModelManagerCenter::getControlsConversionValue(c.codeing, c.value, VXModelManagerCenter::getValuePrecision(c.step)).isEmpty());
                }
            }
        }
}

} // namespace
