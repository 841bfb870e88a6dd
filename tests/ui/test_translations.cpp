// The built-in translation tables and the lookup.
#include "res/VXBuildSettings.h"
#include "res/VXLocalizations.h"

#include <QDirIterator>
#include <algorithm>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Switches the shared instance to Chinese and leaves it there, so each lookup through these
// helpers sets its own locale. Keys are read as UTF-8 because some of them are Chinese themselves.
QString zh(const char* key)
{
    auto& l = VXLocalizations::sharedInstance();
    l.setLocale(QStringLiteral("zh_CN"));
    return l.translate(QString::fromUtf8(key));
}
// The English counterpart, which also leaves the shared locale changed.
QString en(const char* key)
{
    auto& l = VXLocalizations::sharedInstance();
    l.setLocale(QStringLiteral("en_US"));
    return l.translate(QString::fromUtf8(key));
}

// The translations live in one shared instance whose locale the tests change. Resetting it before
// and after each test keeps a locale from leaking into the next test or another suite.
class Translations : public ::testing::Test {
protected:
    void SetUp() override { VXLocalizations::resetSharedInstance(); }
    void TearDown() override { VXLocalizations::resetSharedInstance(); }
};

// Rows whose Chinese text tells something the key does not, or decides between keys that differ
// only by blanks or by a repeated row. They must be exact.
const std::pair<const char*, const char*> kTellingRows[] = {
    {"OFF", "关"},
    {"OFF ", "关闭"},
    {"ON ", "开启"},
    {"Do you really want to delete this folder?", "确认要删除所选文件吗?"},
    {"All Outputs", "所有输出接口"},
    {"EXP 1/2", "踏板 1/2"},
    {"Please select a clone file", "请选择Sound Clone文件"},
    {"Cannot import an empty file", "预设文件为空，无法导入"},
    {"Cannot import an empty file ", "克隆文件为空，无法导入"},
    {"Import File ", "导入音色文件"},
    {"Import Patch ", "导入预设文件"},
    {"Name ", "预设名称"},
    {" Name", "音色名称"},
    {"Description ", "预设描述"},
    {"Description  ", "音色描述"},
    {"Style ", "音色风格"},
    {"Category ", "音色类型"},
    {"Instrument ", "适用乐器"},
    {" OK ", "同时导出音色文件"},
    {" Caution: The effect in the selected slot will be cleared. Are you sure to continue? ", "确定要删除所选效果模块吗"},
    {"Footswitch Settings", "踩钉功能（单块模式）"},
    {"The network is abnormal. Please check the network and try again.", "下载超时，请检查网络后重试"},
    {"Patch file error", "导入的IR文件错误"},
    {"Please enter your account", "邮箱地址"},
    {"Getting datas...", "正在获取数据,请稍候并不要操作设备..."},
    {"3, Launch Oriska II Editor software and click \"Firmware Update\" button. Browse and choose your firmware file in "
     "the popped out window, then click \"Update now\". Restart your device after updating your firmware, and DONE!",
     "3、启动Oriska II Editor软件，点击“固件更新”按钮。在弹出的窗口中浏览并选择您的固件文件，然后点击“立即更新”。固件"
     "更新成功后设备将会自动重启。"},
    {"2, Press and hold the middle and the right footswitches along with the MENU/VALUE knob, then power on.",
     "2、同时按住MENU/VALUE旋钮与2、3号踩钉然后打开设备电源开关。"},
    {"2, Press and hold the \"MODE\" , 6, 7 footswitches together, then power on.",
     "2、同时按住模式切换踩钉与6、7号踩钉然后打开设备电源开关。"},
    {"Phantom power switch for Combo input", "右声道48V幻象供电开关"},
    {"Level", "输入电平"},
    {"Out Level", "发送电平"},
    {"Send Level", "发送电平"},
    {"Source", "输入源"},
    {"Balance A", "A链声像平衡"}, // pan, never phase (the glossary below)
    {"Balance B", "B链声像平衡"},
    {"Pan", "声像"},
    {"BPM", "鼓机速度"},
    {"Position", "模板位置"},
    {"Save Template", "储存效果链"},
    {"Color", "更换主题"},
    {"FS OFF", "无"},
    {"Mark", "编辑备注"},
    {"Choose Dowloaded", "选择已下载预设"},
    {"Velmora Community", "社区"},
    {"Normal", "默认"},
    {"Max. ", "请输入1-"},
    {"characters", "个字符或者数字"},
    {"Stomp Mode", "单块模式"},
    // Rows that give the key itself.
    {"CAB+IR", "CAB+IR"},
    {"English", "English"},
    {"中文", "中文"},
    {"?", "?"},
    {"A/B->Y", "A/B->Y"},
    {"Y->A/B", "Y->A/B"},
    {"Empty", "Empty"},
    // The moved tempo-follow sentence.
    {VXLocalizations::kGlobalTempoDescription, "打开时预设速度自动跟随全局速度"},
};

