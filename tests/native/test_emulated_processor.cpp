// The emulated processor that the screens are tested against: answers from its state, list
// operations acknowledged (and spoiled on purpose), lock notices, refused and late answers.
// Driven through the library's C interface, as the app drives it.
#include "DeviceRig.h"
#include "capture/CaptureRecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using emu::Bytes;

Bytes le32(int64_t v)
{
    Bytes b;
    emu::putLE(b, uint64_t(v), 4);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// An intact 8840-byte capture (its CRC stored by the record's own routine) filled with `fill`.
Bytes intactCapture(uint8_t fill)
{
    Bytes c(8840, fill);
    Bytes size = le32(8840);
    std::copy(size.begin(), size.end(), c.begin() + 4);
    EXPECT_TRUE(vxcapture::storeCaptureCrc(c.data(), c.size()));
    return c;
}

// The capture write's record: [sum of bytes 4.. u16][0 u16][slot][name 20][1][capture].
Bytes captureWrite(int slot, const std::string& name, const Bytes& capture)
{
    Bytes body = cat({ le32(slot), emu::fixedText(name, 20), le32(1), capture });
    uint16_t sum = 0;
    for (uint8_t b : body)
        sum = uint16_t(sum + b);
    Bytes head;
    emu::putLE(head, sum, 2);
    emu::putLE(head, 0, 2);
    return cat({ head, body });
}

// The user IR write: [idnum][name 32][samples 8192][byte sum of everything before, u16].
Bytes userIrWrite(int slot, const std::string& name, const Bytes& samples)
{
    Bytes data = samples;
    data.resize(8192, 0);
    Bytes body = cat({ le32(slot + 30), emu::fixedText(name, 32), data });
    uint16_t sum = 0;
    for (uint8_t b : body)
        sum = uint16_t(sum + b);
    Bytes tail;
    emu::putLE(tail, sum, 2);
    return cat({ body, tail });
}

struct Answer
{
    int32_t address;
    Bytes bytes;
    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Answer& a)
{
    os << std::hex << "0x" << a.address << " [" << std::dec << a.bytes.size() << " bytes:";
    for (size_t i = 0; i < std::min<size_t>(a.bytes.size(), 12); ++i)
        os << ' ' << int(a.bytes[i]);
    return os << "]";
}

class Emulator : public ::testing::Test
{
protected:
    DeviceRig rig;
    emu::EmulatedProcessor proc { *rig.ports };
    void* d = nullptr;

    void SetUp() override
    {
        d = rig.connect();
        ASSERT_NE(d, nullptr);
    }

    // Sends one packet, lets it go out and every answer come back, and returns the answers.
    std::vector<Answer> exchange(int32_t address, const Bytes& payload = {}, int32_t type = emu::kRequest)
    {
        const size_t before = proc.received().size();
        sendMidiMessage(d, address, payload.data(), int32_t(payload.size()), type);
        for (int i = 0; i < 400 && proc.received().size() == before; ++i)
            rig.run(33);
        rig.run(66);
        return answers();
    }
    std::vector<Answer> answers()
    {
        rig.settle();
        std::vector<Answer> out;
        for (const auto& p : runtime_recorder::take())
            if (p.kind() == 1)
                out.push_back({ p.items[3].value.asInt32, p.bytes });
        return out;
    }
    static Answer ack(int32_t operation, int32_t result, int32_t index)
    {
        return { 0x6000000, cat({ le32(operation), le32(result), le32(index) }) };
    }
};

TEST_F(Emulator, AnswersTheHandshakeFromItsState)
{
    proc.withState([](emu::State& s) {
        s.currentPatch = 7;
        s.currentScene = 2;
        s.userIrNames[1] = "Room";
        s.captures[4] = Bytes(8840, 1);
        s.captureNames[4] = "Plexi";
    });
    EXPECT_EQ(exchange(0x5000017), (std::vector<Answer> { { 0x5000017, { 0 } } }));
    EXPECT_EQ(exchange(0x90000), (std::vector<Answer> { { 0x90000, { 7, 0 } } }));

    auto patch = exchange(0x1000000, le32(7));
    ASSERT_EQ(patch.size(), 1u);
    EXPECT_EQ(emu::getLE(patch[0].bytes, 0, 4), 7);
    EXPECT_EQ(Bytes(patch[0].bytes.begin() + 4, patch[0].bytes.end()), emu::State::patchStream("Patch 8"));

    EXPECT_EQ(exchange(0x3000001), (std::vector<Answer> { { 0x3000001, { 2, 0, 0, 0 } } }));
    auto list = exchange(0x1080000);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].bytes.size(), 29700u);
    EXPECT_EQ(emu::getLE(list[0].bytes, 2 * 299, 2), 299);
    EXPECT_EQ(emu::readText(list[0].bytes, 600 + 17 * 299, 17), "Patch 300");

    auto version = exchange(0x3000005);
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0].bytes, emu::fixedText("V1.4.0", 16));
    EXPECT_EQ(exchange(0xA0000), (std::vector<Answer> { { 0xA0000, { 0, 50, 120, 0, 0, 0 } } }));
    EXPECT_EQ(exchange(0x3000003), (std::vector<Answer> { { 0x3000003, le32(0) } }));

    auto irs = exchange(0x4000003);
    ASSERT_EQ(irs.size(), 1u);
    ASSERT_EQ(irs[0].bytes.size(), 50u * 32);
    EXPECT_EQ(irs[0].bytes[0], 0xFF);
    EXPECT_EQ(emu::readText(irs[0].bytes, 32, 32), "Room");

    auto costs = exchange(0x300000A);
    ASSERT_EQ(costs.size(), 1u);
    EXPECT_EQ(emu::getLE(costs[0].bytes, 0, 2), 17); // the first category's table

    auto captures = exchange(0x7000003);
    ASSERT_EQ(captures.size(), 1u);
    ASSERT_EQ(captures[0].bytes.size(), 30u * 18);
    EXPECT_EQ(emu::readText(captures[0].bytes, 4 * 17, 17), "Plexi");
    EXPECT_EQ(captures[0].bytes[30 * 17 + 4], 1);
    EXPECT_EQ(captures[0].bytes[30 * 17 + 5], 0);
    EXPECT_EQ(exchange(0x5000013), (std::vector<Answer> { { 0x5000013, { 3, 1, 0, 0, 3, 1, 0, 0 } } }));

    // The boot-mode probe is answered only in update mode.
    EXPECT_TRUE(exchange(0x3800).empty());
}

