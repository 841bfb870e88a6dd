/*
 * Passes the window on with default start options, so the system's own language applies.
 */
#include "AppEntry.h"

#include "main/app_main.h"

int vxAppStart(QWidget* window) { return VXAppMain::start(window); }
