// Every edit stores first and then sends exactly one message (a slot delete two, 30 ms apart).
// One table of edits and the exact bytes they put on the wire.
#include "ControlFixture.h"

#include "model/VXCmdCodeAddr.h"
#include "utils/crc_calculator.h"

#include "support/QtTestHelpers.h"

#include <QElapsedTimer>

#include <cstring>
#include <functional>

namespace {

// Runs edits against a fresh patch and compares every recorded message, in order, with the
// address, kind and bytes written out by hand. A table covers the single edits, each row pairing a
// callable with its expected messages, and an empty list means that nothing may leave. Separate
// tests cover what a table cannot show: the timed gap inside a slot delete, the order of edits
// made during it, the capture record, muted sending and a missing patch. Later writes come from
// timers, so a test must let the event loop run before it judges the complete list.
struct Row {
    const char* name;
    std::function<void(VXModelPresetControl&, VXModelPreset&)> edit;
    std::vector<SentMessage> expected;
};

SentMessage W(uint32_t address, VXByteList bytes) { return {address, 18, std::move(bytes)}; }
SentMessage W(uint32_t address, const char* hex) { return {address, 18, hexBytes(hex)}; }
SentMessage R(uint32_t address, const char* hex) { return {address, 17, hexBytes(hex)}; }

// Builds a fixed-width name field: the characters, then zeros up to the width, so "Lead" at width
// 20 is 4 letters and 16 zeros. A text longer than the width is cut and then has no closing zero.
VXByteList text(const char* s, int width)
{
    VXByteList out(s, s + strlen(s));
    out.resize(width, 0);
    return out;
}

} // namespace

// An intact 8840-byte capture file and the 8872-byte record its import to slot 4 as "Lead" sends.
VXByteList intactCapture()
{
    VXByteList file(8840, 0);
    // The first 24 bytes stay zero for the header fields set below. The rest gets a repeating
    // pattern, the low byte of index times 7, so a shifted or lost byte shows up in a comparison;
    // byte 24, for example, is 168.
    for (size_t i = 24; i < file.size(); ++i)
        file[i] = uint8_t(i * 7);
    file[4] = 0x88;
    file[5] = 0x22; // size 8840
    // The checksum is taken once the size and content are in place and while bytes 8 and 9 are
    // still zero. Changing the file afterwards makes it fail the intact check, which the import
    // test relies on.
    const int crc = CRCCalculator::tcCrc(file);
    file[8] = uint8_t(crc);
    file[9] = uint8_t(crc >> 8);
    return file;
}

VXByteList importRecordSlot4Lead(const VXByteList& file)
{
    // Slot number, 20-byte name, a four-byte field holding 1, then the file: 4 + 20 + 4 + 8840 =
    // 8868 bytes. The sum field in front brings the record to 8872.
    const VXByteList body = concat({hexBytes("04 00 00 00"), text("Lead", 20), hexBytes("01 00 00 00"), file});
    int sum = 0;
    for (uint8_t b : body)
        sum += b;
    // Only the low 16 bits of the byte sum are kept, low byte first, and the other two bytes of
    // the field stay zero. The sum covers the body and not its own field.
    return concat({VXByteList {uint8_t(sum), uint8_t(sum >> 8), 0, 0}, body});
}

