// Batch operations: one item at a time, each waiting for the processor's acknowledgement, exact
// bytes per kind, the acknowledgement rules (short forms, other items, refusals), resends and the
// time-out on a scaled clock, and the ends (done, timed out, file refused, processor gone).
#include "PatchListFixture.h"

#include "model/VXModelOperate.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Runs a batch operation against the fixture's recorded outbox. The test owns the operation, so it
// is destroyed before the fixture tears down the services it was given.
class BatchTest : public PatchListTest {
protected:
    // The 3 is the number of resends after the first send, so an unanswered item leaves four
    // times. Tests that feed acknowledgements by hand pass a time-out of 5000 ms so that no resend
    // gets between their checks.
    std::unique_ptr<VXModelOperate> make(QList<int> indices, uint32_t command, int timeoutMs = 60)
    {
        auto op = std::make_unique<VXModelOperate>(std::move(indices), command, services());
        op->setTiming({timeoutMs, 3});
        return op;
    }
};

TEST_F(BatchTest, ClearTwoPatchesOneAfterTheOther)
{
    auto op = make({4, 7}, VXModelOperate::kClearPatch, 5000);
    QSignalSpy stepped(op.get(), &VXModelOperate::stepped);
    QSignalSpy ended(op.get(), &VXModelOperate::ended);
    // The spies are connected before the start because the first message leaves inside this call,
    // and an operation can even end within it.
    op->startOperate();
    ASSERT_EQ(sent, (std::vector<SentMessage>{write(0x5000001, "04 00 00 00")}));

    // The acknowledgement is handled within the call: it renames the row, moves on and sends item
    // 7, so the checks need no event loop.
    ack(0x5000001, 1, 4);
    EXPECT_EQ(lib().presetList()[4].name, "Empty");
    EXPECT_EQ(lib().presetList()[4].presetId, 1004); // the patch keeps its number
    EXPECT_EQ(sent.back(), write(0x5000001, "07 00 00 00"));
    ASSERT_EQ(stepped.count(), 1);
    // The argument is the position now being worked on, counted from 0: item 7 is at position 1.
    EXPECT_EQ(stepped.at(0).at(0).toInt(), 1);
    EXPECT_EQ(op->status(), VXModelOperate::running);
    EXPECT_EQ(op->position(), 1);

    ack(0x5000001, 1, 7);
    EXPECT_EQ(op->status(), VXModelOperate::done);
    EXPECT_EQ(lib().presetList()[7].name, "Empty");
    EXPECT_EQ(stepped.count(), 1); // the last item ends it instead
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toInt(), VXModelOperate::done);
    EXPECT_EQ(sent.size(), 2u);

    // Later acknowledgements change nothing.
    ack(0x5000001, 1, 7);
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(BatchTest, AcknowledgementRules)
{
    struct Case {
        const char* what;
        VXByteList bytes;
        bool accepted;
        bool rowCleared;
    };
    const VXByteList addr = le4(0x5000001);
    const Case cases[] = {
        {"done, the item", concat({addr, le4(1), le4(4)}), true, true},
        {"refused (result 0)", concat({addr, le4(0), le4(4)}), false, false},
        {"another item", concat({addr, le4(1), le4(5)}), false, false},
        {"another operation", concat({le4(0x5000002), le4(1), le4(4)}), false, false},
        // Only a capture delete is acknowledged without its item.
        {"8 bytes: the result alone", concat({addr, le4(1)}), false, false},
        {"10 bytes: the result alone", concat({addr, le4(1), hexBytes("04 00")}), false, false},
        {"8 bytes refused", concat({addr, le4(0)}), false, false},
        // Shorter than [address][result]: there is no result to read.
        {"7 bytes", concat({addr, hexBytes("01 00 00")}), false, false},
        {"4 bytes", addr, false, false},
        {"empty", {}, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // An accepted case empties row 4, so the rows are put back before the next one.
        lib().setPresetList(rows());
        auto op = make({4}, VXModelOperate::kClearPatch, 5000);
        QSignalSpy ended(op.get(), &VXModelOperate::ended);
        op->startOperate();
        // The bytes go to the router directly because the ack helper can build just the 8- and
        // 12-byte forms, not the cut ones.
        router().analysisData(0x6000000, k.bytes);
        // An acknowledgement that does not match is ignored rather than treated as a failure: the
        // operation keeps running and waits for a better one or its time-out.
        EXPECT_EQ(op->status(), k.accepted ? VXModelOperate::done : VXModelOperate::running);
        EXPECT_EQ(ended.count(), k.accepted ? 1 : 0);
        EXPECT_EQ(lib().presetList()[4].name, k.rowCleared ? QStringLiteral("Empty") : QStringLiteral("Patch 5"));
    }
}

TEST_F(BatchTest, EachKindWritesItsItemsAndMatchesItsAcknowledgement)
{
    struct Case {
        const char* what;
        uint32_t command;
        int item;
        SentMessage expected;
        uint32_t ackAddress;
        VXByteList ackTail; // after [address]
    };
    // User IR 3 is written as 30 + 3 = 33 (0x21), and its acknowledgement must carry 33 as well. A
    // style message is the row number followed by the text filled up with zeros to ten bytes, and
    // either of two addresses may acknowledge it.
    const Case cases[] = {
        {"clear", VXModelOperate::kClearPatch, 3, write(0x5000001, "03 00 00 00"), 0x5000001, concat({le4(1), le4(3)})},
        {"style, acknowledged under 0x1010000", VXModelOperate::kBindStyle, 9,
         write(0x1010003, concat({le4(9), text("Jazz", 10)})), 0x1010000, concat({le4(1), le4(9)})},
        {"style, acknowledged under its own address", VXModelOperate::kBindStyle, 9,
         write(0x1010003, concat({le4(9), text("Jazz", 10)})), 0x1010003, concat({le4(1), le4(9)})},
        {"capture delete, 8 bytes", VXModelOperate::kDeleteCapture, 2, write(0x7000001, "02 00 00 00"), 0x7000001,
         le4(1)},
        {"user IR delete, counted from 30", VXModelOperate::kDeleteUserIr, 3, write(0x4000001, "21 00 00 00"),
         0x4000001, concat({le4(1), le4(33)})},
    };
    setDevice(VXDeviceModel::qx720, QStringLiteral("V1.3.5"));
    root->captures().readToneCatchList(VXByteList(170, 0));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        sent.clear();
        auto op = make({k.item}, k.command, 5000);
        // Set for all kinds alike; the expected bytes show that the style text reaches just the
        // style messages.
        op->setStyle(QStringLiteral("Jazz"));
        op->startOperate();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], k.expected);
        router().analysisData(0x6000000, concat({le4(k.ackAddress), k.ackTail}));
        EXPECT_EQ(op->status(), VXModelOperate::done);
    }
}

