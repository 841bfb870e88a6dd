/*
 * Provides a toolbar button that opens a two-level template menu in an overlay layer. A tap asks
 * the controller first, then opens the layer with two callbacks, one fetching the user templates
 * and one passing on the chosen mode. Inside the layer, hovering or tapping a main entry fills a
 * second card, and tapping a template closes the layer before reporting its mode. When the
 * controller signals a change, the button and an open user submenu are refreshed. The layer sizes
 * and places both cards itself and paints their backgrounds.
 */
#include "Views/Editor/chain_select_menu/chain_select_menu.h"

#include "Widgets/image_button.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kCard(0xFF1D1E1Fu);
const QColor kHighlight(0xFF333333u);
const QColor kCaption(0xFFCCCCCCu);
constexpr int kImage = 20;
constexpr int kImageGap = 8;
constexpr int kSidePadding = 14;
constexpr int kArrowRoom = 18;
constexpr int kEdge = 8;

QFont captionFont() { return VXFonts::font(VXFonts::font_14); }

// With no side margins, an entry's highlight runs across the full width of its card.
QWidget* makeCard(QWidget* parent)
{
    auto* card = new QWidget(parent);
    auto* column = new QVBoxLayout(card);
    VXScaled::margins(column, 0, ChainSelectMenuLayer::kPadding, 0, ChainSelectMenuLayer::kPadding);
    column->setSpacing(0);
    return card;
}

// Must match the entry height and the margins set in makeCard(); place() uses it instead of asking
// the layout.
int cardHeight(int entries)
{
    return entries * VXSize::h(ChainMenuEntry::kHeight) + 2 * VXSize::h(ChainSelectMenuLayer::kPadding);
}

} // namespace

// ---- entry ---------------------------------------------------------------------------------------

