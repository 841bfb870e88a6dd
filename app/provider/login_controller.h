// The sign-in dialog's logic, without widgets: the two fields, their checks and the request. The
// busy overlay and the notices go through the interactions port; the dialog itself closes on
// closeRequested(). One controller serves one opening of the dialog.
//
// The password is never stored: the dialog only opens while signed out, so a remembered password
// would serve only after a sign-out, which is exactly when it should be gone. The last e-mail that
// signed in (preference "Email") fills the e-mail field.
#pragma once

#include "main/vx_interactions.h"

#include <QObject>
#include <QString>

class EventBus;
class HttpRequestUtil;
class UserProvider;
class VXBrowser;

struct VXLoginTiming {
    int busyCloseDelayMs = 300; // after a refused or failed sign-in
};

class VXLoginController : public QObject {
    Q_OBJECT
public:
    using Timing = VXLoginTiming;

    VXLoginController(HttpRequestUtil& requests, UserProvider& user, EventBus& bus, VXInteractions& interactions,
                      VXBrowser& browser, QObject* parent = nullptr, Timing timing = Timing());
    ~VXLoginController() override;

    const QString& username() const { return _username; }
    const QString& password() const { return _password; }
    void setUsername(const QString& text) { _username = text; }
    void setPassword(const QString& text) { _password = text; }
    bool isPasswordHidden() const { return _passwordHidden; }
    void togglePasswordHidden() { _passwordHidden = !_passwordHidden; }
    bool isEmailValid() const { return _emailValid; }
    bool isPasswordValid() const { return _passwordValid; }
    bool isBusy() const { return _busy; }

    // A local part, "@" and a domain (labels and a last label of two or more letters, or four
    // bracketed numbers).
    static bool isValidEmail(const QString& text);
    // 6 to 16 characters, each with a code from 0 to 255.
    static bool isValidPassword(const QString& text);

    // Checks both fields; shows the first hint that applies and sends nothing, or sends the
    // sign-in and shows the busy overlay until it ends. Ignored while a sign-in is on its way.
    void submitLoginPage();

    // The community web site's pages that the dialog's links open ("" without a web base).
    QString resetPasswordAddress() const;
    QString registerAddress() const;
    // "Forgot Password? " and "Register": the page opens in the browser and the dialog closes;
    // when the browser cannot open it, an error notice and the dialog stays.
    void openResetPassword();
    void openRegister();

Q_SIGNALS:
    // Signed in, or a web page opened: the dialog closes.
    void closeRequested();

private:
    void onReply(const QString& body);
    void failLater(const QString& notice);
    void closeBusy();
    void openPage(const QString& address);

    HttpRequestUtil& _requests;
    UserProvider& _user;
    EventBus& _bus;
    VXInteractions& _interactions;
    VXBrowser& _browser;
    Timing _timing;
    VXInteractionRef _busyOverlay;
    QString _username;
    QString _password;
    bool _passwordHidden = true;
    bool _emailValid = true;
    bool _passwordValid = true;
    bool _busy = false;
};
