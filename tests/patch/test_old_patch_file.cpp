// The old binary patch files: the test that recognises them and the conversion of their records.
#include "OldPatchFile.h"
#include "PatchTestSupport.h"
#include "support/TempDir.h"

#include "model/VXModelManager/VXPresetFile.h"
#include "utils/source_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace vxtest;

// Writes to the same name on each call, so a second call with the same directory replaces the
// first file. The stream closes on return, which puts the bytes on disk before the caller opens
// the path.
QString writeTemp(const TempDir& dir, const VXByteList& bytes)
{
    const std::string path = dir.file("old.prst");
    // Binary mode keeps a byte such as 0x0A from being translated on platforms that rewrite line
    // ends.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return QString::fromStdString(path);
}

// Converted with `links` (none: a catalogue that knows no model).
VXModelPreset convert(const OldPatchFile& file, const VXPresetLinks& links = VXPresetLinks{})
{
    const VXOldPresetConversion c = VXPresetFile::convertOldPreset(file.bytes(), links);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // the fallback below keeps a failed conversion from dereferencing an empty optional.
    EXPECT_TRUE(c.preset) << c.error.toStdString();
    return c.preset ? *c.preset : VXModelPreset();
}

// Covers the answers of the recogniser: 1 for an ordinary old file, 2 for one that uses user IRs,
// -1 for anything else.
TEST(OldPatchFileTest, ChecksumTable)
{
    // Records whose bytes add up to 0x1234: the checksum byte is 0x34, so byte 15 is 3 and 16 is 4.
    const OldPatchFile base = OldPatchFile::withRecordSum(0x1234);
    // Guards the table below, which relies on this sum. The builder reaches it with 17 bytes of
    // 0xFF and a last byte of 65: 22 for the length, 2 · 0x77 for the id, 17 · 255 and 65 make
    // 4660, which is 0x1234.
    ASSERT_EQ(base.recordSum(), 0x1234);

    struct Case {
        const char* what;
        int flag, high, low, kind;
        int expected;
    } cases[] = {
        { "flag 256, checksum 3/4", 256, 3, 4, 0, 1 },
        { "flag 256, low nibble 5", 256, 3, 5, 0, -1 },
        { "flag 256, high nibble 4", 256, 4, 4, 0, -1 },
        { "flag 0, any checksum bytes", 0, 9, 9, 0, 1 },
        { "flag 0, kind 1 uses user IRs", 0, 0, 0, 1, 2 },
        { "flag 0, kind 2 is ordinary", 0, 0, 0, 2, 1 },
        { "flag 256, kind 1, checksum right", 256, 3, 4, 1, 2 },
    };
    for (const Case& c : cases) {
        // The records stay those of `base`, so the sum is the same in each case and just the
        // header bytes 8 and 13 to 16 change.
        OldPatchFile f = base;
        f.flag = c.flag;
        f.kind = c.kind;
        // Giving the pair explicitly stops bytes() from working out a matching checksum. With flag
        // 0 the bytes 9 and 9 are accepted although the sum calls for 3 and 4.
        f.checksum = { c.high, c.low };
        EXPECT_EQ(VXModelPreset::checkOldPresetBytes(f.bytes()), c.expected) << c.what;
    }

    // Without records the sum is 0 and the computed checksum bytes 0 and 0 match, so the first
    // letter is the sole reason for refusal.
    VXByteList wrongMagic = OldPatchFile().bytes();
    wrongMagic[0] = 'X';
    EXPECT_EQ(VXModelPreset::checkOldPresetBytes(wrongMagic), -1);
    EXPECT_EQ(VXModelPreset::checkOldPresetBytes({ 'T', 'S', 'R' }), -1);
    // Fourteen bytes end just before byte 14, the high half of the flag, so the magic alone is not
    // enough.
    EXPECT_EQ(VXModelPreset::checkOldPresetBytes({ 'T', 'S', 'R', 'P', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), -1);
    // Sixteen bytes hold the whole flag, and 256 asks for a checksum whose second half would be
    // byte 16, one past the end.
    VXByteList shortWithFlag(16, 0);
    std::copy_n("TSRP", 4, shortWithFlag.begin());
    shortWithFlag[14] = 1; // 256
    EXPECT_EQ(VXModelPreset::checkOldPresetBytes(shortWithFlag), -1);

    TempDir dir;
    EXPECT_EQ(VXModelPreset::checkFilePathisOldPresetVersion(writeTemp(dir, base.bytes())), 1);
    EXPECT_EQ(VXModelPreset::checkFilePathisOldPresetVersion("/nonexistent/old.prst"), -1);
}

// A header without records is a valid old file. The values seen here are the starting point that
// records overwrite, which is why later tests read "QX-720" as a name record that was not applied.
TEST(OldPatchConversion, EmptyFileGivesTheDefaultOlderLayout)
{
    const VXModelPreset p = convert(OldPatchFile());
    EXPECT_EQ(p.presetInfo.name, "QX-720");
    EXPECT_EQ(p.presetInfo.sceneCount, 3);
    EXPECT_EQ(p.slot.alg, QList<int>(12, -1));
    const VXByteList stream = p.getStreamBytes();
    const auto sections = sectionsOf(stream);
    ASSERT_EQ(sections.size(), 10u);
    // Skips the type and size of the first section, four bytes each, to reach the start of its
    // payload.
    EXPECT_EQ(VXByteList(stream.begin() + 8, stream.begin() + 16), (VXByteList { 3, 2, 12, 2, 3, 3, 1, 1 }));
    // The sizes are written as sums to show how they grow with the layout; they come to 8, 3965,
    // 114 and 39 bytes.
    EXPECT_EQ(sections[3].size, 2 * 3 + 2);
    EXPECT_EQ(sections[5].size, 3 * (101 * 12 + 5) + 26 * 12 + 2);
    EXPECT_EQ(sections[7].size, 56 * 2 + 2);
    EXPECT_EQ(sections[8].size, 3 + 3 * 12);
}

TEST(OldPatchConversion, RecordsFillTheirFields)
{
    OldPatchFile f;
    // be16(-12) is FF F4, so the reader has to extend the sign; read as unsigned it would give
    // 65524.
    f.record(0x2500, be16(-12));
    // Four bytes here and two in the neighbouring records: an integer takes its width from the
    // length of the record's value.
    f.record(0x2600, be32(120));
    f.record(0x2700, be16(3));
    f.record(0x2800, be16(9));
    f.record(0x3C00, be16(0));
    f.record(0x5100, be16(1));
    f.record(0x2000400, cat(be16(0), text("Old Crunch")));
    f.record(0x2001000, text("Someone"));
    f.record(0x2001100, text("From the older editor"));
    // Has to precede the input parameters of chain 1, because the source number 2 decides where
    // those are stored.
    f.record(0x1000D00, cat(be16(1), be16(2)));
    f.record(0x1000F00, cat(be16(0), be32(4)));
    // Starting at entry 36, 20 of the 25 values fit into the 56 entries and the last five are
    // dropped.
    f.record(0x2000A00, cat(be16(1), floats(25, 1.0f)));
    // Carries 25 values for a list of ten; the surplus is dropped here too.
    f.record(0x2000C00, floats(25, 100.0f));
    // Shorter than the 12 slots, so the positions after the third keep -1.
    f.record(0x2000F00, cat(be16(11), be16(10), be16(9)));
    f.record(0x3000000, cat(be16(1), be16(4), be16(0), be32(0), be16(17)));
    f.record(0x3000100, cat(be16(5), be16(3), be32(0x03000007), VXByteList { 1 }));
    // Slot 5 begins at 5 · 25 = 125, and its last parameter is entry 149, the one checked below.
    f.record(0x2000800, cat(be16(5), floats(25, 0.25f)));
    f.record(0x1001700, cat(be16(7), beFloat(-1.0f)));
    f.record(0x1001700, cat(be16(8), beFloat(5.0f))); // beyond 4E: skipped
    f.record(0x3000000, cat(be16(3), be16(4), be16(0), be32(0), be16(17))); // knob 3: skipped
    f.record(0x12345678, { 1, 2, 3 });                                       // unknown id: ignored
    const VXModelPreset p = convert(f);
    // The old file has one volume, which goes to the first scene; the other two stay at 0.
    EXPECT_EQ(p.scene.patchVol, (QList<int> { -12, 0, 0 }));
    EXPECT_EQ(p.scene.patchTempo[0], 120);
    EXPECT_EQ(p.temp.splitNodeAddr, 3);
    EXPECT_EQ(p.temp.mixerNodeAddr, 9);
    EXPECT_EQ(p.exp.expState, (QList<int> { 1, 2, -1 }));
    EXPECT_EQ(p.temp.splitNodeMode, 1);
    EXPECT_EQ(p.presetInfo.name, "Old Crunch");
    EXPECT_EQ(p.presetInfo.patchAuthorInfo, "Someone");
    EXPECT_EQ(p.presetInfo.info, "From the older editor");
    EXPECT_EQ(p.temp.inputSource, (QList<int> { -1, 2 }));
    EXPECT_EQ(p.temp.outputSource, (QList<int> { 4, -1 }));
    // 25 values from entry 28 + 2·4 = 36 on, stopping at entry 55.
    for (int i = 0; i < 56; ++i)
        EXPECT_EQ(p.temp.inputSourceParam[i], i >= 36 ? 1.0 : -1.0) << i;
    EXPECT_EQ(p.temp.splitNodeModeParam, QList<double>(10, 100.0));
    EXPECT_EQ(p.slot.seq.mid(0, 4), (QList<int> { 11, 10, 9, -1 }));
    EXPECT_EQ(p.qKnob.obj, (QList<int> { -1, 4, -1 }));
    EXPECT_EQ(p.qKnob.param, (QList<int> { -1, 17, -1 }));
    EXPECT_EQ(p.slot.mod[5], 3);
    EXPECT_EQ(p.slot.alg[5], 0x03000007);
    EXPECT_EQ(p.scene.effectSlotState[5], 1);
    EXPECT_EQ(p.scene.effectSlotAlgroParam[5 * 25 + 24], 0.25);
    EXPECT_EQ(p.exp.expTargetAlgorMin[7], -1.0);
    // The record for index 8 must not make the list longer, so the size is checked as well as the
    // value.
    EXPECT_EQ(p.exp.expTargetAlgorMin.size(), 8);
}

TEST(OldPatchConversion, ExpressionTargetsTakeTheCatalogueParameterPosition)
{
    PatchLinks links;
    // The one model this catalogue knows. The parameter ids sit at positions 0, 1 and 2, so an id
    // and its position differ for 4 and 9.
    links.models[{ 2, 0x02000005 }] = { { 0, 4, 9 }, {} };
    OldPatchFile f;
    // Id 9 is at position 2 of the model's list, and the position is what the converted record
    // stores.
    f.record(0x3000200, cat(be16(0), be16(3), be16(2), be32(0x02000005), be16(9)));
    // Id 7 is not in the list of a known model, which gives -1.
    f.record(0x3000200, cat(be16(1), be16(3), be16(2), be32(0x02000005), be16(7)));
    // The catalogue does not know this model at all, and the result is then 0, not -1.
    f.record(0x3000200, cat(be16(2), be16(6), be16(6), be32(0x06000001), be16(4)));
    f.record(0x3000200, cat(be16(8), be16(6), be16(6), be32(0x06000001), be16(4))); // skipped
    const VXModelPreset p = convert(f, links);
    EXPECT_EQ(p.exp.expTargetAlgorObjectList.mid(0, 3), (QList<int> { 3, 3, 6 }));
    // The fourth entry is still -1, which shows that the skipped record for index 8 did not land
    // in the first free place.
    EXPECT_EQ(p.exp.expTargetAlgorEffectNum.mid(0, 4), (QList<int> { 2, -1, 0, -1 }));
}

// A footswitch that switched a single slot turns into a ctrl switch over that slot: function 4 on
// footswitch 1 becomes 32, and its slot 4 is marked in the ctrl list. Functions 12 and 13 keep
// their numbers.
TEST(OldPatchConversion, FootswitchesBecomeCtrlSwitches)
{
    OldPatchFile f;
    f.record(0x1000600, cat(be16(1), be16(4)));  // footswitch 1 switched slot 4 ("A5 On/Off")
    f.record(0x1000600, cat(be16(0), be16(12))); // footswitch 0 was "Ctrl 1" over these slots:
    f.record(0x2000500, cat(be16(3), be16(1), be16(0), be16(1)));
    f.record(0x1000600, cat(be16(2), be32(13))); // tap tempo stays
    // Without two bytes after it the tap tempo record would not be read, and the third click entry
    // could not become 13.
    f.trailer = { 0xFF, 0xFF };
    const VXModelPreset p = convert(f);
    EXPECT_EQ(p.fs.click, (QList<int> { 12, 32, 13 }));
    // The list holds 12 entries per footswitch, so slot 4 of footswitch 1 is entry 16.
    EXPECT_EQ(p.ctrl.ctrlTargetSlot[1 * 12 + 4], 1);
    EXPECT_EQ(p.ctrl.ctrlTargetSlot.mid(0, 4), (QList<int> { 1, 0, 1, 0 }));
    // Keeps the functions as the old file had them, 4 instead of 32. It belongs to the class and
    // not to `p`, so it is checked before the next conversion runs.
    EXPECT_EQ(VXPresetFile::kelvoFSClick, (QList<int> { 12, 4, 13 }));

    OldPatchFile g;
    g.record(0x1000600, cat(be16(0), be16(41)));
    g.record(0x1000600, cat(be16(1), be16(27)));
    const VXModelPreset q = convert(g);
    EXPECT_EQ(q.fs.click, (QList<int> { 41, -1, -1 }));
    // Three footswitches with 12 slots each, none marked, as function 41 is not tied to a slot.
    EXPECT_EQ(q.ctrl.ctrlTargetSlot, QList<int>(36, 0));
}

TEST(OldPatchConversion, TheRecordListEndsAsTheOlderEditorsFilesNeed)
{
    // A record is read only when its length, its bytes and two more bytes are there; whatever
    // cannot start or hold a record ends the list, and the patch is converted with what was read.
    OldPatchFile base;
    // Always has the name record behind it and is therefore applied in each case, while the name
    // record depends on the trailer.
    base.record(0x2700, be16(5));
    base.record(0x2000400, cat(be16(0), text("Last")));
    // The two longer trailers end in id 0x2700 with the value 9, so a reader that ignored their
    // bad length would move the split address from 5 to 9. The lengths are 0x0040, or 64 with six
    // bytes left, and 0xFFF0, or -16.
    struct Case {
        const char* what;
        VXByteList trailer;
        bool lastApplied;
    } cases[] = {
        { "the last record ends exactly at the end of the file", {}, false },
        { "two bytes FF FF follow", { 0xFF, 0xFF }, true },
        { "two zero bytes follow", { 0x00, 0x00 }, true },
        { "one stray byte follows", { 0x00 }, false },
        { "a cut-off record follows", { 0x00, 0x09, 0x02, 0x00 }, true },
        { "a record longer than the rest follows", { 0x00, 0x40, 0, 0, 0x27, 0, 0, 9 }, true },
        { "a negative length follows", { 0xFF, 0xF0, 0, 0, 0x27, 0, 0, 9 }, true },
    };
    for (const Case& c : cases) {
        OldPatchFile f = base;
        f.trailer = c.trailer;
        const VXOldPresetConversion conversion = VXPresetFile::convertOldPreset(f.bytes(), VXPresetLinks{});
        ASSERT_TRUE(conversion.preset) << c.what << ": " << conversion.error.toStdString();
        // Stays 5 in each case: a bad tail neither undoes what was read before it nor adds to it.
        EXPECT_EQ(conversion.preset->temp.splitNodeAddr, 5) << c.what;
        EXPECT_EQ(conversion.preset->presetInfo.name, c.lastApplied ? "Last" : "QX-720") << c.what;
    }

    // A zero length closes the list: what follows it is not read.
    OldPatchFile g = base;
    // Pushed as raw bytes because record() counts the id into the length and so cannot write less
    // than 4.
    g.records.push_back({ 0, 0 });
    g.record(0x2700, be16(9));
    // Leaves enough bytes behind the second split record that the zero length alone can keep it
    // from being read.
    g.trailer = { 0xFF, 0xFF };
    const VXModelPreset p = convert(g);
    EXPECT_EQ(p.temp.splitNodeAddr, 5);
}

TEST(OldPatchConversion, DamagedFilesAreRefused)
{
    // A readable record comes first in most cases, so a refusal shows that one bad record rejects
    // the whole file, including what was already converted.
    const OldPatchFile ok = [] {
        OldPatchFile f;
        f.record(0x2700, be16(5));
        return f;
    }();
    // The damaged record is followed by the two closing bytes, so the record loop reads it.
    auto with = [&](VXByteList lastRecord) {
        OldPatchFile f = ok;
        f.records.push_back(std::move(lastRecord));
        f.trailer = { 0xFF, 0xFF };
        return f.bytes();
    };
    // Borrows the builder to give the value a correct length and id, so that the content of the
    // value is what gets refused.
    auto recordOf = [](int id, VXByteList value) {
        OldPatchFile f;
        f.record(id, std::move(value));
        return f.records.back();
    };
    // An index outside its range is an error for footswitches, slots and chains, unlike quick knob
    // 3 or expression target 8, which are skipped. Slot parameters run over 3 scenes of 12 slots,
    // so 36 is the first index beyond them. The case of 13 ctrl slots brings all 26 bytes it
    // announces, which leaves the count as the reason.
    struct Case {
        const char* what;
        VXByteList file;
    } cases[] = {
        { "not an old file", [] { VXByteList b = OldPatchFile().bytes(); b[3] = 'Q'; return b; }() },
        { "a current-form text", VXByteList { 'W', '3', 'x', 'O', 'D', 'c', '1' } },
        { "a record too short for its id", with({ 0x00, 0x02, 0, 0 }) },
        { "split address without its value", with(recordOf(0x2700, { 1 })) },
        { "footswitch 3", with(recordOf(0x1000600, cat(be16(3), be16(4)))) },
        { "footswitch -1", with(recordOf(0x1000600, cat(be16(-1), be16(4)))) },
        { "footswitch without a function", with(recordOf(0x1000600, be16(1))) },
        { "slot 12", with(recordOf(0x3000100, cat(be16(12), be16(3), be32(1), VXByteList { 1 }))) },
        { "slot -1", with(recordOf(0x3000100, cat(be16(-1), be16(3), be32(1), VXByteList { 1 }))) },
        { "slot parameters of slot 36", with(recordOf(0x2000800, cat(be16(36), floats(25, 0)))) },
        { "slot parameters cut short", with(recordOf(0x2000800, cat(be16(1), floats(24, 0)))) },
        { "input parameters of chain A without a source", with(recordOf(0x2000A00, cat(be16(0), floats(25, 0)))) },
        { "input parameters of chain 2", with(recordOf(0x2000A00, cat(be16(2), floats(25, 0)))) },
        { "a negative ctrl slot count", with(recordOf(0x2000500, be16(-1))) },
        { "13 ctrl slots", with(recordOf(0x2000500, cat(be16(13), VXByteList(26, 0)))) },
        { "a ctrl slot count beyond the value", with(recordOf(0x2000500, cat(be16(5), be16(1)))) },
        { "an integer of nine bytes", with(recordOf(0x2500, VXByteList(9, 1))) },
        { "quick knob record cut short", with(recordOf(0x3000000, cat(be16(0), be16(4)))) },
    };
    for (const Case& c : cases) {
        // New links for each case, so a write or a renamed row cannot carry over from the case
        // before.
        PatchLinks links;
        const auto rows = links.rows;
        const VXOldPresetConversion conversion = VXPresetFile::convertOldPreset(c.file, links);
        EXPECT_FALSE(conversion.preset) << c.what;
        EXPECT_FALSE(conversion.error.isEmpty()) << c.what;

        TempDir dir;
        // The same bytes go through the full import as well, with a valid row and a connected
        // processor, so the damage is the one thing that can stop it.
        EXPECT_FALSE(VXPresetFile::importOldVersionPreset(writeTemp(dir, c.file), 2, links).ok()) << c.what;
        EXPECT_TRUE(links.sent.empty()) << c.what;
        EXPECT_EQ(links.rows, rows) << c.what;
    }
}

TEST(OldPatchImport, SendsTheConvertedStreamAndNamesTheRow)
{
    PatchLinks links;
    OldPatchFile f;
    f.record(0x2000400, cat(be16(0), text("Vintage")));
    f.record(0x2001000, text("Old Hand"));
    f.trailer = { 0xFF, 0xFF };
    TempDir dir;
    const QString path = writeTemp(dir, f.bytes());
    // Taken from the converter itself: this test is about what is sent, while the content of the
    // stream is checked in the conversion tests.
    const VXByteList expectedStream = convert(f, links).getStreamBytes();

    ASSERT_TRUE(VXPresetFile::importOldVersionPreset(path, 0, links).ok());
    ASSERT_EQ(links.sent.size(), 1u);
    EXPECT_EQ(links.sent[0].address, 0x1000001u);
    // The message is the row number as four little-endian bytes followed by the stream.
    VXByteList expected = le32(0);
    append(expected, expectedStream);
    EXPECT_EQ(links.sent[0].bytes, expected);
    EXPECT_EQ(links.rows[0], (ListRow { "Vintage", "", "Old Hand", "" }));

    // Through the patch-file import, which finds no current form in it; into the edit buffer.
    const auto rows = links.rows;
    // Index -1 stands for the edit buffer, so the message starts with FF, the low byte of -1, and
    // no list row may change.
    ASSERT_TRUE(VXPresetFile::importPreset(path, -1, links).ok());
    EXPECT_EQ(links.sent.back().bytes[0], 0xFF);
    EXPECT_EQ(links.rows, rows);
}

TEST(OldPatchImport, UnreadableRecordsComeBackAsATypedErrorAndNothingIsShown)
{
    PatchLinks links;
    OldPatchFile f;
    f.record(0x2700, be16(5));
    f.record(0x3000100, cat(be16(40), be16(3), be32(1), VXByteList { 1 }));
    // Has the same effect as a trailer, since bytes() writes the trailer straight after the
    // records; it lets the loop read the damaged record before it.
    f.records.push_back({ 0xFF, 0xFF });
    TempDir dir;
    const VXPresetImportResult r = VXPresetFile::importOldVersionPreset(writeTemp(dir, f.bytes()), 0, links);
    EXPECT_EQ(r.code, VXPresetImportResult::Code::badRecord);
    // Records are counted from 0, so 1 is the second one, whose slot 40 is out of range.
    EXPECT_EQ(r.record, 1);
    // What the screen shows for it.
    EXPECT_EQ(VXPresetImportResult::userMessageTitle(), "Warning");
    EXPECT_EQ(r.userMessage(),
        "Wrong patch file. Please check the patch file type or make sure this file is compatible with your device.");
    EXPECT_EQ(links.rows[0], ListRow {});
    EXPECT_TRUE(links.sent.empty());
}

TEST(OldPatchImport, EachWayAnImportEndsHasItsOwnResult)
{
    // The screen that started the import tells the user from the result alone: the warning only
    // for a file that is no patch file of ours, nothing sent and no list row named otherwise.
    OldPatchFile good;
    good.record(0x2000400, cat(be16(0), text("Vintage")));
    good.trailer = { 0xFF, 0xFF };
    // Takes over the name record of `good`, which makes the damaged one number 2 after the split
    // address.
    OldPatchFile badThird = good;
    badThird.record(0x2700, be16(5));
    badThird.record(0x3000100, cat(be16(40), be16(3), be32(1), VXByteList { 1 }));
    badThird.trailer = { 0xFF, 0xFF };
    VXByteList notOld = good.bytes();
    notOld[3] = 'Q';
    using Code = VXPresetImportResult::Code;
    // `record` is -1 unless one record is to blame, and `warns` is true just for the two results
    // that blame the file. Row 300 is one past the last of the 300 rows.
    struct Case {
        const char* what;
        VXByteList file;
        int index;
        bool connected;
        bool listLoaded;
        Code code;
        int record;
        bool warns;
    } cases[] = {
        { "sent", good.bytes(), 2, true, true, Code::sent, -1, false },
        { "not an old file", notOld, 2, true, true, Code::notOldFile, -1, true },
        { "record 2 cannot be applied", badThird.bytes(), 2, true, true, Code::badRecord, 2, true },
        { "no processor", good.bytes(), 2, false, true, Code::noDevice, -1, false },
        { "no patch 300", good.bytes(), 300, true, true, Code::noDestination, -1, false },
        { "no patch list yet", good.bytes(), 2, true, false, Code::noDestination, -1, false },
    };
    for (const Case& c : cases) {
        PatchLinks links;
        links.connected = c.connected;
        // An empty list has size 0, so even row 2 is no destination.
        if (!c.listLoaded)
            links.rows.clear();
        // Copied after the clearing, so that the comparison below starts from the list the import
        // really saw.
        const auto rows = links.rows;
        TempDir dir;
        const VXPresetImportResult r = VXPresetFile::importOldVersionPreset(writeTemp(dir, c.file), c.index, links);
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.detail.toStdString();
        EXPECT_EQ(r.record, c.record) << c.what;
        EXPECT_EQ(!r.userMessage().isEmpty(), c.warns) << c.what;
        EXPECT_EQ(links.sent.size(), c.code == Code::sent ? 1u : 0u) << c.what;
        // A successful import names its row, so the list is compared just for the other results.
        if (c.code != Code::sent) {
            EXPECT_EQ(links.rows, rows) << c.what;
        }
    }
    TempDir dir;
    PatchLinks links;
    // Stands apart from the table because the loop there writes a file for each case, and this
    // result needs a path with none.
    EXPECT_EQ(VXPresetFile::importOldVersionPreset(QString::fromStdString(dir.file("missing.prst")), 2, links).code,
        Code::unreadable);
}

TEST(OldPatchImport, CommittedFixtureConverts)
{
    // An old file written by our own builder (OldPatchFile::sample), kept as bytes.
    std::ifstream in(std::string(vxSourceDir()) + "/tests/patch/fixtures/sample_old.prst", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const VXByteList committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Ties the stored bytes to the builder: a change to sample() or to the layout in bytes() fails
    // here until the fixture is written anew by the disabled test below.
    EXPECT_EQ(committed, OldPatchFile::sample().bytes());
    EXPECT_EQ(VXModelPreset::checkOldPresetBytes(committed), 1);
    const VXOldPresetConversion c = VXPresetFile::convertOldPreset(committed, VXPresetLinks{});
    ASSERT_TRUE(c.preset) << c.error.toStdString();
    EXPECT_EQ(c.preset->presetInfo.name, "Sample Old");
}

// The DISABLED_ prefix keeps it out of normal runs, as it overwrites files in the source tree; it
// has to be requested explicitly.
TEST(OldPatchFileFixtures, DISABLED_WriteFixtures)
{
    // Does not create directories and does not report a failed open, so the target directory has
    // to exist before the call.
    auto save = [](const std::string& path, const VXByteList& bytes) {
        std::ofstream out(std::string(vxSourceDir()) + path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    save("/tests/patch/fixtures/sample_old.prst", OldPatchFile::sample().bytes());
    // Seeds of the fuzz target: the sample and a file of every record kind.
    std::filesystem::create_directories(std::string(vxSourceDir()) + "/tests/fuzz/corpus/fuzz_old_patch");
    save("/tests/fuzz/corpus/fuzz_old_patch/sample", OldPatchFile::sample().bytes());
    OldPatchFile all;
    // With flag 0 the checksum bytes are not consulted, so an input the fuzzer has altered still
    // gets past the header and reaches the record code.
    all.flag = 0;
    for (int id : { 0x2500, 0x2600, 0x2700, 0x2800, 0x3C00, 0x5100 })
        all.record(id, be16(1));
    all.record(0x1000600, cat(be16(0), be16(12)));
    // The sources for chains 0 and 1 come before the parameter records of those chains, since
    // input parameters without a source are refused and would end the conversion there.
    all.record(0x1000D00, cat(be16(0), be16(1)));
    all.record(0x1000F00, cat(be16(1), be16(2)));
    all.record(0x1001700, cat(be16(1), beFloat(2)));
    all.record(0x1001800, cat(be16(1), beFloat(3)));
    all.record(0x1001900, cat(be16(1), beFloat(4)));
    all.record(0x2000400, cat(be16(0), text("All")));
    all.record(0x2000500, cat(be16(2), be16(1), be16(1)));
    all.record(0x2000800, cat(be16(1), floats(25, 1)));
    all.record(0x2000A00, cat(be16(0), floats(25, 1)));
    all.record(0x2000B00, cat(be16(1), floats(25, 1)));
    all.record(0x2000C00, floats(25, 1));
    all.record(0x2000D00, floats(25, 1));
    all.record(0x2000F00, cat(be16(1), be16(0)));
    all.record(0x2001000, text("a"));
    all.record(0x2001100, text("b"));
    all.record(0x3000000, cat(be16(0), be16(1), be16(0), be32(0), be16(2)));
    all.record(0x3000100, cat(be16(0), be16(1), be32(2), VXByteList { 1 }));
    all.record(0x3000200, cat(be16(0), be16(1), be16(1), be32(2), be16(3)));
    save("/tests/fuzz/corpus/fuzz_old_patch/every_record", all.bytes());
}

} // namespace
