// The reply dispatcher: every message of the processor updates the model here, address by address,
// before the device link fires the notice with the same address, so every screen that reacts to
// the notice already finds the model changed.
//
// Reports are applied through the controller's own edit routines with sending off, so nothing is
// echoed back to the processor; the only requests made are the follow-ups the protocol asks for
// (the scene after a patch, the patch after an index). A payload shorter than its row's layout,
// an index outside its list or a negative count ends the handling of that message before anything
// is changed: a corrupt or truncated message must never leave half a patch behind.
#include "model/VXModelPreset/VXModelPresetControl.h"

#include "model/GlobalDataStruct.h"
#include "model/VXBaseDefine.h"
#include "model/VXCmdCodeAddr.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"
#include "usb_tools/VXDeviceManager.h"
#include "usb_tools/VXDeviceMessageSink.h"

#include <QDebug>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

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

std::vector<int> readRecord(VXByteSpan d) { return std::vector<int>(d.begin(), d.end()); }

// The device link hands every message here first.
class ControllerSink : public VXDeviceMessageSink {
public:
    void analysisData(uint32_t address, const VXByteList& data) override
    {
        VXModelPresetControl::sharedInstance().analysisData(address, data);
    }
    void resetCurrentPatch() override { VXModelPresetControl::sharedInstance().resetCurrentPatch(); }
};

ControllerSink& controllerSink()
{
    static ControllerSink sink;
    return sink;
}

struct WirelessPrompt {
    std::function<void()> prompt;
};

WirelessPrompt& wirelessPrompt()
{
    static WirelessPrompt p;
    return p;
}

} // namespace

void VXModelPresetControl::connectDeviceLink()
{
    VXDeviceManager::setMessageSink(&controllerSink());
    // The record installs what the feature rules and the tempo control read of it.
    GlobalDataStruct::sharedInstance();
}

void VXModelPresetControl::setUpdateBootPrompt(std::function<void()> prompt)
{
    wirelessPrompt().prompt = std::move(prompt);
}

void VXModelPresetControl::showUpdateBootAlert()
{
    if (wirelessPrompt().prompt)
        wirelessPrompt().prompt();
    else
        qWarning().noquote() << "Wireless driver version low, Please update";
}

void VXModelPresetControl::startUpdateBootFromPrompt()
{
    VXDeviceManager& manager = VXDeviceManager::instance();
    const QString path = manager.firmwarePath;
    if (const auto device = manager.getCurrentDevice())
        device->startUpdateBootload(path);
    // The check must not ask again before another firmware update.
    manager.firmwarePath = QString();
}

void VXModelPresetControl::checkWirelessDriver()
{
    VXDeviceManager& manager = VXDeviceManager::instance();
    const auto device = manager.getCurrentDevice();
    const QString path = manager.firmwarePath;
    if (device && !path.isEmpty() && QFileInfo(path).isFile()
        && device->checkCanUpdateBoot(path, device->bootRecord, device->applicationRecord)) {
        showUpdateBootAlert();
        return;
    }
    qDebug().noquote() << QStringLiteral("无需更新");
}

void VXModelPresetControl::createAllModelListType()
{
    const Operation op(*this);
    if (!_styleList.isEmpty())
        return;
    const QString unset(10, QChar(0xFF));
    for (const auto& row : presetList()) {
        if (row.style.isEmpty() || row.style == unset || _styleList.contains(row.style))
            continue;
        _styleList.append(row.style);
    }
    if (!_styleList.isEmpty())
        _changes.styleList = true;
}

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
// a stored one that differs from scene 0's, makes the scene own its data.
void VXModelPresetControl::applySceneSlotState(int scene, int slot, int state)
{
    const int K = slotCount();
    auto& states = _curretPreset->scene.effectSlotState;
    const int at = slot + scene * K;
    const int l = states[at];
    const int z = states[slot];
    if (state != l || l != z)
        changeSceneToNotEmpty(scene, 2, slot);
    if (states[at] != state)
        markSlot(slot);
    states[at] = state;
}

