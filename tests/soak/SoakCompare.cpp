#include "SoakCompare.h"

#include "EmulatedProcessor.h"

#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"
#include "model/VXCmdCodeAddr.h"
#include "model/VXConnectedDevice.h"
#include "model/VXGlobalEQModel.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"

#include <cstring>

namespace {

// What the emulated processor keeps of the current patch today: the effect section (chain order,
// categories and models of the slots).
const std::vector<int> kKeptSections = {4};

QString hexByte(int v)
{
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0'));
}

emu::Bytes utf8(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return emu::Bytes(b.begin(), b.end());
}

emu::Bytes textBytes(const emu::Bytes& stream, size_t offset, size_t width)
{
    const std::string t = emu::State::patchText(stream, offset, width);
    return emu::Bytes(t.begin(), t.end());
}

// A text as the processor holds it: cut at its field's width.
emu::Bytes fitted(const QString& s, size_t width)
{
    emu::Bytes b = utf8(s);
    if (b.size() > width)
        b.resize(width);
    while (!b.empty() && b.back() == 0)
        b.pop_back();
    return b;
}

QString describe(const emu::Bytes& b)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

float floatAt(const emu::Bytes& b, size_t at)
{
    uint32_t bits = uint32_t(emu::getLE(b, at, 4));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

QString globalDifference(const VXAppModel& app, emu::EmulatedProcessor& proc)
{
    const auto& g = app.globalSettings();
    const auto blocks = proc.withState([](emu::State& s) { return s.globalBlocks; });
    for (uint32_t group : {0x10000u, 0x20000u, 0x60000u, 0x80000u}) {
        const int count = VXCmdCodeAddr::globalBlockItemCount(group, app.connectedDevice().model(), g.firwareVersion());
        auto b = blocks.find(int32_t(group));
        if (b == blocks.end())
            continue;
        for (int i = 1; i <= count && size_t(i) <= b->second.size(); ++i) {
            const auto mine = g.item(group + uint32_t(i));
            if (!mine)
                continue;
            const int64_t theirs = int8_t(b->second[size_t(i - 1)]);
            if (*mine != theirs)
                return QStringLiteral("global item %1: the editor holds %2, the processor %3")
                    .arg(group + uint32_t(i), 0, 16)
                    .arg(*mine)
                    .arg(theirs);
        }
    }
    // The 0x70000 block is not compared: its lists are as long as the current patch's pedal count
    // says, and the emulated processor lays it out for two pedals whatever the patch holds.
    if (auto b = blocks.find(0x30000); b != blocks.end() && b->second.size() >= 4 * 33) {
        const auto& eq = app.globalEQ();
        const int sw = floatAt(b->second, 0) == 1.0f ? 1 : 0;
        if (eq.eqSwitch() != sw)
            return QStringLiteral("EQ switch: the editor holds %1, the processor %2").arg(eq.eqSwitch()).arg(sw);
        for (int i = 0; i <= VXGlobalEQModel::kFilterParamCount; ++i) {
            const double mine = i < VXGlobalEQModel::kFilterParamCount ? eq.eqValue(i) : eq.eqLevel();
            const float theirs = floatAt(b->second, 4 + 4 * size_t(i));
            if (float(mine) != theirs)
                return QStringLiteral("EQ value %1: the editor holds %2, the processor %3").arg(i).arg(mine).arg(double(theirs));
        }
    }
    return {};
}

QString listDifference(const VXAppModel& app, emu::EmulatedProcessor& proc)
{
    const auto& rows = app.presetLibrary().presetList();
    const auto patches = proc.withState([](emu::State& s) { return s.patches; });
    if (rows.size() != qsizetype(patches.size()))
        return QStringLiteral("patch list: the editor holds %1 rows, the processor %2 patches").arg(rows.size()).arg(patches.size());
    for (size_t i = 0; i < patches.size(); ++i) {
        const auto& row = rows.at(qsizetype(i));
        const struct {
            const char* what;
            QString mine;
            size_t at, width;
        } texts[] = {{"name", row.name, emu::State::kNameAt, emu::State::kNameBytes},
                     {"author", row.author, emu::State::kAuthorAt, emu::State::kAuthorBytes},
                     {"description", row.info, emu::State::kInfoAt, emu::State::kInfoBytes},
                     {"style", row.style, emu::State::kStyleAt, emu::State::kStyleBytes}};
        // A patch the processor cleared has no name; the list shows it as "Empty" from the
        // acknowledgement of the clear until the patch is read again.
        const bool cleared = patches[i] == emu::State::patchStream("");
        for (const auto& t : texts) {
            const emu::Bytes theirs = textBytes(patches[i], t.at, t.width);
            const emu::Bytes mine = fitted(t.mine, t.width);
            const bool emptyWord = cleared && t.at == emu::State::kNameAt && t.mine == QStringLiteral("Empty");
            if (mine != theirs && !emptyWord)
                return QStringLiteral("patch list row %1 %2: the editor holds \"%3\", the processor \"%4\"")
                    .arg(i)
                    .arg(QString::fromLatin1(t.what))
                    .arg(describe(mine))
                    .arg(describe(theirs));
        }
    }
    return {};
}

} // namespace

std::map<int, emu::Bytes> soakSections(const emu::Bytes& stream)
{
    std::map<int, emu::Bytes> out;
    for (size_t at = 0; at + 8 <= stream.size();) {
        const int64_t type = emu::getLE(stream, at, 4);
        const int64_t size = emu::getLE(stream, at + 4, 4);
        if (size < 0 || at + 8 + size_t(size) > stream.size())
            break;
        out[int(type)] = emu::Bytes(stream.begin() + std::ptrdiff_t(at + 8), stream.begin() + std::ptrdiff_t(at + 8 + size_t(size)));
        at += 8 + size_t(size);
    }
    return out;
}

QString soakStreamDifference(const emu::Bytes& app, const emu::Bytes& processor, const std::vector<int>& sections)
{
    const auto mine = soakSections(app);
    const auto theirs = soakSections(processor);
    for (int type : sections) {
        auto a = mine.find(type), b = theirs.find(type);
        if (a == mine.end() && b == theirs.end())
            continue;
        if (a == mine.end() || b == theirs.end())
            return QStringLiteral("section %1: only the %2 has it").arg(type).arg(a == mine.end() ? QStringLiteral("processor") : QStringLiteral("editor"));
        const auto& x = a->second;
        const auto& y = b->second;
        for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
            const int xv = i < x.size() ? x[i] : -1, yv = i < y.size() ? y[i] : -1;
            if (xv != yv)
                return QStringLiteral("section %1 byte %2: the editor holds %3, the processor %4 (sizes %5 and %6)")
                    .arg(type)
                    .arg(i)
                    .arg(xv < 0 ? QStringLiteral("nothing") : hexByte(xv))
                    .arg(yv < 0 ? QStringLiteral("nothing") : hexByte(yv))
                    .arg(x.size())
                    .arg(y.size());
        }
    }
    return {};
}

