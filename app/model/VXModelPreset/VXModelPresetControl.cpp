#include "model/VXModelPreset/VXModelPresetControl.h"

#include "model/VXBaseDefine.h"
#include "model/VXCmdCodeAddr.h"
#include "model/VXCompatible.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXPresetLinks.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"
#include "usb_tools/VXDeviceManager.h"
#include "utils/crc_calculator.h"

#include <QDebug>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <utility>

using Addr = VXCmdCodeAddr;
namespace Payload = VXCmdPayload;

namespace {

constexpr int P = VXModelPresetControl::kParamsPerSlot;
constexpr int kFollowAll = 255;

VXModelPresetControl*& instanceSlot()
{
    static VXModelPresetControl* instance = nullptr;
    return instance;
}

struct Collaborators {
    std::shared_ptr<VXControlCatalogue> catalogue;
    VXControlGlobalTempo tempo;
    VXModelPresetControl::Sender sender;
};

Collaborators& collaborators()
{
    static Collaborators c;
    return c;
}

template <typename L>
bool has(const L& list, int i)
{
    return i >= 0 && i < list.size();
}

std::vector<int64_t> toInt64(const QList<int>& list)
{
    return std::vector<int64_t>(list.begin(), list.end());
}

int globalTempoSwitch()
{
    const auto& t = collaborators().tempo;
    return t.bpmSwitch ? t.bpmSwitch() : 0;
}

int globalTempo()
{
    const auto& t = collaborators().tempo;
    return t.bpmGlobal ? t.bpmGlobal() : 120;
}

// A scene bit of the follow masks; scenes beyond the mask width never follow.
int sceneBit(int scene) { return scene >= 0 && scene < 31 ? 1 << scene : 0; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Life and collaborators

VXModelPresetControl& VXModelPresetControl::sharedInstance()
{
    auto*& instance = instanceSlot();
    if (!instance)
        instance = new VXModelPresetControl();
    return *instance;
}

void VXModelPresetControl::resetSharedInstance()
{
    auto*& instance = instanceSlot();
    delete instance;
    instance = nullptr;
}

VXModelPresetControl::VXModelPresetControl() : _presetList(new VXPresetListItemModel(this))
{
    // The patch record reaches the controller through these when a patch answer makes a record
    // current or a patch file renames a row.
    VXPresetLinks::Control links;
    links.presetListSize = [this] { return _presetList->size(); };
    links.setPresetListRow = [this](int index, const QString& name, const QString& style, const QString& author,
                                    const QString& info) {
        const VXPresetListModel* old = _presetList->row(index);
        if (!old)
            return;
        VXPresetListModel row = *old;
        row.name = name;
        row.style = style;
        row.author = author;
        row.info = info;
        _presetList->setRow(index, row);
    };
    links.setPresetListName = [this](int index, const QString& name) { renameListRow(index, name); };
    links.currentPreset = [this] { return _curretPreset; };
    links.setCurrentIndex = [this](int index) { setCurretIndex(index); };
    links.resetScene = [this] { resetScene(); };
    links.setCurrentPreset = [this](std::shared_ptr<VXModelPreset> preset) { setCurretPreset(std::move(preset)); };
    // The patch record's own writes (routing, MIDI entries, patch import) take the controller's
    // way out, so they wait behind a slot delete like every other edit.
    links.send = [this](uint32_t address, const VXPayloadMap& payload, int kind) {
        return send(Outgoing{address, payload, kind, std::nullopt});
    };
    links.getAlgParamValue = [this](int scene, int slot, int parameter) {
        return getAlgParamValue(scene, slot, parameter);
    };
    // The patch record names the switch by its position in the model's parameter list; the
    // controller's own routine takes the parameter id the processor reports.
    links.searchSync = [this](int slot, int position, double value, bool store) {
        auto* cat = catalogue();
        if (!cat || !validSlot(slot))
            return;
        const auto knobs = cat->modelKnobs(_curretPreset->slot.mod[slot], _curretPreset->slot.alg[slot]);
        if (knobs && has(*knobs, position))
            searchSync(slot, (*knobs)[position].id, value, store);
    };
    VXPresetLinks::setControl(std::move(links));
    installCataloguePatchAccess();
}

VXModelPresetControl::~VXModelPresetControl()
{
    VXPresetLinks::setControl({});
    uninstallCataloguePatchAccess();
}

VXModelPresetControl::SendingOff::SendingOff(VXModelPresetControl& control) : _control(control)
{
    ++_control._sendingOff;
}

VXModelPresetControl::SendingOff::~SendingOff() { --_control._sendingOff; }

VXModelPresetControl::Operation::Operation(VXModelPresetControl& control) : _control(control)
{
    ++_control._operationDepth;
}

VXModelPresetControl::Operation::~Operation()
{
    if (--_control._operationDepth == 0)
        _control.announce();
}

void VXModelPresetControl::markSlot(int slot)
{
    _changes.slots.insert(slot);
    _changes.effectChain = true;
}

void VXModelPresetControl::markParameter(int scene, int slot, int id)
{
    _changes.parameters.insert({scene, slot, id});
    _changes.effectChain = true;
}

void VXModelPresetControl::markScene(int scene) { _changes.scenes.insert(scene); }

void VXModelPresetControl::markAssignments(Assignment kind) { _changes.assignments.insert(kind); }

void VXModelPresetControl::announce()
{
    // Handlers may start operations of their own: they announce those themselves.
    const Changes c = std::exchange(_changes, Changes{});
    if (c.preset)
        Q_EMIT currentPresetChanged();
    if (c.index)
        Q_EMIT currentIndexChanged(_curretIndex);
    if (c.currentScene)
        Q_EMIT currentSceneChanged(_curretScene);
    if (c.selection)
        Q_EMIT selectedPositionChanged(_selectModelIndex);
    if (!c.preset) {
        // A new patch makes every finer announcement of the same operation moot.
        if (c.info)
            Q_EMIT presetInfoChanged();
        if (c.chainOrder)
            Q_EMIT chainOrderChanged();
        for (int scene : c.scenes)
            Q_EMIT sceneChanged(scene);
        for (int slot : c.slots)
            Q_EMIT slotChanged(slot);
        for (const auto& [scene, slot, id] : c.parameters)
            if (!c.slots.count(slot))
                Q_EMIT parameterChanged(scene, slot, id);
        for (Assignment kind : c.assignments)
            Q_EMIT assignmentsChanged(kind);
        if (c.routing)
            Q_EMIT routingChanged();
    }
    if (c.styleList)
        Q_EMIT styleListChanged();
    if (c.effectChain || c.preset)
        Q_EMIT effectChainRefresh();
}

void VXModelPresetControl::setCatalogue(std::shared_ptr<VXControlCatalogue> catalogue)
{
    collaborators().catalogue = std::move(catalogue);
}

VXControlCatalogue* VXModelPresetControl::catalogue()
{
    if (collaborators().catalogue)
        return collaborators().catalogue.get();
    static const std::shared_ptr<VXControlCatalogue> managerCenter = makeManagerCenterCatalogue();
    return managerCenter.get();
}

void VXModelPresetControl::setGlobalTempo(VXControlGlobalTempo tempo) { collaborators().tempo = std::move(tempo); }

void VXModelPresetControl::setSender(Sender sender) { collaborators().sender = std::move(sender); }

bool VXModelPresetControl::write(uint32_t address, const VXPayloadMap& payload)
{
    return send(Outgoing{address, payload, Addr::kKindWrite, std::nullopt});
}

void VXModelPresetControl::request(uint32_t address, std::optional<VXPayloadMap> payload)
{
    send(Outgoing{address, std::move(payload), Addr::kKindRequest, std::nullopt});
}

bool VXModelPresetControl::send(Outgoing message)
{
    if (!sendingEnabled())
        return false;
    if (_gapActive) {
        // A slot delete waits for its second write: what follows it must not overtake it.
        _held.push_back(std::move(message));
        return true;
    }
    const bool sent = transmit(message);
    if (message.secondWriteAfterGap)
        startSlotDeleteGap(std::move(*message.secondWriteAfterGap));
    return sent;
}

bool VXModelPresetControl::transmit(const Outgoing& message)
{
    if (const auto& sender = collaborators().sender) {
        sender(message.address, message.payload, message.kind);
        return true;
    }
    const auto device = VXDeviceManager::instance().getCurrentDevice();
    if (!device)
        return false;
    if (message.kind == Addr::kKindRequest)
        return device->requestMessage(message.address, message.payload) != nullptr;
    return device->sendMessage(message.address, message.payload.value_or(VXPayloadMap())) != nullptr;
}

void VXModelPresetControl::startSlotDeleteGap(VXPayloadMap secondWrite)
{
    // The processor must have emptied the slot before the emptied parameters arrive. The wait
    // runs on a timer so the UI never stops; what the controller sends meanwhile is held.
    _gapActive = true;
    QTimer::singleShot(_slotDeleteGapMs, &_timerOwner, [this, secondWrite, generation = _timerGeneration] {
        if (generation != _timerGeneration)
            return;
        _gapActive = false;
        transmit(Outgoing{Addr::VX_CMD_CODE_ADDR_SCENE_SLOT_PARAMS, secondWrite, Addr::kKindWrite, std::nullopt});
        while (!_gapActive && !_held.empty()) {
            Outgoing next = std::move(_held.front());
            _held.pop_front();
            transmit(next);
            if (next.secondWriteAfterGap)
                startSlotDeleteGap(std::move(*next.secondWriteAfterGap));
        }
    });
}

bool VXModelPresetControl::validSlot(int slot) const
{
    if (!_curretPreset)
        return false;
    const auto& p = *_curretPreset;
    return slot >= 0 && slot < p.presetInfo.slotCount && slot < p.slot.mod.size() && slot < p.slot.alg.size();
}

bool VXModelPresetControl::validScene(int scene) const
{
    return _curretPreset && scene >= 0 && scene < _curretPreset->presetInfo.sceneCount;
}

// ---------------------------------------------------------------------------------------------
// State and requests

void VXModelPresetControl::setSelectModelIndex(int position)
{
    const Operation op(*this);
    if (position == _selectModelIndex)
        return;
    _selectModelIndex = position;
    _changes.selection = true;
}

void VXModelPresetControl::setCurretIndex(int index)
{
    const Operation op(*this);
    if (index == _curretIndex)
        return;
    _curretIndex = index;
    _changes.index = true;
}

void VXModelPresetControl::setCurretScene(int scene)
{
    const Operation op(*this);
    if (scene == _curretScene)
        return;
    _curretScene = scene;
    _changes.currentScene = true;
}

void VXModelPresetControl::setCopyIndex(int index) { _copyIndex = index; }

void VXModelPresetControl::setCurretPreset(std::shared_ptr<VXModelPreset> preset)
{
    const Operation op(*this);
    if (preset == _curretPreset)
        return;
    _curretPreset = std::move(preset);
    _changes.preset = true;
}

void VXModelPresetControl::setPresetStar(int star)
{
    const Operation op(*this);
    if (!_curretPreset || _curretPreset->star == star)
        return;
    _curretPreset->star = star;
    _changes.info = true;
}

void VXModelPresetControl::setPresetList(QList<VXPresetListModel> rows)
{
    _presetList->setRows(std::move(rows));
}

QStringList VXModelPresetControl::sceneNames() const
{
    return _curretPreset ? _curretPreset->scene.sceneName : QStringList();
}

VXModelPresetQKnob VXModelPresetControl::quickKnobs() const
{
    return _curretPreset ? _curretPreset->qKnob : VXModelPresetQKnob();
}

VXModelPresetExp VXModelPresetControl::expAssignments() const
{
    return _curretPreset ? _curretPreset->exp : VXModelPresetExp();
}

VXModelPresetFS VXModelPresetControl::footswitches() const
{
    return _curretPreset ? _curretPreset->fs : VXModelPresetFS();
}

VXModelPresetCtrl VXModelPresetControl::ctrlSwitches() const
{
    return _curretPreset ? _curretPreset->ctrl : VXModelPresetCtrl();
}

VXModelPresetTemplate VXModelPresetControl::routing() const
{
    return _curretPreset ? _curretPreset->temp : VXModelPresetTemplate();
}

QList<VXModelPresetMidi> VXModelPresetControl::fsMidiEntries() const
{
    return _curretPreset ? _curretPreset->fsMidi : QList<VXModelPresetMidi>();
}

QList<VXModelPresetMidi> VXModelPresetControl::patchMidiEntries() const
{
    return _curretPreset ? _curretPreset->patchMidi : QList<VXModelPresetMidi>();
}

QStringList VXModelPresetControl::userTemplateNames() const
{
    return _curretPreset ? _curretPreset->temp.userTemplateNames : QStringList();
}

void VXModelPresetControl::requestCurretPreset(int index)
{
    const Operation op(*this);
    setCurretIndex(index);
    requestPresetWithIndex(index);
}

void VXModelPresetControl::requestPresetWithIndex(int index)
{
    request(Addr::VX_CMD_CODE_ADDR_PRESET_DATA, Payload::presetIndex(index));
}

void VXModelPresetControl::resetScene() { setCurretScene(0); }
void VXModelPresetControl::requestCurretIndex() { request(Addr::VX_CMD_CODE_ADDR_CURRENT_PRESET_INDEX); }
void VXModelPresetControl::requesetCurretScene() { request(Addr::VX_CMD_CODE_ADDR_CURRENT_SCENE, VXPayloadMap()); }
void VXModelPresetControl::requestFirwareVersion() { request(Addr::VX_CMD_CODE_ADDR_FIRMWARE_VERSION); }
void VXModelPresetControl::requestPersetStar() { request(Addr::VX_CMD_CODE_ADDR_PRESET_CHANGED); }
void VXModelPresetControl::requestAlgTimes() { request(Addr::VX_CMD_CODE_ADDR_ALG_TIMES); }
void VXModelPresetControl::requestScrrenIsLock() { request(Addr::VX_CMD_CODE_ADDR_SCREEN_LOCK_STATE); }
void VXModelPresetControl::requestSoftState() { request(Addr::VX_CMD_CODE_ADDR_BOOT_PROBE); }
void VXModelPresetControl::getEspVersion() { request(Addr::VX_CMD_CODE_ADDR_DEVICE_INFO); }

void VXModelPresetControl::getSlotTimeData(int slot)
{
    request(Addr::VX_CMD_CODE_ADDR_SLOT_COST, Payload::slotCost(slot));
}

void VXModelPresetControl::resetCurrentPatch()
{
    const Operation op(*this);
    setCurretIndex(0);
    setCurretPreset(nullptr);
    ++_timerGeneration;
    _gapActive = false;
    _held.clear();
}

// ---------------------------------------------------------------------------------------------
// Queries

int VXModelPresetControl::slotCount() const { return _curretPreset ? _curretPreset->presetInfo.slotCount : 0; }
int VXModelPresetControl::sceneCount() const { return _curretPreset ? _curretPreset->presetInfo.sceneCount : 0; }

int VXModelPresetControl::getSlotID(int position) const
{
    if (!_curretPreset || !has(_curretPreset->slot.seq, position))
        return -1;
    return _curretPreset->slot.seq[position];
}

int VXModelPresetControl::getAlgIDWithSlotID(int slot) const
{
    if (!_curretPreset || !has(_curretPreset->slot.alg, slot))
        return -1;
    return _curretPreset->slot.alg[slot];
}

int VXModelPresetControl::getCategoryIDWithSlotID(int slot) const
{
    if (!validSlot(slot))
        return -1;
    return _curretPreset->slot.mod[slot];
}

int VXModelPresetControl::getCurretCategoryID(std::optional<int> specifyId) const
{
    const int slot = getSlotID(specifyId.value_or(_selectModelIndex));
    if (slot == -1)
        return -1;
    return getCategoryIDWithSlotID(slot);
}

int VXModelPresetControl::getCurretAlgID(std::optional<int> specifyId) const
{
    if (!_curretPreset)
        return 0;
    // An empty position holds no model: the same answer as no patch.
    const int slot = getSlotID(specifyId.value_or(_selectModelIndex));
    if (!validSlot(slot))
        return 0;
    return _curretPreset->slot.alg[slot];
}

int VXModelPresetControl::getAlgParamStartIndex(int scene, int slot, int parameter) const
{
    // Reported indices can be anything; an index no list can hold comes back as -1.
    const int64_t index = int64_t(scene) * slotCount() * P + int64_t(slot) * P + parameter;
    return index >= INT32_MIN && index <= INT32_MAX ? int(index) : -1;
}

double VXModelPresetControl::getAlgParamValue(int scene, int slot, int parameter) const
{
    if (!validSlot(slot) || parameter < 0 || parameter >= P)
        return 0.0;
    const int i = slot * P + parameter;
    const int shown = getActualShowSceneIndexWithIndex(scene, 3, i);
    const int index = shown * slotCount() * P + i;
    const auto& params = _curretPreset->scene.effectSlotAlgroParam;
    return has(params, index) ? params[index] : 0.0;
}

int VXModelPresetControl::getModelSwitch(int scene, int slot) const
{
    if (!_curretPreset || !validSlot(slot))
        return 0;
    const int K = slotCount();
    const int a = getActualShowSceneIndexWithIndex(scene, 2, slot);
    const auto& states = _curretPreset->scene.effectSlotState;
    const int stIndex = slot + a * K;
    if (!has(states, stIndex))
        return 0;
    const int st = states[stIndex];
    const int code = _curretPreset->slot.alg[slot];
    int parameter = -1;
    if (code == kModelTwoStateA)
        parameter = 3;
    else if (code == kModelTwoStateB)
        parameter = 4;
    if (parameter < 0)
        return st;
    // These two models show on/off through one of their parameters: the processor keeps the
    // slot's state and the parameter apart, the screen shows them as one switch.
    const double v = getAlgParamValue(_curretScene, slot, parameter);
    if (v == 1.0 && st == 1)
        return 2;
    if (v == 0.0 && st == 2)
        return 1;
    return st;
}

bool VXModelPresetControl::getSceneFollow(int scene, int type, int index) const
{
    if (!_curretPreset)
        return true;
    const auto& sc = _curretPreset->scene;
    if (!has(sc.empty, scene) || sc.empty[scene] != 1)
        return true;
    const int m = sceneBit(scene);
    switch (type) {
    case 0:
        return (sc.follow.vol & m) == m;
    case 1:
        return (sc.follow.bpm & m) == m;
    case 2:
        return !has(sc.follow.sta, index) || (sc.follow.sta[index] & m) == m;
    case 3:
        return !has(sc.follow.para, index) || (sc.follow.para[index] & m) == m;
    default:
        return true;
    }
}

int VXModelPresetControl::getActualShowSceneIndexWithIndex(int scene, int type, int index) const
{
    return getSceneFollow(scene, type, index) ? 0 : scene;
}

int VXModelPresetControl::getActualShowSceneIndex(int type, int index) const
{
    return getActualShowSceneIndexWithIndex(_curretScene, type, index);
}

int VXModelPresetControl::getVol() const
{
    if (!_curretPreset)
        return 0;
    const int s = getActualShowSceneIndex(0, _curretScene);
    const auto& vol = _curretPreset->scene.patchVol;
    return has(vol, s) ? vol[s] : 0;
}

int VXModelPresetControl::getBpm() const
{
    if (globalTempoSwitch() == 1)
        return globalTempo();
    if (!_curretPreset)
        return 40;
    const int s = getActualShowSceneIndex(1, _curretScene);
    const auto& tempo = _curretPreset->scene.patchTempo;
    return has(tempo, s) ? tempo[s] : 40;
}

namespace {
int countSlots(const std::shared_ptr<VXModelPreset>& preset, std::initializer_list<int> categories)
{
    if (!preset)
        return 0;
    int n = 0;
    const int K = std::min<int>(preset->presetInfo.slotCount, preset->slot.mod.size());
    for (int i = 0; i < K; ++i)
        for (int c : categories)
            if (preset->slot.mod[i] == c)
                ++n;
    return n;
}
} // namespace

int VXModelPresetControl::catchSlotNum() const { return countSlots(_curretPreset, {kCategoryCapture}); }
int VXModelPresetControl::irSlotNum() const { return countSlots(_curretPreset, {kCategoryIR}); }
int VXModelPresetControl::slotConflictNum() const { return countSlots(_curretPreset, {kCategoryIR, kCategoryCapture}); }

// ---------------------------------------------------------------------------------------------
// Scene rules

void VXModelPresetControl::setSceneFollow(int scene, int type, int index, bool follow)
{
    const Operation op(*this);
    if (!validScene(scene))
        return;
    auto& sc = _curretPreset->scene;
    int* mask = nullptr;
    switch (type) {
    case 0:
        mask = &sc.follow.vol;
        break;
    case 1:
        mask = &sc.follow.bpm;
        break;
    case 2:
        if (has(sc.follow.sta, index))
            mask = &sc.follow.sta[index];
        break;
    case 3:
        if (has(sc.follow.para, index))
            mask = &sc.follow.para[index];
        break;
    default:
        break;
    }
    if (!mask)
        return;
    const int m = sceneBit(scene);
    if (follow) {
        *mask |= m;
        return;
    }
    if (has(sc.empty, scene) && sc.empty[scene] != 1) {
        sc.empty[scene] = 1;
        markScene(scene);
    }
    *mask &= ~m;
}

void VXModelPresetControl::changeSceneToNotEmpty(int scene, int type, int index, bool follow)
{
    const Operation op(*this);
    if (scene == 0 || !validScene(scene))
        return;
    auto& sc = _curretPreset->scene;
    if (!has(sc.empty, scene))
        return;
    if (sc.empty[scene] != 1) {
        // The first edit of a scene gives it a full copy of scene 0; from now on the masks say
        // value by value whether it shows its own value or scene 0's.
        const int K = slotCount();
        if (has(sc.patchVol, scene))
            sc.patchVol[scene] = sc.patchVol[0];
        if (has(sc.patchTempo, scene))
            sc.patchTempo[scene] = sc.patchTempo[0];
        for (int k = 0; k < K; ++k)
            if (has(sc.effectSlotState, scene * K + k))
                sc.effectSlotState[scene * K + k] = sc.effectSlotState[k];
        for (int j = 0; j < K * P; ++j)
            if (has(sc.effectSlotAlgroParam, scene * K * P + j))
                sc.effectSlotAlgroParam[scene * K * P + j] = sc.effectSlotAlgroParam[j];
        sc.empty[scene] = 1;
        markScene(scene);
    }
    setSceneFollow(scene, type, index, follow);
}

void VXModelPresetControl::setAlgParamValueWithScene(int scene, int slot, int parameter, double value)
{
    const Operation op(*this);
    if (!validSlot(slot) || !validScene(scene) || parameter < 0 || parameter >= P)
        return;
    const int i = slot * P + parameter;
    const int target = i + scene * slotCount() * P;
    const auto& params = _curretPreset->scene.effectSlotAlgroParam;
    if (!has(params, i) || !has(params, target))
        return;
    if (value != params[i])
        changeSceneToNotEmpty(scene, 3, i);
    else
        changeSceneToNotEmpty(scene, 3, i, isQX510AndAfterTime1OrNotQx510());
    effectSlotAlgroParam(target, value);
}

void VXModelPresetControl::effectSlotAlgroParam(int index, double value)
{
    const Operation op(*this);
    if (!_curretPreset || !has(_curretPreset->scene.effectSlotAlgroParam, index) || slotCount() <= 0)
        return;
    _curretPreset->scene.effectSlotAlgroParam[index] = value;
    const int K = slotCount();
    markParameter(index / (K * P), index % (K * P) / P, index % P);
}

void VXModelPresetControl::algKnobChangeValue(int parameterId, double value)
{
    algKnobChangeValueInSlot(getSlotID(_selectModelIndex), parameterId, value);
}

void VXModelPresetControl::algKnobChangeValueInSlot(int slot, int parameterId, double value)
{
    const Operation op(*this);
    if (!validSlot(slot) || !validScene(_curretScene) || parameterId < 0 || parameterId >= P)
        return;
    setAlgParamValueWithScene(_curretScene, slot, parameterId, value);
    write(Addr::VX_CMD_CODE_ADDR_PARAM_VALUE, Payload::parameterValue(slot, parameterId, value));
}

void VXModelPresetControl::algKnobChangeSyncValue(int category, int64_t modelCode, int parameterId, double value)
{
    algKnobChangeSyncValueWithSlotID(category, getSlotID(_selectModelIndex), modelCode, parameterId, value);
}

void VXModelPresetControl::algKnobChangeSyncValueWithSlotID(int category, int slot, int64_t modelCode,
                                                            int parameterId, double value)
{
    const Operation op(*this);
    auto* cat = catalogue();
    if (!cat)
        return;
    setAlgParamValueWithScene(_curretScene, slot, cat->knobIndex(category, modelCode, parameterId), value);
}

void VXModelPresetControl::searchSync(int slot, int parameter, double value, bool store)
{
    const Operation op(*this);
    auto* cat = catalogue();
    if (!cat || !validSlot(slot))
        return;
    const auto knobs = cat->modelKnobs(_curretPreset->slot.mod[slot], _curretPreset->slot.alg[slot]);
    if (!knobs)
        return;
    for (int position = 0; position < knobs->size(); ++position) {
        const auto& d = (*knobs)[position];
        if (d.id != parameter)
            continue;
        if (d.type == 3 && d.sync >= 0)
            cat->machineChangeSync(slot, position, value == 1.0, store);
        return;
    }
}

void VXModelPresetControl::setCategoryID(int slot, int category)
{
    const Operation op(*this);
    if (!validSlot(slot))
        return;
    _curretPreset->slot.mod[slot] = category;
    markSlot(slot);
}

void VXModelPresetControl::setAlgIDWithSlotID(int slot, int64_t modelCode)
{
    const Operation op(*this);
    if (!validSlot(slot))
        return;
    _curretPreset->slot.alg[slot] = int(modelCode);
    markSlot(slot);
}

void VXModelPresetControl::setSelectModel(int slot, int category, int64_t modelCode)
{
    const Operation op(*this);
    if (!validSlot(slot))
        return;
    setCategoryID(slot, category);
    if (auto* cat = catalogue(); cat && cat->modelKnobs(category, modelCode))
        cat->restoreSyncTargets(category, modelCode);
    setCurretAlgID(category, modelCode);
    resetSlotFollow(slot);
    auto& p = *_curretPreset;
    const int K = slotCount();
    const auto targetsSlot = [&](int t) { return t >= 1 && t < K && has(p.slot.seq, t) && p.slot.seq[t] == slot; };
    for (int q = 0; q < kQuickKnobCount && q < p.qKnob.obj.size() && q < p.qKnob.param.size(); ++q)
        if (targetsSlot(p.qKnob.obj[q]) && p.qKnob.param[q] != 0) {
            p.qKnob.param[q] = 0;
            markAssignments(Assignment::quickKnob);
        }
    for (int e = 0; e < K && e < p.exp.expTargetAlgorObjectList.size() && e < p.exp.expTargetAlgorEffectNum.size(); ++e)
        if (targetsSlot(p.exp.expTargetAlgorObjectList[e]) && p.exp.expTargetAlgorEffectNum[e] != 0) {
            p.exp.expTargetAlgorEffectNum[e] = 0;
            markAssignments(Assignment::exp);
        }
}

bool VXModelPresetControl::setCurretAlgID(int category, int64_t modelCode)
{
    const Operation op(*this);
    const int slot = getSlotID(_selectModelIndex);
    if (!validSlot(slot))
        return false;
    _curretPreset->slot.alg[slot] = int(modelCode);
    markSlot(slot);
    setDefaultParamWithAlgID(_curretScene, slot, modelCode);
    setCurretAlgWithMsg(slot, category, modelCode);
    setModelSwitch(_curretScene, slot, 1, false);
    return true;
}

void VXModelPresetControl::setCurretAlgWithMsg(int slot, int category, int64_t modelCode)
{
    write(Addr::VX_CMD_CODE_ADDR_SLOT_MODEL, Payload::slotModel(slot, category, modelCode, 1));
}

void VXModelPresetControl::setDefaultParamWithAlgID(int scene, int slot, int64_t modelCode)
{
    const Operation op(*this);
    auto* cat = catalogue();
    if (!cat || !validSlot(slot))
        return;
    markSlot(slot);
    const auto knobs = cat->modelKnobs(_curretPreset->slot.mod[slot], modelCode);
    if (!knobs)
        return;
    // No message: the processor sets the defaults of a new model itself.
    for (const auto& d : *knobs)
        setAlgParamValueWithScene(scene, slot, d.id, d.defaultValue);
}

bool VXModelPresetControl::setModelSwitch(int scene, int slot, int state, bool send)
{
    const Operation op(*this);
    if (!validSlot(slot) || !validScene(scene))
        return false;
    const int K = slotCount();
    auto& states = _curretPreset->scene.effectSlotState;
    if (!has(states, slot + scene * K))
        return false;
    changeSceneToNotEmpty(scene, 2, slot);
    states[slot + scene * K] = state;
    markSlot(slot);
    if (send && has(states, scene * K + K - 1))
        setCurretAlgStateWithScene(scene, states.mid(scene * K, K));
    return false;
}

void VXModelPresetControl::setCurretAlgStateWithScene(int scene, const QList<int>& states)
{
    write(Addr::VX_CMD_CODE_ADDR_SCENE_SLOT_STATES, Payload::sceneSlotStates(scene, toInt64(states)));
}

void VXModelPresetControl::effectChainReorder(int from, int to, bool swap)
{
    const Operation op(*this);
    if (from == to || !_curretPreset)
        return;
    auto& seq = _curretPreset->slot.seq;
    // A move to -1 puts the entry at the front (a drop before the first position); an exchange
    // needs two entries.
    if (!has(seq, from) || !(has(seq, to) || (to == -1 && !swap)))
        return;
    if (swap) {
        std::swap(seq[from], seq[to]);
    } else {
        // The moved entry lands right after the entry that was at `to`.
        const int moved = seq.takeAt(from);
        seq.insert(from < to ? to : to + 1, moved);
    }
    _changes.chainOrder = true;
    _changes.effectChain = true;
    write(Addr::VX_CMD_CODE_ADDR_CHAIN_ORDER, Payload::chainOrder(toInt64(seq)));
}

bool VXModelPresetControl::parseSlotData(int slot, int category, int state, int64_t modelCode,
                                         const QList<double>& params, bool send)
{
    const Operation op(*this);
    if (!validSlot(slot) || params.size() < P)
        return false;
    auto& p = *_curretPreset;
    const int K = slotCount();
    const int S = sceneCount();
    if (!has(p.scene.effectSlotState, slot + (S - 1) * K) || !has(p.scene.effectSlotAlgroParam, slot * P + (S - 1) * K * P + P - 1))
        return false;
    p.slot.mod[slot] = category;
    p.slot.alg[slot] = int(modelCode);
    markSlot(slot);
    for (int i = 0; i < S; ++i) {
        p.scene.effectSlotState[getSceneFollow(i, 2, slot) ? slot : slot + i * K] = state;
        for (int j = 0; j < P; ++j)
            p.scene.effectSlotAlgroParam[slot * P + i * K * P + j] = params[j];
    }
    resetSlotFollow(slot);
    if (send)
        write(Addr::VX_CMD_CODE_ADDR_SLOT_PASTE,
              Payload::slotPaste(slot, category, state > 0 ? 1 : 0, modelCode, std::vector<double>(params.begin(), params.begin() + P)));
    return true;
}

bool VXModelPresetControl::parseSlot(int from, int to)
{
    const Operation op(*this);
    if (!validSlot(from) || !validSlot(to))
        return false;
    auto& p = *_curretPreset;
    const int K = slotCount();
    const int S = sceneCount();
    if (!has(p.scene.effectSlotState, K * S - 1) || !has(p.scene.effectSlotAlgroParam, K * S * P - 1))
        return false;
    const int c = p.slot.mod[from];
    const int m = p.slot.alg[from];
    for (int i = 0; i < S; ++i) {
        const int st = p.scene.effectSlotState[getSceneFollow(i, 2, from) ? from : from + i * K];
        p.slot.mod[to] = c;
        p.slot.alg[to] = m;
        p.scene.effectSlotState[getSceneFollow(i, 2, to) ? to : to + i * K] = st;
        for (int j = 0; j < P; ++j)
            p.scene.effectSlotAlgroParam[to * P + i * K * P + j] = p.scene.effectSlotAlgroParam[from * P + i * K * P + j];
    }
    qDebug().noquote() << "EffectChain Refresh";
    markSlot(to);
    copySlotFollow(from, to);
    return true;
}

bool VXModelPresetControl::deleteSlotData(int scene, int position)
{
    const Operation op(*this);
    const int n = getSlotID(position);
    if (!validSlot(n) || !validScene(scene))
        return false;
    const int K = slotCount();
    auto& p = *_curretPreset;
    if (!has(p.scene.effectSlotAlgroParam, scene * K * P + n * P + P - 1))
        return false;
    deleteSlotDataWithOutSenc(scene, position);
    // The emptied parameters follow after the gap (send holds back whatever comes meanwhile).
    send(Outgoing{Addr::VX_CMD_CODE_ADDR_SLOT_MODEL, Payload::slotModel(n, -1, -1, 0), Addr::kKindWrite,
                  Payload::sceneSlotParameters(scene, n, std::vector<double>(P, -1.0))});
    for (int q = 0; q < p.qKnob.obj.size(); ++q)
        if (p.qKnob.obj[q] == position) {
            p.qKnob.obj[q] = -1;
            markAssignments(Assignment::quickKnob);
        }
    return true;
}

bool VXModelPresetControl::deleteSlotDataWithOutSenc(int scene, int position)
{
    const Operation op(*this);
    const int n = getSlotID(position);
    if (!validSlot(n) || !validScene(scene))
        return false;
    qDebug().noquote() << "toSlotID: translate: " << n << " --- before: " << position;
    const int K = slotCount();
    auto& p = *_curretPreset;
    if (!has(p.scene.effectSlotAlgroParam, scene * K * P + n * P + P - 1))
        return false;
    p.slot.mod[n] = -1;
    p.slot.alg[n] = -1;
    markSlot(n);
    const int a = getActualShowSceneIndexWithIndex(scene, 2, n);
    if (has(p.scene.effectSlotState, n + a * K))
        p.scene.effectSlotState[n + a * K] = 0;
    for (int j = 0; j < P; ++j)
        p.scene.effectSlotAlgroParam[scene * K * P + n * P + j] = -1.0;
    resetSlotFollow(n);
    return true;
}

void VXModelPresetControl::resetSlotFollow(int slot)
{
    const Operation op(*this);
    if (!validSlot(slot))
        return;
    markSlot(slot);
    auto& f = _curretPreset->scene.follow;
    if (has(f.sta, slot))
        f.sta[slot] = kFollowAll;
    for (int p = 0; p < P; ++p)
        if (has(f.para, slot * P + p))
            f.para[slot * P + p] = kFollowAll;
}

void VXModelPresetControl::copySlotFollow(int from, int to)
{
    const Operation op(*this);
    if (!validSlot(from) || !validSlot(to))
        return;
    markSlot(to);
    auto& f = _curretPreset->scene.follow;
    if (has(f.sta, from) && has(f.sta, to))
        f.sta[to] = f.sta[from];
    for (int p = 0; p < P; ++p)
        if (has(f.para, from * P + p) && has(f.para, to * P + p))
            f.para[to * P + p] = f.para[from * P + p];
}

// ---------------------------------------------------------------------------------------------
// Scene volume, tempo, selection and names

void VXModelPresetControl::setVol(double volume)
{
    // The scene volume travels as 16 bits: a value that does not fit is refused, not wrapped.
    const double scaled = std::trunc(volume * 100);
    setVolWithInt(scaled >= INT16_MIN && scaled <= INT16_MAX ? int(scaled) : INT32_MIN);
}

void VXModelPresetControl::setVolWithInt(int volume)
{
    const Operation op(*this);
    const int s = _curretScene;
    if (s < 0 || s > 4) {
        qDebug().noquote() << "scene index error";
        return;
    }
    if (!validScene(s) || !has(_curretPreset->scene.patchVol, s) || volume < INT16_MIN || volume > INT16_MAX)
        return;
    const int v = volume;
    if (!isQX510AndAfterTime1OrNotQx510() || s == 0)
        changeSceneToNotEmpty(s, 0, s);
    else
        changeSceneToNotEmpty(s, 0, s, v == _curretPreset->scene.patchVol[0]);
    _curretPreset->scene.patchVol[s] = v;
    markScene(s);
    write(Addr::VX_CMD_CODE_ADDR_SCENE_VOLUME, Payload::sceneValue(s, v));
}

void VXModelPresetControl::setBpmWithInt(int tempo)
{
    const Operation op(*this);
    if (!isRealBpm(tempo))
        return;
    if (globalTempoSwitch() == 1) {
        if (const auto& set = collaborators().tempo.setBpmGlobal)
            set(tempo);
        write(Addr::VX_CMD_CODE_ADDR_GLOBAL_TEMPO, Payload::globalInt32(tempo));
        return;
    }
    const int s = _curretScene;
    if (!validScene(s) || !has(_curretPreset->scene.patchTempo, s))
        return;
    if (!isQX510AndAfterTime1OrNotQx510())
        changeSceneToNotEmpty(s, 1, s);
    else
        changeSceneToNotEmpty(s, 1, s, tempo == _curretPreset->scene.patchTempo[0]);
    _curretPreset->scene.patchTempo[s] = tempo;
    markScene(s);
    write(Addr::VX_CMD_CODE_ADDR_SCENE_TEMPO, Payload::sceneValue(s, tempo));
}

void VXModelPresetControl::changeScene(int scene)
{
    const Operation op(*this);
    if (!validScene(scene))
        return;
    checkAndResetFollow(scene);
    setCurretScene(scene);
    write(Addr::VX_CMD_CODE_ADDR_CURRENT_SCENE, Payload::currentScene(scene));
}

void VXModelPresetControl::checkAndResetFollow(int scene)
{
    const Operation op(*this);
    if (_curretScene != 0 || scene == 0 || !_curretPreset)
        return;
    auto& p = *_curretPreset;
    const int K = slotCount();
    const int S = sceneCount();
    for (int i = 0; i < K && i < p.slot.alg.size(); ++i) {
        const int index = i * P + 3;
        if (p.slot.alg[i] != kModelTwoStateA || !has(p.scene.effectSlotAlgroParam, index)
            || p.scene.effectSlotAlgroParam[index] != 1.0)
            continue;
        p.scene.effectSlotAlgroParam[index] = 0.0;
        markParameter(0, i, 3);
        for (int j = 1; j < S; ++j) {
            const bool owns = has(p.scene.empty, j) && p.scene.empty[j] == 1;
            const bool follows = has(p.scene.follow.para, index) && (p.scene.follow.para[index] & sceneBit(j));
            if (!owns || follows) {
                setSceneFollow(j, 3, index);
                markParameter(j, i, 3);
            }
        }
    }
}

void VXModelPresetControl::setSceneName(int scene, const QString& name, bool send)
{
    const Operation op(*this);
    if (!validScene(scene) || !has(_curretPreset->scene.sceneName, scene))
        return;
    _curretPreset->scene.sceneName[scene] = name;
    markScene(scene);
    if (send)
        write(Addr::VX_CMD_CODE_ADDR_SCENE_NAME, Payload::sceneName(scene, name));
}

bool VXModelPresetControl::loadAlgTime(const VXByteList& bytes, int category)
{
    // One table per category, back to back: [count int16][count int16 values]. The catalogue
    // takes them all at once, so it announces one change.
    VXByteSpan rest(bytes);
    bool ok = true;
    QHash<QString, QList<int>> tables;
    for (int c = category; rest.size() >= 2; ++c) {
        const int n = int(CoverCharListToInt(rest, 2));
        if (n < 0 || rest.size() < size_t(2 + 2 * n)) {
            ok = false;
            break;
        }
        QList<int> table;
        table.reserve(n);
        for (int k = 0; k < n; ++k)
            table.append(int(CoverCharListToInt(rest.subspan(2 + 2 * k, 2), 2)));
        if (auto* cat = catalogue())
            if (const auto name = cat->categoryName(c))
                tables.insert(*name, table);
        rest = rest.subspan(2 + 2 * n);
    }
    if (auto* cat = catalogue(); cat && !tables.isEmpty())
        cat->setAlgTimes(tables);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Patch list

void VXModelPresetControl::startLoadPresetList() { request(Addr::VX_CMD_CODE_ADDR_PRESET_LIST); }

void VXModelPresetControl::changeCurretIndex(int index)
{
    const Operation op(*this);
    if (!_curretPreset)
        return;
    if (index < 0)
        index = kPresetCount - 1;
    else if (index > kPresetCount - 1)
        index = 0;
    write(Addr::VX_CMD_CODE_ADDR_CURRENT_PRESET_INDEX, Payload::presetIndex(index));
    resetScene();
    // The processor needs a moment to switch before it can answer with the new patch.
    const bool send = sendingEnabled();
    QTimer::singleShot(_patchRequestDelayMs, &_timerOwner, [this, index, send, generation = _timerGeneration] {
        if (generation != _timerGeneration)
            return;
        if (send) {
            requestCurretPreset(index);
        } else {
            SendingOff off(*this);
            requestCurretPreset(index);
        }
    });
}

void VXModelPresetControl::requestPresetExportWithIndex(int index)
{
    request(Addr::VX_CMD_CODE_ADDR_PRESET_TRANSFER, Payload::presetIndex(index));
}

bool VXModelPresetControl::presetRename(int index, const QString& name)
{
    const Operation op(*this);
    if (!_curretPreset || index < 0 || index >= kPresetCount)
        return false;
    if (index == _curretIndex) {
        _curretPreset->presetInfo.name = name;
        _changes.info = true;
        renameListRow(index, name);
    }
    write(Addr::VX_CMD_CODE_ADDR_PRESET_NAME, Payload::presetName(index, name));
    GlobalEventBus::sharedInstance().event().fire(VXMessageNoticeEvent(Addr::VX_CMD_CODE_ADDR_PRESET_NAME));
    return true;
}

void VXModelPresetControl::savePreset(int index, const QString& name)
{
    const Operation op(*this);
    if (!_curretPreset || index < 0 || index >= kPresetCount)
        return;
    write(Addr::VX_CMD_CODE_ADDR_PRESET_SAVE, Payload::presetName(index, name));
    if (index == _curretIndex) {
        _curretPreset->presetInfo.name = name;
        _changes.info = true;
    }
    // The saved patch is stored under that name: its list row shows it at once.
    renameListRow(index, name);
}

void VXModelPresetControl::renameListRow(int index, const QString& name)
{
    const VXPresetListModel* old = _presetList->row(index);
    if (!old)
        return;
    VXPresetListModel row = *old;
    row.name = name;
    _presetList->setRow(index, row);
}

void VXModelPresetControl::copyPreset(int destination, int source)
{
    const Operation op(*this);
    const VXPresetListModel* to = _presetList->row(destination);
    const VXPresetListModel* from = _presetList->row(source);
    if (!to || !from)
        return;
    VXPresetListModel row = *from;
    row.presetId = to->presetId;
    _presetList->setRow(destination, row);
    write(Addr::VX_CMD_CODE_ADDR_PRESET_COPY, Payload::presetCopy(destination, source));
}

void VXModelPresetControl::movePreset(int newIndex, int oldIndex)
{
    const Operation op(*this);
    if (!_presetList->row(newIndex) || !_presetList->row(oldIndex))
        return;
    presetMoveReport(newIndex, oldIndex);
    write(Addr::VX_CMD_CODE_ADDR_PRESET_MOVE, Payload::presetMove(newIndex, oldIndex));
}

void VXModelPresetControl::deletePreset(int index)
{
    if (index < 0 || index >= kPresetCount)
        return;
    write(Addr::VX_CMD_CODE_ADDR_PRESET_DELETE, Payload::presetIndex(index));
}

void VXModelPresetControl::patchBindStyle(const QString& style, int index)
{
    const Operation op(*this);
    const VXPresetListModel* old = _presetList->row(index);
    if (!old)
        return;
    VXPresetListModel row = *old;
    row.style = style;
    _presetList->setRow(index, row);
    write(Addr::VX_COMD_CODE_ADDR_PRESET_INFO_TYPE, Payload::presetStyle(index, style));
}

bool VXModelPresetControl::readPresetList(const VXByteList& bytes)
{
    constexpr size_t kNumbers = 600, kNames = 5100, kAuthors = 6000, kInfos = 15000, kStyles = 3000;
    const size_t len = bytes.size();
    size_t end = kNumbers + kNames; // 5700
    if (len < end)
        return false;
    // A part is read when the answer holds all of it: an answer of exactly 11700 bytes is
    // numbers, names and authors, not names and styles with the authors' bytes as styles.
    const bool authors = len >= end + kAuthors;
    if (authors)
        end += kAuthors; // 11700
    const bool infos = authors && len >= end + kInfos;
    if (infos)
        end += kInfos; // 26700
    const bool styles = len > end;
    if (styles && len - end < kStyles)
        return false;
    const size_t stylesAt = end;

    const VXByteSpan all(bytes);
    QList<VXPresetListModel> rows;
    rows.reserve(kPresetCount);
    for (int i = 0; i < kPresetCount; ++i) {
        VXPresetListModel row;
        row.presetId = int(CoverCharListToInt(all.subspan(2 * i, 2), 2));
        row.name = getDataString(all.subspan(kNumbers + 17 * i, 17));
        if (authors)
            row.author = getDataString(all.subspan(5700 + 20 * i, 20));
        if (infos)
            row.info = getDataString(all.subspan(11700 + 50 * i, 50));
        if (styles)
            row.style = getDataString(all.subspan(stylesAt + 10 * i, 10));
        rows.append(std::move(row));
    }
    _presetList->setRows(std::move(rows));
    return true;
}

int VXModelPresetControl::currentPresetId() const
{
    const VXPresetListModel* current = _presetList->row(_curretIndex);
    return current ? current->presetId : -1;
}

void VXModelPresetControl::followPresetId(int presetId)
{
    if (const int at = _presetList->positionOfPresetId(presetId); presetId != -1 && at >= 0)
        setCurretIndex(at);
}

void VXModelPresetControl::presetSwapReport(int a, int b)
{
    const Operation op(*this);
    if (!_presetList->row(a) || !_presetList->row(b))
        return;
    const int r = currentPresetId();
    _presetList->swapRows(a, b);
    followPresetId(r);
}

void VXModelPresetControl::presetCopyReport(int destination, int source)
{
    const Operation op(*this);
    const VXPresetListModel* to = _presetList->row(destination);
    const VXPresetListModel* from = _presetList->row(source);
    if (!to || !from)
        return;
    VXPresetListModel row;
    row.setpresetModel(*from);
    row.presetId = to->presetId;
    row.style = QString();
    _presetList->setRow(destination, row);
}

void VXModelPresetControl::presetMoveReport(int newIndex, int oldIndex)
{
    const Operation op(*this);
    if (!_presetList->row(newIndex) || !_presetList->row(oldIndex))
        return;
    const int r = currentPresetId();
    _presetList->moveRow(oldIndex, newIndex);
    if (oldIndex == _curretIndex)
        setCurretIndex(newIndex);
    followPresetId(r);
}

// ---------------------------------------------------------------------------------------------
// User IRs and captures

void VXModelPresetControl::requestUserIrNameList() { request(Addr::VX_CMD_CODE_ADDR_IR_NAMES); }

void VXModelPresetControl::renameUserIr(int number, const QString& name)
{
    if (number < 0)
        return;
    write(Addr::VX_CMD_CODE_RENAME_IR, Payload::userIrRename(number, name));
}

void VXModelPresetControl::deleteUserIr(int number)
{
    if (number < 0)
        return;
    qDebug().noquote() << "Delete User IR:" << number;
    write(Addr::VX_CMD_CODE_ADDR_IR_DELETE, Payload::userIrDelete(number));
}

namespace {
int toneCatchSlotCount() { return currentFWIsRenameToneCatch() ? 30 : 10; }
bool validToneCatchSlot(int slot) { return slot >= 0 && slot < toneCatchSlotCount(); }
} // namespace

void VXModelPresetControl::getToneCatchList() { request(Addr::VX_CMD_CODE_ADDR_CAPTURE_LIST); }

void VXModelPresetControl::deleteToneCatch(int slot)
{
    if (validToneCatchSlot(slot))
        write(Addr::VX_CMD_CODE_ADDR_CAPTURE_DELETE, Payload::captureId(slot));
}

void VXModelPresetControl::renameToneCatch(int slot, const QString& name)
{
    if (validToneCatchSlot(slot))
        write(Addr::VX_CMD_CODE_ADDR_CAPTURE_RENAME, Payload::captureRename(slot, name));
}

void VXModelPresetControl::exportToneCatch(int slot)
{
    if (validToneCatchSlot(slot))
        request(Addr::VX_CMD_CODE_ADDR_CAPTURE_TRANSFER, Payload::captureId(slot));
}

bool VXModelPresetControl::toneCatchFileIntact(const VXByteList& file)
{
    if (file.size() < 10)
        return false;
    const int stored = file[8] | file[9] << 8;
    const int crc = CRCCalculator::tcCrc(file);
    return crc != -1 && stored == crc;
}

VXByteList VXModelPresetControl::makeToneCatchRecord(int slot, const VXByteList& file, const QString& name)
{
    VXByteList body = coverIntToList4(slot);
    const VXByteList nameBytes = stringToCharList(name);
    body.insert(body.end(), nameBytes.begin(), nameBytes.end());
    const VXByteList one = coverIntToList4(1);
    body.insert(body.end(), one.begin(), one.end());
    body.insert(body.end(), file.begin(), file.end());
    VXByteList record = coverIntToList2(calcCRC(body));
    record.push_back(0);
    record.push_back(0);
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

bool VXModelPresetControl::importToneCatch(int slot, const VXByteList& file, const QString& name)
{
    if (!validToneCatchSlot(slot) || !toneCatchFileIntact(file))
        return false;
    // A record that never left is no import.
    return write(Addr::VX_CMD_CODE_ADDR_CAPTURE_TRANSFER,
                 Payload::captureImport(makeToneCatchRecord(slot, file, name)));
}

void VXModelPresetControl::readToneCatchList(const VXByteList& bytes)
{
    auto* cat = catalogue();
    if (!cat)
        return;
    const bool thirty = currentFWIsRenameToneCatch();
    const int count = thirty ? 30 : 10;
    const VXByteSpan all(bytes);
    QList<VXToneCatch> list;
    for (int i = 0; i < count; ++i) {
        const size_t at = size_t(i) * 17;
        QString name = at < all.size() ? getDataString(all.subspan(at, std::min<size_t>(17, all.size() - at))) : QString();
        if (name.isEmpty())
            name = QStringLiteral("%1 %2").arg(thirty ? QStringLiteral("Dodod Evuda") : QStringLiteral("Vedo Dadez")).arg(i + 1);
        list.append(VXToneCatch(name));
    }
    const size_t statesAt = size_t(17) * count;
    for (int j = 0; j < count && statesAt + j < all.size(); ++j)
        list[j].state = all[statesAt + j];
    cat->setToneCatchList(list);
}

// ---------------------------------------------------------------------------------------------
// Expression pedals, ctrl switches, quick-access knobs and footswitches

namespace {
// Entry control + exp * 4 of the EXP lists, or -1 when it is outside them.
int expEntry(const std::shared_ptr<VXModelPreset>& preset, int exp, int control)
{
    if (!preset || exp < 0 || exp >= preset->presetInfo.expCount || control < 0
        || control >= VXModelPresetControl::kControlsPerExp)
        return -1;
    const int i = control + exp * VXModelPresetControl::kControlsPerExp;
    const auto& e = preset->exp;
    if (!has(e.expTargetAlgorObjectList, i) || !has(e.expTargetAlgorEffectNum, i) || !has(e.expTargetAlgorMin, i)
        || !has(e.expTargetAlgorMax, i) || !has(e.expTargetAlgorCurve, i))
        return -1;
    return i;
}
} // namespace

void VXModelPresetControl::setExpRange(int exp, int control, double min, double max, double curve, bool send)
{
    const Operation op(*this);
    const int i = expEntry(_curretPreset, exp, control);
    if (i < 0)
        return;
    auto& e = _curretPreset->exp;
    e.expTargetAlgorMin[i] = min;
    e.expTargetAlgorMax[i] = max;
    e.expTargetAlgorCurve[i] = curve;
    markAssignments(Assignment::exp);
    if (send)
        write(Addr::VX_CMD_CODE_ADDR_EXP_RANGE, Payload::expRange(exp, control, min, max, curve));
}

double VXModelPresetControl::getExpRangeValue(int exp, int control, int kind) const
{
    const int i = expEntry(_curretPreset, exp, control);
    if (i < 0)
        return 0;
    const auto& e = _curretPreset->exp;
    switch (kind) {
    case 0:
        return e.expTargetAlgorMin[i];
    case 1:
        return e.expTargetAlgorMax[i];
    case 2:
        return e.expTargetAlgorCurve[i];
    default:
        return 0;
    }
}

void VXModelPresetControl::setExpTarget(int exp, int control, int target)
{
    const Operation op(*this);
    const int i = expEntry(_curretPreset, exp, control);
    if (i < 0)
        return;
    auto& e = _curretPreset->exp;
    markAssignments(Assignment::exp);
    if (target < 0) {
        e.expTargetAlgorObjectList[i] = -1;
        write(Addr::VX_CMD_CODE_ADDR_EXP_TARGET, Payload::expTarget(exp, control, -1, -1, -1, -1));
        return;
    }
    e.expTargetAlgorObjectList[i] = target;
    int mode = -1;
    int64_t effect = -1;
    int param = -1;
    double low = target == kFsCodeTapTempo ? 40 : 0;
    double high = target == kFsCodeTapTempo ? 300 : 100;
    if (target <= kFsCodeLastSlot) {
        const int slot = getSlotID(target);
        mode = getCategoryIDWithSlotID(slot);
        effect = getAlgIDWithSlotID(slot);
        e.expTargetAlgorEffectNum[i] = 0;
        param = 0;
        if (auto* cat = catalogue())
            if (const auto knobs = cat->modelKnobs(mode, effect); knobs && !knobs->isEmpty()) {
                low = knobs->first().displayMin;
                high = knobs->first().displayMax;
            }
    }
    setExpRange(exp, control, low, high, e.expTargetAlgorCurve[i], false);
    write(Addr::VX_CMD_CODE_ADDR_EXP_TARGET, Payload::expTarget(exp, control, target, mode, effect, param));
}

void VXModelPresetControl::setExpCtrlParam(int exp, int control, int target, int parameter)
{
    const Operation op(*this);
    const int i = expEntry(_curretPreset, exp, control);
    if (i < 0)
        return;
    auto& e = _curretPreset->exp;
    e.expTargetAlgorEffectNum[i] = parameter;
    markAssignments(Assignment::exp);
    if (target < 0 || target > kFsCodeLastSlot)
        return;
    const int slot = getSlotID(target);
    const int mode = getCategoryIDWithSlotID(slot);
    const int64_t effect = getAlgIDWithSlotID(slot);
    double low = target == kFsCodeTapTempo ? 40 : 0;
    double high = target == kFsCodeTapTempo ? 300 : 100;
    if (auto* cat = catalogue())
        if (const auto knobs = cat->modelKnobs(mode, effect); knobs && has(*knobs, parameter)) {
            low = (*knobs)[parameter].displayMin;
            high = (*knobs)[parameter].displayMax;
        }
    setExpRange(exp, control, low, high, e.expTargetAlgorCurve[i], false);
    write(Addr::VX_CMD_CODE_ADDR_EXP_TARGET, Payload::expTarget(exp, control, target, mode, effect, parameter));
}

void VXModelPresetControl::setExpControlAllParam(int exp, int control, int target, int parameter)
{
    const Operation op(*this);
    const int i = expEntry(_curretPreset, exp, control);
    if (i < 0)
        return;
    _curretPreset->exp.expTargetAlgorObjectList[i] = target;
    _curretPreset->exp.expTargetAlgorEffectNum[i] = parameter;
    markAssignments(Assignment::exp);
}

void VXModelPresetControl::setCtrlSetting(int ctrl, int slot, int value)
{
    const Operation op(*this);
    if (!_curretPreset || ctrl < 0 || ctrl >= _curretPreset->presetInfo.ctrlCount || slot < 0 || slot >= slotCount())
        return;
    const int K = slotCount();
    auto& row = _curretPreset->ctrl.ctrlTargetSlot;
    if (!has(row, ctrl * K + K - 1))
        return;
    row[slot + ctrl * K] = value;
    markAssignments(Assignment::ctrl);
    write(Addr::VX_CMD_CODE_ADDR_CTRL_SWITCH_ROW, Payload::ctrlSwitchRow(ctrl, toInt64(row.mid(ctrl * K, K))));
}

void VXModelPresetControl::setCtrlsSetting(int ctrl, const VXByteList& bytes)
{
    const Operation op(*this);
    if (!_curretPreset || ctrl < 0 || ctrl >= _curretPreset->presetInfo.ctrlCount)
        return;
    const int K = slotCount();
    auto& row = _curretPreset->ctrl.ctrlTargetSlot;
    if (int(bytes.size()) < K || !has(row, ctrl * K + K - 1))
        return;
    for (int i = 0; i < K; ++i)
        row[ctrl * K + i] = bytes[i];
    markAssignments(Assignment::ctrl);
}

bool VXModelPresetControl::getCtrlSwitch(int ctrl, int slot) const
{
    if (!_curretPreset || ctrl < 0 || slot < 0 || slot >= slotCount())
        return false;
    const auto& row = _curretPreset->ctrl.ctrlTargetSlot;
    const int i = slot + ctrl * slotCount();
    return has(row, i) && row[i] == 1;
}

void VXModelPresetControl::setQKnobTarget(int knob, int target)
{
    const Operation op(*this);
    if (!_curretPreset || knob < 0 || knob >= kQuickKnobCount || !has(_curretPreset->qKnob.obj, knob)
        || !has(_curretPreset->qKnob.param, knob))
        return;
    auto& q = _curretPreset->qKnob;
    q.obj[knob] = target;
    qDebug().noquote() << "qknobIndex: " << knob << ",target: " << target;
    int mode = -1;
    int64_t effect = -1;
    int param = -1;
    if (target >= 0 && target < slotCount()) {
        // The processor reads the target position as a slot number in these two fields; both
        // quick-knob writes fill them the same way.
        mode = getCategoryIDWithSlotID(target);
        effect = getAlgIDWithSlotID(target);
        param = 0;
    }
    q.param[knob] = param;
    markAssignments(Assignment::quickKnob);
    write(Addr::VX_CMD_CODE_ADDR_QUICK_KNOB, Payload::quickKnobTarget(knob, target, mode, effect, param));
}

void VXModelPresetControl::setQKnobParam(int knob, int parameter)
{
    const Operation op(*this);
    if (!_curretPreset || knob < 0 || knob >= kQuickKnobCount || !has(_curretPreset->qKnob.obj, knob)
        || !has(_curretPreset->qKnob.param, knob))
        return;
    auto& q = _curretPreset->qKnob;
    q.param[knob] = parameter;
    markAssignments(Assignment::quickKnob);
    const int target = q.obj[knob];
    int mode = -1;
    int64_t effect = -1;
    if (target >= 0 && target < slotCount()) {
        mode = getCategoryIDWithSlotID(target);
        effect = getAlgIDWithSlotID(target);
    }
    write(Addr::VX_CMD_CODE_ADDR_QUICK_KNOB, Payload::quickKnobParam(knob, target, mode, effect, parameter));
}

void VXModelPresetControl::resetQknobTarget(int target)
{
    const Operation op(*this);
    if (!_curretPreset)
        return;
    for (int& obj : _curretPreset->qKnob.obj)
        if (obj == target) {
            obj = -1;
            markAssignments(Assignment::quickKnob);
        }
}

bool VXModelPresetControl::setFSSettings(int footswitch, const QString& functionName)
{
    const Operation op(*this);
    if (!_curretPreset || footswitch < 0 || footswitch >= _curretPreset->presetInfo.fsCount
        || !has(_curretPreset->fs.click, footswitch))
        return false;
    // -2 is the lookup's "no such function", not a code the processor knows: refuse the edit.
    const int code = getFsValueWithName(functionName);
    if (code == -2)
        return false;
    _curretPreset->fs.click[footswitch] = code;
    markAssignments(Assignment::footswitch);
    write(Addr::VX_CMD_CODE_ADDR_FS_CLICK_FUNCTIONS, Payload::footswitchClickFunctions(toInt64(_curretPreset->fs.click)));
    return true;
}

void VXModelPresetControl::requestFSSettings() { request(Addr::VX_CMD_CODE_ADDR_FS_BLOCK); }

void VXModelPresetControl::setFSMidiParam(int k, int field, int value)
{
    const Operation op(*this);
    if (!_curretPreset)
        return;
    const QList<VXModelPresetMidi> before = _curretPreset->fsMidi;
    _curretPreset->setFSMidiParam(k, field, value);
    if (_curretPreset->fsMidi != before)
        markAssignments(Assignment::midi);
}

void VXModelPresetControl::setPatchMidiParam(int k, int field, int value)
{
    const Operation op(*this);
    if (!_curretPreset)
        return;
    const QList<VXModelPresetMidi> before = _curretPreset->patchMidi;
    _curretPreset->setPatchMidiParam(k, field, value);
    if (_curretPreset->patchMidi != before)
        markAssignments(Assignment::midi);
}

// ---------------------------------------------------------------------------------------------
// Routing: the record's own setters store and write (through the controller's way out); the
// controller announces what they changed.

void VXModelPresetControl::editRouting(const std::function<void(VXModelPreset&)>& edit)
{
    const Operation op(*this);
    if (!_curretPreset)
        return;
    const VXModelPresetTemplate before = _curretPreset->temp;
    edit(*_curretPreset);
    if (_curretPreset->temp != before)
        _changes.routing = true;
}

void VXModelPresetControl::setInputSource(int chain, int source)
{
    editRouting([&](VXModelPreset& p) { p.temp.setInputSource(chain, source, true); });
}

void VXModelPresetControl::setOutputSource(int chain, int source)
{
    editRouting([&](VXModelPreset& p) { p.temp.setOutputSource(chain, source, true); });
}

void VXModelPresetControl::setInputSourceParam(int chain, int n, double value)
{
    editRouting([&](VXModelPreset& p) { p.setInputSourceParam(chain, n, value, true); });
}

void VXModelPresetControl::setOutputSourceParam(int chain, int n, double value)
{
    editRouting([&](VXModelPreset& p) { p.setOutputSourceParam(chain, n, value, true); });
}

void VXModelPresetControl::setSplitNodeParam(int n, double value)
{
    editRouting([&](VXModelPreset& p) { p.temp.setSplitNodeParam(n, value, true); });
}

void VXModelPresetControl::setMixNodeParam(int n, double value)
{
    editRouting([&](VXModelPreset& p) { p.temp.setMixNodeParam(n, value, true); });
}

void VXModelPresetControl::setSplitNodeAddr(int position)
{
    editRouting([&](VXModelPreset& p) { p.temp.setSplitNodeAddr(position, true); });
}

void VXModelPresetControl::setMixNodeAddr(int position)
{
    editRouting([&](VXModelPreset& p) { p.temp.setMixNodeAddr(position, true); });
}

void VXModelPresetControl::setSplitMode(int mode)
{
    editRouting([&](VXModelPreset& p) { p.temp.setSplitMode(mode); });
}

void VXModelPresetControl::setSplitMode(int mode, const QList<double>& params)
{
    editRouting([&](VXModelPreset& p) {
        p.temp.splitNodeModeParam = params;
        p.temp.setSplitMode(mode);
    });
}
