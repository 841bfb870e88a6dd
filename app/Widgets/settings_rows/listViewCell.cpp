/*
 * Draws one menu entry by hand and turns a press and release inside it into a tap. The config is
 * the only source of the look: the size, colours and text position are worked out from it on each
 * use, so refresh just replaces it, resizes and repaints. Painting and hit testing share cellRect,
 * which keeps the leading gap both unpainted and untappable.
 */
#include "Widgets/settings_rows/listViewCell.h"

#include "Views/Editor/border/vx_border.h"
#include "res/VXArtwork.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kHeight = 40;
constexpr double kIcon = 18;
double leadingGap() { return 10 * VXSize::widthFactor(); }
} // namespace

ListViewCell::ListViewCell(ListViewCellConfig config, QWidget* parent) : QWidget(parent), _config(std::move(config))
{
    setCursor(Qt::PointingHandCursor);
    // The size is computed inside the callback and not captured, so each run uses the current
    // config and scale.
    VXScaled::bind(this, this, [this] { setFixedSize(sizeHint()); });
}

QSize ListViewCell::sizeHint() const
{
    // Rounding up keeps the cell's right edge inside the widget: a gap of 12.5 and a cell of 250
    // need 263 pixels, where cutting to 262 would clip the frame.
    return {int(std::ceil(leadingGap() + VXSize::sw(_config.width))), VXSize::h(kHeight)};
}

void ListViewCell::refresh(const ListViewCellConfig& config)
{
    _config = config;
    setFixedSize(sizeHint());
    update();
}

QRectF ListViewCell::cellRect() const { return QRectF(leadingGap(), 0, VXSize::sw(_config.width), VXSize::h(kHeight)); }

QColor ListViewCell::foreground() const { return _config.selected ? VXColors::appMain() : QColor(0xCC, 0xCC, 0xCC); }

void ListViewCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF cell = cellRect();
    if (_config.selected) {
        VxBorder border;
        border.cornerLength = 10;
        border.cornerWidth = 2;
        const double one = VXSize::sr(1);
        // The cell reaches the widget's top, right and bottom edges, where Qt clips painting, so
        // the brackets are drawn one unit further in.
        border.paint(p, cell.adjusted(one, one, -one, -one));
    }
    const double height = cell.height();
    double x = cell.left() + VXSize::sw(10);
    if (_config.icon) {
        const QColor tint = _config.selected ? VXColors::appMain() : QColor(0x99, 0x99, 0x99);
        const double icon = VXSize::sr(kIcon);
        VXArtwork::paint(p, QRectF(x, (height - icon) / 2, icon, icon), *_config.icon, tint);
        x += icon + VXSize::sw(20);
    }
    const QFont font = VXFonts::font(VXFonts::font_14);
    const double badgeRoom = _config.badge ? VXSize::sw(14) : 0;
    // With all scales at 1, width 200, an icon and a badge, the cell ends at 210 and x is 58,
    // which leaves 210 - 58 - 6 - 14 = 132 for the text. The max keeps a very narrow cell from
    // getting a negative width.
    const QRectF textArea(x, 0, std::max(0.0, cell.right() - x - VXSize::sw(6) - badgeRoom), height);
    const VXTextFit fit = vxFitText(_config.text, font, textArea.width());
    vxDrawFittedText(p, textArea, fit, Qt::AlignLeft | Qt::AlignVCenter, foreground());
    if (_config.badge) {
        // A red dot after the text, raised by 8.
        const double dotX = textArea.left() + fit.width + VXSize::sw(4);
        const double dot = VXSize::sr(4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0x48, 0x48));
        p.drawEllipse(QPointF(dotX + dot, height / 2 - VXSize::sh(8)), dot, dot);
    }
}

void ListViewCell::mousePressEvent(QMouseEvent* event)
{
    _pressed = event->button() == Qt::LeftButton && cellRect().contains(event->position());
    event->accept();
}

void ListViewCell::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool tap = _pressed && cellRect().contains(event->position());
    // Cleared before the callback runs, so a later release without its own press can't count as a
    // tap.
    _pressed = false;
    if (tap && _config.onTap)
        _config.onTap();
}
