/*
 * Models the memory of an effects processor as plain byte blocks and builds the answers an editor
 * would read from it. Stored patches are section streams; the current one is worked on as a copy
 * in editedPatch, and an empty editedPatch means that the stored patch stands as it is. Edits go
 * through PatchImage, which first completes the stream and then changes it in place, while names
 * and chain data are also reached directly by looking up a section. Choosing or overwriting the
 * current patch drops that copy. The rest packs global blocks, lists, captures and routings with
 * the same little-endian and fixed-width helpers, and checks the sums of incoming writes.
 */
#include "EmuState.h"

#include <algorithm>
#include <cstring>

namespace emu {

// Appends the low `bytes` bytes of the value, lowest first: 120 in two bytes becomes 78 00 in hex.
// Negative values work when cast to unsigned first, since the upper bytes are simply cut off.
void putLE(Bytes& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads a signed little-endian number of up to eight bytes. Bytes past the end of the input count
// as zero, so a short block gives a value instead of a read out of bounds.
int64_t getLE(const Bytes& in, size_t at, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        if (at + size_t(i) < in.size())
            v |= uint64_t(in[at + size_t(i)]) << (8 * i);
    // Carries the sign bit up to 64 bits: FF FF read as two bytes gives -1, not 65535. Callers
    // comparing unsigned sums must cast back to the field's width. Eight-byte values skip this, as
    // a shift by 64 is undefined.
    if (bytes < 8 && (v >> (8 * bytes - 1)) & 1)
        v |= ~uint64_t(0) << (8 * bytes);
    return static_cast<int64_t>(v);
}

// Cuts or zero-pads the text to exactly `width` bytes. A text that fills the width has no
// terminating zero, which is why readText also stops at the width.
Bytes fixedText(const std::string& text, size_t width)
{
    Bytes out(width, 0);
    std::copy_n(text.begin(), std::min(width, text.size()), out.begin());
    return out;
}

std::string readText(const Bytes& in, size_t at, size_t width)
{
    std::string s;
    for (size_t i = at; i < at + width && i < in.size() && in[i] != 0; ++i)
        s.push_back(static_cast<char>(in[i]));
    return s;
}

// Any port name without one of the two known substrings, an empty one included, counts as the
// QX720. The match is case-sensitive.
Model modelForPortName(const std::string& portName)
{
    if (portName.find("Oriska II Kelvo") != std::string::npos)
        return Model::QX510;
    if (portName.find("Oriska II MIDI") != std::string::npos)
        return Model::QX640;
    return Model::QX720;
}

namespace {

constexpr int kSlots = 12;
// Section 1: a four-byte field, then the name, author, info and style texts.
constexpr size_t kTextSectionBytes = 101;

// Where section `type`'s payload starts in a stream, and its size; npos when absent.
std::pair<size_t, size_t> findSection(const Bytes& stream, int type)
{
    // Each section is a four-byte type, a four-byte payload size and the payload, so the walk hops
    // by 8 + size. It ends at a size that is negative or runs past the stream; the first section
    // of the wanted type wins. An empty section is still found, with size 0, and differs from an
    // absent one by its position.
    for (size_t at = 0; at + 8 <= stream.size();) {
        const int64_t t = getLE(stream, at, 4);
        const int64_t size = getLE(stream, at + 4, 4);
        if (size < 0 || at + 8 + size_t(size) > stream.size())
            break;
        if (t == type)
            return { at + 8, size_t(size) };
        at += 8 + size_t(size);
    }
    return { std::string::npos, 0 };
}

void appendSection(Bytes& stream, int type, const Bytes& payload)
{
    putLE(stream, uint32_t(type), 4);
    putLE(stream, uint32_t(payload.size()), 4);
    stream.insert(stream.end(), payload.begin(), payload.end());
}

// Cost tables in category order (dynamics ... capture), as many entries as each category has models.
constexpr int kCategorySizes[] = { 17, 46, 13, 38, 93, 94, 68, 80, 10, 29, 32, 13, 1, 1, 1, 1, 30 };

} // namespace

Bytes State::patchStream(const std::string& name)
{
    return PatchImage::fresh(name);
}

// Gives a copy of the current patch with all sections present, leaving the stored patch untouched.
// The PatchImage is built only because its constructor completes the stream in place.
Bytes State::currentStream() const
{
    if (!editedPatch.empty())
        return editedPatch;
    Bytes stream = patches[size_t(std::clamp(currentPatch, 0, kPatches - 1))];
    PatchImage complete(stream);
    return stream;
}

// Makes sure there is an edited copy to write to, taking it from the stored patch the first time.
// From then on currentStream answers from this copy.
Bytes& State::editedCurrent()
{
    if (editedPatch.empty())
        editedPatch = patches[size_t(std::clamp(currentPatch, 0, kPatches - 1))];
    PatchImage complete(editedPatch);
    return editedPatch;
}

bool State::editCurrent(int32_t address, const Bytes& payload)
{
    // Must be noted before editedCurrent runs, because that call fills editedPatch.
    const bool wasEdited = !editedPatch.empty();
    // A copy taken after the sections were completed, so that filling in missing sections does not
    // count as a change.
    const Bytes before = editedCurrent();
    PatchImage image(editedPatch);
    // A refused write must not leave an edited copy behind if there was none before; an earlier
    // edited copy stays.
    if (!image.applyWrite(currentScene, address, payload)) {
        if (!wasEdited)
            editedPatch.clear();
        return false;
    }
    // Writing a value that is already there succeeds but does not mark the patch as unsaved.
    if (editedPatch != before)
        unsavedMark = 1;
    return true;
}

bool State::chooseScene(int scene)
{
    // The scene count comes from the patch itself, so the stream has to be read before the number
    // can be checked. The work is done on a copy, which is kept only if leaving scene 0 changes
    // it.
    Bytes stream = currentStream();
    PatchImage image(stream);
    if (scene < 0 || scene >= image.scenes())
        return false;
    if (currentScene == 0 && scene != 0) {
        image.leaveSceneZero();
        // Both sides are completed streams, so they differ only by what leaveSceneZero changed.
        // Without a difference the patch goes on being read from where it was.
        if (stream != currentStream())
            editedPatch = std::move(stream);
    }
    currentScene = scene;
    return true;
}

// Goes back to the stored patch in scene 0 and discards unsaved edits, also when the index is that
// of the current patch. An index out of range changes nothing.
bool State::choosePatch(int index)
{
    if (index < 0 || index >= kPatches)
        return false;
    currentPatch = index;
    currentScene = 0;
    editedPatch.clear();
    unsavedMark = 0;
    return true;
}

void State::storeOver(int index, Bytes stream)
{
    if (index < 0 || index >= kPatches)
        return;
    patches[size_t(index)] = std::move(stream);
    // Edits belong to the current patch alone, so storing over another one leaves them in place.
    if (index != currentPatch)
        return;
    editedPatch.clear();
    unsavedMark = 0;
    Bytes now = currentStream();
    // The new patch may have fewer scenes than the old one: with scene 4 chosen and only three
    // scenes stored, the choice falls back to 0.
    if (currentScene >= PatchImage(now).scenes())
        currentScene = 0;
}

// Writes one text field of section 1, creating the section or lengthening it to its full size
// first if needed. The offset counts from the payload's start, and offset + width must stay within
// the section.
void State::setPatchText(Bytes& stream, size_t offset, size_t width, const std::string& text)
{
    auto [at, size] = findSection(stream, 1);
    if (at == std::string::npos || size < kTextSectionBytes) {
        Bytes info(kTextSectionBytes, 0);
        // A section that is too short keeps the bytes it has at the start; the rest become zeros.
        if (at != std::string::npos)
            std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(at), size, info.begin());
        // Section 1 goes right after section 0 (or first when there is none).
        const auto [at0, size0] = findSection(stream, 0);
        Bytes rebuilt;
        size_t pos = 0;
        if (at0 != std::string::npos) {
            rebuilt.assign(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(at0 + size0));
            pos = at0 + size0;
        }
        Bytes section;
        appendSection(section, 1, info);
        rebuilt.insert(rebuilt.end(), section.begin(), section.end());
        // Copies the sections that follow and leaves out the old section 1, since its lengthened
        // form is already in place and findSection would otherwise meet two.
        for (size_t p = pos; p + 8 <= stream.size();) {
            const size_t n = size_t(getLE(stream, p + 4, 4));
            if (getLE(stream, p, 4) != 1)
                rebuilt.insert(rebuilt.end(), stream.begin() + static_cast<std::ptrdiff_t>(p),
                    stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), p + 8 + n)));
            p += 8 + n;
        }
        stream = std::move(rebuilt);
        // The stream was rebuilt, so the earlier position no longer holds.
        at = findSection(stream, 1).first;
    }
    // The whole width is written, so a shorter text leaves nothing of a longer one behind it.
    const Bytes t = fixedText(text, width);
    std::copy(t.begin(), t.end(), stream.begin() + static_cast<std::ptrdiff_t>(at + offset));
}

