// The one entry of libApp.so that the runner calls: it hands over the main window, created hidden;
// the app shows it when it is ready. Returns 0 when the app started.
#pragma once

class QWidget;

extern "C" __attribute__((visibility("default"))) int vxAppStart(QWidget* window);
