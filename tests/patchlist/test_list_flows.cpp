// The row menu's operations from the first prompt to the last toast, with the interactions port's
// recording stand-in and the processor's acknowledgements handed to the router: import (pick,
// refusals, the user-IR prompt, destinations, the batch), export (folder, the capture prompt, the
// capture export), clear, style and upload, and what an operation that ends early leaves behind.
#include "PatchFilesSupport.h"
#include "PatchListFixture.h"

#include <QDir>
#include <QFileInfo>

namespace {

using patchfiles::stream;

// Each test plays both outside parties: it answers prompts through the records in interactions,
// and it answers the processor through ack() or router().analysisData(). An operation therefore
// advances only as far as the test lets it, and leaving out an answer is how the timeout cases are
// made.
class ListFlowTest : public PatchListTest {
protected:
    void SetUp() override
    {
        PatchListTest::SetUp();
        folder = QString::fromStdString(dir.path().string());
    }
    // Null when no pick is open, which the save-first test relies on to show that an export was
    // abandoned.
    const vxtest::RecordingInteractions::Shown* pickOpen() { return interactions.open(Kind::pick); }
    // Drops each toast's kind and keeps the order, so back() is the latest message. Calling back()
    // needs at least one toast to have been shown.
    QStringList toastTexts() const
    {
        QStringList out;
        for (const auto& [text, kind] : interactions.toasts())
            out << text;
        return out;
    }
    // Acknowledges every item of the import as it is written.
    void acknowledgeImports(int count)
    {
        // Pass n waits until n + 1 writes exist, then answers the one at index n. The patch number
        // comes from the first four bytes of that write, so 05 00 00 00 is acknowledged as patch 5
        // whatever order the caller chose. A failed wait leaves only this helper, so the caller
        // still has to check the number of writes itself.
        for (int n = 0; n < count; ++n) {
            ASSERT_TRUE(vxtest::spinUntil([&] { return sentTo(0x1000001).size() > size_t(n); }, 3000));
            const VXByteList b = sentTo(0x1000001)[size_t(n)].bytes;
            ack(0x1000001, 1, int(CoverCharListToInt(b, 4)));
        }
    }

    vxtest::TempDir dir;
    QString folder;
};

TEST_F(ListFlowTest, ImportThreeFilesIntoChosenPatches)
{
    const QString b = patchfiles::patchFile(dir, "b.prst", stream("Bravo"));
    const QString a = patchfiles::patchFile(dir, "a.prst", stream("Alpha"));
    const QString c = patchfiles::patchFile(dir, "c.prst", stream("Charlie"));
    operations->importPatches(false, 5);
    ASSERT_EQ(interactions.openCount(Kind::busy), 1u);
    ASSERT_NE(pickOpen(), nullptr);
    // Picked as b, c, a and created as b, a, c, so neither order can pass for the sorted a, b, c
    // expected below.
    pickOpen()->pickPaths({b, c, a});
    // The files are read after the pick returns, so the test has to poll for the destinations
    // prompt. By the time it is open, the busy notice must be gone.
    ASSERT_TRUE(vxtest::spinUntil([&] { return interactions.open(Kind::destinations) != nullptr; }, 5000));
    EXPECT_EQ(interactions.openCount(Kind::busy), 0u);
    const auto* picker = interactions.open(Kind::destinations);
    EXPECT_EQ(picker->paths, (QStringList{a, b, c})); // plain text order
    EXPECT_EQ(picker->preselected, (QList<int>{5}));
    picker->chooseDestinations({5, 6, 7});
    // The pointer is kept because open() finds only what is still open, while the checks at the
    // end ask this same record whether it has closed.
    const auto* progress = interactions.open(Kind::progress);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->title, "Importing patches");
    EXPECT_EQ(progress->progress->status(), "Import Patch");
    acknowledgeImports(3);
    // File k went to the k-th chosen patch.
    const auto writes = sentTo(0x1000001);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].bytes, concat({le4(5), stream("Alpha")}));
    EXPECT_EQ(writes[1].bytes, concat({le4(6), stream("Bravo")}));
    EXPECT_EQ(writes[2].bytes, concat({le4(7), stream("Charlie")}));
    EXPECT_EQ(lib().presetList()[5].name, "Alpha");
    EXPECT_EQ(lib().presetList()[7].name, "Charlie");
    EXPECT_EQ(toastTexts().back(), "Import finished. ");
    EXPECT_FALSE(progress->isOpen());
    EXPECT_FALSE(picker->isOpen());
    EXPECT_FALSE(sentTo(0x1000000).empty()); // the current patch read again
}

