/*
 * Holds the lookup table of protocol addresses and builds the payloads sent under them. The table
 * is filled and sorted once at start-up and only read afterwards, which is what lets find search
 * it by halves and hand out pointers into it. Each payload builder returns a map of named fields,
 * every field carrying a byte length, a type tag and a value made by the small field helpers.
 * Nothing is encoded or sent here, and the builders neither check ranges nor know the address
 * their payload will travel under, so the caller must pair the two correctly.
 */
#include "model/VXCmdCodeAddr.h"

#include "res/vx_functions.h"

#include <algorithm>

namespace {

using A = VXCmdCodeAddr;

// Turns the constant's own spelling into the label with #constant, so renaming a constant also
// changes the text that labelOf returns.
#define VX_ENTRY(constant, description) A::Entry{A::constant, #constant, description}

// A lambda called on the spot lets the table be sorted while it is built and still be const
// afterwards.
const std::vector<A::Entry> kTable = [] {
    std::vector<A::Entry> t = {
        VX_ENTRY(VX_CMD_CODE_ADDR_BOOT_PROBE, "boot-mode probe"),
        VX_ENTRY(VX_CMD_CODE_ADDR_BOOT, "boot address"),
        VX_ENTRY(VX_CMD_CODE_ADDR_BOOT_JUMP, "boot-loader jump"),
        VX_ENTRY(VX_CMD_CODE_ADDR_GLOBAL_IO, "inputs and outputs"),
        VX_ENTRY(VX_CMD_CODE_ADDR_GLOBAL_USB_AUDIO, "USB audio"),
        VX_ENTRY(VX_CMD_CODE_ADDR_GLOBAL_EQ, "global EQ"),
        VX_ENTRY(VX_CMD_CODE_ADDR_EQ_ON_OFF, "global EQ switch"),
        VX_ENTRY(VX_CMD_CODE_ADDR_EQ_PARAM, "global EQ parameter"),
        VX_ENTRY(VX_CMD_CODE_ADDR_EQ_OUTPUT, "global EQ output"),
        VX_ENTRY(VX_CMD_CODE_ADDR_EQ_SWITCH, "global EQ reset"),
        VX_ENTRY(VX_CMD_CODE_ADDR_GLOBAL_MIDI, "MIDI settings"),
        VX_ENTRY(VX_CMD_CODE_ADDR_GLOBAL_EXP, "expression pedals, external footswitches and global tempo"),
        VX_ENTRY(VX_CMD_CODE_ADDR_EXP_JACK_FUNCTION, "EXP/CTRL jack function"),
        VX_ENTRY(VX_CMD_CODE_ADDR_EXT_FS_SINGLE_FUNCTION, "single external footswitch function"),
        VX_ENTRY(VX_CMD_CODE_ADDR_EXT_FS_DUAL_FUNCTION, "dual external footswitch function"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PATCH_FS_FUNCTION, "patch footswitch function"),
        VX_ENTRY(VX_CMD_CODE_ADDR_GLOBAL_TEMPO_SWITCH, "global tempo on/off"),
        VX_ENTRY(VX_CMD_CODE_ADDR_GLOBAL_TEMPO, "global tempo"),
        VX_ENTRY(VX_CMD_CODE_ADDR_GLOBAL_DISPLAY, "device display and controls"),
        VX_ENTRY(VX_CMD_CODE_ADDR_CURRENT_PRESET_INDEX, "current patch index"),
        VX_ENTRY(VX_CMD_CODE_ADDR_DRUM, "drum machine"),
        VX_ENTRY(VX_CMD_CODE_ADDR_DRUM_SYNC, "drum sync"),
        VX_ENTRY(VX_CMD_CODE_ADDR_DRUM_VOLUME, "drum volume"),
        VX_ENTRY(VX_CMD_CODE_ADDR_DRUM_TEMPO, "drum tempo"),
        VX_ENTRY(VX_CMD_CODE_ADDR_DRUM_PATTERN, "drum pattern"),
        VX_ENTRY(VX_CMD_CODE_ADDR_DRUM_PLAY, "drum play"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PRESET_DATA, "patch data"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PRESET_TRANSFER, "patch transfer"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PRESET_INFO, "patch information (style acknowledgement)"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PRESET_NAME, "patch name"),
        VX_ENTRY(VX_COMD_CODE_ADDR_PRESET_INFO_TYPE, "patch style"),
        VX_ENTRY(VX_CMD_CODE_ADDR_QUICK_KNOB, "quick-access knob"),
        VX_ENTRY(VX_CMD_CODE_ADDR_FS_BLOCK, "footswitch block"),
        VX_ENTRY(VX_CMD_CODE_ADDR_FS_CLICK_FUNCTIONS, "footswitch click functions"),
        VX_ENTRY(VX_CMD_CODE_ADDR_CHAIN_ORDER, "chain order"),
        VX_ENTRY(VX_CMD_CODE_ADDR_SLOT_MODEL, "slot model"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PARAM_VALUE, "parameter value"),
        VX_ENTRY(VX_CMD_CODE_ADDR_WHOLE_SLOT, "whole slot"),
        VX_ENTRY(VX_CMD_CODE_ADDR_CHAIN_INPUT_SOURCE, "input source of a chain"),
        VX_ENTRY(VX_CMD_CODE_ADDR_CHAIN_OUTPUT_SOURCE, "output source of a chain"),
        VX_ENTRY(VX_CMD_CODE_ADDR_INPUT_SOURCE_PARAM, "input source parameter"),
        VX_ENTRY(VX_CMD_CODE_ADDR_OUTPUT_SOURCE_PARAM, "output source parameter"),
        VX_ENTRY(VX_CMD_CODE_ADDR_SPLIT_NODE_POSITION, "split node position"),
        VX_ENTRY(VX_CMD_CODE_ADDR_MIX_NODE_POSITION, "mix node position"),
        VX_ENTRY(VX_CMD_CODE_ADDR_SPLIT_MODE, "split mode"),
        VX_ENTRY(VX_CMD_CODE_ADDR_MIX_MODE, "mix mode"),
        VX_ENTRY(VX_CMD_CODE_ADDR_SPLIT_NODE_PARAM, "split node parameter"),
        VX_ENTRY(VX_CMD_CODE_ADDR_MIX_NODE_PARAM, "mix node parameter"),
        VX_ENTRY(VX_CMD_CODE_ADDR_ROUTING_SUMMARY, "routing summary"),
        VX_ENTRY(VX_CMD_CODE_ADDR_EXP_BLOCK, "EXP block"),
        VX_ENTRY(VX_CMD_CODE_ADDR_EXP_TARGET_REPORT, "EXP target report"),
        VX_ENTRY(VX_CMD_CODE_ADDR_EXP_TARGET, "EXP target"),
        VX_ENTRY(VX_CMD_CODE_ADDR_EXP_RANGE, "EXP range"),
        VX_ENTRY(VX_CMD_CODE_ADDR_EXP_REPORT, "EXP report"),
        VX_ENTRY(VX_CMD_CODE_ADDR_CTRL_SWITCH_ROW, "ctrl switch row"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PRESET_LIST, "patch list"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PRESET_LIST_CHANGED, "patch list changed"),
        VX_ENTRY(VX_CMD_CODE_ADDR_SCENE_VOLUME, "scene volume"),
        VX_ENTRY(VX_CMD_CODE_ADDR_SCENE_TEMPO, "scene tempo"),
        VX_ENTRY(VX_CMD_CODE_ADDR_SCENE_SLOT_STATES, "slot states of a scene"),
        VX_ENTRY(VX_CMD_CODE_ADDR_SCENE_SLOT_PARAMS, "parameters of a slot in a scene"),
        VX_ENTRY(VX_CMD_CODE_ADDR_SCENE_NAME, "scene name"),
        VX_ENTRY(VX_CMD_CODE_ADDR_ALL_SCENE_SLOT_STATES, "slot states of all scenes"),
        VX_ENTRY(VX_CMD_CODE_ADDR_SLOT_COPIED, "slot copied on the processor"),
        VX_ENTRY(VX_CMD_CODE_ADDR_SLOT_EMPTIED, "slot emptied on the processor"),
        VX_ENTRY(VX_CMD_CODE_ADDR_SLOT_PASTE, "slot pasted"),
        VX_ENTRY(VX_CMD_CODE_ADDR_SLOT_COST, "processing cost of a slot"),
        VX_ENTRY(VX_CMD_CODE_ADDR_MIDI_BLOCK, "MIDI block"),
        VX_ENTRY(VX_CMD_CODE_ADDR_FS_MIDI_ENTRY, "footswitch MIDI entry"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PATCH_MIDI_ENTRY, "patch MIDI entry"),
        VX_ENTRY(VX_CMD_CODE_ADDR_TEMPLATE_ROUTING, "routing of a template"),
        VX_ENTRY(VX_CMD_CODE_ADDR_TEMPLATE_REQUEST_DONE, "user template request done"),
        VX_ENTRY(VX_CMD_CODE_ADDR_TEMPLATE_SAVE, "save user template"),
        VX_ENTRY(VX_CMD_CODE_ADDR_TEMPLATE_APPLY, "apply template"),
        VX_ENTRY(VX_CMD_CODE_ADDR_TEMPLATE_NAMES, "user template names"),
        VX_ENTRY(VX_CMD_CODE_ADDR_CURRENT_SCENE, "current scene"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PRESET_CHANGED, "unsaved-change mark of the current patch"),
        VX_ENTRY(VX_CMD_CODE_ADDR_FIRMWARE_VERSION, "firmware version"),
        VX_ENTRY(VX_CMD_CODE_ADDR_LEVEL_REPORT, "level report"),
        VX_ENTRY(VX_CMD_CODE_ADDR_LEVEL_REPORT_2, "level report"),
        VX_ENTRY(VX_DYNAMIC_DATA_SINGLE_OVERLOAD, "processing overload"),
        VX_ENTRY(VX_CMD_CODE_ADDR_ALG_TIMES, "processing-cost tables"),
        VX_ENTRY(VX_CMD_CODE_ADDR_IR_WRITE, "user IR write"),
        VX_ENTRY(VX_CMD_CODE_ADDR_IR_DELETE, "user IR delete"),
        VX_ENTRY(VX_CMD_CODE_RENAME_IR, "user IR rename"),
        VX_ENTRY(VX_CMD_CODE_ADDR_IR_NAMES, "user IR names"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PRESET_SAVE, "save the current patch"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PRESET_DELETE, "patch delete"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PRESET_SWAP, "patch swap"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PRESET_COPY, "patch copy"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PRESET_MOVE, "patch move"),
        VX_ENTRY(VX_CMD_CODE_ADDR_FACTORY_RESET, "factory reset"),
        VX_ENTRY(VX_CMD_CODE_ADDR_WIRELESS_INFO, "wireless-driver section information"),
        VX_ENTRY(VX_CMD_CODE_ADDR_WIRELESS_END, "wireless-driver section end"),
        VX_ENTRY(VX_CMD_CODE_ADDR_WIRELESS_DATA, "wireless-driver data block"),
        VX_ENTRY(VX_CMD_CODE_ADDR_WIRELESS_BOOT, "boot address of the wireless-driver transfer"),
        VX_ENTRY(VX_CMD_CODE_ADDR_ENTER_UPDATE_MODE, "restart in update mode"),
        VX_ENTRY(VX_CMD_CODE_ADDR_STATUS_FLAG, "status flag"),
        VX_ENTRY(VX_CMD_CODE_ADDR_SYSTEM_LOG, "system log"),
        VX_ENTRY(VX_CMD_CODE_ADDR_LOCK_CAPTURE, "lock: capture running"),
        VX_ENTRY(VX_CMD_CODE_ADDR_UNLOCK, "unlock"),
        VX_ENTRY(VX_CMD_CODE_ADDR_DEVICE_INFO, "device information"),
        VX_ENTRY(VX_CMD_CODE_ADDR_LOCK_INTERNET, "lock: Internet function running"),
        VX_ENTRY(VX_CMD_CODE_ADDR_UNLOCK_INTERNET, "unlock after the Internet function"),
        VX_ENTRY(VX_CMD_CODE_ADDR_PRE_LISTEN_END, "end of pre-listen"),
        VX_ENTRY(VX_CMD_CODE_ADDR_SCREEN_LOCK_STATE, "screen-lock state"),
        VX_ENTRY(VX_CMD_CODE_ADDR_OPERATION_RESULT, "operation result"),
        VX_ENTRY(VX_CMD_CODE_ADDR_CAPTURE_TRANSFER, "capture transfer"),
        VX_ENTRY(VX_CMD_CODE_ADDR_CAPTURE_DELETE, "capture delete"),
        VX_ENTRY(VX_CMD_CODE_ADDR_CAPTURE_RENAME, "capture rename"),
        VX_ENTRY(VX_CMD_CODE_ADDR_CAPTURE_LIST, "capture list"),
    };
    // find relies on ascending addresses; sorting here means a new entry may be added anywhere in
    // the list above.
    std::sort(t.begin(), t.end(), [](const A::Entry& a, const A::Entry& b) { return a.address < b.address; });
    return t;
}();

#undef VX_ENTRY

// The length is the field's width in bytes and is chosen by the caller; the value is held as 64
// bits whatever the width, so it must fit the width given.
VXMapDataEle intField(int length, int64_t value) { return VXMapDataEle(length, QStringLiteral("int"), value); }
// The field is declared four bytes wide although the value is still held as a double here.
VXMapDataEle floatField(double value) { return VXMapDataEle(4, QStringLiteral("float"), value); }
// The length is the fixed width of the field, not that of the text, which is handed on without
// being cut or padded here.
VXMapDataEle textField(int length, const QString& text) { return VXMapDataEle(length, QStringLiteral("string"), text); }
VXMapDataEle bytesField(const std::vector<int64_t>& bytes)
{
    // The length follows from the number of items, one byte each, so the caller's list alone
    // decides how long the field is.
    return VXMapDataEle(static_cast<int>(bytes.size()), QStringLiteral("charArray"), bytes);
}
VXMapDataEle bytesField(const VXByteList& bytes)
{
    // Widens each byte to 64 bits so that both overloads end in the same field form; a byte of
    // 0xFF becomes 255, not -1.
    return bytesField(std::vector<int64_t>(bytes.begin(), bytes.end()));
}
VXMapDataEle int8Items(const std::vector<int64_t>& items)
{
    // Sized like bytesField, one byte per item, but tagged int8Array instead of charArray.
    return VXMapDataEle(static_cast<int>(items.size()), QStringLiteral("int8Array"), items);
}
// A slot always carries 25 parameters; a shorter list rejects the payload rather than sending a
// message the processor would misread.
constexpr int kSlotParameterCount = 25;
VXMapDataEle slotParameters(const std::vector<double>& items)
{
    // The length is 25 * 4 = 100 bytes whatever the list holds, so a list of another size
    // disagrees with it.
    return VXMapDataEle(kSlotParameterCount * 4, QStringLiteral("floatArray"), items);
}

} // namespace

