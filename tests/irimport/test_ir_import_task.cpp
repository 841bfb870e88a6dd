// The task queue and the user IR import task against a recording processor, with scaled timers:
// one write per file, each after the acknowledgement of its own slot, resends, the time-out, the
// name list at the end and its own time-out, and how the import ends (prompts and signals).
#include "QtTestHelpers.h"
#include "RecordingInteractions.h"
#include "Views/Editor/ir_manager_page/ir_import_dialog_controller.h"
#include "Views/Editor/ir_manager_page/ir_import_task.h"
#include "Views/Editor/ir_manager_page/slot_selection.h"
#include "WavBuilder.h"
#include "model/VXAppModel.h"
#include "model/VXBaseDefine.h"
#include "model/VXDeviceSession.h"
#include "model/VXUserIRList.h"
#include "usb_tools/VXMIDIMessage.h"
#include "usb_tools/VXReplyRouter.h"
#include "utils/vx_task_manager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using vxtest::RecordingInteractions;
using Kind = RecordingInteractions::Kind;

// ---- the queue ---------------------------------------------------------------------------------

struct Probe {
    std::vector<std::string> log;
    // A row gives a state, an input, an action and the next state. The task starts in state 0,
    // moves to 1 on the start input and finishes on input 7. The actions log through this probe,
    // so it must outlive any further input to the task.
    std::shared_ptr<VTask> task(const std::string& name)
    {
        auto t = std::make_shared<VTask>(0);
        t->AddRunCallBack(0, VTask::kStart, [this, name](std::any&) { log.push_back(name + " start"); }, 1);
        t->AddRunCallBack(1, 7, [this, name](std::any&) { log.push_back(name + " done"); }, VTask::kFinished);
        t->setCancelCallback([this, name] { log.push_back(name + " cancelled"); });
        return t;
    }
};

TEST(TaskQueue, AThirdTaskReplacesTheWaitingOneWhichIsTold)
{
    VTaskMangager q;
    Probe p;
    auto a = p.task("a"), b = p.task("b"), c = p.task("c");
    // The result tells whether a waiting task was pushed out. Adding the first and the second task
    // gives false, the third gives true.
    EXPECT_FALSE(q.AddNewTask(a));
    // Adding a task does not run it. The first one needs the start input from outside.
    q.InputEvent(VTask::kStart);
    EXPECT_FALSE(q.AddNewTask(b));
    q.InputEvent(VTask::kStart); // reaches a, which has no row for it in state 1
    EXPECT_TRUE(q.AddNewTask(c));
    EXPECT_EQ(q.count(), 2);
    EXPECT_EQ(q.head(), a);
    EXPECT_TRUE(q.contains(c));
    EXPECT_FALSE(q.contains(b));
    // No start input is fed for c: the queue itself starts the next task when the head finishes.
    // The log also shows that b was told at the moment it was replaced, before a was done.
    q.InputEvent(7); // a finishes; c starts
    EXPECT_EQ(p.log, (std::vector<std::string>{"a start", "b cancelled", "a done", "c start"}));
    EXPECT_EQ(q.head(), c);
}

TEST(TaskQueue, AnInputWithoutARowChangesNothing)
{
    VTaskMangager q;
    Probe p;
    auto a = p.task("a");
    q.AddNewTask(a);
    q.InputEvent(VTask::kStart);
    // No state of this task has a row for 99, so neither the state nor the log may change.
    q.InputEvent(99);
    EXPECT_EQ(a->state(), 1);
    EXPECT_EQ(q.head(), a);
    // The start input has a row in state 0 only. Fed again in state 1 it must not run the start
    // action a second time.
    q.InputEvent(VTask::kStart);
    EXPECT_EQ(a->state(), 1);
    EXPECT_EQ(p.log, (std::vector<std::string>{"a start"}));
    VTaskMangager empty;
    empty.InputEvent(VTask::kStart); // no task: nothing
    EXPECT_EQ(empty.count(), 0);
}