QString soakDifference(const VXAppModel& app, emu::EmulatedProcessor& proc)
{
    const auto& c = app.currentPatch();
    struct Current {
        int index, scene;
        emu::Bytes stream;
    };
    const Current theirs = proc.withState([](emu::State& s) {
        return Current{s.currentPatch, s.currentScene, s.editedPatch.empty() ? s.patches[size_t(s.currentPatch)] : s.editedPatch};
    });
    if (c.curretIndex() != theirs.index)
        return QStringLiteral("current patch: the editor shows %1, the processor %2").arg(c.curretIndex()).arg(theirs.index);
    if (c.curretScene() != theirs.scene)
        return QStringLiteral("current scene: the editor shows %1, the processor %2").arg(c.curretScene()).arg(theirs.scene);
    if (!c.curretPreset())
        return QStringLiteral("current patch: the editor holds none");
    const VXByteList bytes = c.curretPreset()->getStreamBytes();
    const QString patch = soakStreamDifference(emu::Bytes(bytes.begin(), bytes.end()), theirs.stream, kKeptSections);
    if (!patch.isEmpty())
        return QStringLiteral("current patch %1: %2").arg(theirs.index).arg(patch);
    const QString list = listDifference(app, proc);
    if (!list.isEmpty())
        return list;
    return globalDifference(app, proc);
}
