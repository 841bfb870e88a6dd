// The processor's global settings (everything that belongs to no patch), mirrored in one record
// with one group per block, and the one way a single global item is written back.
//
// Global addresses are group << 16 | item. A request of the group address is answered with the
// whole block; single items are written (and may be reported) at their own addresses. The reply
// dispatcher stores every answer here through the storing routines below, so the rules of each
// block live next to the fields they fill. Readers never apply half of a malformed message: a
// payload too short for its layout, or a slot outside its list, changes nothing.
//
// Views read the record through its const accessors and follow blockAnswered (the processor
// reported a block or one of its items) and itemChanged; a settings page changes an item by its
// name with set (or setJack), which stores, writes and announces in one call. Screens name items
// and blocks, never addresses.
#pragma once

#include "model/VXBaseDefine.h"
#include "model/VXDeviceModel.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class EventBus;
class VXConnectedDevice;
class VXMapDataEle;
class VXOutbox;
class VXReplyRouter;

// Block 0x10000: inputs and outputs.
struct GlobalDataIO {
    int64_t inputModeL = 0;
    int64_t inputModeR = 0;
    int64_t unbalOut = 0;
    int64_t balOut = 0;
    int64_t groundLift = 0;
    int64_t unbalOutPutSource = 0;
    int64_t fxSndSource = 0;
    int64_t bypassMode = 0;
    int64_t v48 = 0;
    int64_t balOutPutSource = 0;
    int64_t powerOnMode = 0;
    int64_t kanotrs = 0;
    int64_t noCabModelL = 0;
    int64_t noCabModelR = 0;
    int64_t outputMode = 0;
    int64_t outputSource = 0;

    bool operator==(const GlobalDataIO&) const = default;
};

// Block 0x20000: USB audio.
struct GlobalDataUSBAudio {
    int64_t recLevel12 = 0;
    int64_t recLevel34 = 0;
    int64_t recLevel56 = 0;
    int64_t recLevel78 = 0;
    int64_t monitorLevel = 0;
    int64_t unbalOutPutSource = 0;
    int64_t fxSndSource = 0;
    int64_t balOutPutSource = 0;
    int64_t outputSource = 0;

    bool operator==(const GlobalDataUSBAudio&) const = default;
};

// Block 0x60000: MIDI.
struct GlobalDataMIDI {
    int64_t midiInSource = 0;
    int64_t inChannelDin = 0;
    int64_t inChannelUsb = 0;
    int64_t outChannelDin = 0;
    int64_t outChannelUsb = 0;
    int64_t clockOutDin = 0;
    int64_t clockOutUsb = 0;
    int64_t clockSource = 0;
    int64_t inChannelBt = 0;

    bool operator==(const GlobalDataMIDI&) const = default;
};

// Block 0x70000: EXP/CTRL jack functions, external footswitches, the patch footswitch function and
// the global tempo. The lists are as long as the current patch's jack count once an answer came.
struct GlobalDataEXP {
    QList<int64_t> expFunction { 0, 0 };
    QList<int64_t> singleFsFunction { 0, 0 };
    QList<int64_t> dualFsFunction { 0, 0, 0, 0 };
    int64_t patchFsFunction = 51;
    int64_t bpmSwitch = 0; // 1 = the global tempo is on
    int64_t bpmGlobal = 120;

    bool operator==(const GlobalDataEXP&) const = default;
};

// Block 0x80000: display and unit settings.
struct GlobalDataDisplay {
    int64_t autoCabMatch = 0;
    int64_t patchModeDisplay = 0;
    int64_t unitMode = 0;
    int64_t bankSelectMode = 0;
    int64_t colorIndex = 0;
    int64_t displayTime = 4;
    int64_t brightness = 50;
    int64_t ledStrip = 0;
    int64_t fsModeDisplay = 0;

    bool operator==(const GlobalDataDisplay&) const = default;
};

// Block 0xA0000: the processor's drum machine.
struct GlobalDataDrum {
    int64_t play = 0;
    int64_t bpm = 40;
    int64_t volume = 0;
    int64_t sync = 0;
    int64_t pattern = 0;

    bool operator==(const GlobalDataDrum&) const = default;
};

class GlobalDataStruct : public QObject {
    Q_OBJECT
public:
    // The current patch's jack count, which sizes the 0x70000 block; none without a current patch
    // (the block is then not read).
    using JackCount = std::function<std::optional<int>()>;

    // The record owns the global addresses of the router (the four one-byte blocks and their
    // items, 0x70000 to 0x70007, 0xA0000 to 0xA0005, the firmware version) and writes through the
    // outbox. The model and firmware gates read `device`.
    GlobalDataStruct(VXOutbox& outbox, VXReplyRouter& router, const VXConnectedDevice& device, EventBus& bus,
                     JackCount jackCount, QObject* parent = nullptr);
    ~GlobalDataStruct() override;

