// The message addresses of the processor protocol and the payload layouts the app sends under
// them. An address is group << 16 | item; in the global groups item 0 names the whole block.
// Payloads are built here so every sender writes the same layout.
#pragma once

#include "model/VXDeviceModel.h"
#include "usb_tools/VXMIDIMessage.h"

#include <QString>

#include <cstdint>
#include <vector>

struct VXCmdCodeAddr {
    // Boot and transfer addresses, handled by the native library (only the probe is the app's).
    static constexpr uint32_t VX_CMD_CODE_ADDR_BOOT_PROBE = 0x3800;
    static constexpr uint32_t VX_CMD_CODE_ADDR_BOOT = 0x3900;
    static constexpr uint32_t VX_CMD_CODE_ADDR_BOOT_JUMP = 0x3A00;
    static constexpr uint32_t VX_CMD_CODE_ADDR_WIRELESS_INFO = 0x500000A;
    static constexpr uint32_t VX_CMD_CODE_ADDR_WIRELESS_END = 0x500000B;
    static constexpr uint32_t VX_CMD_CODE_ADDR_WIRELESS_DATA = 0x500000C;
    static constexpr uint32_t VX_CMD_CODE_ADDR_WIRELESS_BOOT = 0x500000D;

    // Global setting groups.
    static constexpr uint32_t VX_CMD_CODE_ADDR_GLOBAL_IO = 0x10000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_GLOBAL_USB_AUDIO = 0x20000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_GLOBAL_EQ = 0x30000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_EQ_ON_OFF = 0x30001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_EQ_PARAM = 0x30002;
    static constexpr uint32_t VX_CMD_CODE_ADDR_EQ_OUTPUT = 0x30003;
    static constexpr uint32_t VX_CMD_CODE_ADDR_EQ_SWITCH = 0x30004; // the EQ reset
    static constexpr uint32_t VX_CMD_CODE_ADDR_GLOBAL_MIDI = 0x60000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_GLOBAL_EXP = 0x70000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_EXP_JACK_FUNCTION = 0x70001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_EXT_FS_SINGLE_FUNCTION = 0x70002;
    static constexpr uint32_t VX_CMD_CODE_ADDR_EXT_FS_DUAL_FUNCTION = 0x70003;
    static constexpr uint32_t VX_CMD_CODE_ADDR_PATCH_FS_FUNCTION = 0x70005;
    static constexpr uint32_t VX_CMD_CODE_ADDR_GLOBAL_TEMPO_SWITCH = 0x70006;
    static constexpr uint32_t VX_CMD_CODE_ADDR_GLOBAL_TEMPO = 0x70007;
    static constexpr uint32_t VX_CMD_CODE_ADDR_GLOBAL_DISPLAY = 0x80000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_CURRENT_PRESET_INDEX = 0x90000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_DRUM = 0xA0000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_DRUM_SYNC = 0xA0001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_DRUM_VOLUME = 0xA0002;
    static constexpr uint32_t VX_CMD_CODE_ADDR_DRUM_TEMPO = 0xA0003;
    static constexpr uint32_t VX_CMD_CODE_ADDR_DRUM_PATTERN = 0xA0004;
    static constexpr uint32_t VX_CMD_CODE_ADDR_DRUM_PLAY = 0xA0005;

