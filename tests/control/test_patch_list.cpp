// The patch list answer by its length, rows tracked by their processor number through moves,
// swaps and copies, stepping with wrap-around, and the capture list.
#include "ControlFixture.h"

#include "model/VXCompatible.h"

#include "support/QtTestHelpers.h"

namespace {

// Builds patch list and capture list answers byte by byte, feeds them to the readers and checks
// the rows that come out, then moves, swaps, copies and renames rows and checks that the current
// index goes with its patch. Later tests step through the patches and count the messages, some of
// which leave only after a delay. The library holds the rows and the controller the current index,
// so many tests look at both. Here the text is cut to the field's width, so a long one cannot run
// into the next field, and a short one leaves the field's remaining bytes as they were.
void putText(VXByteList& bytes, size_t at, const QString& s, size_t width)
{
    const QByteArray b = s.toLatin1().left(int(width));
    std::copy(b.begin(), b.end(), bytes.begin() + at);
}

// A list answer of `length` bytes whose parts hold recognisable texts: row i's name "N<i>" at 600,
// author "A<i>" at 5700 and description "D<i>" at 11700 where they fit, and styles "S<i>" at
// `stylesAt` (0 = none).
VXByteList listAnswer(size_t length, size_t stylesAt)
{
    // The zero fill ends each short text and leaves a column that is not written reading as empty.
    VXByteList b(length, 0);
    for (int i = 0; i < 300; ++i) {
        // Low byte first: row 0's 1000 is 0x03E8 and is stored as E8 03. Starting at 1000 keeps a
        // patch's number apart from its row, so a reader that mixes up the two fails.
        b[2 * i] = uint8_t(1000 + i);
        b[2 * i + 1] = uint8_t((1000 + i) >> 8);
        putText(b, 600 + 17 * i, QStringLiteral("N%1").arg(i), 17);
        // The bytes from 5700 on hold authors or styles, depending on the layout, so the authors
        // are left out when the styles take their place.
        if (length >= 11700 && stylesAt != 5700)
            putText(b, 5700 + 20 * i, QStringLiteral("A%1").arg(i), 20);
        if (length >= 26700 && stylesAt != 11700)
            putText(b, 11700 + 50 * i, QStringLiteral("D%1").arg(i), 50);
        if (stylesAt)
            putText(b, stylesAt + 10 * i, QStringLiteral("S%1").arg(i), 10);
    }
    return b;
}

} // namespace

TEST_F(ControlTest, ListAnswerPartsByLength)
{
    // The lengths follow from 300 rows: numbers take 2 bytes each and end at 600, names 17 and end
    // at 5700, authors 20 and end at 11700, descriptions 50 and end at 26700. Styles take 10 each,
    // 3000 in all, behind whichever column comes last, which gives 8700, 14700 and 29700.
    struct Case { size_t length; size_t stylesAt; bool authors, infos, styles; };
    const Case cases[] = {
        {8700, 5700, false, false, true},
        {14700, 11700, true, false, true},
        {29700, 26700, true, true, true},
        // Numbers, names and authors without styles: read by its real layout, the authors stay
        // authors (they used to land in the style column).
        {11700, 0, true, false, false},
        {5700, 0, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.length);
        // Emptied first, so that a column the reader skips cannot pass with text left from the
        // case before.
        lib().setPresetList({});
        ASSERT_TRUE(lib().readPresetList(listAnswer(k.length, k.stylesAt)));
        ASSERT_EQ(lib().presetList().size(), 300);
        // A wrong field width hardly shows in row 0 but is multiplied by 299 in the last row.
        for (int i : {0, 7, 299}) {
            const auto& row = lib().presetList()[i];
            EXPECT_EQ(row.presetId, 1000 + i);
            EXPECT_EQ(row.name, QStringLiteral("N%1").arg(i));
            EXPECT_EQ(row.author, k.authors ? QStringLiteral("A%1").arg(i) : QString());
            EXPECT_EQ(row.info, k.infos ? QStringLiteral("D%1").arg(i) : QString());
            EXPECT_EQ(row.style, k.styles ? QStringLiteral("S%1").arg(i) : QString());
        }
    }
}

TEST_F(ControlTest, MalformedListAnswerKeepsTheList)
{
    ASSERT_TRUE(lib().readPresetList(listAnswer(8700, 5700)));
    const auto before = lib().presetList();
    // The lengths lie beside or between the valid ones, for example 5699 and 5701 around 5700. The
    // filler is not zero, so an answer taken by mistake would visibly change the rows.
    for (size_t length : {0, 599, 5699, 5701, 8699, 12000, 14699, 26800})
        EXPECT_FALSE(lib().readPresetList(VXByteList(length, 0x41))) << length;
    EXPECT_EQ(lib().presetList(), before);
}

