// The app's start-up: what runs when the runner hands over its hidden main window.
#pragma once

#include <QString>

class QWidget;

struct VXAppStartOptions {
    // Stands in for the system's language code when set (tests).
    QString systemLanguage;
};

namespace VXAppMain {

// In order: the preference store, the app model (and the stored sign-in, which the credential
// store answers later), the window control, the saved settings; then,
// without waiting, the window is prepared at 1300 x 740 (centred, that minimum) and, when ready,
// set to the saved size, shown and focused, and kept fixed-size on the first run; the capture
// conversion prepares its files; and the root app starts in the saved or system language with the connection page. Returns 0, or -1 without
// an application object or a window.
int start(QWidget* window, const VXAppStartOptions& options = {});

} // namespace VXAppMain