const std::vector<VXCmdCodeAddr::Entry>& VXCmdCodeAddr::table() { return kTable; }

const VXCmdCodeAddr::Entry* VXCmdCodeAddr::find(uint32_t address)
{
    // lower_bound gives the first entry whose address is not smaller, which need not be a match.
    // For 0x5000005 it stops at 0x5000006, so the address is compared again below.
    const auto it = std::lower_bound(kTable.begin(), kTable.end(), address,
                                     [](const Entry& e, uint32_t a) { return e.address < a; });
    // The end test must precede the dereference, since an address above the last entry yields
    // end(). The pointer stays valid because the table never changes.
    return it != kTable.end() && it->address == address ? &*it : nullptr;
}

QString VXCmdCodeAddr::labelOf(uint32_t address)
{
    // Returns the constant's name, not the description, which sits in the entry's name field.
    if (const Entry* e = find(address))
        return QString::fromLatin1(e->label);
    // The digits come out in lower case without leading zeros, so an unknown 0x500001F reads
    // "0x500001f".
    return QStringLiteral("0x") + QString::number(address, 16);
}

int VXCmdCodeAddr::globalBlockItemCount(uint32_t address, VXDeviceModel model, const QString& firmwareVersion)
{
    switch (address) {
    case VX_CMD_CODE_ADDR_GLOBAL_IO: {
        QString v = firmwareVersion;
        // The letters are removed wherever they stand, so "V1.0.3" and "V1.0.3B" both compare as
        // 1.0.3. Only the capitals are removed.
        v.remove(QLatin1Char('V'));
        v.remove(QLatin1Char('B'));
        // A result of 1 means newer than 1.0.3. On a qx720, 1.0.3 itself still gives 13 items and
        // 1.0.4 gives 18; other models give 18 whatever their firmware.
        const bool oldIo = model == VXDeviceModel::qx720 && compareVersion(v, QStringLiteral("1.0.3")) != 1;
        return oldIo ? 13 : 18;
    }
    case VX_CMD_CODE_ADDR_GLOBAL_USB_AUDIO:
    case VX_CMD_CODE_ADDR_GLOBAL_MIDI:
        return 9;
    case VX_CMD_CODE_ADDR_GLOBAL_DISPLAY:
        return 13;
    default:
        return 0;
    }
}

