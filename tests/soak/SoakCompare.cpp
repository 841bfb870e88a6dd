/*
 * Finds the first point where the app's model and the emulated processor disagree and returns it
 * as a readable sentence; an empty string means agreement, so each caller stops at the first
 * non-empty result. soakDifference drives the work: current patch and scene numbers, then the
 * patch stream section by section, then the patch list, then the global blocks. Both patch streams
 * are copies, and showFollowedValues rewrites parts of them before soakStreamDifference looks at
 * them. The processor is read several times on the way, so a call needs a moment when neither side
 * is changing; Soak waits for a quiet point first.
 */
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

#include <algorithm>
#include <cstring>

namespace {

// Two lower-case hex digits, so 10 gives "0a". The mask would turn the -1 that
// soakStreamDifference uses for a missing byte into "ff", which is why that caller tests for it
// before coming here.
QString hexByte(int v)
{
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0'));
}

emu::Bytes utf8(const QString& s)
{
    // The array is named because both iterators must come from the same object.
    const QByteArray b = s.toUtf8();
    return emu::Bytes(b.begin(), b.end());
}

// A text field of the processor's bytes, up to its first zero.
emu::Bytes fieldText(const emu::Bytes& b, size_t at, size_t width)
{
    const std::string t = emu::readText(b, at, width);
    return emu::Bytes(t.begin(), t.end());
}

// A text as the processor holds it: cut at its field's width.
emu::Bytes fitted(const QString& s, size_t width)
{
    // The width counts UTF-8 bytes, not characters, so the cut can fall inside a multi-byte
    // character.
    emu::Bytes b = utf8(s);
    if (b.size() > width)
        b.resize(width);
    // fieldText ends at the first zero, so zeros left at the end here would make equal texts
    // compare as different.
    while (!b.empty() && b.back() == 0)
        b.pop_back();
    return b;
}

// For messages only: the comparison itself works on bytes, and a character cut in half by fitted
// appears here as a replacement character.
QString describe(const emu::Bytes& b)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// Reinterprets the four bytes rather than converting their number: the bits 0x3F800000 become 1.0,
// where a conversion would give 1065353216.
float floatAt(const emu::Bytes& b, size_t at)
{
    uint32_t bits = uint32_t(emu::getLE(b, at, 4));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The address is shown in hex and both values in decimal, after the caller has widened the
// processor's bytes with the signedness that suits the item.
QString itemDifference(uint32_t address, int64_t mine, int64_t theirs)
{
    if (mine == theirs)
        return {};
    return QStringLiteral("global item %1: the editor holds %2, the processor %3").arg(address, 0, 16).arg(mine).arg(theirs);
}

// The EXP/CTRL jack block: the app's lists are as long as the jack count of the patch that was
// current when it last read the block, so they are compared with the processor's block laid out for
// that count (what the processor keeps for each of those jacks).
QString expDifference(const GlobalDataEXP& e, emu::EmulatedProcessor& proc)
{
    // The layout below hangs on this count. For 2 jacks the block has 18 bytes: jack functions at
    // 0, single footswitches at 2, dual footswitches at 4 to 7 (two for each jack), six bytes that
    // are not compared, and the tail at 14.
    const int jacks = int(e.expFunction.size());
    if (e.singleFsFunction.size() != jacks || e.dualFsFunction.size() != 2 * jacks)
        return QStringLiteral("0x70000: the editor's lists are %1, %2 and %3 long")
            .arg(jacks)
            .arg(e.singleFsFunction.size())
            .arg(e.dualFsFunction.size());
    const emu::Bytes b = proc.withState([&](emu::State& s) { return s.expBlock(jacks); });
    // This exact size is what keeps the unchecked indexing below inside the block.
    if (b.size() != size_t(7 * jacks + 4))
        return QStringLiteral("0x70000: the processor has no such block");
    const struct {
        const char* what;
        const QList<int64_t>& mine;
        size_t at;
    } lists[] = {{"jack function", e.expFunction, 0},
                 {"single footswitch", e.singleFsFunction, size_t(jacks)},
                 {"dual footswitch", e.dualFsFunction, size_t(2 * jacks)}};
    for (const auto& l : lists)
        for (qsizetype k = 0; k < l.mine.size(); ++k) {
            // The entries are signed: a byte of 0xFF has to match a -1 in the editor's list.
            const int64_t theirs = int8_t(b[l.at + size_t(k)]);
            if (l.mine.at(k) != theirs)
                return QStringLiteral("0x70000 %1 %2: the editor holds %3, the processor %4")
                    .arg(QString::fromLatin1(l.what))
                    .arg(k)
                    .arg(l.mine.at(k))
                    .arg(theirs);
        }
    // The last four bytes belong to no jack: two single bytes, then the tempo in two.
    const size_t tail = size_t(7 * jacks);
    for (const QString& d : {itemDifference(0x70005, e.patchFsFunction, int8_t(b[tail])),
                             itemDifference(0x70006, e.bpmSwitch, int8_t(b[tail + 1])),
                             itemDifference(0x70007, e.bpmGlobal, emu::getLE(b, tail + 2, 2))})
        if (!d.isEmpty())
            return d;
    return {};
}

QString globalDifference(const VXAppModel& app, emu::EmulatedProcessor& proc)
{
    const auto& g = app.globalSettings();
    // A copy of the map, so the iterators taken from it below stay valid whatever the processor
    // does afterwards.
    const auto blocks = proc.snapshot().globalBlocks;
    // Only the blocks made of one-byte items fit this loop; the jack, drum and EQ blocks have
    // layouts of their own and follow separately.
    for (uint32_t group : {0x10000u, 0x20000u, 0x60000u, 0x80000u}) {
        // How many items a block has depends on the connected model and its firmware version.
        const int count = VXCmdCodeAddr::globalBlockItemCount(group, app.connectedDevice().model(), g.firwareVersion());
        auto b = blocks.find(int32_t(group));
        if (b == blocks.end())
            return QStringLiteral("global block %1: the processor has none").arg(group, 0, 16);
        // Item addresses count from 1 and bytes from 0, so item 0x10003 is compared with byte 2.
        // The loop ends at the item count or the end of the block, whichever comes first.
        for (int i = 1; i <= count && size_t(i) <= b->second.size(); ++i) {
            const auto mine = g.item(group + uint32_t(i));
            if (!mine)
                continue; // an item the editor does not keep
            const QString d = itemDifference(group + uint32_t(i), *mine, int8_t(b->second[size_t(i - 1)]));
            if (!d.isEmpty())
                return d;
        }
    }
    if (const QString d = expDifference(g.expData(), proc); !d.isEmpty())
        return d;
    // The drum block: [sync][volume][tempo int16][pattern][play], the single bytes unsigned.
    if (auto b = blocks.find(0xA0000); b != blocks.end() && b->second.size() >= 6) {
        const auto& drum = g.drumData();
        const emu::Bytes& d = b->second;
        for (const QString& diff : {itemDifference(0xA0001, drum.sync, d[0]), itemDifference(0xA0002, drum.volume, d[1]),
                                    itemDifference(0xA0003, drum.bpm, emu::getLE(d, 2, 2)),
                                    itemDifference(0xA0004, drum.pattern, d[4]), itemDifference(0xA0005, drum.play, d[5])})
            if (!diff.isEmpty())
                return diff;
    } else {
        // A drum block shorter than six bytes ends up here as well, since the indexing above needs
        // all six.
        return QStringLiteral("drum block: the processor has none");
    }
    // The EQ block: [switch][31 parameters, the level last][output], floats.
    auto b = blocks.find(0x30000);
    // 33 floats make 132 bytes: the switch at 0, the 31 parameters at 4 to 127 and the output at
    // 128. The check must come before the reads below, which rely on these offsets.
    if (b == blocks.end() || b->second.size() != 4 * size_t(VXGlobalEQModel::kFilterParamCount + 3))
        return QStringLiteral("EQ block: the processor has none of 33 floats");
    const auto& eq = app.globalEQ();
    // Only exactly 1.0 counts as on; a value such as 0.5 reads as off.
    const int sw = floatAt(b->second, 0) == 1.0f ? 1 : 0;
    if (eq.eqSwitch() != sw)
        return QStringLiteral("EQ switch: the editor holds %1, the processor %2").arg(eq.eqSwitch()).arg(sw);
    // The bound is inclusive because the level takes the place after the last filter parameter;
    // eqValue is not asked for that index.
    for (int i = 0; i <= VXGlobalEQModel::kFilterParamCount; ++i) {
        const double mine = i < VXGlobalEQModel::kFilterParamCount ? eq.eqValue(i) : eq.eqLevel();
        const float theirs = floatAt(b->second, 4 + 4 * size_t(i));
        // Compared at float precision: 0.1 held as a double is not equal to the float 0.1 widened
        // to double, so without the narrowing such values would differ though nothing was lost on
        // the way.
        if (float(mine) != theirs)
            return QStringLiteral("EQ value %1: the editor holds %2, the processor %3").arg(i).arg(mine).arg(double(theirs));
    }
    const int output = int(floatAt(b->second, b->second.size() - 4));
    if (eq.eqOutput() != output)
        return QStringLiteral("EQ output: the editor holds %1, the processor %2").arg(eq.eqOutput()).arg(output);
    return {};
}

// The rows as the editor read them against the processor's list answer (numbers, names, authors,
// descriptions, styles; 300 fields each).
QString listDifference(const VXAppModel& app, const emu::Bytes& answer)
{
    const auto& rows = app.presetLibrary().presetList();
    constexpr int kRows = emu::State::kPatches;
    // 300 rows of 2 + 17 + 20 + 50 + 10 = 99 bytes. The answer is stored by column, not by row,
    // and with this size confirmed the offsets below stay inside it.
    if (answer.size() != 29700)
        return QStringLiteral("patch list: the processor's answer is %1 bytes").arg(answer.size());
    if (rows.size() != kRows)
        return QStringLiteral("patch list: the editor holds %1 rows").arg(rows.size());
    for (int i = 0; i < kRows; ++i) {
        const auto& row = rows.at(i);
        const int64_t number = emu::getLE(answer, size_t(2 * i), 2);
        if (row.presetId != number)
            return QStringLiteral("patch list row %1 number: the editor holds %2, the processor %3").arg(i).arg(row.presetId).arg(number);
        const struct {
            const char* what;
            QString mine;
            // Where the column starts, and the bytes each row has in it. Each start is the
            // previous one plus 300 widths: 600 + 300 * 17 = 5700. The name of row 2 is therefore
            // at 600 + 2 * 17 = 634.
            size_t part, width;
        } texts[] = {{"name", row.name, 600, 17}, {"author", row.author, 5700, 20}, {"description", row.info, 11700, 50},
                     {"style", row.style, 26700, 10}};
        for (const auto& t : texts) {
            const emu::Bytes theirs = fieldText(answer, t.part + t.width * size_t(i), t.width);
            const emu::Bytes mine = fitted(t.mine, t.width);
            if (mine != theirs)
                return QStringLiteral("patch list row %1 %2: the editor holds \"%3\", the processor \"%4\"")
                    .arg(i)
                    .arg(QString::fromLatin1(t.what))
                    .arg(describe(mine))
                    .arg(describe(theirs));
        }
    }
    return {};
}

// A scene shows scene 0's value wherever it follows scene 0; the bytes it keeps behind such a value
// hold what scene 0 had when the scene took its copy, and that moment differs between the editor
// and the processor when a change on the unit crosses the editor's first edit of the scene (the
// report on its way while the editor copies). No scene shows those bytes, so both streams get the
// shown value written over them before the comparison. Section 5: parameters (floats), slot
// states, volumes, tempos (int16), the own-data marks, then the follow masks (volume, tempo, one
// per slot state, one per parameter).
void showFollowedValues(emu::Bytes& stream, int scenes, int slots)
{
    constexpr int P = 25;
    // Negative counts become 0, since as size_t they would turn into huge offsets.
    const size_t S = size_t(std::max(scenes, 0)), K = size_t(std::max(slots, 0));
    size_t at = 0;
    for (; at + 8 <= stream.size();) {
        const int64_t type = emu::getLE(stream, at, 4), size = emu::getLE(stream, at + 4, 4);
        // A broken stream is left as it is, so the comparison afterwards reports it with its
        // original bytes.
        if (size < 0 || at + 8 + size_t(size) > stream.size())
            return;
        if (type == 5)
            break;
        at += 8 + size_t(size);
    }
    if (at + 8 > stream.size())
        return;
    const size_t size = size_t(emu::getLE(stream, at + 4, 4));
    uint8_t* b = stream.data() + at + 8;
    // Byte offsets inside the section. With 3 scenes and 4 slots: 1200 bytes of parameters (25
    // floats for each slot of each scene), slot states at 1200, volumes at 1212, tempos at 1218,
    // own-data marks at 1224 and masks from 1227.
    const size_t states = 100 * S * K, vols = 101 * S * K, tempos = vols + 2 * S, owns = vols + 4 * S, masks = vols + 5 * S;
    // With the same counts the masks take 2 + 4 + 100 = 106 bytes, so at least 1333 are needed.
    // Bytes after the masks, such as the scene names, are not touched.
    if (size < masks + 2 + K + K * P)
        return;
    // Scene 0 is the source of the copies and is skipped.
    for (size_t s = 1; s < S; ++s) {
        const uint8_t bit = uint8_t(1u << s);
        // A scene whose own-data mark is not 1 follows scene 0 in everything; otherwise the
        // scene's bit in the value's mask byte decides, 0x04 for scene 2.
        const auto follows = [&](size_t mask) { return b[owns + s] != 1 || (b[masks + mask] & bit) == bit; };
        if (follows(0))
            std::memcpy(b + vols + 2 * s, b + vols, 2);
        if (follows(1))
            std::memcpy(b + tempos + 2 * s, b + tempos, 2);
        for (size_t k = 0; k < K; ++k) {
            if (follows(2 + k))
                b[states + s * K + k] = b[states + k];
            // With 4 slots, slot 1 parameter 3 has mask 2 + 4 + 25 + 3 = 34. For scene 1 its float
            // goes to byte 4 * ((4 + 1) * 25 + 3) = 512, copied from byte 112.
            for (size_t p = 0; p < P; ++p)
                if (follows(2 + K + k * P + p))
                    std::memcpy(b + 4 * ((s * K + k) * P + p), b + 4 * (k * P + p), 4);
        }
    }
}

} // namespace

std::map<int, emu::Bytes> soakSections(const emu::Bytes& stream)
{
    std::map<int, emu::Bytes> out;
    for (size_t at = 0; at + 8 <= stream.size();) {
        const int64_t type = emu::getLE(stream, at, 4);
        const int64_t size = emu::getLE(stream, at + 4, 4);
        // The sign is tested first, because a negative size cast to size_t would wrap. Sections
        // already read are kept.
        if (size < 0 || at + 8 + size_t(size) > stream.size())
            break;
        // If a type occurs twice, the later section replaces the earlier one.
        out[int(type)] = emu::Bytes(stream.begin() + std::ptrdiff_t(at + 8), stream.begin() + std::ptrdiff_t(at + 8 + size_t(size)));
        at += 8 + size_t(size);
    }
    return out;
}

QString soakStreamDifference(const emu::Bytes& app, const emu::Bytes& processor, const std::map<int, emu::Bytes>& unwritten)
{
    const auto mine = soakSections(app);
    const auto theirs = soakSections(processor);
    for (int type = 0; type <= 9; ++type) {
        auto a = mine.find(type), b = theirs.find(type);
        if (a == mine.end() || b == theirs.end())
            return QStringLiteral("section %1: the %2 has none").arg(type).arg(a == mine.end() ? QStringLiteral("editor") : QStringLiteral("processor"));
        // A copy, because the unwritten bytes may be appended to it.
        auto x = a->second;
        // Taken before anything is appended, so the message can give the size the editor really
        // writes and mark offsets beyond it.
        const size_t written = x.size();
        const auto& y = b->second;
        // What the editor's record holds beyond its writer's bytes, where the processor's section
        // carries it (the MIDI counts of section 0, the scene names of section 5).
        if (auto extra = unwritten.find(type); extra != unwritten.end() && y.size() == x.size() + extra->second.size())
            x.insert(x.end(), extra->second.begin(), extra->second.end());
        for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
            // -1 stands for "past the end" and equals no byte, so a difference in length is found
            // at the first offset that only one side has.
            const int xv = i < x.size() ? x[i] : -1, yv = i < y.size() ? y[i] : -1;
            // arg() fills the lowest-numbered marker left, so %7 takes the last argument although
            // it stands third in the text.
            if (xv != yv)
                return QStringLiteral("section %1 byte %2%7: the editor holds %3, the processor %4 (sizes %5 and %6)")
                    .arg(type)
                    .arg(i)
                    .arg(xv < 0 ? QStringLiteral("nothing") : hexByte(xv))
                    .arg(yv < 0 ? QStringLiteral("nothing") : hexByte(yv))
                    .arg(written)
                    .arg(y.size())
                    .arg(i >= written && i < x.size() ? QStringLiteral(" (beyond what the editor writes)") : QString());
        }
    }
    // Types 0 to 9 are present on both sides by now, so unequal counts mean a type outside that
    // range. Such sections are only counted; their bytes are not compared.
    if (mine.size() != theirs.size())
        return QStringLiteral("the editor's stream has %1 sections, the processor's %2").arg(mine.size()).arg(theirs.size());
    return {};
}