// The English table holds only texts that differ from their keys, since a key without a row shows
// itself. These pairs stand in the order of the data file, because the test below compares them by
// index.
const std::pair<const char*, const char*> kEnglishOverrides[] = {
    {"select Style", "Style"},   {"Dis Footswitch", "Footswitch"}, {"MIDI USB Only", "USB Only"},
    {"Output Source", "Output"}, {"Input Source", "Input"},        {"Input Line", "Line"},
    {"Output Line", "Line"},     {"Power Normal", "Normal"},       {"Power Mute", "Mute"},
    {"All Patch", "All"},        {"Max. ", "1-"},                  {"characters", " characters/numbers"},
    {"Import Patch Tip", "Import Patch"}, {"RGBNormal", "Normal"}, {"Exp Line", "Exp"},
    {"FS OFF", "OFF"},           {"Normal 2", "Normal"},           {"OFF ", "OFF"},
    {"ON ", "ON"},
};

} // namespace

// Reads the data files as plain row lists, not through the lookup, so that a repeated key is still
// visible as two rows.
TEST_F(Translations, DataFilesHoldOneRowPerKey)
{
    const auto zhRows = VXLocalizations::readTableFile(VXLocalizations::builtInTablePath(QStringLiteral("zh_CN")));
    const auto enRows = VXLocalizations::readTableFile(VXLocalizations::builtInTablePath(QStringLiteral("en_US")));
    // Adding or removing a Chinese row means changing this count and the one for the keys below.
    ASSERT_EQ(zhRows.size(), 635);
    QSet<QString> zhKeys;
    for (const auto& r : zhRows)
        zhKeys.insert(r.first);
    // A set drops repeats: with one key entered twice, 635 rows would give only 634 keys.
    EXPECT_EQ(zhKeys.size(), 635);
    EXPECT_FALSE(zhKeys.contains(QString())) << "the empty text is no key";
    for (const auto& r : zhRows)
        EXPECT_FALSE(r.second.isEmpty()) << qPrintable(r.first);

    // The 19 English texts that differ from their keys, and the empty description.
    ASSERT_EQ(enRows.size(), 20);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(enRows[i].first, QString::fromUtf8(kEnglishOverrides[i].first));
        EXPECT_EQ(enRows[i].second, QString::fromUtf8(kEnglishOverrides[i].second));
    }
    // A row with an empty text is a real translation: in English this description shows nothing,
    // whereas a missing row would show the key.
    EXPECT_EQ(enRows[19], (VXLocalizations::Row{QString::fromLatin1(VXLocalizations::kGlobalTempoDescription), QString()}));

    // Blanks, line breaks and quotes are part of the keys.
    for (const char* key : {"Import Patch", "Import Patch ", "Import Patch  ", "Reset Global", "Output Source",
                            "Output Source ", "Input Channel ", " Network Not Connected", " Download ",
                            "This operation will reset all data, including patches.  Do you want to continue?",
                            "System overload !\n Please try to reorganize your effect chain !",
                            "Caution!\nThe existing clone file will be overwritten!\nAre you sure to continue?",
                            "Please select the firmware file (.bin), and click the \"Update Now\" button.",
                            "Update at %T"})
        EXPECT_TRUE(zhKeys.contains(QString::fromUtf8(key))) << key;
    // Near misses of real keys must stay absent. Lookup is exact in case and blanks: "Reset
    // Global" is a key but "Reset global" is not, and "Import Patch" exists with none, one or two
    // trailing blanks but not with three.
    for (const char* absent : {"Reset global", "Reset patches", "Uplaod", "Upload your Audio Files", "+ Add another",
                               "audio files", "Import Patch   "})
        EXPECT_FALSE(zhKeys.contains(QString::fromUtf8(absent))) << absent;
}

