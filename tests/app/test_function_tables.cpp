/*
 * Pins the tables that link footswitch function names, their codes and their positions in the
 * choice lists of each device model. The names are translated when a table is first built, so a
 * lookup depends on the locale at that moment and not on the current one. Codes and positions are
 * separate numberings: a stored code becomes a name, the name a position, and the way back runs
 * through the name again. The fixture resets this shared state around each of its tests.
 */
#include "model/VXBaseDefine.h"
#include "model/VXAppModel.h"
#include "model/VXConnectedDevice.h"
#include "res/VXLocalizations.h"
#include "res/vx_functions.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The localizations, the built tables and the app model are shared by the whole process. They are
// reset before a test so that it starts from known state, and after it so that a changed locale or
// a translated table doesn't reach the next one.
class FunctionTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VXLocalizations::resetSharedInstance();
        resetFunctionTables();
        VXAppModel::reset();
    }
    void TearDown() override
    {
        VXLocalizations::resetSharedInstance();
        resetFunctionTables();
        VXAppModel::reset();
    }
};

TEST_F(FunctionTablesTest, FunctionTableHas56UniqueRowsWithoutCode14)
{
    const auto& map = kFSMapFunc();
    // Stops the test if the size is wrong, because the checks below index up to row 16.
    ASSERT_EQ(map.size(), 56u);
    std::set<QString> names;
    std::set<int> codes;
    for (const auto& [name, code] : map) {
        names.insert(name);
        codes.insert(code);
    }
    EXPECT_EQ(names.size(), 56u);
    EXPECT_EQ(codes.size(), 56u);
    // The codes run from -1 to 55, which is 57 values. With 56 different codes and 14 absent, each
    // other value in that range is used exactly once.
    EXPECT_EQ(codes.count(14), 0u);
    EXPECT_EQ(*codes.begin(), -1);
    EXPECT_EQ(*codes.rbegin(), 55);
    // "EXP 1/2" stands between "Tap Tempo" and "Bank +"
    EXPECT_EQ(map[14].first, QStringLiteral("Tap Tempo"));
    // A row's position is not its code: row 15 holds code 41. Sorting the table by code would move
    // this entry.
    EXPECT_EQ(map[15], std::make_pair(QStringLiteral("EXP 1/2"), 41));
    EXPECT_EQ(map[16].first, QStringLiteral("Bank +"));
    EXPECT_EQ(map.front(), std::make_pair(QStringLiteral("OFF"), -1)); // "FS OFF" in English
    EXPECT_EQ(map.back(), std::make_pair(QStringLiteral("Func Max"), 55));
}

TEST_F(FunctionTablesTest, NameAndCodeLookups)
{
    struct Case {
        const char* name;
        int code;
    };
    // Two negative results mean different things: -1 is the code of "OFF", while -2 means the name
    // was not found. "FS OFF" is the translation key and not the shown name, so in English it
    // gives -2.
    for (const Case& c : {Case{"Tap Tempo", 13}, Case{"EXP 1/2", 41}, Case{"Func Max", 55}, Case{"OFF", -1},
                          Case{"A1 On/Off", 0}, Case{"B6 On/Off", 11}, Case{"UI Open", 40}, Case{"Patch/Sence 2", 53},
                          Case{"FS OFF", -2}, Case{"Nothing", -2}, Case{"", -2}})
        EXPECT_EQ(getFsValueWithName(QString::fromLatin1(c.name)), c.code) << c.name;

    // Code 14 lies inside the range but belongs to no row, so it gives the same "error" text as
    // 56, which lies past the end.
    EXPECT_EQ(getFsFuncNameWithValue(14), QStringLiteral("error"));
    EXPECT_EQ(getFsFuncNameWithValue(-1), QStringLiteral("OFF"));
    EXPECT_EQ(getFsFuncNameWithValue(41), QStringLiteral("EXP 1/2"));
    EXPECT_EQ(getFsFuncNameWithValue(56), QStringLiteral("error"));
    // names and codes round-trip for every row
    for (const auto& [name, code] : kFSMapFunc()) {
        EXPECT_EQ(getFsValueWithName(name), code);
        EXPECT_EQ(getFsFuncNameWithValue(code), name);
    }
}

