// The Downloads page and the import page under the offscreen platform: the rows follow their
// controllers (a folder opened, a file deleted, the sign-in), the check boxes follow the ticks,
// "Next" and the close control.
#include "../patchlist/PatchFilesSupport.h"
#include "../ui/ui_helpers.h"
#include "support/QtTestHelpers.h"
#include "support/RecordingInteractions.h"
#include "support/TempDir.h"

#include "Views/Cloud/cloud_import_view.h"
#include "Views/Cloud/downloads_view.h"
#include "model/PreListenerManage.h"
#include "model/VXAppModel.h"
#include "model/VXConnectedDevice.h"
#include "usb_tools/VXReplyRouter.h"
#include "model/cloud/vx_file_manager.h"
#include "provider/user_provider.h"
#include "utils/sp_utils.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utime.h>

using namespace vxtest;
using Kind = RecordingInteractions::Kind;

namespace {

// Drives the pages with widget events in a test window, over an app model whose transport records
// each address instead of sending, so a test can check both the rows on screen and the messages to
// the device. ImportViews builds the model on temporary folders and signs a user in; AuditionViews
// adds a device and plays the processor by feeding replies to the router. Files must be on disk
// before a view is made or its controller's read() is called, and posted events are drained before
// rows are looked at. This helper writes such a file, holding only "x".
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("x");
}

} // namespace

class ImportViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the model is built, so the model meets the temporary preferences and not
        // those of an earlier test.
        PreferenceUtils::initWithFile(QString::fromStdString(prefs.file("preferences.ini")));
        vxui::openWindow(window, host);
        VXAppModelOptions options;
        // Keeps the address, drops the payload and reports success. The lambda writes to sent,
        // which is declared after app and so destroyed before it; the reset in TearDown ends the
        // model while the list still exists.
        options.transport = [this](uint32_t address, const std::optional<VXPayloadMap>&, int) {
            sent.push_back(address);
            return true;
        };
        options.downloadsRoot = QString::fromStdString(dir.path().string());
        app = std::make_unique<VXAppModel>(options);
        presets = app->downloadsStore().getPresetsDirctory();
        // The tree is empty for a signed-out user, so every test starts signed in.
        app->userProvider().setUserData({}, "a@b.cd", "Nick", "tok", "1");
        drainPosted();
    }
    void TearDown() override
    {
        // The window goes first, because the views in it use services that belong to the model.
        // Events still queued are then delivered while the model exists, and only after that is it
        // destroyed.
        vxui::closeWindow(window, host);
        drainPosted();
        app.reset();
        PreferenceUtils::reset();
    }
    // Takes every service from the one model in app and lets ui record the dialogs. The audition
    // member is not set here, and a page built this way has no listen button; auditionServices()
    // adds it.
    DownloadsServices services()
    {
        VXAppModel& a = *app;
        return DownloadsServices{a.downloadsStore(), a.userProvider(), ui,
                                 VXOperateServices{a.presetLibrary(), a.captures(), a.userIRs(), a.presetLinks(),
                                                   a.deviceSession(), a.connectedDevice()},
                                 a.currentPatch(), [] { return false; }, [] {}};
    }
    int count(const QList<QWidget*>& rows, const char* name)
    {
        int n = 0;
        // The comparison gives 0 or 1, so the sum is the number of rows with that object name, the
        // mark by which folder rows and file rows are told apart.
        for (QWidget* w : rows)
            n += w->objectName() == QLatin1String(name);
        return n;
    }

    vxtest::TempDir prefs;
    vxtest::TempDir dir;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<VXOverlayHost> host;
    std::unique_ptr<VXAppModel> app;
    // The folder the store reads presets from; a test's files have to lie below it to get a row.
    QString presets;
    RecordingInteractions ui;
    std::vector<uint32_t> sent;
};

