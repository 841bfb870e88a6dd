// The Downloads page's controller and the import handling on a temporary store: the tree and its
// order, the folder menus, the deletes, the clone-file checks and limits, the patch-file checks.
#include "support/QtTestHelpers.h"
#include "support/RecordingInteractions.h"
#include "support/TempDir.h"

#include "Views/Cloud/cloud_import_controller.h"
#include "Views/Cloud/downloads_controller.h"
#include "model/PreListenerManage.h"
#include "model/VXAppModel.h"
#include "model/cloud/vx_file_manager.h"
#include "provider/user_provider.h"
#include "res/VXLocalizations.h"
#include "utils/SecureStore.h"
#include "utils/sp_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <utime.h>

using vxtest::RecordingInteractions;
using Kind = RecordingInteractions::Kind;
using Item = DownloadsController::MenuItem;

namespace {

// Creates the parent folders as needed, so a test can describe a tree through its files alone. The
// default content is a single byte, which is no patch: enough for tests on names and counts.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Sets a path's modification time, seconds after an epoch of the test's own.
void age(const QString& path, int seconds)
{
    // Explicit times are needed because files made in quick succession may share one. Set a
    // folder's time after its contents are in place, since adding an entry updates the folder's
    // own modification time.
    struct utimbuf t;
    t.actime = t.modtime = 1700000000 + seconds;
    ASSERT_EQ(utime(path.toLocal8Bit().constData(), &t), 0);
}

} // namespace

// Runs the page controllers on a real app model whose transport is a stub and whose downloads lie
// in a temporary folder. Tests build a tree with touch and age, create a controller, and read the
// outcome from the recorded dialogs and toasts or from the disk.
class DownloadsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Preferences and localisations are pointed at fresh state before the model is created, so
        // no earlier test influences it.
        PreferenceUtils::initWithFile(QString::fromStdString(prefs.file("preferences.ini")));
        VXLocalizations::resetSharedInstance();
        VXAppModelOptions options;
        // Each send is reported as successful and goes nowhere, so no device takes part in these
        // tests.
        options.transport = [](uint32_t, const std::optional<VXPayloadMap>&, int) { return true; };
        options.downloadsRoot = root();
        app = std::make_unique<VXAppModel>(options);
        presets = app->downloadsStore().getPresetsDirctory();
        // The page shows its tree only to a signed-in user, so each test starts with one.
        app->userProvider().setUserData({}, "a@b.cd", "Nick", "tok", "1");
        vxtest::drainPosted();
    }
    void TearDown() override
    {
        // The controller works on objects of the app model and has to go before it. The
        // preferences are reset once the model can no longer use them.
        controller.reset();
        app.reset();
        PreferenceUtils::reset();
        VXLocalizations::resetSharedInstance();
        vxtest::drainPosted();
    }

    QString root() const { return QString::fromStdString(dir.path().string()); }

    // Builds a fresh bundle on each call. Its lambdas look at the fixture when they are called, so
    // a test may change renames after the controller exists and the next import follows it.
    DownloadsServices services()
    {
        VXAppModel& a = *app;
        return DownloadsServices{
            a.downloadsStore(),
            a.userProvider(),
            ui,
            VXOperateServices{a.presetLibrary(), a.captures(), a.userIRs(), a.presetLinks(), a.deviceSession(),
                              a.connectedDevice()},
            a.currentPatch(),
            [this] { return renames; },
            [this] { ++auditionsEnded; },
        };
    }

    DownloadsController& make()
    {
        controller = std::make_unique<DownloadsController>(services());
        return *controller;
    }

    // Marks folders with a final slash, so that one list comparison checks the order and the kind
    // of each entry.
    QStringList names(const QList<DownloadsController::Entry>& entries) const
    {
        QStringList out;
        for (const auto& e : entries)
            out << QFileInfo(e.path).fileName() + (e.folder ? "/" : "");
        return out;
    }

    std::vector<QString> toastTexts() const
    {
        std::vector<QString> out;
        for (const auto& [text, kind] : ui.toasts())
            out.push_back(text);
        return out;
    }

    vxtest::TempDir prefs;
    vxtest::TempDir dir;
    std::unique_ptr<VXAppModel> app;
    QString presets;
    RecordingInteractions ui;
    // Raises the clone-file limit from 10 to 30 when true.
    bool renames = false;
    // Goes up each time the controller asks for a running audition to end.
    int auditionsEnded = 0;
    std::unique_ptr<DownloadsController> controller;
};