TEST_F(ControlTest, EditsSendExactBytes)
{
    // The import row holds this by reference, so it must outlive the table.
    const VXByteList capture = intactCapture();
    // Multi-byte numbers go low byte first: patch 299 is 2B 01, tempo 300 is 2C 01 and the float
    // 0.5 is 00 00 00 3F. Volume is sent as whole hundredths with the rest cut off, so 0.505 gives
    // 50, or 32 in hexadecimal. A chain move puts the item right behind the second position: (3,
    // 1) gives 0 1 3 2, and (1, 3) gives 0 2 3 1. Slot writes name the slot found through the
    // chain order, not the position that was edited.
    const std::vector<Row> rows = {
        // Slot and parameter edits.
        {"knob: slot 3, parameter 7, 0.5",
         [](auto& c, auto&) { c.setSelectModelIndex(3); c.algKnobChangeValue(7, 0.5); },
         {W(0x1040003, "03 00 07 00 00 00 00 3F")}},
        {"knob in scene 2 that had no data of its own",
         [](auto& c, auto&) { c.setCurretScene(2); c.setSelectModelIndex(3); c.algKnobChangeValue(7, 0.5); },
         {W(0x1040003, "03 00 07 00 00 00 00 3F")}},
        {"knob at a reordered position writes the slot, not the position",
         [](auto& c, auto& p) { p.slot.seq[1] = 9; c.setSelectModelIndex(1); c.algKnobChangeValue(0, -1.0); },
         {W(0x1040003, "09 00 00 00 00 00 80 BF")}},
        {"model put into the selected slot",
         [](auto& c, auto&) { c.setSelectModelIndex(2); c.setSelectModel(2, 3, 0x2000010); },
         {W(0x1040002, "02 03 10 00 00 02 01")}},
        {"chain reorder (3, 1)",
         [](auto& c, auto&) { c.effectChainReorder(3, 1, false); },
         {W(0x1040001, "00 01 03 02 04 05 06 07 08 09 0A 0B")}},
        {"chain reorder (1, 3)",
         [](auto& c, auto&) { c.effectChainReorder(1, 3, false); },
         {W(0x1040001, "00 02 03 01 04 05 06 07 08 09 0A 0B")}},
        {"chain move (5, -1): a drop before the first position puts it at the front",
         [](auto& c, auto&) { c.effectChainReorder(5, -1, false); },
         {W(0x1040001, "05 00 01 02 03 04 06 07 08 09 0A 0B")}},
        {"chain swap (0, 11)",
         [](auto& c, auto&) { c.effectChainReorder(0, 11, true); },
         {W(0x1040001, "0B 01 02 03 04 05 06 07 08 09 0A 00")}},
        {"slot switch of scene 1",
         [](auto& c, auto&) { c.setModelSwitch(1, 2, 0, true); },
         {W(0x1090004, "01 01 01 00 01 01 01 01 01 01 01 01 01")}},
        {"slot paste",
         [](auto& c, auto&) { c.parseSlotData(4, 2, 5, 0x4000001, QList<double>(25, 1.0)); },
         {W(0x10A0002, concat({hexBytes("04 00 02 01 01 00 00 04"), repeated("00 00 80 3F", 25)}))}},
        {"delete of position 4 holding slot 7: empty the slot, then its parameters",
         [](auto& c, auto& p) { p.slot.seq[4] = 7; p.slot.seq[7] = 4; c.deleteSlotData(0, 4); },
         {W(0x1040002, "07 FF FF FF FF FF 00"), W(0x1090005, concat({hexBytes("00 00 07 00"), repeated("00 00 80 BF", 25)}))}},
        {"emptying slot 2 in scene 1",
         [](auto& c, auto&) { c.deleteSlotData(1, 2); },
         {W(0x1040002, "02 FF FF FF FF FF 00"), W(0x1090005, concat({hexBytes("01 00 02 00"), repeated("00 00 80 BF", 25)}))}},
        {"processor's own slot delete sends nothing", [](auto& c, auto&) { c.deleteSlotDataWithOutSenc(0, 4); }, {}},
        // Scenes.
        {"volume 0.505 in scene 0", [](auto& c, auto&) { c.setVol(0.505); }, {W(0x1090001, "00 00 32 00")}},
        {"volume 0.999 in scene 2 truncates",
         [](auto& c, auto&) { c.setCurretScene(2); c.setVol(0.999); },
         {W(0x1090001, "02 00 63 00")}},
        {"tempo 120 in scene 0", [](auto& c, auto&) { c.setBpmWithInt(120); }, {W(0x1090002, "00 00 78 00")}},
        {"tempo 300 in scene 3",
         [](auto& c, auto&) { c.setCurretScene(3); c.setBpmWithInt(300); },
         {W(0x1090002, "03 00 2C 01")}},
        {"tempo 39 ignored", [](auto& c, auto&) { c.setBpmWithInt(39); }, {}},
        {"tempo 301 ignored", [](auto& c, auto&) { c.setBpmWithInt(301); }, {}},
        {"scene name stored without sending", [](auto& c, auto&) { c.setSceneName(1, QStringLiteral("Verse")); }, {}},
        {"scene change", [](auto& c, auto&) { c.changeScene(2); }, {W(0x3000001, "02")}},
        {"scene name", [](auto& c, auto&) { c.setSceneName(1, QStringLiteral("Verse"), true); },
         {W(0x1090007, concat({hexBytes("01 00 00 00"), text("Verse", 8)}))}},
        // Requests.
        {"patch request", [](auto& c, auto&) { c.requestPresetWithIndex(5); }, {R(0x1000000, "05 00 00 00")}},
        {"current patch selected for a request",
         [](auto& c, auto&) { c.requestCurretPreset(299); }, {R(0x1000000, "2B 01 00 00")}},
        {"scene request", [](auto& c, auto&) { c.requesetCurretScene(); }, {R(0x3000001, "")}},
        {"patch index request", [](auto& c, auto&) { c.requestCurretIndex(); }, {R(0x90000, "")}},
        {"slot cost request", [](auto& c, auto&) { c.getSlotTimeData(3); }, {R(0x10A0003, "03 00 00 00")}},
        {"patch list request", [this](auto&, auto&) { lib().startLoadPresetList(); }, {R(0x1080000, "")}},
        {"patch export request",
         [this](auto&, auto&) { lib().requestPresetExportWithIndex(7); }, {R(0x1000001, "07 00 00 00")}},
        {"footswitch block request", [](auto& c, auto&) { c.requestFSSettings(); }, {R(0x1030000, "")}},
        // Patch list operations.
        {"rename the current patch",
         [this](auto& c, auto&) { c.setCurretIndex(3); lib().presetRename(3, QStringLiteral("Lead")); },
         {W(0x1010001, concat({hexBytes("03 00 00 00"), text("Lead", 17)}))}},
        {"step before patch 0 wraps to 299, then asks for it",
         [](auto& c, auto&) { c.changeCurretIndex(-1); },
         {W(0x90000, "2B 01 00 00"), R(0x1000000, "2B 01 00 00")}},
        {"step after patch 299 wraps to 0",
         [](auto& c, auto&) { c.changeCurretIndex(300); },
         {W(0x90000, "00 00 00 00"), R(0x1000000, "00 00 00 00")}},
        {"save", [this](auto&, auto&) { lib().savePreset(8, QStringLiteral("Clean")); },
         {W(0x5000000, concat({hexBytes("08 00 00 00"), text("Clean", 17)}))}},
        {"copy", [this](auto&, auto&) { lib().copyPreset(4, 9); }, {W(0x5000003, "04 00 00 00 09 00 00 00")}},
        {"move", [this](auto&, auto&) { lib().movePreset(0, 5); }, {W(0x5000004, "00 00 00 00 05 00 00 00")}},
        {"delete", [this](auto&, auto&) { lib().deletePreset(7); }, {W(0x5000001, "07 00 00 00")}},
        {"style", [this](auto&, auto&) { lib().patchBindStyle(QStringLiteral("Rock"), 5); },
         {W(0x1010003, concat({hexBytes("05 00 00 00"), text("Rock", 10)}))}},
        // User IRs and captures.
        {"user IR rename", [this](auto&, auto&) { root->userIRs().rename(2, QStringLiteral("Cab")); },
         {W(0x4000002, concat({hexBytes("20 00 00 00"), text("Cab", 32)}))}},
        {"user IR delete", [this](auto&, auto&) { root->userIRs().remove(2); }, {W(0x4000001, "20 00 00 00")}},
        {"capture list request", [this](auto&, auto&) { root->captures().getToneCatchList(); }, {R(0x7000003, "")}},
        {"capture delete", [this](auto&, auto&) { root->captures().deleteToneCatch(3); }, {W(0x7000001, "03 00 00 00")}},
        {"capture rename", [this](auto&, auto&) { root->captures().renameToneCatch(3, QStringLiteral("Lead")); },
         {W(0x7000002, concat({hexBytes("03 00 00 00"), text("Lead", 16)}))}},
        {"capture import to slot 4",
         [this, &capture](auto&, auto&) { root->captures().importToneCatch(4, capture, QStringLiteral("Lead")); },
         {W(0x7000000, importRecordSlot4Lead(capture))}},
        {"capture export request", [this](auto&, auto&) { root->captures().exportToneCatch(4); }, {R(0x7000000, "04 00 00 00")}},
        // Pedals, switches, quick knobs, footswitches.
        {"EXP 0 control 1 to Tap Tempo", [](auto& c, auto&) { c.setExpTarget(0, 1, 13); },
         {W(0x1060002, "00 01 0D FF FF FF FF FF FF")}},
        {"EXP 0 control 0 to none", [](auto& c, auto&) { c.setExpTarget(0, 0, -1); },
         {W(0x1060002, "00 00 FF FF FF FF FF FF FF")}},
        {"EXP 1 control 0 to the slot at position 3",
         [](auto& c, auto& p) { p.slot.mod[3] = 2; p.slot.alg[3] = 0x4000007; c.setExpTarget(1, 0, 3); },
         {W(0x1060002, "01 00 03 02 07 00 00 04 00")}},
        {"EXP parameter of position 3",
         [](auto& c, auto&) { c.setExpCtrlParam(1, 2, 3, 4); },
         {W(0x1060002, "01 02 03 03 03 01 00 00 04")}},
        {"EXP range", [](auto& c, auto&) { c.setExpRange(1, 2, 0.0, 10.0, 1.0, true); },
         {W(0x1060003, "01 00 02 00 00 00 00 00 00 00 20 41 00 00 80 3F")}},
        {"ctrl switch 1 toggles slot 3", [](auto& c, auto&) { c.setCtrlSetting(1, 3, 1); },
         {W(0x1070001, "01 00 00 00 01 00 00 00 00 00 00 00 00")}},
        {"quick knob 2 to position 20 (no slot)", [](auto& c, auto&) { c.setQKnobTarget(2, 20); },
         {W(0x1020001, "02 14 FF FF FF FF FF FF")}},
        {"quick knob 1 to position 5", [](auto& c, auto&) { c.setQKnobTarget(1, 5); },
         {W(0x1020001, "01 05 05 05 01 00 00 00")}},
        {"quick knob 0 parameter 7 while it targets position 1",
         [](auto& c, auto& p) { p.qKnob.obj[0] = 1; c.setQKnobParam(0, 7); },
         {W(0x1020001, "00 01 01 01 01 00 00 07 00")}},
        {"footswitch 2 to B6 On/Off",
         [](auto& c, auto& p) { p.fs.click = {0, 1, 2, 3, 4, 5, 6}; c.setFSSettings(2, QStringLiteral("B6 On/Off")); },
         {W(0x1030001, "00 01 0B 03 04 05 06")}},
        {"footswitch function that is not in the table is refused",
         [](auto& c, auto& p) { p.fs.click = {0, 1, 2, 3, 4, 5, 6}; c.setFSSettings(2, QStringLiteral("Nothing")); },
         {}},
        // Global tempo.
        {"tempo 120 with the global tempo on",
         [this](auto& c, auto&) {
             // Switched on inside the row because the loop turns the global tempo off before each
             // edit. With it on, the tempo goes to the global address as four bytes, not to the
             // scene's tempo.
             setGlobalTempo(true, 100);
             c.setBpmWithInt(120);
         },
         {W(0x70007, "78 00 00 00")}},
    };

    // Zero delays still go through timers, so follow-up messages are not sent inside the edit call
    // itself.
    outbox().setFollowUpGapMs(0);
    c().setPatchRequestDelayMs(0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one controller, so whatever an earlier row may have changed is put back:
        // global tempo, scene, patch list and patch. Without this a row that selects scene 3 would
        // alter the scene byte of the rows after it.
        setGlobalTempo(false);
        c().setCurretScene(0);
        // 300 entries match the patch numbers 0 to 299 that the stepping rows wrap around.
        lib().setPresetList(QList<VXPresetListModel>(300));
        auto patch = loadPatch();
        // Cleared after the preparation, so only messages caused by the edit are compared.
        sent.clear();
        // The row gets the very patch the controller holds, so changes it makes to the chain or
        // footswitches are seen by the edit that follows.
        row.edit(c(), *patch);
        // Second writes and delayed requests come from timers, here of no delay: one turn of the
        // event loop gives them theirs.
        vxtest::drainPosted();
        // Compares whole lists, so an extra message, a missing one or a swapped pair fails as
        // surely as a wrong byte.
        EXPECT_EQ(sent, row.expected);
    }
}

