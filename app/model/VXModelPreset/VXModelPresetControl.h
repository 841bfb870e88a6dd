// The current patch as the app sees it, and the one entry for editing it.
//
// Every edit changes the current patch first and then writes the change to the processor as one
// addressed message. The reply dispatcher (analysisData) applies the processor's own reports
// through the same routines with sending switched off (SendingOff), so a report is never echoed
// back. Indices that come from a caller or from the processor are checked against their list:
// one outside it ends the routine with no change and nothing sent.
//
// Views read the controller through its const accessors and follow it through its signals; they
// never change its state except through its routines. Every routine is one operation: whatever
// it changed is announced once, by the specific signals below, after the whole operation is done
// (a model choice that stores 25 defaults announces the slot once, not 25 parameters). The reply
// dispatcher's handling of one message is one operation too, so a report and the local edit it
// mirrors give the same signals, and they are emitted before the message's notice is fired.
#pragma once

#include "model/VXByteList.h"
#include "model/VXModelManager/VXToneCatch.h"
#include "model/VXModelPreset/VXPresetListItemModel.h"
#include "model/VXModelPreset/VXPresetListModel.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "usb_tools/VXMIDIMessage.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

class VXCataloguePatchAccess;

// One parameter definition of a catalogue model, as far as the controller needs it.
struct VXControlKnobDef {
    int id = -1;
    int type = -1;
    int sync = -1;
    double defaultValue = 0;
    double displayMin = 0;
    double displayMax = 0;
};

// What the controller needs of the effect catalogue. The catalogue installs its implementation;
// without one every model is unknown and nothing is stored in it.
class VXControlCatalogue {
public:
    virtual ~VXControlCatalogue() = default;
    // The parameter definitions of a model in catalogue order; nullopt when it has no such model.
    virtual std::optional<QList<VXControlKnobDef>> modelKnobs(int category, int64_t code) const = 0;
    // The position of the parameter with that id inside the model (getKnobIndex).
    virtual int knobIndex(int category, int64_t code, int parameterId) const = 0;
    // Every definition that a switch of the model drives gets back its catalogue values.
    virtual void restoreSyncTargets(int category, int64_t code) = 0;
    virtual std::optional<QString> categoryName(int categoryIndex) const = 0;
    // Processing-cost tables by category name; each replaces the catalogue's entry.
    virtual void setAlgTimes(const QHash<QString, QList<int>>& tables) = 0;
    // A switch value of the model in `slot` came in: switch the definition that the switch at
    // `position` of the model's parameter list drives.
    virtual void machineChangeSync(int slot, int position, bool on, bool store) = 0;
    // The processor reported its capture slots: the list replaces the catalogue's.
    virtual void setToneCatchList(const QList<VXToneCatch>& list) = 0;
};