// Files and folders are sorted together by modification time: New at 40, loose.txt at 30, Empty at
// 20, Old at 10. An empty folder is kept, while names starting with a dot are left out.
TEST_F(DownloadsPage, TheTreeIsNewestFirstWithHiddenNamesLeftOut)
{
    touch(presets + "/Old/a.prst");
    touch(presets + "/New/b.tone");
    touch(presets + "/loose.txt");
    touch(presets + "/.unpack-abc/x.prst");
    touch(presets + "/.hidden");
    QDir(presets).mkdir("Empty");
    age(presets + "/Old", 10);
    age(presets + "/New", 40);
    age(presets + "/loose.txt", 30);
    age(presets + "/Empty", 20);
    DownloadsController& c = make();
    EXPECT_EQ(names(c.topLevel()), (QStringList{"New/", "loose.txt", "Empty/", "Old/"}));
    for (int i = 0; i < c.topLevel().size(); ++i)
        EXPECT_FALSE(c.isExpanded(i));
}

// The menu follows the files directly in the folder: .prst files bring the patch import, .clo and
// .tone files the clone import, and removal is offered in each case.
TEST_F(DownloadsPage, FolderRowsCountEntriesAndOfferTheirMenus)
{
    touch(presets + "/Mixed/a.prst");
    touch(presets + "/Mixed/b.prst");
    touch(presets + "/Mixed/c.prst");
    QDir(presets).mkpath("Mixed/Bank A");
    touch(presets + "/Clones/x.clo");
    touch(presets + "/Clones/y.tone");
    // The extension is compared with its case, so X.PRST does not count as a patch file and only
    // removal is offered.
    touch(presets + "/Upper/X.PRST");
    // Hidden names count here although the tree leaves them out: Bank A has this one file and
    // reports 1. For Mixed the folder is a single entry, so three files and Bank A make 4.
    touch(presets + "/Mixed/Bank A/.keep");
    const struct {
        const char* folder;
        int count;
        QList<Item> menu;
    } cases[] = {
        {"Mixed", 4, {Item::importPatch, Item::remove}},
        {"Clones", 2, {Item::importFile, Item::remove}},
        {"Upper", 1, {Item::remove}},
        {"Mixed/Bank A", 1, {Item::remove}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DownloadsController::entryCount(presets + "/" + c.folder), c.count) << c.folder;
        EXPECT_EQ(DownloadsController::menuItems(presets + "/" + c.folder), c.menu) << c.folder;
    }
    // Within a folder the order differs from the top level: Bank A, then the files by name,
    // although c.prst was created after a.prst.
    EXPECT_EQ(names(DownloadsController::children(presets + "/Mixed")),
              (QStringList{"Bank A/", "a.prst", "b.prst", "c.prst"}));
    EXPECT_EQ(DownloadsController::menuText(Item::importPatch), "Import Patch ");
    EXPECT_EQ(DownloadsController::menuText(Item::importFile), "Import File ");
}

TEST_F(DownloadsPage, DisplayNames)
{
    // A slash cannot be part of a file name, so it is stored as %2F and decoded for display. Text
    // that does not decode is shown as it stands: a lone percent sign is no escape, and the bytes
    // FF FE are not UTF-8.
    EXPECT_EQ(DownloadsController::folderDisplayName("/s/Presets/Blues%2FRock_1"), "Blues/Rock_1");
    EXPECT_EQ(DownloadsController::folderDisplayName("/s/Presets/100%"), "100%");
    EXPECT_EQ(DownloadsController::folderDisplayName("/s/Presets/%FF%FE"), "%FF%FE");
    // A file's display name also loses its extension.
    EXPECT_EQ(DownloadsController::fileDisplayName("/s/Presets/x/Bank A%2FLead.prst"), "Bank A/Lead.prst");
    EXPECT_EQ(DownloadsController::fileName("/a/b/c.prst"), "c.prst");
    EXPECT_EQ(DownloadsController::fileName("c.prst"), "c.prst");
    // The name is whatever follows the last slash, so a path that ends in one gives an empty name.
    EXPECT_EQ(DownloadsController::fileName("/a/b/"), "");
    EXPECT_EQ(DownloadsController::fileKind("x.prst"), 0);
    EXPECT_EQ(DownloadsController::fileKind("x.txt"), 1);
}