QString soakDifference(const VXAppModel& app, emu::EmulatedProcessor& proc)
{
    const auto& c = app.currentPatch();
    const auto theirs = proc.snapshot();
    // Patch and scene come first: with different patches open, the byte comparison below would
    // only report a misleading offset.
    if (c.curretIndex() != theirs.currentPatch)
        return QStringLiteral("current patch: the editor shows %1, the processor %2").arg(c.curretIndex()).arg(theirs.currentPatch);
    if (c.curretScene() != theirs.currentScene)
        return QStringLiteral("current scene: the editor shows %1, the processor %2").arg(c.curretScene()).arg(theirs.currentScene);
    const auto preset = c.curretPreset();
    if (!preset)
        return QStringLiteral("current patch: the editor holds none");
    const VXByteList bytes = preset->getStreamBytes();
    std::map<int, emu::Bytes> unwritten;
    // These two bytes are appended only when the processor's section 0 is exactly two bytes longer
    // than the editor's.
    unwritten[0] = {uint8_t(preset->presetInfo.fsMidiCount), uint8_t(preset->presetInfo.patchMidiCount)};
    for (const QString& name : preset->scene.sceneName) {
        const emu::Bytes field = emu::fixedText(name.toStdString(), 8);
        // The names are joined in scene order, 8 asked for each, and the total has to equal the
        // processor's surplus in section 5 for them to be compared.
        unwritten[5].insert(unwritten[5].end(), field.begin(), field.end());
    }
    emu::Bytes mine(bytes.begin(), bytes.end()), processor = theirs.currentPatchStream;
    // Both streams are laid out by the editor's scene and slot counts, and both need the same
    // treatment, or a hidden value would show up as a difference.
    showFollowedValues(mine, preset->presetInfo.sceneCount, preset->presetInfo.slotCount);
    showFollowedValues(processor, preset->presetInfo.sceneCount, preset->presetInfo.slotCount);
    const QString patch = soakStreamDifference(mine, processor, unwritten);
    if (!patch.isEmpty())
        return QStringLiteral("current patch %1: %2").arg(theirs.currentPatch).arg(patch);
    // The list comes from the same snapshot as the patch stream, while globalDifference reads the
    // processor afresh.
    const QString list = listDifference(app, theirs.patchList);
    if (!list.isEmpty())
        return list;
    return globalDifference(app, proc);
}
