/*
 * Holds the patch being edited, answers questions about it, and turns edits and reports into
 * changes of the record, messages for the processor and signals for the app. An edit opens an
 * Operation, and nested edits only collect marks in _changes; when the outermost Operation closes,
 * announce() turns the marks into signals, so handlers see a finished change. Per-scene values sit
 * in flat lists, and the follow masks decide whether a scene shows its own entry or scene 0's.
 * Outgoing writes and requests pass the sendingEnabled() gate, so the same methods can also store
 * without sending.
 */
#include "model/VXModelPreset/VXModelPresetControl.h"

#include "model/VXBaseDefine.h"
#include "model/VXCmdCodeAddr.h"
#include "model/VXCompatible.h"
#include "model/VXConnectedDevice.h"
#include "res/VXKnobValueFormat.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"
#include "usb_tools/VXOutbox.h"
#include "usb_tools/VXReplyRouter.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

using Addr = VXCmdCodeAddr;
namespace Payload = VXCmdPayload;

namespace {

// Stride of the flat parameter list: a parameter is at scene * slotCount * P + slot * P +
// parameter. With 12 slots, parameter 4 of slot 3 in scene 2 is at (24 + 3) * P + 4. The follow
// masks for parameters use the same index without the scene part, because there the scene is a
// bit.
constexpr int P = VXModelPresetControl::kParamsPerSlot;
// Bits 0 to 7 set, so with the default five scenes (bits 0 to 4) each scene shows scene 0's value.
constexpr int kFollowAll = 255;

// The counts in presetInfo and the lengths of the lists are separate fields of the record and need
// not agree, so an index made from the counts is checked against the real list before it is used.
template <typename L>
bool has(const L& list, int i)
{
    return i >= 0 && i < list.size();
}

std::vector<int64_t> toInt64(const QList<int>& list)
{
    return std::vector<int64_t>(list.begin(), list.end());
}

// Equal values, NaN equal to NaN: a report of what is held changes nothing.
bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// A scene bit of the follow masks; scenes beyond the mask width never follow.
int sceneBit(int scene) { return scene >= 0 && scene < 31 ? 1 << scene : 0; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Life and collaborators

VXModelPresetControl::VXModelPresetControl(VXOutbox& outbox, VXReplyRouter& router, VXControlCatalogue& catalogue,
                                           const VXConnectedDevice& device, VXControlGlobalTempo tempo, EventBus& bus,
                                           QObject* parent)
    : QObject(parent), _outbox(outbox), _catalogue(catalogue), _device(device), _tempo(std::move(tempo)), _bus(bus)
{
    // The patch record's own writes take this service's way out: held while sending is off, and
    // in order with everything else in the outbox.
    _recordLinks.connected = [] { return true; };
    _recordLinks.writer = [this](uint32_t address, const VXPayloadMap& payload) { return write(address, payload); };
    // Asks the outbox directly instead of through request(), because the record's links expect a
    // yes or no and request() returns nothing. The gate therefore has to be repeated here.
    _recordLinks.requester = [this](uint32_t address) {
        if (!sendingEnabled())
            return false;
        return _outbox.request(address, VXPayloadMap());
    };

    // One handler serves the single addresses and the ranges below, since onMessage receives the
    // address together with the data. An address left out here does not reach this service through
    // this handler.
    const auto handler = [this](uint32_t address, const VXByteList& data) { onMessage(address, data); };
    router.own(Addr::VX_CMD_CODE_ADDR_CURRENT_PRESET_INDEX, this, handler);
    router.own(Addr::VX_CMD_CODE_ADDR_PRESET_DATA, this, handler);
    router.own(Addr::VX_COMD_CODE_ADDR_PRESET_INFO_TYPE, this, handler);
    router.ownRange(Addr::VX_CMD_CODE_ADDR_QUICK_KNOB, Addr::VX_CMD_CODE_ADDR_CTRL_SWITCH_ROW, this, handler);
    router.ownRange(Addr::VX_CMD_CODE_ADDR_SCENE_VOLUME, Addr::VX_CMD_CODE_ADDR_PATCH_MIDI_ENTRY, this, handler);
    router.ownRange(Addr::VX_CMD_CODE_ADDR_TEMPLATE_ROUTING, Addr::VX_CMD_CODE_ADDR_TEMPLATE_NAMES, this, handler);
    router.ownRange(Addr::VX_CMD_CODE_ADDR_CURRENT_SCENE, Addr::VX_CMD_CODE_ADDR_PRESET_CHANGED, this, handler);
    router.own(Addr::VX_CMD_CODE_ADDR_ALG_TIMES, this, handler);
    connect(&router, &VXReplyRouter::deviceGone, this, &VXModelPresetControl::resetCurrentPatch);
}

VXModelPresetControl::~VXModelPresetControl() = default;

// A counter instead of a flag, so that scopes can nest: leaving an inner one does not switch
// sending back on while an outer one is still open.
VXModelPresetControl::SendingOff::SendingOff(VXModelPresetControl& control) : _control(control)
{
    ++_control._sendingOff;
}

VXModelPresetControl::SendingOff::~SendingOff() { --_control._sendingOff; }

VXModelPresetControl::Operation::Operation(VXModelPresetControl& control) : _control(control)
{
    ++_control._operationDepth;
}

// The depth is back at zero before announce() runs, so an edit made by a signal handler counts as
// an outermost operation again. An edit built from several others, such as setSelectModel, marks
// its slot many times on the way and still emits slotChanged for it once.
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

// Parameter marks are kept apart from slot marks so that turning a knob does not redraw the chain.
// Only the parameters that parameterShowsInChain picks out ask for a chain refresh as well.
void VXModelPresetControl::markParameter(int scene, int slot, int id)
{
    _changes.parameters.insert({scene, slot, id});
    if (parameterShowsInChain(slot, id))
        _changes.effectChain = true;
}

bool VXModelPresetControl::parameterShowsInChain(int slot, int parameter) const
{
    // Two models show their on/off state through a parameter; every other value is the knob
    // panel's alone, so a knob step leaves the chain as it is.
    if (!validSlot(slot))
        return false;
    const int code = _curretPreset->slot.alg[slot];
    return (code == kModelTwoStateA && parameter == 3) || (code == kModelTwoStateB && parameter == 4);
}

void VXModelPresetControl::markScene(int scene) { _changes.scenes.insert(scene); }

void VXModelPresetControl::markAssignments(Assignment kind) { _changes.assignments.insert(kind); }

// The marks are moved out before the first signal, so a handler that edits the patch starts from
// an empty set and nothing is emitted twice. The broad signals (patch, index, scene, selection)
// come before the fine ones, so a listener to a fine one has already heard which patch and scene
// it belongs to.
void VXModelPresetControl::announce()
{
    // Handlers may start operations of their own: they announce those themselves.
    const Changes c = std::exchange(_changes, Changes{});
    const std::optional<int> answered = std::exchange(_answeredPreset, std::nullopt);
    const std::optional<int> reportedScene = std::exchange(_reportedScene, std::nullopt);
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
        // slotChanged already covers the parameters of its slot. Choosing a new model marks the
        // slot and each default it stores, and without this test the listeners would get one more
        // signal per parameter.
        for (const auto& [scene, slot, id] : c.parameters)
            if (!c.slots.count(slot))
                Q_EMIT parameterChanged(scene, slot, id);
        for (int slot : c.definitions)
            Q_EMIT slotDefinitionChanged(slot);
        for (Assignment kind : c.assignments)
            Q_EMIT assignmentsChanged(kind);
        if (c.routing)
            Q_EMIT routingChanged();
        if (c.routingReplaced)
            Q_EMIT routingReplaced();
    }
    // Asked for at most once per operation and after the finer signals. A new patch needs it even
    // when nothing marked the chain, because the finer marks are skipped in that case.
    if (c.effectChain || c.preset)
        Q_EMIT effectChainRefresh();
    // The answer and scene reports go out even when nothing in the patch changed, since a caller
    // may be waiting for the answer itself. They come last, after the state they refer to has been
    // announced.
    if (answered)
        Q_EMIT presetAnswered(*answered);
    if (reportedScene)
        Q_EMIT sceneReported(*reportedScene);
}

// While sending is off the message is dropped, not kept for later, and the result is false. Edits
// store their value regardless of this result, so the record then holds something the processor
// was not told.
bool VXModelPresetControl::write(uint32_t address, const VXPayloadMap& payload)
{
    if (!sendingEnabled())
        return false;
    return _outbox.write(address, payload);
}

// An absent payload and an empty map are handed on as they are, because the outbox receives them
// as two different things. Some callers below pass VXPayloadMap() for that reason.
void VXModelPresetControl::request(uint32_t address, std::optional<VXPayloadMap> payload)
{
    if (!sendingEnabled())
        return;
    _outbox.request(address, std::move(payload));
}

// True also promises that a patch is loaded and that slot.mod and slot.alg can be indexed with
// this number. It says nothing about the state and parameter lists, so methods that touch those
// test their own indices in addition.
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

// The scene is recorded as the processor's scene even when the shown scene stays the same, which
// is why that line stands before the early return. A caller that moves only the screen has to put
// _deviceScene back, as changeScene does.
void VXModelPresetControl::setCurretScene(int scene)
{
    const Operation op(*this);
    _deviceScene = scene;
    if (scene == _curretScene)
        return;
    _curretScene = scene;
    _changes.currentScene = true;
}


// Compares the pointers, not the contents: handing in the record already held announces nothing,
// even if it was edited in place meanwhile.
void VXModelPresetControl::setCurretPreset(std::shared_ptr<VXModelPreset> preset)
{
    const Operation op(*this);
    if (preset == _curretPreset)
        return;
    _curretPreset = std::move(preset);
    _changes.preset = true;
}

void VXModelPresetControl::adopt(std::shared_ptr<VXModelPreset> preset, int index)
{
    const Operation op(*this);
    if (!preset)
        return;
    // Has to be decided before setCurretIndex below, which makes the two indices equal. With patch
    // 7 held and index 7 coming in this is a second reading, and the processor's scene is kept;
    // with index 8 it is another patch.
    const bool readAgain = _curretPreset != nullptr && index == _curretIndex;
    if (_curretPreset) {
        // The star and the template names move from the old record to the new one while the old
        // one is still held. Setting the new patch first would lose them.
        preset->star = _curretPreset->star;
        preset->temp.userTemplateNames.append(_curretPreset->temp.userTemplateNames);
    }
    setCurretIndex(index);
    // The processor is in the scene it last reported: scene 0 once another patch was chosen (here
    // or on the unit: both reset the reported scene), its old scene when the patch it holds is read
    // again (after a clear). Showing scene 0 until the scene answer is back would put a knob turned
    // meanwhile in scene 0 here and in the processor's own scene there.
    setCurretScene(readAgain ? _deviceScene : 0);
    setCurretPreset(std::move(preset));
}

void VXModelPresetControl::renameCurrentPreset(const QString& name)
{
    const Operation op(*this);
    if (!_curretPreset || _curretPreset->presetInfo.name == name)
        return;
    _curretPreset->presetInfo.name = name;
    _changes.info = true;
}

void VXModelPresetControl::setPresetStar(int star)
{
    const Operation op(*this);
    if (!_curretPreset || _curretPreset->star == star)
        return;
    _curretPreset->star = star;
    _changes.info = true;
}


// This getter and the ones after it, down to userTemplateNames, return copies, so a caller may
// keep the result while the patch is edited or replaced. Without a patch they return an empty or
// default value, which spares callers a null test.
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

// The index changes at once and not when the answer arrives, so the app shows the chosen number
// while the patch is still on its way. The wait list holds at most eight entries after a call
// here: a ninth request pushes out the oldest.
void VXModelPresetControl::requestCurretPreset(int index)
{
    const Operation op(*this);
    setCurretIndex(index);
    // Answers that never came (a lost message) are not waited for beyond a few later requests.
    if (_requestedPresets.size() >= 8)
        _requestedPresets.pop_front();
    _requestedPresets.push_back(index);
    _lastRequestedPreset = index;
    requestPresetWithIndex(index);
}

void VXModelPresetControl::requestPresetWithIndex(int index)
{
    request(Addr::VX_CMD_CODE_ADDR_PRESET_DATA, Payload::presetIndex(index));
}

// Through setCurretScene this also records scene 0 as the processor's scene. changeCurretIndex
// depends on it: its delayed request sets the index early, so adopt() later takes the answer for a
// second reading and shows _deviceScene.
void VXModelPresetControl::resetScene() { setCurretScene(0); }
void VXModelPresetControl::requestCurretIndex() { request(Addr::VX_CMD_CODE_ADDR_CURRENT_PRESET_INDEX); }
void VXModelPresetControl::requesetCurretScene() { request(Addr::VX_CMD_CODE_ADDR_CURRENT_SCENE, VXPayloadMap()); }
void VXModelPresetControl::requestFirwareVersion() { request(Addr::VX_CMD_CODE_ADDR_FIRMWARE_VERSION); }
void VXModelPresetControl::requestPersetStar() { request(Addr::VX_CMD_CODE_ADDR_PRESET_CHANGED); }
void VXModelPresetControl::requestAlgTimes() { request(Addr::VX_CMD_CODE_ADDR_ALG_TIMES); }

void VXModelPresetControl::getSlotTimeData(int slot)
{
    request(Addr::VX_CMD_CODE_ADDR_SLOT_COST, Payload::slotCost(slot));
}

// Drops what belongs to the departed device: the patch, the answers still awaited and the choice
// made here. Without this an answer from a newly connected device could be matched with a request
// to the old one.
void VXModelPresetControl::resetCurrentPatch()
{
    const Operation op(*this);
    setCurretIndex(0);
    setCurretPreset(nullptr);
    _requestedPresets.clear();
    _lastRequestedPreset = -1;
    _ownChoice = -1;
    _whichPatchAsked.clear();
    // Timers that are already running cannot be recalled one by one. The new number makes the
    // callbacks of changeCurretIndex that carry the old one return without asking for a patch.
    ++_timerGeneration;
}

// ---------------------------------------------------------------------------------------------
// Queries

int VXModelPresetControl::slotCount() const { return _curretPreset ? _curretPreset->presetInfo.slotCount : 0; }
int VXModelPresetControl::sceneCount() const { return _curretPreset ? _curretPreset->presetInfo.sceneCount : 0; }

// A position in the chain and a slot number are two different things, and seq maps the first to
// the second. With seq {2, 0, 1}, position 0 shows slot 2. Models, states, parameters and masks
// are stored by slot, so a reorder changes seq alone. A position outside the list gives -1, which
// validSlot then refuses.
int VXModelPresetControl::getSlotID(int position) const
{
    if (!_curretPreset || !has(_curretPreset->slot.seq, position))
        return -1;
    return _curretPreset->slot.seq[position];
}

// Gives the stored code as it is, including the -1 that deleting leaves in an emptied slot, so a
// caller cannot tell that slot from a number outside the list.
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

// Returns what the scene shows, not what is stored under it: when the scene follows scene 0 for
// this parameter, the index is built with scene 0. Code that needs the scene's own entry has to
// index the list itself, as setAlgParamValueWithScene does.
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
    // A state of 1 with the parameter at 1.0 is shown as 2, and a state of 2 with the parameter at
    // 0.0 as 1. A state of 0 stays 0 whatever the parameter holds.
    if (v == 1.0 && st == 1)
        return 2;
    if (v == 0.0 && st == 2)
        return 1;
    return st;
}

