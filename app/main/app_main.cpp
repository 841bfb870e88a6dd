#include "main/app_main.h"

#include "main/global_preferences.h"
#include "main/my_app.h"
#include "main/platform/window_control.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXAppModel.h"
#include "provider/user_provider.h"
#include "utils/sp_utils.h"
#include "utils/tc_helper.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QVBoxLayout>

int VXAppMain::start(QWidget* window, const VXAppStartOptions& options)
{
    if (qApp == nullptr || window == nullptr)
        return -1;
    // The preferences first: the app model reads the community addresses a user may have set.
    PreferenceUtils::init();
    VXAppModel& model = VXAppModel::create();
    // The stored sign-in: its screens show it once the credential store has answered.
    model.userProvider().getLocalUserInfo();
    auto* control = new VXWindowControl(window, window);
    GlobalSoftwareSettings& preferences = model.preferences();
    const VXStartupPreferences prefs = getGlobalPreferences(preferences, options.systemLanguage);

    const QSizeF design(MyApp::kDesignWidth, MyApp::kDesignHeight);
    control->prepare(design, design, [control, saved = prefs.windowSize, design, first = QPointer(&preferences)] {
        // A saved size is never trusted blindly: it stays within the minimum and the screen.
        control->setSize(vxUsableWindowSize(saved, design, design, control->availableGeometry()));
        control->show();
        control->focus();
        if (first && first->firstInstallation())
            control->setResizable(false);
    });

    // The capture conversion's files; a failure there is the helper's to report and stops nothing.
    model.captureConversion().init();

    window->setWindowTitle(QStringLiteral("QX-720"));
    auto* root = new MyApp(model, prefs.languageCode, window, control);
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        main->setCentralWidget(root);
    } else {
        auto* column = new QVBoxLayout(window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(root);
    }
    return 0;
}
