/*
 * Draws the two step buttons and turns a left release on one of them into a step of the shared
 * list controller. previousRect and nextRect are computed from the current widget size on every
 * use, so painting, hover and clicks agree after a resize. Hover state is the only thing stored.
 */
#include "Views/Editor/preset_list/up_down_button.h"

#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "res/VXArtwork.h"
#include "res/colors.h"
#include "vx_components_package/vx_size.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kFace(0xFF333333u);
const QColor kSeparator(0xFF333333u);
} // namespace

UpDownButton::UpDownButton(PresetListSourceController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller)
{
    // Without tracking, Qt sends move events only while a button is held, and the hover tint would
    // not follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

QSize UpDownButton::sizeHint() const { return QSize(qRound(VXSize::sw(kWidth)), qRound(VXSize::sh(kHeight))); }

QRect UpDownButton::previousRect() const
{
    // Both sides use the height scale, which keeps the button square when width and height scale
    // differently.
    const int s = qRound(VXSize::sh(kButton));
    const int gap = qRound(VXSize::sw(2));
    const int total = 2 * s + gap;
    // At scale 1 in a 64 x 32 widget the pair is 2 * 30 + 2 = 62 wide, so this button starts at
    // (1, 1) and the next one at x = 33.
    return QRect((width() - total) / 2, (height() - s) / 2, s, s);
}

QRect UpDownButton::nextRect() const
{
    const QRect previous = previousRect();
    // The gap must match the one in previousRect, or the pair is no longer centred.
    return previous.translated(previous.width() + qRound(VXSize::sw(2)), 0);
}

void UpDownButton::paintButton(QPainter& p, const QRect& r, bool next, bool hovered)
{
    const QString face = next ? QStringLiteral("assets/image/Edit-Tool/edit_tool_bg_next.png")
                              : QStringLiteral("assets/image/Edit-Tool/edit_tool_bg_previous.png");
    const QString arrow = next ? QStringLiteral("assets/image/Edit-Tool/edit_tool_btn_next.png")
                               : QStringLiteral("assets/image/Edit-Tool/edit_tool_btn_previous.png");
    VXArtwork::paint(p, r, face, hovered ? VXColors::appMain() : kFace);
    VXArtwork::paint(p, r, arrow, VXColors::appMain());
}

void UpDownButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintButton(p, previousRect(), false, _hover == Hover::previous);
    paintButton(p, nextRect(), true, _hover == Hover::next);
    // The thin separator between the two, 2 x 20.
    const QRect previous = previousRect();
    const double h = VXSize::sh(20);
    // QRect::right() is the last pixel inside, hence the + 1: with the button at 1 to 30 the
    // separator fills 31 and 32, exactly the gap.
    p.fillRect(QRectF(previous.right() + 1, (height() - h) / 2, VXSize::sw(2), h), kSeparator);
}

void UpDownButton::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const Hover now = previousRect().contains(at) ? Hover::previous : nextRect().contains(at) ? Hover::next : Hover::none;
    // Repaints only when the pointer crosses into another zone, not on every move.
    if (now != _hover) {
        _hover = now;
        update();
    }
}

void UpDownButton::leaveEvent(QEvent*)
{
    // No move event arrives once the pointer is outside, so the tint is cleared here.
    if (_hover != Hover::none) {
        _hover = Hover::none;
        update();
    }
}

void UpDownButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // The release position picks the direction; a release in the gap or margin does nothing.
    if (previousRect().contains(at))
        _controller.stepButton(false);
    else if (nextRect().contains(at))
        _controller.stepButton(true);
}