TEST_F(DownloadsPage, DeletingAFolderOrAFile)
{
    touch(presets + "/Gone/a.prst");
    touch(presets + "/Kept/b.tone");
    DownloadsController& c = make();
    // Choosing removal only asks; the folder goes when the question is confirmed.
    c.chooseMenu(presets + "/Gone", Item::remove);
    ASSERT_NE(ui.open(Kind::confirm), nullptr);
    EXPECT_EQ(ui.open(Kind::confirm)->text, "Do you really want to delete this folder?");
    ui.open(Kind::confirm)->confirm();
    EXPECT_FALSE(QFileInfo::exists(presets + "/Gone"));
    // The tree is read again after the delete without a call from the test.
    EXPECT_EQ(names(c.topLevel()), QStringList{"Kept/"});

    c.askDeleteFile(presets + "/Kept/b.tone");
    // A file gets its own wording, which the recorded question shows.
    EXPECT_EQ(ui.open(Kind::confirm)->text, "Do you really want to delete this clone file?");
    ui.open(Kind::confirm)->confirm();
    EXPECT_FALSE(QFileInfo::exists(presets + "/Kept/b.tone"));
    EXPECT_EQ(toastTexts(), (std::vector<QString>{"Delete Success", "Delete Success"}));
    EXPECT_EQ(auditionsEnded, 2); // every row action ends an audition first

    // A folder that cannot be deleted: the log beside it, "Delete Failed".
    touch(presets + "/Locked/inner/a.prst");
    // Deleting a file needs write permission on the folder that holds it. Taking that from inner
    // keeps a.prst in place, and so the folders above it too.
    QFile::setPermissions(presets + "/Locked/inner", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The folder was created after the controller last read the tree, so the tree is refreshed
    // first.
    c.read();
    c.chooseMenu(presets + "/Locked", Item::remove);
    ui.open(Kind::confirm)->confirm();
    // The outcome is noted before the permissions are restored, and they are restored before the
    // checks, so that the temporary folder can be cleaned up even if a check fails.
    const bool removed = !QFileInfo::exists(presets + "/Locked");
    QFile::setPermissions(presets + "/Locked/inner",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!removed) { // root may delete anything
        EXPECT_EQ(toastTexts().back(), "Delete Failed");
        QFile log(presets + "/delete_error_log.txt");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().startsWith("Error occurred while deleting: "));
    }
}

// Clone files pass through two gates: the extension, answered with a toast, and the number of
// files, answered with a warning that names the limit.
TEST_F(DownloadsPage, CloneImportsCheckExtensionsAndTheLimit)
{
    // The numbers are padded to two digits, c00 to c30, so sorting by name equals sorting by
    // number.
    for (int i = 0; i < 31; ++i)
        touch(presets + QStringLiteral("/Many/c%1.clo").arg(i, 2, 10, QLatin1Char('0')));
    touch(presets + "/loose.txt");
    DownloadsController& c = make();

    c.importFile(presets + "/loose.txt");
    EXPECT_EQ(toastTexts().back(), "Please select a clone file");

    const struct {
        int files;
        bool renames;
        bool opens;
        QString limit;
    } cases[] = {{11, false, false, "10"}, {10, false, true, ""}, {30, true, true, ""}, {31, true, false, "30"}};
    for (const auto& k : cases) {
        renames = k.renames;
        // Forgets earlier dialogs, so that each case counts only its own.
        ui.shown.clear();
        QStringList paths;
        for (int i = 0; i < k.files; ++i)
            paths << presets + QStringLiteral("/Many/c%1.clo").arg(i, 2, 10, QLatin1Char('0'));
        // The list is handed over backwards to show that the importer sorts it before the dialog
        // gets it.
        std::reverse(paths.begin(), paths.end());
        c.importer().handleImport(paths, 1);
        const auto opened = ui.all(Kind::captureImport);
        if (k.opens) {
            ASSERT_EQ(opened.size(), 1u) << k.files;
            QStringList sorted = paths;
            sorted.sort();
            EXPECT_EQ(opened.front()->paths, sorted);
            EXPECT_TRUE(opened.front()->preselected.isEmpty()) << "the Downloads page offers no slot";
        } else {
            EXPECT_TRUE(opened.empty()) << k.files;
            ASSERT_NE(ui.open(Kind::confirm), nullptr) << k.files;
            EXPECT_EQ(ui.open(Kind::confirm)->title, "Warning");
            EXPECT_EQ(ui.open(Kind::confirm)->text, "The number of clone files cannot exceed " + k.limit);
        }
    }
}