TEST_F(Emulator, ThePortNameChoosesTheModel)
{
    for (auto [name, version] : { std::pair { "Oriska II Kelvo", "V2.3.0" }, { "Oriska II MIDI", "V1.2.0" } }) {
        const auto s = emu::State::defaults(emu::modelForPortName(name));
        EXPECT_EQ(s.firmwareVersion, version);
    }
    EXPECT_EQ(emu::modelForPortName("USB Oriska II Kelvo 1"), emu::Model::QX510);
}

TEST_F(Emulator, WritesChangeTheStateAndListOperationsAreAcknowledged)
{
    // Rename, style and a patch stored into a slot show up in the list and in the patch.
    EXPECT_EQ(exchange(0x1010001, cat({ le32(5), emu::fixedText("Lead", 17) }), emu::kWrite),
        (std::vector<Answer> { { 0x1010001, cat({ le32(5), emu::fixedText("Lead", 17) }) } }));
    EXPECT_EQ(exchange(0x1010003, cat({ le32(5), emu::fixedText("Blues", 10) }), emu::kWrite),
        (std::vector<Answer> { ack(0x1010000, 1, 5) }));
    const Bytes stored = emu::State::patchStream("Imported");
    EXPECT_EQ(exchange(0x1000001, cat({ le32(9), stored }), emu::kWrite), (std::vector<Answer> { ack(0x1000001, 1, 9) }));
    EXPECT_EQ(exchange(0x5000001, le32(2), emu::kWrite), (std::vector<Answer> { ack(0x5000001, 1, 2) }));
    EXPECT_EQ(exchange(0x5000004, cat({ le32(0), le32(5) }), emu::kWrite).size(), 1u); // 5 moves to 0
    proc.withState([&](emu::State& s) {
        EXPECT_EQ(emu::State::patchText(s.patches[0], emu::State::kNameAt, 17), "Lead");
        EXPECT_EQ(emu::State::patchText(s.patches[0], emu::State::kStyleAt, 10), "Blues");
        EXPECT_EQ(emu::State::patchText(s.patches[1], emu::State::kNameAt, 17), "Patch 1");
        EXPECT_EQ(emu::State::patchText(s.patches[3], emu::State::kNameAt, 17), "Empty"); // cleared (was 2)
        EXPECT_EQ(s.patches[9], stored);
    });
    auto patch9 = exchange(0x1000001, le32(9));
    ASSERT_EQ(patch9.size(), 1u);
    EXPECT_EQ(patch9[0].bytes, cat({ le32(9), stored }));

    // Index, scene and global settings.
    EXPECT_TRUE(exchange(0x90000, le32(42), emu::kWrite).empty());
    EXPECT_EQ(exchange(0x90000), (std::vector<Answer> { { 0x90000, { 42, 0 } } }));
    EXPECT_EQ(exchange(0x3000001, { 3 }, emu::kWrite), (std::vector<Answer> { { 0x3000001, { 3, 0, 0, 0 } } }));
    EXPECT_EQ(exchange(0xA0003, { 0x8C, 0x00 }, emu::kWrite), (std::vector<Answer> { { 0xA0003, { 0x8C, 0x00 } } }));
    EXPECT_EQ(exchange(0x20002, { 7 }, emu::kWrite).size(), 1u);
    EXPECT_EQ(exchange(0xA0000), (std::vector<Answer> { { 0xA0000, { 0, 50, 0x8C, 0, 0, 0 } } }));
    EXPECT_EQ(exchange(0x20000), (std::vector<Answer> { { 0x20000, { 0, 7, 0, 0, 0, 0, 0, 0, 0 } } }));

    // User IRs and captures.
    EXPECT_EQ(exchange(0x4000002, cat({ le32(33), emu::fixedText("Hall", 32) }), emu::kWrite),
        (std::vector<Answer> { { 0x4000002, cat({ le32(1), le32(33) }) } }));
    EXPECT_EQ(exchange(0x4000001, le32(33), emu::kWrite), (std::vector<Answer> { ack(0x4000001, 1, 33) }));
    const Bytes capture = intactCapture(9);
    EXPECT_EQ(exchange(0x7000000, captureWrite(6, "Clean", capture), emu::kWrite), (std::vector<Answer> { ack(0x7000000, 1, 6) }));
    auto back = exchange(0x7000000, le32(6));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(emu::readText(back[0].bytes, 8, 20), "Clean");
    EXPECT_EQ(back[0].bytes.size(), 32u + 8840);
    EXPECT_EQ(Bytes(back[0].bytes.begin() + 32, back[0].bytes.end()), capture);
    EXPECT_EQ(exchange(0x7000001, le32(6), emu::kWrite),
        (std::vector<Answer> { { 0x6000000, cat({ le32(0x7000001), le32(1) }) } }));
    EXPECT_TRUE(exchange(0x7000000, le32(6)).empty()); // a free slot has no record
}