    // Patch editing group.
    static constexpr uint32_t VX_CMD_CODE_ADDR_PRESET_DATA = 0x1000000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_PRESET_TRANSFER = 0x1000001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_PRESET_INFO = 0x1010000; // only inside the style acknowledgement
    static constexpr uint32_t VX_CMD_CODE_ADDR_PRESET_NAME = 0x1010001;
    static constexpr uint32_t VX_COMD_CODE_ADDR_PRESET_INFO_TYPE = 0x1010003;
    static constexpr uint32_t VX_CMD_CODE_ADDR_QUICK_KNOB = 0x1020001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_FS_BLOCK = 0x1030000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_FS_CLICK_FUNCTIONS = 0x1030001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_CHAIN_ORDER = 0x1040001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_SLOT_MODEL = 0x1040002;
    static constexpr uint32_t VX_CMD_CODE_ADDR_PARAM_VALUE = 0x1040003;
    static constexpr uint32_t VX_CMD_CODE_ADDR_WHOLE_SLOT = 0x1040004;
    static constexpr uint32_t VX_CMD_CODE_ADDR_CHAIN_INPUT_SOURCE = 0x1050001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_CHAIN_OUTPUT_SOURCE = 0x1050002;
    static constexpr uint32_t VX_CMD_CODE_ADDR_INPUT_SOURCE_PARAM = 0x1050003;
    static constexpr uint32_t VX_CMD_CODE_ADDR_OUTPUT_SOURCE_PARAM = 0x1050004;
    static constexpr uint32_t VX_CMD_CODE_ADDR_SPLIT_NODE_POSITION = 0x1050005;
    static constexpr uint32_t VX_CMD_CODE_ADDR_MIX_NODE_POSITION = 0x1050006;
    static constexpr uint32_t VX_CMD_CODE_ADDR_SPLIT_MODE = 0x1050007;
    static constexpr uint32_t VX_CMD_CODE_ADDR_MIX_MODE = 0x1050008;
    static constexpr uint32_t VX_CMD_CODE_ADDR_SPLIT_NODE_PARAM = 0x1050009;
    static constexpr uint32_t VX_CMD_CODE_ADDR_MIX_NODE_PARAM = 0x105000A;
    static constexpr uint32_t VX_CMD_CODE_ADDR_ROUTING_SUMMARY = 0x105000B;
    static constexpr uint32_t VX_CMD_CODE_ADDR_EXP_BLOCK = 0x1060000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_EXP_TARGET_REPORT = 0x1060001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_EXP_TARGET = 0x1060002;
    static constexpr uint32_t VX_CMD_CODE_ADDR_EXP_RANGE = 0x1060003;
    static constexpr uint32_t VX_CMD_CODE_ADDR_EXP_REPORT = 0x1060004;
    static constexpr uint32_t VX_CMD_CODE_ADDR_CTRL_SWITCH_ROW = 0x1070001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_PRESET_LIST = 0x1080000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_PRESET_LIST_CHANGED = 0x1080001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_SCENE_VOLUME = 0x1090001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_SCENE_TEMPO = 0x1090002;
    static constexpr uint32_t VX_CMD_CODE_ADDR_SCENE_SLOT_STATES = 0x1090004;
    static constexpr uint32_t VX_CMD_CODE_ADDR_SCENE_SLOT_PARAMS = 0x1090005;
    static constexpr uint32_t VX_CMD_CODE_ADDR_SCENE_NAME = 0x1090007;
    static constexpr uint32_t VX_CMD_CODE_ADDR_ALL_SCENE_SLOT_STATES = 0x1090008;
    static constexpr uint32_t VX_CMD_CODE_ADDR_SLOT_COPIED = 0x10A0000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_SLOT_EMPTIED = 0x10A0001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_SLOT_PASTE = 0x10A0002;
    static constexpr uint32_t VX_CMD_CODE_ADDR_SLOT_COST = 0x10A0003;
    static constexpr uint32_t VX_CMD_CODE_ADDR_MIDI_BLOCK = 0x10B0000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_FS_MIDI_ENTRY = 0x10B0001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_PATCH_MIDI_ENTRY = 0x10B0002;

    // Routing templates.
    static constexpr uint32_t VX_CMD_CODE_ADDR_TEMPLATE_ROUTING = 0x2000000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_TEMPLATE_REQUEST_DONE = 0x2000001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_TEMPLATE_SAVE = 0x2000002;
    static constexpr uint32_t VX_CMD_CODE_ADDR_TEMPLATE_APPLY = 0x2000003;
    static constexpr uint32_t VX_CMD_CODE_ADDR_TEMPLATE_NAMES = 0x2000004;