// The number of files is checked before their contents. None of the 301 files is a patch, yet the
// warning is about the limit of 300, and no destination picker opens.
TEST_F(DownloadsPage, PatchImportsRefuseTooManyAndWrongFiles)
{
    for (int i = 0; i < 301; ++i)
        touch(presets + QStringLiteral("/Big/p%1.prst").arg(i, 3, 10, QLatin1Char('0')), "not a patch");
    touch(presets + "/Empty folder/readme.md");
    DownloadsController& c = make();
    c.chooseMenu(presets + "/Big", Item::importPatch);
    ASSERT_NE(ui.open(Kind::confirm), nullptr);
    EXPECT_EQ(ui.open(Kind::confirm)->text, "The number of files imported into patch cannot exceed 300");
    EXPECT_EQ(ui.all(Kind::destinations).size(), 0u);

    ui.shown.clear();
    // A single file passes the count and is then refused for its content, again before any picker
    // opens.
    c.importFile(presets + "/Big/p000.prst");
    ASSERT_NE(ui.open(Kind::confirm), nullptr);
    EXPECT_EQ(ui.open(Kind::confirm)->text,
              "Wrong patch file. Please check the patch file type or make sure this file is compatible with your device.");
    EXPECT_EQ(ui.all(Kind::destinations).size(), 0u);

    ui.shown.clear();
    // The folder holds only a text file, so its menu would offer neither import; choosing them
    // directly shows that each still checks for files. The two messages differ by a trailing
    // space, which the comparison includes.
    c.chooseMenu(presets + "/Empty folder", Item::importFile);
    EXPECT_EQ(toastTexts(), std::vector<QString>{"Cannot import an empty file "});
    ui.shown.clear();
    c.chooseMenu(presets + "/Empty folder", Item::importPatch);
    EXPECT_EQ(toastTexts(), std::vector<QString>{"Cannot import an empty file"});
}

// An audition needs a service in the bundle, a patch file and a network, and each is taken away in
// turn.
TEST_F(DownloadsPage, TheAuditionIsOfferedForPatchFilesAndSaysWhenThereIsNoNetwork)
{
    touch(presets + "/a.prst");
    touch(presets + "/c.tone");
    VXAppModel& a = *app;
    // The last argument answers whether there is a network. Returning false makes the attempt stop
    // before an operation is created.
    PreListenerManage offline(VXOperateServices{a.presetLibrary(), a.captures(), a.userIRs(), a.presetLinks(),
                                                a.deviceSession(), a.connectedDevice()},
                              a.outbox(), [] { return false; });
    DownloadsServices s = services();
    // The pointer is optional: a bundle without it makes canAudition false for patch files too.
    s.audition = &offline;
    controller = std::make_unique<DownloadsController>(s);
    EXPECT_TRUE(controller->canAudition(presets + "/a.prst"));
    EXPECT_FALSE(controller->canAudition(presets + "/c.tone"));
    EXPECT_FALSE(DownloadsController(services()).canAudition(presets + "/a.prst")) << "not without the service";

    controller->toggleAudition(presets + "/a.prst");
    EXPECT_EQ(toastTexts(), std::vector<QString>{" Network Not Connected"});
    EXPECT_EQ(offline.operation(), nullptr) << "nothing written";
    EXPECT_FALSE(controller->isAuditioning(presets + "/a.prst"));
    controller->toggleAudition(presets + "/c.tone");
    // The count is still one, so the clone file was ignored without a second message.
    EXPECT_EQ(ui.toasts().size(), 1u) << "a clone file is not auditioned";
    controller.reset(); // before the service it was handed
}

