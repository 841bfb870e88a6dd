/*
 * Keeps a local copy of the processor's global settings, grouped in blocks by the upper half of
 * the address, and moves values both ways. Setters change the copy, write the item through the
 * outbox and announce it. requestBlock() asks for a whole block; answers reach
 * analysisGlobalData() through the router, which passes the bytes to the store and read methods
 * here. Those report through announce(), which collects addresses while _deferred is engaged, so
 * listeners hear of a message after it has been stored.
 */
#include "model/GlobalDataStruct.h"

#include "model/VXCmdCodeAddr.h"
#include "model/VXConnectedDevice.h"
#include "usb_tools/VXMIDIMessage.h"
#include "usb_tools/VXOutbox.h"
#include "usb_tools/VXReplyRouter.h"

#include <QDebug>

#include <algorithm>
#include <memory>

namespace {

// Bytes from 0x80 up become negative: 0xFF is stored as -1, 0x7F as 127.
int64_t signedByte(uint8_t b) { return static_cast<int8_t>(b); }

// A list of `count` bytes from the cursor, each 0 to 255; empty (cursor unmoved) when it does not fit.
QList<int64_t> takeUnsignedList(VXByteSpan payload, size_t& cursor, int64_t count)
{
    QList<int64_t> out;
    // The subtraction is unsigned, so the cursor must not lie past the end. It cannot get there,
    // as a list is taken whole or not at all: with 10 bytes, cursor 8 and count 3, 3 > 2 and
    // nothing is taken.
    if (count < 0 || static_cast<uint64_t>(count) > payload.size() - cursor)
        return out;
    out.reserve(static_cast<qsizetype>(count));
    for (int64_t i = 0; i < count; ++i)
        out.append(payload[cursor++]);
    return out;
}

} // namespace

GlobalDataStruct::GlobalDataStruct(VXOutbox& outbox, VXReplyRouter& router, const VXConnectedDevice& device,
                                   EventBus& bus, JackCount jackCount, QObject* parent)
    : QObject(parent), _outbox(outbox), _device(device), _bus(bus), _jackCount(std::move(jackCount))
{
    const auto handler = [this](uint32_t address, const VXByteList& data) { analysisGlobalData(address, data); };
    // One handler gets both the block answers (item 0) and the single-item reports. It drops the
    // result of analysisGlobalData(), so an address unknown there passes in silence.
    for (uint32_t group : {0x10000u, 0x20000u, 0x60000u, 0x70000u, 0x80000u, 0xA0000u})
        router.ownRange(group, group + 0xFF, this, handler);
    router.own(VXCmdCodeAddr::VX_CMD_CODE_ADDR_FIRMWARE_VERSION, this, handler);
}

GlobalDataStruct::~GlobalDataStruct() = default;

// The payload is keyed by the address in decimal: 0x10001 goes in as "65537". A refused write is
// logged and not retried here.
bool GlobalDataStruct::writeItem(uint32_t address, VXMapDataEle field)
{
    VXPayloadMap payload;
    payload.insert(QString::number(address), std::move(field));
    if (!_outbox.write(address, payload)) {
        qWarning().noquote() << QStringLiteral("GlobalDataStruct: no processor connected; the write of 0x%1 is dropped")
                                    .arg(address, 0, 16);
        return false;
    }
    return true;
}

void GlobalDataStruct::requestBlock(Block block) { _outbox.request(static_cast<uint32_t>(block)); }

std::optional<GlobalDataStruct::Block> GlobalDataStruct::blockOfAddress(uint32_t address)
{
    // Each block's range runs from its group address to its last item, kept or not.
    const uint32_t item = address & 0xFFFF;
    // 0x1000C splits into group 1 and item 0xC, so it belongs to inputsAndOutputs; 0x10013 lies
    // beyond 0x12 and belongs to no block. Item 0, the block's own address, counts as part of it.
    switch (address >> 16) {
    case 0x1: return item <= 0x12 ? std::optional(Block::inputsAndOutputs) : std::nullopt;
    case 0x2: return item <= 9 ? std::optional(Block::usbAudio) : std::nullopt;
    case 0x6: return item <= 9 ? std::optional(Block::midi) : std::nullopt;
    case 0x7: return item <= 7 ? std::optional(Block::expAndTempo) : std::nullopt;
    case 0x8: return item <= 0xD ? std::optional(Block::display) : std::nullopt;
    case 0xA: return item <= 5 ? std::optional(Block::drum) : std::nullopt;
    default: return std::nullopt;
    }
}

