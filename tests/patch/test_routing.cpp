// Routing of the chains, user templates and the patch's MIDI entries, with the messages they write.
#include "PatchTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace vxtest;

// The sources are set with a null link, so building the patch writes nothing and the first message
// a test records is its own. Chain 0 gets inputA and chain 1 gets inputB.
VXModelPreset routed(int inputA, int inputB)
{
    VXModelPreset p;
    p.initSubData();
    p.temp.setInputSource(0, inputA, nullptr);
    p.temp.setInputSource(1, inputB, nullptr);
    return p;
}

TEST(RoutingParameters, IndexIsChainTimes28PlusSourceTimes4PlusN)
{
    PatchLinks links;
    VXModelPreset p = routed(0, 2);
    // The caller names the chain and n; the source comes from the patch. Chain 1 has source 2
    // here, so the value lands at 1 * 28 + 2 * 4 + 3 = 39, and the getter must work out the same
    // place.
    ASSERT_TRUE(p.setInputSourceParam(1, 3, 0.5, links.out()));
    EXPECT_EQ(p.temp.inputSourceParam[28 + 8 + 3], 0.5);
    EXPECT_EQ(p.getInputSourceParam(1, 3), 0.5);
    ASSERT_EQ(links.sent.size(), 1u);
    EXPECT_EQ(links.sent[0].address, 0x1050003u);
    // "chain" 1 (int16), "paraNum" 3 (int16), "param" 0.5 (float).
    EXPECT_EQ(links.sent[0].bytes, (VXByteList { 1, 0, 3, 0, 0x00, 0x00, 0x00, 0x3F }));

    // Output parameters go through the output source and their own address.
    p.temp.setOutputSource(0, 5, nullptr);
    // Chain 0 has output source 5, so n 1 is stored at 0 * 28 + 5 * 4 + 1 = 21 of the output list.
    ASSERT_TRUE(p.setOutputSourceParam(0, 1, -2.0, links.out()));
    EXPECT_EQ(p.temp.outputSourceParam[5 * 4 + 1], -2.0);
    EXPECT_EQ(links.sent.back().address, 0x1050004u);
}

TEST(RoutingParameters, EachSourceKeepsItsOwnParameters)
{
    VXModelPreset p = routed(1, 0);
    // Source 1 of chain 0 owns indices 4 to 7, which take 10 to 13. Source 3 then writes index 12,
    // so going back to source 1 must show the old four values again.
    for (int n = 0; n < 4; ++n)
        p.setInputSourceParam(0, n, 10 + n, nullptr);
    p.temp.setInputSource(0, 3, nullptr);
    p.setInputSourceParam(0, 0, 99, nullptr);
    EXPECT_EQ(p.getInputSourceParam(0, 0), 99);
    p.temp.setInputSource(0, 1, nullptr);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(p.getInputSourceParam(0, n), 10 + n);
}

TEST(RoutingParameters, IndicesOutsideTheList)
{
    PatchLinks links;
    // The range is checked on the final index, not on n or the source alone. The list ends at 55
    // (two chains of 28), so index 76 is accepted yet dropped, while n 4 with source -1 gives 0 -
    // 4 + 4 = 0 and is stored as source 0's first value.
    struct Case {
        const char* what;
        int chain, source, n;
        bool accepted;   // false: an error (no source for the chain)
        int storedAt;    // -1: nothing stored or sent
    } cases[] = {
        { "chain B, source 6, n 24: index 76", 1, 6, 24, true, -1 },
        { "chain B, source 6, n 3: index 55", 1, 6, 3, true, 55 },
        { "chain A unset, n 0: index -4", 0, -1, 0, false, -1 },
        { "chain A unset, n 4: index 0", 0, -1, 4, true, 0 },
        { "no chain 2", 2, 0, 0, false, -1 },
        { "no chain -1", -1, 0, 0, false, -1 },
    };
    for (const Case& c : cases) {
        VXModelPreset p = routed(0, 0);
        // The source is put straight into the list to set up the case. Chains 2 and -1 have no
        // element there, so indexing with them would itself be out of range.
        if (c.chain == 0 || c.chain == 1)
            p.temp.inputSource[c.chain] = c.source;
        // A copy of the whole list, so a value stored at a wrong index is noticed too.
        const auto before = p.temp.inputSourceParam;
        links.sent.clear();
        EXPECT_EQ(p.setInputSourceParam(c.chain, c.n, 7.0, links.out()), c.accepted) << c.what;
        if (c.storedAt < 0) {
            EXPECT_EQ(p.temp.inputSourceParam, before) << c.what;
            EXPECT_TRUE(links.sent.empty()) << c.what;
        } else {
            EXPECT_EQ(p.temp.inputSourceParam[c.storedAt], 7.0) << c.what;
            EXPECT_EQ(links.sent.size(), 1u) << c.what;
        }
    }
}