// The global tempo lives in the global settings record, which installs these.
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

    // The one controller. The app model's composition root (VXAppModel) makes it; a first use
    // before that makes it too.
    static VXModelPresetControl& sharedInstance();
    // Drops the controller with its timers and state (tests).
    static void resetSharedInstance();

    // ---- state (read by views) ---------------------------------------------------------------
    int curretIndex() const { return _curretIndex; }   // 0 to 299
    int curretScene() const { return _curretScene; }   // 0 to sceneCount - 1
    int copyIndex() const { return _copyIndex; }       // the patch held for "Copy", -1 none
    // The current patch; null before the first patch answer and after an unplug.
    std::shared_ptr<const VXModelPreset> curretPreset() const { return _curretPreset; }
    // The 300 rows of the patch list (empty before the first list answer), and the same rows as
    // the list model the patch-list view binds to.
    const QList<VXPresetListModel>& presetList() const { return _presetList->rows(); }
    VXPresetListItemModel* presetListModel() const { return _presetList; }
    const QStringList& styleList() const { return _styleList; }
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

    // ---- state changes without a message -------------------------------------------------------
    // The selected chain position of the editor (a local choice, never sent).
    void setSelectModelIndex(int position);
    // The index and scene as the app knows them; nothing is sent.
    void setCurretIndex(int index);
    void setCurretScene(int scene);
    void setCopyIndex(int index);
    // Makes `preset` the current patch (a patch answer does this through the patch record), or
    // drops it (null). From then on only the controller's routines change it.
    void setCurretPreset(std::shared_ptr<VXModelPreset> preset);
    // The processor's unsaved-change mark of the current patch.
    void setPresetStar(int star);
    // The whole patch list, or an empty one when the processor went away.
    void setPresetList(QList<VXPresetListModel> rows);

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

    // ---- collaborators ----------------------------------------------------------------------
    // The installed catalogue, else the app's effect catalogue (VXModelManagerCenter).
    static void setCatalogue(std::shared_ptr<VXControlCatalogue> catalogue);
    static VXControlCatalogue* catalogue();
    // The app's effect catalogue seen through the controller's interface.
    static std::shared_ptr<VXControlCatalogue> makeManagerCenterCatalogue();
    static void setGlobalTempo(VXControlGlobalTempo tempo);
    // Where messages go: the current device unless a test installs its own (kind 17 request,
    // 18 write; a request without payload carries the device's default).
    using Sender = std::function<void(uint32_t address, const std::optional<VXPayloadMap>& payload, int kind)>;
    static void setSender(Sender sender);
    // The waits between the two writes of a slot delete (30 ms) and between selecting a patch and
    // requesting it (200 ms); tests shorten them. Messages the controller sends while a slot
    // delete waits for its second write are held and go out after it, in order.
    void setSlotDeleteGapMs(int ms) { _slotDeleteGapMs = ms; }
    void setPatchRequestDelayMs(int ms) { _patchRequestDelayMs = ms; }

    // ---- requests -------------------------------------------------------------------------
    void requestCurretPreset(int index);
    void requestPresetWithIndex(int index);
    void resetScene();
    void requestCurretIndex();
    void requesetCurretScene();
    void requestFirwareVersion();
    void requestPersetStar();
    void requestAlgTimes();
    void requestScrrenIsLock();
    void requestSoftState();
    void getEspVersion();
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
    void algKnobChangeSyncValue(int category, int64_t modelCode, int parameterId, double value);
    void algKnobChangeSyncValueWithSlotID(int category, int slot, int64_t modelCode, int parameterId, double value);
    void setAlgParamValueWithScene(int scene, int slot, int parameter, double value);
    void effectSlotAlgroParam(int index, double value);
    void searchSync(int slot, int parameter, double value, bool store);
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

    // ---- patch list ---------------------------------------------------------------------------
    void startLoadPresetList();
    void changeCurretIndex(int index);
    void requestPresetExportWithIndex(int index);
    bool presetRename(int index, const QString& name);
    // Saves the current patch as patch `index` under `name`; that list row takes the name.
    void savePreset(int index, const QString& name);
    void copyPreset(int destination, int source);
    void movePreset(int newIndex, int oldIndex);
    void deletePreset(int index);
    void patchBindStyle(const QString& style, int index);

    // The processor's patch list answer 0x1080000 (the dispatcher then builds the style list) and
    // its swap, copy and move reports. false when the answer is malformed: the list is kept.
    bool readPresetList(const VXByteList& bytes);
    void presetSwapReport(int a, int b);
    void presetCopyReport(int destination, int source);
    void presetMoveReport(int newIndex, int oldIndex);

    // ---- user IRs and captures --------------------------------------------------------------
    void requestUserIrNameList();
    void renameUserIr(int number, const QString& name);
    void deleteUserIr(int number);
    void getToneCatchList();
    void deleteToneCatch(int slot);
    void renameToneCatch(int slot, const QString& name);
    void exportToneCatch(int slot);
    bool importToneCatch(int slot, const VXByteList& file, const QString& name);
    // The capture list answer 0x7000003 into the catalogue's capture slots.
    void readToneCatchList(const VXByteList& bytes);
    // The record of a capture import: sum, 0, slot, name, 1, then the capture file.
    static VXByteList makeToneCatchRecord(int slot, const VXByteList& file, const QString& name);
    // The capture file is intact: its stored check value equals its CRC.
    static bool toneCatchFileIntact(const VXByteList& file);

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

    // ---- reply dispatcher (defined with the dispatcher) --------------------------------------
    void analysisData(uint32_t address, const VXByteList& data);
    void createAllModelListType();
    void changePresetSelectParams(int scene, int slot, const QList<double>& values);
    // Makes the dispatcher the device link's message sink (done when the app's library loads;
    // tests that install their own sink call it to restore the dispatcher).
    static void connectDeviceLink();
    // The wireless-driver prompt ("Wireless driver version low, Please update") is a dialog of the
    // screens, which install it here; its confirm action calls startUpdateBootFromPrompt.
    static void setUpdateBootPrompt(std::function<void()> prompt);
    void showUpdateBootAlert();
    // Starts the wireless-driver transfer of the last firmware file and forgets the file, so the
    // check cannot ask again before another firmware update.
    void startUpdateBootFromPrompt();

    // The processor went away: index 0, no current patch, and a pending patch request, second
    // slot-delete write and the messages held behind it are dropped.
    void resetCurrentPatch();