TEST(TaskQueue, TheStateMovesBeforeTheActionAndCancellingAllTellsEveryTask)
{
    VTaskMangager q;
    Probe p;
    auto a = std::make_shared<VTask>(0);
    // The start action feeds 5 at once: it meets the task in state 1.
    a->AddRunCallBack(0, VTask::kStart, [&](std::any&) { q.InputEvent(5); }, 1);
    // This row is found only if the state is already 1 while the start action runs. If the state
    // moved afterwards, the nested 5 would meet state 0, be dropped, and "five" would be missing
    // from the log.
    a->AddRunCallBack(1, 5, [&](std::any&) { p.log.push_back("five"); }, 2);
    // Fed without a record, an input gets the record stored last.
    a->AddRunCallBack(2, 6, [&](std::any& r) { p.log.push_back("six " + std::to_string(std::any_cast<int>(r))); }, 3);
    a->setCancelCallback([&] { p.log.push_back("a cancelled"); });
    q.AddNewTask(a);
    // The 42 is stored as the record. The nested 5 is fed without one and must not wipe it, as
    // "six 42" shows later.
    q.InputEvent(VTask::kStart, 42);
    EXPECT_EQ(a->state(), 2);
    q.InputEvent(6);
    EXPECT_EQ(a->state(), 3);
    q.AddNewTask(p.task("b"));
    // The task in state 3 is still in the queue and b has not been started, yet both are told, the
    // head first.
    q.cancelalltask();
    EXPECT_EQ(q.count(), 0);
    EXPECT_EQ(p.log, (std::vector<std::string>{"five", "six 42", "a cancelled", "b cancelled"}));
}

// ---- the import ----------------------------------------------------------------------------------

struct Sent {
    uint32_t address;
    VXByteList bytes;
};

VXByteList le32(int64_t v) { return coverIntToList4(v); }

