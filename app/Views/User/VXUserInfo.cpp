/*
 * Paints a round button from a controller's badge and turns clicks into one of two overlays. The
 * controller decides what the badge is and what a click means. The widget repaints on
 * badgeChanged, opens the user menu on menuRequested, and opens the sign-in dialog on the gate's
 * signInRequested, so a signed-out click comes back here by way of the gate. shown() picks the
 * picture for both painting and shownInitial(). The two open functions share the weak overlay
 * handles and check both before opening.
 */
#include "Views/User/VXUserInfo.h"

#include "Views/User/LoginPage.h"
#include "Views/User/LoginedPage.h"
#include "Views/User/user_artwork.h"
#include "Views/User/user_info_controller.h"
#include "model/GlobalSoftwareSettings.h"
#include "provider/user_menu_controller.h"
#include "res/VXArtwork.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// The struct is copied but holds references, so the services must outlive the button. The
// controller is a child of the widget and is deleted with it.
VXUserInfo::VXUserInfo(const Services& services, QWidget* parent)
    : QWidget(parent), _services(services),
      _controller(new VXUserInfoController(services.user, services.signInGate, services.network, this))
{
    vxEnsureUserArtwork();
    VXScaled::fixedSize(this, kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("userButton"));
    connect(_controller, &VXUserInfoController::badgeChanged, this, qOverload<>(&QWidget::update));
    connect(_controller, &VXUserInfoController::menuRequested, this, &VXUserInfo::openMenu);
    connect(&services.signInGate, &UserInfoSharedInstance::signInRequested, this, &VXUserInfo::openSignIn);
    connect(&services.preferences, &GlobalSoftwareSettings::accentColourChanged, this, qOverload<>(&QWidget::update));
}

VXUserInfo::~VXUserInfo() = default;

VXUserInfo::Shown VXUserInfo::shown() const
{
    switch (_controller->badge().kind) {
    case VXUserBadge::Kind::signIn: return Shown::signIn;
    case VXUserBadge::Kind::avatar:
        // The badge can name an avatar before its picture has arrived; a null image falls out of
        // the switch to the initial.
        if (!_controller->avatar().isNull())
            return Shown::avatar;
        break;
    case VXUserBadge::Kind::initial: break;
    }
    return Shown::initial;
}

QString VXUserInfo::shownInitial() const { return shown() == Shown::initial ? _controller->badge().initial : QString(); }

VXOverlayRef VXUserInfo::signInDialog() const
{
    // A handle that is still alive but already closed counts as none, so it does not block the
    // next dialog.
    auto h = _signIn.lock();
    return h && h->isOpen() ? h : nullptr;
}

VXOverlayRef VXUserInfo::userMenu() const
{
    auto h = _menu.lock();
    return h && h->isOpen() ? h : nullptr;
}

QSize VXUserInfo::sizeHint() const { return QSize(VXSize::r(kSide), VXSize::r(kSide)); }

void VXUserInfo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double side = std::min(width(), height());
    // The largest centred circle: a 60 x 40 widget gives side 40 and a left edge of 10.
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    switch (shown()) {
    case Shown::signIn: VXArtwork::paint(p, circle, VXUserArtwork::kSignIn); return;
    case Shown::avatar: {
        QPainterPath clip;
        clip.addEllipse(circle);
        p.setClipPath(clip);
        p.drawImage(circle, _controller->avatar());
        return;
    }
    case Shown::initial: break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(VXColors::appMain());
    p.drawEllipse(circle);
    const QString initial = _controller->badge().initial;
    if (initial.isEmpty())
        return;
    p.setPen(Qt::white);
    p.setFont(VXFonts::font(25));
    p.drawText(circle, Qt::AlignCenter, initial);
}

void VXUserInfo::mousePressEvent(QMouseEvent* e)
{
    // Other buttons store false, so pressing the right button while the left is held cancels the
    // pending click.
    _pressed = e->button() == Qt::LeftButton;
    e->accept();
}

void VXUserInfo::mouseReleaseEvent(QMouseEvent* e)
{
    const bool pressed = _pressed;
    // Cleared before click() runs, since that can open an overlay from inside this handler. A
    // release outside the button also ends the press, without a click.
    _pressed = false;
    e->accept();
    if (pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        _controller->click();
}

void VXUserInfo::openSignIn()
{
    // One sign-in dialog at a time, however many actions ask for it; none over the user menu.
    if (signInDialog() || userMenu())
        return;
    _signIn = LoginPage::open(this, LoginPage::Services{_services.requests, _services.user, _services.bus,
                                                         _services.interactions, _services.browser});
}

void VXUserInfo::openMenu()
{
    if (userMenu() || signInDialog())
        return;
    _menu = LoginedPage::open(this, LoginedPage::Services{_services.tabs, _services.communityMenu, _services.user,
                                                          _services.interactions});
}