    // ---- state (read by views) ---------------------------------------------------------------
    const GlobalDataIO& ioData() const { return _ioData; }
    const GlobalDataUSBAudio& usbAudioData() const { return _usbAudioData; }
    const GlobalDataMIDI& midiData() const { return _midiData; }
    const GlobalDataEXP& expData() const { return _expData; }
    const GlobalDataDisplay& displayData() const { return _displayData; }
    const GlobalDataDrum& drumData() const { return _drumData; }
    bool hasNewSoftware() const { return _hasNewSoftware; }
    bool hasNewFirmware() const { return _hasNewFirmware; }
    const QString& appVersion() const { return _appVersion; }
    // The firmware text of the connected processor; the feature rules read it.
    const QString& firwareVersion() const { return _firwareVersion; }
    // The value of one item by its address: the one-byte items, 0x70005 to 0x70007 and 0xA0001
    // to 0xA0005; nullopt for any other address (and for the items that are not kept).
    std::optional<int64_t> item(uint32_t address) const;

    // ---- changes (stored, announced) -----------------------------------------------------------
    // Stores a single item, writes it to the processor and announces it: the one call of a
    // settings page. Items as item() names them, with their widths on the wire (0xA0003 two
    // bytes, 0x70005 and 0x70007 four, every other one). false when the address is no such item
    // (nothing stored) or the write did not leave (the value is kept, as the page chose it).
    bool setItem(uint32_t address, int64_t value);
    // 0x70001 to 0x70003: entry `slot` of the jack function lists, [slot int16][value int16].
    bool setJackItem(uint32_t address, int64_t slot, int64_t value);
    // The firmware-version answer (the dispatcher).
    void setFirwareVersion(const QString& version);
    // The update check's result (the app bar's red dots).
    void setUpdateFlags(bool hasNewSoftware, bool hasNewFirmware);
    // The global tempo as the editor's tempo control stores it (it writes 0x70007 itself).
    void storeGlobalTempo(int64_t bpm);

    // ---- writes -------------------------------------------------------------------------------
    // Writes one global item through the outbox as an integer of `lenght` bytes, little-endian
    // (two's complement: -61 goes out as C3). The record is not touched: callers store first.
    // Without a connected processor the write is dropped and false returned.
    bool setGlobalControlValue(uint32_t address, int64_t value, int lenght = 1);
    // The jack item form: [slot int16][value int16] (0x70001 to 0x70003).
    bool setGlobalControlValueExp(uint32_t address, int64_t slot, int64_t value);
    // The patch footswitch function at 0x70005 as an int32.
    bool setGlobalControlValueInt32(int64_t value);
    // The processor's global blocks, each asked for as a whole.
    enum class Block : uint32_t {
        inputsAndOutputs = 0x10000,
        usbAudio = 0x20000,
        midi = 0x60000,
        expAndTempo = 0x70000,
        display = 0x80000,
        drum = 0xA0000,
    };
    Q_ENUM(Block)
    void requestBlock(Block block);
    // The block whose range holds an address (the group address through its last item), if any.
    static std::optional<Block> blockOfAddress(uint32_t address);

    // ---- the items the settings pages change, by name ----------------------------------------
    enum class Item {
        // inputs and outputs
        inputModeL, inputModeR, unbalOut, balOut, groundLift, unbalOutPutSource, fxSndSource, bypassMode, v48,
        balOutPutSource, powerOnMode, outputMode, outputSource, noCabModelL, noCabModelR,
        // USB audio
        recLevel12, recLevel34, recLevel56, recLevel78, monitorLevel, usbUnbalOutPutSource, usbFxSndSource,
        usbBalOutPutSource, usbOutputSource,
        // MIDI
        midiInSource, inChannelDin, inChannelUsb, outChannelDin, outChannelUsb, clockOutDin, clockOutUsb,
        clockSource, inChannelBt,
        // the footswitches and the global tempo switch
        patchFsFunction, bpmSwitch,
        // display and unit settings
        autoCabMatch, patchModeDisplay, unitMode, bankSelectMode, colorIndex, displayTime, brightness, ledStrip,
        fsModeDisplay,
    };
    Q_ENUM(Item)
    // The jack function lists, written entry by entry as [slot int16][value int16].
    enum class JackList { expFunction, singleFsFunction, dualFsFunction };
    Q_ENUM(JackList)
    static uint32_t addressOf(Item item);
    static Block blockOf(Item item);
    // setItem and setJackItem by name.
    bool set(Item item, int64_t value);
    bool setJack(JackList list, int64_t slot, int64_t value);