    // Status group.
    static constexpr uint32_t VX_CMD_CODE_ADDR_CURRENT_SCENE = 0x3000001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_PRESET_CHANGED = 0x3000003;
    static constexpr uint32_t VX_CMD_CODE_ADDR_FIRMWARE_VERSION = 0x3000005;
    static constexpr uint32_t VX_CMD_CODE_ADDR_LEVEL_REPORT = 0x3000006;
    static constexpr uint32_t VX_CMD_CODE_ADDR_LEVEL_REPORT_2 = 0x3000007;
    static constexpr uint32_t VX_DYNAMIC_DATA_SINGLE_OVERLOAD = 0x3000008;
    static constexpr uint32_t VX_CMD_CODE_ADDR_ALG_TIMES = 0x300000A;

    // User IRs (app numbers 0 to 19 are 30 to 49 on the wire).
    static constexpr uint32_t VX_CMD_CODE_ADDR_IR_WRITE = 0x4000000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_IR_DELETE = 0x4000001;
    static constexpr uint32_t VX_CMD_CODE_RENAME_IR = 0x4000002;
    static constexpr uint32_t VX_CMD_CODE_ADDR_IR_NAMES = 0x4000003;

    // Patch list operations and system.
    static constexpr uint32_t VX_CMD_CODE_ADDR_PRESET_SAVE = 0x5000000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_PRESET_DELETE = 0x5000001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_PRESET_SWAP = 0x5000002;
    static constexpr uint32_t VX_CMD_CODE_ADDR_PRESET_COPY = 0x5000003;
    static constexpr uint32_t VX_CMD_CODE_ADDR_PRESET_MOVE = 0x5000004;
    static constexpr uint32_t VX_CMD_CODE_ADDR_FACTORY_RESET = 0x5000006;
    static constexpr uint32_t VX_CMD_CODE_ADDR_ENTER_UPDATE_MODE = 0x500000E;
    static constexpr uint32_t VX_CMD_CODE_ADDR_STATUS_FLAG = 0x500000F;
    static constexpr uint32_t VX_CMD_CODE_ADDR_SYSTEM_LOG = 0x5000010;
    static constexpr uint32_t VX_CMD_CODE_ADDR_LOCK_CAPTURE = 0x5000011;
    static constexpr uint32_t VX_CMD_CODE_ADDR_UNLOCK = 0x5000012;
    static constexpr uint32_t VX_CMD_CODE_ADDR_DEVICE_INFO = 0x5000013;
    static constexpr uint32_t VX_CMD_CODE_ADDR_LOCK_INTERNET = 0x5000014;
    static constexpr uint32_t VX_CMD_CODE_ADDR_UNLOCK_INTERNET = 0x5000015;
    static constexpr uint32_t VX_CMD_CODE_ADDR_PRE_LISTEN_END = 0x5000016;
    static constexpr uint32_t VX_CMD_CODE_ADDR_SCREEN_LOCK_STATE = 0x5000017;

    // The acknowledgement of item-by-item operations.
    static constexpr uint32_t VX_CMD_CODE_ADDR_OPERATION_RESULT = 0x6000000;

    // Captures (slots 0 to 9, or 0 to 29 with the 1.0.7 catalogue).
    static constexpr uint32_t VX_CMD_CODE_ADDR_CAPTURE_TRANSFER = 0x7000000;
    static constexpr uint32_t VX_CMD_CODE_ADDR_CAPTURE_DELETE = 0x7000001;
    static constexpr uint32_t VX_CMD_CODE_ADDR_CAPTURE_RENAME = 0x7000002;
    static constexpr uint32_t VX_CMD_CODE_ADDR_CAPTURE_LIST = 0x7000003;

    // Message kinds of the frames the app sends.
    static constexpr int kKindRequest = 17;
    static constexpr int kKindWrite = 18;