TEST_F(DownloadsPage, TheTreeFollowsTheSignIn)
{
    touch(presets + "/A/a.prst");
    DownloadsController& c = make();
    EXPECT_TRUE(c.isShown());
    app->userProvider().logout();
    // The sign-out reaches the controller through posted events, so isShown() changes only after
    // they are delivered.
    vxtest::drainPosted();
    EXPECT_FALSE(c.isShown());
}

// ---------------------------------------------------------------------------------------------
// The import page of the patch list and the capture manager.

TEST_F(DownloadsPage, TheImportPageShowsTheKindsFilesAndOpensTheFirstFolder)
{
    // Covers folders with one kind, with both kinds and with other files, plus loose files of each
    // sort. The ages fix the order, since the page lists the newest first.
    touch(presets + "/Clones only/a.clo");
    touch(presets + "/Patch and more/p.prst");
    touch(presets + "/Patch and more/notes.txt");
    touch(presets + "/Patch and more/c.tone");
    touch(presets + "/Second/q.prst");
    touch(presets + "/loose.prst");
    touch(presets + "/loose.clo");
    touch(presets + "/loose.txt");
    touch(presets + "/dotted.");
    age(presets + "/Clones only", 50);
    age(presets + "/Patch and more", 40);
    age(presets + "/Second", 30);
    age(presets + "/loose.prst", 20);
    age(presets + "/loose.clo", 15);
    age(presets + "/loose.txt", 10);
    age(presets + "/dotted.", 5);

    // The first argument selects the kind: 0 for patch files, 1 for clone files.
    CloudImportController patches(0, {}, 7, services());
    // A folder appears only if it holds a file of the page's kind, so Clones only is missing here.
    // Among loose files the other kind is dropped, loose.txt stays on both pages, and the name
    // with an empty extension appears on neither.
    EXPECT_EQ(names(patches.topLevel()), (QStringList{"Patch and more/", "Second/", "loose.prst", "loose.txt"}));
    // Index 0 is the first folder shown after filtering, here Patch and more, and it alone starts
    // open.
    EXPECT_TRUE(patches.isExpanded(0));
    EXPECT_FALSE(patches.isExpanded(1));
    // Inside a folder the filter is stricter than at the top level: notes.txt is left out,
    // although loose.txt is listed.
    EXPECT_EQ(names(CloudImportController::children(presets + "/Patch and more", 0)), QStringList{"p.prst"});
    EXPECT_EQ(CloudImportController::countFiles(presets + "/Patch and more", 0), 1);
    EXPECT_EQ(patches.title(), "Choose Download Preset");

    CloudImportController clones(1, {0, 1, 2}, 0, services());
    EXPECT_EQ(names(clones.topLevel()), (QStringList{"Clones only/", "Patch and more/", "loose.clo", "loose.txt"}));
    EXPECT_EQ(names(CloudImportController::children(presets + "/Patch and more", 1)), QStringList{"c.tone"});
    EXPECT_EQ(CloudImportController::countFiles(presets + "/Clones only", 1), 1);

    // A loose file of another extension can be ticked; importing it asks for a clone file.
    clones.toggle(presets + "/loose.txt");
    clones.next();
    EXPECT_EQ(toastTexts().back(), "Please select a clone file");
}

