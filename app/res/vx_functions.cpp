/*
 * Compares dotted version texts and serves lists of function, style and import names in the
 * editor's language. The tables are built together on first use from constant English texts and
 * kept until resetFunctionTables drops them, so after a language change that call is needed before
 * the getters give new translations. The getters return references into this one cache, which must
 * not be held across a reset. The cache has no lock, so building, reading and resetting belong on
 * one thread. kFSTapList stays outside it and builds its list on each call.
 */
#include "res/vx_functions.h"

#include "res/VXLocalizations.h"
#include "utils/ex_string.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace {

QString prepareVersion(const QString& text)
{
    // Release texts are "V1.3.0"; beta texts carry a "B" somewhere. Only the first character goes,
    // whatever it is, because that is how stored thresholds were written.
    if (text.contains(QLatin1Char('B')) || text.contains(QLatin1Char('V')))
        return text.mid(1);
    return text;
}

} // namespace

// Gives 1 when a is newer, -1 when b is newer, and 0 when they are equal or cannot be compared, so
// 0 alone does not prove the same version. Parts are compared as numbers from the left: for
// "V1.10.0" and "V1.9.2" the first parts tie, then 10 > 9 gives 1, where a text comparison would
// put "9" ahead.
int compareVersion(const QString& a, const QString& b)
{
    const QStringList pa = prepareVersion(a).split(QLatin1Char('.'));
    const QStringList pb = prepareVersion(b).split(QLatin1Char('.'));
    const qsizetype common = std::min(pa.size(), pb.size());
    for (qsizetype i = 0; i < common; ++i) {
        const auto x = ExString::readDecimalInteger(pa[i]);
        const auto y = ExString::readDecimalInteger(pb[i]);
        // An unreadable part matters only if no earlier part has decided: "1.2.x" against "1.3.0"
        // still gives -1, because 2 < 3 comes first.
        if (!x || !y)
            return 0;
        if (*x > *y)
            return 1;
        if (*x < *y)
            return -1;
    }
    const QStringList& longer = pa.size() > pb.size() ? pa : pb;
    const int sign = pa.size() > pb.size() ? 1 : -1;
    for (qsizetype i = common; i < longer.size(); ++i) {
        const auto x = ExString::readDecimalInteger(longer[i]);
        if (!x)
            return 0;
        if (*x > 0)
            return sign;
    }
    return 0;
}

namespace {

// The name is an English translation key. The code is not the row's position: "EXP 1/2" has 41 but
// stands between 13 and 15, and no row has 14, so find a row by its code, not by index.
struct FsRow {
    const char* name;
    int code;
};

// Left column of the function table, then the right column, top to bottom.
constexpr FsRow kFsRows[] = {
    {"FS OFF", -1},          {"A1 On/Off", 0},        {"A2 On/Off", 1},         {"A3 On/Off", 2},
    {"A4 On/Off", 3},        {"A5 On/Off", 4},        {"A6 On/Off", 5},         {"B1 On/Off", 6},
    {"B2 On/Off", 7},        {"B3 On/Off", 8},        {"B4 On/Off", 9},         {"B5 On/Off", 10},
    {"B6 On/Off", 11},       {"Ctrl 1", 12},          {"Tap Tempo", 13},        {"EXP 1/2", 41},
    {"Bank +", 15},          {"Bank -", 16},          {"Looper", 17},           {"Tuner", 18},
    {"Bypass", 19},          {"Unit Mode", 20},       {"Ctrl Temp Change", 21}, {"Patch 1", 22},
    {"Patch 2", 23},         {"Patch 3", 24},         {"Patch 4", 25},          {"Patch 5", 26},
    {"Scene 1", 27},         {"Scene 2", 28},         {"Scene 3", 29},          {"Scene 4", 30},
    {"Scene 5", 31},         {"Ctrl 2", 32},          {"Ctrl 3", 33},           {"Ctrl 4", 34},
    {"Ctrl 5", 35},          {"Ctrl 6", 36},          {"Ctrl 7", 37},           {"Patch +", 38},
    {"Patch -", 39},         {"UI Open", 40},         {"Looper Rec/Play", 42},  {"Looper Stop", 43},
    {"Looper 1/2 SPD", 44},  {"Looper REV", 45},      {"Looper FX", 46},        {"Looper Undo/Redo", 47},
    {"Drum Play/Stop", 48},  {"Looper Exit", 49},     {"Drum", 50},             {"Patch", 51},
    {"Patch/FX Slot 1", 52}, {"Patch/Sence 2", 53},   {"Patch/Bypass", 54},     {"Func Max", 55},
};

// These names carry no code. They are spelled as in kFsRows, so that after translation they equal
// the names in the function map; a different spelling would find no match there.
const char* const kTapCommon[] = {"Looper Rec/Play", "Looper Stop", "Looper Undo/Redo", "Looper 1/2 SPD",
                                  "Looper REV",      "Looper",      "Looper Exit",      "Tuner",
                                  "Drum",            "Drum Play/Stop", "Bank +",        "Bank -",
                                  "Tap Tempo",       "Patch +",     "Patch -",          "Scene 1",
                                  "Scene 2",         "Scene 3"};

const char* const kSlotNames[] = {"A1 On/Off", "A2 On/Off", "A3 On/Off", "A4 On/Off", "A5 On/Off", "A6 On/Off",
                                  "B1 On/Off", "B2 On/Off", "B3 On/Off", "B4 On/Off", "B5 On/Off", "B6 On/Off"};

const char* const kStyles[] = {"Rock", "Metal", "Pop", "Blues", "Country", "Jazz", "Fusion", "Folk", "Funk", "Acoustic"};

struct Tables {
    VXFsFunctionMap fsMap;
    VXFsFunctionMap fsMidi;
    QStringList patchFs;
    QStringList stylesEn;
    QStringList styles;
    QStringList import;
    std::vector<uint32_t> colors;
};

QStringList translated(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names)
        out << vxTr(QString::fromLatin1(n));
    return out;
}

