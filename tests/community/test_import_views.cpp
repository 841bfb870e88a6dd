// The Downloads page and the import page under the offscreen platform: the rows follow their
// controllers (a folder opened, a file deleted, the sign-in), the check boxes follow the ticks,
// "Next" and the close control.
#include "../ui/ui_helpers.h"
#include "support/QtTestHelpers.h"
#include "support/RecordingInteractions.h"
#include "support/TempDir.h"

#include "Views/Cloud/cloud_import_view.h"
#include "Views/Cloud/downloads_view.h"
#include "model/VXAppModel.h"
#include "model/cloud/vx_file_manager.h"
#include "provider/user_provider.h"
#include "utils/sp_utils.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utime.h>

using namespace vxtest;
using Kind = RecordingInteractions::Kind;

namespace {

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
        PreferenceUtils::initWithFile(QString::fromStdString(prefs.file("preferences.ini")));
        vxui::openWindow(window, host);
        VXAppModelOptions options;
        options.transport = [](uint32_t, const std::optional<VXPayloadMap>&, int) { return true; };
        options.downloadsRoot = QString::fromStdString(dir.path().string());
        app = std::make_unique<VXAppModel>(options);
        presets = app->downloadsStore().getPresetsDirctory();
        app->userProvider().setUserData({}, "a@b.cd", "Nick", "tok", "1");
        drainPosted();
    }
    void TearDown() override
    {
        vxui::closeWindow(window, host);
        drainPosted();
        app.reset();
        PreferenceUtils::reset();
    }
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
        for (QWidget* w : rows)
            n += w->objectName() == QLatin1String(name);
        return n;
    }

    vxtest::TempDir prefs;
    vxtest::TempDir dir;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<VXOverlayHost> host;
    std::unique_ptr<VXAppModel> app;
    QString presets;
    RecordingInteractions ui;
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
    QEnterEvent enter(QPointF(file->rect().center()), QPointF(file->rect().center()), QPointF(file->mapToGlobal(file->rect().center())));
    QApplication::sendEvent(file, &enter);
    ASSERT_FALSE(file->deleteRect().isEmpty());
    vxui::tap(file, file->deleteRect().center().toPoint());
    ASSERT_NE(ui.open(Kind::confirm), nullptr);
    EXPECT_EQ(ui.open(Kind::confirm)->text, "Do you really want to delete this preset?");
    ui.open(Kind::confirm)->confirm();
    drainPosted();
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

    vxui::tap(fileRow);
    EXPECT_TRUE(view->controller().pathList().isEmpty());
    vxui::tap(view->nextButton());
    EXPECT_EQ(ui.toasts().back().first, "Cannot import an empty file");
}