TEST_F(ListFlowTest, ImportRefusalsBeforeAndAfterReading)
{
    const QString good = patchfiles::patchFile(dir, "good.prst", stream("Good"));
    const QString corrupt = patchfiles::write(dir, "corrupt.prst", QByteArray("\xff\xfe\x01\x02", 4));
    struct Case {
        const char* what;
        QStringList picked;
        const char* warning;
        bool cancellable;
    };
    // One valid file listed 301 times is enough: the limit counts the entries picked, not the
    // distinct files, and 301 is the first number over 300.
    QStringList tooMany;
    for (int i = 0; i < 301; ++i)
        tooMany << good;
    // X.PRST is never created, yet the answer is the extension warning, so the name is judged
    // without the file having to exist. In the second and third cases a good file stands beside
    // the bad one, which shows that one bad entry refuses the whole import.
    const Case cases[] = {
        {"301 files", tooMany, "The number of files imported into patch cannot exceed 300", false},
        {"capital extension", {good, folder + "/X.PRST"},
         "Patche file extension error. Please check the files and try again. ", true},
        {"one corrupt file", {good, corrupt},
         "Wrong patch file. Please check the patch file type or make sure this file is compatible with your device.",
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Without this, records of the previous case would still be there. It also means that no
        // pointer taken from the records may be used after its own pass.
        interactions.shown.clear();
        operations->importPatches(false, 0);
        pickOpen()->pickPaths(k.picked);
        ASSERT_TRUE(vxtest::spinUntil([&] { return interactions.open(Kind::confirm) != nullptr; }, 5000));
        const auto* warning = interactions.open(Kind::confirm);
        EXPECT_EQ(warning->title, "Warning");
        EXPECT_EQ(warning->text, k.warning);
        EXPECT_EQ(warning->cancellable, k.cancellable);
        EXPECT_EQ(interactions.openCount(Kind::busy), 0u);
        EXPECT_EQ(interactions.open(Kind::destinations), nullptr);
        warning->dismiss();
    }
    // Cancelled picker: nothing at all.
    interactions.shown.clear();
    operations->importPatches(false, 0);
    pickOpen()->pickPaths({});
    EXPECT_EQ(interactions.openCount(Kind::busy), 0u);
    // The two records are the busy notice and the pick, both opened by importPatches before any
    // answer; an empty pick adds nothing to them.
    EXPECT_EQ(interactions.shown.size(), 2u);
    // The list of sent messages is not cleared anywhere in this test, so this covers the three
    // refusals as well as the cancelled pick.
    EXPECT_TRUE(sent.empty());
}

TEST_F(ListFlowTest, TheUserIrPromptDecidesWhichFilesGo)
{
    const QString plain = patchfiles::patchFile(dir, "b_plain.prst", stream("Plain"));
    const QString withIR = patchfiles::patchFile(dir, "a_ir.prst", stream("Room", true));
    struct Case {
        const char* answer;
        QStringList expected; // empty: no destinations at all
    };
    // OK keeps both files, Cancel drops the one with the user IR, and closing the prompt without
    // an answer ends the import. The files are picked as plain, withIR, but a_ir.prst sorts before
    // b_plain.prst, so the expected order is the reverse.
    const Case cases[] = {{"OK", {withIR, plain}}, {"Cancel", {plain}}, {"outside", {}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        interactions.shown.clear();
        operations->importPatches(false, 0);
        pickOpen()->pickPaths({plain, withIR});
        ASSERT_TRUE(vxtest::spinUntil([&] { return interactions.open(Kind::choice) != nullptr; }, 5000));
        const auto* ask = interactions.open(Kind::choice);
        EXPECT_EQ(ask->title, "Import Patch");
        EXPECT_EQ(ask->text,
                  "The patches you selected contain 3rd party IR files, which won't be imported with the patches."
                  "You need to import the IR files manually after importing patches, or the unit may be muted.");
        const std::string a = k.answer;
        a == "OK" ? ask->confirm() : a == "Cancel" ? ask->cancel() : ask->dismiss();
        const auto* picker = interactions.open(Kind::destinations);
        if (k.expected.isEmpty()) {
            EXPECT_EQ(picker, nullptr);
            continue;
        }
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->paths, k.expected);
        // Ends this import before the next pass clears the records and starts another.
        picker->handle->close();
    }
}

TEST_F(ListFlowTest, AnImportThatIsNotAcknowledgedTimesOutAndTheListIsReadAgain)
{
    const QString a = patchfiles::patchFile(dir, "a.prst", stream("Alpha"));
    operations->importPatches(false, 9);
    pickOpen()->pickPaths({a});
    ASSERT_TRUE(vxtest::spinUntil([&] { return interactions.open(Kind::destinations) != nullptr; }, 5000));
    const auto* picker = interactions.open(Kind::destinations);
    picker->chooseDestinations({9});
    const auto* progress = interactions.open(Kind::progress);
    // Each try waits for the whole patch to have left as well (about 1.4 s on a QX-720).
    ASSERT_TRUE(vxtest::spinUntil([&] { return !progress->isOpen(); }, 20000));
    // The first write and three repeats, after which the import gives up.
    EXPECT_EQ(sentTo(0x1000001).size(), 4u);
    EXPECT_EQ(toastTexts().back(), "Data transfer timeout. Please try again.");
    // The row already shows the file's name: what the processor holds is read again.
    EXPECT_FALSE(sentTo(0x1080000).empty());
    EXPECT_TRUE(picker->isOpen()); // the choice stays for another try
}

TEST_F(ListFlowTest, ClearThreePatchesWithProgressAndEmptyRows)
{
    // Patch 3 is merely the selected patch here. The first Command tap brings it into the
    // multi-selection together with row 4, which is why the list starts with 3.
    source->updateSelectedIndex(3, false);
    state->tapRow(4, 4, true, false);
    state->tapRow(9, 9, true, false);
    ASSERT_EQ(state->selectList(), (QList<int>{3, 4, 9}));
    // Row 4 needs a style beforehand, or the check that the clear blanks it would prove nothing.
    nameRow(4, QStringLiteral("Keep"), QStringLiteral("Rock"));
    sent.clear();
    // Row 50 lies outside the multi-selection, so the targets are 3, 4 and 9 and row 50 is left
    // alone.
    operations->operate(PsOperate::DeletePreset, 50, 50);
    const auto* ask = interactions.open(Kind::confirm);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->title, "Delete");
    EXPECT_EQ(ask->text, "Are you sure to clear the selected patch?");
    ask->confirm();
    EXPECT_EQ(lib().presetList()[4].style, QString()); // the style goes at once
    const auto* progress = interactions.open(Kind::progress);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->title, "Delete Patch");
    EXPECT_EQ(progress->progress->status(), "Deleting Patches");
    // One patch is in flight at a time: the acknowledgement for 3 is what sends the clear for 4.
    // Checking the last message before each ack() keeps that order fixed.
    for (int i : {3, 4, 9}) {
        ASSERT_EQ(sent.back(), write(0x5000001, le4(i)));
        ack(0x5000001, 1, i);
    }
    for (int i : {3, 4, 9})
        EXPECT_EQ(lib().presetList()[i].name, "Empty") << i;
    EXPECT_FALSE(progress->isOpen());
    EXPECT_EQ(toastTexts().back(), "Finished");
    EXPECT_EQ(state->selectList(), (QList<int>{3, 4, 9})); // no operation empties it
}