// Section 4 starts with twelve order bytes, then twelve category bytes, then twelve four-byte
// model codes, 72 bytes in all. Only the order bytes are replaced here, and a section or sequence
// that is too short leaves the stream unchanged.
bool State::setChainOrder(Bytes& stream, const Bytes& sequence)
{
    const auto [at, size] = findSection(stream, 4);
    if (at == std::string::npos || size < size_t(kSlots) * 6 || sequence.size() < size_t(kSlots))
        return false;
    std::copy_n(sequence.begin(), kSlots, stream.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

bool State::setSlotModel(Bytes& stream, int slot, int category, int32_t modelCode)
{
    const auto [at, size] = findSection(stream, 4);
    if (at == std::string::npos || size < size_t(kSlots) * 6 || slot < 0 || slot >= kSlots)
        return false;
    // For slot 3 the category is byte 12 + 3 = 15 of the section, and the code takes bytes 24 + 12
    // = 36 to 39, lowest first.
    stream[at + kSlots + size_t(slot)] = uint8_t(category);
    for (int i = 0; i < 4; ++i)
        stream[at + 2 * kSlots + 4 * size_t(slot) + size_t(i)] = uint8_t(uint32_t(modelCode) >> (8 * i));
    return true;
}

Bytes State::chainOrder(const Bytes& stream)
{
    const auto [at, size] = findSection(stream, 4);
    if (at == std::string::npos || size < size_t(kSlots))
        return {};
    return Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at), stream.begin() + static_cast<std::ptrdiff_t>(at) + kSlots);
}