// The processor keeps what the editor sends to the current patch: a new chain order and a model
// placed in a slot come back with the patch, are stored by "Save Patch", and are dropped when
// another patch is chosen without saving.
TEST_F(Emulator, ChainEditsComeBackWithThePatchAndSavePatchStoresThem)
{
    proc.withState([](emu::State& s) { s.currentPatch = 4; });
    const Bytes order { 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10 };
    EXPECT_EQ(exchange(0x1040001, order, emu::kWrite), (std::vector<Answer> { { 0x1040001, order } }));
    // Slot 3 gets category 4, model 0x4000034, on.
    const Bytes model { 3, 4, 0x34, 0x00, 0x00, 0x04, 1 };
    EXPECT_EQ(exchange(0x1040002, model, emu::kWrite).size(), 1u);

    auto edited = exchange(0x1000000, le32(4));
    ASSERT_EQ(edited.size(), 1u);
    const Bytes stream(edited[0].bytes.begin() + 4, edited[0].bytes.end());
    EXPECT_EQ(emu::State::chainOrder(stream), order);
    Bytes kept = stream;
    const emu::PatchImage image(kept);
    EXPECT_EQ(kept, stream); // the processor's stream is whole already
    for (int slot = 0; slot < 12; ++slot) {
        EXPECT_EQ(image.category(slot), slot == 3 ? 4 : -1) << slot;
        EXPECT_EQ(image.model(slot), slot == 3 ? 0x4000034 : -1) << slot;
        EXPECT_EQ(image.state(0, slot), slot == 3 ? 1 : 0) << slot;
    }
    // Not stored until saved: the list's copy (0x1000001) is still the old one.
    auto listed = exchange(0x1000001, le32(4));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(Bytes(listed[0].bytes.begin() + 4, listed[0].bytes.end()), emu::State::patchStream("Patch 5"));

    // "Save Patch" under a new name stores the edited patch.
    EXPECT_EQ(exchange(0x5000000, cat({ le32(4), emu::fixedText("Saved", 17) }), emu::kWrite).size(), 1u);
    EXPECT_TRUE(exchange(0x90000, le32(5), emu::kWrite).empty());
    EXPECT_TRUE(exchange(0x90000, le32(4), emu::kWrite).empty());
    auto saved = exchange(0x1000000, le32(4));
    ASSERT_EQ(saved.size(), 1u);
    const Bytes savedStream(saved[0].bytes.begin() + 4, saved[0].bytes.end());
    EXPECT_EQ(emu::State::chainOrder(savedStream), order);
    EXPECT_EQ(emu::State::patchText(savedStream, emu::State::kNameAt, 17), "Saved");

    // A change left unsaved goes when another patch is chosen.
    EXPECT_EQ(exchange(0x1040001, Bytes { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, emu::kWrite).size(), 1u);
    EXPECT_TRUE(exchange(0x90000, le32(5), emu::kWrite).empty());
    EXPECT_TRUE(exchange(0x90000, le32(4), emu::kWrite).empty());
    auto again = exchange(0x1000000, le32(4));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(emu::State::chainOrder(Bytes(again[0].bytes.begin() + 4, again[0].bytes.end())), order);
}

TEST_F(Emulator, AUserIrWriteIsStoredOnlyWhenItsSumHolds)
{
    // Slot 3, "Amp", samples 1 and -1: the sum is 0x21 + 'A' 'm' 'p' + 1 + 4 * 0xFF = 0x053C.
    const Bytes samples = { 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF };
    const Bytes write = userIrWrite(3, "Amp", samples);
    ASSERT_EQ(write.size(), 8230u);
    EXPECT_EQ(write[8228], 0x3C);
    EXPECT_EQ(write[8229], 0x05);
    EXPECT_EQ(exchange(0x4000000, write, emu::kWrite), (std::vector<Answer> { ack(0x4000000, 1, 33) }));
    proc.withState([&](emu::State& s) {
        EXPECT_EQ(s.userIrNames[3], "Amp");
        EXPECT_EQ(Bytes(s.userIrData[3].begin(), s.userIrData[3].begin() + 8), samples);
    });

    // A spoilt sum, and a write cut short: refused, the place keeps what it had.
    Bytes bad = userIrWrite(49, "Bad", samples);
    bad[8228] ^= 1;
    EXPECT_EQ(exchange(0x4000000, bad, emu::kWrite), (std::vector<Answer> { ack(0x4000000, 0, 79) }));
    Bytes cut = userIrWrite(49, "Cut", samples);
    cut.resize(8000);
    EXPECT_EQ(exchange(0x4000000, cut, emu::kWrite), (std::vector<Answer> { ack(0x4000000, 0, 79) }));
    auto irs = exchange(0x4000003);
    ASSERT_EQ(irs.size(), 1u);
    ASSERT_EQ(irs[0].bytes.size(), 50u * 32);
    EXPECT_EQ(emu::readText(irs[0].bytes, 3 * 32, 32), "Amp");
    EXPECT_EQ(irs[0].bytes[49 * 32], 0xFF);
}

TEST_F(Emulator, ACaptureWriteIsStoredOnlyWhenItsSumAndCrcHold)
{
    const Bytes capture = intactCapture(7);
    Bytes badSum = captureWrite(2, "Sum", capture);
    badSum[0] ^= 1;
    Bytes badCrc = captureWrite(2, "Crc", capture);
    badCrc[32 + 200] += 1;
    badCrc[32 + 201] -= 1; // the byte sum still holds, the capture's CRC does not
    Bytes whole = captureWrite(2, "Whole", capture);
    Bytes longer = whole;
    longer.push_back(0); // 8841 capture bytes
    for (const auto& write : { badSum, longer })
        EXPECT_EQ(exchange(0x7000000, write, emu::kWrite), (std::vector<Answer> { ack(0x7000000, 0, 2) }));
    EXPECT_EQ(exchange(0x7000000, badCrc, emu::kWrite), (std::vector<Answer> { ack(0x7000000, 0, 2) }));
    proc.withState([&](emu::State& s) { EXPECT_TRUE(s.captures[2].empty()); });
    EXPECT_EQ(exchange(0x7000000, whole, emu::kWrite), (std::vector<Answer> { ack(0x7000000, 1, 2) }));
    proc.withState([&](emu::State& s) {
        EXPECT_EQ(s.captures[2], capture);
        EXPECT_EQ(s.captureNames[2], "Whole");
    });
    auto list = exchange(0x7000003);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].bytes.size(), 30u * 18);
    EXPECT_EQ(emu::readText(list[0].bytes, 2 * 17, 17), "Whole");
    EXPECT_EQ(list[0].bytes[30 * 17 + 2], 1);

    // Rename and free: the list follows; the free is acknowledged in 8 bytes.
    EXPECT_EQ(exchange(0x7000002, cat({ le32(2), emu::fixedText("  ", 16) }), emu::kWrite).size(), 1u);
    EXPECT_EQ(emu::readText(exchange(0x7000003).at(0).bytes, 2 * 17, 17), "  ");
    EXPECT_EQ(exchange(0x7000001, le32(2), emu::kWrite), (std::vector<Answer> { { 0x6000000, cat({ le32(0x7000001), le32(1) }) } }));
    EXPECT_EQ(exchange(0x7000003).at(0).bytes[30 * 17 + 2], 0);
}

