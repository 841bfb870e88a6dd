// The capture record: byte layout, CRC placement, reading and writing, old-layout conversion and
// the finiteness check.
#include "capture/CaptureRecord.h"
#include "capture/ToneCatchFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace vxcapture;

// Writes the low n bytes of v at off, least significant first, so 8840 (0x2288) with n = 4 becomes
// 88 22 00 00. The buffer must already hold off + n bytes, as nothing is resized here. Higher
// bytes of v are dropped, which lets a sign-extended negative number fill a four-byte field
// correctly.
void putLE(Bytes& b, size_t off, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t magicOf(const char* s)
{
    // The first character lands in the lowest byte, as a little-endian read of the four bytes
    // would give. The last one is widened to uint32_t before its shift, because a promoted int
    // could not hold a byte of 0x80 or more moved up by 24 bits.
    return static_cast<int32_t>(uint8_t(s[0]) | uint8_t(s[1]) << 8 | uint8_t(s[2]) << 16 | uint32_t(uint8_t(s[3])) << 24);
}

// A current capture with recognisable values in every field, built byte by byte.
Bytes handBuiltCapture(const char* magic = "RKSI", int type = 0, int version = 0)
{
    Bytes b(kRecordSize, 0);
    std::memcpy(b.data(), magic, 4);
    // The size counts the whole record: 136 bytes of head and data, then 8704 of extension.
    putLE(b, 4, 8840, 4);
    b[18] = static_cast<uint8_t>(type);
    b[19] = static_cast<uint8_t>(version);
    // 2176 floats of four bytes: 128 samples for the first range and 2048 for the second.
    putLE(b, 20, 8704, 4);
    // Ten doubles fill bytes 24 to 103. The second filter starts at index 5, byte 64, with three
    // numerator values and then two denominator values.
    const double coeffs[10] = { 1.0, 0.0, 0.0, 0.0, 0.0, 0.9963044, -1.9926088, 0.9963044, -1.9925951, 0.9926225 };
    for (int i = 0; i < 10; ++i)
        putLE(b, 24 + 8 * i, std::bit_cast<uint64_t>(coeffs[i]), 8);
    const float shaper[4] = { 0.8f, 0.7f, 2.5f, 3.0f };
    for (int i = 0; i < 4; ++i)
        putLE(b, 104 + 4 * i, std::bit_cast<uint32_t>(shaper[i]), 4);
    // Starts and counts are in samples, not bytes, so the second range begins at 128, where the
    // first one ends.
    putLE(b, 120, 0, 4);
    putLE(b, 124, 128, 4);
    putLE(b, 128, 128, 4);
    putLE(b, 132, 2048, 4);
    for (int i = 0; i < 2176; ++i)
        putLE(b, 136 + 4 * i, std::bit_cast<uint32_t>(static_cast<float>(std::sin(i * 0.01) * std::exp(-i * 0.002))), 4);
    // The CRC has to come last, since it covers each field from byte 12 on. Its high byte goes
    // first, against the order of the other fields.
    const uint16_t crc = crc16Modbus(b.data() + 12, kRecordSize - 12);
    b[8] = static_cast<uint8_t>(crc >> 8);
    b[9] = static_cast<uint8_t>(crc & 0xFF);
    return b;
}

// An older capture: `extBytes` extension bytes after the data block, extLength as given.
Bytes oldCapture(int type, int version, int32_t extLength, size_t extBytes, int32_t range2Count)
{
    // The CRC bytes stay zero, so an intact result after conversion must have received its CRC
    // from the conversion itself.
    Bytes b(136 + extBytes, 0);
    std::memcpy(b.data(), "VXSI", 4);
    putLE(b, 4, 136 + extBytes, 4);
    b[10] = 0x34; // reserved1, copied unchanged
    b[16] = 0x81; // reserved3, read as a negative value and written back as its low byte
    b[18] = static_cast<uint8_t>(type);
    b[19] = static_cast<uint8_t>(version);
    // The stated length is written as given and may disagree with extBytes; the refusal cases
    // depend on that.
    putLE(b, 20, static_cast<uint32_t>(extLength), 4);
    putLE(b, 24, std::bit_cast<uint64_t>(0.5), 8);
    putLE(b, 104, std::bit_cast<uint32_t>(1.25f), 4);
    putLE(b, 124, 16, 4);
    putLE(b, 128, 16, 4);
    putLE(b, 132, static_cast<uint32_t>(range2Count), 4);
    for (size_t i = 0; i < extBytes; ++i)
        b[136 + i] = static_cast<uint8_t>(i * 7 + 1);
    return b;
}

TEST(CaptureCrc, ModbusCheckValueAndItsStoredOrder)
{
    const std::string digits = "123456789";
    const auto* p = reinterpret_cast<const uint8_t*>(digits.data());
    EXPECT_EQ(crc16Modbus(p, digits.size()), 0x4B37);
    EXPECT_EQ(crc16Exchanged(p, digits.size()), 0x374B);
    // No bytes leave the start value 0xFFFF unchanged.
    EXPECT_EQ(crc16Modbus(p, 0), 0xFFFF);
    const uint8_t one[] = { 0x01 };
    EXPECT_EQ(crc16Modbus(one, 1), 0x807E);
}

TEST(CaptureCrc, StoredHighByteFirstOverBytesTwelveToSize)
{
    Bytes b = handBuiltCapture();
    const uint16_t crc = crc16Modbus(b.data() + 12, 8840 - 12);
    EXPECT_EQ(b[8], crc >> 8);
    EXPECT_EQ(b[9], crc & 0xFF);
    // captureCrc returns the two stored bytes read low byte first, which is the exchanged form. A
    // CRC of 0x4B37 is stored as 4B 37 and returned as 0x374B.
    EXPECT_EQ(captureCrc(b.data(), b.size()), (b[8] | b[9] << 8));
    EXPECT_TRUE(captureIsIntact(b.data(), b.size()));

    // Comparing the whole record shows that storing the CRC changes no other byte and does not
    // depend on the CRC that was there before.
    Bytes zeroed = b;
    zeroed[8] = zeroed[9] = 0;
    ASSERT_TRUE(storeCaptureCrc(zeroed.data(), zeroed.size()));
    EXPECT_EQ(zeroed, b);
}

TEST(CaptureCrc, OnlyBytesFromTwelveOnAreCovered)
{
    struct Case {
        size_t offset;
        bool staysIntact;
    };
    // Bytes 10 and 11 lie between the CRC and the covered part. Byte 12 is the first one covered
    // and 8839 the last.
    const Case cases[] = { { 10, true }, { 11, true }, { 12, false }, { 136, false }, { 8839, false } };
    for (const Case& c : cases) {
        Bytes b = handBuiltCapture();
        b[c.offset] ^= 0x5A;
        EXPECT_EQ(captureIsIntact(b.data(), b.size()), c.staysIntact) << "byte " << c.offset;
    }
}

TEST(CaptureCrc, SizeFieldIsNeverTrustedPastTheData)
{
    const Bytes good = handBuiltCapture();
    // 11 is one short of where coverage starts and 8841 is one past the data. -1 and 0x80000000
    // are negative as signed 32-bit values and far too large as unsigned ones, so either reading
    // must be refused.
    for (int64_t size : { -1LL, 0LL, 11LL, 8841LL, 0x7FFFFFFFLL, 0x80000000LL }) {
        Bytes b = good;
        putLE(b, 4, static_cast<uint64_t>(size), 4);
        EXPECT_EQ(captureCrc(b.data(), b.size()), -1) << size;
        EXPECT_FALSE(captureIsIntact(b.data(), b.size())) << size;
        EXPECT_FALSE(storeCaptureCrc(b.data(), b.size())) << size;
    }
    // size 12 covers nothing: the CRC of no bytes.
    Bytes b = good;
    putLE(b, 4, 12, 4);
    // A valid CRC can be 0xFFFF, so the result has to be wider than 16 bits to keep it apart from
    // the error value -1.
    EXPECT_EQ(captureCrc(b.data(), b.size()), 0xFFFF);
    // Seven bytes end inside the size field, which occupies bytes 4 to 7.
    EXPECT_EQ(captureCrc(good.data(), 7), -1);
    EXPECT_EQ(captureCrc(nullptr, 0), -1);
    EXPECT_FALSE(captureIsIntact(good.data(), 11));
}

TEST(ToneCatchFileFormat, ReadsEveryFieldAtItsOffset)
{
    Bytes b = handBuiltCapture("RKSI");
    b[10] = 0xFE; // reserved1 = -2
    b[11] = 0xFF;
    // Four different bytes expose a wrong byte order. The CRC is stale from here on, and fromBytes
    // still reads the record: parsing does not check it.
    putLE(b, 12, 0x01020304, 4);
    b[17] = 0x7F;
    const auto f = ToneCatchFile::fromBytes(b);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->head.magic, magicOf("RKSI"));
    EXPECT_EQ(f->head.size, 8840);
    EXPECT_EQ(f->head.crc, b[8] | b[9] << 8);
    EXPECT_EQ(f->head.reserved1, -2);
    EXPECT_EQ(f->head.reserved2, 0x01020304);
    EXPECT_EQ(f->head.reserved3, 0);
    EXPECT_EQ(f->head.reserved4, 127);
    EXPECT_EQ(f->head.type, 0);
    EXPECT_EQ(f->head.version, 0);
    EXPECT_EQ(f->head.extLength, 8704);
    EXPECT_EQ(f->data.filter1Num[0], 1.0);
    EXPECT_EQ(f->data.filter2Num[0], 0.9963044);
    EXPECT_EQ(f->data.filter2Num[1], -1.9926088);
    EXPECT_EQ(f->data.filter2Den[0], -1.9925951);
    EXPECT_EQ(f->data.filter2Den[1], 0.9926225);
    // The shaper is stored as float and held as double, so the expected value is the widened 0.8f,
    // which differs from the double 0.8. 3.0 is exact in both.
    EXPECT_EQ(f->data.shaper[0], static_cast<double>(0.8f));
    EXPECT_EQ(f->data.shaper[3], 3.0);
    EXPECT_EQ(f->data.range1.start, 0);
    EXPECT_EQ(f->data.range1.count, 128);
    EXPECT_EQ(f->data.range2.start, 128);
    EXPECT_EQ(f->data.range2.count, 2048);
    EXPECT_EQ(f->extend.size(), 8704u);
    EXPECT_EQ(f->extend.front(), b[136]);
}