TEST_F(ControlTest, SlotDeleteWritesEmptySlotThenEmptiedParametersAfterTheGap)
{
    auto p = loadPatch();
    // Positions 4 and 7 trade slots, so the order still names each slot once. Position and slot
    // now differ, and a mix-up of the two shows in the checks below.
    p->slot.seq[4] = 7;
    p->slot.seq[7] = 4;
    // Quick knobs target positions, so the two on position 4 must be cleared although the slot
    // being emptied is 7.
    p->qKnob.obj = {4, 2, 4};
    outbox().setFollowUpGapMs(30);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(c().deleteSlotData(0, 4));
    // The UI thread was not held for the gap: the call returns with only the first write out.
    ASSERT_EQ(sent.size(), 1u);
    // Slot 7, then -1 as category and as four-byte model code, then a switch state of 0. A filled
    // slot ends in 01 instead, as in the table's row that puts in a model.
    EXPECT_EQ(sent[0], write(0x1040002, "07 FF FF FF FF FF 00"));
    EXPECT_EQ(p->slot.mod[7], -1);
    EXPECT_EQ(p->slot.alg[7], -1);
    EXPECT_EQ(p->scene.effectSlotState[7], 0);
    EXPECT_EQ(p->qKnob.obj, (QList<int> {-1, 2, -1}));
    // Slot 7 owns entries 175 to 199. They are already -1 here, before the second write that tells
    // the processor the same has gone out.
    for (int j = 0; j < P; ++j)
        EXPECT_EQ(p->scene.effectSlotAlgroParam[7 * P + j], -1.0);

    ASSERT_TRUE(vxtest::spinUntil([&] { return sent.size() == 2; }, 1000));
    // The clock started before the call, so it spans the whole gap; one millisecond of tolerance
    // is left for rounding.
    EXPECT_GE(clock.elapsed(), 29);
    EXPECT_EQ(sent[1], write(0x1090005, concat({hexBytes("00 00 07 00"), repeated("00 00 80 BF", 25)})));
}

