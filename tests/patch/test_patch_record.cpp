// The patch record and its ten-section stream.
#include "PatchTestSupport.h"

#include "model/VXAppModel.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "usb_tools/VXReplyRouter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace vxtest;

// Checks how a patch record is written as a stream of typed sections and read back, and what a bad
// stream may change. Every section is an 8-byte header, a little-endian type and payload size,
// followed by its payload; section 0 carries the counts that size the lists of the others. Most
// tests start from this default record or the shared filled one, alter bytes at computed offsets,
// and compare whole records before and after reading. Reading ends in one of three ways: accepted,
// not accepted because the first section is unusable, or malformed with the record left alone. The
// last parts cover queries on a record, a patch answer arriving through the router, and the time a
// repetitive stream may take.
VXModelPreset defaultRecord()
{
    VXModelPreset p;
    p.initSubData();
    return p;
}

// What a default record becomes after a trip through the stream: the unset follow masks read back
// as all bits, the combination list takes its own length and the EXP state its two bytes.
VXModelPreset afterTrip(VXModelPreset p)
{
    // An unset mask of -1 is written as the byte FF and read back unsigned, which gives 255.
    auto allBits = [](QList<int>& l) { std::fill(l.begin(), l.end(), 255); };
    // Masks that are set go through unchanged, so just the unset value is replaced.
    if (p.scene.follow.vol == -1)
        p.scene.follow.vol = 255;
    if (p.scene.follow.bpm == -1)
        p.scene.follow.bpm = 255;
    // The list is converted only when every entry is unset; a list with some masks set is left as
    // it is.
    if (std::all_of(p.scene.follow.sta.begin(), p.scene.follow.sta.end(), [](int v) { return v == -1; }))
        allBits(p.scene.follow.sta);
    if (std::all_of(p.scene.follow.para.begin(), p.scene.follow.para.end(), [](int v) { return v == -1; }))
        allBits(p.scene.follow.para);
    // The stream holds as many combination entries as section 0 announces, 3 in the default
    // layout, whatever length the list had before.
    p.fs.comb.resize(p.presetInfo.fsCombCount);
    p.exp.expState.resize(2);
    return p;
}

// The ten payloads add up to 7378 bytes, and ten headers of 8 bytes bring the stream to 7458.
TEST(PatchStreamLayout, DefaultRecordWritesTenSectionsOf7458Bytes)
{
    const VXByteList stream = defaultRecord().getStreamBytes();
    ASSERT_EQ(stream.size(), 7458u);
    const auto sections = sectionsOf(stream);
    // Asserted, because the loop below indexes ten sections without looking at the count again.
    ASSERT_EQ(sections.size(), 10u);
    // The sizes follow from the default counts. The Scene payload, for example, holds 5 scenes of
    // 12 effects with 25 parameters, 1500 four-byte values or 6000 bytes, and 399 bytes of other
    // scene data.
    const int sizes[10] = { 8, 101, 6, 17, 72, 6399, 540, 170, 65, 0 };
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(sections[i].type, i);
        EXPECT_EQ(sections[i].size, sizes[i]) << "section " << i;
    }
    // Section 0 carries F, C, K, E, L, S, byte 6 and the pedal count.
    EXPECT_EQ(VXByteList(stream.begin() + 8, stream.begin() + 16), (VXByteList { 7, 3, 12, 3, 5, 5, 2, 2 }));
    // Info: version 1, then the zero-padded name.
    EXPECT_EQ(VXByteList(stream.begin() + 24, stream.begin() + 28), le32(1));
    // Section 0 takes bytes 0 to 15 and the Info header 16 to 23, so the version stands at 24 and
    // the name starts at 28. Its six characters end at 33, and the zero at 34 is the start of the
    // padding.
    EXPECT_EQ(std::string(stream.begin() + 28, stream.begin() + 34), "QX-720");
    EXPECT_EQ(stream[34], 0);
}

