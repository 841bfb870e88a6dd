/*
 * Builds a card of entries in a layer that fills the window, sizes and places it, paints its
 * colour and shadow, and closes it on a tap outside. customShowMenu wraps the entries in a
 * VXPopupMenuLayer, opens that in the overlay host and then gives the layer its own handle. Each
 * resize of the layer measures the entries again and runs customMenuPosition; painting and the tap
 * test both read the card geometry that results. The two mouse handlers share _pressedOutside, so
 * a tap counts only when press and release both miss the card.
 */
#include "Widgets/popupMenu/popup_menu.h"

#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

QPointF customMenuPosition(const QSizeF& window, const QSizeF& card, const VXRelativeRect& anchor, bool rightToLeft)
{
    const double W = window.width();
    const double H = window.height();
    const double w = card.width();
    const double h = card.height();
    // anchor.right is a distance from the window's right edge, so the first branch lines up the
    // right ends. With W 400, w 120, left 300 and right 60, x is 400 - 60 - 120 = 220 and the card
    // ends at 340, where the anchor ends. Layout direction matters only on a tie.
    double x = (anchor.left > anchor.right || (anchor.left == anchor.right && rightToLeft)) ? W - anchor.right - w
                                                                                            : anchor.left;
    // A card 280 wide at x 150 in a window of 400 would end at 430, so it moves to 120. W - w
    // stays at or above 0 only because place() caps the card at the window's size first.
    if (x < 0)
        x = 0;
    else if (x + w > W)
        x = W - w;
    // The card starts level with the anchor's top and so covers the anchor; anchor.bottom plays no
    // part.
    double y = anchor.top;
    if (y < 0)
        y = 0;
    else if (y + h > H)
        y = H - h;
    return {x, y};
}

void vxStylePopupScrollBar(QAbstractScrollArea* area, double minimumHandle)
{
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* bar = area->verticalScrollBar();
    // Pixel sizes are written into the sheet as text, so a new scale needs the whole sheet built
    // again. minimumHandle is captured by value because the lambda can outlive this call.
    VXScaled::bind(bar, bar, [bar, minimumHandle] {
        bar->setStyleSheet(
            QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }"
                           "QScrollBar::handle:vertical { background: #404040; border-radius: %2px; min-height: %3px; }"
                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                           "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
                .arg(VXSize::w(6))
                .arg(VXSize::r(3))
                .arg(VXSize::h(minimumHandle)));
    });
}

// ---- entries --------------------------------------------------------------------------------------

CustomPopupMenuItem::CustomPopupMenuItem(QWidget* content, int height, QWidget* parent)
    : QWidget(parent), _content(content), _height(height)
{
    _content->setParent(this);
    // Changing the parent hides a widget, so it has to be shown again.
    _content->show();
    setFocusPolicy(Qt::NoFocus);
}

QSize CustomPopupMenuItem::sizeHint() const
{
    // A plain widget without a layout has an invalid size hint, so its minimum size stands in.
    // _height is in design points and is scaled before it is compared with the content's pixels.
    const QSize c = _content->sizeHint().expandedTo(_content->minimumSize());
    return {c.width(), std::max(VXSize::h(_height), c.height())};
}

void CustomPopupMenuItem::resizeEvent(QResizeEvent*)
{
    // Bounding by size() keeps the top offset from going negative. Content 20 high in an entry of
    // 48 starts at 14; it gets the full width, so aligning to the start is up to the content.
    const QSize c = _content->sizeHint().expandedTo(_content->minimumSize()).boundedTo(size());
    _content->setGeometry(0, (height() - c.height()) / 2, width(), c.height());
}

CustomPopupMenuDivider::CustomPopupMenuDivider(int height, QColor colour, QWidget* parent)
    : QWidget(parent), _colour(colour)
{
    VXScaled::fixedHeight(this, height);
}

void CustomPopupMenuDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), _colour);
}

// ---- the card -------------------------------------------------------------------------------------

namespace {
// Both the number of shadow rings and the reach of the largest one below the card, in design
// points.
constexpr int kShadow = 8; // elevation 8
}

