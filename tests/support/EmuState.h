#pragma once
// What the emulated processor holds, and the answers it builds from it. Written from the
// message layouts, apart from the app's own readers and writers, so that the app is tested
// against a second reading of the same layouts.
#include "EmuFrameCodec.h"
#include "EmuPatch.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace emu {

enum class Model { QX720, QX640, QX510 };

// The model a port name belongs to ("Oriska II Marun" QX-720, "Oriska II MIDI" QX-640,
// "Oriska II Kelvo" QX-510); QX-720 for any other name.
Model modelForPortName(const std::string& portName);

// The lock the processor holds on the editor while it is busy.
enum class Lock { None, CaptureRunning, InternetRunning };

struct State
{
    static constexpr int kPatches = 300;
    static constexpr int kUserIrs = 50;
    static constexpr size_t kUserIrWriteBytes = 8230; // idnum 4, name 32, samples 8192, sum 2
    static constexpr size_t kCaptureBytes = 8840;
    static constexpr int kCaptureSlots = 30;

    Model model = Model::QX720;
    // Each patch is a section stream as the processor sends it in 0x1000000 / 0x1000001: the
    // layout counts (section 0) and the texts (section 1) at least. The patch list 0x1080000 is
    // read from the streams' texts.
    std::array<Bytes, kPatches> patches;
    // The number the list answer gives each patch: it stays with the patch when the patch is moved
    // (the editor keeps its current patch by it) and with the place when a patch is copied onto it
    // or cleared.
    std::array<int16_t, kPatches> patchNumbers = firstPatchNumbers();
    static std::array<int16_t, kPatches> firstPatchNumbers();
    Bytes editBuffer; // what 0x1000001 with index -1 stored last
    // The current patch as it was changed since it was chosen (by the editor's writes or on the
    // unit), kept until another patch is chosen and stored by "Save Patch"; empty: as stored.
    Bytes editedPatch;
    int currentPatch = 0;
    int currentScene = 0;
    int32_t unsavedMark = 0; // 0x3000003: 1 when the current patch was changed on the processor
    std::string firmwareVersion; // 0x3000005, e.g. "V1.4.0"
    std::map<int32_t, Bytes> globalBlocks; // by group address: 0x10000 ... 0xA0000
    std::array<std::string, kUserIrs> userIrNames; // empty: an unused place
    std::array<Bytes, kUserIrs> userIrData; // the 8192 sample bytes of the last 0x4000000 write
    int captureSlots = kCaptureSlots; // 10 or 30 names in 0x7000003
    std::array<Bytes, kCaptureSlots> captures; // the 8840-byte capture files; empty: a free slot
    std::array<std::string, kCaptureSlots> captureNames;
    std::vector<std::vector<int16_t>> processingCosts; // 0x300000A: one table per effect category
    Bytes deviceInformation; // 0x5000013: wireless module boot record, application record
    // The user routing templates: 12-byte names (0x2000004; empty: an unused place) and the
    // routing each was saved with (a 156-byte routing block; empty: the serial routing).
    static constexpr int kUserTemplates = 5;
    std::array<std::string, kUserTemplates> userTemplateNames;
    std::array<Bytes, kUserTemplates> userTemplateRoutings;
    Lock lock = Lock::None;

    // A complete state for `model`: 300 named patches ("Patch 1" ...), its firmware text, every
    // global block, empty user IRs and captures, processing costs for every category.
    static State defaults(Model model);

    // The texts of a patch (section 1), set in place; a stream without section 1 gets one.
    static void setPatchText(Bytes& stream, size_t offset, size_t width, const std::string& text);
    static std::string patchText(const Bytes& stream, size_t offset, size_t width);
    // The effect section (section 4: the slot number per chain position, the category and the
    // model code per slot), changed in place; false when the stream has no such section or the
    // slot is out of range.
    static bool setChainOrder(Bytes& stream, const Bytes& sequence);
    static bool setSlotModel(Bytes& stream, int slot, int category, int32_t modelCode);
    static Bytes chainOrder(const Bytes& stream);
    static constexpr size_t kNameAt = 4, kNameBytes = 17;
    static constexpr size_t kAuthorAt = 21, kAuthorBytes = 20;
    static constexpr size_t kInfoAt = 41, kInfoBytes = 50;
    static constexpr size_t kStyleAt = 91, kStyleBytes = 10;
    // A cleared patch is a fresh one under this name, with no author, description or style: the
    // name the editor gives the row when the processor confirms the clear, so the row reads the same
    // before and after the list is read again.
    static constexpr const char* kClearedName = "Empty";