Q_SIGNALS:
    // Each is emitted once per completed operation (a routine, or the dispatcher's handling of one
    // message), after the state it names is complete.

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
    // The order of the chain (slot per position) changed: a reorder or the processor's report.
    void chainOrderChanged();
    // The editor selected another chain position (local only; the processor has no selection).
    void selectedPositionChanged(int position);
    // Quick knobs, EXP targets and ranges, footswitch functions, ctrl switches or MIDI entries.
    void assignmentsChanged(VXModelPresetControl::Assignment kind);
    // Input and output sources and their parameters, the split and mix nodes, or the user
    // routing template names.
    void routingChanged();
    // The current patch's name, texts or unsaved-change mark.
    void presetInfoChanged();
    // The style names of the patch list.
    void styleListChanged();
    // Anything the effect chain shows changed (slots, states, parameters, order, a new patch):
    // the chain views rebuild once per operation.
    void effectChainRefresh();

private:
    VXModelPresetControl();
    ~VXModelPresetControl() override;

    // Writes (kind 18) and requests (kind 17) to the current device; nothing while sending is off
    // or without a device (false then, and when the library refused the message). While a slot
    // delete waits for its second write, messages are held (true) and go out after it.
    bool write(uint32_t address, const VXPayloadMap& payload);
    void request(uint32_t address, std::optional<VXPayloadMap> payload = std::nullopt);
    struct Outgoing {
        uint32_t address = 0;
        std::optional<VXPayloadMap> payload;
        int kind = 0;
        // A slot delete's first write: its second write follows after the gap.
        std::optional<VXPayloadMap> secondWriteAfterGap;
    };
    bool send(Outgoing message);
    bool transmit(const Outgoing& message);
    void startSlotDeleteGap(VXPayloadMap secondWrite);
    bool validSlot(int slot) const;
    bool validScene(int scene) const;
    // The presetId of the current row (-1 none), and the current index moved to the row that has it.
    int currentPresetId() const;
    void followPresetId(int presetId);
    void renameListRow(int index, const QString& name);
    void applySceneSlotState(int scene, int slot, int state);
    void checkWirelessDriver();
    void installCataloguePatchAccess();
    // Runs a change of the current patch's routing and announces it when something changed.
    void editRouting(const std::function<void(VXModelPreset&)>& edit);
    void uninstallCataloguePatchAccess();

    // Pending announcements of the operation in progress.
    struct Changes {
        bool preset = false, index = false, currentScene = false, selection = false, chainOrder = false;
        bool routing = false, info = false, styleList = false, effectChain = false;
        std::set<int> scenes, slots;
        std::set<std::tuple<int, int, int>> parameters;
        std::set<Assignment> assignments;
    };
    void announce();
    void markSlot(int slot);
    void markParameter(int scene, int slot, int id);
    void markScene(int scene);
    void markAssignments(Assignment kind);

    int _curretIndex = 0;
    int _curretScene = 0;
    int _copyIndex = -1;
    std::shared_ptr<VXModelPreset> _curretPreset;
    VXPresetListItemModel* _presetList = nullptr; // a child of the controller
    QStringList _styleList;
    int _operationDepth = 0;
    Changes _changes;
    bool _gapActive = false;
    std::deque<Outgoing> _held;
    int _selectModelIndex = 0;
    int _sendingOff = 0;
    int _slotDeleteGapMs = 30;
    int _patchRequestDelayMs = 200;
    QObject _timerOwner;    // context of pending one-shot timers, so a reset of the controller cancels them
    int _timerGeneration = 0; // bumped when the processor goes away: older pending timers do nothing
    std::shared_ptr<VXCataloguePatchAccess> _patchAccess; // what the catalogue reads of the patch
};