TEST_F(FunctionTablesTest, TranslatedAtFirstUseAndKeptUntilRestart)
{
    // This must come before the first lookup, as that lookup builds the table with the locale then
    // set. The reset in SetUp() makes sure that no table is built yet.
    VXLocalizations::sharedInstance().addTranslations(
        QStringLiteral("zh_CN"), {{QStringLiteral("Tap Tempo"), QStringLiteral("\u62cd\u901f")},
                                  {QStringLiteral("Rock"), QStringLiteral("\u6447\u6eda")}});
    VXLocalizations::sharedInstance().setLocale(QStringLiteral("zh_CN"));
    // The table holds only the translated name, so the English one is no longer found.
    EXPECT_EQ(getFsValueWithName(QStringLiteral("Tap Tempo")), -2);
    EXPECT_EQ(getFsValueWithName(QStringLiteral("\u62cd\u901f")), 13);
    EXPECT_EQ(getFsValueWithName(QStringLiteral("\u65e0")), -1); // "FS OFF" as the Chinese table shows it
    // Only listName() follows the locale; listName_en() keeps the English names.
    EXPECT_EQ(listName().front(), QStringLiteral("\u6447\u6eda"));
    EXPECT_EQ(listName_en().front(), QStringLiteral("Rock"));

    // a change of language does not touch the built tables
    VXLocalizations::sharedInstance().setLocale(QStringLiteral("en_US"));
    // The Chinese name still works after the switch to English. Only resetFunctionTables() makes
    // the table be built anew.
    EXPECT_EQ(getFsValueWithName(QStringLiteral("\u62cd\u901f")), 13);
}

TEST_F(FunctionTablesTest, MidiTableAndHasMidi)
{
    const auto& midi = kFSMapFuncMidi();
    ASSERT_EQ(midi.size(), 25u);
    std::vector<int> codes;
    for (const auto& row : midi)
        codes.push_back(row.second);
    // Two runs of codes, -1 to 12 and 27 to 37, give 14 + 11 = 25 rows. The checks below try the
    // start of each run, the 13 just past the first, and a missing code, which counts as having no
    // MIDI.
    EXPECT_EQ(codes, (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 27, 28, 29, 30, 31, 32, 33, 34,
                                       35, 36, 37}));
    EXPECT_TRUE(fsControlHasMidi(27));
    EXPECT_TRUE(fsControlHasMidi(-1));
    EXPECT_FALSE(fsControlHasMidi(13));
    EXPECT_FALSE(fsControlHasMidi(41));
    EXPECT_FALSE(fsControlHasMidi(std::nullopt));
}

TEST_F(FunctionTablesTest, TapListPerModel)
{
    EXPECT_EQ(kFSTapList(VXDeviceModel::qx510).size(), 33);
    EXPECT_EQ(kFSTapList(VXDeviceModel::qx640).size(), 34);
    EXPECT_EQ(kFSTapList(VXDeviceModel::qx720).size(), 33);
    // Without a device model the list is that of qx720.
    EXPECT_EQ(kFSTapList(VXDeviceModel::none), kFSTapList(VXDeviceModel::qx720));

    struct Case {
        const char* name;
        int qx720;
        int qx640;
        int qx510;
    };
    // The scenes explain the shifts: qx720 has them up to Scene 5 at 19, qx640 up to Scene 4 at 18
    // and qx510 up to Scene 3 at 17, and "EXP 1/2" follows at 20, 19 and 18. Only the last two
    // models have "Bypass". "B6 On/Off" closes each list, so its index is the size less one.
    for (const Case& c : {Case{"Scene 5", 19, -2, -2}, Case{"Bypass", -2, 21, 20}, Case{"B6 On/Off", 32, 33, 32},
                          Case{"Looper Rec/Play", 0, 0, 0}, Case{"Scene 3", 17, 17, 17}, Case{"Scene 4", 18, 18, -2},
                          Case{"EXP 1/2", 20, 19, 18}, Case{"A1 On/Off", 21, 22, 21}, Case{"Tap Tempo", 12, 12, 12},
                          Case{"UI Open", -2, -2, -2}}) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(getFSTapListIndexWithName(name, VXDeviceModel::qx720), c.qx720) << c.name;
        EXPECT_EQ(getFSTapListIndexWithName(name, VXDeviceModel::qx640), c.qx640) << c.name;
        EXPECT_EQ(getFSTapListIndexWithName(name, VXDeviceModel::qx510), c.qx510) << c.name;
    }

    // Asked again after the other models: a lookup for one model must leave the lists of the
    // others as they were.
    EXPECT_EQ(getFSTapListIndexWithName(QStringLiteral("Bypass"), VXDeviceModel::qx510), 20);
    EXPECT_EQ(kFSTapList(VXDeviceModel::qx510).size(), 33);
}