TEST_F(ImportViews, TheDownloadsTreeFollowsItsController)
{
    touch(presets + "/Bank/a.prst");
    touch(presets + "/Bank/b.tone");
    touch(presets + "/loose.prst");
    auto* view = new DownloadsView(services(), window.get());
    view->setGeometry(0, 0, 900, 600);
    view->show();
    drainPosted();
    // A folder starts closed: of the three files only loose.prst shows, next to the one row for
    // Bank.
    EXPECT_EQ(count(view->rows(), "downloadsFolderRow"), 1);
    EXPECT_EQ(count(view->rows(), "downloadsFileRow"), 1);

    auto* folder = qobject_cast<DownloadsRow*>(view->rowFor(presets + "/Bank"));
    ASSERT_NE(folder, nullptr);
    vxui::tap(folder, QPoint(20, folder->height() / 2));
    drainPosted();
    EXPECT_EQ(count(view->rows(), "downloadsFileRow"), 3); // the folder's two files and the loose one

    // A file's delete icon (shown while the pointer is over the row) asks, and the tree follows.
    auto* file = qobject_cast<DownloadsRow*>(view->rowFor(presets + "/loose.prst"));
    ASSERT_NE(file, nullptr);
    QTest::mouseMove(file, file->rect().center());
    // The enter event is built and sent by hand, so the row counts as hovered wherever the real
    // pointer is.
    QEnterEvent enter(QPointF(file->rect().center()), QPointF(file->rect().center()), QPointF(file->mapToGlobal(file->rect().center())));
    QApplication::sendEvent(file, &enter);
    // Checked before the tap, since the centre of an empty rectangle would land the tap on some
    // other part of the row.
    ASSERT_FALSE(file->deleteRect().isEmpty());
    vxui::tap(file, file->deleteRect().center().toPoint());
    ASSERT_NE(ui.open(Kind::confirm), nullptr);
    EXPECT_EQ(ui.open(Kind::confirm)->text, "Do you really want to delete this preset?");
    ui.open(Kind::confirm)->confirm();
    drainPosted();
    // Looked up by path again, because the old row pointer may no longer be valid once the tree
    // has changed.
    EXPECT_EQ(view->rowFor(presets + "/loose.prst"), nullptr);

    // Signed out: nothing.
    app->userProvider().logout();
    drainPosted();
    EXPECT_TRUE(view->rows().isEmpty());
}

TEST_F(ImportViews, TheImportPageTicksFilesAndNextReachesTheImport)
{
    touch(presets + "/Bank/a.prst");
    touch(presets + "/Bank/b.prst");
    touch(presets + "/Later/c.prst");
    // "Bank" is the newer folder, so it comes first.
    struct utimbuf older{1700000000, 1700000000}, newer{1700000100, 1700000100};
    // The times are set after the files are written, as adding a file renews its folder's own
    // modification time. They lie 100 seconds apart, so a file system with coarse times still
    // orders them.
    ASSERT_EQ(utime((presets + "/Later").toLocal8Bit().constData(), &older), 0);
    ASSERT_EQ(utime((presets + "/Bank").toLocal8Bit().constData(), &newer), 0);
    auto* view = new CloudImportView(0, {}, 4, services(), window.get());
    view->setGeometry(0, 0, 1300, 740);
    view->show();
    drainPosted();
    // The first folder is open: its two files show; the second is closed.
    EXPECT_EQ(count(view->rows(), "importFolderRow"), 2);
    EXPECT_EQ(count(view->rows(), "importFileRow"), 2);

    QWidget* fileRow = nullptr;
    // Without a break the loop ends on the last file row. Which of Bank's two files that is makes
    // no difference, as both hold the same "x".
    for (QWidget* w : view->rows())
        if (w->objectName() == QLatin1String("importFileRow"))
            fileRow = w;
    ASSERT_NE(fileRow, nullptr);
    vxui::tap(fileRow);
    EXPECT_EQ(view->controller().pathList().size(), 1);
    vxui::tap(view->nextButton());
    // "x" is no patch: the wrong-file warning.
    ASSERT_NE(ui.open(Kind::confirm), nullptr);
    EXPECT_EQ(ui.open(Kind::confirm)->title, "Warning");

    // A second tap on the row takes the tick away again, so "Next" now meets an empty list and
    // answers with a toast instead of a dialog.
    vxui::tap(fileRow);
    EXPECT_TRUE(view->controller().pathList().isEmpty());
    vxui::tap(view->nextButton());
    EXPECT_EQ(ui.toasts().back().first, "Cannot import an empty file");
}

// ------------------------------------------------------------------------ the audition button