TEST(PatchStreamLayout, FloatsUseTheUnsetPatternBothWays)
{
    // The routing parameters of a default record are -1.0: written as 00 00 80 BF.
    const VXByteList stream = defaultRecord().getStreamBytes();
    // The offset of a section points at its payload, past the header; the routing parameters begin
    // 8 bytes into it.
    const auto temp = sectionsOf(stream)[6];
    EXPECT_EQ(VXByteList(stream.begin() + temp.offset + 8, stream.begin() + temp.offset + 12),
        (VXByteList { 0x00, 0x00, 0x80, 0xBF }));

    // FF FF FF FF taken as a float is not a number and compares unequal to everything, so the
    // reader has to turn this pattern into -1.0 itself. The other pattern is the ordinary encoding
    // of -1.0.
    for (const VXByteList& pattern : { VXByteList { 0xFF, 0xFF, 0xFF, 0xFF }, VXByteList { 0x00, 0x00, 0x80, 0xBF } }) {
        VXModelPreset p = defaultRecord();
        // The payload has the full 540 bytes of the section, because a shorter one is refused
        // before any parameter is looked at.
        VXByteList payload(540, 0);
        std::copy(pattern.begin(), pattern.end(), payload.begin() + 8);
        // The section readers return an error text, so an empty string means success.
        ASSERT_TRUE(p.readTempData(payload).isEmpty());
        EXPECT_EQ(p.temp.inputSourceParam[0], -1.0);
    }
}

TEST(PatchStreamRoundTrip, DefaultRecordReadsBackAsWritten)
{
    const VXModelPreset written = defaultRecord();
    // No lists are prepared here: the counts in section 0 have to size them before the later
    // sections are read.
    VXModelPreset read;
    const VXPresetReadResult r = read.readData(written.getStreamBytes());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(read, afterTrip(written));
    // These three repeat what the helper predicts as plain numbers, so that a mistake in the
    // helper cannot hide one in the reader.
    EXPECT_EQ(read.scene.follow.vol, 255);
    EXPECT_EQ(read.fs.comb.size(), 3);
    EXPECT_EQ(read.exp.expState.size(), 2);
}

TEST(PatchStreamRoundTrip, FilledRecordReadsBackAndRewritesTheSameBytes)
{
    const VXModelPreset written = filledPreset();
    const VXByteList stream = written.getStreamBytes();
    // The filled patch adds 7 footswitches with 2 MIDI entries and 3 entries of the patch, 14 + 3
    // entries of 3 bytes, to the default length: 7458 + 51 = 7509.
    ASSERT_EQ(stream.size(), 7458u + 3 * (14 + 3));

    // The MIDI counts travel outside the stream (section 0 as written has 8 bytes), so the reader
    // starts from the same counts.
    VXModelPreset read;
    // Without these counts the reader could not tell where the footswitch entries end and those of
    // the patch begin.
    read.presetInfo.fsMidiCount = 2;
    read.presetInfo.patchMidiCount = 3;
    ASSERT_TRUE(read.readData(stream).ok());
    VXModelPreset expected = written;
    expected.fs.comb.resize(3);
    expected.exp.expState.resize(2);
    EXPECT_EQ(read, expected);
    // Writing the record again proves that the differences allowed above, the shortened lists, do
    // not reach the stream.
    EXPECT_EQ(read.getStreamBytes(), stream);
}

TEST(PatchStreamSectionZero, ShortAndLongLayoutSections)
{
    VXModelPreset shortOne;
    // Both fields start at 9, so the 2 expected below has to come from reading the short section
    // and cannot be a leftover value.
    shortOne.presetInfo.layoutByte6 = 9;
    shortOne.presetInfo.expPedalCount = 9;
    ASSERT_TRUE(shortOne.readData(section(0, { 7, 3, 12, 3, 5, 5 })).ok());
    EXPECT_EQ(shortOne.presetInfo.layoutByte6, 2);
    EXPECT_EQ(shortOne.presetInfo.expPedalCount, 2);

    // Ten bytes carry the MIDI counts; the Midi section then yields F·M and P entries.
    VXByteList stream = section(0, { 2, 1, 4, 1, 1, 2, 6, 1, 3, 2 });
    // Here F is 2, M is 3 and P is 2, which makes 2·3 + 2 = 8 entries. Every entry carries its own
    // number in the first byte, so the order can be checked afterwards.
    VXByteList midi;
    for (int i = 0; i < 2 * 3 + 2; ++i)
        append(midi, { static_cast<uint8_t>(i), 0xB0, static_cast<uint8_t>(i + 10) });
    append(stream, section(9, midi));
    VXModelPreset longOne;
    ASSERT_TRUE(longOne.readData(stream).ok());
    EXPECT_EQ(longOne.presetInfo.fsMidiCount, 3);
    EXPECT_EQ(longOne.presetInfo.patchMidiCount, 2);
    EXPECT_EQ(longOne.presetInfo.layoutByte6, 6);
    ASSERT_EQ(longOne.fsMidi.size(), 6);
    ASSERT_EQ(longOne.patchMidi.size(), 2);
    // The six footswitch entries come first, so the second patch entry is number 7 of the block,
    // with 7 + 10 = 17 as its last byte.
    EXPECT_EQ(longOne.patchMidi[1].getData(), (QList<int> { 7, 0xB0, 17 }));
    // The lists were sized from the new counts.
    EXPECT_EQ(longOne.scene.effectSlotAlgroParam.size(), 2 * 4 * 25);
    EXPECT_EQ(longOne.fs.click.size(), 2);
}