// Gives an empty text both when the field is blank and when the section is absent or too short to
// hold it.
std::string State::patchText(const Bytes& stream, size_t offset, size_t width)
{
    const auto [at, size] = findSection(stream, 1);
    if (at == std::string::npos || size < offset + width)
        return {};
    return readText(stream, at + offset, width);
}

State State::defaults(Model model)
{
    State s;
    s.model = model;
    for (int i = 0; i < kPatches; ++i)
        s.patches[size_t(i)] = patchStream("Patch " + std::to_string(i + 1));
    s.editBuffer = s.patches[0];
    switch (model) {
    case Model::QX720: s.firmwareVersion = "V1.4.0"; break;
    case Model::QX640: s.firmwareVersion = "V1.2.0"; break;
    case Model::QX510: s.firmwareVersion = "V2.3.0"; break;
    }
    s.globalBlocks[0x10000] = Bytes(18, 0);
    s.globalBlocks[0x20000] = Bytes(9, 0);
    Bytes eq = eqStartingBlock();
    s.globalBlocks[0x30000] = eq;
    s.globalBlocks[0x60000] = Bytes(9, 0);
    Bytes exp(14, 0); // two pedals: jack, single and dual functions, and the two parts not kept
    exp.push_back(0); // patch footswitch function
    exp.push_back(0); // global tempo off
    putLE(exp, 120, 2);
    s.globalBlocks[0x70000] = exp;
    s.globalBlocks[0x80000] = Bytes(13, 0);
    Bytes drum { 0, 50 };
    putLE(drum, 120, 2);
    drum.push_back(0);
    drum.push_back(0);
    s.globalBlocks[0xA0000] = drum;
    for (size_t c = 0; c < std::size(kCategorySizes); ++c) {
        std::vector<int16_t> table;
        // Made-up but repeatable costs between 20 and 219 that differ between neighbours: category
        // 1, model 2 gives 20 + (31 + 14) % 200 = 65.
        for (int k = 0; k < kCategorySizes[c]; ++k)
            table.push_back(static_cast<int16_t>(20 + (int(c) * 31 + k * 7) % 200));
        s.processingCosts.push_back(std::move(table));
    }
    s.deviceInformation = { 3, 1, 0, 0, 3, 1, 0, 0 };
    return s;
}