TEST(ToneCatchFileFormat, WritesBackTheSameBytesWhateverTheMagic)
{
    for (const char* magic : { "RKSI", "VXSI", "ab\x01\xff" }) {
        // The magic lies outside the CRC, but type and version at bytes 18 and 19 lie inside it,
        // so they must be set before the CRC is computed.
        const Bytes b = handBuiltCapture(magic, 5, -3);
        const auto f = ToneCatchFile::fromBytes(b);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->toBytes(), b) << magic;
        EXPECT_EQ(f->calcCrc16(), f->head.crc);
    }
}

TEST(ToneCatchFileFormat, OneByteFieldsAreSignedAndWrittenAsTheirLowByte)
{
    Bytes b = handBuiltCapture();
    b[16] = 0x80;
    b[18] = 0xFF;
    const auto f = ToneCatchFile::fromBytes(b);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->head.reserved3, -128);
    EXPECT_EQ(f->head.type, -1);
    // The two edits made the stored CRC stale, and it comes back as it was: toBytes writes the CRC
    // held in the head and does not compute a new one.
    EXPECT_EQ(f->toBytes(), b);
}

TEST(ToneCatchFileFormat, EveryNaNOfTheShaperComesBackBitForBit)
{
    // Widening a signalling NaN to double normally sets its quiet bit, so 0x7F800001 would return
    // as 0x7FC00001 and break the CRC. The shaper is held as double, so the original bits have to
    // survive by another way than conversion.
    Bytes b = handBuiltCapture();
    const uint32_t patterns[4] = { 0x7F800001u, 0xFFA00000u, 0x7FC00000u, 0x7F812345u }; // signalling, quiet
    // The bytes come straight from the integers, so no float conversion can alter a pattern before
    // the test reads it.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            b[104 + 4 * i + k] = static_cast<uint8_t>(patterns[i] >> (8 * k));
    const uint16_t crc = crc16Modbus(b.data() + 12, kRecordSize - 12);
    b[8] = static_cast<uint8_t>(crc >> 8);
    b[9] = static_cast<uint8_t>(crc & 0xFF);
    const auto f = ToneCatchFile::fromBytes(b);
    ASSERT_TRUE(f);
    EXPECT_TRUE(std::isnan(f->data.shaper[0]));
    EXPECT_EQ(f->toBytes(), b);
    EXPECT_TRUE(captureIsIntact(f->toBytes().data(), b.size()));
    // A value changed in memory is written as the new value.
    ToneCatchFile changed = *f;
    changed.data.shaper[0] = 0.25;
    const Bytes out = changed.toBytes();
    EXPECT_EQ(std::bit_cast<float>(*reinterpret_cast<const uint32_t*>(out.data() + 104)), 0.25f);
    // Changing one shaper value must not disturb the other three, whose NaN bits still come back
    // exactly from byte 108 on.
    EXPECT_TRUE(std::equal(out.begin() + 108, out.end(), b.begin() + 108));
}

