/*
 * Checks command addresses and the byte layout of the payloads sent with them. A VXCmdPayload
 * builder produces a VXPayloadMap, VXMessageManager turns that into bytes, and the tests compare
 * those bytes, or their count, with literals. The address tests cover lookup, labels, ordering and
 * the split of an address into group and item. Further tests cover the number offset for user IRs
 * and the rejection of incomplete parameter lists.
 */
#include "model/VXCmdCodeAddr.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using A = VXCmdCodeAddr;
using Ints = std::vector<int64_t>;

// Turns a payload into bytes for comparison. A rejected payload is recorded as a failure and
// replaced by an empty list, so the test carries on. That check matters for payloads whose correct
// encoding is empty, where a rejection would otherwise look like a match.
VXByteList encode(const VXPayloadMap& map)
{
    auto bytes = VXMessageManager::instance().makeDataList(map);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(VXByteList{});
}

TEST(AddressTable, WorkedExamplesGoOutUnderTheirTableEntries)
{
    // Each example of the protocol: its address is an entry of the table (whose label is what the
    // dispatcher prints) and its builder gives the example's bytes.
    const struct {
        uint32_t address;
        const char* label;
        VXPayloadMap payload;
        VXByteList bytes;
    } examples[] = {
        {0x1040003, "VX_CMD_CODE_ADDR_PARAM_VALUE", VXCmdPayload::parameterValue(3, 7, 0.5), {0x03, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x3F}},
        {0x1040002, "VX_CMD_CODE_ADDR_SLOT_MODEL", VXCmdPayload::slotModel(2, -1, -1, 0), {0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
        {0x20001, "0x20001", VXCmdPayload::globalItem(0x20001, -61), {0xC3}},
        {0xA0003, "VX_CMD_CODE_ADDR_DRUM_TEMPO", VXCmdPayload::globalItem(0xA0003, 120, 2), {0x78, 0x00}},
        {0x70002, "VX_CMD_CODE_ADDR_EXT_FS_SINGLE_FUNCTION", VXCmdPayload::globalItemPair(0x70002, 1, 51), {0x01, 0x00, 0x33, 0x00}},
        {0x70005, "VX_CMD_CODE_ADDR_PATCH_FS_FUNCTION", VXCmdPayload::globalInt32(52), {0x34, 0x00, 0x00, 0x00}},
        {0x90000, "VX_CMD_CODE_ADDR_CURRENT_PRESET_INDEX", VXCmdPayload::presetIndex(299), {0x2B, 0x01, 0x00, 0x00}},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.label);
        // rfind with position 0 tests for a prefix. A label starting with 0x marks an example
        // without a name, for which the table lookup is skipped and just the bytes are compared.
        if (std::string(e.label).rfind("0x", 0) != 0) {
            ASSERT_NE(A::find(e.address), nullptr);
            EXPECT_EQ(A::labelOf(e.address), QLatin1String(e.label));
        }
        EXPECT_EQ(encode(e.payload), e.bytes);
    }
    // The EQ reset report prints under its label.
    EXPECT_EQ(A::labelOf(0x30004), QStringLiteral("VX_CMD_CODE_ADDR_EQ_SWITCH"));
}

TEST(AddressTable, EntriesAreUniqueSortedAndFound)
{
    // Uniqueness from the set together with the non-decreasing check means the addresses rise
    // strictly.
    std::set<uint32_t> seen;
    uint32_t previous = 0;
    // e has to stay a reference: find() is expected to return a pointer to the table's own entry,
    // and a copy would have a different address.
    for (const auto& e : A::table()) {
        EXPECT_TRUE(seen.insert(e.address).second) << std::hex << e.address;
        EXPECT_GE(e.address, previous);
        previous = e.address;
        EXPECT_EQ(A::find(e.address), &e);
    }
    // Every address the reply dispatcher names is in the table.
    for (uint32_t a : {0x10000u, 0x30004u, 0x70007u, 0xA0005u, 0x1000000u, 0x1040004u, 0x105000Bu, 0x10B0002u,
                       0x2000004u, 0x3000008u, 0x300000Au, 0x4000003u, 0x5000013u, 0x6000000u, 0x7000003u})
        EXPECT_NE(A::find(a), nullptr) << std::hex << a;
    // labelOf falls back to the address in hex when there is no entry, so it gives printable text
    // for unknown addresses, while find returns a null pointer that callers must check.
    EXPECT_EQ(A::labelOf(0x3000008), QStringLiteral("VX_DYNAMIC_DATA_SINGLE_OVERLOAD"));
    EXPECT_EQ(A::labelOf(0x5000005), QStringLiteral("0x5000005")); // inside a group, not ours
    EXPECT_EQ(A::find(0x70004), nullptr);
}

TEST(AddressTable, GlobalBlockRule)
{
    // The group sits above the low 16 bits and the item within them: group 1 and item 0x12 combine
    // to 0x10012, and 0x80006 splits into 8 and 6.
    EXPECT_EQ(A::itemAddress(1, 0x12), 0x10012u);
    EXPECT_EQ(A::groupAddress(0xA), 0xA0000u);
    EXPECT_EQ(A::groupOf(0x80006), 8u);
    EXPECT_EQ(A::itemOf(0x80006), 6u);

    // One query for the number of items in a group's block. group holds a full group address such
    // as 0x10000, not the bare number that groupOf returns.
    struct Case {
        uint32_t group;
        VXDeviceModel model;
        const char* version;
        int items;
    };
    // Group 0x10000 has 18 items, except on qx720 up to version 1.0.3, where it has 13. The
    // version letter makes no difference, as V1.0.3 and B1.0.3 agree and 1.0.0 has none. 1.0.4 is
    // the first qx720 version in the table with 18. Groups 0x30000 and 0x70000 report 0 items.
    const Case cases[] = {
        {0x10000, VXDeviceModel::qx720, "V1.0.3", 13}, {0x10000, VXDeviceModel::qx720, "V1.0.2", 13},
        {0x10000, VXDeviceModel::qx720, "B1.0.3", 13}, {0x10000, VXDeviceModel::qx720, "1.0.0", 13},
        {0x10000, VXDeviceModel::qx720, "V1.0.4", 18}, {0x10000, VXDeviceModel::qx640, "V1.0.3", 18},
        {0x10000, VXDeviceModel::qx510, "V1.0.0", 18}, {0x20000, VXDeviceModel::qx720, "V1.0.0", 9},
        {0x60000, VXDeviceModel::qx720, "V1.0.0", 9},  {0x80000, VXDeviceModel::qx720, "V1.0.0", 13},
        {0x30000, VXDeviceModel::qx720, "V1.0.0", 0},  {0x70000, VXDeviceModel::qx720, "V1.0.0", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(A::globalBlockItemCount(c.group, c.model, QString::fromLatin1(c.version)), c.items)
            << std::hex << c.group << " " << c.version;
}

// The offset is applied inside the payload builders, so callers pass the plain number: deleting IR
// 2 sends 32. Adding 30 beforehand would shift it twice.
TEST(AddressTable, UserIrNumbersTravelWith30Added)
{
    EXPECT_EQ(A::userIrToWire(0), 30);
    EXPECT_EQ(A::userIrToWire(19), 49);
    EXPECT_EQ(A::userIrFromWire(49), 19);
    EXPECT_EQ(encode(VXCmdPayload::userIrDelete(2)), (VXByteList{32, 0, 0, 0}));
    const VXByteList rename = encode(VXCmdPayload::userIrRename(0, QStringLiteral("Room")));
    // Fatal on a wrong size, since the next line takes the first 8 bytes. The name starts right
    // after the four-byte number.
    ASSERT_EQ(rename.size(), 36u);
    EXPECT_EQ(VXByteList(rename.begin(), rename.begin() + 8), (VXByteList{30, 0, 0, 0, 'R', 'o', 'o', 'm'}));
}

// what names the case in failure output; it points at a string literal and owns nothing.
struct LayoutCase {
    const char* what;
    VXPayloadMap payload;
    VXByteList expected;
};

// GoogleTest prints parameters through this operator and would otherwise dump the raw bytes of the
// struct. It has to stay in the namespace of LayoutCase to be found.
std::ostream& operator<<(std::ostream& os, const LayoutCase& c) { return os << c.what; }

class PayloadLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PayloadLayoutTest, EncodesTheTableLayout)
{
    EXPECT_EQ(encode(GetParam().payload), GetParam().expected) << GetParam().what;
}

// Field widths differ between similar commands, so they cannot be swapped: the quick knob target
// ends in one byte (05) and the quick knob parameter in two (05 00), and the current scene takes
// one byte where the routing index takes four. Multi-byte numbers are little-endian, -1 fills its
// field with FF, and short names are padded with zeros, as "Lead" is to 8 bytes. User template 0
// goes out as number 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayloadLayoutTest,
    ::testing::Values(
        LayoutCase{"parameter value slot 3 param 7 0.5", VXCmdPayload::parameterValue(3, 7, 0.5),
                   {0x03, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x3F}},
        LayoutCase{"empty slot 2", VXCmdPayload::slotModel(2, -1, -1, 0), {0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
        LayoutCase{"quick knob target is 8 bytes", VXCmdPayload::quickKnobTarget(1, 4, 3, 0x01020304, 5),
                   {0x01, 0x04, 0x03, 0x04, 0x03, 0x02, 0x01, 0x05}},
        LayoutCase{"quick knob param is 9 bytes", VXCmdPayload::quickKnobParam(1, 4, 3, 0x01020304, 5),
                   {0x01, 0x04, 0x03, 0x04, 0x03, 0x02, 0x01, 0x05, 0x00}},
        LayoutCase{"empty request", VXCmdPayload::emptyRequest(), {}},
        LayoutCase{"patch index", VXCmdPayload::presetIndex(299), {0x2B, 0x01, 0x00, 0x00}},
        LayoutCase{"edit buffer transfer", VXCmdPayload::presetTransfer(-1, VXByteList{9, 8}),
                   {0xFF, 0xFF, 0xFF, 0xFF, 9, 8}},
        LayoutCase{"chain order", VXCmdPayload::chainOrder(Ints{0, 1, 11}), {0, 1, 11}},
        LayoutCase{"footswitch click codes", VXCmdPayload::footswitchClickFunctions(Ints{13, -1}), {13, 0xFF}},
        LayoutCase{"scene tempo", VXCmdPayload::sceneValue(2, 120), {2, 0, 120, 0}},
        LayoutCase{"scene slot states", VXCmdPayload::sceneSlotStates(1, Ints{1, 0, 1}), {1, 1, 0, 1}},
        LayoutCase{"routing index", VXCmdPayload::routingIndex(3), {3, 0, 0, 0}},
        LayoutCase{"node parameter", VXCmdPayload::nodeParameter(1, 1.0), {1, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F}},
        LayoutCase{"exp target", VXCmdPayload::expTarget(0, 1, 2, 3, 0x10, 4), {0, 1, 2, 3, 0x10, 0, 0, 0, 4}},
        LayoutCase{"ctrl switch row", VXCmdPayload::ctrlSwitchRow(2, Ints{1, 0, 0, 1}), {2, 1, 0, 0, 1}},
        LayoutCase{"scene name", VXCmdPayload::sceneName(1, QStringLiteral("Lead")),
                   {1, 0, 0, 0, 'L', 'e', 'a', 'd', 0, 0, 0, 0}},
        LayoutCase{"slot cost", VXCmdPayload::slotCost(5), {5, 0, 0, 0}},
        LayoutCase{"patch MIDI entry", VXCmdPayload::patchMidiEntry(2, Ints{1, 0xB0, 64}), {2, 0, 0, 0, 1, 0xB0, 64}},
        LayoutCase{"user template save", VXCmdPayload::saveUserTemplate(0, QStringLiteral("T")),
                   {5, 0, 0, 0, 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        LayoutCase{"current scene", VXCmdPayload::currentScene(4), {4}},
        LayoutCase{"patch move", VXCmdPayload::presetMove(3, 7), {3, 0, 0, 0, 7, 0, 0, 0}},
        LayoutCase{"global item", VXCmdPayload::globalItem(0x10003, 2), {2}},
        LayoutCase{"drum tempo item", VXCmdPayload::globalItem(0xA0003, 300, 2), {0x2C, 0x01}},
        LayoutCase{"external switch pair", VXCmdPayload::globalItemPair(0x70002, 1, 13), {1, 0, 13, 0}},
        LayoutCase{"global tempo", VXCmdPayload::globalInt32(120), {120, 0, 0, 0}}));

// Names occupy fixed fields: the 22-character patch name is cut, as the whole payload is 21 bytes,
// while the short style name still yields 14.
TEST(PayloadLayouts, FixedSizesOfLongerLayouts)
{
    EXPECT_EQ(encode(VXCmdPayload::presetName(1, QStringLiteral("A very long patch name"))).size(), 21u);
    EXPECT_EQ(encode(VXCmdPayload::presetStyle(1, QStringLiteral("Rock"))).size(), 14u);
    // 25 values of four bytes make 100, plus 4 bytes in front for the scene and slot; the paste
    // below has 8 in front, giving 108.
    EXPECT_EQ(encode(VXCmdPayload::sceneSlotParameters(0, 1, std::vector<double>(25, 0.5))).size(), 104u);
    EXPECT_EQ(encode(VXCmdPayload::slotPaste(0, 1, 1, 7, std::vector<double>(25, 0.0))).size(), 108u);
    EXPECT_EQ(encode(VXCmdPayload::expRange(0, 1, 0.0, 1.0, 0.5)).size(), 16u);
    EXPECT_EQ(encode(VXCmdPayload::captureRename(3, QStringLiteral("Clone"))).size(), 20u);
    // 25 parameters are required: fewer reject the payload instead of sending a short one
    EXPECT_FALSE(VXMessageManager::instance()
                     .makeDataList(VXCmdPayload::sceneSlotParameters(0, 1, std::vector<double>(24, 0.5)))
                     .has_value());
    // Calls makeDataList directly, as the check above does, because encode() would record a
    // failure for the empty result wanted here.
    EXPECT_FALSE(VXMessageManager::instance()
                     .makeDataList(VXCmdPayload::slotPaste(0, 1, 1, 7, std::vector<double>(3, 0.5)))
                     .has_value());
}

} // namespace