class AuditionViews : public ImportViews {
protected:
    void SetUp() override
    {
        // The pointer starts away from every window: these tests hover rows with their own events,
        // and a row shown under the pointer of an earlier test would get a real enter event too.
        QCursor::setPos(QPoint(-10000, -10000));
        // Runs after the pointer is moved, because the base class opens the window.
        ImportViews::SetUp();
        app->connectedDevice().setModel(VXDeviceModel::qx720);
        app->connectedDevice().setFirmwareVersion(QStringLiteral("V1.3.5"));
        // Even with no settle time a second audition's write may go out later than the tap, so the
        // tests spin until they see it.
        app->preListen().setSettleMs(0);
    }
    DownloadsServices auditionServices()
    {
        DownloadsServices s = services();
        // The lambda holds a plain pointer into the model. A view ends its audition when it is
        // destroyed, so it must go before the model does, which is the order TearDown keeps.
        PreListenerManage* audition = &app->preListen();
        s.endAudition = [audition] { audition->cancelListener(); };
        s.audition = audition;
        return s;
    }
    // Writes a file with a properly encoded patch of the given name, unlike touch(), and hands the
    // path back so that the caller can use it to find the row.
    QString patch(const QString& path, const char* name)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(VXPresetFile::encodePresetFileText(patchfiles::stream(QString::fromLatin1(name))));
        return path;
    }
    // The processor takes the write into the edit buffer.
    void acknowledge()
    {
        VXByteList bytes;
        // The first number is the address of the write being answered, the same 0x1000001 that the
        // tests count in sent.
        for (int32_t v : {0x1000001, 1, -1}) {
            const VXByteList part = coverIntToList4(v);
            bytes.insert(bytes.end(), part.begin(), part.end());
        }
        // Goes straight into the router as if the device had replied. Draining afterwards lets the
        // buttons catch up before the caller checks them.
        app->router().analysisData(0x6000000, bytes);
        drainPosted();
    }
    // Hides the base class's count(rows, name): in this fixture count() tells how many messages
    // went to an address.
    size_t count(uint32_t address) const { return size_t(std::count(sent.begin(), sent.end(), address)); }
    // sendEvent delivers at once, so a check may follow without draining. The row stays hovered
    // until leave() is called for it.
    static void hover(DownloadsRow* row)
    {
        QEnterEvent enter(QPointF(row->rect().center()), QPointF(row->rect().center()),
                          QPointF(row->mapToGlobal(row->rect().center())));
        QApplication::sendEvent(row, &enter);
    }
    static void leave(DownloadsRow* row)
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(row, &e);
    }
    // The view is a child of window and is destroyed with it, unless a test deletes it earlier.
    DownloadsView* makeView()
    {
        auto* view = new DownloadsView(auditionServices(), window.get());
        view->setGeometry(0, 0, 900, 600);
        view->show();
        drainPosted();
        return view;
    }
    DownloadsRow* row(DownloadsView* view, const QString& path)
    {
        return qobject_cast<DownloadsRow*>(view->rowFor(path));
    }
    // Taps the file's audition button (after the tap throttle) and has the processor take it;
    // true once the button shows the stop picture.
    bool hear(DownloadsView* view, const QString& path)
    {
        // A tap sooner than this after the last one on the same button would be swallowed; the
        // extra 50 ms is a margin.
        spinFor(DownloadsController::kAuditionTapMs + 50);
        DownloadsRow* r = row(view, path);
        hover(r);
        vxui::tap(r->listenButton());
        // The operation exists from the write until it is answered. Acknowledging before it is
        // there would answer nothing, so a wait that runs out returns false.
        if (!spinUntil([&] { return app->preListen().operation() != nullptr; }, 2000))
            return false;
        acknowledge();
        return r->listenButton()->showsStop() && app->preListen().state() == PreListenerManage::State::running;
    }
};

TEST_F(AuditionViews, OnlyPatchFileRowsOfferItAndItShowsWhileThePointerIsOver)
{
    // The file's ending decides who gets a button, not its content: junk.prst in the last test
    // holds only "x" and has one too.
    const QString a = patch(presets + "/a.prst", "Alpha");
    touch(presets + "/c.tone");
    touch(presets + "/Bank/b.prst");
    DownloadsView* view = makeView();
    ASSERT_NE(row(view, a), nullptr);
    EXPECT_NE(row(view, a)->listenButton(), nullptr);
    EXPECT_EQ(row(view, presets + "/c.tone")->listenButton(), nullptr);
    EXPECT_EQ(row(view, presets + "/Bank")->listenButton(), nullptr);

    DownloadsRow* r = row(view, a);
    // The button exists from the start and is only hidden, so its pointer stays usable while the
    // row is not hovered.
    EXPECT_FALSE(r->listenButton()->isVisible());
    hover(r);
    EXPECT_TRUE(r->listenButton()->isVisible());
    // Left to right: import, listen, delete, none over another.
    EXPECT_LT(r->importRect().right(), r->listenRect().left());
    EXPECT_LT(r->listenRect().right(), r->deleteRect().left());
    leave(r);
    EXPECT_FALSE(r->listenButton()->isVisible());

    // A page without the service offers no audition.
    auto* plain = new DownloadsView(services(), window.get());
    drainPosted();
    EXPECT_EQ(qobject_cast<DownloadsRow*>(plain->rowFor(a))->listenButton(), nullptr);
}