// True means that the scene shows scene 0's value. That is also the answer for a missing patch, an
// unknown type and an index without a mask, so in doubt scene 0 is shown. With a mask of 27 (bits
// 0, 1, 3 and 4) scene 2 shows its own value, provided the scene has values of its own.
bool VXModelPresetControl::getSceneFollow(int scene, int type, int index) const
{
    if (!_curretPreset)
        return true;
    const auto& sc = _curretPreset->scene;
    // An entry of 1 means that the scene has values of its own, and only then do the masks count.
    // With another number the scene shows scene 0 throughout, whatever its mask bits say.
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

// Turns the follow answer into the scene number to index with. For scene 0 both outcomes are 0, so
// callers need no special case for it.
int VXModelPresetControl::getActualShowSceneIndexWithIndex(int scene, int type, int index) const
{
    return getSceneFollow(scene, type, index) ? 0 : scene;
}

int VXModelPresetControl::getActualShowSceneIndex(int type, int index) const
{
    return getActualShowSceneIndexWithIndex(_curretScene, type, index);
}

// The volume is held in hundredths, as setVol stores it: 1.5 is kept as 150. Callers that show it
// have to divide.
int VXModelPresetControl::getVol() const
{
    if (!_curretPreset)
        return 0;
    const int s = getActualShowSceneIndex(0, _curretScene);
    const auto& vol = _curretPreset->scene.patchVol;
    return has(vol, s) ? vol[s] : 0;
}

// While the global tempo is switched on it hides the tempo of the patch, the same precedence that
// setBpmWithInt follows when storing. The callbacks in _tempo may be empty and are tested before
// use; 120 stands in for a missing global value and 40 for a missing patch or entry.
int VXModelPresetControl::getBpm() const
{
    if (_tempo.bpmSwitch && _tempo.bpmSwitch() == 1)
        return _tempo.bpmGlobal ? _tempo.bpmGlobal() : 120;
    if (!_curretPreset)
        return 40;
    const int s = getActualShowSceneIndex(1, _curretScene);
    const auto& tempo = _curretPreset->scene.patchTempo;
    return has(tempo, s) ? tempo[s] : 40;
}

namespace {
// Counts one for each matching entry of the category list, so a category named twice would count
// its slots twice. The loop stops at the shorter of the slot count and the list.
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
    // The type numbers are those of getSceneFollow: 0 volume, 1 tempo, 2 slot state, 3 parameter.
    // Only the last two use index, and one outside its list leaves the pointer null, so nothing is
    // changed.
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
    // Clearing a bit has no visible effect while the scene still counts as empty, so the scene is
    // given that status first. No values are copied here: whoever needs scene 0's values as a
    // starting point goes through changeSceneToNotEmpty.
    if (has(sc.empty, scene) && sc.empty[scene] != 1) {
        sc.empty[scene] = 1;
        markScene(scene);
    }
    *mask &= ~m;
}

// Scene 0 takes the direct way because changeSceneToNotEmpty returns at once for it. Passing the
// scene as index is harmless for volume and tempo, whose masks are single numbers.
void VXModelPresetControl::ownSceneValue(int scene, int type)
{
    if (scene == 0)
        setSceneFollow(scene, type, scene);
    else
        changeSceneToNotEmpty(scene, type, scene);
}

// Call this before storing a new scene value, not after: the first call for a scene copies scene 0
// over its whole range and would wipe out a value already put there. For scene 0, which is the
// source of the copy, it does nothing.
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
        // With 12 slots, the states of scene 2 are entries 24 to 35 and are filled from entries 0
        // to 11. Lists that are too short are filled as far as they reach.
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
    auto& params = _curretPreset->scene.effectSlotAlgroParam;
    // Both entries are needed: scene 0's for the comparison below and the scene's own for the
    // store. The test stands before the first change, so a refused call leaves the masks alone
    // too.
    if (!has(params, i) || !has(params, target))
        return;
    // What the scene shows of the parameter: its value and whether it follows scene 0. A report
    // that leaves both as they were (an echo of the app's own write) announces nothing.
    const double shownBefore = getAlgParamValue(scene, slot, parameter);
    const bool followBefore = getSceneFollow(scene, 3, i);
    // Compared with the scene's own entry before changeSceneToNotEmpty runs, because its first
    // copy may overwrite that entry and hide that the value is new.
    const bool stored = sameValue(params[target], value);
    // A value equal to scene 0's lets the scene follow scene 0 again when the device check allows
    // it. Otherwise the scene keeps an entry of its own with the same number, and a later change
    // in scene 0 no longer reaches it.
    if (value != params[i])
        changeSceneToNotEmpty(scene, 3, i);
    else
        changeSceneToNotEmpty(scene, 3, i, _device.isQX510AndAfterTime1OrNotQx510());
    params[target] = value;
    // The number can stay the same while the follow state changes. If scene 2 owns 5.0 and 5.0 is
    // reported while scene 0 also holds 5.0, the scene may start to follow; the knob's label
    // depends on that, so it counts as a change.
    if (!stored || !sameValue(getAlgParamValue(scene, slot, parameter), shownBefore)
        || getSceneFollow(scene, 3, i) != followBefore)
        markParameter(scene, slot, parameter);
}

