// The firmware file header and its validity test.
#include "VXFirmware.h"

#include "support/FirmwareBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Sizes run from 100 to 285 bytes in steps of 37 and each section has its own fill byte, so a
// section read from the wrong place or under the wrong number cannot compare equal.
vxtest::FirmwareSpec sampleSpec()
{
    vxtest::FirmwareSpec spec;
    for (size_t s = 0; s < 6; ++s)
        spec.sections[s] = Bytes(100 + 37 * s, static_cast<uint8_t>(0x10 + s));
    return spec;
}

class FirmwareFile : public ::testing::Test
{
protected:
    // Declared before path, whose initial value is built from it; members are initialised in the
    // order of declaration.
    vxtest::TempDir dir;
    std::string path = dir.file("fw.bin");
    // Overwrites the same file each time, so one test can try many variants in turn.
    bool validAfter(const Bytes& bytes)
    {
        vxtest::writeFile(path, bytes);
        return isValidFirmwareFile(path);
    }
};

TEST_F(FirmwareFile, HeaderFieldsAreReadInFileOrder)
{
    auto spec = sampleSpec();
    spec.releaseKind = 3;
    spec.major = 1;
    spec.minor = 4;
    spec.patch = 9;
    // The negative parts show that the version bytes are read as signed.
    spec.wirelessBootVersion = { 1, -2, 3 };
    spec.wirelessAppVersion = { 4, 5, -6 };
    Bytes f = vxtest::buildFirmware(spec);
    vxtest::writeFile(path, f);

    VXFirmwareHeader h = getFirmwareHeader(path);
    EXPECT_EQ(h.magic, VXFirmwareHeader::kMagic);
    // The payload is everything from byte 48 on, so it includes the section table as well as the
    // section data.
    EXPECT_EQ(h.payloadLength, f.size() - 48);
    EXPECT_EQ(h.modelText(), "QX720");
    EXPECT_EQ(h.versionText(), "V1.4.9");
    EXPECT_EQ(h.payloadSum(), f[14]);
    EXPECT_EQ(h.wirelessBootKind(), 3);
    EXPECT_EQ(h.wirelessBootVersion(), (std::array<int8_t, 3> { 1, -2, 3 }));
    EXPECT_EQ(h.wirelessAppVersion(), (std::array<int8_t, 3> { 4, 5, -6 }));
    // Section offsets are made absolute: the first section starts right after the header.
    EXPECT_EQ(h.sections[0].offset, 96);
    // Sections follow each other without a gap: 96 + 100 puts the second one at 196.
    EXPECT_EQ(h.sections[0].size, 100);
    EXPECT_EQ(h.sections[1].offset, 196);
    EXPECT_TRUE(isValidFirmwareFile(path));

    auto image = VXFirmwareImage::load(path);
    ASSERT_TRUE(image.has_value());
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(image->section(s), spec.sections[static_cast<size_t>(s)]) << "section " << s;
}

// Only kind 3 gives V; the other four values tried here give B.
TEST_F(FirmwareFile, ReleaseKindGivesTheVersionLetter)
{
    for (int16_t kind : { 0, 1, 2, 3, 4 }) {
        auto spec = sampleSpec();
        spec.releaseKind = kind;
        vxtest::writeFile(path, vxtest::buildFirmware(spec));
        EXPECT_EQ(getFirmwareHeader(path).versionLetter(), kind == 3 ? 'V' : 'B') << kind;
    }
}

TEST_F(FirmwareFile, ValidityCases)
{
    const Bytes good = vxtest::buildFirmware(sampleSpec());
    ASSERT_TRUE(validAfter(good));

    // One flipped bit in any of the four magic bytes is enough for a refusal.
    for (int i = 0; i < 4; ++i) {
        Bytes bad = good;
        bad[static_cast<size_t>(i)] ^= 0x01;
        EXPECT_FALSE(validAfter(bad)) << "magic byte " << i;
    }
    {
        Bytes b = good;
        b[15] ^= 0xFF;
        EXPECT_TRUE(validAfter(b)) << "byte 15 is not part of the test";
    }
    {
        Bytes b = good;
        b.push_back(0x99);
        EXPECT_TRUE(validAfter(b)) << "bytes after the payload are not part of the test";
    }
    {
        Bytes b = good;
        // Byte 200 lies in the second section, which starts at 196. Adding one shifts the sum by
        // one, and the sum stored in byte 14 no longer matches.
        b[200] = static_cast<uint8_t>(b[200] + 1);
        EXPECT_FALSE(validAfter(b)) << "a changed payload byte breaks the sum";
    }
    {
        Bytes b = good;
        // The header still states the old payload length, which now reaches one byte past the end
        // of the file.
        b.pop_back();
        EXPECT_FALSE(validAfter(b)) << "one byte short";
    }
    {
        // The smallest accepted file: 96 bytes, just the header and section table. With a payload
        // length of 0 nothing is summed, so the table's content plays no part and byte 14 must be
        // 0.
        Bytes b(96, 0);
        b[0] = 'F'; b[1] = 'R'; b[2] = 'M'; b[3] = 'W';
        EXPECT_TRUE(validAfter(b)) << "payload length 0 with sum 0";
        b[14] = 1;
        EXPECT_FALSE(validAfter(b)) << "payload length 0 with sum 1";
    }
    EXPECT_FALSE(validAfter(Bytes { 'F', 'R' })) << "a short file";
    EXPECT_FALSE(isValidFirmwareFile(dir.file("missing.bin")));
    EXPECT_FALSE(isValidFirmwareFile(dir.path().string())) << "a folder";
    // Reading a header reports no error of its own: a file that cannot be opened gives a header
    // with magic 0.
    EXPECT_EQ(getFirmwareHeader(dir.file("missing.bin")).magic, 0);
}

