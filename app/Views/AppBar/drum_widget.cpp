#include "Views/AppBar/drum_widget.h"

#include "Views/AppBar/drum_controller.h"
#include "Views/AppBar/drum_dialog.h"
#include "res/VXArtwork.h"
#include "res/colors.h"
#include "res/font.h"
#include "thirdTools/EventBus/vx_events.h"
#include "vx_components_package/vx_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kSeparatorX = 40;
constexpr qreal kIcon = 18;
} // namespace

DrumWidget::DrumWidget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    connect(&DrumController::sharedInstance(), &DrumController::changed, this, qOverload<>(&QWidget::update));
    // The accent colour tints the button.
    _colour = GlobalEventBus::sharedInstance().event().subscribe<VXAppMainColorEvent>(
        [this](const VXAppMainColorEvent&) { update(); });
}

QString DrumWidget::label() const { return DrumController::sharedInstance().currentPatternLabel(); }

QString DrumWidget::playImage() const
{
    return DrumController::sharedInstance().play() == 1 ? QStringLiteral("assets/image/Nav/nav_btn_drum_pause.png")
                                                         : QStringLiteral("assets/image/Nav/nav_btn_drum_play.png");
}

QRectF DrumWidget::playRect() const { return QRectF((kSeparatorX - kIcon) / 2, (height() - kIcon) / 2, kIcon, kIcon); }

QRectF DrumWidget::labelRect() const { return QRectF(kSeparatorX + 2 + 10, 0, width() - kSeparatorX - 2 - 10 - 6, height()); }

DrumWidget::Part DrumWidget::partAt(QPointF p) const
{
    if (p.x() < kSeparatorX)
        return Part::play;
    if (p.x() > kSeparatorX + 2)
        return Part::label;
    return Part::none;
}

void DrumWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A 2-point outline shadow around the rounded panel.
    p.setPen(QPen(QColor(0xFF2B2C2Eu), 2));
    p.setBrush(QColor(0xFF181819u));
    p.drawRoundedRect(r, 3, 3);
    p.fillRect(QRectF(kSeparatorX, 8, 2, height() - 16), Qt::black);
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
    const Part pressed = _pressed;
    _pressed = Part::none;
    if (e->button() != Qt::LeftButton || pressed == Part::none || partAt(e->position()) != pressed)
        return;
    if (pressed == Part::play) {
        DrumController::sharedInstance().togglePlay();
        update();
    } else {
        DrumDialog::show(this, DrumController::drumName(), [this](bool) { update(); });
    }
}