// A static inside the function is created on first use, independent of the initialisation order of
// other files, and gives tables() and resetFunctionTables the same pointer.
std::unique_ptr<Tables>& tablesSlot()
{
    static std::unique_ptr<Tables> tables;
    return tables;
}

const Tables& tables()
{
    auto& slot = tablesSlot();
    if (!slot) {
        // Filled aside and moved into the slot only when complete, so an exception halfway leaves
        // the slot empty and the next call starts over.
        auto t = std::make_unique<Tables>();
        for (const auto& row : kFsRows) {
            const QString name = vxTr(QString::fromLatin1(row.name));
            t->fsMap.emplace_back(name, row.code);
        }
        // The MIDI-capable rows in their own order: off, the slots, Ctrl 1, the scenes, Ctrl 2 to 7.
        for (int code : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37})
            for (const auto& row : t->fsMap)
                if (row.second == code)
                    t->fsMidi.push_back(row);
        // The texts serve as translation keys and match kFsRows letter for letter; change a
        // spelling in both places or the two tables will show different names.
        t->patchFs = translated({"Patch", "Patch/FX Slot 1", "Patch/Sence 2", "Patch/Bypass"});
        for (const char* s : kStyles) {
            // Both lists grow in the same step, so one index names the same style in each: index 3
            // is "Blues" here and its translation there.
            t->stylesEn << QString::fromLatin1(s);
            t->styles << vxTr(QString::fromLatin1(s));
        }
        t->import = translated({"Choose Dowloaded", "Choose Local"});
        t->colors = {0xFFF4B755u, 0xFFFF4848u, 0xFF4F78FFu, 0xFF9E55FFu, 0xFF4FD3FFu, 0xFF85FF48u, 0xFFFF8D3Bu};
        slot = std::move(t);
    }
    return *slot;
}

} // namespace

const VXFsFunctionMap& kFSMapFunc() { return tables().fsMap; }
const VXFsFunctionMap& kFSMapFuncMidi() { return tables().fsMidi; }
const QStringList& patchFsFuncList() { return tables().patchFs; }
const QStringList& listName_en() { return tables().stylesEn; }
const QStringList& listName() { return tables().styles; }
const QStringList& listImport() { return tables().import; }
const std::vector<uint32_t>& vx_bgColors() { return tables().colors; }

QStringList kFSTapList(VXDeviceModel model)
{
    // The order is the 18 common names, the model's own, then the 12 slots: 33 names for qx510 and
    // qx720, 34 for qx640. With no model set, the qx720 list is used.
    QStringList names;
    for (const char* n : kTapCommon)
        names << QString::fromLatin1(n);
    switch (model) {
    case VXDeviceModel::qx510:
        names << QStringLiteral("EXP 1/2") << QStringLiteral("Unit Mode") << QStringLiteral("Bypass");
        break;
    case VXDeviceModel::qx640:
        names << QStringLiteral("Scene 4") << QStringLiteral("EXP 1/2") << QStringLiteral("Unit Mode")
              << QStringLiteral("Bypass");
        break;
    case VXDeviceModel::qx720:
    case VXDeviceModel::none:
        names << QStringLiteral("Scene 4") << QStringLiteral("Scene 5") << QStringLiteral("EXP 1/2");
        break;
    }
    for (const char* n : kSlotNames)
        names << QString::fromLatin1(n);
    // Translation happens once, at the end, so whatever is added above must be an English key and
    // not a text already translated.
    for (QString& n : names)
        n = vxTr(n);
    return names;
}


// Nothing is rebuilt here; the next getter does that. Lists copied earlier stay valid but keep the
// old language.
void resetFunctionTables() { tablesSlot().reset(); }