TEST_F(BatchTest, UserIrRenameIsAcknowledgedByItsOwnAnswerWithTheNumberFrom30)
{
    auto op = make({3}, VXModelOperate::kRenameUserIr, 5000);
    // Names are looked up by the app's number 3, while the message carries 33 and the name in 32
    // bytes.
    op->setNames({{3, QStringLiteral("Room")}});
    op->startOperate();
    ASSERT_EQ(sentTo(0x4000002).size(), 1u);
    EXPECT_EQ(sentTo(0x4000002)[0].bytes, concat({le4(33), text("Room", 32)}));
    // This answer arrives under the rename's own address instead of 0x6000000, so it starts with
    // the result and has no address inside.
    router().analysisData(0x4000002, concat({le4(1), le4(3)})); // the app's number: not this item
    EXPECT_EQ(op->status(), VXModelOperate::running);
    router().analysisData(0x4000002, concat({le4(1), le4(33)}));
    EXPECT_EQ(op->status(), VXModelOperate::done);
}

TEST_F(BatchTest, AnUnansweredItemIsSentFourTimesThenTheOperationTimesOut)
{
    const int t = 60;
    auto op = make({12}, VXModelOperate::kClearPatch, t);
    QSignalSpy ended(op.get(), &VXModelOperate::ended);
    QElapsedTimer clock;
    std::vector<qint64> sends;
    // The send times are taken as the outbox reports them, to check the spacing as well as the
    // number of sends.
    QObject::connect(&outbox(), &VXOutbox::sent, [&](uint32_t address, int) {
        if (address == 0x5000001)
            sends.push_back(clock.elapsed());
    });
    clock.start();
    op->startOperate();
    ASSERT_TRUE(vxtest::spinUntil([&] { return ended.count() > 0; }, 20 * t));
    const qint64 endedAt = clock.elapsed();
    ASSERT_EQ(sends.size(), 4u);
    // Send i may leave no earlier than i * 60 ms: 0, 60, 120 and 180, with the end at 240 or
    // later. Only lower bounds are checked, since a busy machine can delay timers.
    for (size_t i = 0; i < sends.size(); ++i)
        EXPECT_GE(sends[i], qint64(i) * t) << i;
    EXPECT_GE(endedAt, 4 * t);
    EXPECT_EQ(op->status(), VXModelOperate::timedOut);
    EXPECT_EQ(ended.at(0).at(0).toInt(), VXModelOperate::timedOut);
    for (const auto& m : sentTo(0x5000001))
        EXPECT_EQ(m, write(0x5000001, "0C 00 00 00"));
    // Two more periods pass to show that no timer is left running after the end.
    QTest::qWait(2 * t);
    EXPECT_EQ(sends.size(), 4u);
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(BatchTest, ARefusedItemIsSentAgainAndThenAccepted)
{
    auto op = make({5}, VXModelOperate::kClearPatch, 40);
    op->startOperate();
    ack(0x5000001, 0, 5);
    // The refusal leaves item 5 current, and its second send comes while the event loop runs here.
    ASSERT_TRUE(vxtest::spinUntil([&] { return sentTo(0x5000001).size() == 2; }, 2000));
    EXPECT_EQ(op->retries(), 1);
    ack(0x5000001, 1, 5);
    EXPECT_EQ(op->status(), VXModelOperate::done);
    // Acceptance puts the count back to 0, so it speaks of the current item and is not a total for
    // the batch.
    EXPECT_EQ(op->retries(), 0);
}

TEST_F(BatchTest, NoItemsEndsAtOnceDone)
{
    auto op = make({}, VXModelOperate::kClearPatch);
    QSignalSpy ended(op.get(), &VXModelOperate::ended);
    op->startOperate();
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(op->status(), VXModelOperate::done);
    EXPECT_TRUE(sent.empty());
    op->startOperate(); // once only
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(BatchTest, TheProcessorGoingAwayEndsItTimedOutAtOnce)
{
    auto op = make({3, 4, 9}, VXModelOperate::kClearPatch, 5000);
    QSignalSpy ended(op.get(), &VXModelOperate::ended);
    op->startOperate();
    ack(0x5000001, 1, 3);
    // Item 4 is waiting for its answer at this point. The end must come inside this call, long
    // before the 5000 ms are over.
    setDevice(VXDeviceModel::none, QStringLiteral("1.0.0"));
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(op->status(), VXModelOperate::timedOut);
    const size_t before = sent.size();
    // In a running operation this acknowledgement would send item 9; after the end nothing may
    // leave.
    ack(0x5000001, 1, 4);
    EXPECT_EQ(sent.size(), before);
}

TEST_F(BatchTest, AFileThatIsNoPatchEndsTheImportRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("junk.prst"));
    {
        // The inner block closes the file, so its bytes are on disk before the operation reads
        // them.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("definitely not a patch file");
    }
    auto op = make({5}, VXModelOperate::kImportPatchFiles, 5000);
    QSignalSpy ended(op.get(), &VXModelOperate::ended);
    op->setPaths({path});
    op->startOperate();
    // The file is read during the start, so the refusal is already there without waiting, and no
    // patch data has been sent.
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(op->status(), VXModelOperate::fileRefused);
    EXPECT_TRUE(sentTo(0x1000001).empty());
}

} // namespace

