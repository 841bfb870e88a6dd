// Texts fixed when the app is built (CMake cache variables of app/CMakeLists.txt). The defaults
// are marked placeholders of ours; a release build sets the real values.
#pragma once

#include <QString>

struct VXBuildSettings {
    // The maker's support e-mail address: a translation key whose Chinese text is the Chinese
    // support address.
    static QString supportEmail();
    static QString supportEmailZh();
    // The copyright line at the foot of the Software Settings page, and its Chinese text.
    static QString copyrightLine();
    static QString copyrightLineZh();
};