// Some kept fields have no Item, such as 0x1000D, 0x70007 and the drum items; they are reached by
// address through item() and setItem(). An address returned here must be known to setItem(), or
// set() changes nothing and returns false.
uint32_t GlobalDataStruct::addressOf(Item item)
{
    switch (item) {
    case Item::inputModeL: return 0x10001;
    case Item::inputModeR: return 0x10002;
    case Item::unbalOut: return 0x10003;
    case Item::balOut: return 0x10004;
    case Item::groundLift: return 0x10005;
    case Item::unbalOutPutSource: return 0x10007;
    case Item::fxSndSource: return 0x10008;
    case Item::bypassMode: return 0x10009;
    case Item::v48: return 0x1000A;
    case Item::balOutPutSource: return 0x1000B;
    case Item::powerOnMode: return 0x1000C;
    case Item::outputMode: return 0x1000E;
    case Item::outputSource: return 0x1000F;
    case Item::noCabModelL: return 0x10010;
    case Item::noCabModelR: return 0x10011;
    case Item::recLevel12: return 0x20001;
    case Item::recLevel34: return 0x20002;
    case Item::recLevel56: return 0x20003;
    case Item::recLevel78: return 0x20004;
    case Item::monitorLevel: return 0x20005;
    case Item::usbUnbalOutPutSource: return 0x20006;
    case Item::usbFxSndSource: return 0x20007;
    case Item::usbBalOutPutSource: return 0x20008;
    case Item::usbOutputSource: return 0x20009;
    case Item::midiInSource: return 0x60001;
    case Item::inChannelDin: return 0x60002;
    case Item::inChannelUsb: return 0x60003;
    case Item::outChannelDin: return 0x60004;
    case Item::outChannelUsb: return 0x60005;
    case Item::clockOutDin: return 0x60006;
    case Item::clockOutUsb: return 0x60007;
    case Item::clockSource: return 0x60008;
    case Item::inChannelBt: return 0x60009;
    case Item::patchFsFunction: return 0x70005;
    case Item::bpmSwitch: return 0x70006;
    case Item::autoCabMatch: return 0x80001;
    case Item::patchModeDisplay: return 0x80002;
    case Item::unitMode: return 0x80003;
    case Item::bankSelectMode: return 0x80004;
    case Item::colorIndex: return 0x80006;
    case Item::displayTime: return 0x80007;
    case Item::brightness: return 0x8000A;
    case Item::ledStrip: return 0x8000B;
    case Item::fsModeDisplay: return 0x8000D;
    }
    return 0;
}

// The optional is dereferenced unchecked, so an Item needs a case in addressOf() whose address
// lies in a block; the fallback 0 lies in none.
GlobalDataStruct::Block GlobalDataStruct::blockOf(Item item) { return *blockOfAddress(addressOf(item)); }

bool GlobalDataStruct::set(Item item, int64_t value) { return setItem(addressOf(item), value); }

bool GlobalDataStruct::setJack(JackList list, int64_t slot, int64_t value)
{
    const uint32_t address = list == JackList::expFunction ? 0x70001 : list == JackList::singleFsFunction ? 0x70002 : 0x70003;
    return setJackItem(address, slot, value);
}

void GlobalDataStruct::announce(uint32_t address)
{
    // analysisGlobalData() engages the list for one message and emits itemChanged() for the
    // collected addresses itself, if the record really changed. Outside a message the signal goes
    // out at once, even when a setter stored the value already held.
    if (_deferred) {
        _deferred->push_back(address);
        return;
    }
    Q_EMIT itemChanged(address);
    announceTempo();
}

void GlobalDataStruct::announceTempo()
{
    // Compares with the pair last announced, so it can be called after unrelated changes too. From
    // (0, 120), a switch of 1 emits (true, 120), and storing 120 again emits nothing. A switch
    // value other than 1 is reported as off.
    const std::pair<int64_t, int64_t> now{_expData.bpmSwitch, _expData.bpmGlobal};
    if (now == _announcedTempo)
        return;
    // Remembered before the signal, so a slot that changes the tempo again is compared with this
    // pair, not an older one.
    _announcedTempo = now;
    Q_EMIT globalTempoChanged(now.first == 1, int(now.second));
}

// ---- writes -----------------------------------------------------------------------------------

bool GlobalDataStruct::setGlobalControlValue(uint32_t address, int64_t value, int lenght)
{
    return writeItem(address, VXMapDataEle(lenght, QStringLiteral("int"), value));
}