// Joins byte lists in the order given, here the three numbers of an acknowledgement.
VXByteList cat(std::initializer_list<VXByteList> parts)
{
    VXByteList out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Gives a mono file of 24-bit samples in which each data byte is the fill value. Different fills
// make files that can be told apart, and 10 samples come to 30 data bytes.
VXByteList mono24(size_t samples, uint8_t fill)
{
    return vxtest::WavBuilder().fmt(1, 1, 44100, 24).chunk("data", VXByteList(samples * 3, fill)).bytes();
}

class IrImport : public ::testing::Test {
protected:
    std::vector<Sent> sent;
    std::unique_ptr<VXAppModel> root;
    RecordingInteractions ui;
    // Counts calls of the normalisation callback. It stays 0 for the 44.1 kHz, 24-bit mono files
    // of mono24(), which can be written as they are.
    int normalised = 0;

    void SetUp() override
    {
        VXAppModelOptions options;
        // Records each message and reports it as sent, but answers nothing, so the import moves on
        // only through ack(), answerNames() or its own timers.
        options.transport = [this](uint32_t address, const std::optional<VXPayloadMap>& payload, int) {
            const auto bytes = payload ? VXMessageManager::instance().makeDataList(*payload) : std::optional<VXByteList>();
            sent.push_back({address, bytes.value_or(VXByteList())});
            return true;
        };
        root = std::make_unique<VXAppModel>(std::move(options));
    }
    // The model goes first because its transport writes into this fixture.
    void TearDown() override { root.reset(); }

    // With these values an unanswered write gives up after 4 x 60 = 240 ms, and an unanswered name
    // request after 4 x 40 = 160 ms. The waits in the tests are chosen against these two periods.
    IR_ImportTask::Timing fast() const
    {
        IR_ImportTask::Timing t;
        t.startDelayMs = 0;
        t.resendMs = 60;
        t.namesRepeatMs = 40;
        return t;
    }

    // The paths are invented and the contents come from the third argument, so both lists need the
    // same length as the slots. The task refers to objects in the model and must be destroyed
    // before it.
    std::unique_ptr<IR_ImportTask> task(QList<int> slots, QList<VXByteList> files, IR_ImportTask::Timing t)
    {
        QStringList paths, names;
        for (int i = 0; i < slots.size(); ++i) {
            names << QStringLiteral("File%1.wav").arg(i);
            paths << QStringLiteral("/picked/File%1.wav").arg(i);
        }
        // This normalisation only counts its calls and returns an empty path.
        IR_ImportTask::Services s{root->taskQueue(), root->userIRs(), root->deviceSession(), ui,
                                  [this](const QString&) { ++normalised; return QString(); }};
        return std::make_unique<IR_ImportTask>(s, slots, paths, files, names, t);
    }

    // Includes repeats, in sending order. The first four bytes of each tell which slot it is for.
    std::vector<Sent> writes() const
    {
        std::vector<Sent> out;
        for (const auto& s : sent)
            if (s.address == 0x4000000)
                out.push_back(s);
        return out;
    }
    int nameRequests() const
    {
        return int(std::count_if(sent.begin(), sent.end(), [](const Sent& s) { return s.address == 0x4000003; }));
    }
    // Unlike the answer to a capture delete, this one names the slot, numbered from 30 as in the
    // write itself: slot 4 is answered as 34. The import depends on it to tell a late answer from
    // the current one.
    void ack(int slot, int result = 1)
    {
        root->router().analysisData(0x6000000, cat({le32(0x4000000), le32(result), le32(slot + 30)}));
    }
    // Builds 50 names of 32 bytes, 1600 in all, with only the first byte of each set. What these
    // import tests need is the arrival of a complete list, not its content.
    void answerNames()
    {
        VXByteList names(50 * 32, 0);
        for (int i = 0; i < 50; ++i)
            names[size_t(i) * 32] = 0xFF;
        root->router().analysisData(0x4000003, names);
    }
    // Waits for at least n writes, so a test that must rule out an extra one checks the exact
    // count afterwards.
    bool waitWrites(size_t n, int ms = 3000)
    {
        return vxtest::spinUntil([&] { return writes().size() >= n; }, ms);
    }
    const RecordingInteractions::Shown* lastConfirm() const
    {
        for (auto it = ui.shown.rbegin(); it != ui.shown.rend(); ++it)
            if (it->kind == Kind::confirm)
                return &*it;
        return nullptr;
    }
};

TEST_F(IrImport, ThreeFilesGoOneAfterTheOtherEachAfterItsAcknowledgement)
{
    auto t = task({0, 4, 7}, {mono24(10, 1), mono24(10, 2), mono24(10, 3)}, fast());
    // The spies are attached before start(), otherwise the first progress text could be missed.
    QSignalSpy progress(t.get(), &IR_ImportTask::progressChanged);
    QSignalSpy dialogEnded(t.get(), &IR_ImportTask::dialogEnded);
    QSignalSpy progressEnded(t.get(), &IR_ImportTask::progressEnded);
    t->start();
    const int slots[] = {0, 4, 7};
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(waitWrites(size_t(k) + 1)) << k;
        // Nothing further leaves before the acknowledgement.
        QTest::qWait(15);
        ASSERT_EQ(writes().size(), size_t(k) + 1);
        EXPECT_EQ(CoverCharListToInt(writes().back().bytes, 4), 30 + slots[k]);
        // The length is fixed: 30 bytes of sample data still make a write of 8230 bytes.
        EXPECT_EQ(writes().back().bytes.size(), 8230u);
        ack(slots[k]);
    }
    // The name list is requested without further input, once the last slot has been acknowledged.
    ASSERT_TRUE(vxtest::spinUntil([&] { return nameRequests() == 1; }));
    EXPECT_EQ(writes().size(), 3u);
    EXPECT_EQ(t->acknowledged(), 3);
    QStringList texts;
    // The text is the signal's second argument. It is sent when a file starts and counts those
    // already done, so "3/3" does not appear.
    for (const auto& p : progress)
        texts << p.at(1).toString();
    EXPECT_EQ(texts, (QStringList{"0/3", "1/3", "2/3"}));
    // The answer is handled within this call, so the closing prompt can be read right after it.
    answerNames();
    const auto* done = lastConfirm();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->title, QStringLiteral("Import"));
    EXPECT_EQ(done->text, QStringLiteral("Import Success"));
    EXPECT_FALSE(done->cancellable);
    EXPECT_EQ(progressEnded.count(), 1);
    // The progress display is gone, but the dialog stays until the user has answered the success
    // prompt.
    EXPECT_EQ(dialogEnded.count(), 0);
    done->confirm();
    EXPECT_EQ(dialogEnded.count(), 1);
    EXPECT_EQ(root->taskQueue().count(), 0);
    EXPECT_EQ(normalised, 0);
}