TEST(PatchStreamSectionZero, ResetsEveryListWhereverItStands)
{
    VXByteList stream = filledPreset().getStreamBytes();
    // A layout section with no payload at the end of a full stream: all lists have been filled by
    // then, and the section still resets them.
    append(stream, section(0, {}));
    VXModelPreset p;
    ASSERT_TRUE(p.readData(stream).ok());
    // Texts, counts, the follow masks vol and bpm and the node integers stay.
    EXPECT_EQ(p.presetInfo.name, "Crunch Lead");
    EXPECT_EQ(p.scene.follow.vol, 0x1E);
    EXPECT_EQ(p.temp.splitNodeAddr, 4);
    EXPECT_EQ(p.presetInfo.layoutByte6, 2);
    EXPECT_EQ(p.presetInfo.expPedalCount, 2);
    // The lists are back to their defaults.
    VXModelPreset defaults = defaultRecord();
    EXPECT_EQ(p.scene.effectSlotAlgroParam, defaults.scene.effectSlotAlgroParam);
    EXPECT_EQ(p.slot.alg, defaults.slot.alg);
    EXPECT_EQ(p.temp.inputSourceParam, defaults.temp.inputSourceParam);
    // Seven is the default length; the two bytes read from the Exp section have been replaced
    // along with the other lists.
    EXPECT_EQ(p.exp.expState.size(), 7);
    EXPECT_EQ(p.ctrl.ctrlTargetSlot, defaults.ctrl.ctrlTargetSlot);
}

TEST(PatchStreamSections, SceneNamesOnlyFromTheProcessor)
{
    // A scene payload as the writer makes it has no names; one from the processor adds 8·S bytes.
    VXModelPreset p = defaultRecord();
    const VXByteList stream = p.getStreamBytes();
    const auto scene = sectionsOf(stream)[5];
    // The payload is cut out without its header, because the section readers expect the bytes
    // after it.
    VXByteList payload(stream.begin() + scene.offset, stream.begin() + scene.offset + scene.size);
    ASSERT_TRUE(p.readSceneData(payload).isEmpty());
    // Without name bytes the list still gets one empty string per scene, five here.
    EXPECT_EQ(p.scene.sceneName, QStringList(5, QString()));

    for (const char* name : { "Clean", "Rhythm", "Lead", "Solo", "Ambient" }) {
        // Every name fills a fixed field of 8 bytes padded with zeros, and the copy is limited to
        // 8 so that a longer name could not run over. Five names add 40 bytes to the payload.
        VXByteList field(8, 0);
        std::copy(name, name + std::min<size_t>(8, strlen(name)), field.begin());
        append(payload, field);
    }
    ASSERT_TRUE(p.readSceneData(payload).isEmpty());
    EXPECT_EQ(p.scene.sceneName, (QStringList { "Clean", "Rhythm", "Lead", "Solo", "Ambient" }));
}