bool GlobalDataStruct::setGlobalControlValueExp(uint32_t address, int64_t slot, int64_t value)
{
    // Slot and value travel together as 16-bit numbers, four bytes in all, the layout
    // storeExpItem() reads for 0x70001 to 0x70003.
    return writeItem(address, VXMapDataEle(4, QStringLiteral("int16Array"), std::vector<int64_t> { slot, value }));
}

bool GlobalDataStruct::setGlobalControlValueInt32(int64_t value)
{
    return writeItem(0x70005, VXMapDataEle(4, QStringLiteral("int"), value));
}

void GlobalDataStruct::setFirwareVersion(const QString& version)
{
    if (version == _firwareVersion)
        return;
    _firwareVersion = version;
    Q_EMIT firmwareVersionChanged();
}

void GlobalDataStruct::setUpdateFlags(bool hasNewSoftware, bool hasNewFirmware)
{
    if (hasNewSoftware == _hasNewSoftware && hasNewFirmware == _hasNewFirmware)
        return;
    _hasNewSoftware = hasNewSoftware;
    _hasNewFirmware = hasNewFirmware;
    Q_EMIT updateFlagsChanged();
}

// Stores and announces the tempo without writing it to the processor, unlike setItem() with
// 0x70007.
void GlobalDataStruct::storeGlobalTempo(int64_t bpm)
{
    _expData.bpmGlobal = bpm;
    announce(0x70007);
}

// Empty for items the record does not keep and for the jack lists. analysisGlobalData() relies on
// this to tell an echo from an answer for an item not kept, so a newly kept field needs an entry
// here or in byteItemField().
std::optional<int64_t> GlobalDataStruct::item(uint32_t address) const
{
    if (const int64_t* field = byteItemField(address))
        return *field;
    switch (address) {
    case 0x70005: return _expData.patchFsFunction;
    case 0x70006: return _expData.bpmSwitch;
    case 0x70007: return _expData.bpmGlobal;
    case 0xA0001: return _drumData.sync;
    case 0xA0002: return _drumData.volume;
    case 0xA0003: return _drumData.bpm;
    case 0xA0004: return _drumData.pattern;
    case 0xA0005: return _drumData.play;
    default: return std::nullopt;
    }
}

// The value is stored and announced even when the outbox does not take the write. False therefore
// means either an unknown address, with nothing changed, or a known one whose new value is in the
// record but was not sent. Values are not range-checked.
bool GlobalDataStruct::setItem(uint32_t address, int64_t value)
{
    int64_t* field = byteItemField(address);
    // The length given to the written element: 1 for byte items and most others, 2 for the drum
    // tempo, 4 for 0x70005 and 0x70007.
    int width = 1;
    if (!field) {
        switch (address) {
        case 0x70005: field = &_expData.patchFsFunction; width = 4; break;
        case 0x70006: field = &_expData.bpmSwitch; break;
        case 0x70007: field = &_expData.bpmGlobal; width = 4; break;
        case 0xA0001: field = &_drumData.sync; break;
        case 0xA0002: field = &_drumData.volume; break;
        case 0xA0003: field = &_drumData.bpm; width = 2; break;
        case 0xA0004: field = &_drumData.pattern; break;
        case 0xA0005: field = &_drumData.play; break;
        default: return false;
        }
    }
    *field = value;
    const bool written = setGlobalControlValue(address, value, width);
    announce(address);
    return written;
}

bool GlobalDataStruct::setJackItem(uint32_t address, int64_t slot, int64_t value)
{
    QList<int64_t>* list = address == 0x70001 ? &_expData.expFunction
        : address == 0x70002                  ? &_expData.singleFsFunction
        : address == 0x70003                  ? &_expData.dualFsFunction
                                              : nullptr;
    // readExpBlock() sizes these lists: with 2 jacks dualFsFunction has slots 0 to 3, and slot 4
    // is refused before anything is stored or written.
    if (!list || slot < 0 || slot >= list->size())
        return false;
    (*list)[static_cast<qsizetype>(slot)] = value;
    const bool written = setGlobalControlValueExp(address, slot, value);
    announce(address);
    return written;
}

// ---- one-byte blocks ----------------------------------------------------------------------------

bool GlobalDataStruct::isByteItem(uint32_t address)
{
    // Tells whether the address lies in a one-byte block, not whether its value is kept: 0x10012
    // passes although byteItemField() has no field for it.
    const uint32_t group = address >> 16;
    const uint32_t item = address & 0xFFFF;
    switch (group) {
    case 0x1:
    case 0x2:
    case 0x6:
    case 0x8:
        // The largest block of the group: 18 inputs-and-outputs items whatever the firmware.
        return item >= 1
            && static_cast<int>(item) <= VXCmdCodeAddr::globalBlockItemCount(group << 16, VXDeviceModel::none, {});
    default:
        return false;
    }
}

