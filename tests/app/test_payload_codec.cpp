/*
 * Pins how a map of typed fields becomes the bytes of a message. makeDataList() writes the fields
 * one after another in insertion order and returns no value when a field makes the whole payload
 * invalid, which is different from an empty payload. Some unfit fields are only left out, so the
 * first table lists what is encoded or skipped and the second what is rejected. The later tests
 * cover field order, the number routines and the text form of a field.
 */
#include "usb_tools/VXMIDIMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using Ints = std::vector<int64_t>;
using Reals = std::vector<double>;

struct FieldCase {
    const char* what;
    VXMapDataEle field;
    VXByteList expected;
};

// googletest prints a parameter with this operator, so a failing case shows its description. It
// has to stand in the namespace of the type to be found.
std::ostream& operator<<(std::ostream& os, const FieldCase& c) { return os << c.what; }

class FieldEncodingTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldEncodingTest, EncodesOneField)
{
    const auto& c = GetParam();
    // The label "f" never appears in the bytes; labels only identify fields within the map.
    const auto bytes = VXMessageManager::instance().makeDataList(VXPayloadMap{{QStringLiteral("f"), c.field}});
    // Stops before the result is read, since reading an optional without a value is undefined. A
    // skipped field still passes here, with an empty list.
    ASSERT_TRUE(bytes.has_value()) << c.what;
    EXPECT_EQ(*bytes, c.expected) << c.what;
}