TEST_F(FunctionTablesTest, StoredCodeToChoiceAndBack)
{
    // Showing a stored code, then storing the chosen position, gives the code back.
    const QStringList list = kFSTapList(VXDeviceModel::qx640);
    for (int code : {42, 43, 13, 30, 41, 20, 19, 0, 11}) {
        // Goes from code to name to position, and the check below goes from position to name to
        // code. The position must not be negative before it is used as an index.
        const int position = getFSTapListIndexWithName(getFsFuncNameWithValue(code), VXDeviceModel::qx640);
        ASSERT_GE(position, 0) << code;
        EXPECT_EQ(getFsValueWithName(list[position]), code);
    }
    // A valid code can lack a position on a given model, so a caller has to expect -2 here and
    // must not index with it.
    EXPECT_EQ(getFSTapListIndexWithName(getFsFuncNameWithValue(31), VXDeviceModel::qx640), -2); // Scene 5
}

TEST_F(FunctionTablesTest, ListTables)
{
    EXPECT_EQ(patchFsFuncList(), (QStringList{QStringLiteral("Patch"), QStringLiteral("Patch/FX Slot 1"),
                                              QStringLiteral("Patch/Sence 2"), QStringLiteral("Patch/Bypass")}));
    EXPECT_EQ(getPatchFsFuncListIndexWithName(QStringLiteral("Patch/Bypass")), 3);
    // The whole name has to match; the part after the slash alone is not found.
    EXPECT_EQ(getPatchFsFuncListIndexWithName(QStringLiteral("Bypass")), -2);
    // Position i in this list stands for code 51 + i, so "Patch/Bypass" at position 3 has code 54.
    // Lookups compare exact text, so a name must be spelled the same in both tables, "Patch/Sence
    // 2" included.
    for (int i = 0; i < patchFsFuncList().size(); ++i)
        EXPECT_EQ(getFsValueWithName(patchFsFuncList()[i]), 51 + i);

    EXPECT_EQ(listName_en(), (QStringList{"Rock", "Metal", "Pop", "Blues", "Country", "Jazz", "Fusion", "Folk", "Funk",
                                          "Acoustic"}));
    EXPECT_EQ(listName(), listName_en()); // English shows the names as they are
    EXPECT_EQ(listImport(), (QStringList{"Choose Dowloaded", "Choose Local"}));
    EXPECT_EQ(vx_bgColors(), (std::vector<uint32_t>{0xFFF4B755u, 0xFFFF4848u, 0xFF4F78FFu, 0xFF9E55FFu, 0xFF4FD3FFu,
                                                    0xFF85FF48u, 0xFFFF8D3Bu}));
}

// Runs outside the fixture and therefore resets the shared localizations itself, at the start and
// at the end.
TEST(Localizations, MissingKeysShowAsThemselves)
{
    VXLocalizations::resetSharedInstance();
    auto& l = VXLocalizations::sharedInstance();
    EXPECT_EQ(l.locale(), QStringLiteral("en_US"));
    EXPECT_EQ(vxTr(QStringLiteral("FS OFF")), QStringLiteral("OFF"));
    EXPECT_EQ(vxTr(QStringLiteral("Tuner")), QStringLiteral("Tuner"));
    // For a locale without a table the key itself is shown; there is no fallback to the English
    // text "OFF".
    l.setLocale(QStringLiteral("fr_FR")); // no table at all
    EXPECT_EQ(vxTr(QStringLiteral("FS OFF")), QStringLiteral("FS OFF"));
    l.addTranslations(QStringLiteral("en_US"), {{QStringLiteral("Tuner"), QStringLiteral("Tuner!")}});
    l.setLocale(QStringLiteral("en_US"));
    EXPECT_EQ(vxTr(QStringLiteral("Tuner")), QStringLiteral("Tuner!"));
    EXPECT_EQ(vxTr(QStringLiteral("FS OFF")), QStringLiteral("OFF")); // merged, not replaced
    VXLocalizations::resetSharedInstance();
}

} // namespace
