// The patch list's operations against the emulated processor through the real device library on
// loopback ports: imports land in the processor's patches, exports hold what it sends, clears and
// styles wait for its acknowledgements, a silent or refusing processor, an unplug mid-batch, the
// processor's reports of moves and copies, and a whole patch written to a QX-510.
#include "PatchFilesSupport.h"

#include "support/HandshakeReady.h"
#include "support/LinkRig.h"
#include "support/RecordingInteractions.h"

#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "Views/Editor/preset_list_controller/vx_preset_list_operations.h"
#include "Views/Editor/preset_list_controller/vx_preset_list_state.h"
#include "model/GlobalDataStruct.h"
#include "model/VXCaptureList.h"
#include "model/VXConnectedDevice.h"
#include "model/VXDeviceSession.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "usb_tools/VXDeviceManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

namespace {

using Kind = vxtest::RecordingInteractions::Kind;
using patchfiles::stream;

// Copies the app's byte list into the emulator's type, so that the two can be compared with ==.
emu::Bytes bytes(const VXByteList& b) { return emu::Bytes(b.begin(), b.end()); }

// Joins the real device library, over loopback ports, to an emulated processor and builds the
// list's source, state and operations on top. A test starts an operation, answers its dialogs
// through interactions, waits for the end, and then compares the processor's memory, the messages
// it received and the editor's list.
class PatchListEndToEnd : public ::testing::Test {
protected:
    // An upper limit, not a delay: each wait returns as soon as its condition holds. It has to
    // stay above the longest operation here, the unanswered clear of about 8 seconds.
    static constexpr int kWaitMs = 20000;

    // SetUp reads this to decide which model is emulated. The override takes effect because SetUp
    // runs after construction; a call from the constructor would reach the base version.
    virtual const char* portName() const { return "Oriska II Marun"; }

    void SetUp() override
    {
        rig = std::make_unique<LinkRig>(40, LinkRig::Sink::model);
        proc = std::make_unique<emu::EmulatedProcessor>(*rig->ports, portName());
        // The processor has to be ready to answer the handshake before the rig connects, or
        // connect() has nothing to complete it with.
        vxtest::makeHandshakeReady(*proc);
        ASSERT_TRUE(rig->connect());
        auto& root = *rig->root;
        root.globalSettings().setFirwareVersion(QStringLiteral("V1.1.1"));
        auto& c = root.currentPatch();
        c.setPatchRequestDelayMs(20);
        c.requestCurretPreset(0);
        ASSERT_TRUE(vxtest::spinUntil([&] { return c.curretPreset() != nullptr; }, kWaitMs));
        root.presetLibrary().startLoadPresetList();
        // The tests index presetList() directly, so the full list of 300 must be in before any of
        // them starts.
        ASSERT_TRUE(vxtest::spinUntil([&] { return root.presetLibrary().presetList().size() == 300; }, kWaitMs));

        // Built in the order of dependence: state takes source, and operations takes both.
        // TearDown resets them the other way round.
        source = std::make_unique<PresetListSourceController>(root.presetLibrary(), c, interactions, root.eventBus());
        state = std::make_unique<VXPresetListState>(*source, root.presetLibrary(), c, root.connectedDevice());
        operations = std::make_unique<VXPresetListOperations>(*source, *state, services(), c, interactions);
        // Only the two values set here differ from the defaults.
        VXPresetListOperations::Timing t;
        t.importStartMs = 5;
        t.operate.itemTimeoutMs = 2000; // the processor's own pace
        operations->setTiming(t);
        folder = QString::fromStdString(dir.path().string());
    }
    void TearDown() override
    {
        // Users go before what they refer to: operations before state, state before source, and
        // the processor before the rig whose ports it was made on.
        operations.reset();
        state.reset();
        source.reset();
        proc.reset();
        rig.reset();
    }
    VXOperateServices services()
    {
        auto& root = *rig->root;
        // Filled by position, so the order must match the members of VXOperateServices. The
        // objects belong to the rig's root, so the result must not be used after the rig is gone.
        return VXOperateServices{root.presetLibrary(), root.captures(),      root.userIRs(),
                                 root.presetLinks(),   root.deviceSession(), root.connectedDevice()};
    }
    VXPresetLibrary& lib() { return rig->root->presetLibrary(); }
    // Counts what the processor has received at this address since the test began, resends
    // included. A test that sends to the same address several times takes the number beforehand
    // and compares the difference.
    size_t countAt(int32_t address) const
    {
        size_t n = 0;
        for (const auto& p : proc->received())
            n += p.address == address ? 1 : 0;
        return n;
    }
    QStringList toasts() const
    {
        QStringList out;
        for (const auto& [text, kind] : interactions.toasts())
            out << text;
        return out;
    }
    // Call this while the operation is still running: the spy sees only signals emitted after it
    // is made. For an operation that has already ended it waits the full kWaitMs and returns
    // false. Where the end could come earlier, make a spy before the start, as the import test
    // does.
    bool operationEnds()
    {
        QSignalSpy ended(operations.get(), &VXPresetListOperations::operationEnded);
        return ended.count() > 0 || ended.wait(kWaitMs);
    }