TEST_F(Translations, BuildSettingRowsComeFromTheBuild)
{
    auto& l = VXLocalizations::sharedInstance();
    // Despite its name, keys() gives whole tables, sorted by locale, each mapping a key to its
    // text.
    const auto tables = l.keys();
    ASSERT_TRUE(tables.contains(QStringLiteral("zh_CN")));
    // On a const Qt map the brackets return a copy, and binding it to a const reference keeps that
    // copy alive to the end of the test.
    const auto& zhTable = tables[QStringLiteral("zh_CN")];
    EXPECT_EQ(zhTable.value(VXBuildSettings::supportEmail()), VXBuildSettings::supportEmailZh());
    EXPECT_EQ(zhTable.value(VXBuildSettings::copyrightLine()), VXBuildSettings::copyrightLineZh());
    EXPECT_TRUE(VXBuildSettings::supportEmail().contains(QStringLiteral("placeholder")));
    // No row of the finished table may begin with '@', neither in its key nor in its text.
    for (const auto& [key, text] : zhTable.asKeyValueRange()) {
        EXPECT_FALSE(key.startsWith(QLatin1Char('@'))) << qPrintable(key);
        EXPECT_FALSE(text.startsWith(QLatin1Char('@'))) << qPrintable(text);
    }
    // keys() is a copy: changing it changes nothing.
    auto copy = l.keys();
    copy[QStringLiteral("zh_CN")].insert(QStringLiteral("OFF"), QStringLiteral("x"));
    // This lookup goes through the shared instance and must still find the original text, not the
    // "x" put into the copy.
    EXPECT_EQ(zh("OFF"), QStringLiteral("关"));
}

TEST_F(Translations, TellingRowsAreExact)
{
    // Compares whole texts, so keys that differ by one blank are told apart: "OFF" must give 关 and
    // "OFF " must give 关闭.
    for (const auto& [key, text] : kTellingRows)
        EXPECT_EQ(zh(key), QString::fromUtf8(text)) << key;
}

TEST_F(Translations, LookupsInBothLanguages)
{
    // One key with the exact text expected in each language. A key without a row in a table is
    // expected to come back unchanged.
    struct Case {
        const char* key;
        const char* zhText;
        const char* enText;
    };
    // The cases cover a row in both tables, in one, in neither, the empty key, and a row whose
    // English text is empty. "Output Source " with its blank has a Chinese row but no English one,
    // so in English it keeps even the blank.
    const Case cases[] = {
        {"Reset patches", "Reset patches", "Reset patches"}, // no Chinese row
        {"Uplaod", "Uplaod", "Uplaod"},
        {"Reset Patches", "恢复出厂预设", "Reset Patches"},
        {"Max. ", "请输入1-", "1-"},
        {"characters", "个字符或者数字", " characters/numbers"},
        {"Output Source", "输出", "Output"},
        {"Output Source ", "输出源", "Output Source "},
        {"OFF", "关", "OFF"},
        {"OFF ", "关闭", "OFF"},
        {"FS OFF", "无", "OFF"},
        {"System overload !\n Please try to reorganize your effect chain !", "系统过载！\n 请尝试重新调整效果链！",
         "System overload !\n Please try to reorganize your effect chain !"},
        {"Velvet Verb HQ", "Velvet Verb HQ", "Velvet Verb HQ"}, // a model name shows itself
        {"", "", ""},                                       // the empty text is itself everywhere
        {VXLocalizations::kGlobalTempoDescription, "打开时预设速度自动跟随全局速度", ""},
    };
    // Each round switches to Chinese and then to English, so a text remembered from the previous
    // locale would fail here.
    for (const Case& c : cases) {
        EXPECT_EQ(zh(c.key), QString::fromUtf8(c.zhText)) << '"' << c.key << '"';
        EXPECT_EQ(en(c.key), QString::fromUtf8(c.enText)) << '"' << c.key << '"';
    }
    // The name-length hint of the rename dialogs.
    EXPECT_EQ(en("Max. ") + QStringLiteral("16") + en("characters"), QStringLiteral("1-16 characters/numbers"));
    // The hint is joined from three parts: 请输入1- and 16 and 个字符或者数字. The blank that English needs
    // before "characters" is in its translated text, so callers add none and Chinese gets none.
    EXPECT_EQ(zh("Max. ") + QStringLiteral("16") + zh("characters"), QStringLiteral("请输入1-16个字符或者数字"));
}

