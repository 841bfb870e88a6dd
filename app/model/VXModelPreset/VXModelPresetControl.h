// The current patch as the app sees it, and the one entry for editing it: its slots and their
// parameters, scenes, quick knobs, pedal, footswitch and MIDI assignments, and routing. The patch
// list, the user IRs and the captures are services of their own (VXPresetLibrary, VXUserIRList,
// VXCaptureList).
//
// Every edit changes the current patch first and then writes the change to the processor as one
// addressed message through the outbox. The processor's own reports of the addresses this service
// owns reach it through the reply router and are applied through the same routines with sending
// switched off (SendingOff), so a report is never echoed back. A report that carries what the patch
// holds already changes nothing and announces nothing. Indices that come from a caller or from the
// processor are checked against their list: one outside it ends the routine with no change and
// nothing sent.
//
// Views read the service through its const accessors and follow it through its signals; they never
// change its state except through its routines. Every routine is one operation: whatever it changed
// is announced once, by the specific signals below, after the whole operation is done (a model
// choice that stores 25 defaults announces the slot once, not 25 parameters). The handling of one
// message of the processor is one operation too, so a report and the local edit it mirrors give
// the same signals.
//
// The catalogue is read-only: the definitions a slot's controls show (a switch of the model may
// give another parameter its tempo-note definition) are computed per slot here, from the slot's
// own switch values, and handed to the knob panel with change callbacks bound to the slot.
#pragma once

#include "model/VXByteList.h"
#include "model/VXModelPreset/VXControlCatalogue.h"
#include "model/VXModelManager/VXModel.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXPresetLinks.h"
#include "usb_tools/VXMIDIMessage.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <deque>
#include <optional>
#include <set>
#include <tuple>

class EventBus;
class VXConnectedDevice;
class VXOutbox;
class VXReplyRouter;

// The global tempo lives in the global settings record; the composition root hands these over.
struct VXControlGlobalTempo {
    std::function<int()> bpmSwitch; // 1 = the global tempo is on
    std::function<int()> bpmGlobal;
    std::function<void(int)> setBpmGlobal;
};

class VXModelPresetControl : public QObject {
    Q_OBJECT
public:
    static constexpr int kParamsPerSlot = 25;
    static constexpr int kPresetCount = 300;
    static constexpr int kQuickKnobCount = 3;
    static constexpr int kControlsPerExp = 4;
    static constexpr int kModelTwoStateA = 0x4000034; // on/off shown through parameter 3
    static constexpr int kModelTwoStateB = 0x4000035; // on/off shown through parameter 4
    static constexpr int kCategoryIR = 7;
    static constexpr int kCategoryCapture = 16;
    static constexpr int kFsCodeLastSlot = 11; // "B6 On/Off": codes above it are functions
    static constexpr int kFsCodeTapTempo = 13;

    // What assignmentsChanged names.
    enum class Assignment { quickKnob, exp, footswitch, ctrl, midi };
    Q_ENUM(Assignment)

    VXModelPresetControl(VXOutbox& outbox, VXReplyRouter& router, VXControlCatalogue& catalogue,
                         const VXConnectedDevice& device, VXControlGlobalTempo tempo, EventBus& bus,
                         QObject* parent = nullptr);
    ~VXModelPresetControl() override;

    // ---- state (read by views) ---------------------------------------------------------------
    int curretIndex() const { return _curretIndex; }   // 0 to 299
    int curretScene() const { return _curretScene; }   // 0 to sceneCount - 1
    // The current patch; null before the first patch answer and after an unplug.
    std::shared_ptr<const VXModelPreset> curretPreset() const { return _curretPreset; }
    int selectModelIndex() const { return _selectModelIndex; }

    // Parts of the current patch, as copies; empty without a current patch.
    QStringList sceneNames() const;
    VXModelPresetQKnob quickKnobs() const;
    VXModelPresetExp expAssignments() const;
    VXModelPresetFS footswitches() const;
    VXModelPresetCtrl ctrlSwitches() const;
    VXModelPresetTemplate routing() const;
    QList<VXModelPresetMidi> fsMidiEntries() const;
    QList<VXModelPresetMidi> patchMidiEntries() const;
    QStringList userTemplateNames() const;