TEST(ToneCatchFileFormat, AllOnesFloatFieldsReadAsMinusOne)
{
    // All ones is also a NaN pattern, but unlike the other NaNs it is replaced by -1 on reading
    // and does not come back bit for bit.
    Bytes b = handBuiltCapture();
    std::memset(b.data() + 24, 0xFF, 8);  // filter1Num[0]
    std::memset(b.data() + 108, 0xFF, 4); // shaper[1]
    const auto f = ToneCatchFile::fromBytes(b);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->data.filter1Num[0], -1.0);
    EXPECT_EQ(f->data.shaper[1], -1.0);
    const Bytes out = f->toBytes();
    EXPECT_EQ(std::bit_cast<double>(*reinterpret_cast<const uint64_t*>(out.data() + 24)), -1.0);
    EXPECT_EQ(std::bit_cast<float>(*reinterpret_cast<const uint32_t*>(out.data() + 108)), -1.0f);
    // The rewritten record no longer matches its CRC, so it would be refused when sent.
    EXPECT_FALSE(captureIsIntact(out.data(), out.size()));
}

TEST(ToneCatchFileFormat, ShortInputIsRefusedAndTheHeadAloneHasNoExtension)
{
    const Bytes b = handBuiltCapture();
    EXPECT_FALSE(ToneCatchFile::fromBytes(b.data(), 135));
    EXPECT_FALSE(ToneCatchFile::fromBytes(nullptr, 0));
    // 136 bytes are the smallest record accepted. The size and extension length fields keep their
    // stated 8840 and 8704 even though no extension is present.
    const auto f = ToneCatchFile::fromBytes(b.data(), 136);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->extend.empty());
    EXPECT_EQ(f->toBytes(), Bytes(b.begin(), b.begin() + 136));
    // size 8840 over 136 bytes: no CRC can be computed.
    EXPECT_EQ(f->calcCrc16(), -1);
}

