/*
 * Checks conversions between raw byte lists and integers, floats, fixed text fields, checksums and
 * file names, comparing each result with literal expected values. The integer readers, integer
 * writers and text decoder run as parameterised suites, where a case struct flows from a value
 * table into one shared test body; the other tests call the functions directly. Some checks build
 * on a second function: floats are written and read back, and the record checksum is compared with
 * the plain CRC over the matching byte range. The tests share no state, so they can run in any
 * order.
 */
#include "model/VXBaseDefine.h"
#include "utils/crc_calculator.h"
#include "utils/ex_string.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Copies the characters without a terminating zero, so a checksum over the result covers just the
// text itself.
VXByteList bytesOf(const std::string& text) { return VXByteList(text.begin(), text.end()); }

// One reading of the first width bytes as a signed number. expected is 64 bits wide so that the
// 8-byte limits fit as well.
struct IntReadCase {
    VXByteList bytes;
    int width;
    int64_t expected;
};

class SignedReadTest : public ::testing::TestWithParam<IntReadCase> {};

// Runs the same case through two functions whose names differ in the case of the first letter, so
// both have to agree on sign, width and short input.
TEST_P(SignedReadTest, ReadsLittleEndianTwosComplement)
{
    const auto& c = GetParam();
    EXPECT_EQ(CoverCharListToInt(c.bytes, c.width), c.expected);
    // Widening keeps 0xFF as 255 in an int element. The sign therefore has to come from the top
    // bit of the assembled width and not from the element type: {255} with width 1 must still give
    // -1.
    std::vector<int> asInts(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(coverCharListToInt(std::span<const int>(asInts), c.width), c.expected);
}

// The sign bit is bit 7 of the last byte inside the width: {0x00, 0x80} at width 2 is 0x8000, and
// 32768 - 65536 gives -32768. Width 3 shows that sizes other than powers of two work. In the short
// list {0x34, 0x12} at width 4 the absent high bytes count as zero, so the result stays positive,
// and width 0 gives 0 whatever the bytes are.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignedReadTest,
    ::testing::Values(IntReadCase{{0xFF}, 1, -1}, IntReadCase{{0x7F}, 1, 127}, IntReadCase{{0x80}, 1, -128},
                      IntReadCase{{0xFF, 0x7F}, 2, 32767}, IntReadCase{{0x00, 0x80}, 2, -32768},
                      IntReadCase{{0x01, 0x02, 0x03, 0x04}, 4, 0x04030201},
                      IntReadCase{{0xFF, 0xFF, 0xFF, 0x7F}, 4, 2147483647},
                      IntReadCase{{0x00, 0x00, 0x00, 0x80}, 4, -2147483648LL},
                      // bytes beyond the width are ignored
                      IntReadCase{{0x05, 0x00, 0xFF, 0xFF}, 2, 5}, IntReadCase{{0xFF, 0xFF, 0x01}, 1, -1},
                      IntReadCase{{0xFF, 0xFF, 0xFF}, 3, -1},
                      IntReadCase{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 8,
                                  std::numeric_limits<int64_t>::max()},
                      IntReadCase{{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, 8,
                                  std::numeric_limits<int64_t>::min()},
                      // a list shorter than the width never reads past its end
                      IntReadCase{{0x34, 0x12}, 4, 0x1234}, IntReadCase{{}, 4, 0}, IntReadCase{{0xFF}, 0, 0}));

// The second argument is the group size in bytes, and each group is sign-extended separately: 01
// 00 | FF FF becomes 1 and -1.
TEST(ByteCodecs, IntListToSignedGroupsInOrder)
{
    EXPECT_EQ(coverIntListToSigned(VXByteList{0x01, 0x00, 0xFF, 0xFF}, 2), (std::vector<int64_t>{1, -1}));
    EXPECT_EQ(coverIntListToSigned(VXByteList{0x01, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}, 4),
              (std::vector<int64_t>{1, -2}));
    EXPECT_EQ(coverIntListToSigned(VXByteList{0x01, 0x00, 0x02}, 2), (std::vector<int64_t>{1})); // partial group dropped
    // Width 0 cannot form a group and has to yield an empty list.
    EXPECT_TRUE(coverIntListToSigned(VXByteList{0x01}, 0).empty());
}

TEST(ByteCodecs, FloatReadsWithTheUnsetMark)
{
    // Four FF bytes would be a NaN as an IEEE float, yet they read as -1.0. A stored -1.0 (bits
    // 0xBF800000) gives the same result, so callers cannot tell the two apart from the return
    // value.
    EXPECT_EQ(coverCharListToFloat(VXByteList{0xFF, 0xFF, 0xFF, 0xFF}), -1.0);
    EXPECT_EQ(coverCharListToFloat(VXByteList{0x00, 0x00, 0x80, 0xBF}), -1.0);
    EXPECT_EQ(coverCharListToFloat(VXByteList{0x00, 0x00, 0x80, 0x3F}), 1.0);
    EXPECT_EQ(CoverCharListToFloat(VXByteList{0x00, 0x00, 0x00, 0x3F}), 0.5);
    // The mark is that one bit pattern alone; another NaN, 0x7FC00000, comes through as NaN. isnan
    // is needed because NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(coverCharListToFloat(VXByteList{0x00, 0x00, 0xC0, 0x7F})));
    // The result is a float widened to double, so it equals 0.1f widened and not the double 0.1.
    EXPECT_EQ(coverCharListToFloat(VXByteList{0xCD, 0xCC, 0xCC, 0x3D}), static_cast<double>(0.1f));
    // The second argument counts floats, not bytes, and the unset mark is applied to each element.
    EXPECT_EQ(coverCharListToFloatList(VXByteList{0x00, 0x00, 0x00, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF}, 2),
              (std::vector<double>{0.5, -1.0}));
    // asking for more floats than the list holds reads the missing ones as zero bytes
    EXPECT_EQ(coverCharListToFloatList(VXByteList{0x00, 0x00, 0x80, 0x3F}, 2), (std::vector<double>{1.0, 0.0}));
}

// width picks the writer under test and is also the number of bytes in expected.
struct IntWriteCase {
    int64_t value;
    int width;
    VXByteList expected;
};

class IntWriteTest : public ::testing::TestWithParam<IntWriteCase> {};

TEST_P(IntWriteTest, WritesLittleEndianDroppingHigherBits)
{
    const auto& c = GetParam();
    VXByteList out;
    // Widths other than 1, 2 and 4 end in the 8-byte writer, so a new width in the table needs its
    // own case here.
    switch (c.width) {
    case 1:
        out = coverIntToList1(c.value);
        break;
    case 2:
        out = coverIntToList2(c.value);
        break;
    case 4:
        out = coverIntToList4(c.value);
        break;
    default:
        out = coverIntToList8(c.value);
        break;
    }
    EXPECT_EQ(out, c.expected);
}

// Excess high bits are cut without saturating: 0x1FFFF at 2 bytes loses bit 16 and leaves FF FF,
// the same bytes as -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntWriteTest,
    ::testing::Values(IntWriteCase{0x1234, 1, {0x34}}, IntWriteCase{-1, 2, {0xFF, 0xFF}},
                      IntWriteCase{0x12345678, 4, {0x78, 0x56, 0x34, 0x12}},
                      IntWriteCase{-2, 4, {0xFE, 0xFF, 0xFF, 0xFF}}, IntWriteCase{0x1FFFF, 2, {0xFF, 0xFF}},
                      IntWriteCase{0x0102030405060708LL, 8, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
                      IntWriteCase{-1, 8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}));

TEST(ByteCodecs, FloatWriteIsSinglePrecisionBits)
{
    EXPECT_EQ(coverFloatTocharList(1.0), (VXByteList{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(coverFloatTocharList(-1.0), (VXByteList{0x00, 0x00, 0x80, 0xBF}));
    EXPECT_EQ(coverFloatTocharList(0.1), (VXByteList{0xCD, 0xCC, 0xCC, 0x3D})); // rounded to single
    // Magnitudes beyond the float range become infinity with the sign kept: 0x7F800000 here and
    // 0xFF800000 below. The largest finite float, 0x7F7FFFFF, must still be written unchanged.
    EXPECT_EQ(coverFloatTocharList(1e300), (VXByteList{0x00, 0x00, 0x80, 0x7F}));
    EXPECT_EQ(coverFloatTocharList(-1e300), (VXByteList{0x00, 0x00, 0x80, 0xFF}));
    EXPECT_EQ(coverFloatTocharList(static_cast<double>(std::numeric_limits<float>::max())),
              (VXByteList{0xFF, 0xFF, 0x7F, 0x7F}));
    // The round trip is compared with the value rounded to float, since 123.456 and -3.0e-5 have
    // no exact single-precision form.
    for (double v : {0.0, 0.5, -0.25, 123.456, -3.0e-5})
        EXPECT_EQ(coverCharListToFloat(coverFloatTocharList(v)), static_cast<double>(static_cast<float>(v)));
}

// readDataWithLength takes bytes off the front of the caller's list, so the calls below depend on
// each other's order: {1, 2, 3} shrinks to {3} and then to nothing. A request longer than the list
// returns empty and leaves the list as it was.
TEST(ByteCodecs, CursorReadConsumesOnlyWhenEnoughIsThere)
{
    VXByteList list{1, 2, 3};
    EXPECT_TRUE(readDataWithLength(list, 4).empty());
    EXPECT_EQ(list, (VXByteList{1, 2, 3}));
    EXPECT_EQ(readDataWithLength(list, 2), (VXByteList{1, 2}));
    EXPECT_EQ(list, (VXByteList{3}));
    EXPECT_EQ(readDataWithLength(list, 1), (VXByteList{3}));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(readDataWithLength(list, 0).empty());
    VXByteList other{9};
    // A negative length is treated like a failed read: empty result, list untouched.
    EXPECT_TRUE(readDataWithLength(other, -1).empty());
    EXPECT_EQ(other, VXByteList{9});
}

struct TextCase {
    VXByteList bytes;
    QString expected;
};

class TextFieldTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextFieldTest, DecodesZeroPaddedFields)
{
    EXPECT_EQ(getDataString(GetParam().bytes), GetParam().expected);
}

// Text stops at a zero that follows a character or at a byte of 0x80 and above, and what comes
// after is dropped, as in 41 00 42 giving "A". 0x7F still counts as text. A zero in front of text
// is kept as a character, while a field of zeros alone decodes to an empty string. A leading 0x0A
// or 0xFF empties the result even though a letter follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFieldTest,
    ::testing::Values(TextCase{{0x41, 0x42, 0x00, 0x00}, QStringLiteral("AB")}, TextCase{{0x00, 0x00, 0x00}, QString()},
                      TextCase{{}, QString()}, TextCase{{0x41, 0x42, 0x80, 0x43, 0x44}, QStringLiteral("AB")},
                      TextCase{{0x41, 0x42, 0x43, 0xC3, 0x44}, QStringLiteral("ABC")},
                      TextCase{{0x41, 0x7F}, QString::fromLatin1("A\x7F")},
                      TextCase{{0x00, 0x41}, QString(QChar(u'\0')) + QLatin1Char('A')},
                      TextCase{{0x41, 0x00, 0x42}, QStringLiteral("A")},
                      TextCase{{0x0A, 0x41}, QString()}, TextCase{{0xFF, 0x41}, QString()}));

TEST(ByteCodecs, FixedTwentyByteTextField)
{
    VXByteList abc = stringToCharList(QStringLiteral("abc"));
    // Fatal on a wrong size, because the lines below index into the list.
    ASSERT_EQ(abc.size(), 20u);
    EXPECT_EQ(VXByteList(abc.begin(), abc.begin() + 3), (VXByteList{0x61, 0x62, 0x63}));
    EXPECT_TRUE(std::all_of(abc.begin() + 3, abc.end(), [](uint8_t b) { return b == 0; }));

    const QString long25 = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(stringToCharList(long25), bytesOf("abcdefghijklmnopqrst"));
    EXPECT_EQ(stringToCharList(QString()), VXByteList(20, 0));
    // 19 ASCII letters and a two-byte character: only its first byte fits
    VXByteList cut = stringToCharList(QString(19, QLatin1Char('a')) + QChar(0xE9));
    ASSERT_EQ(cut.size(), 20u);
    // The limit counts UTF-8 bytes and not characters: 19 letters leave one byte, which takes 0xC3
    // of the pair C3 A9, so a cut field can end in half a character.
    EXPECT_EQ(cut[19], 0xC3);
}

// Both ends of the range 40 to 300 are included.
TEST(ByteCodecs, TempoRange)
{
    EXPECT_FALSE(isRealBpm(39));
    EXPECT_TRUE(isRealBpm(40));
    EXPECT_TRUE(isRealBpm(300));
    EXPECT_FALSE(isRealBpm(301));
    EXPECT_FALSE(isRealBpm(-1));
}

TEST(Checksums, ByteSumKeepsTheLow16Bits)
{
    // 257 * 255 is 65535 and just fits; one more 0xFF makes 65790, or 0x100FE, of which 0x00FE
    // remains.
    EXPECT_EQ(calcCRC(VXByteList(257, 0xFF)), 0xFFFF);
    EXPECT_EQ(calcCRC(VXByteList(258, 0xFF)), 0x00FE);
    EXPECT_EQ(calcCRC(VXByteList{}), 0);
    EXPECT_EQ(calcCRC(VXByteList{1, 2, 3}), 6);
}

TEST(Checksums, Crc16IsModbusWithSwappedBytes)
{
    // The usual CRC-16/MODBUS check value for this text is 0x4B37, returned here with its two
    // bytes exchanged. Empty input leaves the start value 0xFFFF, which the swap does not change.
    EXPECT_EQ(CRCCalculator::crc16(bytesOf("123456789")), 0x374B);
    EXPECT_EQ(CRCCalculator::crc16(bytesOf("abc")), 0x4957);
    EXPECT_EQ(CRCCalculator::crc16(VXByteList{}), 0xFFFF);
    // independent bit-wise CRC-16/MODBUS, swapped, over every single byte value
    for (int b = 0; b < 256; ++b) {
        // For b = 0xFF this starts at 0xFF00; eight plain shifts give 0x00FF, and the swap makes
        // it 0xFF00.
        unsigned crc = 0xFFFF ^ static_cast<unsigned>(b);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        const int swapped = static_cast<int>(((crc & 0xFF) << 8) | (crc >> 8));
        ASSERT_EQ(CRCCalculator::crc16(VXByteList{static_cast<uint8_t>(b)}), swapped) << b;
    }
}

// Builds a record with its size field in bytes 4 to 7, little-endian. sizeField is independent of
// the real length so that mismatches can be made; length must be at least 8 for the copy to fit.
// The varying fill from byte 12 on makes a checksum over the wrong range show up.
VXByteList captureRecord(int sizeField, size_t length)
{
    VXByteList r(length, 0);
    for (size_t i = 12; i < length; ++i)
        r[i] = static_cast<uint8_t>(i * 7);
    const VXByteList size = coverIntToList4(sizeField);
    std::copy(size.begin(), size.end(), r.begin() + 4);
    return r;
}

TEST(Checksums, CaptureRecordCrcCoversBytes12ToSize)
{
    const VXByteList full = captureRecord(8840, 8840);
    EXPECT_EQ(CRCCalculator::tcCrc(full), CRCCalculator::crc16(VXByteSpan(full).subspan(12)));

    const VXByteList shorterSize = captureRecord(100, 8840); // covers only up to the size field
    // The size counts from the start of the record, so 100 covers bytes 12 to 99, which is 88
    // bytes.
    EXPECT_EQ(CRCCalculator::tcCrc(shorterSize), CRCCalculator::crc16(VXByteSpan(shorterSize).subspan(12, 88)));

    // Size 12 is the smallest accepted and covers nothing, hence the CRC start value. Below, -1
    // reports a size past the end, a size under 12, or a list too short to hold the size field; it
    // lies outside the 16-bit range, so it cannot be mistaken for a checksum.
    EXPECT_EQ(CRCCalculator::tcCrc(captureRecord(12, 12)), 0xFFFF);
    EXPECT_EQ(CRCCalculator::tcCrc(captureRecord(8841, 8840)), -1);
    EXPECT_EQ(CRCCalculator::tcCrc(captureRecord(11, 8840)), -1);
    EXPECT_EQ(CRCCalculator::tcCrc(captureRecord(-1, 8840)), -1);
    EXPECT_EQ(CRCCalculator::tcCrc(VXByteList(7, 0)), -1);
    EXPECT_EQ(CRCCalculator::tcCrc(VXByteList{}), -1);
}

// Parentheses map to %25 and %26, which ordinary URL encoding uses for percent and ampersand, so a
// standard URL decoder cannot stand in for urlNameToStrName.
TEST(NameHelpers, EscapeTableRoundTrips)
{
    EXPECT_EQ(strPathToUrlPath(QStringLiteral("A/B (1)")), QStringLiteral("A%2FB %251%26"));
    EXPECT_EQ(urlNameToStrName(QStringLiteral("A%2FB %251%26")), QStringLiteral("A/B (1)"));
    EXPECT_EQ(strPathToUrlPath(QStringLiteral("*\"/:?\\<>|$()")),
              QStringLiteral("%2A%22%2F%3A%3F%5C%3C%3E%7C%24%25%26"));
    EXPECT_EQ(urlNameToStrName(QStringLiteral("%2A%22%2F%3A%3F%5C%3C%3E%7C%24%25%26")),
              QStringLiteral("*\"/:?\\<>|$()"));
    EXPECT_EQ(urlNameToStrName(QStringLiteral("x%2Ay")), QStringLiteral("x*y"));
    EXPECT_EQ(strPathToUrlPath(QStringLiteral("100%")), QStringLiteral("100%")); // percent stays
    EXPECT_EQ(strPathToUrlPath(QStringLiteral("Clean Tone")), QStringLiteral("Clean Tone"));
}

// Each disallowed character turns into one X, so the length changes only through the cut at 16.
TEST(NameHelpers, SanitizeFileNameKeepsSixteenAllowedCharacters)
{
    EXPECT_EQ(ExString::sanitizeFileName(QStringLiteral("abcdefghijklmnopqrst")), QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(ExString::sanitizeFileName(QStringLiteral("a\"b/c")), QStringLiteral("aXbXc"));
    EXPECT_EQ(ExString::sanitizeFileName(QStringLiteral("caf\u00e9")), QStringLiteral("cafX"));
    EXPECT_EQ(ExString::sanitizeFileName(QStringLiteral("tab\there")), QStringLiteral("tabXhere"));
    const QString allowed = QStringLiteral("~!@#%.&^*,?_+-\\'");
    EXPECT_EQ(ExString::sanitizeFileName(allowed), allowed);
    const QString allowed2 = QStringLiteral("();:<=>[]{}|$` Z9");
    // allowed2 has 17 characters, so the final 9 is cut although it is permitted.
    EXPECT_EQ(ExString::sanitizeFileName(allowed2), allowed2.left(16));
    EXPECT_EQ(ExString::sanitizeFileName(QString()), QString());
}

// Unlike sanitizeFileName this does not shorten the name, and it replaces the dot too, so an
// extension passed in with the name would lose its separator.
TEST(NameHelpers, ExportSanitizeReplacesTenCharacters)
{
    EXPECT_EQ(ExString::exportSanitizeFileName(QStringLiteral("a.b/c")), QStringLiteral("aXbXc"));
    EXPECT_EQ(ExString::exportSanitizeFileName(QStringLiteral("/?\\*:.|\"<>")), QStringLiteral("XXXXXXXXXX"));
    EXPECT_EQ(ExString::exportSanitizeFileName(QStringLiteral("A very long name (1) $ & ok")),
              QStringLiteral("A very long name (1) $ & ok"));
}

} // namespace