TEST(PatchStreamSections, MidiEntriesComeInWholeThrees)
{
    VXModelPreset p;
    p.presetInfo.fsCount = 3;
    p.presetInfo.fsMidiCount = 1;
    // Three entries are announced, but 7 bytes hold two whole ones; the single byte left over is
    // ignored and is not an error.
    ASSERT_TRUE(p.readMidiData({ 0xFF, 0xB0, 7, 1, 0xC0, 2, 9 }).isEmpty());
    ASSERT_EQ(p.fsMidi.size(), 2);
    // The channel byte is read as signed, so FF means -1, while the second byte of an entry stays
    // unsigned and C0 remains 192.
    EXPECT_EQ(p.fsMidi[0].channel, -1);
    EXPECT_EQ(p.fsMidi[1].getData(), (QList<int> { 1, 0xC0, 2 }));

    // A later block replaces what the lists held.
    VXModelPreset q = filledPreset();
    // With the filled patch's 7 footswitches these counts give 7·3 = 21 entries, and 5 more for
    // the patch make the 26 in the payload.
    q.presetInfo.fsMidiCount = 3;
    q.presetInfo.patchMidiCount = 5;
    ASSERT_TRUE(q.readMidiData(VXByteList(3 * 26, 0x11)).isEmpty());
    EXPECT_EQ(q.fsMidi.size(), 21);
    EXPECT_EQ(q.patchMidi.size(), 5);
    EXPECT_EQ(q.patchMidi[4].getData(), (QList<int> { 0x11, 0x11, 0x11 }));
}

TEST(PatchStreamSections, ExpBlockAndSingleRoutingAnswer)
{
    VXModelPreset p = defaultRecord();
    // The full EXP block: 2 + 76·E bytes with categories and model codes skipped.
    VXByteList block(2 + 76 * 3, 0);
    block[0] = 1;
    // The targets start after the two state bytes, four for each pedal, so index 11 is the last of
    // twelve. They are signed, and FE reads as -2.
    block[2 + 11] = 0xFE;                 // last target: -2
    block[2 + 24 * 3 + 11] = 9;           // its parameter number
    // Writes a float as four little-endian bytes at a byte offset, not at an element index; the
    // callers multiply by 4 themselves.
    auto put = [&](size_t at, float f) { auto b = leFloat(f); std::copy(b.begin(), b.end(), block.begin() + at); };
    // The minimum values begin at 2 + 84 = 86, and entry 11 lies 44 bytes further, at 130. 12.5
    // has an exact float form, so it can be compared without a tolerance.
    put(2 + 28 * 3 + 4 * 11, 12.5f);
    put(2 + 60 * 3, -1.0f);
    ASSERT_TRUE(p.readExpAllData(block).isEmpty());
    EXPECT_EQ(p.exp.expState, (QList<int> { 1, 0 }));
    EXPECT_EQ(p.exp.expTargetAlgorObjectList[11], -2);
    EXPECT_EQ(p.exp.expTargetAlgorEffectNum[11], 9);
    EXPECT_EQ(p.exp.expTargetAlgorMin[11], 12.5);
    EXPECT_EQ(p.exp.expTargetAlgorCurve[0], -1.0);

    // The single routing block stores each chain's 4 parameters at its source's entries.
    VXByteList single(156, 0);
    // Sources and outputs take two bytes each, low byte first, so the chains' sources stand at 0
    // and 2 and the outputs at 4 and 6.
    single[0] = 2;          // chain 0 input source 2
    single[2] = 6;          // chain 1 input source 6
    single[4] = 0;          // outputs 0 and 1
    single[6] = 1;
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 4; ++n) {
            // Parameter n of chain c gets the value 10·c + n, so a value that lands in the wrong
            // chain or place can be recognised.
            auto b = leFloat(static_cast<float>(10 * c + n));
            std::copy(b.begin(), b.end(), single.begin() + 8 + 16 * c + 4 * n);
        }
    single[72] = 3;
    // The node fields are single signed bytes, so FF is read as -1.
    single[75] = 0xFF;
    ASSERT_TRUE(p.readTempDataSingle(single).isEmpty());
    EXPECT_EQ(p.temp.inputSource, (QList<int> { 2, 6 }));
    // Each chain owns 28 entries, 4 for each of 7 sources. Chain 0 with source 2 starts at entry
    // 8, so its last parameter is at 11; chain 1 with source 6 ends at 28 + 24 + 3 = 55, the last
    // entry of its share.
    EXPECT_EQ(p.temp.inputSourceParam[0 * 28 + 2 * 4 + 3], 3.0);
    EXPECT_EQ(p.temp.inputSourceParam[1 * 28 + 6 * 4 + 3], 13.0);
    EXPECT_EQ(p.temp.splitNodeAddr, 3);
    EXPECT_EQ(p.temp.mixerNodeMode, -1);
}