    // A patch stream as the processor makes one: all ten sections, no models, every scene
    // following scene 0, the plain routing.
    static Bytes patchStream(const std::string& name);

    // The current patch as the processor holds it now: the stored one with every change since it
    // was chosen, all ten sections present.
    Bytes currentStream() const;
    // The current patch's edited copy, made from the stored one (and completed) on first use.
    Bytes& editedCurrent();
    // An edit of the current patch (a write of the editor, or a change on the unit in the write's
    // layout) applied in the current scene; false when `address` is no such edit.
    bool editCurrent(int32_t address, const Bytes& payload);
    // Scene `scene` chosen (0 to the patch's scene count - 1; false otherwise); leaving scene 0
    // puts the latched parameters of the two-state models back.
    bool chooseScene(int scene);
    // Patch `index` chosen: the unsaved changes go with the patch they were made to; scene 0.
    bool choosePatch(int index);
    // A patch stored into place `index` by a copy, a clear or a transfer. Over the current patch
    // the processor plays what it now stores there: the unsaved changes go; it stays in its scene
    // (the editor reads the patch again after such an operation).
    void storeOver(int index, Bytes stream);

    // The global EQ block as the processor starts (and as a reset leaves its filters and level):
    // [switch float][31 parameter floats][output float].
    static Bytes eqStartingBlock();
    // An EQ reset (written by the editor or made on the unit): the filters and the level go back
    // to the starting block's; the switch and the output stay.
    void resetEq();

    // The EXP/CTRL jack block 0x70000 is laid out for a jack count n: [function n][single footswitch
    // n][dual footswitch 2n][2n + n bytes not kept by the editor][patch footswitch function][global
    // tempo on][global tempo int16], 7n + 4 bytes. The processor lays its answer out for the current
    // patch's count (byte 7 of its section 0); it keeps each jack's values whatever that count is, so
    // the block stored in globalBlocks is laid out for as many jacks as it has held (2 at first).
    static int expJacks(const Bytes& block);
    // The stored block laid out for `jacks` (a jack it never held reads 0).
    Bytes expBlock(int jacks) const;
    // The stored block widened to hold at least `jacks` jacks.
    void widenExpBlock(int jacks);
    // The jack count of the current patch.
    int currentJacks() const;
    // The answer to a request of a global block: 0x70000 laid out for the current patch, every other
    // block as stored; empty for a group the processor does not have.
    Bytes globalBlockAnswer(int32_t group) const;

    // Answers, in the layouts of the address table.
    Bytes patchListAnswer() const; // 29700 bytes: numbers, names, authors, descriptions, styles
    Bytes processingCostAnswer() const;
    Bytes userIrNamesAnswer() const;
    Bytes captureListAnswer() const;
    Bytes userTemplateNamesAnswer() const; // 5 x 12 bytes
    // The answer 0x2000000 to applying template `id` (0..4 factory, 5..9 user): a 16-byte head,
    // then the 156-byte routing block. Empty for an unknown id.
    Bytes templateAnswer(int id) const;
    // A routing block: sources, per-chain parameters, node addresses and modes, node parameters.
    static Bytes routingBlock(int inputA, int inputB, int outputA, int outputB, int split, int mix, int splitMode = 0);
    // [sum u16][0 u16][slot int32][name 20][int32 0][capture file]; empty for a free or bad slot.
    Bytes captureRecord(int slot) const;

    // The checks the processor makes before it stores a write (false: refused, result 0).
    // 0x4000000: 8230 bytes whose last two hold the byte sum of the first 8228, modulo 65536.
    static bool userIrWriteIsValid(const Bytes& payload);
    // 0x7000000: [sum u16] over bytes 4.., then a slot, a name, and an 8840-byte capture whose
    // CRC-16/MODBUS over bytes 12..size is stored high byte first at 8.
    static bool captureWriteIsValid(const Bytes& payload);
    static uint16_t crc16Modbus(const uint8_t* data, size_t n);
};

// Little-endian helpers for payloads.
void putLE(Bytes& out, uint64_t value, int bytes);
int64_t getLE(const Bytes& in, size_t at, int bytes); // signed; missing bytes read as 0
Bytes fixedText(const std::string& text, size_t width);
std::string readText(const Bytes& in, size_t at, size_t width);

} // namespace emu
