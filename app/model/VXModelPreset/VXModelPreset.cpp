/*
 * Converts a patch between its byte stream and the record the editor works on. A stream is a run
 * of sections, each an 8-byte header (type, then payload size) followed by the payload; readData
 * walks them on a copy of the record and hands each to the reader for its type. The layout
 * section, type 0, holds the counts of scenes, slots, switches and pedals from which the later
 * sections derive their lengths, so it has to come before them. The get...Data methods build the
 * same sections from the record, and getSendData joins them in type order. The remaining functions
 * look for user IRs and captures in the slots and recognise the old patch-file format.
 */
#include "model/VXModelPreset/VXModelPreset.h"

#include "model/VXBaseDefine.h"
#include "model/VXModelManager/VXPresetFile.h"
#include "model/VXModelPreset/VXPresetLinks.h"
#include "model/VXModelPreset/VXPresetPayload.h"

#include <utility>

namespace {

// Each slot has this many parameter values in each scene. The scene block and its follow flags are
// sized with it, in reading and in writing.
constexpr int kParamsPerSlot = 25;
// Four bytes of type and four of payload size. The size field does not count these eight bytes.
constexpr int kSectionHeader = 8;
constexpr int kInfoSize = 101;
constexpr int kTempSize = 540;
constexpr int kTempSingleSize = 156;
// Two chains of 28 values, each chain holding 4 values for each of 7 possible sources: 2 * 7 * 4 =
// 56. readTempDataSingle computes its indices from this arrangement.
constexpr int kRoutingParams = 56;
constexpr int kNodeParams = 10;
constexpr int kQuickKnobs = 3;
constexpr int kUserIRCategory = 7;
// The range is inclusive: 0x00 to 0x31 gives 50 user IR codes. A slot must also have category
// kUserIRCategory to count as a user IR.
constexpr int kUserIRFirst = 0x0A100000;
constexpr int kUserIRLast = 0x0A100031;
// Also inclusive: 0x00 to 0x1D gives 30 captures, and the code minus kCaptureFirst is the
// capture's index, 0 to 29.
constexpr int kCaptureFirst = 0x0F000000;
constexpr int kCaptureLast = 0x0F00001D;
constexpr uint32_t kOldMagic = 0x50525354;

// A read-only window on one section's payload; every read is bounds-checked by the caller's
// length test before it happens, so the accessors assume their bytes are present.
class Bytes {
public:
    // Only a reference is kept, so the list must outlive this object. Do not construct it from a
    // temporary.
    explicit Bytes(const VXByteList& list)
        : _list(list)
    {
    }
    int size() const { return static_cast<int>(_list.size()); }
    // Copies the bytes, unlike span, which only points into the list.
    VXByteList slice(int at, int count) const
    {
        return VXByteList(_list.begin() + at, _list.begin() + at + count);
    }
    VXByteSpan span(int at, int count) const
    {
        return VXByteSpan(_list).subspan(static_cast<size_t>(at), static_cast<size_t>(count));
    }
    int s8(int at) const { return static_cast<int>(CoverCharListToInt(span(at, 1), 1)); }
    int u8(int at) const { return _list[static_cast<size_t>(at)]; }
    int s16(int at) const { return static_cast<int>(CoverCharListToInt(span(at, 2), 2)); }
    int s32(int at) const { return static_cast<int>(CoverCharListToInt(span(at, 4), 4)); }
    double f32(int at) const { return coverCharListToFloat(span(at, 4)); }
    QString text(int at, int width) const { return getDataString(span(at, width)); }

