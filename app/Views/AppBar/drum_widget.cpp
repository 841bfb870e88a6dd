/*
 * Paints the drum panel by hand and turns clicks on it into play/pause or the opened dialog. It
 * keeps no copy of the drum's state: signals only trigger a repaint, and painting reads the play
 * state and pattern from the service. partAt() splits the panel at the separator, and a click
 * counts when press and release fall in the same part.
 */
#include "Views/AppBar/drum_widget.h"

#include "Views/AppBar/drum_dialog.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXDrumMachine.h"
#include "res/VXArtwork.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
// Unscaled x of the 2 wide separator: play lies left of 40, the label right of 42.
constexpr qreal kSeparatorX = 40;
constexpr qreal kIcon = 18;
} // namespace

DrumWidget::DrumWidget(VXDrumMachine& drum, GlobalSoftwareSettings& preferences, QWidget* parent)
    : QWidget(parent), _drum(drum)
{
    VXScaled::fixedSize(this, kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    // Ignores the values the signals carry, so one lambda serves them all.
    const auto repaint = [this] { update(); };
    connect(&_drum, &VXDrumMachine::playChanged, this, repaint);
    connect(&_drum, &VXDrumMachine::patternChanged, this, repaint);
    connect(&_drum, &VXDrumMachine::blockChanged, this, repaint);
    // The accent colour tints the button.
    connect(&preferences, &GlobalSoftwareSettings::accentColourChanged, this, repaint);
}

QString DrumWidget::label() const { return VXDrumMachine::patternLabel(_drum.pattern()); }

QString DrumWidget::playImage() const
{
    return _drum.play() == 1 ? QStringLiteral("assets/image/Nav/nav_btn_drum_pause.png")
                             : QStringLiteral("assets/image/Nav/nav_btn_drum_play.png");
}

QRectF DrumWidget::playRect() const
{
    // Centres the icon in the play part: unscaled, (40 - 18) / 2 puts it at 11, 11. This is only
    // where it is drawn; the click area is the whole part.
    const double icon = VXSize::sr(kIcon);
    return QRectF((VXSize::sw(kSeparatorX) - icon) / 2, (height() - icon) / 2, icon, icon);
}

QRectF DrumWidget::labelRect() const
{
    // Starts 10 after the separator and ends 6 before the right edge: unscaled, from 52 with a
    // width of 150 - 52 - 6 = 92.
    const double left = VXSize::sw(kSeparatorX + 2 + 10);
    return QRectF(left, 0, width() - left - VXSize::sw(6), height());
}

DrumWidget::Part DrumWidget::partAt(QPointF p) const
{
    // The separator belongs to neither part, both its edges included, so a click on it does
    // nothing.
    if (p.x() < VXSize::sw(kSeparatorX))
        return Part::play;
    if (p.x() > VXSize::sw(kSeparatorX + 2))
        return Part::label;
    return Part::none;
}

void DrumWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double pen = VXSize::sr(2);
    // Drawn in by half the pen width, since the pen is centred on the outline and its outer half
    // would otherwise be clipped.
    const QRectF r = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    // A 2-point outline shadow around the rounded panel.
    p.setPen(QPen(QColor(0xFF2B2C2Eu), pen));
    p.setBrush(QColor(0xFF181819u));
    p.drawRoundedRect(r, VXSize::sr(3), VXSize::sr(3));
    p.fillRect(QRectF(VXSize::sw(kSeparatorX), VXSize::sh(8), VXSize::sw(2), height() - VXSize::sh(16)), Qt::black);
    VXArtwork::paint(p, playRect(), playImage(), VXColors::appMain());
    const QRectF area = labelRect();
    const VXTextFit fit = vxFitText(label(), VXFonts::font(VXFonts::font_14), area.width(), 1, 12);
    vxDrawFittedText(p, area, fit, Qt::AlignLeft | Qt::AlignVCenter, QColor(0xFFCCCCCCu));
}

void DrumWidget::mousePressEvent(QMouseEvent* e)
{
    _pressed = e->button() == Qt::LeftButton ? partAt(e->position()) : Part::none;
}

void DrumWidget::mouseReleaseEvent(QMouseEvent* e)
{
    // Taken and reset first, so that no way out of this method leaves an old press behind.
    const Part pressed = _pressed;
    _pressed = Part::none;
    if (e->button() != Qt::LeftButton || pressed == Part::none || partAt(e->position()) != pressed)
        return;
    if (pressed == Part::play) {
        _drum.togglePlay();
        update();
    } else {
        // The dialog keeps this callback and may call it after the panel is gone, hence the
        // guarded pointer.
        DrumDialog::show(this, _drum, VXDrumMachine::patternNames(), [self = QPointer<DrumWidget>(this)](bool) {
            if (self)
                self->update();
        });
    }
}
