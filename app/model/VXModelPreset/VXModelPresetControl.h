// The current patch as the app sees it, and the one entry for editing it.
//
// Every edit changes the current patch first and then writes the change to the processor as one
// addressed message. The reply dispatcher (analysisData) applies the processor's own reports
// through the same routines with sending switched off (SendingOff), so a report is never echoed
// back. Indices that come from a caller or from the processor are checked against their list:
// one outside it ends the routine with no change and nothing sent.
#pragma once

#include "model/VXByteList.h"
#include "model/VXModelManager/VXToneCatch.h"
#include "model/VXModelPreset/VXPresetListModel.h"
#include "usb_tools/VXMIDIMessage.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class VXCataloguePatchAccess;
class VXModelPreset;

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
    virtual void setAlgTimes(const QString& categoryName, const QList<int>& table) = 0;
    // A switch value of the model in `slot` came in: switch the definition that the switch at
    // `position` of the model's parameter list drives.
    virtual void machineChangeSync(int slot, int position, bool on, bool store) = 0;
    // The capture slots; null when there is no list to fill.
    virtual QList<VXToneCatch>* toneCatchList() = 0;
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

    static VXModelPresetControl& sharedInstance();
    // Drops the controller with its timers and state (tests).
    static void resetSharedInstance();

    // ---- state ---------------------------------------------------------------------------------
    int curretIndex = 0;  // 0 to 299
    int curretScene = 0;  // 0 to sceneCount - 1
    int copyIndex = -1;   // the patch held for "Copy", -1 none
    std::shared_ptr<VXModelPreset> curretPreset;
    QList<VXPresetListModel> presetList;
    QStringList styleList;

    int selectModelIndex() const { return _selectModelIndex; }
    // Stores the position and fires the notice 0x1040001 so the editor's views follow.
    void setSelectModelIndex(int position);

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
    // requesting it (200 ms); tests shorten them.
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
    void setVol(double volume);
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

    // The processor went away: index 0, no current patch, and a pending patch request or second
    // slot-delete write is dropped.
    void resetCurrentPatch();

Q_SIGNALS:
    // The effect chain views rebuild from the current patch (the chain state's refresh).
    void effectChainRefresh();
    // presetList or styleList changed.
    void presetListChanged();

private:
    VXModelPresetControl();
    ~VXModelPresetControl() override;

    // Writes (kind 18) and requests (kind 17) to the current device; nothing while sending is off
    // or without a device.
    void write(uint32_t address, const VXPayloadMap& payload);
    void request(uint32_t address, std::optional<VXPayloadMap> payload = std::nullopt);
    bool validSlot(int slot) const;
    bool validScene(int scene) const;
    int positionOfPresetId(int presetId) const;
    void applySceneSlotState(int scene, int slot, int state);
    void checkWirelessDriver();
    void installCataloguePatchAccess();
    void uninstallCataloguePatchAccess();

    int _selectModelIndex = 0;
    int _sendingOff = 0;
    int _slotDeleteGapMs = 30;
    int _patchRequestDelayMs = 200;
    QObject _timerOwner;    // context of pending one-shot timers, so a reset of the controller cancels them
    int _timerGeneration = 0; // bumped when the processor goes away: older pending timers do nothing
    std::shared_ptr<VXCataloguePatchAccess> _patchAccess; // what the catalogue reads of the patch
};