const int64_t* GlobalDataStruct::byteItemField(uint32_t address) const
{
    return const_cast<GlobalDataStruct*>(this)->byteItemField(address);
}

// The one table from address to storage for byte items, shared by item(), setItem() and the
// processor's reports. Null is a normal result, so callers must test it.
int64_t* GlobalDataStruct::byteItemField(uint32_t address)
{
    GlobalDataIO& io = _ioData;
    GlobalDataUSBAudio& usb = _usbAudioData;
    GlobalDataMIDI& midi = _midiData;
    GlobalDataDisplay& d = _displayData;
    switch (address) {
    case 0x10001: return &io.inputModeL;
    case 0x10002: return &io.inputModeR;
    case 0x10003: return &io.unbalOut;
    case 0x10004: return &io.balOut;
    case 0x10005: return &io.groundLift;
    case 0x10007: return &io.unbalOutPutSource;
    case 0x10008: return &io.fxSndSource;
    case 0x10009: return &io.bypassMode;
    case 0x1000A: return &io.v48;
    case 0x1000B: return &io.balOutPutSource;
    case 0x1000C: return &io.powerOnMode;
    case 0x1000D: return &io.kanotrs;
    case 0x1000E: return &io.outputMode;
    case 0x1000F: return &io.outputSource;
    case 0x10010: return &io.noCabModelL;
    case 0x10011: return &io.noCabModelR;

    case 0x20001: return &usb.recLevel12;
    case 0x20002: return &usb.recLevel34;
    case 0x20003: return &usb.recLevel56;
    case 0x20004: return &usb.recLevel78;
    case 0x20005: return &usb.monitorLevel;
    case 0x20006: return &usb.unbalOutPutSource;
    case 0x20007: return &usb.fxSndSource;
    case 0x20008: return &usb.balOutPutSource;
    case 0x20009: return &usb.outputSource;

    case 0x60001: return &midi.midiInSource;
    case 0x60002: return &midi.inChannelDin;
    case 0x60003: return &midi.inChannelUsb;
    case 0x60004: return &midi.outChannelDin;
    case 0x60005: return &midi.outChannelUsb;
    case 0x60006: return &midi.clockOutDin;
    case 0x60007: return &midi.clockOutUsb;
    case 0x60008: return &midi.clockSource;
    case 0x60009: return &midi.inChannelBt;

    case 0x80001: return &d.autoCabMatch;
    case 0x80002: return &d.patchModeDisplay;
    case 0x80003: return &d.unitMode;
    case 0x80004: return &d.bankSelectMode;
    case 0x80006: return &d.colorIndex;
    case 0x80007: return &d.displayTime;
    case 0x8000A: return &d.brightness;
    case 0x8000B: return &d.ledStrip;
    case 0x8000D: return &d.fsModeDisplay;
    default: return nullptr; // 0x10006, 0x10012, 0x80005, 0x80008, 0x80009, 0x8000C: not kept
    }
}

// Stores without announcing, so that storeByteBlock() can announce once for the whole block. True
// means the item was recognised, even if it is not kept.
bool GlobalDataStruct::storeByteItemQuietly(uint32_t address, VXByteSpan payload)
{
    if (!isByteItem(address) || payload.empty())
        return false;
    if (int64_t* field = byteItemField(address))
        *field = signedByte(payload[0]);
    return true;
}

bool GlobalDataStruct::storeByteItem(uint32_t address, VXByteSpan payload)
{
    if (!storeByteItemQuietly(address, payload))
        return false;
    if (byteItemField(address))
        announce(address);
    return true;
}

void GlobalDataStruct::storeByteBlock(uint32_t group, VXByteSpan payload, int itemCount)
{
    // Byte i belongs to item i + 1: the first byte of 0x20000 goes to 0x20001. The shorter of
    // count and payload wins, so 17 bytes for 18 items leave the last one as it was. With nothing
    // to store, nothing is announced.
    const size_t n = itemCount > 0 ? std::min(static_cast<size_t>(itemCount), payload.size()) : 0;
    for (size_t i = 0; i < n; ++i)
        storeByteItemQuietly(group + static_cast<uint32_t>(i + 1), payload.subspan(i, 1));
    if (n > 0)
        announce(group);
}

// ---- 0x70000 ------------------------------------------------------------------------------------

