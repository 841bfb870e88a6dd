// The runner's window with the real start-up: hidden until the app shows it, fixed-size on the
// first run, and closing it ends the program's event loop.
#include "AppRig.h"
#include "support/TempDir.h"

#include "Views/AppBar/drum_controller.h"
#include "dialog/vx_AlertWidget.h"
#include "main/app_main.h"
#include "main/global_preferences.h"
#include "main/my_app.h"
#include "main_host_window.h"
#include "res/VXLocalizations.h"
#include "res/assets.h"
#include "utils/tc_helper.h"
#include "utils/sp_utils.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(RunnerWindow, TheAppShowsTheWindowAndClosingItQuits)
{
    vxtest::TempDir dir;
    PreferenceUtils::initWithFile(QString::fromStdString(dir.file("prefs.ini")));
    Assets::setSupportFolder(QString::fromStdString(dir.file("support")));
    vxtest::AppRig rig(0);
    {
        MainHostWindow window;
        ASSERT_EQ(VXAppMain::start(&window, VXAppStartOptions{QStringLiteral("zh")}), 0);
        EXPECT_FALSE(window.isVisible()) << "hidden until the app is ready";
        ASSERT_TRUE(vxtest::spinUntil([&] { return window.isVisible(); }, 3000));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("QX-720"));
        EXPECT_EQ(window.size(), QSize(1300, 740));
        EXPECT_EQ(window.minimumSize(), QSize(1300, 740));
        EXPECT_EQ(window.maximumSize(), QSize(1300, 740)) << "the first run keeps the size fixed";
        EXPECT_EQ(VXLocalizations::sharedInstance().locale(), QStringLiteral("zh_CN")) << "the system's Chinese";
        EXPECT_TRUE(QFileInfo(TcHelper::sharedInstance().outputWavPath()).isFile()) << "the conversion's files are ready";
        ASSERT_TRUE(MyApp::instance());

        QTimer::singleShot(100, &window, [&] { window.close(); });
        QTimer::singleShot(10000, [] { QCoreApplication::exit(42); });
        EXPECT_EQ(QApplication::exec(), 0) << "closing the window ends the event loop";
    }
    TcHelper::resetSharedInstance();
    Assets::setSupportFolder(QString());
    DrumController::resetSharedInstance();
    VXAlertWidget::resetSharedInstance();
    GlobalSoftwareSettings::resetSharedInstance();
    PreferenceUtils::reset();
}

} // namespace