struct AckFaultCase
{
    const char* what;
    emu::AckFault::Kind kind;
    std::vector<Answer> answers;
    const char* nameAfter; // of patch 4 after a delete of patch 4 was answered so
};

class AckFaults : public Emulator, public ::testing::WithParamInterface<AckFaultCase> {};

TEST_P(AckFaults, SpoilTheConfirmationOfAListOperation)
{
    const auto& c = GetParam();
    proc.setAckFault(0x5000001, { c.kind, 1, 0 });
    EXPECT_EQ(exchange(0x5000001, le32(4), emu::kWrite), c.answers) << c.what;
    proc.withState([&](emu::State& s) { EXPECT_EQ(emu::State::patchText(s.patches[4], 4, 17), c.nameAfter) << c.what; });
    // Only the next confirmation was spoilt.
    EXPECT_EQ(exchange(0x5000001, le32(8), emu::kWrite), (std::vector<Answer> { ack(0x5000001, 1, 8) }));
}

INSTANTIATE_TEST_SUITE_P(Emulator, AckFaults,
    ::testing::Values(AckFaultCase { "none", emu::AckFault::None, { { 0x6000000, cat({ le32(0x5000001), le32(1), le32(4) }) } }, "Empty" },
        AckFaultCase { "wrong index", emu::AckFault::WrongIndex, { { 0x6000000, cat({ le32(0x5000001), le32(1), le32(5) }) } }, "Empty" },
        AckFaultCase { "refused", emu::AckFault::Refuse, { { 0x6000000, cat({ le32(0x5000001), le32(0), le32(4) }) } }, "Patch 5" },
        AckFaultCase { "missing", emu::AckFault::Missing, {}, "Empty" }));

