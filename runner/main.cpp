// qx720: opens the main window hidden and hands it to the app (libApp.so), which shows it. The
// native library is linked so that it is in the process when the app binds its exports by name;
// the runner itself calls none of it.
#include "AppEntry.h"
#include "main_host_window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    VXRunner::setApplicationNames();
    VXRunner::enterLogFolder();
    QApplication app(argc, argv);
    MainHostWindow window;
    if (vxAppStart(&window) != 0)
        return 1;
    return app.exec();
}