    // ---- the slots' definitions (the catalogue's, with this patch's switches applied) ---------
    // The model in `slot`, with each parameter as this slot shows it now; null when the slot holds
    // no model the catalogue knows.
    std::shared_ptr<const VXModel> slotModel(int slot) const;
    // The controls of the slot's parameters, in catalogue order, with the values of the shown
    // scene and change callbacks that edit that slot (whichever slot is selected when they are
    // used).
    QList<VXKnobControl> knobControls(int slot) const;
    // The models of the chain's positions, in chain order (positions without a known model left out).
    QList<std::shared_ptr<const VXModel>> chainModels() const;
    // The catalogue's name of the category the slot holds (the chain's icons are named by it);
    // nullopt for an empty slot or a category the catalogue does not know.
    std::optional<QString> slotCategoryName(int slot) const;

    // ---- state changes without a message -------------------------------------------------------
    // The selected chain position of the editor (a local choice, never sent).
    void setSelectModelIndex(int position);
    // The index and scene as the app knows them; nothing is sent.
    void setCurretIndex(int index);
    void setCurretScene(int scene);
    // Makes `preset` the current patch, or drops it (null). From then on only the routines here
    // change it.
    void setCurretPreset(std::shared_ptr<VXModelPreset> preset);
    // A patch read from the processor becomes the current patch `index`: it keeps the unsaved-change
    // mark and the user template names of the patch before it, and the processor's scene is shown
    // (scene 0 for the first patch; the scene is asked for next).
    void adopt(std::shared_ptr<VXModelPreset> preset, int index);
    // The processor's unsaved-change mark of the current patch.
    void setPresetStar(int star);
    // The current patch's name (a rename or save of its row).
    void renameCurrentPreset(const QString& name);

    // ---- the sending switch -----------------------------------------------------------------
    // While one of these lives, the routines store and send nothing (the dispatcher's mode).
    class SendingOff {
    public:
        explicit SendingOff(VXModelPresetControl& control);
        ~SendingOff();
        SendingOff(const SendingOff&) = delete;
        SendingOff& operator=(const SendingOff&) = delete;

    private:
        VXModelPresetControl& _control;
    };
    bool sendingEnabled() const { return _sendingOff == 0; }

    // ---- one operation ----------------------------------------------------------------------
    // Every routine that changes state opens one; changes are announced when the outermost one
    // ends. Callers that make several routine calls one operation (a paste of a whole chain) may
    // open their own.
    class Operation {
    public:
        explicit Operation(VXModelPresetControl& control);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        VXModelPresetControl& _control;
    };

    // The way out the patch record's own writes take (routing, MIDI entries, templates): this
    // service's, so they are held while sending is off and keep their place in the outbox.
    const VXPresetLinks& recordLinks() const { return _recordLinks; }
    // The wait between selecting a patch and requesting it (200 ms); tests shorten it.
    void setPatchRequestDelayMs(int ms) { _patchRequestDelayMs = ms; }
    // A patch was selected and its request still waits for that moment to pass.
    bool patchRequestWaiting() const { return _patchRequestsWaiting > 0; }

    // ---- requests -------------------------------------------------------------------------
    void requestCurretPreset(int index);
    void requestPresetWithIndex(int index);
    void resetScene();
    void requestCurretIndex();
    void requesetCurretScene();
    void requestFirwareVersion();
    void requestPersetStar();
    void requestAlgTimes();
    void getSlotTimeData(int slot);
    void onInit() {}

    // ---- queries --------------------------------------------------------------------------
    int slotCount() const;
    int sceneCount() const;
    int getSlotID(int position) const;
    int getAlgIDWithSlotID(int slot) const;
    int getCategoryIDWithSlotID(int slot) const;
    int getCurretCategoryID(std::optional<int> specifyId = std::nullopt) const;
    int getCurretAlgID(std::optional<int> specifyId = std::nullopt) const;
    int getAlgParamStartIndex(int scene, int slot, int parameter) const;
    double getAlgParamValue(int scene, int slot, int parameter) const;
    int getModelSwitch(int scene, int slot) const;
    bool getSceneFollow(int scene, int type, int index) const;
    int getActualShowSceneIndexWithIndex(int scene, int type, int index) const;
    int getActualShowSceneIndex(int type, int index) const;
    int getVol() const;
    int getBpm() const;
    int catchSlotNum() const;
    int irSlotNum() const;
    int slotConflictNum() const;