// Integers go out low byte first and keep only the low bytes: 1000 is 0x3E8, so one byte holds
// 0xE8. An int16Array of length 3 rounds up to two items and so writes four bytes, more than its
// length. A scalar float takes four bytes whatever its length says. Text is cut by bytes and not
// by characters: "é" is C3 A9 in UTF-8, and a length of 2 after "a" leaves only C3.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldEncodingTest,
    ::testing::Values(
        FieldCase{"int -1 in 2", VXMapDataEle(2, "int", -1), {0xFF, 0xFF}},
        FieldCase{"int 1000 in 1", VXMapDataEle(1, "int", 1000), {0xE8}},
        FieldCase{"int address in 4", VXMapDataEle(4, "int", 0x1040003), {0x03, 0x00, 0x04, 0x01}},
        FieldCase{"int -2 in 10 repeats the sign", VXMapDataEle(10, "int", -2),
                  {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        FieldCase{"int 1 in 10", VXMapDataEle(10, "int", 1), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        FieldCase{"int in 0", VXMapDataEle(0, "int", 5), {}},
        FieldCase{"string padded", VXMapDataEle(5, "string", "abc"), {0x61, 0x62, 0x63, 0x00, 0x00}},
        FieldCase{"string cut", VXMapDataEle(2, "string", "abc"), {0x61, 0x62}},
        FieldCase{"string cuts a two-byte character", VXMapDataEle(2, "string", QStringLiteral("a\u00e9")), {0x61, 0xC3}},
        FieldCase{"charArray padded", VXMapDataEle(4, "charArray", Ints{1, 2}), {0x01, 0x02, 0x00, 0x00}},
        FieldCase{"charArray empty", VXMapDataEle(0, "charArray", Ints{}), {}},
        FieldCase{"charArray drops extra items", VXMapDataEle(2, "charArray", Ints{1, 2, 3}), {0x01, 0x02}},
        FieldCase{"charArray keeps the low byte", VXMapDataEle(1, "charArray", Ints{0x1FF}), {0xFF}},
        FieldCase{"float 1.0", VXMapDataEle(4, "float", 1.0), {0x00, 0x00, 0x80, 0x3F}},
        FieldCase{"float -1.0 ignores length", VXMapDataEle(2, "float", -1.0), {0x00, 0x00, 0x80, 0xBF}},
        FieldCase{"int8Array", VXMapDataEle(3, "int8Array", Ints{1, -1, 300}), {0x01, 0xFF, 0x2C}},
        FieldCase{"int16Array", VXMapDataEle(4, "int16Array", Ints{1, -2}), {0x01, 0x00, 0xFE, 0xFF}},
        FieldCase{"int16Array rounds the count up", VXMapDataEle(3, "int16Array", Ints{1, 2}), {0x01, 0x00, 0x02, 0x00}},
        FieldCase{"intArray", VXMapDataEle(8, "intArray", Ints{1, -1}), {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        FieldCase{"floatArray", VXMapDataEle(8, "floatArray", Reals{0.5, -1.0}),
                  {0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0xBF}},
        FieldCase{"floatArray with more items than length", VXMapDataEle(4, "floatArray", Reals{0.5, 2.0}),
                  {0x00, 0x00, 0x00, 0x3F}},
        // skipped fields: unknown type, wrong kinds for int and string
        FieldCase{"unknown type", VXMapDataEle(4, "long", 1), {}},
        FieldCase{"int holding a float", VXMapDataEle(4, "int", 1.5), {}},
        FieldCase{"int holding a text", VXMapDataEle(4, "int", "7"), {}},
        FieldCase{"string holding an int", VXMapDataEle(4, "string", 7), {}}));

struct RejectCase {
    const char* what;
    VXMapDataEle field;
};

std::ostream& operator<<(std::ostream& os, const RejectCase& c) { return os << c.what; }

class RejectedPayloadTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(RejectedPayloadTest, RejectsTheWholePayload)
{
    const auto& c = GetParam();
    // The good field comes first, so the test shows that a later bad field discards bytes that
    // could already be written.
    VXPayloadMap map{{QStringLiteral("ok"), VXMapDataEle(4, "int", 1)}, {QStringLiteral("bad"), c.field}};
    EXPECT_FALSE(VXMessageManager::instance().makeDataList(map).has_value()) << c.what;
}

// The types differ in strictness: an int holding a text is skipped, but a float holding one
// rejects the payload. Too few items also reject: an intArray of length 8 needs two items and gets
// one. A charArray is padded with zeros instead, and surplus items in an array are dropped without
// rejection.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedPayloadTest,
    ::testing::Values(RejectCase{"float holding an int", VXMapDataEle(4, "float", 1)},
                      RejectCase{"float holding a text", VXMapDataEle(4, "float", "0.5")},
                      RejectCase{"float holding nothing", VXMapDataEle(4, "float", VXFieldValue{})},
                      RejectCase{"floatArray holding ints", VXMapDataEle(8, "floatArray", Ints{1, 2})},
                      RejectCase{"floatArray too short", VXMapDataEle(8, "floatArray", Reals{0.5})},
                      RejectCase{"int16Array holding floats", VXMapDataEle(4, "int16Array", Reals{1.0, 2.0})},
                      RejectCase{"intArray too short", VXMapDataEle(8, "intArray", Ints{1})},
                      RejectCase{"int8Array holding a text", VXMapDataEle(1, "int8Array", "a")},
                      RejectCase{"charArray holding floats", VXMapDataEle(2, "charArray", Reals{1.0})}));

TEST(PayloadMap, InsertionOrderIsByteOrderWhateverTheLabels)
{
    VXPayloadMap map;
    map.insert(QStringLiteral("slot"), VXMapDataEle(2, "int", 3));
    map.insert(QStringLiteral("value"), VXMapDataEle(4, "float", 0.5));
    // Sorting by label would put this field first. In insertion order the bytes are 03 00 for the
    // slot, 00 00 00 3F for 0.5 and 07 00 for this one.
    map.insert(QStringLiteral("algID"), VXMapDataEle(2, "int", 7));
    const auto bytes = VXMessageManager::instance().makeDataList(map);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (VXByteList{0x03, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x07, 0x00}));

    // replacing a field keeps its place
    map.insert(QStringLiteral("slot"), VXMapDataEle(1, "int", 9));
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(*VXMessageManager::instance().makeDataList(map), (VXByteList{0x09, 0x00, 0x00, 0x00, 0x3F, 0x07, 0x00}));
    EXPECT_TRUE(map.contains(QStringLiteral("algID")));
    EXPECT_EQ(map.find(QStringLiteral("nope")), nullptr);
}

TEST(PayloadMap, EmptyMapIsAnEmptyPayload)
{
    const auto bytes = VXMessageManager::instance().makeDataList(VXPayloadMap{});
    // A map without fields is valid, so the result has a value that is an empty list; a rejected
    // payload has no value.
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->empty());
}

TEST(MessageManager, NumberRoutines)
{
    EXPECT_EQ(VXMessageManager::coverIntToList(0x1040003, 4), (VXByteList{0x03, 0x00, 0x04, 0x01}));
    // A ninth byte lies beyond the 64-bit value and has to repeat the sign. In C++ a shift by 64
    // bits is undefined, so such bytes can't come from shifting further.
    EXPECT_EQ(VXMessageManager::coverIntToList(-1, 9), VXByteList(9, 0xFF));
    // The smallest value has only its top bit set: seven zero bytes, then 0x80, then 0xFF for the
    // sign.
    EXPECT_EQ(VXMessageManager::coverIntToList(std::numeric_limits<int64_t>::min(), 9),
              (VXByteList{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF}));
    EXPECT_TRUE(VXMessageManager::coverIntToList(5, 0).empty());
    // As a 32-bit float -1.0 is 0xBF800000, written low byte first; 1.0 differs only in the sign
    // bit, which turns BF into 3F.
    EXPECT_EQ(VXMessageManager::coverFloatTocharList(-1.0), (VXByteList{0x00, 0x00, 0x80, 0xBF}));
    EXPECT_EQ(VXMessageManager::coverFloatTocharList(1.0), (VXByteList{0x00, 0x00, 0x80, 0x3F}));
}

TEST(MapDataEle, TextForm)
{
    EXPECT_EQ(VXMapDataEle(2, "int", -1).toString(), QStringLiteral("length: 2 --- type: int --- value: -1"));
    // A whole float keeps its ".0", so the text tells it from an int of the same value.
    EXPECT_EQ(VXMapDataEle(4, "float", -1.0).toString(), QStringLiteral("length: 4 --- type: float --- value: -1.0"));
    EXPECT_EQ(VXMapDataEle(4, "int16Array", Ints{1, -2}).toString(),
              QStringLiteral("length: 4 --- type: int16Array --- value: [1, -2]"));
    EXPECT_EQ(VXMapDataEle(5, "string", "abc").toString(), QStringLiteral("length: 5 --- type: string --- value: abc"));
}

} // namespace