TEST_F(ListFlowTest, ASilentProcessorEndsTheClearWithTheTimeoutAndARereadList)
{
    // With no multi-selection the target is the row itself, patch 12.
    operations->operate(PsOperate::DeletePreset, 12, 12);
    interactions.open(Kind::confirm)->confirm();
    const auto* progress = interactions.open(Kind::progress);
    ASSERT_TRUE(vxtest::spinUntil([&] { return !progress->isOpen(); }, 5000));
    EXPECT_EQ(sentTo(0x5000001).size(), 4u);
    EXPECT_EQ(toastTexts().back(), "Data transfer timeout. Please try again.");
    EXPECT_EQ(sentTo(0x1080000).size(), 1u);
    // The bar moves with acknowledged patches, and none was acknowledged.
    EXPECT_EQ(progress->progress->value(), 0.0);
}

// The clear may have reached the processor and only its acknowledgement got lost: when the current
// patch was among the targets, the editor reads it again as it does after a clear that ended well.
TEST_F(ListFlowTest, AClearThatTimesOutReadsTheCurrentPatchAgainWhenItWasATarget)
{
    struct Case {
        int current, cleared;
        bool readsPatch;
    };
    // Both cases clear patch 12 and differ only in the current patch. With 12 current it is read
    // again once; with 40 current nothing it shows was touched, so no patch is read.
    for (const Case& k : {Case{12, 12, true}, Case{40, 12, false}}) {
        SCOPED_TRACE(k.current);
        c().setCurretIndex(k.current);
        sent.clear();
        operations->operate(PsOperate::DeletePreset, k.cleared, k.cleared);
        interactions.open(Kind::confirm)->confirm();
        const auto* progress = interactions.open(Kind::progress);
        ASSERT_TRUE(vxtest::spinUntil([&] { return !progress->isOpen(); }, 5000));
        ASSERT_EQ(toastTexts().back(), "Data transfer timeout. Please try again.");
        const auto reads = sentTo(0x1000000);
        if (k.readsPatch) {
            ASSERT_EQ(reads.size(), 1u);
            EXPECT_EQ(reads[0].bytes, le4(k.current));
        } else {
            EXPECT_TRUE(reads.empty());
        }
    }
}