TEST(RoutingSources, SettersStoreAndSendAsTheProcessorExpects)
{
    PatchLinks links;
    VXModelPreset p = routed(0, 0);

    // An input chain outside 0 and 1 does nothing at all.
    p.temp.setInputSource(2, 4, links.out());
    EXPECT_TRUE(links.sent.empty());
    p.temp.setInputSource(1, 4, links.out());
    EXPECT_EQ(p.temp.inputSource[1], 4);
    ASSERT_EQ(links.sent.size(), 1u);
    EXPECT_EQ(links.sent[0].address, 0x1050001u);
    // Chain 1 and source 4, both as little-endian int16.
    EXPECT_EQ(links.sent[0].bytes, (VXByteList { 1, 0, 4, 0 }));

    // An output chain of 2 or more is not stored but still written.
    links.sent.clear();
    p.temp.setOutputSource(2, 3, links.out());
    EXPECT_EQ(p.temp.outputSource, (QList<int> { -1, -1 }));
    ASSERT_EQ(links.sent.size(), 1u);
    EXPECT_EQ(links.sent[0].address, 0x1050002u);
    EXPECT_EQ(links.sent[0].bytes, (VXByteList { 2, 0, 3, 0 }));
    // With a null link this call checks storage alone: a negative chain must not reach the list
    // either.
    p.temp.setOutputSource(-1, 3, nullptr);
    EXPECT_EQ(p.temp.outputSource, (QList<int> { -1, -1 }));

    // Node parameters beyond the ten are not stored, and are written all the same.
    links.sent.clear();
    // Index 10 is one past the last of the ten values, which all still hold their initial -1. The
    // message carries the index in four bytes and then 1.0 as a little-endian float.
    p.temp.setMixNodeParam(10, 1.0, links.out());
    EXPECT_EQ(p.temp.mixerNodeModeParam, QList<double>(10, -1.0));
    ASSERT_EQ(links.sent.size(), 1u);
    EXPECT_EQ(links.sent[0].address, 0x105000Au);
    EXPECT_EQ(links.sent[0].bytes, (VXByteList { 10, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F }));
    p.temp.setSplitNodeParam(2, 46, links.out());
    EXPECT_EQ(p.temp.getSplitNodeParam(2), 46);
    EXPECT_EQ(links.sent.back().address, 0x1050009u);

    // Node positions and the split mode.
    links.sent.clear();
    p.temp.setSplitNodeAddr(3, links.out());
    p.temp.setMixNodeAddr(8, links.out());
    // Stored without a link, so four calls leave three messages, and the mixer position ends at 9
    // although the message written before it says 8.
    p.temp.setMixNodeAddr(9, nullptr);
    p.temp.setSplitMode(1, links.out());
    EXPECT_EQ(p.temp.splitNodeAddr, 3);
    EXPECT_EQ(p.temp.mixerNodeAddr, 9);
    EXPECT_EQ(p.temp.splitNodeMode, 1);
    ASSERT_EQ(links.sent.size(), 3u);
    EXPECT_EQ(links.sent[0].address, 0x1050005u);
    EXPECT_EQ(links.sent[1].address, 0x1050006u);
    EXPECT_EQ(links.sent[1].bytes, (VXByteList { 8, 0, 0, 0 }));
    EXPECT_EQ(links.sent[2].address, 0x1050007u);
}

TEST(RoutingSources, NothingIsWrittenWithoutAProcessor)
{
    PatchLinks links;
    links.connected = false;
    VXModelPreset p = routed(0, 0);
    p.temp.setInputSource(0, 2, links.out());
    // The patch keeps the new source even though the message could not leave.
    EXPECT_EQ(p.temp.inputSource[0], 2);
    EXPECT_TRUE(links.sent.empty());
}

TEST(RoutingSources, ChainBHasAnInputUnlessItsSourceIs5Or6)
{
    // An unset source (-1) still counts as an input; 5 and 6 are the two values that take it away
    // from chain B.
    const int sources[] = { -1, 0, 1, 2, 3, 4, 5, 6 };
    for (int s : sources) {
        VXModelPreset p = routed(0, s);
        EXPECT_EQ(p.temp.hasInputB(), s != 5 && s != 6) << s;
    }
}