    std::unique_ptr<LinkRig> rig;
    std::unique_ptr<emu::EmulatedProcessor> proc;
    // source and operations are constructed with this object, so it has to outlive them; TearDown
    // destroys both while it still exists.
    vxtest::RecordingInteractions interactions;
    std::unique_ptr<PresetListSourceController> source;
    std::unique_ptr<VXPresetListState> state;
    std::unique_ptr<VXPresetListOperations> operations;
    vxtest::TempDir dir;
    QString folder;
};

TEST_F(PatchListEndToEnd, ImportThreeFilesIntoPatchesFiveToSeven)
{
    const VXByteList a = stream("Alpha"), b = stream("Bravo"), c = stream("Charlie");
    const QStringList files{patchfiles::patchFile(dir, "1.prst", a), patchfiles::patchFile(dir, "2.prst", b),
                            patchfiles::patchFile(dir, "3.prst", c)};
    // Made before the import starts, so the end cannot be missed while the test answers the two
    // dialogs.
    QSignalSpy ended(operations.get(), &VXPresetListOperations::operationEnded);
    operations->importPatches(false, 5);
    interactions.open(Kind::pick)->pickPaths(files);
    ASSERT_TRUE(vxtest::spinUntil([&] { return interactions.open(Kind::destinations) != nullptr; }, kWaitMs));
    // Destinations pair with the files in order: 1.prst goes to patch 5, 2.prst to 6 and 3.prst to
    // 7.
    interactions.open(Kind::destinations)->chooseDestinations({5, 6, 7});
    ASSERT_TRUE(ended.wait(kWaitMs));
    EXPECT_EQ(toasts().back(), "Import finished. ");
    EXPECT_EQ(interactions.openCount(Kind::destinations), 0u);
    const emu::State s = proc->state();
    EXPECT_EQ(s.patches[5], bytes(a));
    EXPECT_EQ(s.patches[6], bytes(b));
    EXPECT_EQ(s.patches[7], bytes(c));
    EXPECT_EQ(countAt(0x1000001), 3u); // each sent once, each acknowledged
    // The test does not load the list again, so the names must have been updated by the import
    // itself.
    EXPECT_EQ(lib().presetList()[5].name, "Alpha");
    EXPECT_EQ(lib().presetList()[7].name, "Charlie");
}

TEST_F(PatchListEndToEnd, ExportThreePatchesAndTheCaptureOneOfThemUses)
{
    const VXByteList capture = patchfiles::capture(7);
    const int slotCount = rig->root->connectedDevice().captureSlotCount();
    // Writes straight into the emulated memory, which tells the app nothing. The captures and the
    // patch list therefore have to be loaded again below.
    proc->withState([&](emu::State& s) {
        s.captureSlots = slotCount;
        s.captures[3] = bytes(capture);
        s.captureNames[3] = "Lead";
        s.patches[2] = vxtest::appWrittenPatch(QStringLiteral("Two"));
        // The last argument makes this patch use capture slot 3, filled above. It is the one that
        // leads to the question about captures.
        s.patches[7] = bytes(stream("Seven", false, 3));
        s.patches[11] = vxtest::appWrittenPatch(QStringLiteral("Eleven"));
    });
    auto& captures = rig->root->captures();
    QSignalSpy slots(&captures, &VXCaptureList::slotsChanged);
    captures.getToneCatchList();
    ASSERT_TRUE(slots.wait(kWaitMs));
    lib().startLoadPresetList();
    // Waiting for the size would prove nothing, as the list already holds 300 rows from SetUp; the
    // new name shows that the fresh data came in.
    ASSERT_TRUE(vxtest::spinUntil([&] { return lib().presetList()[7].name == "Seven"; }, kWaitMs));

    // Patch 2 is selected and the two taps add 7 and 11, so operate(), called for row 2, works on
    // all three.
    source->updateSelectedIndex(2, false);
    state->tapRow(7, 7, true, false);
    state->tapRow(11, 11, true, false);
    operations->operate(PsOperate::ExportPreset, 2, 2);
    interactions.open(Kind::pick)->pickPaths({folder});
    ASSERT_TRUE(vxtest::spinUntil([&] { return interactions.open(Kind::choice) != nullptr; }, kWaitMs));
    interactions.open(Kind::choice)->confirm(); // export the captures too
    ASSERT_TRUE(operationEnds());
    EXPECT_EQ(toasts().back(), "Export finished. ");
    const emu::State s = proc->state();
    struct File {
        const char* name;
        int patch;
    };
    // The names carry a bank and a place, five patches to a bank, both counted from 1. Patch 11 is
    // 11 / 5 = 2 and 11 % 5 = 1, so A03-2; patch 7 is 1 and 2, so A02-3.
    for (const File f : {File{"A01-3-Two.prst", 2}, File{"A02-3-Seven.prst", 7}, File{"A03-2-Eleven.prst", 11}}) {
        QFile file(folder + QLatin1Char('/') + QString::fromLatin1(f.name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.name;
        const emu::Bytes& held = s.patches[size_t(f.patch)];
        // A patch file is the text encoding of the bytes the processor holds, so those bytes are
        // encoded the same way before comparing.
        EXPECT_EQ(file.readAll(), VXPresetFile::encodePresetFileText(VXByteList(held.begin(), held.end()))) << f.name;
    }
    // The capture's file is named after the capture and the place of the patch that uses it.
    // Unlike a patch file it holds the raw bytes.
    QFile clo(folder + QStringLiteral("/Lead( A02-3 ).clo"));
    ASSERT_TRUE(clo.open(QIODevice::ReadOnly));
    const QByteArray saved = clo.readAll();
    EXPECT_EQ(VXByteList(saved.begin(), saved.end()), capture);
    // Three patches and one capture, and nothing else left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
}

TEST_F(PatchListEndToEnd, ClearThreePatches)
{
    source->updateSelectedIndex(3, false);
    state->tapRow(4, 4, true, false);
    state->tapRow(9, 9, true, false);
    operations->operate(PsOperate::DeletePreset, 3, 3);
    interactions.open(Kind::confirm)->confirm();
    ASSERT_TRUE(operationEnds());
    EXPECT_EQ(toasts().back(), "Finished");
    for (int i : {3, 4, 9}) {
        EXPECT_EQ(lib().presetList()[i].name, "Empty") << i;
        // The processor's list names the cleared patch as the editor's row does.
        EXPECT_EQ(emu::State::patchText(proc->state().patches[size_t(i)], emu::State::kNameAt, 17), "Empty") << i;
    }
    // One message for each selected patch, none sent twice.
    EXPECT_EQ(countAt(0x5000001), 3u);
}

TEST_F(PatchListEndToEnd, ASilentProcessorGetsFourSendsThenTheTimeoutToast)
{
    proc->setAckFault(0x5000001, {emu::AckFault::Missing, -1, 0});
    QElapsedTimer clock;
    clock.start();
    operations->operate(PsOperate::DeletePreset, 12, 12);
    interactions.open(Kind::confirm)->confirm();
    ASSERT_TRUE(operationEnds());
    const qint64 took = clock.elapsed();
    EXPECT_EQ(countAt(0x5000001), 4u);
    EXPECT_EQ(toasts().back(), "Data transfer timeout. Please try again.");
    // One send and three resends, each waiting the 2000 ms set in SetUp, make 8000 ms. The upper
    // bound leaves 3 seconds for a slow machine.
    EXPECT_GE(took, 8000);
    EXPECT_LT(took, 8000 + 3000);
    std::printf("[ figures  ] unacknowledged clear: 4 sends, ended after %lld ms\n", static_cast<long long>(took));
}

TEST_F(PatchListEndToEnd, ARefusedAcknowledgementIsSentAgain)
{
    // A new Timing replaces the whole set, so importStartMs goes back to its default too; this
    // test imports nothing.
    VXPresetListOperations::Timing t;
    t.operate.itemTimeoutMs = 300;
    operations->setTiming(t);
    // The 1 limits the fault to one acknowledgement: the first send is refused and the second
    // accepted, which gives the two sends below. The tests that pass -1 get no acknowledgement at
    // all.
    proc->setAckFault(0x1010003, {emu::AckFault::Refuse, 1, 0});
    // For this operation the first number is the style's position and the second the row, whereas
    // the other calls here pass the row twice.
    operations->operate(PsOperate::catePreset, 5, 8); // Jazz on patch 8
    ASSERT_TRUE(operationEnds());
    EXPECT_EQ(toasts().back(), "Finished");
    EXPECT_EQ(countAt(0x1010003), 2u);
    EXPECT_EQ(emu::State::patchText(proc->state().patches[8], emu::State::kStyleAt, 10), "Jazz");
    EXPECT_EQ(lib().presetList()[8].style, "Jazz");
}

TEST_F(PatchListEndToEnd, UnpluggedMidBatchEndsTimedOut)
{
    proc->setAckFault(0x5000001, {emu::AckFault::Late, -1, 0}); // held until released: never
    source->updateSelectedIndex(3, false);
    state->tapRow(4, 4, true, false);
    operations->operate(PsOperate::DeletePreset, 3, 3);
    interactions.open(Kind::confirm)->confirm();
    // The cable must come out while a clear is waiting for its answer, so the test first makes
    // sure that one has arrived.
    ASSERT_TRUE(vxtest::spinUntil([&] { return countAt(0x5000001) >= 1; }, kWaitMs));
    // Fetched before the unplug and read after the end, so operations must keep the finished
    // operation alive until then.
    VXModelOperate* op = operations->deleteOperate();
    ASSERT_NE(op, nullptr);
    proc->unplug();
    ASSERT_TRUE(operationEnds());
    EXPECT_EQ(op->status(), VXModelOperate::timedOut);
    EXPECT_EQ(toasts().back(), "Data transfer timeout. Please try again.");
    EXPECT_EQ(interactions.openCount(Kind::progress), 0u);
}

TEST_F(PatchListEndToEnd, TheProcessorsReportsOfAMoveAndACopyDoNotRepeatThem)
{
    auto& session = rig->root->deviceSession();
    // Everything the processor sent before the answer to this request has been handled once it is in.
    const auto roundTrip = [&] {
        // The spy comes before the request, so a quick answer is not lost. A failed ASSERT leaves
        // only this lambda; the test itself goes on.
        QSignalSpy answered(&session, &VXDeviceSession::screenLockStateAnswered);
        session.requestScreenLockState();
        ASSERT_TRUE(answered.wait(kWaitMs));
        vxtest::drainPosted();
    };
    const QList<int> before{lib().presetList()[3].presetId, lib().presetList()[4].presetId,
                            lib().presetList()[5].presetId};
    // Slot 6 means below row 5. The patch from row 3 lands at index 5, and the patches from 4 and
    // 5 move up to 3 and 4.
    state->dragMoved(3, 6); // row 3 below row 5
    roundTrip();
    EXPECT_EQ(countAt(0x5000004), 1u);
    // A reference to the live list, so the checks after the paste read the new contents through
    // it.
    const auto& rows = lib().presetList();
    EXPECT_EQ(rows[3].presetId, before[1]);
    EXPECT_EQ(rows[4].presetId, before[2]);
    EXPECT_EQ(rows[5].presetId, before[0]); // moved once, not again by the report

    // Gives the source row a style, so that a copy which lost it would show.
    lib().setRowTexts(5, rows[5].name, QStringLiteral("Blues"), QString(), QString());
    const int id8 = rows[8].presetId;
    operations->operate(PsOperate::copyPreset, 5, 5);
    operations->operate(PsOperate::pastePreset, 8, 8);
    interactions.open(Kind::confirm)->confirm();
    roundTrip();
    EXPECT_EQ(countAt(0x5000003), 1u);
    EXPECT_EQ(rows[8].name, rows[5].name);
    EXPECT_EQ(rows[8].style, "Blues"); // the report's rule (no style) was not applied over the copy
    // Pasting replaces the row's texts, but the row keeps its own id.
    EXPECT_EQ(rows[8].presetId, id8);
}

// ---- the QX-510's slower frames --------------------------------------------------------------------

class Qx510EndToEnd : public PatchListEndToEnd {
protected:
    // The port name is all that differs; every step of SetUp runs unchanged for this model.
    const char* portName() const override { return "Oriska II Kelvo"; }
};

TEST_F(Qx510EndToEnd, AWholePatchWriteIsAcknowledgedBeforeItIsSentAgain)
{
    // The committed full patch, and one whose parameters barely compress (every value different).
    VXModelPreset rough = vxtest::filledPreset();
    // 7919 and 10007 are both prime, so the products modulo 10007 do not repeat for the first
    // 10007 entries. Dividing by 7 mostly leaves long fractions: i = 1 gives 7919 / 7 =
    // 1131.2857..., i = 3 gives 3743 / 7 = 534.714...
    for (int i = 0; i < rough.scene.effectSlotAlgroParam.size(); ++i)
        rough.scene.effectSlotAlgroParam[i] = double((i * 7919) % 10007) / 7.0;
    struct Case {
        const char* what;
        VXByteList stream;
    };
    const Case cases[] = {{"filled", vxtest::filledPreset().getStreamBytes()}, {"rough", rough.getStreamBytes()}};
    for (const Case& k : cases) {
        const QString path = patchfiles::patchFile(dir, std::string(k.what) + ".prst", k.stream);
        // The count runs on across both cases, so each one is measured against its own starting
        // value.
        const size_t sends = countAt(0x1000001);
        // Run directly, without the list's operations and their dialogs. The timing set in SetUp
        // went to operations, so this one works with its own defaults.
        VXModelOperate op({5}, VXModelOperate::kImportPatchFiles, services());
        op.setPaths({path});
        QSignalSpy ended(&op, &VXModelOperate::ended);
        QElapsedTimer clock;
        clock.start();
        op.startOperate();
        ASSERT_TRUE(ended.wait(kWaitMs));
        const qint64 took = clock.elapsed();
        EXPECT_EQ(op.status(), VXModelOperate::done) << k.what;
        EXPECT_EQ(proc->state().patches[5], bytes(k.stream)) << k.what;
        // Needed only for the printed figure; the checks do not use it.
        const size_t compressed = VXDeviceManager::startCompressData(k.stream).size();
        std::printf("[ figures  ] QX-510 whole patch write (%s): %zu stream bytes, %zu compressed, %lld ms to the "
                    "acknowledgement\n",
                    k.what, k.stream.size(), compressed, static_cast<long long>(took));
        // Within the item's time-out as counted for this model: never sent a second time.
        EXPECT_LT(took, 2000 + VXModelOperate::transferAllowanceMs(int(k.stream.size()), VXDeviceModel::qx510));
        // Gives a stray resend time to arrive before the sends are counted.
        QTest::qWait(200);
        EXPECT_EQ(countAt(0x1000001), sends + 1) << k.what;
    }
}

} // namespace