TEST_F(ListFlowTest, StyleJazzOnThreePatches)
{
    source->updateSelectedIndex(2, false);
    state->tapRow(5, 5, true, false);
    state->tapRow(8, 8, true, false);
    sent.clear();
    // For this operation the first number is the style's index, not a row: 5 is Jazz, the same
    // index that cataList() is read with below. The patches come from the multi-selection.
    operations->operate(PsOperate::catePreset, 5, 2); // the sixth style
    const auto* progress = interactions.open(Kind::progress);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->title, "Style");
    EXPECT_EQ(progress->progress->status(), "Setup in progress...");
    for (int i : {2, 5, 8}) {
        // The payload is the patch number in four bytes followed by the style's name in a field of
        // 10.
        ASSERT_EQ(sent.back(), write(0x1010003, concat({le4(i), text("Jazz", 10)})));
        // The acknowledgement arrives on 0x1010000, not on the address that was written, so the
        // operation has to listen there.
        ack(0x1010000, 1, i);
    }
    EXPECT_FALSE(progress->isOpen());
    EXPECT_EQ(toastTexts().back(), "Finished");
    EXPECT_EQ(state->cataList()[5].cells, (QList<int>{2, 5, 8}));
}

TEST_F(ListFlowTest, ExportWithTheCapturesTheyUse)
{
    VXByteList list(180, 0);
    // The number 2 ties the test together: it is marked present in this list, carried by the
    // stream of patch 7, and asked for in the capture request further down.
    list[170 + 2] = 1;
    root->captures().readToneCatchList(list);
    nameRow(2, QStringLiteral("Two"));
    nameRow(7, QStringLiteral("Seven"));
    source->updateSelectedIndex(2, false);
    state->tapRow(7, 7, true, false);
    operations->operate(PsOperate::ExportPreset, 2, 2);
    ASSERT_NE(pickOpen(), nullptr);
    EXPECT_EQ(pickOpen()->pickMode, VXFilePick::Mode::folder);
    pickOpen()->pickPaths({folder});
    EXPECT_EQ(interactions.open(Kind::progress)->title, "Export Patch");
    // Answers to the patch reads carry the patch number in front of the stream. The prompt about
    // captures is expected once both patches have arrived.
    router().analysisData(0x1000001, concat({le4(2), stream("Two")}));
    router().analysisData(0x1000001, concat({le4(7), stream("Seven", false, 2)}));
    const auto* ask = interactions.open(Kind::choice);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->title, "Export Patch");
    EXPECT_EQ(ask->text, "The patches you selected contain clone files, do you want to export them at the same time?");
    EXPECT_EQ(ask->extraButton, "Only Patch");
    // The prompt has to be answered with one of its buttons; it cannot be closed to leave the
    // export undecided.
    EXPECT_FALSE(ask->dismissible);
    ask->confirm();
    // Looked up afresh, because the capture export runs under a progress of its own with another
    // title.
    const auto* progress = interactions.open(Kind::progress);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->title, "Exporting Dodod Evuda");
    EXPECT_EQ(sentTo(0x7000000).back(), request(0x7000000, "02 00 00 00"));
    const VXByteList file = patchfiles::capture(9);
    router().analysisData(0x7000000, patchfiles::captureRecord(2, "Lead", file));
    EXPECT_FALSE(progress->isOpen());
    EXPECT_EQ(toastTexts().back(), "Export finished. ");
    // The file names carry the patch number, counted in fives: row 2 is A01-3, and row 7 is 5 + 2,
    // so A02-3. The capture is named after the patch that uses it, and patch Two, which uses none,
    // brings no second file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"A01-3-Two.prst", "A02-3-Seven.prst", "Lead( A02-3 ).clo"}));
    EXPECT_EQ(operations->toneCatchExport(), nullptr); // gone once it ended
}