TEST_F(IrImport, ASilentProcessorGetsFourWritesThenTheTimeOut)
{
    auto t = task({2}, {mono24(10, 1)}, fast());
    QSignalSpy dialogEnded(t.get(), &IR_ImportTask::dialogEnded);
    QElapsedTimer clock;
    clock.start();
    t->start();
    ASSERT_TRUE(vxtest::spinUntil([&] { return lastConfirm() != nullptr; }, 5000));
    const qint64 elapsed = clock.elapsed();
    // The first write and three repeats each get a full period of 60 ms, 240 in all. The 5 ms
    // allow for timers that fire slightly early.
    EXPECT_GE(elapsed, 4 * 60 - 5); // the fourth resend period ended first
    ASSERT_EQ(writes().size(), 4u);
    for (const auto& w : writes())
        EXPECT_EQ(w.bytes, writes().front().bytes);
    const auto* alert = lastConfirm();
    EXPECT_EQ(alert->title, QStringLiteral("Import IR"));
    EXPECT_EQ(alert->text, QStringLiteral("Data transfer timeout. Please try again."));
    EXPECT_FALSE(alert->cancellable);
    // Even a failed import asks for the names, since the processor may have stored a file whose
    // acknowledgement was lost.
    EXPECT_EQ(nameRequests(), 1);
    // The task has left the queue while its alert is still open, so an unanswered alert does not
    // hold up the next import.
    EXPECT_EQ(root->taskQueue().count(), 0);
    // Long enough for two more resend periods and three more name periods, had a timer been left
    // running.
    QTest::qWait(150);
    EXPECT_EQ(writes().size(), 4u); // nothing more after the time-out
    EXPECT_EQ(nameRequests(), 1);
    EXPECT_EQ(dialogEnded.count(), 0);
    alert->dismiss(); // closing it any way takes the dialogs
    EXPECT_EQ(dialogEnded.count(), 1);
}

TEST_F(IrImport, RefusalsAndOtherSlotsAnswersAreNoAcknowledgement)
{
    IR_ImportTask::Timing t0 = fast();
    // A longer period leaves room for the quiet check of 30 ms before the first repeat is due.
    t0.resendMs = 100;
    auto t = task({1, 2}, {mono24(10, 1), mono24(10, 2)}, t0);
    t->start();
    ASSERT_TRUE(waitWrites(1));
    ack(1, 0);  // refused
    ack(5);     // another slot
    // Result and slot would fit, as 31 is slot 1, but the operation address differs. All three
    // must match.
    root->router().analysisData(0x6000000, cat({le32(0x4000001), le32(1), le32(31)})); // another operation
    answerNames(); // another screen's name list: state 1 has no row for it
    QTest::qWait(30);
    EXPECT_EQ(writes().size(), 1u);
    EXPECT_EQ(t->acknowledged(), 0);
    // Three unsuitable answers have neither advanced the import nor stopped its resend timer.
    ASSERT_TRUE(waitWrites(2)); // the resend of the same file
    EXPECT_EQ(CoverCharListToInt(writes()[1].bytes, 4), 31);
    ack(1);
    ASSERT_TRUE(waitWrites(3));
    EXPECT_EQ(CoverCharListToInt(writes()[2].bytes, 4), 32);
    // By now slot 2 is expected. Taking this second answer for slot 1 would mark the second file
    // as done before the processor had confirmed it.
    ack(1); // the late answer to the resend of the first file
    QTest::qWait(30);
    EXPECT_EQ(writes().size(), 3u);
    // Counted from zero, so 1 is the second file, still waiting.
    EXPECT_EQ(t->nowIndex(), 1);
    ack(2);
    ASSERT_TRUE(vxtest::spinUntil([&] { return nameRequests() == 1; }));
    EXPECT_EQ(t->acknowledged(), 2);
}

