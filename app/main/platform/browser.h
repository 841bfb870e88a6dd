// The platform's web browser: the sign-in dialog's "Forgot Password?" and "Register" open pages of
// the community web site in it. Tests put a recording stand-in in the root's place, so no test
// ever starts a real browser.
#pragma once

#include <QUrl>

class VXBrowser {
public:
    virtual ~VXBrowser() = default;
    // Hands the address to the system's browser; false when it could not be opened (no browser,
    // an address that is not a web page).
    virtual bool open(const QUrl& address) = 0;
};

// The desktop's own browser. Only http and https addresses are handed over: anything else (a
// local file, another program's scheme) is refused here.
class VXDesktopBrowser final : public VXBrowser {
public:
    bool open(const QUrl& address) override;
};