TEST_F(ControlTest, EditsMadeWhileASlotDeleteWaitsGoOutAfterItsSecondWriteInOrder)
{
    // Pasted values written before the delete's second write would be wiped by it on the
    // processor while the app shows them.
    loadPatch();
    // Even with a gap of 0 the second write waits for the event loop, so the edits below all fall
    // inside the gap.
    outbox().setFollowUpGapMs(0);
    ASSERT_TRUE(c().deleteSlotData(0, 4));
    c().setSelectModelIndex(1);
    c().algKnobChangeValue(7, 0.5);                                        // a knob edit
    ASSERT_TRUE(c().parseSlotData(4, 2, 1, 0x200, QList<double>(25, 0.5))); // a paste into the emptied slot
    c().setInputSource(1, 2);                                              // a routing write of the record
    // This delete waits in line too. When its turn comes its first write opens a new gap, and the
    // scene change queued behind it must wait for that one as well.
    ASSERT_TRUE(c().deleteSlotData(0, 6));                                 // a second delete: its own gap
    c().changeScene(1);
    // The calls have all returned, yet only the first delete's first write is out.
    EXPECT_EQ(sent.size(), 1u);
    // Two deletes with two writes each, plus the knob, paste, routing and scene messages, make
    // eight.
    ASSERT_TRUE(vxtest::spinUntil([&] { return sent.size() == 8; }, 1000));
    // One more turn of the loop lets a surplus message arrive, which would then break the
    // comparison of the order.
    vxtest::drainPosted();
    std::vector<uint32_t> order;
    for (const auto& m : sent)
        order.push_back(m.address);
    EXPECT_EQ(order, (std::vector<uint32_t> {0x1040002, 0x1090005, 0x1040003, 0x10A0002, 0x1050001, 0x1040002, 0x1090005,
                                             0x3000001}));
    // The second writes name their own slots, 4 and 6, which shows that the two deletes did not
    // mix their data.
    EXPECT_EQ(sent[1], write(0x1090005, concat({hexBytes("00 00 04 00"), repeated("00 00 80 BF", 25)})));
    EXPECT_EQ(sent[6], write(0x1090005, concat({hexBytes("00 00 06 00"), repeated("00 00 80 BF", 25)})));

    // Unplugged during a gap: what waits is dropped with it.
    sent.clear();
    // A fresh patch is needed because the deletes above emptied slots of the last one.
    loadPatch();
    ASSERT_TRUE(c().deleteSlotData(0, 2));
    c().algKnobChangeValue(7, 0.25);
    // The reset has to discard both the delete's second write and the knob edit queued behind it.
    router().resetCurrentPatch(); // the processor went away
    // Gives the zero-delay timer its chance to fire; without this turn the count of one would
    // prove nothing.
    vxtest::drainPosted();
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ControlTest, SlotDeleteOfSlotTwoEmptiesItWithMinusOnes)
{
    loadPatch();
    outbox().setFollowUpGapMs(1);
    ASSERT_TRUE(c().deleteSlotData(2, 2));
    ASSERT_TRUE(vxtest::spinUntil([&] { return sent.size() == 2; }, 1000));
    // The first write carries no scene, so it looks the same for each scene. Only the second
    // starts with the scene number, here 2, ahead of the slot.
    EXPECT_EQ(sent[0], write(0x1040002, "02 FF FF FF FF FF 00"));
    EXPECT_EQ(sent[1], write(0x1090005, concat({hexBytes("02 00 02 00"), repeated("00 00 80 BF", 25)})));
}

