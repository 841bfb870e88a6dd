// The current patch's share of the processor's messages: every report of an address this service
// owns updates the patch here, through the service's own edit routines with sending off, so a
// report is never written back; the only requests made are the follow-ups the protocol asks for
// (the scene after a patch, the patch after an index). A payload shorter than its row's layout,
// an index outside its list or a negative count ends the handling of that message before anything
// is changed: a corrupt or truncated message must never leave half a patch behind. A report of
// what the patch holds already changes nothing and announces nothing.
#include "model/VXModelPreset/VXModelPresetControl.h"

#include <algorithm>

#include "model/VXBaseDefine.h"
#include "model/VXCmdCodeAddr.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QDebug>
#include <QStringList>

#include <cmath>
#include <utility>

using Addr = VXCmdCodeAddr;

namespace {

constexpr int P = VXModelPresetControl::kParamsPerSlot;

template <typename L>
bool has(const L& list, int64_t i)
{
    return i >= 0 && i < list.size();
}

int64_t readInt(VXByteSpan d, size_t at, int n) { return CoverCharListToInt(d.subspan(at), n); }
double readFloat(VXByteSpan d, size_t at) { return coverCharListToFloat(d.subspan(at)); }

QString bytesText(VXByteSpan d)
{
    QStringList parts;
    for (uint8_t b : d)
        parts << QString::number(b);
    return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
}

QList<double> readFloats(VXByteSpan d, size_t at, int count)
{
    QList<double> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(readFloat(d, at + 4 * static_cast<size_t>(i)));
    return out;
}

} // namespace

void VXModelPresetControl::changePresetSelectParams(int scene, int slot, const QList<double>& values)
{
    const Operation op(*this);
    if (!_curretPreset || values.size() < P || !validScene(scene) || !validSlot(slot))
        return;
    auto& params = _curretPreset->scene.effectSlotAlgroParam;
    const int start = getAlgParamStartIndex(scene, slot, 0);
    if (!has(params, start) || !has(params, int64_t(start) + P - 1))
        return;
    for (int i = 0; i < P; ++i)
        params[start + i] = values[i];
    markSlot(slot);
}

// The rule of 0x1090004 and 0x1090008 for one slot: a state that differs from the stored one, or
// a stored one that differs from scene 0's, makes the scene own its data. A scene without data of
// its own shows scene 0's states: its own bytes are left over from before and are not compared,
// or a state the processor reports unchanged would stop the slot following scene 0.
void VXModelPresetControl::applySceneSlotState(int scene, int slot, int state)
{
    const int K = slotCount();
    auto& states = _curretPreset->scene.effectSlotState;
    const auto& empty = _curretPreset->scene.empty;
    const int at = slot + scene * K;
    const int z = states[slot];
    const int l = has(empty, scene) && empty[scene] == 1 ? states[at] : z;
    if (state != l || l != z)
        changeSceneToNotEmpty(scene, 2, slot);
    if (states[at] != state)
        markSlot(slot);
    states[at] = state;
}