ChainMenuEntry::ChainMenuEntry(const QString& text, const QString& image, bool submenuArrow, std::function<void()> onTap,
                               std::function<void()> onHover)
    : _text(text), _image(image), _arrow(submenuArrow), _onTap(std::move(onTap)), _onHover(std::move(onHover))
{
    VXScaled::fixedHeight(this, kHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void ChainMenuEntry::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    // The new text changes sizeHint(), but the card width follows it only when the layer runs
    // place().
    updateGeometry();
    update();
}

void ChainMenuEntry::setHeld(bool held)
{
    if (held == _held)
        return;
    _held = held;
    update();
}

QSize ChainMenuEntry::sizeHint() const
{
    // Rounded up so that a fraction of a pixel does not cause the text to be elided. The parts
    // summed here mirror those paintEvent() sets aside.
    const int textWidth = int(std::ceil(QFontMetricsF(captionFont()).horizontalAdvance(_text)));
    const int picture = _image.isEmpty() ? 0 : VXSize::r(kImage) + VXSize::w(kImageGap);
    return {VXSize::w(kSidePadding) + picture + textWidth + (_arrow ? VXSize::w(kArrowRoom) : 0) + VXSize::w(kSidePadding),
            VXSize::h(kHeight)};
}

void ChainMenuEntry::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isHighlighted())
        p.fillRect(rect(), kHighlight);
    double x = VXSize::sw(kSidePadding);
    if (!_image.isEmpty()) {
        const double image = VXSize::sr(kImage);
        VXArtwork::paint(p, QRectF(x, (height() - image) / 2.0, image, image), _image);
        x += image + VXSize::sw(kImageGap);
    }
    p.setFont(captionFont());
    p.setPen(kCaption);
    const double right = width() - VXSize::sw(kSidePadding) - (_arrow ? VXSize::sw(kArrowRoom) : 0);
    // The lower limit of 0 keeps the text width from going negative in a very narrow entry.
    p.drawText(QRectF(x, 0, std::max(0.0, right - x), height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(captionFont()).elidedText(_text, Qt::ElideRight, int(std::max(0.0, right - x))));
    if (_arrow) {
        // A small chevron: this entry opens a card of its own.
        const double cx = width() - VXSize::sw(kSidePadding + 5);
        const double cy = height() / 2.0;
        QPainterPath chevron;
        chevron.moveTo(cx - VXSize::sw(3), cy - VXSize::sh(5));
        chevron.lineTo(cx + VXSize::sw(2), cy);
        chevron.lineTo(cx - VXSize::sw(3), cy + VXSize::sh(5));
        p.setPen(QPen(kCaption, VXSize::sr(1.6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(chevron);
    }
}

void ChainMenuEntry::enterEvent(QEnterEvent*)
{
    _hover = true;
    update();
    // For the two main entries this opens the submenu without a click.
    if (_onHover)
        _onHover();
}

void ChainMenuEntry::leaveEvent(QEvent*)
{
    _hover = false;
    update();
}

void ChainMenuEntry::mousePressEvent(QMouseEvent* e)
{
    _pressed = e->button() == Qt::LeftButton;
    e->accept();
}

void ChainMenuEntry::mouseReleaseEvent(QMouseEvent* e)
{
    // A tap needs the left button pressed on this entry and released inside it, so dragging off
    // cancels it.
    const bool tap = _pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    _pressed = false;
    e->accept();
    // Runs last, because the callback can close the menu this entry belongs to.
    if (tap && _onTap)
        _onTap();
}

// ---- layer ---------------------------------------------------------------------------------------

ChainSelectMenuLayer::ChainSelectMenuLayer(const QRect& anchor,
                                           std::function<QList<ChainTemplateEntry>()> userTemplates,
                                           std::function<void(int)> onChoose)
    : _anchor(anchor), _userTemplates(std::move(userTemplates)), _onChoose(std::move(onChoose))
{
    setAttribute(Qt::WA_TranslucentBackground);
    _main = makeCard(this);
    // Hover and tap share one action, so a tap after hovering finds the submenu already open and
    // changes nothing.
    _factory = new ChainMenuEntry(vxTr(QStringLiteral("Factory Template")), QString(), true,
                                  [this] { showSubmenu(Submenu::factory); }, [this] { showSubmenu(Submenu::factory); });
    _user = new ChainMenuEntry(vxTr(QStringLiteral("User Template")), QString(), true,
                               [this] { showSubmenu(Submenu::user); }, [this] { showSubmenu(Submenu::user); });
    _main->layout()->addWidget(_factory);
    _main->layout()->addWidget(_user);
    // One card serves both submenus; showSubmenu() swaps its entries.
    _sub = makeCard(this);
    _sub->hide();
}

void ChainSelectMenuLayer::showSubmenu(Submenu which)
{
    if (which == _open)
        return;
    _open = which;
    _factory->setHeld(which == Submenu::factory);
    _user->setHeld(which == Submenu::user);
    // deleteLater() waits for the event loop, so the old entries are taken out of the layout and
    // hidden at once; otherwise they would show beside the new ones.
    for (auto* e : std::as_const(_subEntries)) {
        _sub->layout()->removeWidget(e);
        e->hide();
        e->deleteLater();
    }
    _subEntries.clear();
    // The templates are fetched at each opening, so changes made while the submenu was closed are
    // picked up.
    const QList<ChainTemplateEntry> entries = which == Submenu::factory ? ChainSelectMenuController::factoryTemplates()
                                              : which == Submenu::user && _userTemplates ? _userTemplates()
                                                                                         : QList<ChainTemplateEntry>{};
    for (const auto& t : entries) {
        const int mode = t.mode;
        auto* e = new ChainMenuEntry(t.title, t.image, false, [this, mode] {
            // The layer goes with its handle: take what is needed first.
            auto choose = _onChoose;
            if (auto h = _handle.lock())
                h->close();
            if (choose)
                choose(mode);
        });
        _sub->layout()->addWidget(e);
        _subEntries.append(e);
    }
    // An empty list keeps the card hidden although its main entry stays held. Visibility has to be
    // set before place(), which skips a hidden card.
    _sub->setVisible(which != Submenu::none && !_subEntries.isEmpty());
    place();
    update();
}

void ChainSelectMenuLayer::refreshEntries()
{
    if (_open != Submenu::user)
        return;
    const auto entries = _userTemplates ? _userTemplates() : QList<ChainTemplateEntry>{};
    if (entries.size() != _subEntries.size()) {
        // Resetting _open is needed because showSubmenu() returns early for the submenu that is
        // already open.
        _open = Submenu::none;
        showSubmenu(Submenu::user);
        return;
    }
    for (int i = 0; i < entries.size(); ++i)
        _subEntries[i]->setText(entries[i].title);
    place();
    update();
}

void ChainSelectMenuLayer::place()
{
    const QSize area = size();
    const int mainHeight = cardHeight(2);
    int mainWidth = VXSize::w(kMainWidth);
    for (auto* e : {_factory, _user})
        mainWidth = std::max(mainWidth, e->sizeHint().width());
    const int edgeX = VXSize::w(kEdge), edgeY = VXSize::h(kEdge);
    // Below the button; towards the left when the window ends first.
    int x = _anchor.left();
    // In an area 1000 wide with an edge of 8, a card 180 wide and a button spanning 900 to 939,
    // 1080 exceeds 992, so x becomes 939 + 1 - 180 = 760. The + 1 is there because QRect::right()
    // is the last pixel inside.
    if (x + mainWidth > area.width() - edgeX)
        x = _anchor.right() + 1 - mainWidth;
    // std::clamp needs its lower bound not to exceed the upper; the max() ensures that when the
    // window is smaller than the card.
    x = std::clamp(x, edgeX, std::max(edgeX, area.width() - edgeX - mainWidth));
    int y = std::clamp(_anchor.bottom() + VXSize::h(4), edgeY, std::max(edgeY, area.height() - edgeY - mainHeight));
    _main->setGeometry(x, y, mainWidth, mainHeight);

    if (!_sub->isVisible())
        return;
    int subWidth = VXSize::w(160);
    for (auto* e : std::as_const(_subEntries))
        subWidth = std::max(subWidth, e->sizeHint().width());
    const int subHeight = cardHeight(int(_subEntries.size()));
    const ChainMenuEntry* owner = _open == Submenu::factory ? _factory : _user;
    // owner->y() is relative to the main card. Taking off the top padding lines the first template
    // up with the entry that opened it.
    const int top = _main->y() + owner->y() - VXSize::h(kPadding);
    // Beside the first card: at its right, or at its left where the window ends first.
    int sx = _main->geometry().right() + 1 + VXSize::w(2);
    if (sx + subWidth > area.width() - edgeX)
        sx = _main->x() - VXSize::w(2) - subWidth;
    sx = std::clamp(sx, edgeX, std::max(edgeX, area.width() - edgeX - subWidth));
    const int sy = std::clamp(top, edgeY, std::max(edgeY, area.height() - edgeY - subHeight));
    _sub->setGeometry(sx, sy, subWidth, subHeight);
}

void ChainSelectMenuLayer::resizeEvent(QResizeEvent*) { place(); }

void ChainSelectMenuLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The cards are plain containers, so the layer paints their backgrounds from their geometry;
    // moving a card therefore needs an update() of the layer.
    p.setBrush(kCard);
    const double radius = VXSize::sr(4);
    p.drawRoundedRect(QRectF(_main->geometry()), radius, radius);
    if (_sub->isVisible())
        p.drawRoundedRect(QRectF(_sub->geometry()), radius, radius);
}

bool ChainSelectMenuLayer::onCard(const QPoint& at) const
{
    // A hidden second card keeps its old geometry, so it counts only while visible.
    return _main->geometry().contains(at) || (_sub->isVisible() && _sub->geometry().contains(at));
}

void ChainSelectMenuLayer::mousePressEvent(QMouseEvent* event)
{
    _pressedOutside = !onCard(event->position().toPoint());
    event->accept();
}

void ChainSelectMenuLayer::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Both press and release must fall outside the cards: a drag that starts on a card and ends
    // outside leaves the menu open.
    const bool tap = _pressedOutside && !onCard(event->position().toPoint());
    _pressedOutside = false;
    if (tap)
        if (auto h = _handle.lock())
            h->close(VXCloseReason::Barrier);
}

// ---- button --------------------------------------------------------------------------------------

ChainSelectMenu::ChainSelectMenu(VXModelPresetControl& patch, QWidget* parent)
    : QWidget(parent), _controller(new ChainSelectMenuController(patch, this))
{
    auto* row = new QVBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _button = new EditToolImageButton([this](const VXTapDetails&) { tap(); },
                                      QStringLiteral("assets/image/Edit-Tool/edit_tool_btn_template.png"), false);
    row->addWidget(_button);
    connect(_controller, &ChainSelectMenuController::changed, this, &ChainSelectMenu::refresh);
}

ChainSelectMenu::~ChainSelectMenu()
{
    // The open layer is not a child of this button, so it would not go away with it.
    if (_menu)
        _menu->close();
}

ChainSelectMenuLayer* ChainSelectMenu::menuLayer() const
{
    // The cast gives null if the handle's content is some other widget, so callers test the
    // result.
    return isMenuOpen() ? qobject_cast<ChainSelectMenuLayer*>(_menu->content()) : nullptr;
}

void ChainSelectMenu::setMenuEnabled(bool enabled)
{
    _controller->setEnabled(enabled);
    _button->setActive(enabled);
}

void ChainSelectMenu::showEvent(QShowEvent* event)
{
    _controller->setShown(true);
    QWidget::showEvent(event);
}

void ChainSelectMenu::hideEvent(QHideEvent* event)
{
    _controller->setShown(false);
    QWidget::hideEvent(event);
}

void ChainSelectMenu::refresh()
{
    // The active state is taken from the controller again, as this runs on each of its change
    // signals.
    _button->setActive(_controller->isEnabled());
    if (auto* layer = menuLayer())
        layer->refreshEntries();
}

void ChainSelectMenu::tap()
{
    // The controller has the first say: when it returns false, the menu neither opens nor closes.
    if (!_controller->tap())
        return;
    // A second tap on the button closes the menu.
    if (isMenuOpen()) {
        _menu->close();
        return;
    }
    VXOverlayHost* host = VXOverlayHost::forWidget(this);
    if (!host)
        return;
    // Mapped to the window, because the layer places its cards relative to the whole area and not
    // to this widget.
    const QRect anchor(_button->mapTo(window(), QPoint(0, 0)), _button->size());
    // The callbacks live in the layer and may be called after the controller is gone. The QPointer
    // then reads null, giving an empty list or no action.
    QPointer<ChainSelectMenuController> controller = _controller;
    auto* layer = new ChainSelectMenuLayer(
        anchor,
        [controller] { return controller ? controller->userTemplates() : QList<ChainTemplateEntry>{}; },
        [controller](int mode) {
            if (controller)
                controller->choose(mode);
        });
    VXLayerOptions options;
    options.fill = true;
    options.barrierDismissible = false; // the layer takes the taps outside its cards
    options.escapeCloses = true;
    options.transition = VXTransition::Fade;
    options.transitionMs = 150;
    _menu = host->open(layer, options);
    // The handle exists only once open() has returned, so it is handed to the layer afterwards;
    // the layer closes itself through it.
    layer->attach(_menu);
}
