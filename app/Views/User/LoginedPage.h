// The signed-in user's menu: a 208 x 220 card near the top right corner, below the app bar's user
// button, with "Downloads", "My Uploads", "My Favorites" and "My Subscription" (each opening the
// community tab on that list) and "Log Out". A tap outside or Escape closes it; so does every row.
#pragma once

#include "Widgets/overlay/VXOverlayHost.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

class MainPageController;
class UserProvider;
class VXInteractions;
class VXUserMenuController;
class VelmoraCommunityController;

class LoginedPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 208;
    static constexpr int kHeight = 220;
    static constexpr int kRowHeight = 40;

    struct Services {
        MainPageController& tabs;
        VelmoraCommunityController& communityMenu;
        UserProvider& user;
        VXInteractions& interactions;
    };

    // The card is placed below `anchor` (the user button), against the window's right edge.
    LoginedPage(const Services& services, QWidget* anchor, QWidget* parent = nullptr);
    ~LoginedPage() override;

    static VXOverlayRef open(QWidget* anchor, const Services& services);

    QWidget* card() const { return _card; }
    // The rows, top to bottom.
    const QList<QAbstractButton*>& rows() const { return _rows; }
    QAbstractButton* row(const QString& text) const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void place();
    void closeWith(VXCloseReason reason);

    VXUserMenuController* _controller;
    QPointer<QWidget> _anchor;
    QWidget* _card;
    QList<QAbstractButton*> _rows;
    std::weak_ptr<VXOverlayHandle> _handle;
    bool _pressedOutside = false;
};