std::array<int16_t, State::kPatches> State::firstPatchNumbers()
{
    std::array<int16_t, kPatches> n {};
    for (int i = 0; i < kPatches; ++i)
        n[size_t(i)] = int16_t(i);
    return n;
}

namespace {
// The per-jack parts of the 0x70000 block in order, by their bytes per jack: the jack function, the
// single footswitch, the dual footswitch, and the two parts the editor does not keep.
constexpr size_t kExpPartBytes[] = { 1, 1, 2, 2, 1 };
// The sum of kExpPartBytes; the two must change together, since expJacks derives the number of
// jacks from it.
constexpr size_t kExpBytesPerJack = 7;
constexpr size_t kExpTailBytes = 4; // patch footswitch function, global tempo on, tempo int16
} // namespace

// The block stores no jack count, so it follows from the size: 18 bytes give (18 - 4) / 7 = 2
// jacks.
int State::expJacks(const Bytes& block)
{
    return block.size() < kExpTailBytes ? 0 : int((block.size() - kExpTailBytes) / kExpBytesPerJack);
}

// Rebuilds the block for another number of jacks without changing the stored one. The bytes are
// grouped by part and not by jack, so each part must be widened or cut in turn; added jacks get
// zeros. Going from two jacks to three turns 18 bytes into 25.
Bytes State::expBlock(int jacks) const
{
    auto stored = globalBlocks.find(0x70000);
    if (stored == globalBlocks.end())
        return {};
    const Bytes& b = stored->second;
    const size_t have = size_t(expJacks(b));
    const size_t want = size_t(std::max(jacks, 0));
    Bytes out;
    size_t from = 0;
    for (size_t width : kExpPartBytes) {
        for (size_t j = 0; j < want; ++j)
            for (size_t k = 0; k < width; ++k)
                out.push_back(j < have ? b[from + j * width + k] : 0);
        // Steps by the stored number of jacks, not the wanted one, because `from` walks the stored
        // block. After the last part it stands at the tail.
        from += have * width;
    }
    for (size_t k = 0; k < kExpTailBytes; ++k)
        out.push_back(from + k < b.size() ? b[from + k] : 0);
    return out;
}

// Only ever grows the stored block, so the settings of jacks that the current patch does not use
// are kept.
void State::widenExpBlock(int jacks)
{
    auto stored = globalBlocks.find(0x70000);
    if (stored != globalBlocks.end() && expJacks(stored->second) < jacks)
        stored->second = expBlock(jacks);
}

int State::currentJacks() const
{
    // PatchImage completes the stream it is given, so it needs a local copy that outlives it.
    Bytes stream = currentStream();
    return PatchImage(stream).layout().pedals;
}

Bytes State::globalBlockAnswer(int32_t group) const
{
    // The EXP block is fitted to the current patch's pedal count; the other groups go out as
    // stored, and an unknown group gives an empty block.
    if (group == 0x70000)
        return expBlock(currentJacks());
    auto block = globalBlocks.find(group);
    return block == globalBlocks.end() ? Bytes {} : block->second;
}

void State::resetEq()
{
    auto block = globalBlocks.find(0x30000);
    const Bytes start = eqStartingBlock();
    // Leaves the first and last four bytes, the switch and the output, as they are and resets what
    // lies between. A stored block of another size is not touched.
    if (block != globalBlocks.end() && block->second.size() == start.size())
        std::copy(start.begin() + 4, start.end() - 4, block->second.begin() + 4);
}

// Holds 33 four-byte values, 132 bytes: the switch, 31 filter and level values, and the output.
// 0x3F800000 is the bit pattern of 1.0f.
Bytes State::eqStartingBlock()
{
    Bytes eq;
    putLE(eq, 0x3F800000u, 4); // switch on
    // Every filter off at the processor's starting values (on, frequency, Q and gain in turn;
    // the cut filters have no gain), then the level.
    const float filters[] = {0, 20, 0.71f, 0, 20, 0.71f, 0, 0, 100, 0.71f, 0, 0, 500, 0.71f, 0, 0, 1600, 0.71f, 0,
                             0, 5000, 0.71f, 0, 0, 20000, 0.71f, 0, 0, 20000, 0.71f, 50};
    for (float f : filters) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        putLE(eq, bits, 4);
    }
    putLE(eq, 0, 4); // output 0
    return eq;
}

