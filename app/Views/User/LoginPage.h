// The sign-in dialog (342 x 410 on the window's overlay host; a tap outside or Escape closes it):
// the title with its close control, two lines of explanation, the e-mail field, the password
// field with its eye, "Login", the "Forgot Password? " link and "Register". Everything it does
// goes through its controller (one per opening): the fields' checks, the request, the busy
// overlay and the notices; the dialog closes when the controller asks.
#pragma once

#include "Widgets/overlay/VXOverlayHost.h"

#include <QAbstractButton>
#include <QWidget>

class EventBus;
class HttpRequestUtil;
class QLineEdit;
class UserProvider;
class VXBrowser;
class VXInteractions;
class VXLoginController;

class LoginPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 342;
    static constexpr int kHeight = 410;

    struct Services {
        HttpRequestUtil& requests;
        UserProvider& user;
        EventBus& bus;
        VXInteractions& interactions;
        VXBrowser& browser;
    };

    explicit LoginPage(const Services& services, QWidget* parent = nullptr);
    ~LoginPage() override;

    // Opens the dialog over the window of `context`; a closed handle when there is no window.
    static VXOverlayRef open(QWidget* context, const Services& services);

    VXLoginController& controller() const { return *_controller; }
    QLineEdit* emailField() const { return _email; }
    QLineEdit* passwordField() const { return _password; }
    QAbstractButton* eyeButton() const { return _eye; }
    QAbstractButton* loginButton() const { return _login; }
    QAbstractButton* forgotButton() const { return _forgot; }
    QAbstractButton* registerButton() const { return _register; }
    QAbstractButton* closeButton() const { return _close; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    void closeSelf();
    void showPasswordHidden();

    VXLoginController* _controller;
    std::weak_ptr<VXOverlayHandle> _handle;
    QLineEdit* _email = nullptr;
    QLineEdit* _password = nullptr;
    QAbstractButton* _eye = nullptr;
    QAbstractButton* _login = nullptr;
    QAbstractButton* _forgot = nullptr;
    QAbstractButton* _register = nullptr;
    QAbstractButton* _close = nullptr;
};