// Stores by the raw list index and touches neither masks nor the processor. The index is taken
// apart again for the announcement: with 12 slots, 27 * P + 4 gives scene 2, slot 3 and parameter
// 4.
void VXModelPresetControl::effectSlotAlgroParam(int index, double value)
{
    const Operation op(*this);
    if (!_curretPreset || !has(_curretPreset->scene.effectSlotAlgroParam, index) || slotCount() <= 0)
        return;
    double& stored = _curretPreset->scene.effectSlotAlgroParam[index];
    if (sameValue(stored, value))
        return;
    stored = value;
    const int K = slotCount();
    markParameter(index / (K * P), index % (K * P) / P, index % P);
}

// The selection is a chain position, so it goes through seq to find the slot. An empty selection
// yields -1 and the call below does nothing.
void VXModelPresetControl::algKnobChangeValue(int parameterId, double value)
{
    algKnobChangeValueInSlot(getSlotID(_selectModelIndex), parameterId, value);
}

void VXModelPresetControl::algKnobChangeValueInSlot(int slot, int parameterId, double typed)
{
    const Operation op(*this);
    if (!validSlot(slot) || !validScene(_curretScene) || parameterId < 0 || parameterId >= P)
        return;
    // The processor holds the value as the 32-bit float the write carries, and echoes it so: the
    // patch keeps that float too, so the echo finds what it holds and announces nothing.
    const double value = double(float(typed));
    // Read before the store, which changes what the scene shows. The comparison after the write
    // needs the earlier value to tell a real change from a repeated one.
    const double before = getAlgParamValue(_curretScene, slot, parameterId);
    setAlgParamValueWithScene(_curretScene, slot, parameterId, value);
    write(Addr::VX_CMD_CODE_ADDR_PARAM_VALUE, Payload::parameterValue(slot, parameterId, value));
    // A switch that redefines another parameter gives it its new definition's default.
    if (!sameValue(before, value))
        searchSync(slot, parameterId, value, true);
}