TEST_F(DownloadsPage, TheImportPageTicksAndNext)
{
    touch(presets + "/A/b.prst");
    CloudImportController page(0, {}, 7, services());
    page.next();
    // With nothing ticked, next() only shows a message. The clone page's text has a trailing space
    // and the patch page's has none.
    EXPECT_EQ(toastTexts().back(), "Cannot import an empty file");
    CloudImportController clones(1, {}, 0, services());
    clones.next();
    EXPECT_EQ(toastTexts().back(), "Cannot import an empty file ");

    const QString path = presets + "/A/b.prst";
    // Each call flips the tick, so three calls mean on, off, on. The path must be in the list
    // once, not twice.
    page.toggle(path);
    page.toggle(path);
    page.toggle(path);
    EXPECT_EQ(page.pathList(), QStringList{path});
    EXPECT_TRUE(page.isChecked(path));

    // "not a patch" files: the wrong-file warning, no destinations.
    page.next();
    EXPECT_EQ(ui.open(Kind::confirm)->title, "Warning");
    EXPECT_EQ(ui.all(Kind::destinations).size(), 0u);
}

// Follows the ticks through both ways a dialog can end: dismissed, the page stays open without
// ticks; confirmed, it asks to be closed.
TEST_F(DownloadsPage, TheCloneImportPageHandsItsTicksToTheCaptureDialogAndClosesOnceTheyWent)
{
    touch(presets + "/Tones/b.clo");
    touch(presets + "/Tones/a.tone");
    const QString a = presets + "/Tones/a.tone", b = presets + "/Tones/b.clo";
    // The slots offered are the caller's selection if it has one, and otherwise just its index: an
    // empty selection with index 4 offers slot 4.
    const struct {
        const char* caller;
        QList<int> selection;
        int index;
        QList<int> offered;
    } callers[] = {
        {"the capture manager", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"a caller with no selection", {}, 4, {4}},
    };
    for (const auto& k : callers) {
        SCOPED_TRACE(k.caller);
        // Each caller starts with no recorded dialogs, so open() cannot return one from the round
        // before.
        ui.shown.clear();
        CloudImportController page(1, k.selection, k.index, services());
        QSignalSpy closes(&page, &CloudImportController::closeRequested);
        // Ticked in reverse order, so the dialog's list shows whether the page sorts its paths.
        page.toggle(b);
        page.toggle(a);
        page.next();
        const auto* dialog = ui.open(Kind::captureImport);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->paths, (QStringList{a, b})) << "sorted";
        // The page passes all offered slots on, even ten for two files; how many of them get
        // ticked is left to the dialog.
        EXPECT_EQ(dialog->preselected, k.offered);

        // Closed by its close control: the ticks go, the page stays for another choice.
        dialog->dismiss();
        EXPECT_TRUE(page.pathList().isEmpty());
        EXPECT_FALSE(page.isChecked(a));
        EXPECT_EQ(closes.size(), 0);

        // The files went and the user said "OK": the page closes too.
        page.toggle(a);
        // The ticks were cleared on dismissal, so the new dialog must hold this one file and not
        // the earlier pair.
        page.next();
        ASSERT_NE(ui.open(Kind::captureImport), nullptr);
        EXPECT_EQ(ui.open(Kind::captureImport)->paths, QStringList{a});
        ui.open(Kind::captureImport)->confirm();
        // Exactly one request to close for the whole round, so the dismissal above added none.
        EXPECT_EQ(closes.size(), 1);
        EXPECT_TRUE(page.pathList().isEmpty());
    }
}

// The same choice of slots for patches: an empty selection falls back to the index 7, while the
// selection 3 and 4 is used as it is and the index ignored.
TEST_F(DownloadsPage, TheImportPagePreselectsTheCallersSlots)
{
    CloudImportController fromRow(0, {}, 7, services());
    // The files do not exist: startImport goes straight to the picker, past the content check that
    // turns wrong files away.
    fromRow.importer().startImport({presets + "/x.prst"});
    ASSERT_NE(ui.open(Kind::destinations), nullptr);
    EXPECT_EQ(ui.open(Kind::destinations)->preselected, QList<int>{7});
    CloudImportController fromSelection(0, {3, 4}, 7, services());
    fromSelection.importer().startImport({presets + "/x.prst", presets + "/y.prst"});
    // The first picker was not answered, so this reads the newer of the two.
    EXPECT_EQ(ui.open(Kind::destinations)->preselected, (QList<int>{3, 4}));
}