// The numbers of the list answer stay with their patch through a move and with their place through
// a copy or a clear; a cleared patch is named "Empty" with no other texts.
TEST_F(Emulator, ListNumbersFollowTheirPatchAndAClearedPatchIsNamedEmpty)
{
    EXPECT_EQ(exchange(0x1010003, cat({ le32(7), emu::fixedText("Blues", 10) }), emu::kWrite).size(), 1u);
    EXPECT_EQ(exchange(0x5000004, cat({ le32(1), le32(4) }), emu::kWrite).size(), 1u); // 4 moves to 1
    EXPECT_EQ(exchange(0x5000003, cat({ le32(2), le32(1) }), emu::kWrite).size(), 1u); // copy 1 onto 2
    EXPECT_EQ(exchange(0x5000001, le32(7), emu::kWrite), (std::vector<Answer> { ack(0x5000001, 1, 7) }));
    const auto list = exchange(0x1080000);
    ASSERT_EQ(list.size(), 1u);
    const Bytes& b = list[0].bytes;
    ASSERT_EQ(b.size(), 29700u);
    auto number = [&](int row) { return emu::getLE(b, size_t(2 * row), 2); };
    auto text = [&](size_t part, size_t width, int row) { return emu::readText(b, part + width * size_t(row), width); };
    const struct {
        int row;
        int64_t number;
        const char* name;
    } rows[] = { { 0, 0, "Patch 1" }, { 1, 4, "Patch 5" }, { 2, 1, "Patch 5" }, { 3, 2, "Patch 3" }, { 4, 3, "Patch 4" },
        { 5, 5, "Patch 6" }, { 7, 7, "Empty" } };
    for (const auto& r : rows) {
        EXPECT_EQ(number(r.row), r.number) << r.row;
        EXPECT_EQ(text(600, 17, r.row), r.name) << r.row;
    }
    EXPECT_EQ(text(26700, 10, 7), ""); // the cleared patch lost its style
}