TEST_F(Translations, LocaleChoiceAndLanguageFallback)
{
    // Only the language code is given here. Chinese has its own locale, while other languages and
    // an empty code get English.
    EXPECT_EQ(VXLocalizations::localeForLanguage(QStringLiteral("zh")), QStringLiteral("zh_CN"));
    EXPECT_EQ(VXLocalizations::localeForLanguage(QStringLiteral("en")), QStringLiteral("en_US"));
    EXPECT_EQ(VXLocalizations::localeForLanguage(QStringLiteral("de")), QStringLiteral("en_US"));
    EXPECT_EQ(VXLocalizations::localeForLanguage(QString()), QStringLiteral("en_US"));
    auto& l = VXLocalizations::sharedInstance();
    l.setLocale(QStringLiteral("zh_TW")); // no own table: the Chinese table of the same language
    EXPECT_EQ(l.translate(QStringLiteral("OFF")), QStringLiteral("关"));
    l.setLocale(QStringLiteral("fr_FR"));
    EXPECT_EQ(l.translate(QStringLiteral("OFF")), QStringLiteral("OFF"));
    // "Max. " is used because it can tell the cases apart: the English table would turn it into
    // "1-", so getting the key back shows that an empty locale uses no table.
    l.setLocale(QString());
    EXPECT_EQ(l.translate(QStringLiteral("Max. ")), QStringLiteral("Max. "));
}

