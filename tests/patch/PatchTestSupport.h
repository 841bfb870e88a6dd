/*
 * Stands in for the processor, the patch list and the catalogue when patch code runs in a test,
 * and builds the bytes its output is compared with. The callbacks in PatchLinks capture the object
 * itself, so a test can change `connected`, `rows` or `models` after construction and the next
 * call sees it; writes and requests pile up in `sent` and `requests` in call order. The
 * little-endian helpers build expected streams, sectionsOf cuts a stream back into its parts, and
 * filledPreset gives a record whose fields can be told apart.
 */
#pragma once
// Links for patch tests: a processor that records every write, a patch list of 300 rows, a small
// catalogue.
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXPresetLinks.h"
#include "model/VXModelPreset/VXPresetPayload.h"

#include <QList>
#include <QMap>
#include <QString>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vxtest {

struct SentMessage {
    uint32_t address = 0;
    VXByteList bytes;
};

struct ListRow {
    QString name, style, author, info;
    bool operator==(const ListRow&) const = default;
};

// What patch files and the record reach through their links: a processor that records every
// write, a patch list of 300 rows, a small catalogue and capture states. Hand `links` (or `out()`
// where a record setter writes) to the routine under test.
class PatchLinks {
public:
    PatchLinks()
    {
        rows = QList<ListRow>(300);
        links.connected = [this] { return connected; };
        // Records the write and reports success without looking at `connected`, so an empty `sent`
        // shows that the routine under test held back by itself.
        links.writer = [this](uint32_t address, const VXPayloadMap& payload) {
            sent.push_back({ address, vxpayload::encode(payload) });
            return true;
        };
        links.requester = [this](uint32_t address) {
            requests.push_back(address);
            return true;
        };
        links.presetListSize = [this] { return static_cast<int>(rows.size()); };
        links.setPresetListRow = [this](int i, const QString& n, const QString& s, const QString& a, const QString& d) {
            rows[i] = { n, s, a, d };
        };
        links.syncSwitches = [this](int category, int code) -> std::optional<QList<VXPresetSyncSwitch>> {
            auto it = models.find({ category, code });
            if (it == models.end())
                return std::nullopt;
            return it->second.switches;
        };
        // There are two kinds of miss: an unknown model gives nullopt, a known model without the
        // id gives -1 from indexOf. With knobIds { 0, 4, 9 }, id 9 gives 2 and id 7 gives -1.
        links.knobIndexWithId = [this](int category, int code, int id) -> std::optional<int> {
            auto it = models.find({ category, code });
            if (it == models.end())
                return std::nullopt;
            return static_cast<int>(it->second.knobIds.indexOf(id));
        };
        links.toneCatchState = [this](int c) -> std::optional<int> {
            if (c < 0 || c >= captureStates.size())
                return std::nullopt;
            return captureStates[c];
        };
    }
    // The callbacks hold `this`, so a copied `links` would go on filling the `sent` and `rows` of
    // the original.
    PatchLinks(const PatchLinks&) = delete;
    PatchLinks& operator=(const PatchLinks&) = delete;

    operator const VXPresetLinks&() const { return links; }
    // The way out a record setter takes when it writes.
    const VXPresetLinks* out() const { return &links; }

    struct Model {
        QList<int> knobIds;
        QList<VXPresetSyncSwitch> switches;
    };

    bool connected = true;
    std::vector<SentMessage> sent;
    std::vector<uint32_t> requests;
    QList<ListRow> rows;
    std::map<std::pair<int, int>, Model> models;
    QList<int> captureStates;
    VXPresetLinks links;
};

inline VXByteList le32(int32_t v)
{
    return { static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
        static_cast<uint8_t>(v >> 24) };
}

inline VXByteList leFloat(float f)
{
    // Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000, which le32
    // writes as 00 00 80 3F.
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    return le32(bits);
}

inline void append(VXByteList& to, const VXByteList& more) { to.insert(to.end(), more.begin(), more.end()); }

inline VXByteList section(int type, const VXByteList& payload)
{
    VXByteList out = le32(type);
    append(out, le32(static_cast<int32_t>(payload.size())));
    append(out, payload);
    return out;
}

struct SectionInfo {
    int type;
    int size;
    size_t offset; // of the payload
};