Bytes State::patchListAnswer() const
{
    Bytes out;
    for (int i = 0; i < kPatches; ++i)
        putLE(out, uint16_t(patchNumbers[size_t(i)]), 2);
    const std::pair<size_t, size_t> parts[] = { { kNameAt, kNameBytes }, { kAuthorAt, kAuthorBytes },
        { kInfoAt, kInfoBytes }, { kStyleAt, kStyleBytes } };
    // The answer goes column by column: all numbers, then all names, all authors and so on.
    // Padding each text to its width keeps the columns aligned even for a patch without section 1.
    for (const auto& [at, width] : parts)
        for (const auto& p : patches) {
            const Bytes t = fixedText(patchText(p, at, width), width);
            out.insert(out.end(), t.begin(), t.end());
        }
    return out;
}

// Each category's table is preceded by its number of entries, so a reader can step through tables
// of different lengths.
Bytes State::processingCostAnswer() const
{
    Bytes out;
    for (const auto& table : processingCosts) {
        putLE(out, uint16_t(table.size()), 2);
        for (int16_t v : table)
            putLE(out, uint16_t(v), 2);
    }
    return out;
}

Bytes State::userIrNamesAnswer() const
{
    Bytes out;
    for (const auto& name : userIrNames) {
        Bytes entry = fixedText(name, 32);
        if (name.empty())
            entry[0] = 0xFF; // an unused place
        out.insert(out.end(), entry.begin(), entry.end());
    }
    return out;
}

// All names come first, then one byte per slot telling whether it holds a capture. Both runs cover
// the same clamped number of slots.
Bytes State::captureListAnswer() const
{
    Bytes out;
    const int n = std::clamp(captureSlots, 0, kCaptureSlots);
    for (int i = 0; i < n; ++i) {
        const Bytes t = fixedText(captureNames[size_t(i)], 17);
        out.insert(out.end(), t.begin(), t.end());
    }
    for (int i = 0; i < n; ++i)
        out.push_back(captures[size_t(i)].empty() ? 0 : 1);
    return out;
}