void VXModelPresetControl::onMessage(uint32_t address, const VXByteList& data)
{
    qDebug().noquote() << QStringLiteral("analysisData：") + QString::number(address, 16);
    // One message, one operation: whatever it changed is announced once, when it is all stored.
    const Operation op(*this);
    const VXByteSpan d(data);
    const size_t n = d.size();
    const auto need = [n](size_t bytes) { return n >= bytes; };
    VXModelPreset* const preset = _curretPreset.get();
    const int K = slotCount();
    const int S = sceneCount();

    // Every report is stored, never written back; the follow-up requests below run after the
    // store, outside this scope.
    std::optional<SendingOff> quiet;
    quiet.emplace(*this);

    // A report of what is held already (the echo of the app's own write) announces nothing: when
    // the patch, index, scene and selection are as they were, the marks the routines made go.
    struct EchoGuard {
        VXModelPresetControl& c;
        std::shared_ptr<VXModelPreset> pointer;
        std::optional<VXModelPreset> before;
        int index, scene, selection;
        ~EchoGuard()
        {
            if (c._curretPreset != pointer || c._curretIndex != index || c._curretScene != scene
                || c._selectModelIndex != selection)
                return;
            if (pointer && !(*pointer == *before))
                return;
            c._changes = Changes{};
        }
    } echo{*this, _curretPreset, _curretPreset ? std::optional<VXModelPreset>(*_curretPreset) : std::nullopt,
           _curretIndex, _curretScene, _selectModelIndex};

    switch (address) {
    case Addr::VX_CMD_CODE_ADDR_CURRENT_PRESET_INDEX: {
        if (!need(2))
            return;
        const int index = int(readInt(d, 0, 2));
        if (index < 0 || index >= kPresetCount) {
            // Whoever follows it may write (the list asks the processor for the first patch).
            quiet.reset();
            Q_EMIT currentIndexRefused(index);
            return;
        }
        // Another patch: the processor loaded it in scene 0.
        if (index != _curretIndex)
            _deviceScene = 0;
        quiet.reset();
        if (!_whichPatchAsked.empty()) {
            // The answer to the question below (or a later choice on the unit): what it played
            // then. A choice of ours made since goes after it and its own read decides.
            const int askedAt = _whichPatchAsked.front();
            _whichPatchAsked.pop_front();
            if (askedAt != _choiceCount)
                return;
        } else if (_ownChoice >= 0 && _ownChoice != index) {
            // Chosen on the unit while a choice of ours is on its way: the processor plays
            // whichever it took last. Our pending read is dropped and the processor asked.
            _ownChoice = -1;
            ++_timerGeneration;
            _whichPatchAsked.push_back(_choiceCount);
            requestCurretIndex();
            return;
        }
        _ownChoice = -1;
        requestCurretPreset(index);
        return;
    }

    // ---- patch editing group ----------------------------------------------------------------
    case Addr::VX_CMD_CODE_ADDR_PRESET_DATA: {
        if (!need(4))
            return;
        const int index = int(readInt(d, 0, 4));
        if (index < 0 || index >= kPresetCount)
            return;
        _answeredPreset = index;
        if (index == _ownChoice)
            _ownChoice = -1; // the processor took our choice before this read
        if (const auto asked = std::find(_requestedPresets.begin(), _requestedPresets.end(), index);
            asked != _requestedPresets.end()) {
            const int last = _lastRequestedPreset;
            const bool late = last != index;
            _requestedPresets.erase(asked);
            if (late) {
                // Patches chosen quickly one after the other: the answer for an earlier choice came
                // after the request for a later one left, and would put the earlier patch back.
                qDebug().noquote() << QStringLiteral("analysisData: patch %1 came after patch %2 was asked for; not taken")
                                          .arg(index)
                                          .arg(last);
                return;
            }
        }
        const VXPresetBuild build = VXModelPreset::create(VXByteList(data.begin() + 4, data.end()), index);
        if (build.read.malformed()) {
            qWarning().noquote() << QStringLiteral("analysisData: patch %1 is malformed (%2); the current patch stays")
                                        .arg(index)
                                        .arg(build.read.error);
            return;
        }
        if (build.read.result)
            adopt(build.preset, index);
        quiet.reset();
        requesetCurretScene();
        return;
    }
    case Addr::VX_COMD_CODE_ADDR_PRESET_INFO_TYPE:
        qDebug().noquote() << QStringLiteral("VX_COMD_CODE_ADDR_PRESET_INFO_TYPE: ") + bytesText(d);
        return;
    case Addr::VX_CMD_CODE_ADDR_QUICK_KNOB: {
        if (!preset || !need(8))
            return;
        const int knob = int8_t(d[0]);
        auto& q = preset->qKnob;
        if (!has(q.obj, knob) || !has(q.param, knob))
            return;
        q.obj[knob] = int8_t(d[1]);
        q.param[knob] = int8_t(d[7]);
        markAssignments(Assignment::quickKnob);
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_FS_BLOCK:
        if (preset && preset->readFSData(data).isEmpty())
            markAssignments(Assignment::footswitch);
        return;
    case Addr::VX_CMD_CODE_ADDR_FS_CLICK_FUNCTIONS: {
        if (!preset)
            return;
        QList<int> click;
        for (uint8_t b : d)
            click.append(int8_t(b));
        preset->fs.click = click;
        markAssignments(Assignment::footswitch);
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_CHAIN_ORDER: {
        if (!preset || K < 0 || !need(size_t(K)) || preset->slot.seq.size() < K)
            return;
        for (int i = 0; i < K; ++i)
            preset->slot.seq[i] = int8_t(d[size_t(i)]);
        _changes.chainOrder = true;
        _changes.effectChain = true;
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_SLOT_MODEL: {
        const InDeviceScene inDeviceScene(*this);
        if (!need(7))
            return;
        const int slot = d[0];
        if (!validSlot(slot) || !validScene(_curretScene))
            return;
        // Signed: the echo of a slot delete reports the category -1 as FF.
        const int category = int8_t(d[1]);
        const int64_t code = readInt(d, 2, 4);
        const bool emptied = category == -1 || code == -1;
        // The processor lets go of what pointed at the slot, as the editor's own change did: the
        // echo of an older quick-knob or pedal write may have put it back meanwhile.
        if (emptied)
            resetQknobTarget(preset->slot.seq.indexOf(slot));
        else
            releaseSlotAssignments(slot);
        setCategoryID(slot, category);
        qDebug().noquote() << QStringLiteral("data: ") + bytesText(d);
        setAlgIDWithSlotID(slot, code);
        // A new model starts at its defaults on the processor, whatever the echo of a knob of the
        // old one (turned just before) left here; its values follow scene 0 again.
        if (!emptied) {
            setDefaultParamWithAlgID(_curretScene, slot, code);
            resetSlotFollow(slot);
        }
        setModelSwitch(_curretScene, slot, d[6], false);
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_PARAM_VALUE: {
        const InDeviceScene inDeviceScene(*this);
        if (!need(8))
            return;
        const int slot = int(readInt(d, 0, 2));
        const int id = int(readInt(d, 2, 2));
        const double value = readFloat(d, 4);
        const bool changed = validSlot(slot) && getAlgParamValue(_curretScene, slot, id) != value;
        setAlgParamValueWithScene(_curretScene, slot, id, value);
        if (changed)
            searchSync(slot, id, value, true);
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_WHOLE_SLOT: {
        const InDeviceScene inDeviceScene(*this);
        if (!preset || !need(16 + 4 * P))
            return;
        const int64_t slot64 = readInt(d, 0, 4);
        if (!has(preset->slot.mod, slot64) || !validSlot(int(slot64)) || !validScene(_curretScene))
            return;
        const int slot = int(slot64);
        const int start = getAlgParamStartIndex(_curretScene, slot, 0);
        auto& params = preset->scene.effectSlotAlgroParam;
        if (!has(params, start) || !has(params, int64_t(start) + P - 1))
            return;
        const int category = int(readInt(d, 4, 4));
        const int state = int(readInt(d, 8, 4));
        const int64_t code = readInt(d, 12, 4);
        setCategoryID(slot, category);
        preset->slot.alg[slot] = int(code);
        setModelSwitch(_curretScene, slot, state, false);
        const QList<double> values = readFloats(d, 16, P);
        for (int i = 0; i < P; ++i)
            params[start + i] = values[i];
        markSlot(slot);
        resetSlotFollow(slot);
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_CHAIN_INPUT_SOURCE:
    case Addr::VX_CMD_CODE_ADDR_CHAIN_OUTPUT_SOURCE: {
        if (!preset || !need(4))
            return;
        auto& list = address == Addr::VX_CMD_CODE_ADDR_CHAIN_INPUT_SOURCE ? preset->temp.inputSource
                                                                          : preset->temp.outputSource;
        const int64_t chain = readInt(d, 0, 2);
        if (!has(list, chain))
            return;
        list[chain] = int(readInt(d, 2, 2));
        _changes.routing = true;
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_INPUT_SOURCE_PARAM:
    case Addr::VX_CMD_CODE_ADDR_OUTPUT_SOURCE_PARAM: {
        if (!preset || !need(8))
            return;
        const int chain = int(readInt(d, 0, 2));
        const int index = int(readInt(d, 2, 2));
        const double value = readFloat(d, 4);
        if (address == Addr::VX_CMD_CODE_ADDR_INPUT_SOURCE_PARAM)
            preset->setInputSourceParam(chain, index, value, nullptr);
        else
            preset->setOutputSourceParam(chain, index, value, nullptr);
        _changes.routing = true;
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_SPLIT_NODE_POSITION:
    case Addr::VX_CMD_CODE_ADDR_MIX_NODE_POSITION:
    case Addr::VX_CMD_CODE_ADDR_SPLIT_MODE:
    case Addr::VX_CMD_CODE_ADDR_MIX_MODE: {
        if (!preset || !need(4))
            return;
        const int value = int(readInt(d, 0, 4));
        auto& t = preset->temp;
        if (address == Addr::VX_CMD_CODE_ADDR_SPLIT_NODE_POSITION) {
            t.splitNodeAddr = value;
        } else if (address == Addr::VX_CMD_CODE_ADDR_MIX_NODE_POSITION) {
            t.mixerNodeAddr = value;
        } else if (address == Addr::VX_CMD_CODE_ADDR_SPLIT_MODE) {
            t.splitNodeMode = value;
            t.splitNodeModeParam = value == 0 ? VXModelPreset::splitDefaultMode1Param
                                              : VXModelPreset::splitDefaultMode2Param;
        } else {
            t.mixerNodeMode = value;
        }
        _changes.routing = true;
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_SPLIT_NODE_PARAM:
    case Addr::VX_CMD_CODE_ADDR_MIX_NODE_PARAM: {
        if (!need(8))
            return;
        const int64_t index = readInt(d, 0, 4);
        const double value = readFloat(d, 4);
        if (address == Addr::VX_CMD_CODE_ADDR_SPLIT_NODE_PARAM)
            qDebug().noquote() << QStringLiteral("analysisData:发送的数据详情：num:") << index << "---value:" << value;
        if (!preset)
            return;
        auto& list = address == Addr::VX_CMD_CODE_ADDR_SPLIT_NODE_PARAM ? preset->temp.splitNodeModeParam
                                                                        : preset->temp.mixerNodeModeParam;
        if (!has(list, index))
            return;
        list[index] = value;
        _changes.routing = true;
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_ROUTING_SUMMARY: {
        if (!preset || !need(10))
            return;
        auto& t = preset->temp;
        const VXModelPresetTemplate before = t;
        t.inputSource = { int(readInt(d, 0, 2)), int(readInt(d, 2, 2)) };
        t.outputSource = { int(readInt(d, 4, 2)), int(readInt(d, 6, 2)) };
        t.splitNodeAddr = int8_t(d[8]);
        t.mixerNodeAddr = int8_t(d[9]);
        _changes.routing = true;
        _changes.routingReplaced = _changes.routingReplaced || t != before;
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_EXP_BLOCK:
        if (preset && preset->readExpAllData(data).isEmpty())
            markAssignments(Assignment::exp);
        return;
    case Addr::VX_CMD_CODE_ADDR_EXP_TARGET_REPORT:
    case Addr::VX_CMD_CODE_ADDR_EXP_TARGET:
        if (!need(9))
            return;
        setExpControlAllParam(int8_t(d[0]), int8_t(d[1]), int8_t(d[2]), int8_t(d[8]));
        return;
    case Addr::VX_CMD_CODE_ADDR_EXP_RANGE:
        if (!need(16))
            return;
        setExpRange(int(readInt(d, 0, 2)), int(readInt(d, 2, 2)), readFloat(d, 4), readFloat(d, 8), readFloat(d, 12),
                    false);
        return;
    case Addr::VX_CMD_CODE_ADDR_EXP_REPORT:
        return;
    case Addr::VX_CMD_CODE_ADDR_CTRL_SWITCH_ROW:
        if (!need(1))
            return;
        setCtrlsSetting(int8_t(d[0]), VXByteList(data.begin() + 1, data.end()));
        return;
    case Addr::VX_CMD_CODE_ADDR_SCENE_VOLUME: {
        if (!preset || !need(4))
            return;
        const int scene = int(readInt(d, 0, 2));
        if (!validScene(scene) || !has(preset->scene.patchVol, scene))
            return;
        ownSceneValue(scene, 0);
        preset->scene.patchVol[scene] = int(readInt(d, 2, 2));
        markScene(scene);
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_SCENE_TEMPO: {
        if (!preset || !need(4))
            return;
        const int scene = int(readInt(d, 0, 2));
        const int tempo = int(readInt(d, 2, 2));
        if (!isRealBpm(tempo) || !validScene(scene) || !has(preset->scene.patchTempo, scene))
            return;
        ownSceneValue(scene, 1);
        preset->scene.patchTempo[scene] = tempo;
        markScene(scene);
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_SCENE_SLOT_STATES: {
        if (!preset || K < 0 || !need(1 + size_t(K)))
            return;
        const int scene = d[0];
        if (!validScene(scene) || !has(preset->scene.effectSlotState, int64_t(scene) * K + K - 1))
            return;
        for (int i = 0; i < K; ++i)
            applySceneSlotState(scene, i, int8_t(d[1 + size_t(i)]));
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_SCENE_SLOT_PARAMS: {
        if (!need(4 + 4 * P))
            return;
        changePresetSelectParams(int(readInt(d, 0, 2)), int(readInt(d, 2, 2)), readFloats(d, 4, P));
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_SCENE_NAME: {
        // Read with the cursor, as the layout is a sequence of fixed fields.
        VXByteList cursor = data;
        const VXByteList sceneBytes = readDataWithLength(cursor, 4);
        const VXByteList nameBytes = readDataWithLength(cursor, 8);
        if (sceneBytes.empty() || nameBytes.empty())
            return;
        setSceneName(int(CoverCharListToInt(sceneBytes, 4)), getDataString(nameBytes), false);
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_ALL_SCENE_SLOT_STATES: {
        if (!preset || K < 0 || S < 0)
            return;
        VXByteList cursor = data;
        const VXByteList states = readDataWithLength(cursor, S * K);
        if (int64_t(states.size()) != int64_t(S) * K || !has(preset->scene.effectSlotState, int64_t(S) * K - 1))
            return;
        for (int s = 0; s < S; ++s)
            for (int i = 0; i < K; ++i)
                applySceneSlotState(s, i, int8_t(states[size_t(s * K + i)]));
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_SLOT_COPIED:
        if (need(4))
            parseSlot(int(readInt(d, 0, 2)), int(readInt(d, 2, 2)));
        return;
    case Addr::VX_CMD_CODE_ADDR_SLOT_EMPTIED: {
        const InDeviceScene inDeviceScene(*this);
        if (need(4))
            deleteSlotDataWithOutSenc(_curretScene, int(readInt(d, 0, 4)));
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_SLOT_PASTE:
        if (need(8 + 4 * P))
            parseSlotData(int(readInt(d, 0, 2)), int8_t(d[2]), int8_t(d[3]), readInt(d, 4, 4), readFloats(d, 8, P),
                          false);
        return;
    case Addr::VX_CMD_CODE_ADDR_SLOT_COST:
        if (need(8)) {
            const int64_t slot = readInt(d, 0, 4);
            const double time = readFloat(d, 4);
            Q_EMIT slotTimeAnswered(int(slot), time);
            _bus.fire(VXSlotTimeEvent(slot, time));
        }
        return;
    case Addr::VX_CMD_CODE_ADDR_MIDI_BLOCK:
        if (preset && preset->readMidiData(data).isEmpty())
            markAssignments(Assignment::midi);
        return;
    case Addr::VX_CMD_CODE_ADDR_FS_MIDI_ENTRY: {
        if (!preset)
            return;
        VXByteList cursor = data;
        const VXByteList fsBytes = readDataWithLength(cursor, 4);
        const VXByteList entryBytes = readDataWithLength(cursor, 4);
        const VXByteList midi = readDataWithLength(cursor, 3);
        if (midi.empty())
            return;
        const int64_t fs = CoverCharListToInt(fsBytes, 4);
        const int64_t entry = CoverCharListToInt(entryBytes, 4);
        const int64_t perFs = preset->presetInfo.fsMidiCount;
        // An entry past its footswitch's count would land on the next footswitch's entry.
        if (fs < 0 || entry < 0 || entry >= perFs || !has(preset->fsMidi, entry + fs * perFs))
            return;
        preset->fsMidi[entry + fs * perFs] = VXModelPresetMidi(midi);
        markAssignments(Assignment::midi);
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_PATCH_MIDI_ENTRY: {
        if (!preset)
            return;
        VXByteList cursor = data;
        const VXByteList entryBytes = readDataWithLength(cursor, 4);
        const VXByteList midi = readDataWithLength(cursor, 3);
        if (midi.empty())
            return;
        const int64_t entry = CoverCharListToInt(entryBytes, 4);
        if (!has(preset->patchMidi, entry))
            return;
        preset->patchMidi[entry] = VXModelPresetMidi(midi);
        markAssignments(Assignment::midi);
        return;
    }

    // ---- templates, status, user IRs, list operations, system and captures ------------------------
    case Addr::VX_CMD_CODE_ADDR_TEMPLATE_ROUTING:
        qDebug().noquote() << QStringLiteral("recvData: ") + bytesText(d) << n;
        if (preset && need(16)) {
            const VXModelPresetTemplate before = preset->temp;
            preset->readTempDataSingle(VXByteList(data.begin() + 16, data.end()));
            if (preset->temp != before)
                _changes.routing = true;
        }
        return;
    case Addr::VX_CMD_CODE_ADDR_TEMPLATE_REQUEST_DONE:
        qDebug().noquote() << QStringLiteral("请求用户模板成功: ") + bytesText(d);
        return;
    case Addr::VX_CMD_CODE_ADDR_TEMPLATE_NAMES: {
        if (!preset)
            return;
        QStringList names;
        for (size_t at = 0; at + 12 <= n; at += 12)
            names.append(getDataString(d.subspan(at, 12)));
        preset->temp.userTemplateNames = names;
        _changes.routing = true;
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_CURRENT_SCENE: {
        if (!need(4))
            return;
        const int scene = int(readInt(d, 0, 2));
        // The processor left the scene it was in, which a scene chosen here may have left before.
        resetLatchedLeaving(_deviceScene, scene);
        if (scene >= 0 && scene <= 4) {
            setCurretScene(scene);
        } else {
            qDebug().noquote() << "analysisData: scene" << scene << "out of range, scene 0 is shown";
            setCurretScene(0);
        }
        _reportedScene = _curretScene;
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_PRESET_CHANGED:
        if (preset && need(4))
            setPresetStar(int(readInt(d, 0, 4)));
        return;
    case Addr::VX_CMD_CODE_ADDR_ALG_TIMES: {
        // Tables back to back, [count int16][count int16 values]; a damaged one anywhere leaves
        // every table as it was rather than half of them new.
        for (size_t at = 0; n - at >= 2;) {
            const int64_t count = readInt(d, at, 2);
            if (count < 0 || uint64_t(n - at - 2) < uint64_t(2 * count))
                return;
            at += 2 + 2 * size_t(count);
        }
        loadAlgTime(data, 0);
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_TEMPLATE_SAVE:
    case Addr::VX_CMD_CODE_ADDR_TEMPLATE_APPLY:
    default:
        return;
    }
}
