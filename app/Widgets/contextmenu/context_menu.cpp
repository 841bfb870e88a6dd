/*
 * Shows a popup menu as a layer of the overlay host, covering the window, with a card placed at
 * the asked position. showContextMenu makes the menu, opens it and attaches the handle, which
 * close and outside taps then use. The card is first laid out with estimated entry heights; once
 * entries are resized, eventFilter queues measure, which records real heights and lets relayout
 * slide the card to its new size. ContextMenuArea wraps a child widget and opens such a menu on a
 * right press or a long press.
 */
#include "Widgets/contextmenu/context_menu.h"

#include "Widgets/common/vx_entry_field.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

ContextMenu::ContextMenu(QPoint position, ContextMenuBuilder builder) : _position(position)
{
    setAttribute(Qt::WA_NoSystemBackground);
    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("contextMenuCard"));
    auto* column = new QVBoxLayout(_card);
    VXScaled::margins(column, 0, kVerticalPadding, 0, kVerticalPadding);
    column->setSpacing(0);
    if (builder)
        _entries = builder(*this);
    for (QWidget* e : _entries) {
        column->addWidget(e);
        e->installEventFilter(this);
    }
    column->addStretch(1);
    // Heights measured at another scale are measured again.
    VXScaled::bind(this, this, [this] { _heights.clear(); });
}

void ContextMenu::close()
{
    if (auto h = _handle.lock())
        h->close();
}

QRect ContextMenu::cardGeometry() const { return _card->geometry(); }

void ContextMenu::relayout(bool animate)
{
    const int W = width();
    const int H = height();
    int measured = 0;
    int unmeasured = 0;
    for (QWidget* e : _entries) {
        if (_heights.contains(e))
            measured += _heights.value(e);
        else
            ++unmeasured;
    }
    const int width = VXSize::w(kWidth);
    int h = 2 * VXSize::h(kVerticalPadding) + measured + VXSize::h(kEstimatedEntryHeight) * unmeasured;
    h = std::min(h, H);
    int x = _position.x();
    int y = _position.y();
    // A card past an edge is pushed back by the overshoot: 200 wide at x = 700 in an 800-wide
    // window gives right = -100 and moves to 600. The max with 0 below lets the top left corner
    // win when the window is too small.
    const int right = W - x - width;
    if (right < 0)
        x += right;
    const int bottom = H - y - h;
    if (bottom < 0)
        y += bottom;
    const QRect target(std::max(0, x), std::max(0, y), width, h);
    // _target is where the card is heading, not where it stands, so a slide under way to the same
    // place is not restarted.
    if (target == _target && !_card->geometry().isEmpty())
        return;
    _target = target;
    if (!animate || !VXOverlayHost::animationsEnabled() || _card->geometry().isEmpty()) {
        _card->setGeometry(target);
        update();
        return;
    }
    // The card slides and grows as measurements arrive.
    if (_slide)
        _slide->stop();
    _slide = new QVariantAnimation(this);
    _slide->setStartValue(QRectF(_card->geometry()));
    _slide->setEndValue(QRectF(target));
    _slide->setDuration(kSlideMs);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _card->setGeometry(v.toRectF().toAlignedRect());
        update();
    });
    connect(_slide, &QVariantAnimation::finished, this, [this, target] {
        _card->setGeometry(target);
        update();
    });
    _slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void ContextMenu::measure()
{
    _measureQueued = false;
    bool changed = false;
    for (QWidget* e : _entries) {
        // The slide resizes entries and so can queue more measuring; skipping known entries leaves
        // nothing changed and ends that loop.
        if (_heights.contains(e))
            continue; // measured once
        const int h = e->hasHeightForWidth() ? e->heightForWidth(VXSize::w(kWidth)) : e->sizeHint().height();
        // An entry without a height yet keeps the estimate and is tried again at the next
        // measuring.
        if (h <= 0)
            continue;
        _heights.insert(e, h);
        changed = true;
    }
    if (changed)
        relayout(true);
}

bool ContextMenu::eventFilter(QObject* watched, QEvent* event)
{
    // After an entry's first layout its size is known.
    if (event->type() == QEvent::Resize && _entries.contains(static_cast<QWidget*>(watched)) && !_measureQueued) {
        // Several entries can resize in one layout pass; the flag folds them into one measure, run
        // later from the event loop.
        _measureQueued = true;
        QMetaObject::invokeMethod(this, [this] { measure(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void ContextMenu::resizeEvent(QResizeEvent*) { relayout(false); }

// The card's background is painted here, by the menu, so a move of the card has to be followed by
// update().
void ContextMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1D, 0x1E, 0x1F));
    p.drawRoundedRect(QRectF(_card->geometry()), VXSize::sr(5), VXSize::sr(5));
}

void ContextMenu::mousePressEvent(QMouseEvent* event)
{
    // Closing takes both the press and the release outside, so a drag that begins or ends on the
    // card leaves the menu open.
    _pressedOutside = !_card->geometry().contains(event->position().toPoint());
    event->accept();
}

void ContextMenu::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool tap = _pressedOutside && !_card->geometry().contains(event->position().toPoint());
    _pressedOutside = false;
    if (tap)
        if (auto h = _handle.lock())
            h->close(VXCloseReason::Barrier);
}

VXOverlayRef showContextMenu(QPoint position, QWidget* context, ContextMenuBuilder builder)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(context);
    if (!host)
        return VXOverlayHandle::makeClosed();
    auto* menu = new ContextMenu(position, std::move(builder));
    VXLayerOptions options;
    // relayout takes the menu's own size as the room for the card, and outside taps must land on
    // the menu, so it has to fill the window.
    options.fill = true;
    options.escapeCloses = true;
    options.transition = VXTransition::Fade;
    options.transitionMs = 150;
    auto handle = host->open(menu, options);
    menu->attach(handle);
    return handle;
}

// ---- the area -------------------------------------------------------------------------------------

ContextMenuArea::ContextMenuArea(QWidget* child, ContextMenuBuilder builder, int, int, QWidget* parent)
    : QWidget(parent), _child(child), _builder(std::move(builder))
{
    child->setParent(this);
    child->installEventFilter(this);
    installEventFilter(this);
    new VXLongPress(child, [this](QPointF at) { open(at.toPoint()); });
}

void ContextMenuArea::resizeEvent(QResizeEvent*) { _child->setGeometry(rect()); }

bool ContextMenuArea::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::RightButton) {
            open(e->globalPosition().toPoint());
            // The press stops here, so the child does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ContextMenuArea::open(QPoint globalPosition)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(this);
    if (!host || !host->window())
        return;
    // The menu's position is in window coordinates. The builder is passed as a copy, so the area
    // can run it again at the next opening.
    _menu = showContextMenu(host->window()->mapFromGlobal(globalPosition), this, _builder);
}
