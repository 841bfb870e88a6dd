// One patch of the processor in memory, and its ten-section byte stream.
//
// Every list is held as plain integers or doubles; the stream widths (int8, int16, int32,
// float32, fixed-length texts) only matter to the readers and writers. The readers never apply
// half a section: a section whose payload is too short for its fixed fields, or a stream that
// ends inside a header, is reported as malformed and leaves the record exactly as it was. A
// later section with an unknown type or a size the stream cannot hold ends the reading with the
// sections before it applied.
#pragma once

#include "model/VXByteList.h"
#include "usb_tools/VXMIDIMessage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

struct VXPresetLinks;

// The patch's texts and the layout counts that size every other list.
class VXModelPresetInfo {
public:
    VXModelPresetInfo();

    QString name;
    QString patchAuthorInfo;
    QString info;
    int version = 0;
    QString pathTypeinfo;
    int sceneCount = 5;
    int fsCount = 7;
    int ctrlCount = 5;
    int fsCombCount = 3;
    int slotCount = 12;
    int expCount = 3;
    int layoutByte6 = 2;
    int expPedalCount = 2;
    int fsMidiCount = 0;
    int patchMidiCount = 0;

    bool operator==(const VXModelPresetInfo&) const = default;
};

// Bit masks over scenes: bit s set means scene s still shows scene 0's value.
class VXModelSceneFollow {
public:
    int vol = -1;
    int bpm = -1;
    QList<int> sta;
    QList<int> para;

    bool operator==(const VXModelSceneFollow&) const = default;
};

class VXModelPresetScene {
public:
    VXModelSceneFollow follow;
    QList<int> patchVol;
    QList<int> patchTempo;
    QList<double> effectSlotAlgroParam;
    QList<int> effectSlotState;
    QList<int> empty;
    QStringList sceneName;

    bool operator==(const VXModelPresetScene&) const = default;
};

class VXModelPresetQKnob {
public:
    QList<int> obj;
    QList<int> param;

    bool operator==(const VXModelPresetQKnob&) const = default;
};

class VXModelPresetFS {
public:
    QList<int> click;
    QList<int> hold;
    QList<int> comb;

    bool operator==(const VXModelPresetFS&) const = default;
};

class VXModelPresetSlot {
public:
    QList<int> seq;
    QList<int> mod;
    QList<int> alg;

    bool operator==(const VXModelPresetSlot&) const = default;
};

// Routing of the two chains: input and output sources with 4 parameters per source, and the
// split and mix nodes.
class VXModelPresetTemplate {
public:
    VXModelPresetTemplate();

    QList<int> inputSource;
    QList<int> outputSource;
    QList<double> inputSourceParam;
    QList<double> outputSourceParam;
    int splitNodeAddr = -1;
    int mixerNodeAddr = -1;
    int splitNodeMode = -1;
    int mixerNodeMode = -1;
    QList<double> splitNodeModeParam;
    QList<double> mixerNodeModeParam;
    QStringList userTemplateNames;

    // Each setter stores first, then (given a way out) writes the change to the processor; null
    // only stores.
    void setInputSource(int chain, int source, const VXPresetLinks* send);
    void setOutputSource(int chain, int source, const VXPresetLinks* send);
    void setSplitNodeParam(int n, double value, const VXPresetLinks* send);
    void setMixNodeParam(int n, double value, const VXPresetLinks* send);
    void setSplitNodeAddr(int position, const VXPresetLinks* send);
    void setMixNodeAddr(int position, const VXPresetLinks* send);
    void setSplitMode(int mode, const VXPresetLinks* send);

    // Out-of-range n reads as the unset value -1.0.
    double getSplitNodeParam(int n) const;
    double getMixNodeParam(int n) const;
    bool hasInputB() const;

    // Requests to the processor about its user routing templates; the record is not changed.
    static void setUserTmplate(int n, const QString& name, const VXPresetLinks& send);
    static void getUserTemplateList(const VXPresetLinks& send);
    static void setEffectData(int templateId, const VXPresetLinks& send);

    bool operator==(const VXModelPresetTemplate&) const = default;
};

class VXModelPresetExp {
public:
    QList<int> expState;
    QList<int> expTargetAlgorObjectList;
    QList<int> expTargetAlgorEffectNum;
    QList<double> expTargetAlgorMin;
    QList<double> expTargetAlgorMax;
    QList<double> expTargetAlgorCurve;

    bool operator==(const VXModelPresetExp&) const = default;
};

class VXModelPresetCtrl {
public:
    QList<int> ctrlLED;
    QList<int> ctrlTargetSlot;

    bool operator==(const VXModelPresetCtrl&) const = default;
};