    // ---- slot and parameter edits -----------------------------------------------------------
    void algKnobChangeValue(int parameterId, double value);
    // The same for a given slot rather than the selected one (a control built for that slot).
    void algKnobChangeValueInSlot(int slot, int parameterId, double value);
    // Stores `value` in the current scene of the slot, as the parameter whose number is the position
    // of the parameter with that id in the model's definitions (no message).
    void algKnobChangeSyncValueWithSlotID(int category, int slot, int64_t modelCode, int parameterId, double value);
    void setAlgParamValueWithScene(int scene, int slot, int parameter, double value);
    void effectSlotAlgroParam(int index, double value);
    // A value of parameter `parameterId` of the slot came in (an edit or a report): when it is a
    // switch that gives another parameter its tempo-note definition, the driven parameter takes
    // its new definition's default (stored only when `store`).
    void searchSync(int slot, int parameterId, double value, bool store);
    void setCategoryID(int slot, int category);
    void setAlgIDWithSlotID(int slot, int64_t modelCode);
    void setSelectModel(int slot, int category, int64_t modelCode);
    bool setCurretAlgID(int category, int64_t modelCode);
    void setCurretAlgWithMsg(int slot, int category, int64_t modelCode);
    void setDefaultParamWithAlgID(int scene, int slot, int64_t modelCode);
    bool setModelSwitch(int scene, int slot, int state, bool send);
    void setCurretAlgStateWithScene(int scene, const QList<int>& states);
    void effectChainReorder(int from, int to, bool swap);
    bool parseSlotData(int slot, int category, int state, int64_t modelCode, const QList<double>& params,
                       bool send = true);
    bool parseSlot(int from, int to);
    bool deleteSlotData(int scene, int position);
    bool deleteSlotDataWithOutSenc(int scene, int position);
    void resetSlotFollow(int slot);
    void copySlotFollow(int from, int to);

    // ---- scenes ---------------------------------------------------------------------------
    // The volume as a fraction of 100 (v / 100 x 100, cut to a whole number: 0.29 gives 28).
    void setVol(double volume);
    // The whole-number volume v, written exactly, with setVol's scene rules.
    void setVolWithInt(int volume);
    void setBpmWithInt(int tempo);
    void changeScene(int scene);
    void checkAndResetFollow(int scene);
    void setSceneName(int scene, const QString& name, bool send = false);
    void changeSceneToNotEmpty(int scene, int type, int index, bool follow = false);
    void setSceneFollow(int scene, int type, int index, bool follow = false);
    bool loadAlgTime(const VXByteList& bytes, int category);

    // ---- patch selection ------------------------------------------------------------------
    // Selects patch `index` on the processor (the list wraps: -1 is 299, 300 is 0) and reads it
    // after the processor had a moment to switch.
    void changeCurretIndex(int index);

    // ---- pedals, switches, quick knobs and footswitches ---------------------------------------
    void setExpRange(int exp, int control, double min, double max, double curve, bool send);
    double getExpRangeValue(int exp, int control, int kind) const;
    void setExpTarget(int exp, int control, int target);
    void setExpCtrlParam(int exp, int control, int target, int parameter);
    void setExpControlAllParam(int exp, int control, int target, int parameter);
    void setCtrlSetting(int ctrl, int slot, int value);
    void setCtrlsSetting(int ctrl, const VXByteList& row);
    bool getCtrlSwitch(int ctrl, int slot) const;
    void setQKnobTarget(int knob, int target);
    void setQKnobParam(int knob, int parameter);
    void resetQknobTarget(int target);
    // false (nothing stored or sent) when the name is not a footswitch function.
    bool setFSSettings(int footswitch, const QString& functionName);
    void requestFSSettings();
    // Field 0 channel, 1 command, 2 data of footswitch MIDI entry k or patch MIDI entry k.
    void setFSMidiParam(int k, int field, int value);
    void setPatchMidiParam(int k, int field, int value);