TEST(RoutingSources, SplitDefaultsPerMode)
{
    // Both lists have ten values, as many as the patch's node parameters.
    EXPECT_EQ(VXModelPreset::splitDefaultMode1Param, (QList<double> { 100, 100, 46, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(VXModelPreset::splitDefaultMode2Param, (QList<double> { 100, 0, 100, 0, 0, 0, 0, 0, 0, 0 }));
}

TEST(RoutingTemplates, UserTemplatesAreMessagesOnly)
{
    PatchLinks links;
    // User template 0 goes out as number 5, followed by its name in a 12-byte field; "Lead" leaves
    // eight zero bytes.
    VXModelPresetTemplate::setUserTmplate(0, "Lead", links);
    ASSERT_EQ(links.sent.size(), 1u);
    EXPECT_EQ(links.sent[0].address, 0x2000002u);
    VXByteList expected { 5, 0, 0, 0, 'L', 'e', 'a', 'd' };
    expected.resize(4 + 12, 0);
    EXPECT_EQ(links.sent[0].bytes, expected);

    // Unlike the template number above, this 7 is written unchanged.
    VXModelPresetTemplate::setEffectData(7, links);
    EXPECT_EQ(links.sent.back().address, 0x2000003u);
    EXPECT_EQ(links.sent.back().bytes, (VXByteList { 7, 0, 0, 0 }));

    // This asks for data, so it is recorded among the requests and not among the sent messages.
    VXModelPresetTemplate::getUserTemplateList(links);
    EXPECT_EQ(links.requests, (std::vector<uint32_t> { 0x2000004u }));
}

TEST(PatchMidi, FootswitchEntriesAreAddressedPerFootswitch)
{
    PatchLinks links;
    VXModelPreset p;
    // The list is flat, with three entries per footswitch. Entry 7 therefore belongs to footswitch
    // 7 / 3 = 2 and is its entry 7 % 3 = 1, the pair expected in the message below.
    p.presetInfo.fsMidiCount = 3;
    p.fsMidi = QList<VXModelPresetMidi>(7 * 3);

    p.setFSMidiParam(7, 1, 0xB0, links.out());
    p.setFSMidiParam(7, 1, 0xB0, links.out()); // the same value again writes nothing
    ASSERT_EQ(links.sent.size(), 1u);
    EXPECT_EQ(links.sent[0].address, 0x10B0001u);
    // "fs" 2, "id" 1, then channel -1 (FF), command B0, data 0.
    EXPECT_EQ(links.sent[0].bytes, (VXByteList { 2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xB0, 0x00 }));
    EXPECT_EQ(p.fsMidi[7].command, 0xB0);

    // An unknown field changes nothing but writes the entry as it is; an entry beyond the list
    // writes nothing.
    p.setFSMidiParam(7, 5, 1, links.out());
    EXPECT_EQ(links.sent.size(), 2u);
    EXPECT_EQ(links.sent[1].bytes, links.sent[0].bytes);
    // The list has 21 entries, so 21 is the first index past its end.
    p.setFSMidiParam(21, 0, 1, links.out());
    p.setFSMidiParam(-1, 0, 1, links.out());
    EXPECT_EQ(links.sent.size(), 2u);
}

TEST(PatchMidi, EntriesWithoutAPerFootswitchCountAreNotAddressed)
{
    // A stream can leave entries in the list while a later layout section sets the count to 0.
    PatchLinks links;
    VXModelPreset p;
    p.presetInfo.fsMidiCount = 0;
    p.fsMidi = QList<VXModelPresetMidi>(3);
    // With a count of 0 no footswitch number can be derived from the entry's index. The call must
    // leave before storing, so the channel keeps its initial -1 even though entry 1 exists.
    p.setFSMidiParam(1, 0, 4, links.out());
    EXPECT_TRUE(links.sent.empty());
    EXPECT_EQ(p.fsMidi[1].channel, -1);
}

TEST(PatchMidi, PatchEntries)
{
    PatchLinks links;
    VXModelPreset p;
    p.patchMidi = QList<VXModelPresetMidi>(5);
    // Patch entries are addressed by their plain index, with no footswitch in front. Field 2 is
    // the data byte (7F); channel and command go out with their initial FF and 00. The repeated
    // call is dropped because the value is unchanged.
    p.setPatchMidiParam(4, 2, 127, links.out());
    p.setPatchMidiParam(4, 2, 127, links.out());
    ASSERT_EQ(links.sent.size(), 1u);
    EXPECT_EQ(links.sent[0].address, 0x10B0002u);
    EXPECT_EQ(links.sent[0].bytes, (VXByteList { 4, 0, 0, 0, 0xFF, 0x00, 0x7F }));
    p.setPatchMidiParam(5, 2, 1, links.out());
    EXPECT_EQ(links.sent.size(), 1u);
}

} // namespace