TEST_F(IrImport, AFileThatCannotBeUsedAsksAndOkGoesOnWithTheNext)
{
    // Twenty zero bytes have no WAV header, so the first file cannot be used.
    auto t = task({0, 1}, {VXByteList(20, 0), mono24(10, 2)}, fast());
    t->start();
    ASSERT_TRUE(vxtest::spinUntil([&] { return lastConfirm() != nullptr; }));
    EXPECT_EQ(lastConfirm()->title, QStringLiteral("Import IR"));
    EXPECT_EQ(lastConfirm()->text, QStringLiteral("File0.wav file error, will it continue?"));
    EXPECT_TRUE(writes().empty());
    lastConfirm()->confirm();
    ASSERT_TRUE(waitWrites(1));
    // The skipped file keeps its place in the pairing: the second file still goes to slot 1, sent
    // as 31, and does not move up to slot 0.
    EXPECT_EQ(CoverCharListToInt(writes()[0].bytes, 4), 31);
    ack(1);
    ASSERT_TRUE(vxtest::spinUntil([&] { return nameRequests() == 1; }));
    answerNames();
    // One stored file is enough for the success text, although another was skipped.
    EXPECT_EQ(lastConfirm()->text, QStringLiteral("Import Success"));
}

TEST_F(IrImport, NoSuccessIsReportedWhenEveryFileFailed)
{
    auto t = task({0, 1}, {VXByteList(20, 0), VXByteList(40, 0)}, fast());
    t->start();
    for (int k = 0; k < 2; ++k) {
        // The first prompt stays in the record after it is answered, so the test waits for one
        // that is open and does not confirm the old one twice.
        ASSERT_TRUE(vxtest::spinUntil([&] { return lastConfirm() && lastConfirm()->isOpen(); })) << k;
        lastConfirm()->confirm();
    }
    // The import still goes through the name request when nothing was written, and its verdict
    // comes only after that.
    ASSERT_TRUE(vxtest::spinUntil([&] { return nameRequests() == 1; }));
    answerNames();
    const auto* end = lastConfirm();
    EXPECT_EQ(end->text, QStringLiteral("File import exception, please check the file and try again"));
    EXPECT_TRUE(writes().empty());
}

TEST_F(IrImport, CancellingAtAnUnusableFileEndsTheImportAndRefreshesTheNames)
{
    auto t = task({0, 1}, {VXByteList(20, 0), mono24(10, 2)}, fast());
    QSignalSpy dialogEnded(t.get(), &IR_ImportTask::dialogEnded);
    QSignalSpy ended(t.get(), &IR_ImportTask::ended);
    t->start();
    ASSERT_TRUE(vxtest::spinUntil([&] { return lastConfirm() != nullptr; }));
    // Dismissing the question means stop, where confirming it means go on with the next file.
    lastConfirm()->dismiss();
    ASSERT_TRUE(vxtest::spinUntil([&] { return dialogEnded.count() == 1; }));
    EXPECT_EQ(ended.count(), 1);
    // The names are requested once on the way out, but the import does not wait for the answer.
    EXPECT_EQ(nameRequests(), 1);
    EXPECT_EQ(root->taskQueue().count(), 0);
    QTest::qWait(150);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(nameRequests(), 1); // no repeats for an import that ended
}

TEST_F(IrImport, ANameListThatNeverComesIsAskedForThreeTimesMoreThenTheImportEnds)
{
    auto t = task({3}, {mono24(10, 1)}, fast());
    t->start();
    ASSERT_TRUE(waitWrites(1));
    ack(3);
    ASSERT_TRUE(vxtest::spinUntil([&] { return lastConfirm() != nullptr; }, 3000));
    // One request and three repeats, 40 ms apart with the scaled timers, and the end one period
    // after the last.
    EXPECT_EQ(nameRequests(), 4); // at 0, 2, 4 and 6 s; the end at 8 s
    // The file itself was acknowledged, so a missing name list does not turn the result into a
    // failure.
    EXPECT_EQ(lastConfirm()->text, QStringLiteral("Import Success"));
    EXPECT_EQ(root->taskQueue().count(), 0);
}