TEST_F(ListFlowTest, TheCaptureExportAfterAPatchExportTimesOutVisibly)
{
    VXByteList list(180, 0);
    list[170 + 2] = 1;
    root->captures().readToneCatchList(list);
    operations->operate(PsOperate::ExportPreset, 7, 7);
    pickOpen()->pickPaths({folder});
    router().analysisData(0x1000001, concat({le4(7), stream("Seven", false, 2)}));
    interactions.open(Kind::choice)->confirm();
    // From here the capture request is left unanswered, so only the timeout can close this
    // progress.
    const auto* progress = interactions.open(Kind::progress);
    ASSERT_TRUE(vxtest::spinUntil([&] { return !progress->isOpen(); }, 5000));
    EXPECT_EQ(toastTexts().back(), "Data transfer timeout. Please try again.");
    // The capture export is dropped after a failure just as after a success.
    EXPECT_EQ(operations->toneCatchExport(), nullptr);
}

TEST_F(ListFlowTest, AnExportThatCannotWriteSaysSo)
{
    operations->operate(PsOperate::ExportPreset, 7, 7);
    // The folder is never created, so the export starts normally and fails only when the patch
    // that arrived is to be written.
    pickOpen()->pickPaths({folder + "/missing"});
    router().analysisData(0x1000001, concat({le4(7), stream("Seven")}));
    EXPECT_EQ(interactions.openCount(Kind::progress), 0u);
    EXPECT_EQ(toastTexts().back(), "Export error. ");
    EXPECT_FALSE(toastTexts().contains("Export finished. "));
}

TEST_F(ListFlowTest, ExportAndUploadAskToSaveAModifiedPatchFirst)
{
    setModified(true);
    operations->operate(PsOperate::ExportPreset, 7, 7);
    const auto* ask = interactions.open(Kind::choice);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->title, "Save");
    ask->cancel(); // abandons the export
    EXPECT_EQ(pickOpen(), nullptr);
    // Cancelling leaves the patch modified, so the second attempt asks again. Confirming sends the
    // save once and then goes on to the folder pick.
    operations->operate(PsOperate::ExportPreset, 7, 7);
    interactions.open(Kind::choice)->confirm();
    EXPECT_EQ(sentTo(0x5000000).size(), 1u);
    EXPECT_NE(pickOpen(), nullptr);
}

// Records each call in place of opening anything, with signedIn as the switch for the login check.
class FakeCommunity : public VXPatchListCommunity {
public:
    void openDownloadedPatchImport(const QList<int>& selection, int row) override
    {
        imports.push_back({selection, row});
    }
    bool checkLogin() override { return signedIn; }
    void openPatchUpload(const QList<int>& patches) override { uploads.push_back(patches); }
    bool signedIn = true;
    std::vector<std::pair<QList<int>, int>> imports;
    std::vector<QList<int>> uploads;
};

TEST_F(ListFlowTest, UploadAtMostFiftyAfterSignIn)
{
    FakeCommunity community;
    // The community is handed over at construction, so this test builds its own operations object.
    // It is declared after the community it points to and is therefore destroyed first.
    VXPresetListOperations withCommunity(*source, *state, services(), c(), interactions, &community);
    state->selectAll();
    ASSERT_EQ(state->selectList().size(), 300);
    withCommunity.operate(PsOperate::UploadPreset, 0, 0);
    EXPECT_EQ(toastTexts().back(), "Upload patchs count must be 50 or less.");
    EXPECT_TRUE(community.uploads.empty());
    source->updateSelectedIndex(1, false);
    // A plain tap on the patch that is already selected empties the 300 entries. Rows 2 to 50 then
    // add 49 to patch 1, which makes exactly 50, the largest number allowed.
    state->tapRow(1, 1, false, false);
    for (int i = 2; i < 51; ++i)
        state->tapRow(i, i, true, false);
    ASSERT_EQ(state->selectList().size(), 50);
    withCommunity.operate(PsOperate::UploadPreset, 0, 0);
    ASSERT_EQ(community.uploads.size(), 1u);
    EXPECT_EQ(community.uploads[0].size(), 50);
    // The selection is still the valid 50, so the missing sign-in alone stops this upload.
    community.signedIn = false;
    withCommunity.operate(PsOperate::UploadPreset, 0, 0);
    EXPECT_EQ(community.uploads.size(), 1u);
    // With true the import goes to the community instead of a file pick, and it does so even while
    // signed out. The row is passed along unchanged.
    withCommunity.importPatches(true, 12);
    ASSERT_EQ(community.imports.size(), 1u);
    EXPECT_EQ(community.imports[0].second, 12);
}

} // namespace