TEST(ToneCatchFileFormat, DefaultRecordIsVxsiAndZeros)
{
    const ToneCatchFile f;
    Bytes expected(136, 0);
    std::memcpy(expected.data(), "VXSI", 4);
    EXPECT_EQ(f.toBytes(), expected);
    EXPECT_EQ(f.head.magic, magicOf("VXSI"));
}

TEST(CaptureConversion, OldType0Version0BecomesACurrentIntactCapture)
{
    struct Case {
        int32_t range2In;
        int32_t range2Out;
    };
    // The second range's count is capped at 2048 and smaller counts are kept: 3000 becomes 2048,
    // 1000 stays 1000.
    for (const Case c : { Case { 3000, 2048 }, Case { 1000, 1000 }, Case { 2048, 2048 } }) {
        const Bytes old = oldCapture(0, 0, 64, 64, c.range2In);
        const auto out = ToneCatchConversion::converTcFile(old);
        ASSERT_TRUE(out);
        const Bytes b = out->toBytes();
        ASSERT_EQ(b.size(), 8840u);
        EXPECT_TRUE(captureIsIntact(b.data(), b.size()));
        EXPECT_EQ(std::memcmp(b.data(), "VXSI", 4), 0);
        EXPECT_EQ(out->head.size, 8840);
        EXPECT_EQ(out->head.extLength, 8704);
        EXPECT_EQ(out->head.reserved1, 0x34);
        EXPECT_EQ(b[16], 0x81);
        EXPECT_EQ(out->data.filter1Num[0], 0.5);
        EXPECT_EQ(out->data.shaper[0], 1.25);
        EXPECT_EQ(out->data.range2.count, c.range2Out);
        EXPECT_TRUE(std::equal(old.begin() + 136, old.end(), b.begin() + 136));
        // The 64 old bytes are followed by 8640 zero bytes, filling the extension to 8704.
        EXPECT_TRUE(std::all_of(b.begin() + 136 + 64, b.end(), [](uint8_t v) { return v == 0; }));
    }
}