TEST_F(IrImport, TheProcessorGoingAwayEndsTheImportQuietly)
{
    auto t = task({0, 1}, {mono24(10, 1), mono24(10, 2)}, fast());
    QSignalSpy dialogEnded(t.get(), &IR_ImportTask::dialogEnded);
    t->start();
    ASSERT_TRUE(waitWrites(1));
    // Stands for the loss of the processor. The signal is checked on the next line without
    // waiting, so the import must end within this call.
    root->router().resetCurrentPatch();
    EXPECT_EQ(dialogEnded.count(), 1);
    EXPECT_EQ(root->taskQueue().count(), 0);
    // More than three resend periods, enough to show that the write still open is not repeated.
    QTest::qWait(200);
    EXPECT_EQ(writes().size(), 1u);
    EXPECT_EQ(lastConfirm(), nullptr);
}

TEST_F(IrImport, ASecondImportWaitsAndAThirdReplacesItAndClosesItsDialogs)
{
    auto a = task({0}, {mono24(10, 1)}, fast());
    auto b = task({1}, {mono24(10, 2)}, fast());
    auto c = task({2}, {mono24(10, 3)}, fast());
    QSignalSpy bEnded(b.get(), &IR_ImportTask::dialogEnded);
    a->start();
    // The first import must be under way before the others start, since only a waiting one can be
    // replaced.
    ASSERT_TRUE(waitWrites(1));
    b->start();
    // A start takes effect through the event loop, so the test waits until b is really in the
    // queue.
    ASSERT_TRUE(vxtest::spinUntil([&] { return root->taskQueue().count() == 2; }));
    c->start();
    // The queue holds one running and one waiting import. Adding c pushes b out, and b has to
    // close its dialogs although it sent nothing.
    ASSERT_TRUE(vxtest::spinUntil([&] { return bEnded.count() == 1; }));
    EXPECT_TRUE(b->hasEnded());
    ack(0);
    ASSERT_TRUE(vxtest::spinUntil([&] { return nameRequests() == 1; }));
    answerNames();
    // The success prompt of a has not been answered at this point, so the next import depends on
    // the end of the task, not on the user.
    ASSERT_TRUE(waitWrites(2)); // c starts once a has finished
    EXPECT_EQ(CoverCharListToInt(writes()[1].bytes, 4), 32);
}

TEST_F(IrImport, AnImportGoneWithItsScreenLeavesTheQueue)
{
    auto t = task({0}, {mono24(10, 1)}, fast());
    t->start();
    ASSERT_TRUE(waitWrites(1));
    // Destroying the import has to take its task out of the queue, or the next answer would run
    // actions on an object that no longer exists.
    t.reset();
    EXPECT_EQ(root->taskQueue().count(), 0);
    ack(0); // nobody left to step
    QTest::qWait(100);
    EXPECT_EQ(writes().size(), 1u);
}

// ---- the dialog's rules -----------------------------------------------------------------------

class IrImportDialog : public IrImport {
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        // The base class makes the model that the names are put into, so it has to run first.
        IrImport::SetUp();
        QList<VXUserIR> names;
        for (int i = 0; i < 50; ++i)
            names.append(VXUserIR{QStringLiteral("User IR %1").arg(i + 1)});
        // The names are set directly, so no request is sent and the record of messages stays
        // empty.
        root->userIRs().setNames(names);
    }
    QStringList files(const QStringList& names)
    {
        QStringList paths;
        for (const QString& n : names) {
            const QString path = dir.filePath(n);
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            // The fill is the file's position plus one, so each of the first files has its own
            // content.
            const VXByteList wav = mono24(10, uint8_t(paths.size() + 1));
            f.write(reinterpret_cast<const char*>(wav.data()), qint64(wav.size()));
            paths << path;
        }
        return paths;
    }
    std::unique_ptr<IRImportDialogController> controller()
    {
        IRImportDialogController::Services s{root->taskQueue(), root->userIRs(), root->deviceSession(), ui,
                                             [](const QString&) { return QString(); }, fast()};
        return std::make_unique<IRImportDialogController>(s);
    }
    const RecordingInteractions::Shown* last(Kind kind) const
    {
        for (auto it = ui.shown.rbegin(); it != ui.shown.rend(); ++it)
            if (it->kind == kind)
                return &*it;
        return nullptr;
    }
};

