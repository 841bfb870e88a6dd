/*
 * Draws twelve dots on a circle, each faded by its place in the cycle. Showing the widget restarts
 * the clock and, with animations on, the repaint timer; hiding it stops the timer. Painting reads
 * the clock, so a late tick does not slow the cycle.
 */
#include "Widgets/vx_spinner.h"

#include "Widgets/overlay/VXOverlayHost.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QPainter>

#include <cmath>

VXSpinner::VXSpinner(QColor dotColour, int size, int cycleMs, QWidget* parent)
    : QWidget(parent), _colour(dotColour), _cycleMs(std::max(1, cycleMs))
{
    // Round: one factor for both sides.
    VXScaled::bind(this, this, [this, size] { setFixedSize(VXSize::r(size), VXSize::r(size)); });
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _tick.setInterval(40);
    connect(&_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

qreal VXSpinner::dotOpacity(int dot, qreal cyclePosition)
{
    // Adding 12 - dot keeps the sum positive for fmod and makes dot i trail by i/12: at 0.55, dot
    // 0 has phase 0.55 and opacity 0.75, dot 3 has phase 0.30 and opacity 0.
    const qreal phase = std::fmod(cyclePosition + (12 - dot) / 12.0, 1.0);
    return phase < 0.4 ? 0.0 : 1.0 - (phase - 0.4) / 0.6;
}

void VXSpinner::showEvent(QShowEvent*)
{
    _clock.start();
    // Still pictures (screenshots, tests with animations off) show a fixed moment.
    if (VXOverlayHost::animationsEnabled())
        _tick.start();
}

void VXSpinner::hideEvent(QHideEvent*) { _tick.stop(); }

void VXSpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal size = std::min(width(), height());
    const qreal dot = size * 0.15;
    const qreal radius = size / 2 - dot / 2;
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The modulo needs _cycleMs to be at least 1, which the constructor ensures.
    const qreal position = _tick.isActive() ? qreal(_clock.elapsed() % _cycleMs) / _cycleMs : 0.55;
    for (int i = 0; i < 12; ++i) {
        const qreal angle = i * (2 * M_PI / 12) - M_PI / 2;
        QColor c = _colour;
        c.setAlphaF(c.alphaF() * dotOpacity(i, position));
        p.setBrush(c);
        p.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * radius, dot / 2, dot / 2);
    }
}