TEST_F(AuditionViews, TheButtonFollowsTheAuditionAndEveryOtherActionEndsIt)
{
    const QString a = patch(presets + "/a.prst", "Alpha");
    const QString b = patch(presets + "/b.prst", "Bravo");
    DownloadsView* view = makeView();
    // These row and button pointers serve up to the read() further down; after it the rows are
    // looked up by path each time.
    DownloadsRow* ra = row(view, a);
    DownloadsRow* rb = row(view, b);
    PreListenerBtn* la = ra->listenButton();
    PreListenerBtn* lb = rb->listenButton();

    hover(ra);
    vxui::tap(la);
    EXPECT_EQ(count(0x1000001), 1u) << "the patch goes into the edit buffer";
    EXPECT_FALSE(la->showsStop()) << "not before the processor took it";
    acknowledge();
    EXPECT_TRUE(la->showsStop());
    EXPECT_FALSE(lb->showsStop());
    leave(ra);
    EXPECT_TRUE(la->isVisible()) << "the stop stays in sight while the file is heard";

    // Another file: the first ends, the second is heard once taken.
    hover(rb);
    // Follows the tap on the other file without a wait, so the throttle must not hold it back.
    vxui::tap(lb);
    // Ending an audition sends one message to 0x5000016, which makes this count the number of
    // endings.
    EXPECT_EQ(count(0x5000016), 1u);
    EXPECT_FALSE(la->showsStop());
    EXPECT_FALSE(la->isVisible());
    ASSERT_TRUE(spinUntil([&] { return count(0x1000001) == 2; }, 2000));
    acknowledge();
    EXPECT_TRUE(lb->showsStop());

    // Its own stop ends it (after the tap throttle).
    spinFor(DownloadsController::kAuditionTapMs + 50);
    vxui::tap(lb);
    EXPECT_EQ(count(0x5000016), 2u);
    EXPECT_FALSE(lb->showsStop());

    // Every other row action ends it first: the import icon, the delete icon, a folder opened.
    touch(presets + "/Bank/x.prst");
    // Bank was put on disk after the view was made, so the tree has to be read again to show it.
    view->controller().read();
    drainPosted();
    // Each action finds its row when it runs, because every round ends with a new read().
    const struct {
        const char* name;
        std::function<void()> act;
    } actions[] = {
        {"import icon",
         [&] {
             DownloadsRow* r = row(view, a);
             hover(r);
             vxui::tap(r, r->importRect().center().toPoint());
         }},
        {"delete icon",
         [&] {
             DownloadsRow* r = row(view, a);
             hover(r);
             vxui::tap(r, r->deleteRect().center().toPoint());
         }},
        {"folder opened", [&] { vxui::tap(row(view, presets + "/Bank"), QPoint(20, 20)); }},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.name);
        ASSERT_TRUE(hear(view, a));
        // Taken after the audition has started and before the action, so that exactly one more
        // proves a single ending, not two.
        const size_t ends = count(0x5000016);
        action.act();
        drainPosted();
        EXPECT_EQ(count(0x5000016), ends + 1);
        EXPECT_EQ(app->preListen().state(), PreListenerManage::State::idle);
        // Closes whatever dialog the action opened, so the next round starts with none.
        ui.closeAll();
        view->controller().read(); // folders closed again
        drainPosted();
    }

    // Leaving the page ends it too.
    ASSERT_TRUE(hear(view, a));
    const size_t ends = count(0x5000016);
    // Deleting a child also takes it out of its parent, so the window will not delete it again.
    // The count is checked without draining: the ending is sent during the destruction itself.
    delete view;
    EXPECT_EQ(count(0x5000016), ends + 1);
}

TEST_F(AuditionViews, TwoQuickTapsStartOnceAndAFileThatIsNoPatchIsRefused)
{
    const QString a = patch(presets + "/a.prst", "Alpha");
    touch(presets + "/junk.prst");
    DownloadsView* view = makeView();
    DownloadsRow* r = row(view, a);
    hover(r);
    vxui::tap(r->listenButton());
    // Falls within the throttle time and is dropped. Taken as a real tap it would have stopped the
    // audition, and the count for 0x5000016 would be 1.
    vxui::tap(r->listenButton());
    drainPosted();
    EXPECT_EQ(count(0x1000001), 1u);
    EXPECT_EQ(count(0x5000016), 0u);

    // Another action while the write still waits ends the write: a late acknowledgement starts
    // no audition that nothing on screen could end.
    vxui::tap(r, r->importRect().center().toPoint());
    // The write had been sent but not acknowledged, so an operation was still pending until the
    // import icon was tapped.
    EXPECT_EQ(app->preListen().operation(), nullptr);
    acknowledge();
    EXPECT_EQ(app->preListen().state(), PreListenerManage::State::idle);
    EXPECT_FALSE(r->listenButton()->showsStop());
    ui.closeAll();

    DownloadsRow* junk = row(view, presets + "/junk.prst");
    hover(junk);
    vxui::tap(junk->listenButton());
    const auto* warning = ui.open(Kind::confirm);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->title, "Warning");
    EXPECT_EQ(warning->text,
              "Wrong patch file. Please check the patch file type or make sure this file is compatible with your device.");
    // The one write counted is still the first file's.
    EXPECT_EQ(count(0x1000001), 1u) << "nothing sent for it";
}