TEST_F(ControlTest, NegativePatchNumbersReadAsSigned)
{
    auto b = listAnswer(8700, 5700);
    // The bytes FE FF make 0xFFFE, which is 65534 unsigned and -2 as a signed 16-bit number.
    b[0] = 0xFE;
    b[1] = 0xFF;
    ASSERT_TRUE(lib().readPresetList(b));
    EXPECT_EQ(lib().presetList()[0].presetId, -2);
}

TEST_F(ControlTest, MoveKeepsTheCurrentPatchByItsNumber)
{
    ASSERT_TRUE(lib().readPresetList(listAnswer(8700, 5700)));
    c().setCurretIndex(5);
    // The destination comes first: row 5 goes to row 0 and rows 0 to 4 each move down by one. The
    // current patch is the moved one here and ends at 0. In the next case it is row 2, which is
    // pushed to 3.
    lib().movePreset(0, 5);
    EXPECT_EQ(lib().presetList()[0].name, QStringLiteral("N5"));
    EXPECT_EQ(lib().presetList()[1].name, QStringLiteral("N0"));
    EXPECT_EQ(c().curretIndex(), 0);

    ASSERT_TRUE(lib().readPresetList(listAnswer(8700, 5700)));
    c().setCurretIndex(2);
    lib().movePreset(0, 5);
    EXPECT_EQ(c().curretIndex(), 3);

    // The processor's own report does the same without a message.
    ASSERT_TRUE(lib().readPresetList(listAnswer(8700, 5700)));
    sent.clear();
    c().setCurretIndex(10);
    // Row 3 goes down to row 20, so rows 4 to 20 move up by one and the current patch goes from 10
    // to 9.
    lib().presetMoveReport(20, 3);
    EXPECT_EQ(lib().presetList()[20].name, QStringLiteral("N3"));
    EXPECT_EQ(c().curretIndex(), 9);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ControlTest, SwapAndCopyReports)
{
    ASSERT_TRUE(lib().readPresetList(listAnswer(29700, 26700)));
    c().setCurretIndex(4);
    lib().presetSwapReport(4, 9);
    EXPECT_EQ(lib().presetList()[4].name, QStringLiteral("N9"));
    EXPECT_EQ(lib().presetList()[9].name, QStringLiteral("N4"));
    EXPECT_EQ(c().curretIndex(), 9);

    ASSERT_TRUE(lib().readPresetList(listAnswer(29700, 26700)));
    c().setCurretIndex(4);
    // Destination first again: row 4 takes over the texts of row 9 but keeps its own number 1004.
    // No row changes place, so the current index stays at 4, unlike after the swap.
    lib().presetCopyReport(4, 9);
    const auto& row = lib().presetList()[4];
    EXPECT_EQ(row.name, QStringLiteral("N9"));
    EXPECT_EQ(row.author, QStringLiteral("A9"));
    EXPECT_EQ(row.info, QStringLiteral("D9"));
    EXPECT_EQ(row.presetId, 1004);
    EXPECT_EQ(row.style, QString());
    EXPECT_EQ(c().curretIndex(), 4);

    // The user's copy keeps the style too (only the processor's report clears it).
    lib().copyPreset(7, 9);
    EXPECT_EQ(lib().presetList()[7].style, QStringLiteral("S9"));
    EXPECT_EQ(lib().presetList()[7].presetId, 1007);
}

