// A stand-in for the system's web browser: it opens nothing, records each address it was handed
// and answers as a test tells it (a browser that cannot open the page).
#pragma once

#include "main/platform/browser.h"

#include <QList>
#include <QUrl>

namespace vxtest {

class RecordingBrowser final : public VXBrowser {
public:
    bool open(const QUrl& address) override
    {
        opened << address;
        return opens;
    }

    QList<QUrl> opened;
    bool opens = true;
};

} // namespace vxtest