TEST_F(ControlTest, CaptureImportRecordAroundAnIntactFile)
{
    setDevice(VXDeviceModel::qx720, QStringLiteral("1.0.0"));
    loadPatch();
    VXByteList file = intactCapture();
    // Checks the helper's file on its own first, so a wrongly built file is not mistaken for a
    // failing import.
    ASSERT_TRUE(VXCaptureList::toneCatchFileIntact(file));

    ASSERT_TRUE(root->captures().importToneCatch(4, file, QStringLiteral("Lead")));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 0x7000000u);
    const VXByteList& r = sent[0].bytes;
    ASSERT_EQ(r.size(), 8872u);
    // Bytes 2 to 31 are the unused upper half of the sum field, slot 4, the padded name and the
    // field holding 1. The two sum bytes in front are checked separately below.
    EXPECT_EQ(VXByteList(r.begin() + 2, r.begin() + 32),
              concat({hexBytes("00 00 04 00 00 00"), text("Lead", 20), hexBytes("01 00 00 00")}));
    EXPECT_EQ(VXByteList(r.begin() + 32, r.end()), file);
    // Adds up the sent bytes themselves and does not use the record helper, so an error in that
    // helper cannot hide here. It starts at byte 4 because the first four hold the sum.
    int sum = 0;
    for (size_t i = 4; i < r.size(); ++i)
        sum += r[i];
    EXPECT_EQ(r[0] | r[1] << 8, sum & 0xFFFF);

    // A damaged file is refused and nothing leaves.
    sent.clear();
    // Flips one bit well past the header, turning byte 100 from 188 into 189 while the stored
    // checksum stays as it was.
    file[100] ^= 1;
    EXPECT_FALSE(root->captures().importToneCatch(4, file, QStringLiteral("Lead")));
    // Nine bytes end in the middle of the checksum field at bytes 8 and 9, so the file is too
    // short to be checked.
    EXPECT_FALSE(root->captures().importToneCatch(4, VXByteList(9, 0), QStringLiteral("Short")));
    EXPECT_TRUE(sent.empty());
}