    // User IR numbers travel with 30 added (the factory IRs come first).
    static constexpr int kUserIrWireOffset = 30;

    struct Entry {
        uint32_t address;
        const char* label; // the constant's name, used in print lines
        const char* name;  // what the address is
    };
    // Every address above, in address order.
    static const std::vector<Entry>& table();
    // The entry of an address, or nullptr for one the table does not know.
    static const Entry* find(uint32_t address);
    // The label of an address, or its hexadecimal text when unknown ("0x5000005").
    static QString labelOf(uint32_t address);

    static constexpr uint32_t groupAddress(uint32_t group) { return group << 16; }
    static constexpr uint32_t itemAddress(uint32_t group, uint32_t item) { return group << 16 | item; }
    static constexpr uint32_t groupOf(uint32_t address) { return address >> 16; }
    static constexpr uint32_t itemOf(uint32_t address) { return address & 0xFFFF; }

    // Items in the block answer of a global group that is stored item by item (0x10000, 0x20000,
    // 0x60000, 0x80000); 0 for the other groups. 0x10000 holds 13 items on a QX-720 whose
    // firmware, without its "V" and "B", is not newer than 1.0.3, and 18 otherwise.
    static int globalBlockItemCount(uint32_t groupAddress, VXDeviceModel model, const QString& firmwareVersion);

    static constexpr int userIrToWire(int number) { return number + kUserIrWireOffset; }
    static constexpr int userIrFromWire(int wire) { return wire - kUserIrWireOffset; }
};

