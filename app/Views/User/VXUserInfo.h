// The app bar's user button (40 x 40): the signed-in user's avatar clipped to a circle, the first
// character of the nickname on an accent circle, or the sign-in picture when signed out; it
// follows the signed-in user as it changes. A click opens the user menu when signed in and the
// sign-in dialog otherwise. The button also answers the sign-in gate: whichever community action
// finds the user signed out, the sign-in dialog opens here, once.
#pragma once

#include "Widgets/overlay/VXOverlayHost.h"

#include <QWidget>

class EventBus;
class GlobalSoftwareSettings;
class HttpRequestUtil;
class MainPageController;
class QNetworkAccessManager;
class UserInfoSharedInstance;
class UserProvider;
class VXBrowser;
class VXInteractions;
class VXUserInfoController;
class VelmoraCommunityController;

class VXUserInfo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 40;

    // What the button, the sign-in dialog and the user menu need.
    struct Services {
        UserProvider& user;
        UserInfoSharedInstance& signInGate;
        QNetworkAccessManager& network;
        HttpRequestUtil& requests;
        EventBus& bus;
        VXBrowser& browser;
        MainPageController& tabs;
        VelmoraCommunityController& communityMenu;
        GlobalSoftwareSettings& preferences;
        VXInteractions& interactions;
    };

    // What is drawn now.
    enum class Shown { avatar, initial, signIn };

    explicit VXUserInfo(const Services& services, QWidget* parent = nullptr);
    ~VXUserInfo() override;

    VXUserInfoController& controller() const { return *_controller; }
    Shown shown() const;
    // The character on the accent circle ("" unless the initial is shown).
    QString shownInitial() const;
    // The sign-in dialog or the user menu opened from here (null when none is open).
    VXOverlayRef signInDialog() const;
    VXOverlayRef userMenu() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void openSignIn();
    void openMenu();

    Services _services;
    VXUserInfoController* _controller;
    std::weak_ptr<VXOverlayHandle> _signIn;
    std::weak_ptr<VXOverlayHandle> _menu;
    bool _pressed = false;
};
