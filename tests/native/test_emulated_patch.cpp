// The emulated processor's current patch: the section layouts it keeps a patch in, and how each
// edit lands in it (which scene values follow scene 0, what a new model brings, a pasted or emptied
// slot, the patch settings blocks, the routing), pinned with the messages' own bytes.
#include "EmuCatalogue.h"
#include "EmuPatch.h"
#include "EmuState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using emu::Bytes;
using emu::PatchImage;

// Takes ints so that the tables can mix hex, decimal and character values without casts. Each is
// cut to its low byte, so 0xFE stays FE.
Bytes hex(std::initializer_list<int> bytes)
{
    Bytes out;
    for (int b : bytes)
        out.push_back(uint8_t(b));
    return out;
}

// Copies the float's bytes as they lie in memory, so on a little-endian machine 0.5 gives 00 00 00
// 3F, the order the messages use.
Bytes f32(float v)
{
    Bytes out(4);
    std::memcpy(out.data(), &v, 4);
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Walks the stream as type and length, four bytes each, followed by that many bytes of data, and
// lists the pairs in order. An empty section still moves on by its 8-byte header. The walk ends
// when no full header is left.
std::vector<std::pair<int64_t, int64_t>> sections(const Bytes& stream)
{
    std::vector<std::pair<int64_t, int64_t>> out;
    for (size_t p = 0; p + 8 <= stream.size();) {
        out.emplace_back(emu::getLE(stream, p, 4), emu::getLE(stream, p + 4, 4));
        p += 8 + size_t(emu::getLE(stream, p + 4, 4));
    }
    return out;
}

TEST(EmulatedPatchLayout, AFreshPatchHasAllTenSectionsWithTheSceneNamesTheProcessorSends)
{
    const Bytes stream = emu::State::patchStream("Clean");
    // The writer's sizes for the default layout, section 5 with 8 x 5 bytes of scene names.
    EXPECT_EQ(sections(stream), (std::vector<std::pair<int64_t, int64_t>> { { 0, 8 }, { 1, 101 }, { 2, 6 }, { 3, 17 },
                                    { 4, 72 }, { 5, 6399 + 40 }, { 6, 540 }, { 7, 170 }, { 8, 65 }, { 9, 0 } }));
    // The ten sizes without the scene names add up to 7378, and ten headers of 8 bytes bring that
    // to 7458. The 40 are the scene names.
    EXPECT_EQ(stream.size(), 7458u + 40);
    EXPECT_EQ(emu::State::patchText(stream, emu::State::kNameAt, 17), "Clean");
    // Section 0 comes first, so its 8 data bytes start right after its header.
    EXPECT_EQ(Bytes(stream.begin() + 8, stream.begin() + 16), hex({ 7, 3, 12, 3, 5, 5, 2, 2 }));
}

TEST(EmulatedPatchLayout, AShortStreamIsCompletedAroundWhatItHolds)
{
    // Sections 0, 1 and 4 only (as older fixtures store them), with a chain order of its own.
    Bytes full = emu::State::patchStream("Old");
    Bytes shortStream;
    for (size_t p = 0; p + 8 <= full.size();) {
        const size_t n = size_t(emu::getLE(full, p + 4, 4));
        const int64_t type = emu::getLE(full, p, 4);
        // Copies the header along with the data, so the short stream is well formed but lacks
        // seven sections.
        if (type == 0 || type == 1 || type == 4)
            shortStream.insert(shortStream.end(), full.begin() + std::ptrdiff_t(p), full.begin() + std::ptrdiff_t(p + 8 + n));
        p += 8 + n;
    }
    // An order that differs from the default, so that the checks below can tell kept contents from
    // contents filled in anew.
    ASSERT_TRUE(emu::State::setChainOrder(shortStream, hex({ 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 })));
    // The image works on the caller's stream and not on a copy: constructing it adds the missing
    // sections to shortStream, which is why the stream itself is compared next.
    PatchImage image(shortStream);
    EXPECT_EQ(sections(shortStream), sections(full));
    EXPECT_EQ(image.seq(0), 11);
    EXPECT_EQ(image.seq(11), 0);
    EXPECT_EQ(emu::State::patchText(shortStream, emu::State::kNameAt, 17), "Old");
    // A stream that is whole stays byte for byte as it was.
    Bytes again = shortStream;
    // Completing must change nothing the second time, as an image is constructed over the same
    // stream again and again.
    PatchImage second(again);
    EXPECT_EQ(again, shortStream);
}

// One write of the editor to the current patch, and what the processor keeps of it.
struct WriteCase
{
    // Shown in the table for the reader; the test itself does not print it.
    const char* what;
    // The scene that is being edited while the write arrives. Several payloads name a scene of
    // their own, which then decides instead.
    int scene;
    // Prepares the patch before the write, and may be null when the fresh patch will do.
    std::function<void(PatchImage&)> before;
    int32_t address;
    Bytes payload;
    std::function<void(const PatchImage&)> check;
};

class EmulatedPatchWrites : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(EmulatedPatchWrites, KeepWhatTheProcessorKeeps)
{
    const WriteCase& c = GetParam();
    // Each case starts from its own fresh patch, so the order of the table does not matter.
    Bytes stream = emu::State::patchStream("Edit");
    PatchImage image(stream);
    if (c.before)
        c.before(image);
    // True means that the message was recognised as a patch write, not that its value was kept:
    // the tempo of 39 gets true here and still leaves 120 in place.
    ASSERT_TRUE(image.applyWrite(c.scene, c.address, c.payload));
    c.check(image);
}

// In a follow mask bit s stands for scene s, and a set bit means that the scene shows scene 0's
// value. 0xFF therefore means that no scene differs.
constexpr uint8_t bit(int scene) { return uint8_t(1u << scene); }

// Numbers in the payloads are little-endian: 0x2C, 0x01 is a tempo of 300, and 0x34, 0, 0, 4 is
// model 0x4000034. Parameter masks are indexed by slot * 25 + parameter, so slot 2, parameter 5 is
// 55. Where a case expects a mask to be reset, its preparation first sets that mask to 0, since a
// fresh patch has 0xFF already.
const WriteCase kWrites[] = {
    { "a parameter in scene 0 is scene 0's, every following scene shows it", 0, nullptr, 0x1040003,
        hex({ 0x03, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x3F }),
        [](const PatchImage& p) {
            EXPECT_EQ(p.param(0, 3, 7), 0.5f);
            EXPECT_FALSE(p.ownsData(2));
            EXPECT_TRUE(p.follows(2, PatchImage::Parameter, 3 * 25 + 7));
        } },
    { "a parameter in an empty scene copies scene 0 into it and stops following", 3,
        [](PatchImage& p) {
            // Gives scene 0 values that are not the defaults, in a slot the write does not touch,
            // so the check can see that the whole scene was copied.
            p.setParamRaw(0, 2, 5, 0.0f);
            p.setParamRaw(0, 4, 1, 7.0f);
            p.setStateRaw(0, 4, 1);
        },
        0x1040003, cat({ hex({ 2, 0, 5, 0 }), f32(1.0f) }),
        [](const PatchImage& p) {
            EXPECT_TRUE(p.ownsData(3));
            EXPECT_EQ(p.param(3, 2, 5), 1.0f);
            EXPECT_EQ(p.param(0, 2, 5), 0.0f);
            EXPECT_EQ(p.param(3, 4, 1), 7.0f); // the copy of scene 0
            EXPECT_EQ(p.state(3, 4), 1);
            EXPECT_EQ(p.followMask(PatchImage::Parameter, 55) & bit(3), 0);
            // The neighbouring parameter still follows in all scenes: owning its data does not
            // stop a scene from following where nothing was changed.
            EXPECT_EQ(p.followMask(PatchImage::Parameter, 56), 0xFF);
        } },
    { "a parameter set back to scene 0's value follows scene 0 again", 2,
        [](PatchImage& p) { p.setParameter(2, 1, 4, 3.0f); },
        0x1040003, cat({ hex({ 1, 0, 4, 0 }), f32(0.0f) }),
        [](const PatchImage& p) {
            EXPECT_TRUE(p.follows(2, PatchImage::Parameter, 29));
            EXPECT_EQ(p.param(2, 1, 4), 0.0f);
        } },
    { "a new model: its defaults in the scene, the slot on, the slot's masks reset", 0,
        [](PatchImage& p) { p.setFollowMask(PatchImage::State, 3, 0); },
        0x1040002, hex({ 3, 0, 0x01, 0x00, 0x00, 0x03, 1 }), // category 0, 0x3000001
        [](const PatchImage& p) {
            // The expected values come from the catalogue, and the list must not be empty, or the
            // loop over it would check nothing.
            const auto& params = emu::Catalogue::builtIn().parameters(0, 0x3000001);
            ASSERT_FALSE(params.empty());
            EXPECT_EQ(p.category(3), 0);
            EXPECT_EQ(p.model(3), 0x3000001);
            for (const auto& d : params)
                EXPECT_EQ(p.param(0, 3, d.id), float(d.defaultValue)) << d.id;
            EXPECT_EQ(p.state(0, 3), 1);
            EXPECT_EQ(p.followMask(PatchImage::State, 3), 0xFF);
        } },
    { "a new model in scene 2: the scene keeps the slot's state as its own", 2, nullptr, 0x1040002,
        hex({ 3, 0, 0x01, 0x00, 0x00, 0x03, 1 }),
        [](const PatchImage& p) {
            EXPECT_EQ(p.state(2, 3), 1);
            // Scene 0 keeps the slot off although the model is now in it. Scene 2 therefore
            // differs, takes its own data and loses its bit in the state mask, leaving 0xFB, while
            // the parameters go on following.
            EXPECT_EQ(p.state(0, 3), 0);
            EXPECT_TRUE(p.ownsData(2));
            EXPECT_EQ(p.followMask(PatchImage::State, 3), uint8_t(0xFF & ~bit(2)));
            EXPECT_EQ(p.followMask(PatchImage::Parameter, 3 * 25), 0xFF);
        } },
    { "an emptied slot: no model, off, the quick knob on its position let go", 0,
        [](PatchImage& p) {
            // Fills slot 2 and points quick knob 1 at it, so that emptying the slot has a model to
            // remove and a knob to let go.
            p.applyWrite(0, 0x1040002, hex({ 2, 0, 0x01, 0x00, 0x00, 0x03, 1 }));
            p.applyWrite(0, 0x1020001, hex({ 1, 2, 0, 0x01, 0x00, 0x00, 0x03, 0 }));
        },
        0x1040002, hex({ 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00 }),
        [](const PatchImage& p) {
            // Category and model are read as signed numbers, so bytes of 0xFF come back as -1,
            // which stands for none.
            EXPECT_EQ(p.category(2), -1);
            EXPECT_EQ(p.model(2), -1);
            EXPECT_EQ(p.state(0, 2), 0);
            EXPECT_EQ(p.qKnobTarget(1), -1);
        } },
    { "the chain order", 0, nullptr, 0x1040001, hex({ 0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11 }),
        [](const PatchImage& p) {
            EXPECT_EQ(p.seq(2), 3);
            EXPECT_EQ(p.seq(3), 2);
        } },
    { "the slot states of a scene: a differing one makes the scene own its data", 2, nullptr, 0x1090004,
        hex({ 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 }),
        [](const PatchImage& p) {
            // The payload is the scene and then twelve states, so the 1 belongs to slot 2. Only
            // that slot's mask loses the scene's bit.
            EXPECT_TRUE(p.ownsData(2));
            EXPECT_EQ(p.state(2, 2), 1);
            EXPECT_EQ(p.followMask(PatchImage::State, 2) & bit(2), 0);
            EXPECT_EQ(p.followMask(PatchImage::State, 1), 0xFF);
        } },
    { "the slot states of a scene equal to scene 0's change no mask", 2, nullptr, 0x1090004,
        hex({ 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }),
        [](const PatchImage& p) {
            // Ownership starts with a difference, not with a write: states equal to scene 0's
            // leave the scene without data of its own.
            EXPECT_FALSE(p.ownsData(2));
            for (int k = 0; k < 12; ++k)
                EXPECT_EQ(p.followMask(PatchImage::State, k), 0xFF);
        } },
    { "a scene volume: the scene owns it", 1, nullptr, 0x1090001, hex({ 1, 0, 42, 0 }),
        [](const PatchImage& p) {
            EXPECT_EQ(p.vol(1), 42);
            EXPECT_EQ(p.vol(0), 50);
            EXPECT_TRUE(p.ownsData(1));
            EXPECT_EQ(p.followMask(PatchImage::Volume, 0) & bit(1), 0);
        } },
    { "a scene tempo out of range is not kept", 0, nullptr, 0x1090002, hex({ 0, 0, 39, 0 }),
        [](const PatchImage& p) { EXPECT_EQ(p.tempo(0), 120); } },
    { "a scene tempo", 0, nullptr, 0x1090002, hex({ 0, 0, 0x2C, 0x01 }),
        [](const PatchImage& p) { EXPECT_EQ(p.tempo(0), 300); } },
    { "a scene name", 0, nullptr, 0x1090007, cat({ hex({ 4, 0, 0, 0 }), hex({ 'V', 'e', 'r', 's', 'e', 0, 0, 0 }) }),
        [](const PatchImage& p) { EXPECT_EQ(p.sceneName(4), "Verse"); } },
    { "one slot's parameters in a scene, as they come", 1, nullptr, 0x1090005,
        [] {
            // 4 leading bytes and 25 floats make 104 bytes. The lambda is called on the spot,
            // because a table entry needs a finished value.
            Bytes b = hex({ 1, 0, 7, 0 });
            for (int j = 0; j < 25; ++j)
                b = cat({ b, f32(-1.0f) });
            return b;
        }(),
        [](const PatchImage& p) {
            EXPECT_EQ(p.param(1, 7, 0), -1.0f);
            EXPECT_EQ(p.param(1, 7, 24), -1.0f);
            // Scene 0 keeps its value, so the block went to scene 1 alone.
            EXPECT_EQ(p.param(0, 7, 0), 0.0f);
        } },
    { "a pasted slot: model and parameters in every scene, masks reset", 0,
        [](PatchImage& p) { p.setFollowMask(PatchImage::Parameter, 5 * 25, 0); },
        0x10A0002,
        [] {
            Bytes b = hex({ 5, 0, 4, 1, 0x34, 0x00, 0x00, 0x04 });
            for (int j = 0; j < 25; ++j)
                b = cat({ b, f32(float(j)) });
            return b;
        }(),
        [](const PatchImage& p) {
            EXPECT_EQ(p.category(5), 4);
            EXPECT_EQ(p.model(5), 0x4000034);
            EXPECT_EQ(p.state(0, 5), 1);
            // Each parameter was given its own number as value, so 24 in the last one shows that
            // all 25 arrived in order, in all five scenes.
            for (int s = 0; s < 5; ++s)
                EXPECT_EQ(p.param(s, 5, 24), 24.0f) << s;
            EXPECT_EQ(p.followMask(PatchImage::Parameter, 5 * 25), 0xFF);
        } },
    { "a quick knob's target (8 bytes)", 0, nullptr, 0x1020001, hex({ 0x02, 0x14, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }),
        [](const PatchImage& p) {
            EXPECT_EQ(p.qKnobTarget(2), 20);
            EXPECT_EQ(p.qKnobParam(2), -1);
        } },
    { "a quick knob's parameter (9 bytes, the parameter as int16)", 0, nullptr, 0x1020001,
        hex({ 0, 1, 4, 0x34, 0, 0, 4, 7, 0 }),
        [](const PatchImage& p) {
            EXPECT_EQ(p.qKnobTarget(0), 1);
            EXPECT_EQ(p.qKnobParam(0), 7);
        } },
    { "the footswitch click functions", 0, nullptr, 0x1030001, hex({ 0, 1, 0xFE, 27, 28, 38, 39 }),
        [](const PatchImage& p) {
            // Click functions are signed bytes: 0xFE is read as -2 and not as 254.
            EXPECT_EQ(p.fsClick(2), -2);
            EXPECT_EQ(p.fsClick(6), 39);
        } },
    { "an EXP target on Tap Tempo starts with the tempo range", 0, nullptr, 0x1060002,
        hex({ 0x00, 0x01, 0x0D, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }),
        [](const PatchImage& p) {
            EXPECT_EQ(p.expTarget(1), 13);
            EXPECT_EQ(p.expParam(1), -1);
        } },
};

// GoogleTest names the cases by their position in the table, counted from 0, so a case put in the
// middle renames those after it.
INSTANTIATE_TEST_SUITE_P(Emulator, EmulatedPatchWrites, ::testing::ValuesIn(kWrites));

// The blocks without accessors of their own, read at their layout offsets in the stream.
TEST(EmulatedPatchBlocks, ExpCtrlAndRoutingWritesLandAtTheirOffsets)
{
    Bytes stream = emu::State::patchStream("Blocks");
    PatchImage image(stream);
    ASSERT_TRUE(image.applyWrite(0, 0x1060003, cat({ hex({ 1, 0, 2, 0 }), f32(10), f32(90), f32(2) })));
    // The message holds a target but no range. The 40 and 300 that are checked further down come
    // from the target itself.
    ASSERT_TRUE(image.applyWrite(0, 0x1060002, hex({ 0x00, 0x01, 0x0D, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF })));
    ASSERT_TRUE(image.applyWrite(0, 0x1070001, hex({ 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 })));
    ASSERT_TRUE(image.applyWrite(0, 0x1050001, hex({ 1, 0, 2, 0 })));
    ASSERT_TRUE(image.applyWrite(0, 0x1050003, cat({ hex({ 1, 0, 3, 0 }), f32(6) })));
    ASSERT_TRUE(image.applyWrite(0, 0x1050007, hex({ 1, 0, 0, 0 })));
    ASSERT_TRUE(image.applyWrite(0, 0x105000A, cat({ hex({ 9, 0, 0, 0 }), f32(33) })));
    // Gives the offset of a section's data, just past its header, or 0 if there is no such
    // section. 0 cannot be a real result, since data starts at 8 at the earliest.
    auto sectionAt = [&](int type) {
        for (size_t p = 0; p + 8 <= stream.size(); p += 8 + size_t(emu::getLE(stream, p + 4, 4)))
            if (emu::getLE(stream, p, 4) == type)
                return p + 8;
        return size_t(0);
    };
    // Copies the bytes out because the offsets are not multiples of four in general, and a float
    // must not be read through a misaligned pointer.
    auto f = [&](size_t at) {
        float v;
        std::memcpy(&v, stream.data() + at, 4);
        return v;
    };
    const size_t exp = sectionAt(7), ctrl = sectionAt(8), temp = sectionAt(6);
    // EXP 1 control 2 is entry 6: min at 2 + 24 + 24, max at 2 + 72 + 24, curve at 2 + 120 + 24.
    EXPECT_EQ(f(exp + 2 + 24 + 24), 10.0f);
    EXPECT_EQ(f(exp + 2 + 72 + 24), 90.0f);
    EXPECT_EQ(f(exp + 2 + 120 + 24), 2.0f);
    // Entry 1 on "Tap Tempo": 40 to 300.
    EXPECT_EQ(f(exp + 2 + 24 + 4), 40.0f);
    EXPECT_EQ(f(exp + 2 + 72 + 4), 300.0f);
    // Ctrl 4's row after the five LED bytes.
    EXPECT_EQ(stream[ctrl + 5 + 48], 1);
    EXPECT_EQ(stream[ctrl + 5 + 59], 1);
    EXPECT_EQ(stream[ctrl + 5 + 50], 0);
    // Chain B's input source 2, its parameter 3 at 28 + 8 + 3 = 39; split mode 1 with its defaults.
    EXPECT_EQ(emu::getLE(stream, temp + 2, 2), 2);
    EXPECT_EQ(f(temp + 8 + 4 * 39), 6.0f);
    EXPECT_EQ(stream[temp + 458], 1);
    EXPECT_EQ(f(temp + 460 + 4), 0.0f);
    EXPECT_EQ(f(temp + 460 + 8), 100.0f);
    EXPECT_EQ(f(temp + 500 + 36), 33.0f);
}

TEST(EmulatedPatchScenes, LeavingSceneZeroPutsTheLatchedParameterBack)
{
    emu::State s = emu::State::defaults(emu::Model::QX720);
    {
        // The image lives in a block of its own, so it is gone before chooseScene works on the
        // same stream.
        PatchImage image(s.editedCurrent());
        image.setModelRaw(4, 4, 0x4000034);
        image.setParamRaw(0, 4, 3, 1.0f);
    }
    ASSERT_TRUE(s.chooseScene(1));
    {
        PatchImage image(s.editedCurrent());
        // Leaving scene 0 puts the parameter that was set to 1 back to 0. The other four scenes
        // get data of their own and stop following at index 4 * 25 + 3 = 103, so scene 0's change
        // no longer reaches them.
        EXPECT_EQ(image.param(0, 4, 3), 0.0f);
        for (int j = 1; j < 5; ++j) {
            EXPECT_TRUE(image.ownsData(j)) << j;
            EXPECT_FALSE(image.follows(j, PatchImage::Parameter, 4 * 25 + 3)) << j;
        }
        // Set once more, as otherwise the next switch would have nothing it could wrongly put
        // back.
        image.setParamRaw(0, 4, 3, 1.0f);
    }
    // From scene 1 to scene 2 nothing goes back.
    ASSERT_TRUE(s.chooseScene(2));
    EXPECT_EQ(PatchImage(s.editedCurrent()).param(0, 4, 3), 1.0f);
    // Scenes run from 0 to 4. A refused choice must leave the current scene as it was.
    EXPECT_FALSE(s.chooseScene(5));
    EXPECT_EQ(s.currentScene, 2);
}

TEST(EmulatedPatchScenes, ASynchronisedSwitchSetsItsDrivenParameter)
{
    // Find a model with a switch that drives another parameter.
    const auto& catalogue = emu::Catalogue::builtIn();
    int category = -1;
    int64_t code = -1;
    emu::EmuParameter sw, driven;
    for (const auto& [key, params] : catalogue.models()) {
        // The break leaves only this inner loop, so the test for category < 0 keeps a later model
        // from replacing the first one found.
        for (const auto& d : params)
            if (category < 0 && d.type == 3 && d.sync >= 0 && size_t(d.sync) < params.size()) {
                category = key.first, code = key.second, sw = d, driven = params[size_t(d.sync)];
                break;
            }
    }
    // Must stop the test here: without a match the category and the code are still -1, and the
    // message built from them would mean nothing.
    ASSERT_GE(category, 0) << "the catalogue has a synchronised switch";
    emu::State s = emu::State::defaults(emu::Model::QX720);
    Bytes model = hex({ 0, category, 0, 0, 0, 0, 1 });
    // Writes the model code into bytes 2 to 5, lowest byte first. The shift is done on an unsigned
    // value so that the sign plays no part.
    for (int i = 0; i < 4; ++i)
        model[2 + size_t(i)] = uint8_t(uint64_t(code) >> (8 * i));
    ASSERT_TRUE(s.editCurrent(0x1040002, model));
    ASSERT_TRUE(s.editCurrent(0x1040003, cat({ hex({ 0, 0, sw.id, 0 }), f32(1.0f) })));
    // Turning the switch on gives the driven parameter its syncDefault, and turning it off gives
    // it back its ordinary default. Neither message names the driven parameter.
    EXPECT_EQ(PatchImage(s.editedCurrent()).param(0, 0, sw.sync), float(driven.syncDefault));
    ASSERT_TRUE(s.editCurrent(0x1040003, cat({ hex({ 0, 0, sw.id, 0 }), f32(0.0f) })));
    EXPECT_EQ(PatchImage(s.editedCurrent()).param(0, 0, sw.sync), float(driven.defaultValue));
    EXPECT_EQ(s.unsavedMark, 1);
}

TEST(EmulatedPatchScenes, ChoosingAPatchDropsTheEditsAndSaveKeepsThem)
{
    emu::State s = emu::State::defaults(emu::Model::QX720);
    s.currentPatch = 3;
    ASSERT_TRUE(s.editCurrent(0x1040003, cat({ hex({ 1, 0, 2, 0 }), f32(9.0f) })));
    EXPECT_EQ(PatchImage(s.editedCurrent()).param(0, 1, 2), 9.0f);
    // Edits go to a working copy, so the stored patch 3 still has its old bytes.
    EXPECT_NE(s.currentStream(), s.patches[3]);
    EXPECT_FALSE(s.editCurrent(0x1010001, hex({ 3, 0, 0, 0 }))); // not an edit of the patch
    // Choosing the patch that is already current still reloads it, which drops the edit and clears
    // the mark.
    ASSERT_TRUE(s.choosePatch(3));
    EXPECT_EQ(s.currentStream(), s.patches[3]);
    EXPECT_EQ(s.unsavedMark, 0);
    EXPECT_FALSE(s.choosePatch(300));
}

} // namespace