// The source number is used to compute a list position, so one outside the range has to be refused
// before anything is stored.
TEST(PatchStreamSections, RoutingAnswerWithAnUnsetSourceChangesNothing)
{
    VXModelPreset p = defaultRecord();
    const VXModelPreset before = p;
    VXByteList single(156, 0);
    single[0] = 0xFF; // chain 0 input source -1: entries -4 to -1
    single[1] = 0xFF;
    // A valid node value that differs from the default: if the reader stored it before refusing
    // the source, the comparison of the whole records would show it.
    single[72] = 5;
    EXPECT_FALSE(p.readTempDataSingle(single).isEmpty());
    EXPECT_EQ(p, before);
    // Low byte first, this is 16. It shows that the upper end of the range is checked as well as
    // the negative side.
    single[0] = 0x10; // source 16: entry 64 and beyond
    single[1] = 0x00;
    EXPECT_FALSE(p.readTempDataSingle(single).isEmpty());
    EXPECT_EQ(p, before);
}

TEST(PatchStreamResult, FirstSectionDecidesTheResult)
{
    const VXByteList info = section(1, VXByteList(101, 0x41));
    // The flags are kept apart because a stream can be turned down without being malformed: the
    // result is then false, and the read is not reported as an error in the data.
    struct Case {
        const char* what;
        VXByteList stream;
        bool result;
        bool nameApplied;
    } cases[] = {
        { "type 10 first", section(10, {}), false, false },
        { "type 10 after a valid Info", [&] { auto s = info; append(s, section(10, {})); return s; }(), true, true },
        { "type -1 first", section(-1, {}), false, false },
        { "size one beyond the bytes", [&] { auto s = info; s[4] = 102; return s; }(), false, false },
        { "negative size first", [&] { auto s = info; s[7] = 0x80; return s; }(), false, false },
        { "empty stream", {}, false, false },
    };
    // Byte 4 is the low byte of the first section's size and byte 7 its top byte, so 102 claims
    // one byte too many and 80 hex makes the size negative.
    for (const Case& c : cases) {
        VXModelPreset p = defaultRecord();
        const VXPresetReadResult r = p.readData(c.stream);
        EXPECT_FALSE(r.malformed()) << c.what;
        EXPECT_EQ(r.result, c.result) << c.what;
        // All bytes of the Info payload are the letter A, with no zero to end the name, so its 17
        // characters come from the width of the field.
        EXPECT_EQ(p.presetInfo.name == QString(17, QLatin1Char('A')), c.nameApplied) << c.what;
    }
}