    // ---- storing what the processor reports (each announces what it stored) -----------------------
    // (How many items each one-byte block holds is VXCmdCodeAddr::globalBlockItemCount.)
    // One item of the blocks 0x10000, 0x20000, 0x60000 or 0x80000 reported alone: its first byte,
    // signed. false when the address is no such item or the payload is empty; items the app does
    // not keep (0x10006, 0x80005, ...) are accepted and change nothing.
    bool storeByteItem(uint32_t address, VXByteSpan payload);
    // A whole one-byte block: byte i - 1 as item group + i for i from 1 to itemCount (or as far as
    // the payload goes); extra bytes are ignored.
    void storeByteBlock(uint32_t group, VXByteSpan payload, int itemCount);

    // The 0x70000 block with this jack count, read with a cursor: each list part is taken only
    // when it fits (else the list becomes empty and the cursor stays), then the optional patch
    // footswitch function, tempo switch and tempo. `tempoSwitchLocked` is the QX-510 before its
    // first feature milestone, whose tempo switch stays 0. false (nothing changed) for a negative
    // jack count.
    bool readExpBlock(VXByteSpan payload, int jackCount, bool tempoSwitchLocked);
    // 0x70001 to 0x70007 reported alone. false when the payload is short, the slot lies outside
    // its list, or the address is no such item; then nothing changed. A tempo outside 40..300 is
    // ignored (returns true: the answer was read, not kept).
    bool storeExpItem(uint32_t address, VXByteSpan payload);

    // The six-byte 0xA0000 block; false (nothing changed) when shorter.
    bool readDrumBlock(VXByteSpan payload);
    // 0xA0001 to 0xA0005 reported alone; false when short or no such item.
    bool storeDrumItem(uint32_t address, VXByteSpan payload);

    // One message at a global address: the four one-byte blocks and their items, 0x70000 to
    // 0x70007, 0xA0000 to 0xA0005 and the firmware version. false when the address is none of
    // these rows; a malformed payload of a known row changes nothing and still returns true.
    bool analysisGlobalData(uint32_t address, VXByteSpan data);

Q_SIGNALS:
    // The processor reported this block, or an item in its range, once per message: a settings
    // page rebuilds from the record. Not for an item report that only repeats what the record
    // holds (the echo of a write); a whole block and items the record does not keep always tell.
    void blockAnswered(GlobalDataStruct::Block block);
    // Stored values changed: one item (its address), or a whole block (the group address:
    // 0x10000, 0x20000, 0x60000, 0x70000, 0x80000, 0xA0000). Once per write or answer.
    void itemChanged(uint32_t address);
    // The firmware text changed (a firmware-version answer).
    void firmwareVersionChanged();
    // The processor answered the firmware-version request (changed or not): the catalogue for
    // this model and firmware is loaded again.
    void firmwareVersionAnswered();
    // hasNewSoftware or hasNewFirmware changed: the app bar's red dots.
    void updateFlagsChanged();
    // The global tempo switch (`on`) or the global tempo changed, whatever stored it (the 0x70000
    // block, its items, a settings page, the editor's tempo control); once per answer or change,
    // and not for an answer that leaves both as they were.
    void globalTempoChanged(bool on, int bpm);

private:
    bool writeItem(uint32_t address, VXMapDataEle field);
    // globalTempoChanged when the switch or the tempo differ from what was last announced.
    void announceTempo();
    std::pair<int64_t, int64_t> _announcedTempo{GlobalDataEXP{}.bpmSwitch, GlobalDataEXP{}.bpmGlobal};
    // itemChanged, or kept back while a report is applied (announced only when it changed
    // something).
    void announce(uint32_t address);
    std::optional<std::vector<uint32_t>> _deferred;
    // The field of a one-byte item; null for the items that are not kept.
    int64_t* byteItemField(uint32_t address);
    const int64_t* byteItemField(uint32_t address) const;
    static bool isByteItem(uint32_t address);
    bool storeByteItemQuietly(uint32_t address, VXByteSpan payload);

    GlobalDataIO _ioData;
    GlobalDataUSBAudio _usbAudioData;
    GlobalDataMIDI _midiData;
    GlobalDataEXP _expData;
    GlobalDataDisplay _displayData;
    GlobalDataDrum _drumData;
    bool _hasNewSoftware = false;
    bool _hasNewFirmware = false;
    QString _appVersion = QStringLiteral("1.3.0");
    QString _firwareVersion = QStringLiteral("1.0.0");

    VXOutbox& _outbox;
    const VXConnectedDevice& _device;
    EventBus& _bus;
    JackCount _jackCount;
};