TEST_F(ControlTest, SendingOffStoresButSendsNothing)
{
    auto p = loadPatch();
    {
        // Sending is off for as long as this object lives, and the braces end its life before the
        // checks.
        VXModelPresetControl::SendingOff off(c());
        c().setSelectModelIndex(3);
        c().algKnobChangeValue(7, 0.5);
        c().setExpTarget(0, 1, 13);
        c().setQKnobTarget(2, 20);
        c().setModelSwitch(0, 1, 0, true);
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(p->scene.effectSlotAlgroParam[3 * P + 7], 0.5);
    EXPECT_EQ(p->exp.expTargetAlgorObjectList[1], 13);
    EXPECT_EQ(p->qKnob.obj[2], 20);
    // The fixture starts each slot switched on, so 0 proves that the switch edit was stored.
    EXPECT_EQ(p->scene.effectSlotState[1], 0);
    // Sending works again once the guard is gone. Exactly one message shows that the edits made
    // under it were dropped, not saved up and sent later.
    c().algKnobChangeValue(7, 0.25);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ControlTest, WithoutCurrentPatchEditsDoNothing)
{
    // No patch is loaded in this test, so each call must notice that itself and return without
    // storing or sending.
    c().algKnobChangeValue(0, 1.0);
    c().setVol(0.5);
    c().setBpmWithInt(120);
    c().setExpTarget(0, 0, 3);
    c().setQKnobTarget(0, 1);
    c().changeCurretIndex(3);
    lib().presetRename(0, QStringLiteral("x"));
    // The table above accepts this function name, so the refusal comes from the missing patch
    // alone.
    EXPECT_FALSE(c().setFSSettings(0, QStringLiteral("B6 On/Off")));
    EXPECT_TRUE(sent.empty());
    // Without a patch the getters return fixed fallbacks: the lowest accepted tempo, 40, then -1
    // for a slot and zero or false for the others.
    EXPECT_EQ(c().getBpm(), 40);
    EXPECT_EQ(c().getVol(), 0);
    EXPECT_EQ(c().getSlotID(0), -1);
    EXPECT_EQ(c().getCurretAlgID(), 0);
    EXPECT_EQ(c().getExpRangeValue(0, 0, 0), 0.0);
    EXPECT_FALSE(c().getCtrlSwitch(0, 0));
}