// Stores without a message of its own and without looking for further driven parameters, so a
// chain of switches cannot run on from here. An id the model does not have is ignored.
void VXModelPresetControl::algKnobChangeSyncValueWithSlotID(int category, int slot, int64_t modelCode,
                                                            int parameterId, double value)
{
    const Operation op(*this);
    // The driven parameter is stored under its own id: the position of its definition in the
    // model is not its number inside the slot when the two differ.
    if (_catalogue.knobIndex(category, modelCode, parameterId) < 0)
        return;
    setAlgParamValueWithScene(_curretScene, slot, parameterId, value);
}

void VXModelPresetControl::searchSync(int slot, int parameterId, double value, bool store)
{
    const Operation op(*this);
    if (!validSlot(slot))
        return;
    const int category = _curretPreset->slot.mod[slot];
    const int64_t code = _curretPreset->slot.alg[slot];
    const auto model = _catalogue.model(category, code);
    if (!model)
        return;
    // Two kinds of number meet here: parameterId is the parameter's number inside the slot, while
    // position and sync are places in the model's knob list. Mixing them up would pick another
    // knob as soon as the two differ.
    const int position = model->getKnobModelIndexWithId(parameterId);
    if (position < 0)
        return;
    const auto& switchKnob = model->knobs.at(position);
    if (switchKnob->type != 3 || switchKnob->sync < 0 || switchKnob->sync >= model->knobs.size())
        return;
    // The driven parameter's definition is this slot's own (slotModel): it follows the switch's
    // value; the value stored with it is the new definition's default.
    _changes.definitions.insert(slot);
    // Without store only the definition is announced as changed, for a caller whose driven value
    // is already settled. With it, the default of the new definition is stored in the current
    // scene as well.
    if (!store)
        return;
    // A copy, because applySyncDefinition changes the knob it is called on and the catalogue's
    // model is shared by every slot that uses it. At 1.0 the default comes from the second
    // definition, at other values from the first.
    VXKnobModel driven = *model->knobs.at(switchKnob->sync);
    if (value == 1.0)
        driven.applySyncDefinition();
    algKnobChangeSyncValueWithSlotID(category, slot, code, driven.id, driven.defaultValue);
}