// The sections of a well-formed stream, in order.
inline std::vector<SectionInfo> sectionsOf(const VXByteList& stream)
{
    std::vector<SectionInfo> out;
    size_t pos = 0;
    auto rd = [&](size_t at) {
        // The top byte is made unsigned before the shift, since 0x80 or more shifted by 24 does
        // not fit a signed int; the cast back then yields negative values such as -1.
        return static_cast<int32_t>(stream[at] | stream[at + 1] << 8 | stream[at + 2] << 16
            | static_cast<uint32_t>(stream[at + 3]) << 24);
    };
    // Ends when fewer than eight bytes are left for a type and a size. A payload of 8 bytes puts
    // the next header 16 bytes further on.
    while (pos + 8 <= stream.size()) {
        const int type = rd(pos), size = rd(pos + 4);
        out.push_back({ type, size, pos + 8 });
        pos += 8 + static_cast<size_t>(size);
    }
    return out;
}

// A patch with every list holding values that differ from the defaults and from each other,
// within the widths of the stream.
inline VXModelPreset filledPreset()
{
    VXModelPreset p;
    p.presetInfo.fsMidiCount = 2;
    p.presetInfo.patchMidiCount = 3;
    // Has to come before the loops below: they assign to entries that exist already, and a range
    // loop over an empty list would fill nothing.
    p.initSubData();
    p.presetInfo.name = "Crunch Lead";
    p.presetInfo.patchAuthorInfo = "Mara";
    p.presetInfo.info = "Edge of breakup, bright";
    p.presetInfo.pathTypeinfo = "Blues";
    p.presetInfo.version = 7;
    int k = 0;
    // Steps of 0.5 from -3.0 to 45.0 survive a 32-bit float exactly. The cycle of 97 is no
    // multiple of the 25 parameters of a slot, so neighbouring slots get different values.
    for (auto& v : p.scene.effectSlotAlgroParam)
        v = (k++ % 97) * 0.5 - 3.0;
    k = 0;
    for (auto& v : p.scene.effectSlotState)
        v = k++ % 2;
    p.scene.patchVol = { 10, -20, 30, 40, 50 };
    p.scene.patchTempo = { 120, 90, 300, 40, 200 };
    p.scene.empty = { 1, 0, 1, 0, 1 };
    p.scene.follow.vol = 0x1E;
    p.scene.follow.bpm = 0x02;
    k = 0;
    for (auto& v : p.scene.follow.sta)
        v = k++ * 7 % 256;
    k = 0;
    for (auto& v : p.scene.follow.para)
        v = k++ * 3 % 256;
    p.qKnob.obj = { 0, 5, -1 };
    p.qKnob.param = { 3, 24, -1 };
    p.fs.click = { 0, 1, 12, 13, 41, 27, -1 };
    p.fs.hold = { -1, 32, 33, 2, 3, 4, 5 };
    p.fs.comb = { 18, 19, -1 };
    for (int i = 0; i < 12; ++i) {
        // 11 - i never equals i, so code that mixes up position and value is noticed.
        p.slot.seq[i] = 11 - i;
        p.slot.mod[i] = i % 9;
        p.slot.alg[i] = 0x01000000 + i * 0x101;
    }
    p.temp.inputSource = { 1, 6 };
    p.temp.outputSource = { 0, 3 };
    for (int i = 0; i < 56; ++i) {
        p.temp.inputSourceParam[i] = i * 1.25;
        p.temp.outputSourceParam[i] = -i * 0.75;
    }
    p.temp.splitNodeAddr = 4;
    p.temp.mixerNodeAddr = 9;
    p.temp.splitNodeMode = 1;
    p.temp.mixerNodeMode = 2;
    for (int i = 0; i < 10; ++i) {
        p.temp.splitNodeModeParam[i] = 100 - i;
        p.temp.mixerNodeModeParam[i] = i * 10;
    }
    p.exp.expState = { 1, 0 };
    for (int i = 0; i < 12; ++i) {
        p.exp.expTargetAlgorObjectList[i] = i;
        p.exp.expTargetAlgorEffectNum[i] = 24 - i;
        p.exp.expTargetAlgorMin[i] = i;
        p.exp.expTargetAlgorMax[i] = 100 - i;
        p.exp.expTargetAlgorCurve[i] = i % 3;
    }
    p.ctrl.ctrlLED = { 1, 2, 3, 4, 5 };
    k = 0;
    for (auto& v : p.ctrl.ctrlTargetSlot)
        v = k++ % 2;
    // Two messages for each of seven footswitches, in step with fsMidiCount. The data ends at 13 ·
    // 9 = 117, within the seven bits of a MIDI data byte.
    for (int i = 0; i < 7 * 2; ++i) {
        VXModelPresetMidi m;
        m.channel = i % 16;
        m.command = 0xB0 + i % 4;
        m.data = i * 9;
        p.fsMidi.append(m);
    }
    for (int i = 0; i < 3; ++i) {
        VXModelPresetMidi m;
        m.channel = -1 + i;
        m.command = 0xC0;
        m.data = 100 + i;
        p.patchMidi.append(m);
    }
    return p;
}

} // namespace vxtest