VXPopupMenuLayer::VXPopupMenuLayer(QList<QWidget*> entries, const VXRelativeRect& anchor, QColor colour,
                                   std::optional<double> radius)
    : _anchor(anchor), _colour(colour), _radius(radius.value_or(4)), _entries(std::move(entries))
{
    setAttribute(Qt::WA_NoSystemBackground);
    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("popupCard"));
    auto* box = new QVBoxLayout(_card);
    box->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(_card);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    vxStylePopupScrollBar(_scroll);
    auto* body = new QWidget;
    body->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0); // no spacing above or below the entries
    column->setSpacing(0);
    // The layout gives the entries to body, so they are destroyed with the layer. _entries keeps
    // bare pointers for measuring, so no entry may be deleted while the menu is open.
    for (QWidget* e : _entries)
        column->addWidget(e);
    _scroll->setWidget(body);
    _scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which switches this property on; a filled body would hide the card
    // colour painted by the layer.
    body->setAutoFillBackground(false);
    box->addWidget(_scroll);
}

QRect VXPopupMenuLayer::cardGeometry() const { return _card->geometry(); }

void VXPopupMenuLayer::place()
{
    // As wide as the widest entry (whole points, at least 2), as high as the entries together,
    // never more than the window.
    int w = 2;
    int h = 0;
    for (QWidget* e : _entries) {
        // Without the minimum size, an entry with the hint (-1, -1) would take 1 off the total
        // height.
        const QSize s = e->sizeHint().expandedTo(e->minimumSize());
        w = std::max(w, s.width());
        h += s.height();
    }
    // When the entries are higher than the window the card stops at the window's height and the
    // scroll area shows the rest.
    const QSize card(std::min(w, width()), std::min(h, height()));
    const QPointF at = customMenuPosition(size(), card, _anchor, layoutDirection() == Qt::RightToLeft);
    _card->setGeometry(QRect(QPoint(int(std::round(at.x())), int(std::round(at.y()))), card));
}

void VXPopupMenuLayer::resizeEvent(QResizeEvent*) { place(); }

void VXPopupMenuLayer::paintEvent(QPaintEvent*)
{
    // The card's colour and a soft shadow around it; nothing dims the page.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = _card->geometry();
    const double radius = VXSize::sr(_radius);
    // Rings go from largest to smallest, each nearly transparent, so they add up to the darkest
    // tone beside the card. Ring 8 reaches 4.8 sideways, 2.4 up and 8 down; ring 1 reaches 0.6,
    // 0.3 and 1.
    for (int i = kShadow; i > 0; --i) {
        QColor c(0, 0, 0, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const double x = VXSize::sw(i * 0.6), up = VXSize::sh(i * 0.3), down = VXSize::sh(i);
        p.drawRoundedRect(r.adjusted(-x, -up, x, down), radius + VXSize::sr(i * 0.6), radius + VXSize::sr(i * 0.6));
    }
    p.setBrush(_colour);
    p.drawRoundedRect(r, radius, radius);
}

void VXPopupMenuLayer::mousePressEvent(QMouseEvent* event)
{
    // A press that an entry ignores can climb up to this widget, so the position has to be
    // checked.
    _pressedOutside = !_card->geometry().contains(event->position().toPoint());
    event->accept();
}

void VXPopupMenuLayer::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool tap = _pressedOutside && !_card->geometry().contains(event->position().toPoint());
    // Reset before close(), since closing the layer deletes this widget and no member may be
    // touched afterwards.
    _pressedOutside = false;
    if (tap)
        if (auto h = _handle.lock())
            h->close(VXCloseReason::Barrier);
}

VXOverlayRef customShowMenu(QWidget* context, QList<QWidget*> entries, const VXRelativeRect& position, QColor colour,
                            std::optional<double> radius)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(context);
    auto* layer = new VXPopupMenuLayer(std::move(entries), position, colour, radius);
    if (!host) {
        // Deleting the layer deletes the entries too, so the caller must not use them after
        // getting a closed handle.
        delete layer;
        return VXOverlayHandle::makeClosed();
    }
    VXLayerOptions options;
    options.fill = true;
    options.barrierDismissible = false; // the layer's own content takes the outside taps
    options.escapeCloses = true;
    options.transition = VXTransition::Fade;
    options.transitionMs = 150;
    auto handle = host->open(layer, options);
    // The handle exists only once open() returns; until then the weak pointer is empty and an
    // outside tap does nothing.
    layer->attach(handle);
    return handle;
}
