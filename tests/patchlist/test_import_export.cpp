// Patch file import and export without screens: which picked files an import takes, the worker's
// classification, the export's decisions per patch with the user's answers, file names and write
// failures, and the capture export's records, names and checks.
#include "PatchFilesSupport.h"
#include "PatchListFixture.h"

#include "model/VXModelExport.h"
#include "model/VXPresetImport.h"
#include "model/VXToneCatchExport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>

#include <sys/stat.h>

namespace {

using namespace VXPresetImport;
using patchfiles::stream;

// Neither /x nor /nowhere needs to exist: checkPicked judges the paths by their number and
// extension, so the test creates no files.
TEST(PatchImportChoice, PickedFilesAreRefusedBeforeAnyIsRead)
{
    QStringList three{"/x/a.prst", "/x/b.c.prst", "/x/prst"};
    EXPECT_EQ(checkPicked(three), Refusal::none); // the whole name without a dot is its extension
    QStringList many;
    // The loop yields 0 to 299, exactly the 300 files still accepted; adding 300.prst below makes
    // 301, the first count refused.
    for (int i = 0; i < 300; ++i)
        many << QStringLiteral("/nowhere/%1.prst").arg(i);
    EXPECT_EQ(checkPicked(many), Refusal::none);
    many << QStringLiteral("/nowhere/300.prst");
    EXPECT_EQ(checkPicked(many), Refusal::tooMany);
    // The extension must match in case, and just the part after the last dot counts: b.c.prst
    // passed above, while a.prst.bak fails here. The good ok.prst beside the bad name shows that
    // one wrong file refuses the whole selection.
    for (const char* bad : {"/x/a.PRST", "/x/a.Prst", "/x/a.prs", "/x/a.prst.bak", "/x/a"})
        EXPECT_EQ(checkPicked({"/x/ok.prst", QString::fromLatin1(bad)}), Refusal::badExtension) << bad;
}

// The files are written by the member initialisers, which run in declaration order, so dir must
// stay the first member. GoogleTest builds a new fixture object for each test, so the tests share
// no files.
class ImportClassificationTest : public ::testing::Test {
protected:
    vxtest::TempDir dir;
    QString normal = patchfiles::patchFile(dir, "normal.prst", stream("Clean"));
    QString userIR = patchfiles::patchFile(dir, "ir.prst", stream("Room", true));
    QString old = patchfiles::write(dir, "old.prst", patchfiles::committedFixture("sample_old.prst"));
    QString filled = patchfiles::write(dir, "filled.prst", patchfiles::committedFixture("filled.prst"));
    QString emptyList = patchfiles::write(dir, "empty.prst", QByteArray("[]").toBase64());
    // Valid Base64 around a valid JSON list, so the file is well formed, but its elements hold no
    // patch. It is expected to be dropped like the empty list, not treated as corrupt.
    QString noStream = patchfiles::write(dir, "nostream.prst", QByteArray("[1,2,3]").toBase64());
    QString emptyText = patchfiles::write(dir, "emptytext.prst", QByteArray("    "));
    // The length is given because the bytes include a zero: without it QByteArray would stop there
    // and keep 3 of the 6 bytes.
    QString binary = patchfiles::write(dir, "binary.prst", QByteArray("\x01\xff\xfe\x00zz", 6));
    // This decodes from Base64 to valid JSON, but to an object where a list is expected, so it
    // fails one step later than the binary file.
    QString notJson = patchfiles::write(dir, "notjson.prst", QByteArray("{\"a\":1}").toBase64());
    QString tiny = patchfiles::write(dir, "tiny.prst", QByteArray("ab"));
    // Just the path is built and nothing is written, so reading it must fail.
    QString missing = QString::fromStdString(dir.file("missing.prst"));
};

TEST_F(ImportClassificationTest, EachFileByItsForm)
{
    struct Case {
        const char* what;
        QString path;
        int code;
        // Code -1 covers two outcomes, and this flag tells them apart: a readable list without a
        // patch (false) is merely dropped, while an unreadable file (true) makes the whole import
        // fail.
        bool malformed;
    };
    const Case cases[] = {
        {"current form", normal, 0, false},     {"current form, user IRs", userIR, -2, false},
        {"old form", old, 1, false},            {"committed fixture", filled, 0, false},
        {"an empty list", emptyList, -1, false}, {"no stream after decompression", noStream, -1, false},
        {"not Base64", emptyText, -1, true},    {"binary", binary, -1, true},
        {"not a list", notJson, -1, true},      {"shorter than a header", tiny, -1, true},
        {"missing", missing, -1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Declared inside the loop so that a true left by one case can't satisfy the next.
        bool malformed = false;
        EXPECT_EQ(classifyRead(readFile(k.path), &malformed), k.code);
        EXPECT_EQ(malformed, k.malformed);
    }
}

TEST_F(ImportClassificationTest, GroupsAndAnswers)
{
    // The user-IR file is picked first, yet it comes last in the confirmed list below: the
    // accepted files are the normal group in picked order, followed by the user-IR group. The old
    // form joins the normal group, and the empty list vanishes without setting failed.
    const Classification c = classify({userIR, normal, emptyList, old});
    EXPECT_FALSE(c.failed);
    EXPECT_EQ(c.normal, (QStringList{normal, old}));
    EXPECT_EQ(c.userIR, (QStringList{userIR}));
    EXPECT_TRUE(needsUserIrAnswer(c));
    EXPECT_EQ(accepted(c, UserIrAnswer::confirm), (QStringList{normal, old, userIR}));
    EXPECT_EQ(accepted(c, UserIrAnswer::cancel), (QStringList{normal, old}));
    // Dismissing differs from Cancel: Cancel gives up the user-IR patches alone, while dismissing
    // gives up the normal ones too.
    EXPECT_TRUE(accepted(c, UserIrAnswer::dismiss).isEmpty());

    // Only user-IR patches: Cancel leaves nothing.
    const Classification onlyIR = classify({userIR});
    EXPECT_TRUE(accepted(onlyIR, UserIrAnswer::cancel).isEmpty());
    // One corrupt file refuses all; so do files that are all dropped.
    EXPECT_TRUE(refuses(classify({normal, binary, old})));
    // The good file is read before the corrupt one, so this shows that a failure also clears what
    // was already collected.
    EXPECT_TRUE(classify({normal, binary}).normal.isEmpty());
    EXPECT_TRUE(refuses(classify({emptyList, noStream})));
    EXPECT_FALSE(needsUserIrAnswer(classify({normal})));
}

TEST_F(ImportClassificationTest, TheWorkerGivesTheSameResultAndStopsAtACorruptFile)
{
    // 40 paths in a repeating pattern of three: 14 user-IR, 13 current and 13 old, so the worker
    // should return 26 normal and 14 user-IR paths, in the same order as the direct call.
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths << (i % 3 == 0 ? userIR : i % 3 == 1 ? normal : old);
    VXPresetClassifier worker;
    // The spy is connected before start, so a quickly finished worker can't signal unseen. Its
    // wait runs the event loop while the worker reads.
    QSignalSpy finished(&worker, &VXPresetClassifier::finished);
    worker.start(paths);
    EXPECT_TRUE(worker.isRunning());
    ASSERT_TRUE(finished.wait(10000));
    const Classification direct = classify(paths);
    EXPECT_EQ(worker.result().normal, direct.normal);
    EXPECT_EQ(worker.result().userIR, direct.userIR);
    EXPECT_FALSE(worker.isRunning());

    VXPresetClassifier refused;
    QSignalSpy done(&refused, &VXPresetClassifier::finished);
    refused.start({normal, binary, normal});
    ASSERT_TRUE(done.wait(10000));
    EXPECT_TRUE(refused.result().failed);
    EXPECT_TRUE(refuses(refused.result()));
}

TEST_F(ImportClassificationTest, ADestroyedClassifierStopsItsWorker)
{
    // A long list makes it likely that the worker is still reading when the classifier is
    // destroyed.
    QStringList paths;
    for (int i = 0; i < 300; ++i)
        paths << normal;
    auto worker = std::make_unique<VXPresetClassifier>();
    worker->start(paths);
    worker.reset(); // waits for the worker; nothing is delivered afterwards
    // Runs whatever is still queued, so a result addressed to the destroyed classifier would do
    // its harm here, inside the test. There is no value to compare: getting past this line is the
    // check.
    vxtest::drainPosted();
    SUCCEED();
}

// ---- export -------------------------------------------------------------------------------------

class ExportTest : public PatchListTest {
protected:
    void SetUp() override
    {
        PatchListTest::SetUp();
        // Capture slots 2 and 4 are used.
        VXByteList list(170, 0);
        // Ten bytes follow the first 170, one for each capture slot from 0 to 9; a 1 at 170 + slot
        // marks that slot as used. Slot 3 stays free, which the decision cases below rely on.
        list.resize(180, 0);
        list[170 + 2] = 1;
        list[170 + 4] = 1;
        root->captures().readToneCatchList(list);
        folder = QString::fromStdString(dir.path().string());
    }
    // Builds the export without starting it, so a test can first connect its answers to
    // questionAsked or change the save path.
    std::unique_ptr<VXModelExport> make(QList<int> indices)
    {
        auto task = std::make_unique<VXModelExport>(indices, lib(), root->connectedDevice(), root->presetLinks());
        task->setSavePath(folder);
        // Short enough for the silence test to see the export end well within its three-second
        // wait.
        task->setTiming({300});
        return task;
    }
    // The processor answers the request for patch `index` with `s`.
    void answer(int index, const VXByteList& s) { router().analysisData(0x1000001, concat({le4(index), s})); }
    QStringList files() const
    {
        // Sorted by name, so expected lists follow the alphabet and not the order of writing.
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    vxtest::TempDir dir;
    QString folder;
};

TEST_F(ExportTest, FilesAreNamedByBankPositionAndNameAndNeverOverwritten)
{
    // The file takes its name from the list row, not from the stream, which is called just Lead.
    // Index 7 with five patches to a bank is 7 / 5 = 1 and 7 % 5 = 2, so bank 02, position 3. The
    // slash and colon become %2F and %3A.
    nameRow(7, QStringLiteral("Lead/Solo: 2"));
    for (int round = 0; round < 2; ++round) {
        auto task = make({7});
        task->startGetPresets();
        ASSERT_EQ(sentTo(0x1000001).back(), request(0x1000001, "07 00 00 00"));
        answer(7, stream("Lead"));
        EXPECT_EQ(task->exportState(), VXModelExport::done);
    }
    // The second round finds the name taken and puts " 1" before the extension. The numbered file
    // is listed first because a space sorts before a dot.
    EXPECT_EQ(files(), (QStringList{"A02-3-Lead%2FSolo%3A 2 1.prst", "A02-3-Lead%2FSolo%3A 2.prst"}));
    // Each file holds the patch in the current form.
    QFile f(folder + QStringLiteral("/A02-3-Lead%2FSolo%3A 2.prst"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), VXPresetFile::encodePresetFileText(stream("Lead")));
    // The QX-510 numbers its banks from 0.
    setDevice(VXDeviceModel::qx510, QStringLiteral("V1.3.5"));
    // Three patches to a bank here: 7 / 3 = 2 and 7 % 3 = 1 give bank 02, which is not raised by
    // one, and position 2.
    EXPECT_EQ(VXModelExport::baseName(VXDeviceModel::qx510, 7, QStringLiteral("x")), "A02-2-x");
}

TEST_F(ExportTest, DecisionsPerPatchWithTheUsersAnswers)
{
    struct Patch {
        bool userIR;
        int capture; // -1 none
    };
    // The answers double as expectations: psExportToneNone and -1 mean that the question must not
    // come up, and the counters below check this.
    struct Case {
        const char* what;
        QList<Patch> patches;
        PsExportToneOperate captureAnswer; // psExportToneNone: never asked
        int irAnswer;                      // -1 never asked, 0 Cancel, 1 OK
        QList<bool> written;
        QList<int> captureSlots;
    };
    using T = PsExportToneOperate;
    // In the case with several patches, Cancel on captures drops the first patch and also the
    // third, although user IRs are accepted, because it uses capture 4. The second has neither,
    // and the fourth is written thanks to the OK. In the case with captures, slot 2 is used twice
    // but listed once.
    const Case cases[] = {
        {"one patch with a capture, Cancel", {{false, 2}}, T::psExportCancel, -1, {false}, {}},
        {"the second of three with a capture, Only Patch", {{false, -1}, {false, 2}, {false, -1}}, T::psExportOnlyPatch,
         -1, {true, true, true}, {}},
        {"two user-IR patches, OK", {{true, -1}, {true, -1}}, T::psExportToneNone, 1, {true, true}, {}},
        {"two user-IR patches, Cancel", {{true, -1}, {true, -1}}, T::psExportToneNone, 0, {false, false}, {}},
        {"Cancel on captures with several", {{false, 2}, {false, -1}, {true, 4}, {true, -1}}, T::psExportCancel, 1,
         {false, true, false, true}, {}},
        {"with captures", {{false, 2}, {false, 4}, {false, 2}}, T::psExportWithTone, -1, {true, true, true}, {2, 4}},
        {"a capture slot that is free counts as none", {{false, 3}}, T::psExportToneNone, -1, {true}, {}},
    };
    // Raised by 10 after each case, so the third case exports patches 20 and 21. The cases share
    // one folder, and this keeps their file names apart.
    int base = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QList<int> indices;
        for (int i = 0; i < k.patches.size(); ++i)
            indices << base + i;
        auto task = make(indices);
        int captureQuestions = 0, irQuestions = 0;
        // The answer is given inside the signal, so the export goes on without an event loop and
        // can be checked right after the last patch arrives. Counting shows that one answer holds
        // for the later patches with the same question.
        QObject::connect(task.get(), &VXModelExport::questionAsked, [&](VXModelExport::Question q) {
            if (q == VXModelExport::Question::captures) {
                ++captureQuestions;
                task->answerCaptures(k.captureAnswer);
            } else {
                ++irQuestions;
                task->answerUserIRs(k.irAnswer == 1);
            }
        });
        task->startGetPresets();
        // Patches must be answered in the order of indices, since an answer is accepted just for
        // the patch currently asked for.
        for (int i = 0; i < k.patches.size(); ++i)
            answer(base + i, stream(QStringLiteral("P%1").arg(base + i), k.patches[i].userIR, k.patches[i].capture));
        EXPECT_EQ(task->exportState(), VXModelExport::done);
        EXPECT_EQ(captureQuestions, k.captureAnswer == T::psExportToneNone ? 0 : 1);
        EXPECT_EQ(irQuestions, k.irAnswer < 0 ? 0 : 1);
        // A patch left out still has its entry, with an empty file name, so results can be matched
        // to patches by position.
        ASSERT_EQ(task->exportedFiles().size(), size_t(k.patches.size()));
        for (int i = 0; i < k.patches.size(); ++i)
            EXPECT_EQ(!task->exportedFiles()[size_t(i)].second.isEmpty(), k.written[i]) << i;
        EXPECT_EQ(task->toneCatchSlots(), k.captureSlots);
        base += 10;
    }
}

TEST_F(ExportTest, TheCapturesFollowTheirPatches)
{
    auto task = make({0, 7});
    QObject::connect(task.get(), &VXModelExport::questionAsked,
                     [&](VXModelExport::Question) { task->answerCaptures(PsExportToneOperate::psExportWithTone); });
    task->startGetPresets();
    answer(0, stream("A", false, 2));
    answer(7, stream("B", false, 2));
    EXPECT_EQ(task->toneCatchSlots(), (QList<int>{2}));
    // The slot is exported once but remembers both patches. A map of this shape goes to
    // setPresetMap in the capture export, where the patch numbers become part of the file name.
    EXPECT_EQ(task->toneCatchPresets().value(2), (QList<int>{0, 7}));
}

TEST_F(ExportTest, OnlyTheAwaitedAnswerCountsAndSilenceTimesOut)
{
    auto task = make({2, 7});
    QSignalSpy ended(task.get(), &VXModelExport::ended);
    task->startGetPresets();
    answer(7, stream("early")); // not the one asked for
    EXPECT_EQ(task->answeredCount(), 0);
    answer(2, stream("two"));
    // Patch 7 is requested although its data came earlier: the early answer was dropped, not kept
    // for later.
    EXPECT_EQ(sentTo(0x1000001).back(), request(0x1000001, "07 00 00 00"));
    ASSERT_TRUE(ended.wait(3000));
    EXPECT_EQ(task->exportState(), VXModelExport::timedOut);
    // The file of patch 2, written before the time-out, stays.
    EXPECT_EQ(files().size(), 1);
    answer(7, stream("late")); // after the end: nothing
    EXPECT_EQ(files().size(), 1);
}

TEST_F(ExportTest, AFileThatCannotBeWrittenEndsTheExport)
{
    auto task = make({2, 7});
    // Replaces the folder set by make. The missing folders are not created, so the first write
    // fails.
    task->setSavePath(folder + QStringLiteral("/no/such/folder"));
    QSignalSpy ended(task.get(), &VXModelExport::ended);
    task->startGetPresets();
    answer(2, stream("two"));
    // No waiting is needed: the failed write ends the export while the answer is still being
    // handled.
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(task->exportState(), VXModelExport::writeFailed);
    EXPECT_FALSE(task->checkExportRealAllDone());
    EXPECT_EQ(sentTo(0x1000001).size(), 1u); // nothing more asked
}

// ---- captures -------------------------------------------------------------------------------------

TEST(CaptureFileNames, NameOrDefaultThenPatchesThenSafeCharacters)
{
    struct Case {
        const char* name;
        int slot;
        QList<int> presets;
        bool renamed;
        const char* file;
    };
    // Slots count from 0 and default names from 1, so slot 2 gives 3; the renamed flag selects the
    // other default. Dots and slashes turn into X, and an escape such as %3A becomes a single X,
    // not three characters.
    const Case cases[] = {
        {"Lead", 0, {0, 7}, false, "Lead( A01-1 A02-3 )"},
        {"", 2, {}, false, "Vedo Dadez 3"},
        {"", 2, {}, true, "Dodod Evuda 3"},
        {"a.b/c", 1, {}, false, "aXbXc"},
        {"x%3Ay", 1, {}, false, "xXy"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(VXToneCatchExportUtils::captureFileName(QString::fromLatin1(k.name), k.slot, k.presets,
                                                           VXDeviceModel::qx720, k.renamed),
                  k.file)
            << k.name;
}

class CaptureExportTest : public ExportTest {
protected:
    // Hides the make of ExportTest, so tests in this class get capture exports.
    std::unique_ptr<VXToneCatchExportUtils> make(QList<int> ids, QString where)
    {
        auto e = std::make_unique<VXToneCatchExportUtils>(ids, where, root->captures(), root->connectedDevice());
        // The second value is the number of resends: with 3, an unanswered slot is requested four
        // times in all, as the time-out test counts.
        e->setTiming({60, 3});
        return e;
    }
    void answerCapture(const VXByteList& record) { router().analysisData(0x7000000, record); }
};

TEST_F(CaptureExportTest, EachRequestedSlotBecomesItsFile)
{
    auto e = make({2, 4}, folder);
    e->setPresetMap({{2, {0, 7}}});
    QSignalSpy ended(e.get(), &VXToneCatchExportUtils::ended);
    e->startExport();
    EXPECT_EQ(sentTo(0x7000000).back(), request(0x7000000, "02 00 00 00"));
    const VXByteList two = patchfiles::capture(2), four = patchfiles::capture(4);
    answerCapture(patchfiles::captureRecord(2, "Lead", two));
    EXPECT_EQ(sentTo(0x7000000).back(), request(0x7000000, "04 00 00 00"));
    // A late duplicate of slot 2 while slot 4 is awaited is not slot 4's file.
    answerCapture(patchfiles::captureRecord(2, "Lead", two));
    // The index is the position in the requested list {2, 4}, not a slot number: 1 means that slot
    // 4 is still awaited.
    EXPECT_EQ(e->index(), 1);
    answerCapture(patchfiles::captureRecord(4, "", four));
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(e->state(), VXToneCatchExportUtils::done);
    // Slot 4 has no name and no entry in the preset map, so its file gets the default name with 4
    // + 1 and no patch numbers.
    EXPECT_EQ(files(), (QStringList{"Lead( A01-1 A02-3 ).clo", "Vedo Dadez 5.clo"}));
    QFile f(folder + QStringLiteral("/Lead( A01-1 A02-3 ).clo"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file holds the bare capture; the record's leading fields and name are not written.
    EXPECT_EQ(VXByteList(bytes.begin(), bytes.end()), two);
}

TEST_F(CaptureExportTest, ATakenNameGetsANumber)
{
    // Slot 2 without a name leads to exactly this file name, so the export must move on to "(1)".
    // Captures put the number in brackets, unlike patches.
    patchfiles::write(dir, "Vedo Dadez 3.clo", "x");
    auto e = make({2}, folder);
    e->startExport();
    answerCapture(patchfiles::captureRecord(2, "", patchfiles::capture(1)));
    EXPECT_EQ(e->files(), (QStringList{folder + "/Vedo Dadez 3(1).clo"}));
}

TEST_F(CaptureExportTest, ARecordThatFailsItsChecksEndsTheExport)
{
    VXByteList badSum = patchfiles::captureRecord(2, "x", patchfiles::capture(1));
    // Changing the finished record breaks its outer sum and leaves the capture intact.
    badSum[0] ^= 1;
    VXByteList badCapture = patchfiles::capture(1);
    // Here the capture is damaged before the record is built around it, so that the capture's own
    // CRC is what fails, not the record's sum.
    badCapture[200] ^= 1;
    const VXByteList brokenCrc = patchfiles::captureRecord(2, "x", badCapture);
    const VXByteList shortRecord{0, 0, 0, 0, 2, 0, 0, 0, 'x'};
    struct Case {
        const char* what;
        VXByteList record;
        QString where;
    };
    const Case cases[] = {
        {"sum", badSum, folder},
        {"capture CRC", brokenCrc, folder},
        {"under 32 bytes", shortRecord, folder},
        {"unwritable folder", patchfiles::captureRecord(2, "x", patchfiles::capture(1)), folder + "/missing"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Two slots are requested so that an export wrongly going on after the failure would show
        // itself by asking for slot 4.
        auto e = make({2, 4}, k.where);
        QSignalSpy ended(e.get(), &VXToneCatchExportUtils::ended);
        e->startExport();
        // Sent messages pile up over the cases, so the count is taken after the first request and
        // compared, not checked against a fixed number.
        const size_t requests = sentTo(0x7000000).size();
        answerCapture(k.record);
        ASSERT_EQ(ended.count(), 1);
        EXPECT_EQ(e->state(), VXToneCatchExportUtils::failed);
        EXPECT_EQ(sentTo(0x7000000).size(), requests); // nothing more requested
    }
}

TEST_F(CaptureExportTest, UnansweredRequestsAreResentThenItTimesOut)
{
    auto e = make({2}, folder);
    QSignalSpy ended(e.get(), &VXToneCatchExportUtils::ended);
    e->startExport();
    ASSERT_TRUE(ended.wait(3000));
    EXPECT_EQ(e->state(), VXToneCatchExportUtils::timedOut);
    EXPECT_EQ(sentTo(0x7000000).size(), 4u);
    answerCapture(patchfiles::captureRecord(2, "x", patchfiles::capture(1)));
    // An answer after the time-out creates no file, even though the record itself is valid.
    EXPECT_TRUE(e->files().isEmpty());
}

TEST_F(CaptureExportTest, WithoutAFolderTheFilesAreStagedPrivately)
{
    // With no slots to fetch, the export is done as soon as it starts, which leaves just the
    // choice of folder to check.
    auto e = make({}, QString());
    e->startExport();
    EXPECT_EQ(e->state(), VXToneCatchExportUtils::done);
    const QString staged = e->folder();
    ASSERT_FALSE(staged.isEmpty());
    EXPECT_TRUE(staged.endsWith(QStringLiteral("/PresetsChace")));
    struct stat parent {};
    // lstat doesn't follow a symbolic link, so the mode and owner checked below belong to the
    // entry at this path and not to a link's target.
    ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(staged).path()).constData(), &parent), 0);
    // The mask covers the group and other bits: mode 0700 gives 0, while 0755 would give 055.
    EXPECT_EQ(parent.st_mode & 077, 0u); // no one else may enter
    EXPECT_EQ(parent.st_uid, ::getuid());
    // The folder is emptied for each export that uses it.
    QFile(staged + QStringLiteral("/old.clo")).open(QIODevice::WriteOnly);
    auto again = make({}, QString());
    again->startExport();
    // This also shows that the second export uses the same folder as the first: in another folder,
    // old.clo would have survived.
    EXPECT_FALSE(QFileInfo::exists(staged + QStringLiteral("/old.clo")));
}

} // namespace