TEST_F(FirmwareFile, ShortStreamReadsMissingFieldsAsZero)
{
    const Bytes good = vxtest::buildFirmware(sampleSpec());
    // The cut after 18 bytes falls inside the model code, so its first character is still read,
    // while its third and all the fields behind it come out as zero.
    vxtest::writeFile(path, Bytes(good.begin(), good.begin() + 18));
    VXFirmwareHeader h = getFirmwareHeader(path);
    EXPECT_EQ(h.magic, VXFirmwareHeader::kMagic);
    EXPECT_EQ(h.modelCode[0], 'Q');
    EXPECT_EQ(h.modelCode[2], 0);
    EXPECT_EQ(h.sections[5].size, 0);
}

// Sections are checked when the image is loaded, against the real file size and on top of the
// plain validity test.
TEST_F(FirmwareFile, ImageRefusesSectionsOutsideTheFile)
{
    struct Case
    {
        const char* name;
        size_t entry;
        // A stored -100 becomes 48 - 100 = -52, before the start of the file. 0x7FFFFFF0 + 48
        // passes the largest 32-bit signed value, so the addition needs a wider type or it would
        // wrap to a negative offset.
        int64_t offset; // stored, relative to byte 48
        int64_t size;
    };
    const Case cases[] = {
        { "past the end", 2, 0, 1 << 20 },
        { "negative size", 3, 48, -5 },
        { "negative offset", 4, -100, 10 },
        { "offset overflowing int32", 5, 0x7FFFFFF0, 16 },
        { "ends one byte beyond", 0, 0, -1 }, // size filled in below
    };
    for (const auto& c : cases) {
        Bytes f = vxtest::buildFirmware(sampleSpec());
        // The size -1 is a mark for this case. From stored offset 0, which is byte 48, a size of
        // f.size() - 48 + 1 ends exactly one byte past the file.
        int64_t size = c.size == -1 ? int64_t(f.size() - 48 + 1) : c.size;
        // Table entries are 8 bytes from byte 48 on, offset first and then size, so entry 2 has
        // its offset at byte 64 and its size at 68.
        vxtest::putLE(f, 48 + 8 * c.entry, static_cast<uint32_t>(c.offset), 4);
        vxtest::putLE(f, 48 + 8 * c.entry + 4, static_cast<uint32_t>(size), 4);
        // The table is part of the summed payload. Without a new sum the file would fail the
        // validity test, and the section check would go untested.
        vxtest::fixFirmwareSum(f);
        vxtest::writeFile(path, f);
        EXPECT_TRUE(isValidFirmwareFile(path)) << c.name << ": the plain validity test does not look at sections";
        std::string why;
        EXPECT_FALSE(VXFirmwareImage::load(path, &why).has_value()) << c.name;
        EXPECT_NE(why.find("outside"), std::string::npos) << c.name << ": " << why;
    }
    std::string why;
    EXPECT_FALSE(VXFirmwareImage::load(dir.file("nothing.bin"), &why).has_value());
    EXPECT_FALSE(why.empty());
}

long peakResidentKiB()
{
    // On Linux ru_maxrss is the highest resident size so far, in KiB. It never falls, so a
    // difference also shows memory that was freed again before the second reading.
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A 300 MB file (sparse, so the test costs no disk) that starts with the given bytes.
void writeLargeFile(const std::string& path, const Bytes& head)
{
    // Writes the head first and then extends the file; the added part reads as zeros.
    vxtest::writeFile(path, head);
    ASSERT_EQ(truncate(path.c_str(), 300ll << 20), 0);
}

// Such a file once cost seconds and twice its size in memory on the UI thread before its
// magic was checked.
TEST_F(FirmwareFile, ALargeFileIsRefusedAfterItsHeaderOnly)
{
    Bytes firmwareHead = vxtest::buildFirmware(sampleSpec());
    // Keeps the magic and drops the section data, so this file gets past the magic check and is
    // refused for its size.
    firmwareHead.resize(96);
    const struct
    {
        const char* what;
        Bytes head;
        const char* why;
    } cases[] = {
        { "no firmware at all", Bytes(96, 0x5A), "no FRMW header" },
        { "a firmware header on 300 MB", firmwareHead, "larger than 32 MiB" },
    };
    for (const auto& c : cases) {
        writeLargeFile(path, c.head);
        const long before = peakResidentKiB();
        EXPECT_FALSE(isValidFirmwareFile(path)) << c.what;
        std::string why;
        EXPECT_FALSE(VXFirmwareImage::load(path, &why).has_value()) << c.what;
        // The reason shows which check refused the file. Both files are too large, yet the first
        // is reported for its header, so the magic is looked at before the size.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
        // Reading the whole file would raise the peak by about 300 MiB, far above the 50 MiB
        // allowed here.
        EXPECT_LT(peakResidentKiB() - before, 50 * 1024) << c.what << ": KiB of peak memory";
    }
}

TEST_F(FirmwareFile, AFileAtTheSizeBoundIsStillRead)
{
    // Bytes past the payload are not summed: a file padded to the bound stays valid.
    vxtest::writeFile(path, vxtest::buildFirmware(sampleSpec()));
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kMaxFirmwareFileBytes)), 0);
    EXPECT_TRUE(isValidFirmwareFile(path));
    EXPECT_TRUE(VXFirmwareImage::load(path).has_value());
    // The bound itself is still accepted; one byte more is refused.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kMaxFirmwareFileBytes + 1)), 0);
    EXPECT_FALSE(isValidFirmwareFile(path));
}

} // namespace
