/*
 * Shows a small menu card on a page meant to fill the window, so that the page itself receives the
 * taps beside the card. The card widget only holds the rows and sets the geometry; the page paints
 * its shadow, fill and border from that geometry. A click on a row passes its identifier to the
 * controller, whose closeRequested signal leads to closeWith(), as does a tap outside. open()
 * supplies the handle that closeWith() needs, and place() positions the card whenever the page is
 * resized.
 */
#include "Views/User/LoginedPage.h"

#include "Views/User/user_artwork.h"
#include "provider/user_menu_controller.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor kCard(0xFF1E1F22u);
const QColor kCardBorder(0xFF34353Au);
const QColor kRowText(0xFFFAFAFAu);
const QColor kLogOut(0xFFD43333u);
constexpr double kIcon = 20;
constexpr double kGap = 12; // from the icon to the text, and the row's inner margin

// One row: an icon (or none) and its text.
class MenuRow : public QAbstractButton {
public:
    MenuRow(const QString& text, QString icon, QColor colour) : _icon(std::move(icon)), _colour(colour)
    {
        setText(text);
        VXScaled::fixedHeight(this, LoginedPage::kRowHeight);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the mouse enters or leaves, which the underMouse() test in
        // paintEvent() needs.
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override { return QSize(VXSize::w(LoginedPage::kWidth), VXSize::h(LoginedPage::kRowHeight)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown())
            p.fillRect(rect(), QColor(0xFF2C2D31u));
        // At a scale of 1 the content starts at 12 + 4 = 16. A row with an icon has its text at 16
        // + 20 + 12 = 48, and a row without one keeps its text at 16.
        double x = VXSize::sw(kGap + 4);
        if (!_icon.isEmpty()) {
            const double side = VXSize::sr(kIcon);
            VXArtwork::paint(p, QRectF(x, (height() - side) / 2, side, side), _icon);
            x += side + VXSize::sw(kGap);
        }
        const VXTextFit fit = vxFitText(text(), VXFonts::font(14), width() - x - VXSize::sw(kGap), 1, 11);
        vxDrawFittedText(p, QRectF(x, 0, width() - x, height()), fit, Qt::AlignLeft | Qt::AlignVCenter, _colour);
    }

private:
    QString _icon;
    QColor _colour;
};

} // namespace

LoginedPage::LoginedPage(const Services& services, QWidget* anchor, QWidget* parent)
    : QWidget(parent),
      _controller(new VXUserMenuController(services.tabs, services.communityMenu, services.user, services.interactions,
                                           this)),
      _anchor(anchor)
{
    vxEnsureUserArtwork();
    setObjectName(QStringLiteral("userMenu"));
    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("userMenuCard"));
    VXScaled::fixedSize(_card, kWidth, kHeight);
    auto* column = new QVBoxLayout(_card);
    // Five rows of 40 and two margins of 10 make up the card's height of 220, so a new row needs a
    // larger kHeight. With no side margins, a row's hover fill reaches across the whole card.
    VXScaled::margins(column, 0, 10, 0, 10);
    column->setSpacing(0);
    using Row = VXUserMenuController::Row;
    // The order here is the order on screen and in rows(). The texts are the untranslated keys;
    // the loop translates them.
    const struct {
        const char* text;
        QString icon;
        Row row;
    } rows[] = {
        {"Downloads", VXUserArtwork::kDownloads, Row::downloads},
        {"My Uploads", VXUserArtwork::kMyUploads, Row::myUploads},
        {"My Favorites", VXUserArtwork::kMyFavorites, Row::myFavorites},
        {"My Subscription", VXUserArtwork::kMySubscription, Row::mySubscription},
        {"Log Out", QString(), Row::logOut},
    };
    for (const auto& r : rows) {
        auto* button = new MenuRow(vxTr(QString::fromLatin1(r.text)), r.icon, r.row == Row::logOut ? kLogOut : kRowText);
        column->addWidget(button);
        _rows << button;
        // The row's identifier is copied into the lambda because r refers to a local array that is
        // gone by the time of a click.
        connect(button, &QAbstractButton::clicked, _controller, [this, row = r.row] { _controller->tap(row); });
    }
    connect(_controller, &VXUserMenuController::closeRequested, this, [this] { closeWith(VXCloseReason::Code); });
}

LoginedPage::~LoginedPage() = default;

VXOverlayRef LoginedPage::open(QWidget* anchor, const Services& services)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(anchor);
    if (!host)
        return VXOverlayHandle::makeClosed();
    auto* page = new LoginedPage(services, anchor);
    VXLayerOptions options;
    // Both the placing of the card and the test for taps outside it count on the page covering the
    // window.
    options.fill = true;
    options.barrierColor = QColor(0, 0, 0, qRound(255 * 0.3));
    options.barrierDismissible = false; // the layer takes the taps outside its card itself
    options.escapeCloses = true;
    VXOverlayRef handle = host->open(page, options);
    page->_handle = handle;
    return handle;
}

QAbstractButton* LoginedPage::row(const QString& text) const
{
    // Compares with the translated text shown on the button, exactly and with case; the result is
    // null when no row matches.
    for (auto* r : _rows)
        if (r->text() == text)
            return r;
    return nullptr;
}

void LoginedPage::closeWith(VXCloseReason reason)
{
    // Has no effect once the handle has expired or when the page was not opened through open().
    if (auto h = _handle.lock())
        h->close(reason);
}

void LoginedPage::place()
{
    // Below the button, the card's right edge 10 points in from the window's (the card is wider
    // than the button and the maker's logo beside it).
    int top = VXSize::h(70);
    if (_anchor && _anchor->window() == window() && window() != this) {
        // The anchor and the page need not be each other's ancestors, so the point goes through
        // the window they share: the anchor's lower left corner to window coordinates, then to the
        // page's.
        const QPoint bottom = mapFrom(window(), _anchor->mapTo(window(), QPoint(0, _anchor->height())));
        top = bottom.y() + VXSize::h(10);
    }
    // For a page 1000 wide at a scale of 1, the left edge is 1000 - 208 - 10 = 782.
    _card->move(width() - _card->width() - VXSize::w(10), top);
}

// Nothing else calls place(), so the card gets its position when the page gets its size.
void LoginedPage::resizeEvent(QResizeEvent*) { place(); }

void LoginedPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(_card->geometry());
    const double radius = VXSize::sr(8);
    // The shadow is eight faint shapes drawn from the largest to the smallest. They overlap, so it
    // is darkest next to the card, where all eight add up, and faintest at the rim. The top grows
    // only half as far: the largest reaches 8 pixels out at the sides and bottom but 4 above,
    // which makes the shadow fall downwards.
    for (int i = 8; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 14));
        p.drawRoundedRect(r.adjusted(-i, -i / 2.0, i, i), radius + i, radius + i);
    }
    const double pen = std::max(1.0, VXSize::sr(1));
    p.setPen(QPen(kCardBorder, pen));
    // The opaque card comes last and covers the shadow shapes beneath it.
    p.setBrush(kCard);
    p.drawRoundedRect(r.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), radius, radius);
}

void LoginedPage::mousePressEvent(QMouseEvent* e)
{
    // Only remembers where the press began. The decision waits for the release, so a press that
    // starts on the card and is dragged off it does not close the menu.
    _pressedOutside = !_card->geometry().contains(e->position().toPoint());
    e->accept();
}

void LoginedPage::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    const bool tap = _pressedOutside && !_card->geometry().contains(e->position().toPoint());
    // Reset before closing, so that no member is written after closeWith().
    _pressedOutside = false;
    if (tap)
        closeWith(VXCloseReason::Barrier);
}