namespace VXCmdPayload {

VXPayloadMap emptyRequest()
{
    // The map is not empty: it holds one field of length 0.
    return {{QStringLiteral("data"), VXMapDataEle(0, QStringLiteral("charArray"), std::vector<int64_t>{})}};
}

VXPayloadMap presetIndex(int index) { return {{QStringLiteral("index"), intField(4, index)}}; }

VXPayloadMap presetTransfer(int index, const VXByteList& sectionStream)
{
    // The index takes four bytes and the stream follows at its full length, so a stream of 100
    // bytes makes 104 in total.
    return {{QStringLiteral("index"), intField(4, index)}, {QStringLiteral("data"), bytesField(sectionStream)}};
}

VXPayloadMap presetName(int position, const QString& name)
{
    // The name field is 17 bytes wide, the same width as one name in the capture list answer, and
    // the payload adds up to 21 bytes.
    return {{QStringLiteral("pos"), intField(4, position)}, {QStringLiteral("presetName"), textField(17, name)}};
}

VXPayloadMap presetStyle(int presetNumber, const QString& style)
{
    return {{QStringLiteral("PrstNum"), intField(4, presetNumber)}, {QStringLiteral("PatchType"), textField(10, style)}};
}

namespace {
// Shared by the two public forms, which differ only in the width of param: 1 + 1 + 1 + 4 leaves 7
// bytes before it, giving 8 or 9 in all.
VXPayloadMap quickKnob(int index, int target, int category, int64_t modelCode, int param, int paramWidth)
{
    return {{QStringLiteral("index"), intField(1, index)},
            {QStringLiteral("target"), intField(1, target)},
            {QStringLiteral("mode"), intField(1, category)},
            {QStringLiteral("effect"), intField(4, modelCode)},
            {QStringLiteral("param"), intField(paramWidth, param)}};
}
} // namespace

VXPayloadMap quickKnobTarget(int index, int target, int category, int64_t modelCode, int param)
{
    return quickKnob(index, target, category, modelCode, param, 1);
}

VXPayloadMap quickKnobParam(int index, int target, int category, int64_t modelCode, int param)
{
    // Two bytes for param let it exceed 255, which the one-byte form of quickKnobTarget cannot
    // hold.
    return quickKnob(index, target, category, modelCode, param, 2);
}

VXPayloadMap footswitchClickFunctions(const std::vector<int64_t>& codes)
{
    // The number of codes sets the payload length, so the caller must pass one for each
    // footswitch, in order.
    return {{QStringLiteral("data"), int8Items(codes)}};
}

VXPayloadMap chainOrder(const std::vector<int64_t>& sequence) { return {{QStringLiteral("sequence"), int8Items(sequence)}}; }

VXPayloadMap slotModel(int slot, int category, int64_t modelCode, int onOff)
{
    // Here "algID" carries the category, while parameterValue uses the same key for a parameter
    // id. The fields add up to 7 bytes.
    return {{QStringLiteral("slot"), intField(1, slot)},
            {QStringLiteral("algID"), intField(1, category)},
            {QStringLiteral("model"), intField(4, modelCode)},
            {QStringLiteral("onOff"), intField(1, onOff)}};
}

VXPayloadMap parameterValue(int slot, int parameterId, double value)
{
    // Slot and parameter id take two bytes each here, unlike the one-byte slot of slotModel; with
    // the float that makes 8 bytes.
    return {{QStringLiteral("slot"), intField(2, slot)},
            {QStringLiteral("algID"), intField(2, parameterId)},
            {QStringLiteral("param"), floatField(value)}};
}

VXPayloadMap chainInputSource(int chain, int source)
{
    // Differs from chainOutputSource only in the key of the second field; both are two 16-bit
    // integers.
    return {{QStringLiteral("chain"), intField(2, chain)}, {QStringLiteral("InputSource"), intField(2, source)}};
}

VXPayloadMap chainOutputSource(int chain, int source)
{
    return {{QStringLiteral("chain"), intField(2, chain)}, {QStringLiteral("OutputSource"), intField(2, source)}};
}

VXPayloadMap sourceParameter(int chain, int parameter, double value)
{
    // Serves input and output sources alike. Nothing in the payload tells them apart, so the
    // address alone decides which side is changed.
    return {{QStringLiteral("chain"), intField(2, chain)},
            {QStringLiteral("paraNum"), intField(2, parameter)},
            {QStringLiteral("param"), floatField(value)}};
}

// The key says "expIndex", but the value is a node position or the split mode, depending on the
// address it is sent under.
VXPayloadMap routingIndex(int value) { return {{QStringLiteral("expIndex"), intField(4, value)}}; }

VXPayloadMap nodeParameter(int parameter, double value)
{
    // The mix node uses this layout too, under the same "SplitNodePara" key. The parameter number
    // is four bytes wide, against two in sourceParameter.
    return {{QStringLiteral("paranum"), intField(4, parameter)}, {QStringLiteral("SplitNodePara"), floatField(value)}};
}

VXPayloadMap expTarget(int exp, int control, int target, int category, int64_t modelCode, int param)
{
    // Has the quick knob's fields with ctrlIndex added after the index, and a one-byte param: 9
    // bytes in all.
    return {{QStringLiteral("index"), intField(1, exp)},
            {QStringLiteral("ctrlIndex"), intField(1, control)},
            {QStringLiteral("target"), intField(1, target)},
            {QStringLiteral("mode"), intField(1, category)},
            {QStringLiteral("effect"), intField(4, modelCode)},
            {QStringLiteral("param"), intField(1, param)}};
}

VXPayloadMap expRange(int exp, int control, double min, double max, double curve)
{
    // Both indexes are two bytes wide here but one byte in expTarget, so the two layouts cannot
    // share their leading fields. The total is 2 + 2 + 3 * 4 = 16 bytes.
    return {{QStringLiteral("expIndex"), intField(2, exp)},
            {QStringLiteral("ctrlIndex"), intField(2, control)},
            {QStringLiteral("min"), floatField(min)},
            {QStringLiteral("max"), floatField(max)},
            {QStringLiteral("curve"), floatField(curve)}};
}

VXPayloadMap ctrlSwitchRow(int ctrl, const std::vector<int64_t>& slots)
{
    // The row is as long as the list given, after one byte for the ctrl.
    return {{QStringLiteral("index"), intField(1, ctrl)}, {QStringLiteral("data"), bytesField(slots)}};
}

VXPayloadMap sceneValue(int scene, int value)
{
    // Volume and tempo of a scene share this form, and the value must fit 16 bits.
    return {{QStringLiteral("index"), intField(2, scene)}, {QStringLiteral("data"), intField(2, value)}};
}

VXPayloadMap sceneSlotStates(int scene, const std::vector<int64_t>& states)
{
    // One byte for the scene, then one for each state given, so 12 states would make 13 bytes.
    return {{QStringLiteral("sceneIndex"), intField(1, scene)}, {QStringLiteral("states"), int8Items(states)}};
}

VXPayloadMap sceneSlotParameters(int scene, int slot, const std::vector<double>& parameters)
{
    // The keys do not match their contents: for scene 2 and slot 5, "slot" holds 2 and "algID"
    // holds 5. Exchanging them would address another scene and slot.
    return {{QStringLiteral("slot"), intField(2, scene)},
            {QStringLiteral("algID"), intField(2, slot)},
            {QStringLiteral("model"), slotParameters(parameters)}};
}

VXPayloadMap sceneName(int scene, const QString& name)
{
    // The name field is only 8 bytes wide, the shortest text field among these payloads.
    return {{QStringLiteral("index"), intField(4, scene)}, {QStringLiteral("name"), textField(8, name)}};
}

VXPayloadMap slotPaste(int slot, int category, int state, int64_t modelCode, const std::vector<double>& parameters)
{
    // Carries a complete slot in one message: 2 + 1 + 1 + 4 bytes of header and 100 bytes of
    // parameters, 108 in all. The parameter list must hold 25 values.
    return {{QStringLiteral("slotID"), intField(2, slot)},
            {QStringLiteral("mod"), intField(1, category)},
            {QStringLiteral("state"), intField(1, state)},
            {QStringLiteral("alg"), intField(4, modelCode)},
            {QStringLiteral("params"), slotParameters(parameters)}};
}

VXPayloadMap slotCost(int slot) { return {{QStringLiteral("slotID"), intField(4, slot)}}; }

VXPayloadMap footswitchMidiEntry(int footswitch, int entry, const std::vector<int64_t>& data)
{
    // The data length is fixed at 3 instead of following the list, so data must hold exactly three
    // items.
    return {{QStringLiteral("fs"), intField(4, footswitch)},
            {QStringLiteral("id"), intField(4, entry)},
            {QStringLiteral("data"), VXMapDataEle(3, QStringLiteral("charArray"), data)}};
}

VXPayloadMap patchMidiEntry(int entry, const std::vector<int64_t>& data)
{
    // The patch form drops the footswitch number but keeps the fixed three-byte entry, giving 7
    // bytes instead of 11.
    return {{QStringLiteral("id"), intField(4, entry)},
            {QStringLiteral("data"), VXMapDataEle(3, QStringLiteral("charArray"), data)}};
}

VXPayloadMap saveUserTemplate(int templateNumber, const QString& name)
{
    // User templates are numbered from 5 in the message: template 0 is saved as id 5, template 2
    // as id 7.
    return {{QStringLiteral("id"), intField(4, templateNumber + 5)}, {QStringLiteral("name"), textField(12, name)}};
}

// The id is sent as given, without the 5 that saveUserTemplate adds, so a caller applying a user
// template must pass the shifted number.
VXPayloadMap applyTemplate(int id) { return {{QStringLiteral("id"), intField(4, id)}}; }

VXPayloadMap currentScene(int scene) { return {{QStringLiteral("index"), intField(1, scene)}}; }

VXPayloadMap userIrDelete(int number)
{
    // Takes the app's number and adds the offset itself: 0 is sent as 30 and 19 as 49. Passing a
    // number already converted would shift it twice.
    return {{QStringLiteral("id"), intField(4, VXCmdCodeAddr::userIrToWire(number))}};
}

VXPayloadMap userIrRename(int number, const QString& name)
{
    // Must use the same conversion as userIrDelete, so that one app number means the same IR in
    // both messages.
    return {{QStringLiteral("id"), intField(4, VXCmdCodeAddr::userIrToWire(number))},
            {QStringLiteral("name"), textField(32, name)}};
}

VXPayloadMap presetCopy(int destination, int source)
{
    // The destination comes first, in the arguments as in the fields: presetCopy(3, 7) copies
    // patch 7 to 3. Both are plain ints, so the compiler will not notice an exchange.
    return {{QStringLiteral("des"), intField(4, destination)}, {QStringLiteral("src"), intField(4, source)}};
}

VXPayloadMap presetMove(int newIndex, int oldIndex)
{
    // As in presetCopy, the target position comes before the present one.
    return {{QStringLiteral("newIndex"), intField(4, newIndex)}, {QStringLiteral("oldIndex"), intField(4, oldIndex)}};
}

VXPayloadMap factoryReset(int what) { return {{QStringLiteral("data"), intField(4, what)}}; }

// An export request and a delete carry this same payload; only the address they are sent under
// separates reading a capture from removing it.
VXPayloadMap captureId(int slot) { return {{QStringLiteral("id"), intField(4, slot)}}; }

// No slot field is needed, because the record made by VXCaptureList::makeToneCatchRecord already
// holds the slot behind its sum.
VXPayloadMap captureImport(const VXByteList& record) { return {{QStringLiteral("data"), bytesField(record)}}; }

VXPayloadMap captureRename(int slot, const QString& name)
{
    // The name field is 16 bytes wide, one less than the 17 bytes each name takes in the list
    // answer.
    return {{QStringLiteral("id"), intField(4, slot)}, {QStringLiteral("name"), textField(16, name)}};
}

VXPayloadMap globalItem(uint32_t address, int64_t value, int length)
{
    // The field's key is the address in decimal, so 0x20000 appears as "131072". The length has to
    // match the width of that particular item.
    return {{QString::number(address), intField(length, value)}};
}

VXPayloadMap globalItemPair(uint32_t address, int slot, int value)
{
    // One field holds both numbers: two items of two bytes make the length 4. Under 0x70001 its
    // key is "458753".
    return {{QString::number(address),
             VXMapDataEle(4, QStringLiteral("int16Array"), std::vector<int64_t>{slot, value})}};
}

// Uses the fixed key "data" rather than the address, unlike globalItem, and is always four bytes
// wide.
VXPayloadMap globalInt32(int64_t value) { return {{QStringLiteral("data"), intField(4, value)}}; }

} // namespace VXCmdPayload