void VXModelPresetControl::analysisData(uint32_t address, const VXByteList& data)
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

    const std::optional<int> jacks = preset ? std::optional<int>(preset->presetInfo.expPedalCount) : std::nullopt;
    if (GlobalDataStruct::analysisGlobalData(address, d, jacks))
        return;

    switch (address) {
    case Addr::VX_CMD_CODE_ADDR_CURRENT_PRESET_INDEX: {
        if (!need(2))
            return;
        const int index = int(readInt(d, 0, 2));
        if (index < 0 || index >= kPresetCount)
            return;
        quiet.reset();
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
        const VXPresetBuild build = VXModelPreset::create(VXByteList(data.begin() + 4, data.end()), index, true);
        if (build.read.malformed()) {
            qWarning().noquote() << QStringLiteral("analysisData: patch %1 is malformed (%2); the current patch stays")
                                        .arg(index)
                                        .arg(build.read.error);
            return;
        }
        quiet.reset();
        requesetCurretScene();
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_PRESET_TRANSFER: {
        if (!need(4))
            return;
        const int64_t index = readInt(d, 0, 4);
        qDebug().noquote() << "export presetIndex: " << index;
        GlobalEventBus::sharedInstance().event().fire(VXPresetExportEvent(index, VXByteList(data.begin() + 4, data.end())));
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_PRESET_NAME: {
        if (!need(4))
            return;
        const int64_t index = readInt(d, 0, 4);
        if (!has(presetList(), index))
            return;
        const QString name = getDataString(d.subspan(4));
        renameListRow(int(index), name);
        if (index == _curretIndex && preset) {
            preset->presetInfo.name = name;
            _changes.info = true;
        }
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
        if (!need(7))
            return;
        const int slot = d[0];
        if (!validSlot(slot) || !validScene(_curretScene))
            return;
        // Signed: the echo of a slot delete reports the category -1 as FF.
        setCategoryID(slot, int8_t(d[1]));
        qDebug().noquote() << QStringLiteral("data: ") + bytesText(d);
        setAlgIDWithSlotID(slot, readInt(d, 2, 4));
        setModelSwitch(_curretScene, slot, d[6], false);
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_PARAM_VALUE: {
        if (!need(8))
            return;
        const int slot = int(readInt(d, 0, 2));
        const int id = int(readInt(d, 2, 2));
        const double value = readFloat(d, 4);
        setAlgParamValueWithScene(_curretScene, slot, id, value);
        searchSync(slot, id, value, true);
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_WHOLE_SLOT: {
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
        if (auto* cat = catalogue(); cat && cat->modelKnobs(category, code))
            cat->restoreSyncTargets(category, code);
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
            preset->setInputSourceParam(chain, index, value, false);
        else
            preset->setOutputSourceParam(chain, index, value, false);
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
        t.inputSource = { int(readInt(d, 0, 2)), int(readInt(d, 2, 2)) };
        t.outputSource = { int(readInt(d, 4, 2)), int(readInt(d, 6, 2)) };
        t.splitNodeAddr = int8_t(d[8]);
        t.mixerNodeAddr = int8_t(d[9]);
        _changes.routing = true;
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
    case Addr::VX_CMD_CODE_ADDR_PRESET_LIST:
        if (readPresetList(data))
            createAllModelListType();
        return;
    case Addr::VX_CMD_CODE_ADDR_SCENE_VOLUME: {
        if (!preset || !need(4))
            return;
        const int scene = int(readInt(d, 0, 2));
        if (!validScene(scene) || !has(preset->scene.patchVol, scene))
            return;
        setSceneFollow(scene, 0, scene);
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
        setSceneFollow(scene, 1, scene);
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
    case Addr::VX_CMD_CODE_ADDR_SLOT_EMPTIED:
        if (need(4))
            deleteSlotDataWithOutSenc(_curretScene, int(readInt(d, 0, 4)));
        return;
    case Addr::VX_CMD_CODE_ADDR_SLOT_PASTE:
        if (need(8 + 4 * P))
            parseSlotData(int(readInt(d, 0, 2)), int8_t(d[2]), int8_t(d[3]), readInt(d, 4, 4), readFloats(d, 8, P),
                          false);
        return;
    case Addr::VX_CMD_CODE_ADDR_SLOT_COST:
        if (need(8))
            GlobalEventBus::sharedInstance().event().fire(VXSlotTimeEvent(readInt(d, 0, 4), readFloat(d, 4)));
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
        checkAndResetFollow(scene);
        if (scene >= 0 && scene <= 4) {
            setCurretScene(scene);
        } else {
            qDebug().noquote() << "analysisData: scene" << scene << "out of range, scene 0 is shown";
            setCurretScene(0);
        }
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_PRESET_CHANGED:
        if (preset && need(4))
            setPresetStar(int(readInt(d, 0, 4)));
        return;
    case Addr::VX_CMD_CODE_ADDR_FIRMWARE_VERSION:
        GlobalDataStruct::sharedInstance().setFirwareVersion(getDataString(d));
        VXModelManagerCenter::sharedInstance().onInit();
        return;
    case Addr::VX_CMD_CODE_ADDR_LEVEL_REPORT:
    case Addr::VX_CMD_CODE_ADDR_LEVEL_REPORT_2:
        return;
    case Addr::VX_DYNAMIC_DATA_SINGLE_OVERLOAD: {
        qDebug().noquote() << QStringLiteral("VX_DYNAMIC_DATA_SINGLE_OVERLOAD: ") + bytesText(d);
        if (!need(4))
            return;
        VXMessageNoticeEvent overload(Addr::VX_DYNAMIC_DATA_SINGLE_OVERLOAD);
        overload.value = readInt(d, 0, 4);
        GlobalEventBus::sharedInstance().event().fire(std::move(overload));
        return;
    }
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
    case Addr::VX_CMD_CODE_RENAME_IR: {
        qDebug().noquote() << QStringLiteral("VX_CMD_CODE_RENAME_IR: 预设重命名完成");
        VXByteList ack = coverIntToList4(Addr::VX_CMD_CODE_RENAME_IR);
        ack.insert(ack.end(), data.begin(), data.end());
        GlobalEventBus::sharedInstance().event().fire(VXOperateEvent(std::move(ack), Addr::VX_CMD_CODE_RENAME_IR));
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_IR_NAMES: {
        QList<VXUserIR> list;
        for (size_t at = 0, k = 0; at + 32 <= n; at += 32, ++k) {
            const VXByteSpan entry = d.subspan(at, 32);
            const QString name
                = entry[0] == 255 ? QStringLiteral("User IR %1").arg(k + 1) : getDataString(entry);
            qDebug().noquote() << "recevie IR name list data:" << name;
            list.append(VXUserIR { name });
        }
        VXModelManagerCenter::sharedInstance().setUserIRList(list);
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_PRESET_SWAP:
        if (need(8))
            presetSwapReport(int(readInt(d, 0, 4)), int(readInt(d, 4, 4)));
        return;
    case Addr::VX_CMD_CODE_ADDR_PRESET_COPY:
        if (need(8))
            presetCopyReport(int(readInt(d, 0, 4)), int(readInt(d, 4, 4)));
        return;
    case Addr::VX_CMD_CODE_ADDR_PRESET_MOVE:
        if (need(8))
            presetMoveReport(int(readInt(d, 0, 4)), int(readInt(d, 4, 4)));
        return;
    case Addr::VX_CMD_CODE_ADDR_STATUS_FLAG:
        return;
    case Addr::VX_CMD_CODE_ADDR_DEVICE_INFO: {
        const auto device = VXDeviceManager::instance().getCurrentDevice();
        if (!device || n != 8)
            return;
        device->bootRecord = readRecord(d.subspan(0, 4));
        device->applicationRecord = readRecord(d.subspan(4, 4));
        // The file test may take a moment; the notice of this message does not wait for it.
        QTimer::singleShot(0, &_timerOwner, [this] { checkWirelessDriver(); });
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_OPERATION_RESULT:
        GlobalEventBus::sharedInstance().event().fire(VXOperateEvent(data, Addr::VX_CMD_CODE_ADDR_OPERATION_RESULT));
        return;
    case Addr::VX_CMD_CODE_ADDR_CAPTURE_LIST:
        readToneCatchList(data);
        return;
    case Addr::VX_CMD_CODE_ADDR_TEMPLATE_SAVE:
    case Addr::VX_CMD_CODE_ADDR_PRESET_SAVE:
    case 0x5000008:
    case Addr::VX_CMD_CODE_ADDR_SYSTEM_LOG:
        return;
    default:
        qDebug().noquote() << QStringLiteral("未处理的地址: ") + QString::number(address, 16);
        return;
    }
}