TEST(CaptureConversion, LongerExtensionIsCutTo8704Bytes)
{
    const Bytes old = oldCapture(0, 0, 9000, 9000, 100);
    ToneCatchFile target;
    ASSERT_TRUE(ToneCatchUtils::convertCatchFileType0Ver0(target, *ToneCatchFile::fromBytes(old)));
    const Bytes b = target.toBytes();
    ASSERT_EQ(b.size(), 8840u);
    // The range compared is b's, so it covers the 8704 bytes kept; the last 296 of the 9000 are
    // dropped.
    EXPECT_TRUE(std::equal(b.begin() + 136, b.end(), old.begin() + 136));
    EXPECT_TRUE(captureIsIntact(b.data(), b.size()));
}

TEST(CaptureConversion, RefusalsLeaveTheTargetUntouched)
{
    struct Case {
        const char* what;
        int type, version;
        int32_t extLength;
        size_t extBytes;
    };
    // The first two cases have a consistent length, so type or version alone causes the refusal.
    // The last two have an accepted type and version, so there it is the length.
    const Case cases[] = {
        { "type 1", 1, 0, 100, 100 },
        { "version 1", 0, 1, 100, 100 },
        { "length beyond the bytes present", 0, 0, 100, 64 },
        { "negative length", 0, 0, -4, 64 },
    };
    for (const Case& c : cases) {
        const auto source = ToneCatchFile::fromBytes(oldCapture(c.type, c.version, c.extLength, c.extBytes, 10));
        ASSERT_TRUE(source);
        ToneCatchFile target;
        EXPECT_FALSE(ToneCatchUtils::convertCatchFileType0Ver0(target, *source)) << c.what;
        EXPECT_EQ(target.toBytes(), ToneCatchFile().toBytes()) << c.what;
    }
}