namespace {

TEST(BatchTransfer, APatchFilesTimeOutCountsFromItsLastFrame)
{
    // The allowance is (frames + 1) ticks, with ticks of 33 ms on qx720 and qx640 and 60 ms on
    // qx510. 175 bytes plus the head fill one frame exactly, 2 * 33 = 66; one byte more needs a
    // second frame, 3 * 33 = 99. For 7509 bytes, 7517 / 183 rounds up to 42 frames, so 43 * 33 =
    // 1419 or 43 * 60 = 2580. Even 0 bytes need a frame for the head.
    struct Case {
        int bytes;
        VXDeviceModel model;
        int ms;
    };
    // One frame of 183 packet bytes (the 8-byte head included) per tick, then the tick that
    // retires the packet.
    const Case cases[] = {
        {0, VXDeviceModel::qx720, 66},     {175, VXDeviceModel::qx720, 66},  {176, VXDeviceModel::qx720, 99},
        {7509, VXDeviceModel::qx720, 1419}, {7509, VXDeviceModel::qx510, 2580}, {7509, VXDeviceModel::qx640, 1419},
    };
    for (const Case& k : cases)
        EXPECT_EQ(VXModelOperate::transferAllowanceMs(k.bytes, k.model), k.ms) << k.bytes;
}

} // namespace