TEST_F(IrImportDialog, TicksDecideTheSlotsInPickerOrder)
{
    auto c = controller();
    ASSERT_TRUE(c->takeFiles(files({"A.wav", "B.wav", "C.wav"})));
    // Attached after the files were taken, so it counts the ticks alone, one signal each.
    QSignalSpy changed(c.get(), &IRImportDialogController::changed);
    EXPECT_EQ(c->countText(), QStringLiteral("Select Location (0 / 3)"));
    EXPECT_EQ(c->slotNames().size(), 50);
    EXPECT_FALSE(c->import()); // too few ticked
    // Ticked out of order on purpose. The files are paired with the slots in ascending order, so A
    // goes to 1, B to 4 and C to 9.
    for (int slot : {4, 1, 9})
        c->tick(slot, true);
    EXPECT_EQ(c->countText(), QStringLiteral("Select Location (3 / 3)"));
    // The mark for all goes on by itself when as many slots are ticked as there are files, and off
    // again when one is removed.
    EXPECT_TRUE(c->selection()->allSelect());
    EXPECT_EQ(changed.count(), 3);
    // With three files a fourth tick is refused. It leaves the earlier ticks alone and gives a
    // hint instead.
    c->tick(12, true); // a fourth
    EXPECT_FALSE(c->selection()->isTicked(12));
    ASSERT_NE(last(Kind::toast), nullptr);
    EXPECT_EQ(last(Kind::toast)->text, QStringLiteral("The selected locations are already more than the IR files your selected."));
    EXPECT_EQ(last(Kind::toast)->toastKind, VXToastKind::hint);
    c->tick(9, false);
    EXPECT_FALSE(c->selection()->allSelect());
    c->tick(9, true);
    ASSERT_TRUE(c->import());
    const auto* progress = last(Kind::progress);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->title, QStringLiteral("Import IR..."));
    EXPECT_EQ(progress->progress->status(), QStringLiteral("0/3"));
    const int expected[] = {1, 4, 9};
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(waitWrites(size_t(k) + 1));
        EXPECT_EQ(CoverCharListToInt(writes()[size_t(k)].bytes, 4), 30 + expected[k]);
        // The name field follows the four-byte slot number, takes 32 bytes and holds the file name
        // without its extension.
        EXPECT_EQ(getDataString(VXByteSpan(writes()[size_t(k)].bytes).subspan(4, 32)), QString(QChar('A' + k)));
        ack(expected[k]);
    }
    EXPECT_EQ(progress->progress->status(), QStringLiteral("2/3"));
    ASSERT_TRUE(vxtest::spinUntil([&] { return nameRequests() == 1; }));
    QSignalSpy close(c.get(), &IRImportDialogController::closeRequested);
    answerNames();
    EXPECT_FALSE(progress->isOpen());
    last(Kind::confirm)->confirm();
    EXPECT_EQ(close.count(), 1);
}