TEST(CaptureConversion, HandelDataTreatsEachEntryByItsLayout)
{
    // Neither an unfamiliar magic nor type 3, version 4 keeps a record already in the current
    // layout from passing through unchanged.
    const Bytes current = handBuiltCapture("QQQQ", 3, 4);
    const Bytes old = oldCapture(0, 0, 64, 64, 3000);
    const Bytes type1 = oldCapture(1, 0, 100, 100, 10);
    const Bytes tooShort(100, 0x11);
    const Bytes lying = oldCapture(0, 0, 100, 64, 10);

    std::vector<size_t> errors;
    const auto out = ToneCatchConversion::handelData({ current, old, type1, tooShort, lying },
        [&](size_t index, const std::string&) { errors.push_back(index); });
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], current);
    EXPECT_EQ(out[1].size(), 8840u);
    EXPECT_TRUE(captureIsIntact(out[1].data(), out[1].size()));
    // An unconvertible type yields an empty default record in its place and no error, whereas the
    // two entries below come back as they were and are reported. Each result keeps its entry's
    // index.
    EXPECT_EQ(out[2], ToneCatchFile().toBytes());
    EXPECT_EQ(out[2].size(), 136u);
    EXPECT_EQ(out[3], tooShort);
    EXPECT_EQ(out[4], lying);
    EXPECT_EQ(errors, (std::vector<size_t> { 3, 4 }));
}

TEST(CaptureFiniteness, RefusesNonFiniteValuesWhereTheyArePlayed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        size_t offset;
        bool isDouble;
        float value;
        bool finite;
    };
    const Case cases[] = {
        { "filter1Num[0] NaN", 24, true, nan, false },
        { "filter2Den[1] +inf", 96, true, inf, false },
        { "shaper[2] -inf", 112, false, -inf, false },
        { "pre-IR sample 0 NaN", 136, false, nan, false },
        { "post-IR last sample inf", 136 + 4 * 2175, false, inf, false },
        { "large but finite", 136 + 4 * 5, false, 3.0e38f, true },
    };
    for (const Case& c : cases) {
        Bytes b = handBuiltCapture();
        if (c.isDouble)
            putLE(b, c.offset, std::bit_cast<uint64_t>(static_cast<double>(c.value)), 8);
        else
            putLE(b, c.offset, std::bit_cast<uint32_t>(c.value), 4);
        // The edit leaves the CRC stale, yet the finite case is still accepted, so this check is
        // independent of captureIsIntact.
        EXPECT_EQ(captureValuesAreFinite(b.data(), b.size()), c.finite) << c.what;
    }
    EXPECT_TRUE(captureValuesAreFinite(handBuiltCapture().data(), 8840));
    EXPECT_FALSE(captureValuesAreFinite(handBuiltCapture().data(), 135));
}

TEST(CaptureFiniteness, BytesOutsideTheRangesAndRangesPastTheDataAreNotRead)
{
    Bytes b = handBuiltCapture();
    putLE(b, 132, 100, 4); // post-IR now ends at sample 228
    // Sample 1000 lies past both ranges now, so its NaN must not count.
    putLE(b, 136 + 4 * 1000, std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN()), 4);
    EXPECT_TRUE(captureValuesAreFinite(b.data(), b.size()));
    // Ranges that point far outside the extension are clipped, not followed.
    putLE(b, 128, 0x7FFFFFF0, 4);
    // Start and count together exceed 32 bits: as a signed 32-bit sum they would wrap to -32, so
    // the end of the range must not be computed that way.
    putLE(b, 132, 0x7FFFFFF0, 4);
    // A negative start has to be clipped to the first sample, or the check would read before the
    // extension.
    putLE(b, 120, static_cast<uint32_t>(-50), 4);
    putLE(b, 124, 0x7FFFFFFF, 4);
    EXPECT_FALSE(captureValuesAreFinite(b.data(), b.size())); // range1 now covers sample 1000
    // This length holds samples 0 to 999, so clipping to the data stops just before the NaN.
    EXPECT_TRUE(captureValuesAreFinite(b.data(), 136 + 4 * 1000));
}

} // namespace
