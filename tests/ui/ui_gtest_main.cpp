// The shared Qt-aware gtest main, with a QApplication so widgets can be made.
#define VX_TEST_WIDGETS
#include "support/qt_gtest_main.cpp"