std::shared_ptr<const VXModel> VXModelPresetControl::slotModel(int slot) const
{
    if (!validSlot(slot))
        return nullptr;
    const auto model = _catalogue.model(_curretPreset->slot.mod[slot], _curretPreset->slot.alg[slot]);
    if (!model)
        return nullptr;
    // A copy whose driven definitions follow this slot's switches in the scene shown now.
    auto shown = std::make_shared<VXModel>(*model);
    // Copying the model copies only the pointers to its knobs. Each knob is therefore copied too;
    // otherwise the switch of one slot would change the definitions in the catalogue and so in the
    // other slots with the same model.
    for (auto& knob : shown->knobs)
        knob = std::make_shared<VXKnobModel>(*knob);
    for (const auto& switchKnob : shown->knobs) {
        if (switchKnob->type != 3 || switchKnob->sync < 0 || switchKnob->sync >= shown->knobs.size())
            continue;
        if (getAlgParamValue(_curretScene, slot, switchKnob->id) == 1.0)
            shown->knobs[switchKnob->sync]->applySyncDefinition();
    }
    return shown;
}

std::optional<QString> VXModelPresetControl::slotCategoryName(int slot) const
{
    if (!validSlot(slot))
        return std::nullopt;
    const int category = _curretPreset->slot.mod[slot];
    return category < 0 ? std::nullopt : _catalogue.categoryName(category);
}

// The models come in chain order, with emptied slots and unknown codes left out, so an index in
// the result is not a chain position. They are the catalogue's own models, without the
// switch-driven definitions that slotModel applies.
QList<std::shared_ptr<const VXModel>> VXModelPresetControl::chainModels() const
{
    QList<std::shared_ptr<const VXModel>> list;
    if (!_curretPreset)
        return list;
    for (int position = 0; position < slotCount(); ++position) {
        const int slot = getSlotID(position);
        if (!validSlot(slot))
            continue;
        if (auto model = _catalogue.model(_curretPreset->slot.mod[slot], _curretPreset->slot.alg[slot]))
            list.append(model);
    }
    return list;
}