// Builds a 32-byte head followed by the capture: sum (2), zeros (2), slot (4), name (20), zeros
// (4). An empty or out-of-range slot gives an empty answer.
Bytes State::captureRecord(int slot) const
{
    if (slot < 0 || slot >= captureSlots || slot >= kCaptureSlots || captures[size_t(slot)].empty())
        return {};
    Bytes body;
    putLE(body, uint32_t(slot), 4);
    const Bytes name = fixedText(captureNames[size_t(slot)], 20);
    body.insert(body.end(), name.begin(), name.end());
    putLE(body, 0, 4);
    body.insert(body.end(), captures[size_t(slot)].begin(), captures[size_t(slot)].end());
    // Adds up the bytes after the first four, wrapping at 16 bits; captureWriteIsValid sums over
    // the same range.
    uint16_t sum = 0;
    for (uint8_t b : body)
        sum = static_cast<uint16_t>(sum + b);
    Bytes out;
    putLE(out, sum, 2);
    putLE(out, 0, 2);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The bitwise form with the reflected polynomial, starting from 0xFFFF: the text 123456789 gives
// 0x4B37, and no data at all gives 0xFFFF.
uint16_t State::crc16Modbus(const uint8_t* data, size_t n)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

bool State::userIrWriteIsValid(const Bytes& payload)
{
    if (payload.size() != kUserIrWriteBytes)
        return false;
    uint32_t sum = 0;
    for (size_t i = 0; i + 2 < payload.size(); ++i)
        sum += payload[i];
    // The last two bytes hold the sum of the ones before them. Both sides are cut to 16 bits, as
    // the sum may have grown larger and getLE extends the sign.
    return uint16_t(sum) == uint16_t(getLE(payload, kUserIrWriteBytes - 2, 2));
}

// Checks the exact size, then the byte sum over everything after the first four bytes, then the
// capture's own length and CRC.
bool State::captureWriteIsValid(const Bytes& payload)
{
    if (payload.size() != 32 + kCaptureBytes)
        return false;
    uint32_t sum = 0;
    for (size_t i = 4; i < payload.size(); ++i)
        sum += payload[i];
    if (uint16_t(sum) != uint16_t(getLE(payload, 0, 2)))
        return false;
    const uint8_t* capture = payload.data() + 32;
    const int64_t size = getLE(Bytes(capture, capture + 8), 4, 4);
    // The length counts the capture's 12-byte head, so a smaller one would make the subtraction
    // below wrap around. It must also fit the capture, which keeps the CRC within the payload.
    if (size < 12 || size_t(size) > kCaptureBytes)
        return false;
    const uint16_t crc = crc16Modbus(capture + 12, size_t(size) - 12);
    // The CRC is stored high byte first, unlike the little-endian fields around it.
    return capture[8] == uint8_t(crc >> 8) && capture[9] == uint8_t(crc);
}

Bytes State::userTemplateNamesAnswer() const
{
    Bytes out;
    for (const auto& name : userTemplateNames) {
        const Bytes t = fixedText(name, 12);
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

// Lays out a routing of 156 bytes: four int16 ends (8), input and output parameters of both chains
// (64), four node bytes (4), then ten split and ten mix floats (80). A node position of -1 is
// stored as FF.
Bytes State::routingBlock(int inputA, int inputB, int outputA, int outputB, int split, int mix, int splitMode)
{
    Bytes b;
    putLE(b, uint64_t(int64_t(inputA)), 2);
    putLE(b, uint64_t(int64_t(inputB)), 2);
    putLE(b, uint64_t(int64_t(outputA)), 2);
    putLE(b, uint64_t(int64_t(outputB)), 2);
    auto f32 = [&b](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        putLE(b, bits, 4);
    };
    // Input parameters (channel, level, two unused) of each chain, then output parameters (level,
    // pan, two unused).
    for (int chain = 0; chain < 2; ++chain)
        for (float v : {3.0f, 0.0f, 0.0f, 0.0f})
            f32(v);
    for (int chain = 0; chain < 2; ++chain)
        for (float v : {0.0f, 0.0f, 0.0f, 0.0f})
            f32(v);
    for (int v : {split, mix, splitMode, 0})
        b.push_back(uint8_t(int8_t(v)));
    // The second and third values depend on the split mode: 100 and 46 in mode 0, 0 and 100 in the
    // others.
    const float splitParams[10] = {100, splitMode == 0 ? 100.0f : 0.0f, splitMode == 0 ? 46.0f : 100.0f, 0, 0, 0, 0, 0, 0, 0};
    for (float v : splitParams)
        f32(v);
    for (float v : {100.0f, 0.0f, 100.0f, 0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f})
        f32(v);
    return b;
}

// Ids 0 to 4 are the factory routings and the following kUserTemplates ids the user's own; any
// other id gives an empty answer.
Bytes State::templateAnswer(int id) const
{
    // The factory routings: where the split and mix nodes sit and where the chains come from and go.
    Bytes block;
    switch (id) {
    case 0: block = routingBlock(0, 5, 0, 0, 0, 6); break;  // parallel: split at the start, mix at the end
    case 1: block = routingBlock(0, 5, 0, 0, 2, 4); break;  // split -> mix
    case 2: block = routingBlock(0, 1, 0, 0, -1, 3); break; // two inputs into one
    case 3: block = routingBlock(0, 5, 4, 5, 3, -1); break; // one input into two outputs
    case 4: block = routingBlock(0, 5, 2, 0, 6, -1); break; // serial: row A feeds row B
    default:
        if (id < 5 || id >= 5 + kUserTemplates)
            return {};
        block = userTemplateRoutings[size_t(id - 5)];
        // A user place with nothing stored answers with the serial routing, the same as id 4.
        if (block.empty())
            block = routingBlock(0, 5, 2, 0, 6, -1);
        break;
    }
    Bytes out;
    putLE(out, uint64_t(int64_t(id)), 4); // the head: the id, then zeros
    // Pads the head to 16 bytes, so a factory routing gives an answer of 16 + 156 = 172 bytes.
    out.resize(16, 0);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

} // namespace emu