bool GlobalDataStruct::readExpBlock(VXByteSpan payload, int jackCount, bool tempoSwitchLocked)
{
    // The one refusal. A payload that ends early still returns true, and patchFsFunction and
    // bpmGlobal keep their values if their bytes are absent.
    if (jackCount < 0)
        return false;
    const int64_t n = jackCount;
    GlobalDataEXP& exp = _expData;
    // Done up front, so a locked switch ends as 0 even if the payload stops before its byte.
    if (tempoSwitchLocked)
        exp.bpmSwitch = 0;
    size_t cursor = 0;
    // With 2 jacks the five lists take 2, 2, 4, 4 and 2 bytes. patchFsFunction then sits at offset
    // 14, the switch at 15 and the tempo at 16 and 17, 18 bytes in all.
    exp.expFunction = takeUnsignedList(payload, cursor, n);
    exp.singleFsFunction = takeUnsignedList(payload, cursor, n);
    exp.dualFsFunction = takeUnsignedList(payload, cursor, 2 * n);
    // Two lists the app does not keep follow; they are skipped under the same rule.
    takeUnsignedList(payload, cursor, 2 * n);
    takeUnsignedList(payload, cursor, n);
    if (cursor < payload.size())
        exp.patchFsFunction = signedByte(payload[cursor++]);
    if (cursor < payload.size()) {
        // The byte is consumed even when the switch is locked; otherwise the tempo would be read
        // one byte early.
        const int64_t value = signedByte(payload[cursor++]);
        exp.bpmSwitch = tempoSwitchLocked ? 0 : value;
    }
    if (payload.size() - cursor >= 2)
        exp.bpmGlobal = CoverCharListToInt(payload.subspan(cursor, 2), 2);
    announce(0x70000);
    return true;
}

bool GlobalDataStruct::storeExpItem(uint32_t address, VXByteSpan payload)
{
    GlobalDataEXP& exp = _expData;
    switch (address) {
    case 0x70001:
    case 0x70002:
    case 0x70003: {
        if (payload.size() < 4)
            return false;
        QList<int64_t>& list = address == 0x70001 ? exp.expFunction
            : address == 0x70002                  ? exp.singleFsFunction
                                                  : exp.dualFsFunction;
        const int64_t slot = CoverCharListToInt(payload, 2);
        if (slot < 0 || slot >= list.size())
            return false;
        list[static_cast<qsizetype>(slot)] = CoverCharListToInt(payload.subspan(2), 2);
        announce(address);
        return true;
    }
    case 0x70005:
    case 0x70006:
    case 0x70007: {
        if (payload.size() < 4)
            return false;
        // As single items these are four bytes wide, though the block carries the first two in one
        // byte and the tempo in two. A tempo that isRealBpm() turns down is not stored or
        // announced, yet the message counts as handled.
        const int64_t value = CoverCharListToInt(payload, 4);
        if (address == 0x70005)
            exp.patchFsFunction = value;
        else if (address == 0x70006)
            exp.bpmSwitch = value;
        else if (isRealBpm(value))
            exp.bpmGlobal = value;
        else
            return true;
        announce(address);
        return true;
    }
    default:
        return false;
    }
}

// ---- 0xA0000 ------------------------------------------------------------------------------------

bool GlobalDataStruct::readDrumBlock(VXByteSpan payload)
{
    // All or nothing: sync, volume, two bytes of tempo, pattern and play must be there, or the
    // record stays untouched.
    if (payload.size() < 6)
        return false;
    GlobalDataDrum& drum = _drumData;
    drum.sync = payload[0];
    drum.volume = payload[1];
    drum.bpm = CoverCharListToInt(payload.subspan(2), 2);
    drum.pattern = payload[4];
    drum.play = payload[5];
    announce(0xA0000);
    return true;
}

bool GlobalDataStruct::storeDrumItem(uint32_t address, VXByteSpan payload)
{
    GlobalDataDrum& drum = _drumData;
    switch (address) {
    case 0xA0001:
    case 0xA0002:
    case 0xA0004:
    case 0xA0005: {
        if (payload.empty())
            return false;
        const int64_t value = signedByte(payload[0]);
        if (address == 0xA0001)
            drum.sync = value;
        else if (address == 0xA0002)
            drum.volume = value;
        else if (address == 0xA0004)
            drum.pattern = value;
        else
            drum.play = value;
        announce(address);
        return true;
    }
    case 0xA0003:
        // The tempo is the one drum item of two bytes, matching the width setItem() writes.
        if (payload.size() < 2)
            return false;
        drum.bpm = CoverCharListToInt(payload, 2);
        announce(address);
        return true;
    default:
        return false;
    }
}