TEST_F(Translations, UnreadableTableFilesAreReported)
{
    QString error;
    // A file that cannot be read gives no rows and fills the error text, so a caller who wants to
    // know the cause must pass the second argument.
    EXPECT_TRUE(VXLocalizations::readTableFile(QStringLiteral(":/no/such.json"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// Every literal the app code (and the gallery, whose Chinese shots are looked at) passes to vxTr is
// a key of a table, so no text falls through to the English wording in Chinese by a typing error.
TEST_F(Translations, EveryTranslatedLiteralInAppCodeIsAKey)
{
    // The test reads the source tree at run time, so this variable must point to its root. If it
    // is unset, the paths start at "/app" and the directory check below is meant to stop the test.
    const QString root = qEnvironmentVariable("VX_SOURCE_DIR");
    const QStringList dirs{root + QStringLiteral("/app"), root + QStringLiteral("/tests/gallery")};
    QSet<QString> keys;
    // Collects the keys of every locale into one set, with the rows from the build settings
    // included. A literal passes if at least one table knows it.
    for (const auto& table : VXLocalizations::sharedInstance().keys())
        for (auto it = table.begin(); it != table.end(); ++it)
            keys.insert(it.key());
    // Matches vxTr( followed by a string literal, either bare or inside one of the listed Qt
    // wrappers. The captured part takes a backslash together with the next character, so an
    // escaped quote does not end it. Calls with a variable are not matched. The last quote is
    // written with a backslash because a bare one after the parenthesis would end the raw string.
    static const QRegularExpression call(QStringLiteral(
        R"(vxTr\(\s*(?:QStringLiteral|QLatin1String|QString::fromUtf8|QString::fromLatin1)?\(?\s*u?"((?:[^"\\]|\\.)*)\")"));
    for (const QString& dir : dirs) {
        ASSERT_TRUE(QFile::exists(dir)) << qPrintable(dir);
        // Counts the matches in each directory. Without the check after the loop, a renamed
        // function or a pattern that matches nothing would let the test pass without looking at a
        // single text.
        int literals = 0;
        QDirIterator it(dir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(f.readAll());
            for (auto m = call.globalMatch(source); m.hasNext();) {
                QString key = m.next().captured(1);
                // The source holds escapes as typed, while the tables hold the real characters.
                // Backslash and n become a line break, so "Caution!\nThe existing" matches its
                // key. Only the escapes for line break, quote and backslash are converted.
                key.replace(QStringLiteral("\\n"), QStringLiteral("\n")).replace(QStringLiteral("\\\""), QStringLiteral("\""))
                    .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
                ++literals;
                EXPECT_TRUE(keys.contains(key)) << qPrintable(path) << ": \"" << qPrintable(key) << '"';
            }
        }
        EXPECT_GT(literals, 0) << qPrintable(dir);
    }
}

// The glossary beside the tables gives each audio term one Chinese word: every row whose key holds
// the term says it that way, no text uses a word the glossary avoids, and each exception is a row
// that exists and holds the term. ("Pan" and the split's "Balance" once read as phase.)
TEST_F(Translations, EveryGlossaryTermIsTranslatedOneWay)
{
    QFile file(qEnvironmentVariable("VX_SOURCE_DIR") + QStringLiteral("/assets/translations/glossary.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
    const QJsonArray terms = doc.object().value(QStringLiteral("terms")).toArray();
    // The coverage list at the end names 20 different terms, so a shorter glossary could not
    // satisfy it.
    ASSERT_GE(terms.size(), 20);
    const auto rows = VXLocalizations::readTableFile(VXLocalizations::builtInTablePath(QStringLiteral("zh_CN")));
    // With no rows the loops over them would have nothing to check and would pass.
    ASSERT_FALSE(rows.isEmpty());
    // Gathers the first spelling of each term in lower case for the coverage check at the end.
    QStringList covered;
    for (const auto& t : terms) {
        const QJsonObject term = t.toObject();
        // The word must not be empty, because every text contains the empty string and the check
        // on the rows would then accept anything.
        const QString zhWord = term.value(QStringLiteral("zh")).toString();
        ASSERT_FALSE(zhWord.isEmpty());
        QStringList spellings;
        // Spellings go into a pattern, so characters with a special meaning there are escaped and
        // taken literally.
        for (const auto& e : term.value(QStringLiteral("en")).toArray())
            spellings << QRegularExpression::escape(e.toString());
        // Without a spelling the pattern would have an empty alternative and match keys that do
        // not hold the term, and first() below needs at least one element.
        ASSERT_FALSE(spellings.isEmpty()) << qPrintable(zhWord);
        covered << term.value(QStringLiteral("en")).toArray().first().toString().toLower();
        // A spelling counts only where no ASCII letter touches it, in upper or lower case. So "ir"
        // is found in "CAB+IR" but not in "First", and a plural needs a spelling of its own.
        // Digits, blanks and signs may stand beside it.
        const QRegularExpression holds(QStringLiteral("(?<![A-Za-z])(%1)(?![A-Za-z])").arg(spellings.join(QLatin1Char('|'))),
                                       QRegularExpression::CaseInsensitiveOption);
        QSet<QString> exceptions;
        for (const auto& e : term.value(QStringLiteral("exceptions")).toArray()) {
            const QString key = e.toObject().value(QStringLiteral("key")).toString();
            // Each exception has to give its reason in the glossary.
            EXPECT_FALSE(e.toObject().value(QStringLiteral("why")).toString().isEmpty()) << qPrintable(key);
            const bool present = std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.first == key; });
            // An exception must name an existing row whose key holds this term. When a key is
            // reworded or removed, its exception has to be updated too.
            EXPECT_TRUE(present && holds.match(key).hasMatch()) << "stale exception: " << qPrintable(key);
            exceptions.insert(key);
        }
        for (const auto& [key, text] : rows) {
            // Rows without the term are not this term's concern, and the listed exceptions may
            // word it differently.
            if (!holds.match(key).hasMatch() || exceptions.contains(key))
                continue;
            // The word only has to occur somewhere in the text, so a row may say more around it,
            // as 声像 stands inside A链声像平衡.
            EXPECT_TRUE(text.contains(zhWord)) << '"' << qPrintable(key) << "\" reads \"" << qPrintable(text)
                                                << "\" without " << qPrintable(zhWord);
        }
        // Avoided words are searched for in every row, including the exceptions and rows whose key
        // does not hold the term. A word listed here is therefore banned from the whole Chinese
        // table.
        for (const auto& a : term.value(QStringLiteral("avoid")).toArray())
            for (const auto& [key, text] : rows)
                EXPECT_FALSE(text.contains(a.toString()))
                    << '"' << qPrintable(key) << "\" uses " << qPrintable(a.toString()) << " for " << qPrintable(zhWord);
    }
    // The terms the editor's screens and the processor's controls use.
    for (const char* term : {"pan", "gain", "level", "mix", "feedback", "tone", "presence", "depth", "rate",
                             "pre-delay", "decay", "threshold", "ratio", "attack", "release", "cab", "ir", "capture",
                             "scene", "patch"})
        EXPECT_TRUE(covered.contains(QString::fromLatin1(term))) << term;
}