// A patch section 0 whose byte 7 (the EXP/CTRL jack count) is `jacks`.
Bytes patchWithJacks(const std::string& name, int jacks)
{
    Bytes stream = emu::State::patchStream(name);
    EXPECT_EQ(emu::getLE(stream, 0, 4), 0); // section 0 first: [type][size][counts]
    stream.at(8 + 7) = uint8_t(jacks);
    return stream;
}

// The 0x70000 answer is laid out for the current patch's jack count: 7n + 4 bytes; a jack the patch
// does not count is kept, not shown, and shown again with a patch that counts it.
TEST_F(Emulator, TheJackBlockIsLaidOutForTheCurrentPatchsJackCount)
{
    proc.withState([](emu::State& s) {
        s.patches[3] = patchWithJacks("Three", 3);
        s.globalBlocks[0x70000] = { 1, 2, 51, 52, 53, 54, 55, 56, 9, 9, 9, 9, 9, 9, 52, 1, 0x8C, 0x00 };
    });
    EXPECT_TRUE(exchange(0x90000, le32(3), emu::kWrite).empty());
    EXPECT_EQ(exchange(0x70000),
        (std::vector<Answer> { { 0x70000, { 1, 2, 0, 51, 52, 0, 53, 54, 55, 56, 0, 0, 9, 9, 9, 9, 0, 0, 9, 9, 0, 52, 1, 0x8C, 0x00 } } }));
    // Setting the single external footswitch of jack 3 to code 57 and the dual one's second switch
    // of jack 3 to 58.
    EXPECT_EQ(exchange(0x70002, { 2, 0, 57, 0 }, emu::kWrite).size(), 1u);
    EXPECT_EQ(exchange(0x70003, { 5, 0, 58, 0 }, emu::kWrite).size(), 1u);
    EXPECT_EQ(exchange(0x70006, le32(0), emu::kWrite).size(), 1u);
    EXPECT_EQ(exchange(0x70000),
        (std::vector<Answer> { { 0x70000, { 1, 2, 0, 51, 52, 57, 53, 54, 55, 56, 0, 58, 9, 9, 9, 9, 0, 0, 9, 9, 0, 52, 0, 0x8C, 0x00 } } }));
    EXPECT_TRUE(exchange(0x90000, le32(0), emu::kWrite).empty());
    EXPECT_EQ(exchange(0x70000),
        (std::vector<Answer> { { 0x70000, { 1, 2, 51, 52, 53, 54, 55, 56, 9, 9, 9, 9, 9, 9, 52, 0, 0x8C, 0x00 } } }));
    EXPECT_EQ(proc.snapshot().globalBlocks.at(0x70000).size(), 18u);
}

TEST_F(Emulator, ALateConfirmationArrivesWhenReleased)
{
    proc.setAckFault(0x4000001, { emu::AckFault::Late, 1, 0 });
    EXPECT_TRUE(exchange(0x4000001, le32(31), emu::kWrite).empty());
    proc.releaseLate();
    EXPECT_EQ(answers(), (std::vector<Answer> { ack(0x4000001, 1, 31) }));
}