    // ---- routing of the current patch (stored, then written) ----------------------------------
    void setInputSource(int chain, int source);
    void setOutputSource(int chain, int source);
    void setInputSourceParam(int chain, int n, double value);
    void setOutputSourceParam(int chain, int n, double value);
    void setSplitNodeParam(int n, double value);
    void setMixNodeParam(int n, double value);
    void setSplitNodeAddr(int position);
    void setMixNodeAddr(int position);
    void setSplitMode(int mode);
    // A new split mode with its parameter defaults: the parameters are stored as given (never
    // written; the processor has its own defaults), then the mode is stored and written.
    void setSplitMode(int mode, const QList<double>& params);
    // The processor's user routing templates: save the current routing as template n, read their
    // names, apply a template.
    void saveUserTemplate(int n, const QString& name);
    void requestUserTemplateNames();
    void applyTemplate(int templateId);

    // ---- the processor's reports --------------------------------------------------------------
    void changePresetSelectParams(int scene, int slot, const QList<double>& values);

    // The processor went away: index 0, no current patch, and a pending patch request is dropped.
    void resetCurrentPatch();

Q_SIGNALS:
    // Each is emitted once per completed operation (a routine, or the handling of one message),
    // after the state it names is complete, and only when something changed.

    // A different patch became current (a patch answer) or there is none (unplugged). Everything
    // of the patch may differ; the finer signals below are not emitted for that operation.
    void currentPresetChanged();
    // curretIndex changed: a patch answer, a patch step, a list swap or move that took the
    // current row along, an unplug.
    void currentIndexChanged(int index);
    // curretScene changed: the scene list, the processor's scene report, or a new patch (scene 0).
    void currentSceneChanged(int scene);
    // Data of one scene changed: its volume, tempo or name, or it took its own copy of scene 0.
    void sceneChanged(int scene);
    // A slot changed as a whole: its model, category or on/off state, or all its parameters at
    // once (model choice, delete, paste, the processor's copy or whole-slot report).
    void slotChanged(int slot);
    // One parameter value of a slot in a scene changed (a knob edit or the processor's report).
    // Not emitted for a slot that slotChanged announces in the same operation.
    void parameterChanged(int scene, int slot, int id);
    // A switch gave a parameter of the slot another definition (range, format): controls built
    // for the slot must be built again.
    void slotDefinitionChanged(int slot);
    // The order of the chain (slot per position) changed: a reorder or the processor's report.
    void chainOrderChanged();
    // The editor selected another chain position (local only; the processor has no selection).
    void selectedPositionChanged(int position);
    // Quick knobs, EXP targets and ranges, footswitch functions, ctrl switches or MIDI entries.
    void assignmentsChanged(VXModelPresetControl::Assignment kind);
    // Input and output sources and their parameters, the split and mix nodes, or the user
    // routing template names.
    void routingChanged();
    // The processor reported the current patch's whole routing (its sources and both node
    // addresses) and it differed from what the patch held: a routing node a screen had selected
    // may no longer be where it was. Comes after routingChanged, from the processor's report only.
    void routingReplaced();
    // The current patch's name, texts or unsaved-change mark.
    void presetInfoChanged();
    // Anything the effect chain shows changed (slots, states, order, a new patch; not a plain
    // parameter value): the chain views rebuild once per operation.
    void effectChainRefresh();
    // The processor answered a slot's processing-time request.
    void slotTimeAnswered(int slot, double time);
    // The processor answered the request of patch `index`: once per answer, also for one it could
    // not read (the current patch then stays), after everything the answer changed is announced.
    void presetAnswered(int index);
    // The processor reported a current patch index outside 0..299; nothing was requested.
    void currentIndexRefused(int index);
    // A scene was chosen here or the processor reported its current scene: once per choice or
    // report, also when it names the scene already current (currentSceneChanged stays silent
    // then), after everything the operation changed is announced.
    void sceneReported(int scene);

private:
    // Writes (kind 18) and requests (kind 17) through the outbox; nothing while sending is off
    // (false then, and when nothing left).
    bool write(uint32_t address, const VXPayloadMap& payload);
    void request(uint32_t address, std::optional<VXPayloadMap> payload = std::nullopt);
    void onMessage(uint32_t address, const VXByteList& data);
    bool validSlot(int slot) const;
    bool validScene(int scene) const;
    void applySceneSlotState(int scene, int slot, int state);
    // The processor reported a volume (type 0) or tempo (type 1) of its own for `scene`: the scene
    // keeps that value as its own. A scene that showed scene 0 for everything first takes scene
    // 0's data, as the processor's scene does; without that its other values would be left-overs.
    void ownSceneValue(int scene, int type);
    // Runs a change of the current patch's routing and announces it when something changed.
    void editRouting(const std::function<void(VXModelPreset&)>& edit);
    // Whether a parameter of the slot shows in the chain (the two models that show on/off
    // through a parameter).
    bool parameterShowsInChain(int slot, int parameter) const;