TEST_F(IrImportDialog, AllSelectTicksTheLowestFreeSlotsAndOffClearsThem)
{
    auto c = controller();
    ASSERT_TRUE(c->takeFiles(files({"A.wav", "B.wav", "C.wav"})));
    // The slot ticked by hand is kept. Three files need two more, and the lowest free ones are 0
    // and 2.
    c->tick(1, true);
    c->setAllSelect(true);
    EXPECT_EQ(c->selection()->selected(), (QList<int>{0, 1, 2}));
    // Switching off clears the hand-made tick as well, not only those that were added.
    c->setAllSelect(false);
    EXPECT_TRUE(c->selection()->selected().isEmpty());
    EXPECT_EQ(c->countText(), QStringLiteral("Select Location (0 / 3)"));
    c->tapAllSelectText();
    EXPECT_EQ(c->selection()->selected(), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(c->selection()->allSelect());
}

struct PickCase {
    const char* what;
    QStringList names;
    // When true, no prompt may appear and the three fields after it are not compared.
    bool opens;
    QString title;
    QString text;
    bool cancellable;
};

// Takes its setup from the dialog fixture, so each case gets a new model and its own folder.
class IrImportPicks : public IrImportDialog, public ::testing::WithParamInterface<PickCase> {};

TEST_P(IrImportPicks, PickedFilesAreCheckedBeforeTheDialogOpens)
{
    const auto& p = GetParam();
    auto c = controller();
    EXPECT_EQ(c->takeFiles(files(p.names)), p.opens) << p.what;
    if (p.opens) {
        EXPECT_EQ(last(Kind::confirm), nullptr) << p.what;
        return;
    }
    const auto* prompt = last(Kind::confirm);
    ASSERT_NE(prompt, nullptr) << p.what;
    EXPECT_EQ(prompt->title, p.title) << p.what;
    EXPECT_EQ(prompt->text, p.text) << p.what;
    EXPECT_EQ(prompt->cancellable, p.cancellable) << p.what;
}

// Numbers the files from 0, so 50 files end at "IR 49.wav".
QStringList numbered(int n, const QString& pattern = QStringLiteral("IR %1.wav"))
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << pattern.arg(i);
    return out;
}

const QString kUnsupported = QStringLiteral("The audio file name you selected contains unsupported characters. please try again.");

// Several cases break two rules at once to fix the order of the checks: a wrong file type and too
// many files are both reported before an unsupported name. The limit itself is allowed, 50 files
// pass and 51 do not.
INSTANTIATE_TEST_SUITE_P(
    IrImportDialog, IrImportPicks,
    ::testing::Values(
        PickCase{"50 files", numbered(50), true, {}, {}, true},
        PickCase{"51 files", numbered(51), false, "Warning", "The number of files imported into IR cannot exceed 50", false},
        PickCase{"51 files with an accented name: the count goes first", numbered(50) << QString::fromUtf8("Caf\xc3\xa9.wav"),
                 false, "Warning", "The number of files imported into IR cannot exceed 50", false},
        PickCase{"an accented letter", {QString::fromUtf8("Caf\xc3\xa9.wav")}, false, "Warning", kUnsupported, true},
        PickCase{"brackets, quotes and a dollar", {QStringLiteral("Cab (4x12) 'V30' $1 [a] {b}.wav")}, true, {}, {}, true},
        PickCase{"upper-case extension", {QStringLiteral("Room.WAV")}, true, {}, {}, true},
        PickCase{"another type goes first", {QString::fromUtf8("Caf\xc3\xa9.wav"), QStringLiteral("Patch.prst")}, false,
                 "Wrong file type", "", true}));

TEST_F(IrImportDialog, AFileThatCannotBeReadGetsTheNameWarning)
{
    auto c = controller();
    // The name has no unusual character, but the file does not exist. Failing to read it leads to
    // the same warning as an unsupported name.
    EXPECT_FALSE(c->takeFiles({dir.filePath(QStringLiteral("missing.wav"))}));
    EXPECT_EQ(last(Kind::confirm)->text, kUnsupported);
}

TEST_F(IrImportDialog, WithoutANameListTheDialogHasNoRowsAndCannotImport)
{
    // Replaces the names from SetUp() before the controller is made. The files are still accepted,
    // but there is no slot to tick, so selecting all has no effect and the import is refused.
    root->userIRs().setNames({});
    auto c = controller();
    ASSERT_TRUE(c->takeFiles(files({"A.wav"})));
    EXPECT_TRUE(c->slotNames().isEmpty());
    c->setAllSelect(true);
    EXPECT_FALSE(c->selection()->canImport());
    EXPECT_FALSE(c->import());
}

} // namespace