TEST(PatchStreamResult, MalformedStreamsLeaveTheRecordUnchanged)
{
    const VXByteList good = filledPreset().getStreamBytes();
    // The cut section gets a new header with the reduced size, so header and stream agree and the
    // payload itself is what is too short. Type 1 with 100 bytes gives the 16 bytes of section 0
    // followed by 8 + 100.
    auto withSectionSize = [&](int type, int size) {
        // The stream up to that section, then the section cut to the given payload size.
        VXByteList s;
        for (const auto& sec : sectionsOf(good)) {
            if (sec.type == type) {
                append(s, section(type, VXByteList(good.begin() + sec.offset, good.begin() + sec.offset + size)));
                break;
            }
            // Sections before the chosen one are copied whole; starting 8 bytes ahead of the
            // payload takes the header along.
            s.insert(s.end(), good.begin() + sec.offset - 8, good.begin() + sec.offset + sec.size);
        }
        return s;
    };
    struct Case {
        const char* what;
        VXByteList stream;
    } cases[] = {
        { "Info of 100 bytes", withSectionSize(1, 100) },
        { "Knob of 2 bytes", withSectionSize(2, 2) },
        { "FS of 16 bytes", withSectionSize(3, 16) },
        { "Effect of 71 bytes", withSectionSize(4, 71) },
        { "Scene shorter than its parameters", withSectionSize(5, 5999) },
        { "Temp of 539 bytes", withSectionSize(6, 539) },
        { "Exp of 169 bytes", withSectionSize(7, 169) },
        { "Ctrl of 64 bytes", withSectionSize(8, 64) },
        { "3 bytes after the last section", [&] { auto s = good; append(s, { 1, 0, 0 }); return s; }() },
        { "7 bytes after the last section", [&] { auto s = good; append(s, { 9, 0, 0, 0, 0, 0, 0 }); return s; }() },
        { "a lone partial header", { 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        VXModelPreset p = filledPreset();
        // The name differs from the one in the stream, so an Info section applied before the error
        // was found would show up in the comparison.
        p.presetInfo.name = "Before";
        const VXModelPreset before = p;
        const VXPresetReadResult r = p.readData(c.stream);
        EXPECT_TRUE(r.malformed()) << c.what;
        // Many of these streams have valid sections ahead of the bad one. Equality of the whole
        // record shows that reading is all or nothing when the data is malformed.
        EXPECT_EQ(p, before) << c.what;
    }
}

TEST(PatchStreamResult, AnInvalidLaterSectionEndsTheReadingWithWhatWasRead)
{
    // A newer firmware may append sections this editor does not know, or a later header may be
    // damaged: the sections before it stand and the result is true.
    const VXModelPreset source = filledPreset();
    const VXByteList good = source.getStreamBytes();
    const auto sections = sectionsOf(good);
    ASSERT_EQ(sections.size(), 10u);
    // The Scene header starts here: its type is in bytes 0 to 3 and its size in bytes 4 to 7, with
    // the sign in the top bit of byte 7.
    const size_t sceneHeader = static_cast<size_t>(sections[5].offset) - 8;
    // Works on a copy, so one damaged case does not carry over into the next.
    auto damaged = [&](auto change) {
        VXByteList s = good;
        change(s);
        return s;
    };
    // The appended section is 14 bytes long, so its size field starts 10 bytes before the end of
    // the stream and its top byte is 7 before the end.
    struct Case {
        const char* what;
        VXByteList stream;
        bool sceneRead; // the parameters of section 5
    } cases[] = {
        { "a section 10 after the ten", [&] { auto s = good; append(s, section(10, VXByteList(40, 7))); return s; }(), true },
        { "an 11th section longer than the stream", [&] { auto s = good; append(s, section(2, VXByteList(6, 1))); s[s.size() - 10] = 50; return s; }(), true },
        { "an 11th section with a negative size", [&] { auto s = good; append(s, section(2, VXByteList(6, 1))); s[s.size() - 7] = 0x80; return s; }(), true },
        { "the Scene header claims more than follows", damaged([&](VXByteList& s) { s[sceneHeader + 6] = 0x7F; }), false },
        { "the Scene header has a negative size", damaged([&](VXByteList& s) { s[sceneHeader + 7] = 0x80; }), false },
        { "the Scene header has type 12", damaged([&](VXByteList& s) { s[sceneHeader] = 12; }), false },
    };
    for (const Case& c : cases) {
        VXModelPreset p;
        const VXPresetReadResult r = p.readData(c.stream);
        EXPECT_TRUE(r.ok()) << c.what << ": " << r.error.toStdString();
        EXPECT_EQ(p.presetInfo.name, source.presetInfo.name) << c.what;
        EXPECT_EQ(p.presetInfo.patchAuthorInfo, source.presetInfo.patchAuthorInfo) << c.what;
        // The effect slots are section 4, the last one ahead of the damaged Scene header, so they
        // have to be complete in all cases.
        EXPECT_EQ(p.slot, source.slot) << c.what;
        // Compares two truth values: where the Scene section is not reached, the parameters must
        // differ from the source, so the test also notices a section that was read by mistake.
        EXPECT_EQ(p.scene.effectSlotAlgroParam == source.scene.effectSlotAlgroParam, c.sceneRead) << c.what;
    }
}

TEST(PatchStreamResult, EveryTruncationReadsTheWholeSectionsBeforeTheCutOrIsRefused)
{
    // Cut anywhere, a stream gives the sections that are whole before the cut (the header of the
    // cut one is whole and claims more than follows), or a refusal that leaves the record as it
    // was: a first section that does not fit, or a cut inside a header. Nothing reads outside
    // the bytes.
    const VXModelPreset source = filledPreset();
    const VXByteList good = source.getStreamBytes();
    const auto sections = sectionsOf(good);
    // The full length is left out, so every stream here lacks at least one byte; the empty stream
    // has its own case in another test.
    for (size_t cut = 1; cut < good.size(); ++cut) {
        VXModelPreset p;
        p.presetInfo.name = "Untouched";
        const VXModelPreset before = p;
        const VXPresetReadResult r = p.readData(VXByteList(good.begin(), good.begin() + cut));
        size_t wholeSections = 0;
        bool insideHeader = false;
        // Works out the expected outcome from the section table alone. Info has its header at 16,
        // its payload at 24 and its end at 125: a cut at 20 is inside the header, one from 24 to
        // 124 leaves one whole section, and 125 leaves two.
        for (const auto& sec : sections) {
            const size_t start = static_cast<size_t>(sec.offset) - 8;
            if (cut >= static_cast<size_t>(sec.offset) + static_cast<size_t>(sec.size))
                ++wholeSections;
            else if (cut > start && cut < static_cast<size_t>(sec.offset))
                insideHeader = true;
        }
        // This is tested first because a cut header makes the whole stream malformed, even when
        // complete sections stand before it.
        if (insideHeader) {
            EXPECT_TRUE(r.malformed()) << "cut at " << cut;
            EXPECT_EQ(p, before) << "cut at " << cut;
        } else if (wholeSections == 0) {
            // Here the first header is whole but its payload is not: cuts from 8 to 15 give no
            // usable section, and the record has to stay as it was.
            EXPECT_FALSE(r.result) << "cut at " << cut;
            EXPECT_EQ(p, before) << "cut at " << cut;
        } else {
            EXPECT_TRUE(r.ok()) << "cut at " << cut;
            if (wholeSections >= 2) { // the Info section is the second
                EXPECT_EQ(p.presetInfo.name, source.presetInfo.name) << "cut at " << cut;
            }
        }
    }
}

TEST(PatchQueries, UserIRAndCaptureUse)
{
    PatchLinks links;
    VXModelPreset p = defaultRecord();
    // The codes mark both ends of the accepted range, 0A100000 to 0A100031, and the first one
    // above it. The last case shows that a matching code does not count under another category.
    struct Case {
        int category, code;
        bool userIR;
    } cases[] = { { 7, 0x0A100031, true }, { 7, 0x0A100000, true }, { 7, 0x0A100032, false }, { 6, 0x0A100000, false } };
    for (const Case& c : cases) {
        p.slot.mod[3] = c.category;
        p.slot.alg[3] = c.code;
        EXPECT_EQ(p.isUserIRPreset(), c.userIR) << std::hex << c.code;
    }

    // Starts again from a default record, so the codes set in slot 3 above have no part in the
    // capture checks.
    p = defaultRecord();
    // The low part of the code picks an entry of the capture states, here entry 3. Two slots use
    // the same code, and the index is reported once for each of them.
    p.slot.alg[2] = 0x0F000003;
    p.slot.alg[8] = 0x0F000003;
    p.slot.alg[9] = 0x0F00001E; // beyond the capture codes
    links.captureStates = { 0, 0, 0, 1 };
    EXPECT_EQ(p.getToneIndexListByPreset(links), (QList<int> { 3, 3 }));
    links.captureStates = { 0, 0, 0, 0 };
    EXPECT_TRUE(p.getToneIndexListByPreset(links).isEmpty());
    // With a single state, entry 3 lies beyond the list, and the slots have to be skipped instead
    // of being looked up.
    links.captureStates = { 0 };
    EXPECT_TRUE(p.getToneIndexListByPreset(links).isEmpty());
}

// Empty data is not a failure when a patch is built: a preset comes back with its basic values. No
// section 0 has been read, so the scene list has no size yet.
TEST(PatchConstruction, EmptyDataGivesVersionOneAndTheDefaultName)
{
    const VXPresetBuild build = VXModelPreset::create({}, -1);
    ASSERT_TRUE(build.preset);
    EXPECT_EQ(build.preset->presetInfo.version, 1);
    EXPECT_EQ(build.preset->presetInfo.name, "QX-720");
    EXPECT_TRUE(build.preset->scene.effectSlotAlgroParam.isEmpty());
}

TEST(PatchConstruction, APatchAnswerBecomesTheCurrentPatchAndKeepsTheMarkAndTemplateNames)
{
    VXAppModel app;
    // The list has to have its rows first, because adopting the answer writes the patch's name
    // into row 12.
    app.presetLibrary().setPresetList(QList<VXPresetListModel>(300));
    auto& current = app.currentPatch();
    auto previous = std::make_shared<VXModelPreset>();
    previous->init();
    previous->initSubData();
    previous->star = 1;
    previous->temp.userTemplateNames = { "Wide", "Dual" };
    current.setCurretPreset(previous);
    // Any scene but 0 will do; it makes the return to scene 0 after the new patch visible.
    current.setCurretScene(3);

    const VXModelPreset source = filledPreset();
    const VXByteList stream = source.getStreamBytes();
    // An answer has the same shape as a sent patch, the number in four bytes and then the stream.
    VXByteList answer = le32(12);
    append(answer, stream);
    app.router().analysisData(0x1000000, answer);
    const auto adopted = current.curretPreset();
    ASSERT_TRUE(adopted);
    // The pointers are compared: the answer becomes a new object that takes the place of the old
    // one, and whoever still holds the previous patch keeps it unchanged.
    EXPECT_NE(adopted, previous);
    EXPECT_EQ(adopted->presetInfo.name, "Crunch Lead");
    // The mark and the template names are carried over from the previous patch, since the source
    // record was not given these values here.
    EXPECT_EQ(adopted->star, 1);
    EXPECT_EQ(adopted->temp.userTemplateNames, (QStringList { "Wide", "Dual" }));
    EXPECT_EQ(current.curretIndex(), 12);
    EXPECT_EQ(current.curretScene(), 0);
    EXPECT_EQ(app.presetLibrary().presetList()[12].name, "Crunch Lead");

    // A stream that does not read changes nothing.
    const VXPresetBuild bad = VXModelPreset::create(section(10, {}), 5);
    EXPECT_FALSE(bad.read.result);
    VXByteList badAnswer = le32(5);
    append(badAnswer, section(10, {}));
    app.router().analysisData(0x1000000, badAnswer);
    // Ten bytes are too few for Info, so this one is malformed and yields no preset. It takes
    // another way out than the unknown first section above, and both have to leave the application
    // alone.
    const VXPresetBuild worse = VXModelPreset::create(section(1, VXByteList(10, 0)), 5);
    EXPECT_TRUE(worse.read.malformed());
    EXPECT_FALSE(worse.preset);
    VXByteList worseAnswer = le32(5);
    append(worseAnswer, section(1, VXByteList(10, 0)));
    app.router().analysisData(0x1000000, worseAnswer);
    // Compares the pointer and not the content, so replacing the patch with an equal copy would
    // fail as well. The index stays 12 although both answers named patch 5.
    EXPECT_EQ(current.curretPreset(), adopted);
    EXPECT_EQ(current.curretIndex(), 12);
}

} // namespace

namespace {

// Measures the time for 1500 layout changes. At the largest counts the scene parameters alone
// would be 255·255·25, more than 1.6 million entries, for every change.
TEST(PatchStreamSectionZero, ManyLayoutSectionsReadQuickly)
{
    // A damaged or hostile stream can repeat the layout section with the largest counts between
    // small sections; the lists must not be rebuilt at full size for each one.
    VXByteList stream;
    for (int i = 0; i < 1500; ++i) {
        // The scene count switches between 255 and 254, so two layouts in a row are never equal
        // and a reader cannot pass the test just by skipping repeated ones.
        append(stream, section(0, { 255, 255, 255, 255, 255, static_cast<uint8_t>(255 - i % 2), 1, 1 }));
        // A small section in between keeps the layout sections from following each other directly,
        // and its values must be overwritten by the last one.
        append(stream, section(2, { 1, 2, 3 }));
    }
    // The stream ends with ordinary counts, so the final record can be checked against known
    // sizes.
    append(stream, section(0, { 7, 3, 12, 3, 5, 5, 2, 2 }));
    append(stream, section(2, { 4, 5, 6 }));
    VXModelPreset p;
    // A steady clock does not jump when the system time is set, so the limit measures real elapsed
    // time.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(p.readData(stream).ok());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(p.qKnob.obj, (QList<int> { 4, 5, 6 }));
    // These sizes follow the last layout, 5·12·25 = 1500 parameters and 7 footswitches, which
    // shows that postponed work was still done for the counts that finally apply.
    EXPECT_EQ(p.scene.effectSlotAlgroParam.size(), 5 * 12 * 25);
    EXPECT_EQ(p.fs.click, QList<int>(7, -1));
}

} // namespace