TEST_F(ControlTest, RenameOfTheCurrentPatchRenamesRowAndPatch)
{
    auto p = loadPatch();
    ASSERT_TRUE(lib().readPresetList(listAnswer(8700, 5700)));
    c().setCurretIndex(3);
    // The current patch is renamed at once, in the row and in the loaded patch. For another row
    // only the message goes out, so each of the two calls sends one message.
    EXPECT_TRUE(lib().presetRename(3, QStringLiteral("Lead")));
    EXPECT_EQ(p->presetInfo.name, QStringLiteral("Lead"));
    EXPECT_EQ(lib().presetList()[3].name, QStringLiteral("Lead"));
    EXPECT_TRUE(lib().presetRename(7, QStringLiteral("Other")));
    EXPECT_EQ(lib().presetList()[7].name, QStringLiteral("N7")); // waits for the processor's report
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(ControlTest, StepWrapsAndRequestsThePatchAfterTheDelay)
{
    loadPatch();
    c().setPatchRequestDelayMs(20);
    c().setCurretScene(3);
    // One step back from patch 0 wraps to 299, which is 0x12B and goes out as 2B 01. The index is
    // written at once and the patch itself is requested only after the delay, so a single message
    // is there to check right after the call.
    c().changeCurretIndex(-1);
    EXPECT_EQ(c().curretScene(), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], write(0x90000, "2B 01 00 00"));
    ASSERT_TRUE(vxtest::spinUntil([&] { return sent.size() == 2; }, 1000));
    EXPECT_EQ(sent[1], request(0x1000000, "2B 01 00 00"));
    EXPECT_EQ(c().curretIndex(), 299);

    sent.clear();
    c().changeCurretIndex(300);
    // A second step within the delay does not cancel the first one's request: both index writes
    // leave first, then both requests in the order of the steps. The 300 before it wraps to 0.
    c().changeCurretIndex(7);
    ASSERT_TRUE(vxtest::spinUntil([&] { return sent.size() == 4; }, 1000));
    EXPECT_EQ(sent[0], write(0x90000, "00 00 00 00"));
    EXPECT_EQ(sent[1], write(0x90000, "07 00 00 00"));
    EXPECT_EQ(sent[2], request(0x1000000, "00 00 00 00"));
    EXPECT_EQ(sent[3], request(0x1000000, "07 00 00 00"));
    EXPECT_EQ(c().curretIndex(), 7);
}

TEST_F(ControlTest, PendingStepDiesWithTheController)
{
    loadPatch();
    c().setPatchRequestDelayMs(0);
    c().changeCurretIndex(4);
    // The request is still waiting when its controller is destroyed. Draining the posted events
    // must then neither send it nor touch the dead object, which leaves only the index write.
    root.reset();
    vxtest::drainPosted();
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ControlTest, UnplugDropsThePendingRequestAndSecondWrite)
{
    loadPatch();
    c().setPatchRequestDelayMs(0);
    // With both delays at zero, the patch request and the delete's second write would leave at the
    // next drain, so it is the reset in between that has to stop them.
    outbox().setFollowUpGapMs(0);
    c().changeCurretIndex(4);
    c().deleteSlotData(0, 1);
    router().resetCurrentPatch(); // the processor went away
    vxtest::drainPosted();
    EXPECT_EQ(sent.size(), 2u); // 0x90000 and the slot's emptying
    EXPECT_EQ(c().curretIndex(), 0);
    EXPECT_EQ(c().curretPreset(), nullptr);
}

TEST_F(ControlTest, CaptureListTenSlots)
{
    setDevice(VXDeviceModel::qx720, QStringLiteral("V1.3.2"));
    ASSERT_FALSE(root->connectedDevice().isRenameToneCatch());
    // 170 bytes are ten names of 17 bytes with no states behind them. Each empty name gets a
    // default ending in the slot's number counted from 1, and each state reads as 0.
    VXByteList answer(170, 0);
    root->captures().readToneCatchList(answer);
    ASSERT_EQ(root->captures().slots().size(), 10);
    EXPECT_EQ(root->captures().slots()[0].name, QStringLiteral("Vedo Dadez 1"));
    EXPECT_EQ(root->captures().slots()[9].name, QStringLiteral("Vedo Dadez 10"));
    for (const auto& t : root->captures().slots())
        EXPECT_EQ(t.state, 0);

    answer.resize(180, 0);
    // The ten added bytes are the states, so byte 170 belongs to slot 0, while byte 17 begins the
    // name of slot 1.
    answer[170] = 1;
    answer[17] = 'L';
    answer[18] = 'd';
    root->captures().readToneCatchList(answer);
    ASSERT_EQ(root->captures().slots().size(), 10);
    EXPECT_EQ(root->captures().slots()[0].state, 1);
    EXPECT_EQ(root->captures().slots()[1].state, 0);
    EXPECT_EQ(root->captures().slots()[1].name, QStringLiteral("Ld"));
}

TEST_F(ControlTest, CaptureListThirtySlotsWithStates)
{
    setDevice(VXDeviceModel::qx720, QStringLiteral("1.0.0"));
    ASSERT_TRUE(root->connectedDevice().isRenameToneCatch());
    // Thirty names of 17 bytes fill 510 bytes and the states follow, so the last slot's state is
    // byte 539.
    VXByteList answer(510 + 30, 0);
    answer[510 + 29] = 1;
    root->captures().readToneCatchList(answer);
    ASSERT_EQ(root->captures().slots().size(), 30);
    EXPECT_EQ(root->captures().slots()[29].name, QStringLiteral("Dodod Evuda 30"));
    EXPECT_EQ(root->captures().slots()[29].state, 1);
    // A short answer still gives every slot, named by default.
    root->captures().readToneCatchList(VXByteList(20, 0));
    EXPECT_EQ(root->captures().slots().size(), 30);
}