TEST_F(Emulator, ALateConfirmationArrivesByItselfAfterItsDelay)
{
    proc.setAckFault(0x4000001, { emu::AckFault::Late, 1, 50 });
    EXPECT_TRUE(exchange(0x4000001, le32(31), emu::kWrite).empty());
    for (int i = 0; i < 500 && runtime_recorder::count() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(answers(), (std::vector<Answer> { ack(0x4000001, 1, 31) }));
}

TEST_F(Emulator, OrdinaryAnswersCanBeRefusedDroppedOrLate)
{
    proc.setAnswerFault(0x90000, { emu::AnswerFault::Nak, 1 });
    EXPECT_EQ(exchange(0x90000), (std::vector<Answer> { ack(0x90000, 0, 0) }));
    proc.setAnswerFault(0x90000, { emu::AnswerFault::Silent, 1 });
    EXPECT_TRUE(exchange(0x90000).empty());
    proc.setAnswerFault(0x1040003, { emu::AnswerFault::Late, 1, 0 });
    const Bytes edit { 3, 0, 7, 0, 0, 0, 0, 0x3F };
    EXPECT_TRUE(exchange(0x1040003, edit, emu::kWrite).empty());
    proc.releaseLate();
    EXPECT_EQ(answers(), (std::vector<Answer> { { 0x1040003, edit } }));
    // A canned answer still wins over the state.
    proc.setCannedAnswer(0x90000, { 9, 9 });
    EXPECT_EQ(exchange(0x90000), (std::vector<Answer> { { 0x90000, { 9, 9 } } }));
}

TEST_F(Emulator, LockNoticesOnDemandAndTheLockStateAnswer)
{
    proc.sendLock(emu::Lock::InternetRunning);
    EXPECT_EQ(answers(), (std::vector<Answer> { { 0x5000014, {} } }));
    EXPECT_EQ(exchange(0x5000017), (std::vector<Answer> { { 0x5000017, { 1 } }, { 0x5000014, {} } }));
    proc.sendUnlock();
    EXPECT_EQ(answers(), (std::vector<Answer> { { 0x5000015, {} } }));
    proc.sendLock(emu::Lock::CaptureRunning);
    proc.sendUnlock();
    EXPECT_EQ(answers(), (std::vector<Answer> { { 0x5000011, {} }, { 0x5000012, {} } }));
    EXPECT_EQ(exchange(0x5000017), (std::vector<Answer> { { 0x5000017, { 0 } } }));
}

// A patch stream without a text section (or with a short one) gets a whole one before a text is
// set: the style, the last text, lies at the section's end and must land inside it.
TEST(EmulatorPatchText, EveryTextFitsASectionTheSetterHadToMake)
{
    using S = emu::State;
    const Bytes chain = S::patchStream("Lead");
    struct Field { size_t at, width; const char* text; };
    for (const Field f : { Field { S::kNameAt, S::kNameBytes, "Solo" }, Field { S::kAuthorAt, S::kAuthorBytes, "Ana" },
             Field { S::kInfoAt, S::kInfoBytes, "Notes" }, Field { S::kStyleAt, S::kStyleBytes, "Blues" } }) {
        SCOPED_TRACE(f.text);
        // The same patch with section 1 taken out, then with it cut short to the info field's width.
        Bytes without = chain, shortened;
        for (size_t p = 0; p + 8 <= chain.size();) {
            const size_t n = size_t(emu::getLE(chain, p + 4, 4));
            if (emu::getLE(chain, p, 4) == 1) {
                without.erase(without.begin() + std::ptrdiff_t(p), without.begin() + std::ptrdiff_t(p + 8 + n));
                shortened = without;
                Bytes cut = cat({ le32(1), le32(int64_t(S::kInfoBytes)), Bytes(S::kInfoBytes, 0) });
                shortened.insert(shortened.begin() + std::ptrdiff_t(p), cut.begin(), cut.end());
            }
            p += 8 + n;
        }
        ASSERT_LT(without.size(), chain.size());
        for (Bytes stream : { without, shortened }) {
            S::setPatchText(stream, f.at, f.width, f.text);
            EXPECT_EQ(stream.size(), chain.size());
            EXPECT_EQ(S::patchText(stream, f.at, f.width), f.text);
            EXPECT_EQ(S::patchText(stream, S::kStyleAt, S::kStyleBytes), f.at == S::kStyleAt ? f.text : "");
        }
    }
}

} // namespace
