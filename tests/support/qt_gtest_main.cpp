// Shared main of the app's test programs: gtest runs inside a Qt application object so that
// timers, posted events and the event bus work as they do in the app. Test programs that show
// widgets compile this file with VX_TEST_WIDGETS to get a QApplication instead.
#include <gtest/gtest.h>

#ifdef VX_TEST_WIDGETS
#include <QApplication>
using VXTestApplication = QApplication;
#else
#include <QCoreApplication>
using VXTestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    VXTestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