    // count values of `stride` bytes each from `at` on, each read by `read`.
    template <typename T, typename Read>
    QList<T> list(int at, int count, int stride, Read read) const
    {
        // Value i is read at `at + stride * i`, so the caller must have checked that `count *
        // stride` bytes are there. A count of 0 gives an empty list.
        QList<T> out;
        out.reserve(count);
        for (int i = 0; i < count; ++i)
            out.append(read(at + stride * i));
        return out;
    }
    QList<int> s8List(int at, int count) const { return list<int>(at, count, 1, [this](int p) { return s8(p); }); }
    QList<int> u8List(int at, int count) const { return list<int>(at, count, 1, [this](int p) { return u8(p); }); }
    QList<int> s16List(int at, int count) const { return list<int>(at, count, 2, [this](int p) { return s16(p); }); }
    QList<int> s32List(int at, int count) const { return list<int>(at, count, 4, [this](int p) { return s32(p); }); }
    QList<double> f32List(int at, int count) const
    {
        return list<double>(at, count, 4, [this](int p) { return f32(p); });
    }

private:
    const VXByteList& _list;
};

QString tooShort(const char* section, int need, int have)
{
    // The text names the actual size before the needed one, the reverse of the parameter order:
    // tooShort("Info", 101, 90) reads "Info section of 90 bytes, needs 101". A non-empty text is
    // what marks a reader's failure.
    return QStringLiteral("%1 section of %2 bytes, needs %3").arg(QLatin1String(section)).arg(have).arg(need);
}

// Resizes the list and overwrites every entry. T is deduced from the list and the value together,
// so a list of doubles needs 0.0 or -1.0; a plain 0 does not compile.
template <typename T>
void refill(QList<T>& list, int count, const T& value)
{
    // QList::fill takes a size of -1 to mean "keep the present size", so a negative count is
    // turned into 0 to empty the list instead.
    list.fill(value, count < 0 ? 0 : count);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Records

VXModelPresetInfo::VXModelPresetInfo()
    : name(QStringLiteral("QX-720"))
{
}

VXModelPresetTemplate::VXModelPresetTemplate() = default;

VXModelPresetMidi::VXModelPresetMidi(const VXByteList& bytes)
{
    // With fewer than three bytes the message keeps its default values; bytes beyond the third are
    // ignored.
    if (bytes.size() < 3)
        return;
    channel = static_cast<int>(CoverCharListToInt(VXByteSpan(bytes).first(1), 1));
    command = bytes[1] & 0xFF;
    data = bytes[2] & 0xFF;
}

// The order is the order in the stream: getMidiData writes these three values as they come, and
// the constructor reads them back by position.
QList<int> VXModelPresetMidi::getData() const
{
    return { channel, command, data };
}

// Ten values, the length of a node's parameter list (kNodeParams), as for the mode 2 list below.
const QList<double> VXModelPreset::splitDefaultMode1Param { 100, 100, 46, 0, 0, 0, 0, 0, 0, 0 };
const QList<double> VXModelPreset::splitDefaultMode2Param { 100, 0, 100, 0, 0, 0, 0, 0, 0, 0 };

VXModelPreset::VXModelPreset()
{
    init();
}

// Sets the version only. The lists get their sizes later, from initSubData, once a layout has
// supplied the counts.
void VXModelPreset::init()
{
    presetInfo.version = 1;
}

// Sizes every list below from the current counts and overwrites its content, so it must run after
// the counts are set and before any section is read into the lists. With 4 scenes and 12 slots,
// for example, effectSlotAlgroParam gets 4 * 12 * 25 = 1200 entries. Single values such as the
// node addresses are left as they are.
void VXModelPreset::initSubData()
{
    const int S = presetInfo.sceneCount;
    const int K = presetInfo.slotCount;
    const int F = presetInfo.fsCount;
    const int E = presetInfo.expCount;
    const int L = presetInfo.ctrlCount;

    refill(scene.follow.sta, K, -1);
    refill(scene.follow.para, K * kParamsPerSlot, -1);
    refill(scene.patchVol, S, 0);
    refill(scene.patchTempo, S, 0);
    refill(scene.effectSlotAlgroParam, S * K * kParamsPerSlot, 0.0);
    refill(scene.effectSlotState, S * K, -1);
    refill(scene.empty, S, 0);
    refill(scene.sceneName, S, QString());
    refill(qKnob.obj, kQuickKnobs, -1);
    refill(qKnob.param, kQuickKnobs, -1);
    refill(fs.click, F, -1);
    refill(fs.hold, F, -1);
    refill(fs.comb, F, -1);
    refill(slot.seq, K, -1);
    refill(slot.mod, K, -1);
    refill(slot.alg, K, -1);
    refill(exp.expState, F, -1);
    // Each pedal has four targets, so the target lists hold 4 * E entries. The readers and
    // getExpData use the same factor.
    refill(exp.expTargetAlgorObjectList, 4 * E, -1);
    refill(exp.expTargetAlgorEffectNum, 4 * E, -1);
    refill(exp.expTargetAlgorMin, 4 * E, 0.0);
    refill(exp.expTargetAlgorMax, 4 * E, 0.0);
    refill(exp.expTargetAlgorCurve, 4 * E, -1.0);
    refill(ctrl.ctrlLED, L, 0);
    refill(ctrl.ctrlTargetSlot, L * K, 0);
    refill(temp.inputSource, 2, -1);
    refill(temp.outputSource, 2, -1);
    refill(temp.inputSourceParam, kRoutingParams, -1.0);
    refill(temp.outputSourceParam, kRoutingParams, -1.0);
    refill(temp.splitNodeModeParam, kNodeParams, -1.0);
    refill(temp.mixerNodeModeParam, kNodeParams, -1.0);
}

// Builds a new record from a stream. A malformed stream returns the error without setting a
// preset. A stream whose first section is invalid is not malformed, so a preset in its constructed
// state comes back with read.result false; callers need to look at both.
VXPresetBuild VXModelPreset::create(const VXByteList& data, int index)
{
    Q_UNUSED(index);
    VXPresetBuild build;
    auto preset = std::make_shared<VXModelPreset>();
    // No data is a valid request for a blank patch: the record is as the constructor leaves it,
    // and the result is true although nothing was read.
    if (data.empty()) {
        build.preset = preset;
        build.read.result = true;
        return build;
    }
    build.read = preset->readData(data);
    if (build.read.malformed())
        return build;
    build.preset = preset;
    return build;
}

// ---------------------------------------------------------------------------------------------
// Reading

VXPresetReadResult VXModelPreset::readData(const VXByteList& stream)
{
    // Read into a copy, so a stream that turns out malformed part-way leaves this record intact.
    VXModelPreset work = *this;
    // A false result without an error text also leaves this record alone. That happens for an
    // empty stream and for one whose first section is invalid.
    VXPresetReadResult result = work.readSections(stream);
    if (result.malformed() || !result.result)
        return result;
    *this = std::move(work);
    return result;
}

// Changes the record as it goes and does not undo anything on an error. Call it on a copy, as
// readData does.
VXPresetReadResult VXModelPreset::readSections(const VXByteList& stream)
{
    const Bytes bytes(stream);
    const int total = bytes.size();
    // Every layout section resets the lists, but only the last one's reset can be seen afterwards:
    // no reader looks at what a list held, and the fields a reset leaves alone are not lists. So
    // the lists are reset once, at the last layout section, however many a stream repeats.
    int lastLayoutAt = -1;
    // This first pass applies the same validity test as the main loop and so stops at the same
    // section. If it went further, it could pick a layout section the main loop never reaches, and
    // the lists would never be reset.
    for (int at = 0; total - at >= kSectionHeader;) {
        const int type = bytes.s32(at);
        const int size = bytes.s32(at + 4);
        // The size is compared with the bytes left instead of being added to the position, because
        // a size near the int maximum would overflow in the sum.
        if (size < 0 || size > total - at - kSectionHeader || type < 0 || type > 9)
            break;
        if (type == 0)
            lastLayoutAt = at;
        at += kSectionHeader + size;
    }
    int pos = 0;
    bool first = true;
    bool pendingInit = false;
    // A stream may end right after its last layout section. No later section is there to trigger
    // the reset, so it is done here.
    auto finish = [&](bool result) {
        if (pendingInit)
            initSubData();
        return VXPresetReadResult { result, {} };
    };
    while (true) {
        const int remaining = total - pos;
        // Ending exactly on a section boundary is the normal end. An empty stream arrives here
        // with no section read and gives false.
        if (remaining == 0)
            return finish(!first);
        // One to seven left-over bytes are an error even after good sections, unlike a whole
        // header with an unknown type or a size that does not fit, which just ends the reading.
        if (remaining < kSectionHeader)
            return { false, QStringLiteral("the stream ends inside a section header (%1 bytes left)").arg(remaining) };
        const int type = bytes.s32(pos);
        const int size = bytes.s32(pos + 4);
        const bool sizeFits = size >= 0 && size <= remaining - kSectionHeader;
        // An invalid section ends the reading. After the first it is no failure: the sections
        // read so far stand (a newer firmware may append sections this editor does not know).
        if (!sizeFits || type < 0 || type > 9)
            return finish(!first);
        const VXByteList payload = bytes.slice(pos + kSectionHeader, size);
        QString error;
        if (type == 0) {
            readDefineCounts(payload);
            // Earlier layout sections only change the counts. In a stream of layout, knobs,
            // layout, effects, the reset belongs to the second layout, so the knob values read in
            // between are overwritten.
            pendingInit = pos == lastLayoutAt;
        } else {
            // The reset must come before the section's reader, or it would wipe what the reader
            // has just stored.
            if (pendingInit) {
                initSubData();
                pendingInit = false;
            }
            switch (type) {
            case 1: error = readInfoData(payload); break;
            case 2: error = readKnobData(payload); break;
            case 3: error = readFSData(payload); break;
            case 4: error = readEffectData(payload); break;
            case 5: error = readSceneData(payload); break;
            case 6: error = readTempData(payload); break;
            case 7: error = readExpData(payload); break;
            case 8: error = readCtrlData(payload); break;
            case 9: error = readMidiData(payload); break;
            default: break;
            }
        }
        // The first reader that fails ends everything. Sections read before it are lost too, since
        // readData then drops the copy.
        if (!error.isEmpty())
            return { false, error };
        first = false;
        pos += kSectionHeader + size;
    }
}

// Takes a layout payload on its own, without a section header, and resets the lists at once
// instead of waiting for a last layout. It accepts any length, so the returned error is always
// empty.
QString VXModelPreset::readDefineData(const VXByteList& payload)
{
    readDefineCounts(payload);
    initSubData();
    return {};
}

// Each payload byte sets one count, in the order of the table below. A count the payload is too
// short for keeps its value, except the seventh and eighth, which fall back to 2. A 6-byte payload
// thus sets six counts, puts 2 in layoutByte6 and expPedalCount, and leaves the two MIDI counts
// alone. Bytes after the tenth are ignored.
void VXModelPreset::readDefineCounts(const VXByteList& payload)
{
    const int n = static_cast<int>(payload.size());
    if (n < 7)
        presetInfo.layoutByte6 = 2;
    if (n < 8)
        presetInfo.expPedalCount = 2;
    int* const fields[10] = { &presetInfo.fsCount, &presetInfo.fsCombCount, &presetInfo.slotCount,
        &presetInfo.expCount, &presetInfo.ctrlCount, &presetInfo.sceneCount, &presetInfo.layoutByte6,
        &presetInfo.expPedalCount, &presetInfo.fsMidiCount, &presetInfo.patchMidiCount };
    for (int i = 0; i < n && i < 10; ++i)
        *fields[i] = payload[static_cast<size_t>(i)];
}

QString VXModelPreset::readInfoData(const VXByteList& payload)
{
    const Bytes b(payload);
    // The fields lie end to end: 4 bytes of version, then texts of 17, 20, 50 and 10 bytes, 101
    // together. A longer payload is accepted and its tail ignored.
    if (b.size() < kInfoSize)
        return tooShort("Info", kInfoSize, b.size());
    presetInfo.version = b.s32(0);
    presetInfo.name = b.text(4, 17);
    presetInfo.patchAuthorInfo = b.text(21, 20);
    presetInfo.info = b.text(41, 50);
    presetInfo.pathTypeinfo = b.text(91, 10);
    return {};
}

QString VXModelPreset::readKnobData(const VXByteList& payload)
{
    const Bytes b(payload);
    if (b.size() < kQuickKnobs)
        return tooShort("Knob", kQuickKnobs, b.size());
    qKnob.obj = b.s8List(0, kQuickKnobs);
    // The parameters take whatever follows the three objects: 6 bytes give three parameters, 3
    // bytes give an empty list.
    qKnob.param = b.s8List(kQuickKnobs, b.size() - kQuickKnobs);
    return {};
}

QString VXModelPreset::readFSData(const VXByteList& payload)
{
    const Bytes b(payload);
    const int F = presetInfo.fsCount;
    const int C = presetInfo.fsCombCount;
    // One byte per switch for click, one per switch for hold, then one per combination. With 8
    // switches and 4 combinations that is 20 bytes.
    if (b.size() < 2 * F + C)
        return tooShort("FS", 2 * F + C, b.size());
    fs.click = b.s8List(0, F);
    fs.hold = b.s8List(F, F);
    fs.comb = b.s8List(2 * F, C);
    return {};
}

QString VXModelPreset::readEffectData(const VXByteList& payload)
{
    const Bytes b(payload);
    const int K = presetInfo.slotCount;
    // Each slot takes six bytes in three separate runs: K sequence bytes, K category bytes, then K
    // model codes of four bytes.
    if (b.size() < 6 * K)
        return tooShort("Effect", 6 * K, b.size());
    slot.seq = b.s8List(0, K);
    slot.mod = b.s8List(K, K);
    slot.alg = b.s32List(2 * K, K);
    return {};
}

QString VXModelPreset::readSceneData(const VXByteList& payload)
{
    const Bytes b(payload);
    const int S = presetInfo.sceneCount;
    const int K = presetInfo.slotCount;
    const int params = S * K * kParamsPerSlot;
    // Only the parameter block is mandatory. With 4 scenes and 12 slots it is 1200 floats, 4800
    // bytes. Counts come from single bytes, so even 255 * 255 * 25 * 4 = 162,562,500 still fits an
    // int.
    if (b.size() < 4 * params)
        return tooShort("Scene", 4 * params, b.size());
    // The copy carries over the present follow flags and scene names, which stay in force when
    // their blocks are absent.
    VXModelPresetScene read = scene;
    int pos = 0;
    read.effectSlotAlgroParam = b.f32List(pos, params);
    pos += 4 * params;
    // The blocks after the parameters are optional one by one: a block that is not whole reads as
    // an empty list and takes no bytes.
    auto block = [&](int width, auto take) {
        // Blocks are tried in a fixed order, and pos moves only past those that fit, so each
        // block's place depends on the ones read before it.
        if (b.size() - pos >= width) {
            take(pos);
            pos += width;
            return true;
        }
        return false;
    };
    if (!block(S * K, [&](int at) { read.effectSlotState = b.s8List(at, S * K); }))
        read.effectSlotState.clear();
    if (!block(2 * S, [&](int at) { read.patchVol = b.s16List(at, S); }))
        read.patchVol.clear();
    if (!block(2 * S, [&](int at) { read.patchTempo = b.s16List(at, S); }))
        read.patchTempo.clear();
    if (!block(S, [&](int at) { read.empty = b.u8List(at, S); }))
        read.empty.clear();
    // Two single flags, one flag per slot and 25 per slot: 2 + 26 * K bytes. When this block or
    // the names block is missing, the earlier values are kept, unlike the four lists above, which
    // are emptied.
    block(2 + 26 * K, [&](int at) {
        read.follow.vol = b.u8(at);
        read.follow.bpm = b.u8(at + 1);
        read.follow.sta = b.u8List(at + 2, K);
        read.follow.para = b.u8List(at + 2 + K, kParamsPerSlot * K);
    });
    block(8 * S, [&](int at) {
        QStringList names;
        for (int i = 0; i < S; ++i)
            names.append(b.text(at + 8 * i, 8));
        read.sceneName = names;
    });
    scene = std::move(read);
    return {};
}

// The routing has a fixed size that does not depend on the layout. The parts are 8 bytes of
// sources, two runs of 56 floats (224 bytes each), 4 node bytes and two runs of 10 floats: 8 + 448
// + 4 + 80 = 540.
QString VXModelPreset::readTempData(const VXByteList& payload)
{
    const Bytes b(payload);
    if (b.size() < kTempSize)
        return tooShort("Temp", kTempSize, b.size());
    temp.inputSource = b.s16List(0, 2);
    temp.outputSource = b.s16List(4, 2);
    temp.inputSourceParam = b.f32List(8, kRoutingParams);
    temp.outputSourceParam = b.f32List(232, kRoutingParams);
    temp.splitNodeAddr = b.s8(456);
    temp.mixerNodeAddr = b.s8(457);
    temp.splitNodeMode = b.s8(458);
    temp.mixerNodeMode = b.s8(459);
    temp.splitNodeModeParam = b.f32List(460, kNodeParams);
    temp.mixerNodeModeParam = b.f32List(500, kNodeParams);
    return {};
}

QString VXModelPreset::readExpData(const VXByteList& payload)
{
    const Bytes b(payload);
    const int E = presetInfo.expCount;
    // Two state bytes, then per pedal four targets of 14 bytes each: an object byte, an effect
    // byte and three floats. Three pedals need 170 bytes.
    if (b.size() < 56 * E + 2)
        return tooShort("Exp", 56 * E + 2, b.size());
    exp.expState = b.s8List(0, 2);
    exp.expTargetAlgorObjectList = b.s8List(2, 4 * E);
    exp.expTargetAlgorEffectNum = b.s8List(2 + 4 * E, 4 * E);
    exp.expTargetAlgorMin = b.f32List(2 + 8 * E, 4 * E);
    exp.expTargetAlgorMax = b.f32List(2 + 24 * E, 4 * E);
    exp.expTargetAlgorCurve = b.f32List(2 + 40 * E, 4 * E);
    return {};
}

QString VXModelPreset::readCtrlData(const VXByteList& payload)
{
    const Bytes b(payload);
    const int L = presetInfo.ctrlCount;
    const int K = presetInfo.slotCount;
    // One LED byte per control, followed by one byte per slot for each control. Target t of
    // control c is therefore entry c * K + t of ctrlTargetSlot.
    if (b.size() < L + L * K)
        return tooShort("Ctrl", L + L * K, b.size());
    ctrl.ctrlLED = b.u8List(0, L);
    ctrl.ctrlTargetSlot = b.u8List(L, L * K);
    return {};
}

QString VXModelPreset::readMidiData(const VXByteList& payload)
{
    const Bytes b(payload);
    int pos = 0;
    // Reads up to count messages of three bytes and moves the shared position on, so the patch
    // messages start where the switch messages ended. If the bytes run out, the list is just
    // shorter; that is not an error.
    auto take = [&](int count, QList<VXModelPresetMidi>& into) {
        into.clear();
        for (int i = 0; i < count && b.size() - pos >= 3; ++i, pos += 3)
            into.append(VXModelPresetMidi(b.slice(pos, 3)));
    };
    take(presetInfo.fsCount * presetInfo.fsMidiCount, fsMidi);
    take(presetInfo.patchMidiCount, patchMidi);
    return {};
}

// Reads a different arrangement of the pedal data from readExpData, 76 bytes per pedal instead of
// 56. The effect numbers start at 2 + 24 * E, and the 20 * E bytes between the object list and
// them are not read. With three pedals the block is 230 bytes, with objects from 2, effect numbers
// from 74 and minimums from 86.
QString VXModelPreset::readExpAllData(const VXByteList& payload)
{
    const Bytes b(payload);
    const int E = presetInfo.expCount;
    if (b.size() < 2 + 76 * E)
        return tooShort("EXP block", 2 + 76 * E, b.size());
    exp.expState = b.s8List(0, 2);
    exp.expTargetAlgorObjectList = b.s8List(2, 4 * E);
    exp.expTargetAlgorEffectNum = b.s8List(2 + 24 * E, 4 * E);
    exp.expTargetAlgorMin = b.f32List(2 + 28 * E, 4 * E);
    exp.expTargetAlgorMax = b.f32List(2 + 44 * E, 4 * E);
    exp.expTargetAlgorCurve = b.f32List(2 + 60 * E, 4 * E);
    return {};
}

// Reads a shorter routing block that carries just the four values of the selected source of each
// chain. They are merged into the full lists of 56, whose other entries are kept, so those lists
// must have been filled before.
QString VXModelPreset::readTempDataSingle(const VXByteList& payload)
{
    const Bytes b(payload);
    if (b.size() < kTempSingleSize)
        return tooShort("Routing", kTempSingleSize, b.size());
    const QList<int> inputs = b.s16List(0, 2);
    const QList<int> outputs = b.s16List(4, 2);
    QList<double> inParams = temp.inputSourceParam;
    QList<double> outParams = temp.outputSourceParam;
    // Every index is checked before anything is stored, so a bad source leaves the routing whole.
    for (int c = 0; c < 2; ++c) {
        for (int n = 0; n < 4; ++n) {
            // Chain 1 with source 2 and value 3 lands at 28 + 8 + 3 = 39.
            const int inIndex = c * 28 + inputs[c] * 4 + n;
            const int outIndex = c * 28 + outputs[c] * 4 + n;
            if (inIndex < 0 || inIndex >= inParams.size() || outIndex < 0 || outIndex >= outParams.size())
                return QStringLiteral("routing source %1/%2 of chain %3 has no parameter slot")
                    .arg(inputs[c])
                    .arg(outputs[c])
                    .arg(c);
            // The block holds 16 bytes per chain, four floats: inputs from byte 8, outputs from
            // byte 40. The node bytes follow at 72.
            inParams[inIndex] = b.f32(8 + 16 * c + 4 * n);
            outParams[outIndex] = b.f32(40 + 16 * c + 4 * n);
        }
    }
    temp.inputSource = inputs;
    temp.outputSource = outputs;
    temp.inputSourceParam = inParams;
    temp.outputSourceParam = outParams;
    temp.splitNodeAddr = b.s8(72);
    temp.mixerNodeAddr = b.s8(73);
    temp.splitNodeMode = b.s8(74);
    temp.mixerNodeMode = b.s8(75);
    temp.splitNodeModeParam = b.f32List(76, kNodeParams);
    temp.mixerNodeModeParam = b.f32List(116, kNodeParams);
    return {};
}

// ---------------------------------------------------------------------------------------------
// Writing

VXPayloadMap VXModelPreset::getSettingData() const
{
    const auto& i = presetInfo;
    VXPayloadMap map;
    // In these calls the number after the key is a width in bytes, not a count of values: 4 * K
    // for K codes, 2 * S for S 16-bit values. The widths after the two header fields must add up
    // to the size written in the header, or a reader loses its place at the next section.
    vxpayload::addInt(map, "typeST", 4, 0);
    vxpayload::addInt(map, "sizeST", 4, 8);
    vxpayload::addInt8Array(map, "dataST", 8,
        { i.fsCount, i.fsCombCount, i.slotCount, i.expCount, i.ctrlCount, i.sceneCount, i.layoutByte6,
            i.expPedalCount });
    return map;
}

VXPayloadMap VXModelPreset::getInfoData() const
{
    VXPayloadMap map;
    vxpayload::addInt(map, "typeInfo", 4, 1);
    vxpayload::addInt(map, "sizeInfo", 4, kInfoSize);
    vxpayload::addInt(map, "version", 4, presetInfo.version);
    vxpayload::addString(map, "name", 17, presetInfo.name);
    vxpayload::addString(map, "patchAuthorInfo", 20, presetInfo.patchAuthorInfo);
    vxpayload::addString(map, "info", 50, presetInfo.info);
    vxpayload::addString(map, "pathTypeinfo", 10, presetInfo.pathTypeinfo);
    return map;
}

VXPayloadMap VXModelPreset::getKnobData() const
{
    VXPayloadMap map;
    vxpayload::addInt(map, "typeKnob", 4, 2);
    vxpayload::addInt(map, "sizeKnob", 4, 6);
    vxpayload::addInt8Array(map, "obj", 3, qKnob.obj);
    vxpayload::addInt8Array(map, "param", 3, qKnob.param);
    return map;
}

VXPayloadMap VXModelPreset::getFSData() const
{
    const int F = presetInfo.fsCount;
    const int C = presetInfo.fsCombCount;
    VXPayloadMap map;
    vxpayload::addInt(map, "typeFS", 4, 3);
    vxpayload::addInt(map, "sizeFS", 4, 2 * F + C);
    vxpayload::addInt8Array(map, "click", F, fs.click);
    vxpayload::addInt8Array(map, "hold", F, fs.hold);
    vxpayload::addInt8Array(map, "comb", C, fs.comb);
    return map;
}

VXPayloadMap VXModelPreset::getEffectData() const
{
    const int K = presetInfo.slotCount;
    VXPayloadMap map;
    vxpayload::addInt(map, "typeEffect", 4, 4);
    // K sequence bytes, K category bytes and 4 * K bytes of codes, the same 6 * K that
    // readEffectData asks for.
    vxpayload::addInt(map, "sizeEffect", 4, 6 * K);
    vxpayload::addInt8Array(map, "seq", K, slot.seq);
    vxpayload::addInt8Array(map, "mod", K, slot.mod);
    vxpayload::addIntArray(map, "alg", 4 * K, slot.alg);
    return map;
}

VXPayloadMap VXModelPreset::getSceneData() const
{
    const int S = presetInfo.sceneCount;
    const int K = presetInfo.slotCount;
    VXPayloadMap map;
    vxpayload::addInt(map, "typeScene", 4, 5);
    // Per scene 100 * K bytes of floats, K state bytes and 5 bytes for volume, tempo and the empty
    // flag; then 26 * K + 2 for the follow flags. With 4 scenes and 12 slots: 4 * 1217 + 314 =
    // 5182. Scene names are not written, and readSceneData accepts a section without them.
    vxpayload::addInt(map, "sizeScene", 4, S * (101 * K + 5) + 26 * K + 2);
    vxpayload::addFloatArray(map, "effectSlotAlgroParam", 100 * S * K, scene.effectSlotAlgroParam);
    vxpayload::addInt8Array(map, "effectSlotState", S * K, scene.effectSlotState);
    vxpayload::addInt16Array(map, "patchVol", 2 * S, scene.patchVol);
    vxpayload::addInt16Array(map, "patchTempo", 2 * S, scene.patchTempo);
    vxpayload::addInt8Array(map, "empty", S, scene.empty);
    vxpayload::addInt(map, "vol", 1, scene.follow.vol);
    vxpayload::addInt(map, "bpm", 1, scene.follow.bpm);
    vxpayload::addInt8Array(map, "sta", K, scene.follow.sta);
    vxpayload::addInt8Array(map, "para", kParamsPerSlot * K, scene.follow.para);
    return map;
}

VXPayloadMap VXModelPreset::getTempData() const
{
    VXPayloadMap map;
    vxpayload::addInt(map, "typeTemp", 4, 6);
    vxpayload::addInt(map, "sizeTemp", 4, kTempSize);
    vxpayload::addInt16Array(map, "inputSource", 4, temp.inputSource);
    vxpayload::addInt16Array(map, "outputSource", 4, temp.outputSource);
    vxpayload::addFloatArray(map, "inputSourceParam", 224, temp.inputSourceParam);
    vxpayload::addFloatArray(map, "outputSourceParam", 224, temp.outputSourceParam);
    vxpayload::addInt(map, "splitNodeAddr", 1, temp.splitNodeAddr);
    vxpayload::addInt(map, "mixerNodeAddr", 1, temp.mixerNodeAddr);
    vxpayload::addInt(map, "splitNodeMode", 1, temp.splitNodeMode);
    vxpayload::addInt(map, "mixerNodeMode", 1, temp.mixerNodeMode);
    vxpayload::addFloatArray(map, "splitNodeModeParam", 40, temp.splitNodeModeParam);
    vxpayload::addFloatArray(map, "mixerNodeModeParam", 40, temp.mixerNodeModeParam);
    return map;
}

VXPayloadMap VXModelPreset::getExpData() const
{
    const int E = presetInfo.expCount;
    VXPayloadMap map;
    vxpayload::addInt(map, "typeExp", 4, 7);
    vxpayload::addInt(map, "sizeExp", 4, 56 * E + 2);
    vxpayload::addInt8Array(map, "expState", 2, exp.expState);
    vxpayload::addInt8Array(map, "expTargetAlgorObjectList", 4 * E, exp.expTargetAlgorObjectList);
    vxpayload::addInt8Array(map, "expTargetAlgorEffectNum", 4 * E, exp.expTargetAlgorEffectNum);
    vxpayload::addFloatArray(map, "expTargetAlgorMin", 16 * E, exp.expTargetAlgorMin);
    vxpayload::addFloatArray(map, "expTargetAlgorMax", 16 * E, exp.expTargetAlgorMax);
    vxpayload::addFloatArray(map, "expTargetAlgorCurve", 16 * E, exp.expTargetAlgorCurve);
    return map;
}

VXPayloadMap VXModelPreset::getCtrlData() const
{
    const int L = presetInfo.ctrlCount;
    const int K = presetInfo.slotCount;
    VXPayloadMap map;
    vxpayload::addInt(map, "typeCtrl", 4, 8);
    vxpayload::addInt(map, "sizeCtrl", 4, L + L * K);
    vxpayload::addInt8Array(map, "ctrlLED", L, ctrl.ctrlLED);
    vxpayload::addInt8Array(map, "ctrlTargetSlot", L * K, ctrl.ctrlTargetSlot);
    return map;
}

VXPayloadMap VXModelPreset::getMidiData() const
{
    // The size follows from the messages held, three bytes each, not from the layout counts. With
    // no messages the section is a header with size 0.
    QList<int> bytes;
    for (const VXModelPresetMidi& m : fsMidi)
        bytes.append(m.getData());
    for (const VXModelPresetMidi& m : patchMidi)
        bytes.append(m.getData());
    VXPayloadMap map;
    vxpayload::addInt(map, "typeMidi", 4, 9);
    vxpayload::addInt(map, "sizeMidi", 4, static_cast<int>(bytes.size()));
    vxpayload::addInt8Array(map, "midiData", static_cast<int>(bytes.size()), bytes);
    return map;
}

// The order of the parts is the order of the section types, 0 to 9. The layout has to stay first,
// because the readers of the later sections compute their lengths from it.
VXPayloadMap VXModelPreset::getSendData() const
{
    VXPayloadMap all;
    for (const VXPayloadMap& part : { getSettingData(), getInfoData(), getKnobData(), getFSData(), getEffectData(),
             getSceneData(), getTempData(), getExpData(), getCtrlData(), getMidiData() })
        vxpayload::append(all, part);
    return all;
}

VXByteList VXModelPreset::getStreamBytes() const
{
    return vxpayload::encode(getSendData());
}

// ---------------------------------------------------------------------------------------------
// Queries

bool VXModelPreset::isUserIRPreset() const
{
    const int K = presetInfo.slotCount;
    // The list sizes are checked as well as the slot count, because the lists may be shorter than
    // the count, as in a record that has not read a layout.
    for (int n = 0; n < K && n < slot.mod.size() && n < slot.alg.size(); ++n) {
        if (slot.mod[n] == kUserIRCategory && slot.alg[n] >= kUserIRFirst && slot.alg[n] <= kUserIRLast)
            return true;
    }
    return false;
}

// Lists the captures the patch refers to that are reported as used (state 1). Indices come in slot
// order, and a capture used by two slots appears twice. Without a toneCatchState function nothing
// can be confirmed, so the result is empty.
QList<int> VXModelPreset::getToneIndexListByPreset(const VXPresetLinks& catalogue) const
{
    QList<int> out;
    const int K = presetInfo.slotCount;
    for (int n = 0; n < K && n < slot.alg.size(); ++n) {
        const int code = slot.alg[n];
        if (code < kCaptureFirst || code > kCaptureLast)
            continue;
        const int c = code - kCaptureFirst;
        const std::optional<int> state = catalogue.toneCatchState ? catalogue.toneCatchState(c) : std::nullopt;
        if (state && *state == 1)
            out.append(c);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Old patch-file test

int VXModelPreset::checkFilePathisOldPresetVersion(const QString& path)
{
    // A file larger than any patch file is none, and is not read.
    const std::optional<VXByteList> bytes = VXPresetFile::readPatchFile(path);
    return bytes ? checkOldPresetBytes(*bytes) : -1;
}

// Returns -1 when the bytes are not an old patch file, 2 when byte 8 is 1, and 1 for any other
// value there. The size tests come before the reads they cover, so their order matters.
int VXModelPreset::checkOldPresetBytes(const VXByteList& file)
{
    if (file.size() < 4 || static_cast<uint32_t>(CoverCharListToInt(file, 4)) != kOldMagic)
        return -1;
    if (file.size() < 15)
        return -1;
    const int kind = file[8];
    const int flag = static_cast<int>(CoverCharListToInt(VXByteSpan(file).subspan(13, 2), 2));
    // Only this flag value brings a checksum with it; files with another flag are accepted without
    // one.
    if (flag == 256) {
        if (file.size() < 17)
            return -1;
        // Adds up every byte from 17 on. Wrapping at 32 bits does no harm, since only the lowest
        // byte of the sum is used.
        uint32_t sum = 0;
        for (size_t i = 17; i < file.size(); ++i)
            sum += file[i];
        const int b = static_cast<int>(sum & 0xFF);
        // The low byte is stored as two half-bytes, the high one first. A sum of 0x1A7 leaves
        // 0xA7, so byte 15 must be 10 and byte 16 must be 7.
        if (file[15] != ((b >> 4) & 15) || file[16] != (b & 15))
            return -1;
    }
    return kind == 1 ? 2 : 1;
}