// Payload layouts of what the app sends, one builder per layout of the address table. Widths are
// little-endian integers unless the field says float or text.
namespace VXCmdPayload {

// The payload of a request without data of its own: one empty field, encoding to no bytes.
VXPayloadMap emptyRequest();

// {"index" int32}: patch data and transfer requests (0x1000000, 0x1000001), the current patch
// index write (0x90000) and the patch delete (0x5000001).
VXPayloadMap presetIndex(int index);
// {"index" int32, "data" the section stream}: store a patch into slot index (-1 the edit buffer).
VXPayloadMap presetTransfer(int index, const VXByteList& sectionStream);
// {"pos" int32, "presetName" text 17}: patch rename (0x1010001) and save (0x5000000).
VXPayloadMap presetName(int position, const QString& name);
// {"PrstNum" int32, "PatchType" text 10}: patch style (0x1010003).
VXPayloadMap presetStyle(int presetNumber, const QString& style);
// 0x1020001 from the target choice: index, target, mode, effect int32, param as int8 (8 bytes).
VXPayloadMap quickKnobTarget(int index, int target, int category, int64_t modelCode, int param);
// 0x1020001 from the parameter choice: the same with param as int16 (9 bytes).
VXPayloadMap quickKnobParam(int index, int target, int category, int64_t modelCode, int param);
// 0x1030001: one byte per footswitch, its click function code.
VXPayloadMap footswitchClickFunctions(const std::vector<int64_t>& codes);
// 0x1040001: {"sequence" int8 × K}, the slot number at each chain position.
VXPayloadMap chainOrder(const std::vector<int64_t>& sequence);
// 0x1040002: {"slot" int8, "algID" int8, "model" int32, "onOff" int8}; -1 / -1 empties the slot.
VXPayloadMap slotModel(int slot, int category, int64_t modelCode, int onOff);
// 0x1040003: {"slot" int16, "algID" int16 (parameter id), "param" float}.
VXPayloadMap parameterValue(int slot, int parameterId, double value);
// 0x1050001 / 0x1050002: {"chain" int16, "InputSource" / "OutputSource" int16}.
VXPayloadMap chainInputSource(int chain, int source);
VXPayloadMap chainOutputSource(int chain, int source);
// 0x1050003 / 0x1050004: {"chain" int16, "paraNum" int16, "param" float}.
VXPayloadMap sourceParameter(int chain, int parameter, double value);
// 0x1050005 to 0x1050007: {"expIndex" int32}.
VXPayloadMap routingIndex(int value);
// 0x1050009 / 0x105000A: {"paranum" int32, "SplitNodePara" float}.
VXPayloadMap nodeParameter(int parameter, double value);
// 0x1060002: {"index" int8, "ctrlIndex" int8, "target" int8, "mode" int8, "effect" int32, "param" int8}.
VXPayloadMap expTarget(int exp, int control, int target, int category, int64_t modelCode, int param);
// 0x1060003: {"expIndex" int16, "ctrlIndex" int16, "min" float, "max" float, "curve" float}.
VXPayloadMap expRange(int exp, int control, double min, double max, double curve);
// 0x1070001: {"index" int8, "data" K bytes, 1 where the ctrl switches that slot}.
VXPayloadMap ctrlSwitchRow(int ctrl, const std::vector<int64_t>& slots);
// 0x1090001 / 0x1090002: {"index" int16 (scene), "data" int16}.
VXPayloadMap sceneValue(int scene, int value);
// 0x1090004: {"sceneIndex" int8, "states" int8 × K}.
VXPayloadMap sceneSlotStates(int scene, const std::vector<int64_t>& states);
// 0x1090005: {"slot" int16 (the scene), "algID" int16 (the slot), "model" 25 floats}.
VXPayloadMap sceneSlotParameters(int scene, int slot, const std::vector<double>& parameters);
// 0x1090007: {"index" int32, "name" text 8}.
VXPayloadMap sceneName(int scene, const QString& name);
// 0x10A0002: {"slotID" int16, "mod" int8, "state" int8, "alg" int32, "params" 25 floats}.
VXPayloadMap slotPaste(int slot, int category, int state, int64_t modelCode, const std::vector<double>& parameters);
// 0x10A0003: {"slotID" int32}.
VXPayloadMap slotCost(int slot);
// 0x10B0001: {"fs" int32, "id" int32, "data" 3 bytes}.
VXPayloadMap footswitchMidiEntry(int footswitch, int entry, const std::vector<int64_t>& data);
// 0x10B0002: {"id" int32, "data" 3 bytes}.
VXPayloadMap patchMidiEntry(int entry, const std::vector<int64_t>& data);
// 0x2000002: {"id" int32 = template number + 5, "name" text 12}.
VXPayloadMap saveUserTemplate(int templateNumber, const QString& name);
// 0x2000003: {"id" int32}.
VXPayloadMap applyTemplate(int id);
// 0x3000001: {"index" int8}.
VXPayloadMap currentScene(int scene);
// 0x4000001: {"id" int32 = number + 30}.
VXPayloadMap userIrDelete(int number);
// 0x4000002: {"id" int32 = number + 30, "name" text 32}.
VXPayloadMap userIrRename(int number, const QString& name);
// 0x5000003: {"des" int32, "src" int32}.
VXPayloadMap presetCopy(int destination, int source);
// 0x5000004: {"newIndex" int32, "oldIndex" int32}.
VXPayloadMap presetMove(int newIndex, int oldIndex);
// 0x5000006: one int32, 0 global settings, 1 patches, 2 all data.
VXPayloadMap factoryReset(int what);
// 0x7000000 request and 0x7000001 delete: {"id" int32}.
VXPayloadMap captureId(int slot);
// 0x7000000 write: {"data" the capture record}.
VXPayloadMap captureImport(const VXByteList& record);
// 0x7000002: {"id" int32, "name" text 16}.
VXPayloadMap captureRename(int slot, const QString& name);
// A single global item: one integer of `length` bytes, keyed by the address's decimal text.
VXPayloadMap globalItem(uint32_t address, int64_t value, int length = 1);
// 0x70001 to 0x70003: the pair [slot, value] as two int16.
VXPayloadMap globalItemPair(uint32_t address, int slot, int value);
// 0x70005 and 0x70007: {"data" int32}.
VXPayloadMap globalInt32(int64_t value);

} // namespace VXCmdPayload
