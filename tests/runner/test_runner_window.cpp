// The runner's window with the real start-up: hidden until the app shows it, fixed-size on the
// first run, at the saved size and resizable later, and closing it ends the program's event loop.
// The offscreen screen is 1920 x 1080 here (offscreen_screen.json), so a saved size can fit it.
#include "AppRig.h"
#include "support/TempDir.h"

#include "dialog/vx_AlertWidget.h"
#include "main/app_main.h"
#include "main/global_preferences.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXAppModel.h"
#include "main/my_app.h"
#include "main_host_window.h"
#include "res/VXLocalizations.h"
#include "res/assets.h"
#include "utils/tc_helper.h"
#include "utils/sp_utils.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Points the preferences and the support folder into a temporary directory, so a test starts
// without saved settings and leaves the user's own untouched.
class RunnerWindow : public ::testing::Test {
protected:
    // Must come before the app starts, since the start-up reads the saved size, language and
    // first-run flag.
    void SetUp() override
    {
        PreferenceUtils::initWithFile(QString::fromStdString(dir.file("prefs.ini")));
        Assets::setSupportFolder(QString::fromStdString(dir.file("support")));
    }
    // Both settings are global and would reach into the next test. The directory is a member, so
    // it still exists while they are undone.
    void TearDown() override
    {
        Assets::setSupportFolder(QString());
        PreferenceUtils::reset();
    }

    vxtest::TempDir dir;
};

TEST_F(RunnerWindow, TheAppShowsTheWindowAndClosingItQuits)
{
    // Declared outside the inner block so that the window is destroyed before the rig.
    vxtest::AppRig rig(0);
    {
        MainHostWindow window;
        // The option stands for the system's language. No language is saved in this test, so it
        // decides the locale checked below: zh becomes zh_CN.
        ASSERT_EQ(VXAppMain::start(&window, VXAppStartOptions{QStringLiteral("zh")}), 0);
        EXPECT_FALSE(window.isVisible()) << "hidden until the app is ready";
        ASSERT_TRUE(vxtest::spinUntil([&] { return window.isVisible(); }, 3000));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("QX-720"));
        EXPECT_EQ(window.size(), QSize(1300, 740));
        EXPECT_EQ(window.minimumSize(), QSize(1300, 740));
        // Equal minimum and maximum sizes are what make the window fixed.
        EXPECT_EQ(window.maximumSize(), QSize(1300, 740)) << "the first run keeps the size fixed";
        // Until the first-run tips are dismissed: then the window can be resized.
        VXAppModel::current().preferences().finishFirstInstallation();
        EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        EXPECT_EQ(window.minimumSize(), QSize(1300, 740));
        EXPECT_EQ(VXLocalizations::sharedInstance().locale(), QStringLiteral("zh_CN")) << "the system's Chinese";
        EXPECT_TRUE(QFileInfo(VXAppModel::current().captureConversion().outputWavPath()).isFile()) << "the conversion's files are ready";
        ASSERT_TRUE(MyApp::instance());

        // Timed so that the close happens inside exec() below; closing earlier would leave no
        // running loop to end.
        QTimer::singleShot(100, &window, [&] { window.close(); });
        // A guard against hanging: if closing does not end the loop, it stops after ten seconds
        // with 42 and the check for 0 fails.
        QTimer::singleShot(10000, [] { QCoreApplication::exit(42); });
        EXPECT_EQ(QApplication::exec(), 0) << "closing the window ends the event loop";
    }
}

TEST_F(RunnerWindow, ALaterStartOpensAtTheSavedSizeResizableAndInTheSavedLanguage)
{
    // The centred position checked below is worked out from this size, so a different screen
    // should fail here with a clear reason.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1920, 1080)) << "the test's screen";
    // Written before the start, which is when they are read. The size is larger than the 1300 x
    // 740 minimum and fits the screen, so it can be used unchanged.
    PreferenceUtils::setDouble(QStringLiteral("window_width"), 1600);
    PreferenceUtils::setDouble(QStringLiteral("window_height"), 900);
    PreferenceUtils::setString(QStringLiteral("software_language"), QStringLiteral("en"));
    // Marks the first run as done, so the size limit seen in the other test does not apply.
    PreferenceUtils::setBool(QStringLiteral("firstInstallation"), false);
    vxtest::AppRig rig(0);
    MainHostWindow window;
    ASSERT_EQ(VXAppMain::start(&window, VXAppStartOptions{QStringLiteral("zh")}), 0);
    // Prepared hidden at the design size, centred on the screen.
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(1300, 740));
    // Gives (310, 170), half of the space left around the design size.
    EXPECT_EQ(window.pos(), QPoint((1920 - 1300) / 2, (1080 - 740) / 2));
    ASSERT_TRUE(vxtest::spinUntil([&] { return window.isVisible(); }, 3000));
    EXPECT_EQ(window.size(), QSize(1600, 900)) << "then the saved size";
    EXPECT_EQ(window.minimumSize(), QSize(1300, 740));
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) << "resizable after the first run";
    // The start option says zh, so en_US can come just from the saved preference.
    EXPECT_EQ(VXLocalizations::sharedInstance().locale(), QStringLiteral("en_US")) << "the saved English wins";
    // Both dimensions are below the minimum, so both are raised to it.
    window.resize(900, 500);
    EXPECT_EQ(window.size(), QSize(1300, 740)) << "never smaller than the minimum";
    window.close();
}

} // namespace