// One 3-byte MIDI message of a footswitch or of the patch selection.
class VXModelPresetMidi {
public:
    VXModelPresetMidi() = default;
    explicit VXModelPresetMidi(const VXByteList& bytes);

    int channel = -1;
    int command = 0;
    int data = 0;

    QList<int> getData() const;

    bool operator==(const VXModelPresetMidi&) const = default;
};

// The outcome of reading bytes from outside into a record. `result` is the reader's own answer
// (for a whole stream: false when its first section is invalid); `error` is set when the input was
// malformed, and then nothing of it was applied.
struct VXPresetReadResult {
    bool result = false;
    QString error;

    bool malformed() const { return !error.isEmpty(); }
    bool ok() const { return result && error.isEmpty(); }
};

class VXModelPreset;

// A record built from a stream: `preset` is null when the stream was malformed.
struct VXPresetBuild {
    std::shared_ptr<VXModelPreset> preset;
    VXPresetReadResult read;
};

class VXModelPreset {
public:
    // A record without data: default counts and texts, version 1, empty lists until initSubData.
    VXModelPreset();

    // A record read from a stream (`index` names the patch it came from, -1 the edit buffer).
    // Making it the current patch is the current-patch service's job (VXModelPresetControl::adopt).
    static VXPresetBuild create(const VXByteList& data, int index);

    VXModelPresetInfo presetInfo;
    VXModelPresetScene scene;
    VXModelPresetQKnob qKnob;
    VXModelPresetFS fs;
    VXModelPresetSlot slot;
    VXModelPresetTemplate temp;
    VXModelPresetExp exp;
    VXModelPresetCtrl ctrl;
    QList<VXModelPresetMidi> fsMidi;
    QList<VXModelPresetMidi> patchMidi;
    int star = 0;

    static const QList<double> splitDefaultMode1Param;
    static const QList<double> splitDefaultMode2Param;

    void init();
    void initSubData();

    // A whole stream. On a malformed stream the record is left unchanged.
    VXPresetReadResult readData(const VXByteList& stream);

    // Single sections and the partial answers. Each returns an empty text when applied, else the
    // error, in which case the record is unchanged.
    QString readDefineData(const VXByteList& payload);
    QString readInfoData(const VXByteList& payload);
    QString readKnobData(const VXByteList& payload);
    QString readFSData(const VXByteList& payload);
    QString readEffectData(const VXByteList& payload);
    QString readSceneData(const VXByteList& payload);
    QString readTempData(const VXByteList& payload);
    QString readExpData(const VXByteList& payload);
    QString readCtrlData(const VXByteList& payload);
    QString readMidiData(const VXByteList& payload);
    QString readExpAllData(const VXByteList& payload);
    QString readTempDataSingle(const VXByteList& payload);

    // The writers: one ordered payload map per section, and all ten joined.
    VXPayloadMap getSettingData() const;
    VXPayloadMap getInfoData() const;
    VXPayloadMap getKnobData() const;
    VXPayloadMap getFSData() const;
    VXPayloadMap getEffectData() const;
    VXPayloadMap getSceneData() const;
    VXPayloadMap getTempData() const;
    VXPayloadMap getExpData() const;
    VXPayloadMap getCtrlData() const;
    VXPayloadMap getMidiData() const;
    VXPayloadMap getSendData() const;
    // getSendData encoded; empty when a list is too short for its field.
    VXByteList getStreamBytes() const;

    bool isUserIRPreset() const;
    // The used capture slots the patch's slots name (through the links' capture states).
    QList<int> getToneIndexListByPreset(const VXPresetLinks& links) const;

    // Routing parameters are addressed through the chain's current source.
    // false only for an index below 0 (a chain without a source, or no such chain); an index of
    // 56 or more stores and sends nothing and is not an error.
    bool setInputSourceParam(int chain, int n, double value, const VXPresetLinks* send);
    bool setOutputSourceParam(int chain, int n, double value, const VXPresetLinks* send);
    double getInputSourceParam(int chain, int n) const;
    double getOutputSourceParam(int chain, int n) const;

    // Store a field of a MIDI entry and, when it changed and a way out is given, write the entry.
    void setFSMidiParam(int k, int field, int value, const VXPresetLinks* send);
    void setPatchMidiParam(int k, int field, int value, const VXPresetLinks* send);

    // -1 when the file is not an old patch file or its checksum is wrong; 2 for a patch that uses
    // user IRs; 1 for an ordinary one.
    static int checkFilePathisOldPresetVersion(const QString& path);
    static int checkOldPresetBytes(const VXByteList& file);

    bool operator==(const VXModelPreset&) const = default;

private:
    VXPresetReadResult readSections(const VXByteList& stream);
    void readDefineCounts(const VXByteList& payload);
};