    // Pending announcements of the operation in progress.
    struct Changes {
        bool preset = false, index = false, currentScene = false, selection = false, chainOrder = false;
        bool routing = false, routingReplaced = false, info = false, effectChain = false;
        std::set<int> scenes, slots, definitions;
        std::set<std::tuple<int, int, int>> parameters;
        std::set<Assignment> assignments;
    };
    void announce();
    void markSlot(int slot);
    // A new model in `slot`: the quick knobs and pedal targets on it start at its parameter 0.
    void releaseSlotAssignments(int slot);
    void markParameter(int scene, int slot, int id);
    void markScene(int scene);
    void markAssignments(Assignment kind);

    VXOutbox& _outbox;
    VXControlCatalogue& _catalogue;
    const VXConnectedDevice& _device;
    VXControlGlobalTempo _tempo;
    EventBus& _bus;
    VXPresetLinks _recordLinks;

    int _curretIndex = 0;
    int _curretScene = 0;
    std::shared_ptr<VXModelPreset> _curretPreset;
    int _operationDepth = 0;
    Changes _changes;
    std::optional<int> _answeredPreset; // announced even when the answer changed nothing
    // The patches asked for and not answered yet, and the one asked for last: an answer for one
    // of them that is not the last is a late answer to an earlier choice.
    std::deque<int> _requestedPresets;
    int _lastRequestedPreset = -1;
    // The patch chosen here whose answer has not come yet: a patch the processor reports as its
    // own meanwhile may have been chosen on the unit before or after the processor took ours
    // (neither message tells), so the editor asks the processor which one it plays.
    // The answer names the patch it played when it answered: a choice of ours made after the
    // question went out decides instead (its own read follows it).
    int _ownChoice = -1;
    int _choiceCount = 0;
    std::deque<int> _whichPatchAsked; // _choiceCount when each question went out
    std::optional<int> _reportedScene;  // likewise
    // The scene the processor is in as far as its reports tell. A scene chosen here counts once
    // the processor has reported it: the echoes of writes it took before are still of the old
    // scene, and the dispatcher applies them there.
    int _deviceScene = 0;
    // For the length of one report: the routines of the current scene act on the processor's.
    struct InDeviceScene {
        VXModelPresetControl& c;
        const int shown;
        explicit InDeviceScene(VXModelPresetControl& c) : c(c), shown(c._curretScene) { c._curretScene = c._deviceScene; }
        ~InDeviceScene() { c._curretScene = shown; }
    };
    // Leaving scene `from` for `scene` puts the latched parameters back (checkAndResetFollow).
    void resetLatchedLeaving(int from, int scene);
    int _selectModelIndex = 0;
    int _sendingOff = 0;
    int _patchRequestDelayMs = 200;
    QObject _timerOwner;    // context of pending one-shot timers, so a reset cancels them
    int _timerGeneration = 0; // bumped when the processor goes away: older pending timers do nothing
    int _patchRequestsWaiting = 0;
};