namespace {

constexpr int kCabinetCategory = 6;

// Converting a double that does not fit into an int is undefined in C++, so the limits are tested
// first. -3.7 becomes -3, 1e12 becomes the largest int, and NaN and the infinities become 0.
int wholeNumber(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double t = std::trunc(v);
    if (t <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (t >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(t);
}

// The picture files are named in lower case with underscores: a category called "Noise Gate" would
// look for noise_gate.
QString pictureName(const QString& categoryName)
{
    return categoryName.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

} // namespace

QList<VXKnobControl> VXModelPresetControl::knobControls(int slot) const
{
    QList<VXKnobControl> controls;
    const auto model = slotModel(slot);
    if (!model)
        return controls;
    // Each control edits this slot, whichever slot is selected when it is used; a control that
    // outlives the service does nothing.
    QPointer<VXModelPresetControl> self(const_cast<VXModelPresetControl*>(this));
    for (const auto& knob : model->knobs) {
        const VXKnobModel& k = *knob;
        VXKnobControl c;
        c.name = k.name;
        c.id = k.id;
        c.categoryIndex = k.categoryIndex;
        c.categoryName = _catalogue.categoryName(k.categoryIndex).value_or(QString());
        c.codeing = k.codeing;
        c.displayMin = k.displayMin;
        c.displayMax = k.displayMax;
        c.step = k.step;
        c.value = k.defaultValue;
        // A knob whose id lies outside the slot's parameters has no stored entry, so it keeps the
        // definition's default set above and no scene colour.
        if (k.id >= 0 && k.id < P) {
            c.value = getAlgParamValue(_curretScene, slot, k.id);
            c.labelInCategoryColour = getSceneFollow(_curretScene, 3, slot * P + k.id);
        }
        const int id = k.id;
        // Captures the numbers by value, because the control is used long after this loop and the
        // copied model have gone.
        const auto edit = [self, slot, id](double v) {
            if (self)
                self->algKnobChangeValueInSlot(slot, id, v);
        };
        switch (k.type) {
        case 2: {
            c.kind = VXKnobControl::Kind::dropDown;
            const int precision = VXKnobValueFormat::precisionOfStep(k.step);
            c.selectedText = VXKnobValueFormat::valueToText(k.codeing, c.value, precision);
            // With a display range of 0 to 3 the list gets four entries. The difference is taken
            // in 64 bits, as two extreme ints would overflow, and a reversed range gives a count
            // of zero or less and so an empty list.
            const int first = wholeNumber(k.displayMin);
            const int last = wholeNumber(k.displayMax);
            // A range wider than any list can only come from a broken definition; keep it bounded.
            const qint64 count = std::min<qint64>(static_cast<qint64>(last) - first + 1, 4096);
            for (qint64 i = 0; i < count; ++i)
                c.items.append(VXKnobValueFormat::valueToText(k.codeing, static_cast<double>(i) + k.displayMin, precision));
            c.buttonPicture = QStringLiteral("assets/image/Edit-ParaEdit/edit_para_icon_category.png");
            if (k.categoryIndex == kCabinetCategory)
                c.cabinetPicture = QStringLiteral("assets/image/Edit-ParaEdit/cab/") + c.selectedText.toLower()
                    + QStringLiteral(".png");
            const QString code = k.codeing;
            // The number read from the text is printed at the precision of the step and read back,
            // so the stored value is the one the list entry stands for and not a neighbour with
            // more decimals. If that reading fails, the unrounded number is used.
            c.chooseText = [edit, code, precision](const QString& chosen) {
                const double v = VXKnobValueFormat::textToValue(code, chosen);
                edit(VXKnobValueFormat::readNumber(VXKnobValueFormat::plainNumber(v, precision)).value_or(v));
            };
            break;
        }
        case 3:
            c.kind = VXKnobControl::Kind::switchButton;
            c.switchOn = std::isfinite(c.value) && std::trunc(c.value) == 1;
            c.onPicture = QStringLiteral("assets/image/Switch/edit_btn_para_on_") + pictureName(c.categoryName)
                + QStringLiteral(".png");
            c.offPicture = QStringLiteral("assets/image/Switch/edit_btn_para_off.png");
            c.changeSwitch = [edit](bool on) { edit(on ? 1.0 : 0.0); };
            break;
        case 4:
        case 5:
            c.kind = k.type == 4 ? VXKnobControl::Kind::eqBandSlider : VXKnobControl::Kind::slider;
            c.sliderMin = wholeNumber(k.displayMin);
            c.sliderMax = wholeNumber(k.displayMax);
            c.sliderValue = wholeNumber(c.value);
            c.changeValue = edit;
            break;
        default:
            c.kind = VXKnobControl::Kind::rotaryKnob;
            c.displayType = k.getTpye(k.type);
            c.changeValue = edit;
            break;
        }
        controls.append(std::move(c));
    }
    return controls;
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

// The category is stored first because setDefaultParamWithAlgID looks the model up under the
// category held in the slot. setCurretAlgID works on the selected position, so slot is expected to
// be the slot at that position.
void VXModelPresetControl::setSelectModel(int slot, int category, int64_t modelCode)
{
    const Operation op(*this);
    if (!validSlot(slot))
        return;
    setCategoryID(slot, category);
    setCurretAlgID(category, modelCode);
    resetSlotFollow(slot);
    releaseSlotAssignments(slot);
}

// A quick knob or pedal names a chain position, so its target is translated through seq before it
// is compared with the slot. It keeps its target but goes back to parameter 0, because its old
// number belonged to the former model. Nothing is sent.
void VXModelPresetControl::releaseSlotAssignments(int slot)
{
    const Operation op(*this);
    if (!_curretPreset)
        return;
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

// Works on the slot at the selected position. The category given here goes only into the message,
// and the defaults are looked up under the one already stored in the slot, so the caller stores it
// beforehand. The slot is switched on in the record alone, without a second message.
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
    if (!validSlot(slot))
        return;
    markSlot(slot);
    const auto knobs = _catalogue.modelKnobs(_curretPreset->slot.mod[slot], modelCode);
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
    // Has to come before the store below: the first edit of a scene copies the states of scene 0
    // over this row.
    changeSceneToNotEmpty(scene, 2, slot);
    states[slot + scene * K] = state;
    markSlot(slot);
    // The message carries the states of the whole scene, not just the changed one: with 12 slots,
    // scene 1 sends entries 12 to 23. The last entry is tested because mid() would quietly return
    // a shorter row.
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
        // Taking the entry out shifts those behind it down by one, hence the two cases. From {5,
        // 6, 7, 8}, moving 0 to 2 gives {6, 7, 5, 8}, and moving 3 to 0 gives {5, 8, 6, 7}. A
        // target of -1 inserts at 0.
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
    // Tests the highest state and parameter entries that the loops will write, those of the last
    // scene, before anything is stored. A record with short lists or no scenes is refused whole
    // and not half pasted.
    if (!has(p.scene.effectSlotState, slot + (S - 1) * K) || !has(p.scene.effectSlotAlgroParam, slot * P + (S - 1) * K * P + P - 1))
        return false;
    p.slot.mod[slot] = category;
    p.slot.alg[slot] = int(modelCode);
    markSlot(slot);
    for (int i = 0; i < S; ++i) {
        p.scene.effectSlotState[getSceneFollow(i, 2, slot) ? slot : slot + i * K] = state;
        // The parameters go into each scene's own range, whether it follows or not, so no scene
        // keeps values of the former model that could reappear when its follow bit is cleared.
        for (int j = 0; j < P; ++j)
            p.scene.effectSlotAlgroParam[slot * P + i * K * P + j] = params[j];
    }
    resetSlotFollow(slot);
    // The message knows only on and off, so a state of 2 goes out as 1 while the record keeps 2.
    // Parameters beyond P are cut off, as the slot has no room for them.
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
        // Copied scene by scene even where a scene follows scene 0 and hides its entry. Together
        // with the masks copied at the end, the target then shows and hides the same parameter
        // values as the source.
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
    // The emptied parameters follow after the gap: the processor must have emptied the slot first,
    // and the outbox holds back whatever anyone issues meanwhile.
    if (sendingEnabled())
        _outbox.writeWithFollowUp(Addr::VX_CMD_CODE_ADDR_SLOT_MODEL, Payload::slotModel(n, -1, -1, 0),
                                  Addr::VX_CMD_CODE_ADDR_SCENE_SLOT_PARAMS,
                                  Payload::sceneSlotParameters(scene, n, std::vector<double>(P, -1.0)));
    // Quick knobs hold chain positions, so they are compared with position and not with the slot
    // number n. Those aimed at the deleted place lose their target in the record only.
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
    // A category and model of -1 mark the slot as empty. The chain order is not touched, so the
    // slot keeps its position and can take a new model there.
    p.slot.mod[n] = -1;
    p.slot.alg[n] = -1;
    markSlot(n);
    // The state is cleared in the entry that the scene shows now. This has to happen before
    // resetSlotFollow, after which the lookup would lead to scene 0.
    const int a = getActualShowSceneIndexWithIndex(scene, 2, n);
    if (has(p.scene.effectSlotState, n + a * K))
        p.scene.effectSlotState[n + a * K] = 0;
    for (int j = 0; j < P; ++j)
        p.scene.effectSlotAlgroParam[scene * K * P + n * P + j] = -1.0;
    resetSlotFollow(n);
    return true;
}

// Only the masks change. The values that scenes hold for this slot stay in their lists, hidden
// until a bit is cleared again.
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
    // INT32_MIN lies outside the 16-bit range, so setVolWithInt refuses it. -12.5 becomes -1250
    // and is stored; 400 would be 40000, above 32767, and changes nothing. NaN fails both
    // comparisons and is refused the same way.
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
    // On devices that pass the check, a volume equal to scene 0's makes the scene follow again:
    // with 150 in scene 0, setting 150 in scene 2 sets its follow bit. This must run before the
    // store, as the first edit copies scene 0's volume into the scene.
    if (!_device.isQX510AndAfterTime1OrNotQx510() || s == 0)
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
    // While the global tempo is on, the edit goes there alone: the patch and its follow masks stay
    // as they are, and no scene is marked. It also works without a patch.
    if (_tempo.bpmSwitch && _tempo.bpmSwitch() == 1) {
        if (_tempo.setBpmGlobal)
            _tempo.setBpmGlobal(tempo);
        write(Addr::VX_CMD_CODE_ADDR_GLOBAL_TEMPO, Payload::globalInt32(tempo));
        return;
    }
    const int s = _curretScene;
    if (!validScene(s) || !has(_curretPreset->scene.patchTempo, s))
        return;
    if (!_device.isQX510AndAfterTime1OrNotQx510())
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
    // Needs the scene that is being left, which it takes from _curretScene, so it has to run
    // before setCurretScene.
    checkAndResetFollow(scene);
    // The processor is in its old scene until it reports the new one.
    const int device = _deviceScene;
    setCurretScene(scene);
    _deviceScene = device;
    // Makes announce() report the scene even when it was already the current one, in which case
    // currentSceneChanged stays silent.
    _reportedScene = scene;
    write(Addr::VX_CMD_CODE_ADDR_CURRENT_SCENE, Payload::currentScene(scene));
}

void VXModelPresetControl::checkAndResetFollow(int scene)
{
    resetLatchedLeaving(_curretScene, scene);
}

// Acts only on the way from scene 0 to another scene. A slot with the kModelTwoStateA model whose
// parameter 3 stands at 1.0 in scene 0 goes back to 0.0 there. Nothing is sent.
void VXModelPresetControl::resetLatchedLeaving(int from, int scene)
{
    const Operation op(*this);
    if (from != 0 || scene == 0 || !_curretPreset)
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
            // A scene that shows scene 0's value changes its picture along with it and has to be
            // announced too. A scene with a value of its own for this parameter is passed over and
            // keeps it.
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
        // A table of three values takes 2 + 6 = 8 bytes. If fewer remain, or the count is
        // negative, the reading stops with false; the complete tables before it are still handed
        // to the catalogue below.
        if (n < 0 || rest.size() < size_t(2 + 2 * n)) {
            ok = false;
            break;
        }
        QList<int> table;
        table.reserve(n);
        for (int k = 0; k < n; ++k)
            table.append(int(CoverCharListToInt(rest.subspan(2 + 2 * k, 2), 2)));
        // A category without a name is left out, but its bytes are still skipped below, so the
        // tables after it stay matched with their categories.
        if (const auto name = _catalogue.categoryName(c))
            tables.insert(*name, table);
        rest = rest.subspan(2 + 2 * n);
    }
    if (!tables.isEmpty())
        _catalogue.setAlgTimes(tables);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Patch selection

void VXModelPresetControl::changeCurretIndex(int index)
{
    const Operation op(*this);
    if (!_curretPreset)
        return;
    // Stepping past either end goes round: below 0 comes the last patch, beyond the last comes
    // patch 0. It is not a modulo, so a number far outside lands on the same two patches.
    if (index < 0)
        index = kPresetCount - 1;
    else if (index > kPresetCount - 1)
        index = 0;
    write(Addr::VX_CMD_CODE_ADDR_CURRENT_PRESET_INDEX, Payload::presetIndex(index));
    _ownChoice = index;
    ++_choiceCount;
    resetScene();
    // The processor needs a moment to switch before it can answer with the new patch.
    const bool send = sendingEnabled();
    ++_patchRequestsWaiting;
    // The callback runs after the caller's scope has ended, when a SendingOff opened there is
    // gone. The sending state is therefore captured now and restored inside. The generation is
    // captured as well, so that a reset in the meantime makes the callback void.
    QTimer::singleShot(_patchRequestDelayMs, &_timerOwner, [this, index, send, generation = _timerGeneration] {
        // Counted down before the generation test, so that a void callback does not leave the
        // number of waiting requests too high.
        --_patchRequestsWaiting;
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
    // Tests the five parallel lists together, so a caller holding a valid entry number may index
    // whichever of them it needs.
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
    // Releasing an entry clears only its target. The range and curve stay in the record, and the
    // message carries -1 in the fields after the control.
    if (target < 0) {
        e.expTargetAlgorObjectList[i] = -1;
        write(Addr::VX_CMD_CODE_ADDR_EXP_TARGET, Payload::expTarget(exp, control, -1, -1, -1, -1));
        return;
    }
    e.expTargetAlgorObjectList[i] = target;
    int mode = -1;
    int64_t effect = -1;
    int param = -1;
    // Starting range for targets without a model parameter: 40 to 300 for tap tempo and 0 to 100
    // for the others. For a chain position it is replaced below by the display range of the
    // model's first parameter, if the catalogue knows the model.
    double low = target == kFsCodeTapTempo ? 40 : 0;
    double high = target == kFsCodeTapTempo ? 300 : 100;
    if (target <= kFsCodeLastSlot) {
        const int slot = getSlotID(target);
        mode = getCategoryIDWithSlotID(slot);
        effect = getAlgIDWithSlotID(slot);
        e.expTargetAlgorEffectNum[i] = 0;
        param = 0;
        if (const auto knobs = _catalogue.modelKnobs(mode, effect); knobs && !knobs->isEmpty()) {
                low = knobs->first().displayMin;
                high = knobs->first().displayMax;
            }
    }
    // Stored without a range message, so the target message below is the only one that goes out.
    // The curve is handed back unchanged because setExpRange writes the three values together.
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
    // Only a target up to the last chain position leads to a model whose parameter range can be
    // looked up. For other targets the number has been stored and nothing is sent.
    if (target < 0 || target > kFsCodeLastSlot)
        return;
    const int slot = getSlotID(target);
    const int mode = getCategoryIDWithSlotID(slot);
    const int64_t effect = getAlgIDWithSlotID(slot);
    double low = target == kFsCodeTapTempo ? 40 : 0;
    double high = target == kFsCodeTapTempo ? 300 : 100;
    if (const auto knobs = _catalogue.modelKnobs(mode, effect); knobs && has(*knobs, parameter)) {
            low = (*knobs)[parameter].displayMin;
            high = (*knobs)[parameter].displayMax;
        }
    setExpRange(exp, control, low, high, e.expTargetAlgorCurve[i], false);
    write(Addr::VX_CMD_CODE_ADDR_EXP_TARGET, Payload::expTarget(exp, control, target, mode, effect, parameter));
}

// Stores target and parameter as given: no range is derived and no message goes out. Use
// setExpTarget or setExpCtrlParam for an edit that the processor has to learn of.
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
    // The row is sent whole, so its last entry must exist before the first change. With 12 slots,
    // switch 1 owns entries 12 to 23.
    if (!has(row, ctrl * K + K - 1))
        return;
    row[slot + ctrl * K] = value;
    markAssignments(Assignment::ctrl);
    write(Addr::VX_CMD_CODE_ADDR_CTRL_SWITCH_ROW, Payload::ctrlSwitchRow(ctrl, toInt64(row.mid(ctrl * K, K))));
}

// Takes over a complete row without sending it. Fewer bytes than slots are refused before anything
// is stored, and surplus bytes are ignored.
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
    // A new target starts at parameter 0, because the old number belonged to another model. A
    // target that is not a chain place gets -1, for no parameter.
    q.param[knob] = param;
    markAssignments(Assignment::quickKnob);
    write(Addr::VX_CMD_CODE_ADDR_QUICK_KNOB, Payload::quickKnobTarget(knob, target, mode, effect, param));
}

// Keeps the target and changes only the parameter. The message still names the target with its
// category and model, which are looked up afresh because the slot may have got another model since
// the knob was assigned.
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

// Clears the target in the record alone and leaves the parameter number. More than one knob may
// point at the same target, so the search goes through the whole list.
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
    // The message carries the click functions of all footswitches, so the new code has to be in
    // the list before it is built.
    write(Addr::VX_CMD_CODE_ADDR_FS_CLICK_FUNCTIONS, Payload::footswitchClickFunctions(toInt64(_curretPreset->fs.click)));
    return true;
}

void VXModelPresetControl::requestFSSettings() { request(Addr::VX_CMD_CODE_ADDR_FS_BLOCK); }

void VXModelPresetControl::setFSMidiParam(int k, int field, int value)
{
    const Operation op(*this);
    if (!_curretPreset)
        return;
    // The record's setter does not say whether it changed anything, so the list is compared with a
    // copy taken before. The copy is cheap: QList shares its data until one side is written to.
    const QList<VXModelPresetMidi> before = _curretPreset->fsMidi;
    _curretPreset->setFSMidiParam(k, field, value, &_recordLinks);
    if (_curretPreset->fsMidi != before)
        markAssignments(Assignment::midi);
}

void VXModelPresetControl::setPatchMidiParam(int k, int field, int value)
{
    const Operation op(*this);
    if (!_curretPreset)
        return;
    const QList<VXModelPresetMidi> before = _curretPreset->patchMidi;
    _curretPreset->setPatchMidiParam(k, field, value, &_recordLinks);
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
    // Same method as for the MIDI entries: the routing is copied, edited and compared, because not
    // every setter in the record reports a change. An edit that leaves it equal announces nothing.
    // Only temp is compared, so a change that edit makes elsewhere in the patch would go
    // unannounced.
    const VXModelPresetTemplate before = _curretPreset->temp;
    edit(*_curretPreset);
    if (_curretPreset->temp != before)
        _changes.routing = true;
}

void VXModelPresetControl::setInputSource(int chain, int source)
{
    editRouting([&](VXModelPreset& p) { p.temp.setInputSource(chain, source, &_recordLinks); });
}

void VXModelPresetControl::setOutputSource(int chain, int source)
{
    editRouting([&](VXModelPreset& p) { p.temp.setOutputSource(chain, source, &_recordLinks); });
}

void VXModelPresetControl::setInputSourceParam(int chain, int n, double value)
{
    editRouting([&](VXModelPreset& p) { p.setInputSourceParam(chain, n, value, &_recordLinks); });
}

void VXModelPresetControl::setOutputSourceParam(int chain, int n, double value)
{
    editRouting([&](VXModelPreset& p) { p.setOutputSourceParam(chain, n, value, &_recordLinks); });
}

void VXModelPresetControl::setSplitNodeParam(int n, double value)
{
    editRouting([&](VXModelPreset& p) { p.temp.setSplitNodeParam(n, value, &_recordLinks); });
}

void VXModelPresetControl::setMixNodeParam(int n, double value)
{
    editRouting([&](VXModelPreset& p) { p.temp.setMixNodeParam(n, value, &_recordLinks); });
}

void VXModelPresetControl::setSplitNodeAddr(int position)
{
    editRouting([&](VXModelPreset& p) { p.temp.setSplitNodeAddr(position, &_recordLinks); });
}

void VXModelPresetControl::setMixNodeAddr(int position)
{
    editRouting([&](VXModelPreset& p) { p.temp.setMixNodeAddr(position, &_recordLinks); });
}

void VXModelPresetControl::setSplitMode(int mode)
{
    editRouting([&](VXModelPreset& p) { p.temp.setSplitMode(mode, &_recordLinks); });
}

void VXModelPresetControl::setSplitMode(int mode, const QList<double>& params)
{
    editRouting([&](VXModelPreset& p) {
        // The parameters are stored inside the edit, so the comparison in editRouting covers them
        // too, and before setSplitMode, which then runs with the new ones already in the record.
        p.temp.splitNodeModeParam = params;
        p.temp.setSplitMode(mode, &_recordLinks);
    });
}

// This call and the two after it bypass editRouting because they are requests that leave the
// record unchanged. They need no patch, but they still go out through _recordLinks and so respect
// the sending gate.
void VXModelPresetControl::saveUserTemplate(int n, const QString& name)
{
    VXModelPresetTemplate::setUserTmplate(n, name, _recordLinks);
}

void VXModelPresetControl::requestUserTemplateNames() { VXModelPresetTemplate::getUserTemplateList(_recordLinks); }

void VXModelPresetControl::applyTemplate(int templateId) { VXModelPresetTemplate::setEffectData(templateId, _recordLinks); }
