/*
 * Shows one toast at a time as an overlay layer and takes it away by timer. showToast() clears the
 * old toast, opens a ToastWidget and starts a single-shot timer; the layer's handle and that timer
 * sit in one shared ToastState, which dismiss() and the timer's callback also clear. ToastWidget
 * runs its own animation of _t from 0 to 1 and back, and derives both opacity and pill position
 * from it. Timer and animation are tied just by their durations: twice kAnimationMs equals
 * kLifetimeMs and both use the same scale, so the layer closes as the fade-out ends.
 */
#include "Widgets/toasat.h"

#include "res/VXArtwork.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QDebug>
#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kPadding = 16;
constexpr qreal kIcon = 24;
constexpr qreal kGap = 8;
constexpr int kTextPixels = 14; // fixed: toasts do not follow the font-size choice

struct ToastState {
    VXOverlayRef entry;
    // The timer is a child of the overlay host and dies with it; the QPointer then turns null
    // instead of dangling.
    QPointer<QTimer> removal;
    double scale = 1.0;
};
ToastState& state()
{
    static ToastState s;
    return s;
}
} // namespace

QString toString(ToastMessageType type)
{
    switch (type) {
    case ToastMessageType::success: return QStringLiteral("ToastMessageType.success");
    case ToastMessageType::hint: return QStringLiteral("ToastMessageType.hint");
    case ToastMessageType::ok: return QStringLiteral("ToastMessageType.ok");
    case ToastMessageType::error: return QStringLiteral("ToastMessageType.error");
    }
    return {};
}

QString Toast::iconFor(ToastMessageType type)
{
    switch (type) {
    case ToastMessageType::success: return QStringLiteral("assets/image/note_icon_save ok.png");
    case ToastMessageType::hint: return QStringLiteral("assets/image/note_icon_note.png");
    case ToastMessageType::ok: return QStringLiteral("assets/image/note_icon_ok.png");
    case ToastMessageType::error: return QStringLiteral("assets/image/note_icon_warning.png");
    }
    return {};
}

VXOverlayRef Toast::current()
{
    auto& s = state();
    // The layer can be closed without passing through dismiss(), so a stale handle is dropped here
    // before anyone sees it.
    if (s.entry && !s.entry->isOpen())
        s.entry.reset();
    return s.entry;
}

// Zero, negative and NaN scales fall back to 1. A toast already on screen keeps the durations it
// started with.
void Toast::setTimeScale(double scale) { state().scale = scale > 0 ? scale : 1.0; }
double Toast::timeScale() { return state().scale; }

void Toast::dismiss()
{
    auto& s = state();
    // The timer is stopped before the layer closes, so it cannot fire for a toast that is gone.
    // With nothing on screen the whole call does nothing.
    if (s.removal) {
        s.removal->stop();
        s.removal->deleteLater();
    }
    s.removal = nullptr;
    if (s.entry)
        s.entry->close();
    s.entry.reset();
}

VXOverlayRef Toast::showToast(const QString& text, ToastMessageType type)
{
    // The old toast and its timer go at once, without a fade-out.
    dismiss();
    // Looked up after dismiss(): without a host the old toast is still gone, the text goes to the
    // log and the caller gets null.
    VXOverlayHost* host = VXOverlayHost::current();
    if (!host) {
        qWarning() << "toast without a window:" << text;
        return nullptr;
    }
    VXLayerOptions options;
    options.toast = true;
    options.fill = true;
    options.transition = VXTransition::None; // the pill animates itself
    auto& s = state();
    s.entry = host->open(new ToastWidget(text, type), options);
    auto* timer = new QTimer(host);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer); // a coarse timer may end the 2 s up to 100 ms early
    const VXOverlayRef entry = s.entry;
    // The weak pointer keeps the timer from prolonging the layer's life, and the comparison with
    // st.entry keeps a late timeout from closing a newer toast.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, weak = std::weak_ptr<VXOverlayHandle>(entry)] {
        auto& st = state();
        if (auto e = weak.lock(); e && st.entry == e) {
            e->close();
            st.entry.reset();
        }
        if (st.removal == timer)
            st.removal = nullptr;
        timer->deleteLater();
    });
    s.removal = timer;
    // With a scale of 0.1 the toast lives 200 ms and animates 100 ms each way.
    timer->start(int(std::lround(kLifetimeMs * s.scale)));
    return entry;
}

// ---------------------------------------------------------------------------------------------

ToastWidget::ToastWidget(const QString& text, ToastMessageType type, QWidget* parent)
    : QWidget(parent), _text(text), _type(type)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // _t keeps its initial 1.0 here, which means full opacity and the highest position; the timer
    // in showToast() still removes the toast.
    if (!VXOverlayHost::animationsEnabled())
        return; // a still picture: the pill stands at its final place
    // Set before the first paint, so the pill starts out transparent instead of flashing at its
    // final place.
    _t = 0;
    _animation = new QVariantAnimation(this);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setDuration(int(std::lround(Toast::kAnimationMs * Toast::timeScale())));
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _t = v.toDouble();
        update();
    });
    // In for a second, then straight back out for a second.
    connect(_animation, &QVariantAnimation::finished, this, [this] {
        // finished arrives after both runs; the direction check lets the first one turn round and
        // the second one end.
        if (_animation->direction() == QAbstractAnimation::Forward) {
            _animation->setDirection(QAbstractAnimation::Backward);
            _animation->start();
        }
    });
    _animation->start();
}

qreal ToastWidget::eased() const
{
    // Ease-out circular, in both directions.
    const qreal t = std::clamp(_t, 0.0, 1.0);
    // Halfway gives sqrt(1 - 0.25) = 0.87. The way back reads the same curve from its other end,
    // so the pill leaves slowly at first and then fast. The clamp keeps the root's argument from
    // going negative.
    return std::sqrt(1 - (t - 1) * (t - 1));
}

qreal ToastWidget::opacity() const { return eased(); }

qreal ToastWidget::textWidthLimit() const
{
    // What the widest pill leaves for text after two paddings, the gap and the icon. At scale
    // factors of 1, a window 800 wide gives 696 - 40 - 24 = 632.
    return std::max<qreal>(0, Toast::maxPillWidth(width()) - VXSize::sw(2 * kPadding + kGap) - VXSize::sr(kIcon));
}

int ToastWidget::textPixelSize() const
{
    return vxFitText(_text, VXFonts::font(kTextPixels), textWidthLimit()).font.pixelSize();
}

bool ToastWidget::textElided() const { return vxFitText(_text, VXFonts::font(kTextPixels), textWidthLimit()).elided; }

QRectF ToastWidget::pillRect() const
{
    // The same fit as in paintEvent() and the text getters; font, size and limit must stay equal
    // in all of them, or the pill would not match its text.
    const VXTextFit fit = vxFitText(_text, VXFonts::font(kTextPixels), textWidthLimit());
    const qreal w = std::min(Toast::maxPillWidth(width()), VXSize::sw(2 * kPadding + kGap) + VXSize::sr(kIcon) + fit.width);
    const qreal h = VXSize::sh(Toast::kPillHeight);
    // Vertical alignment from 1.0 (the bottom edge) to 0.8, horizontally centred.
    const qreal alignY = 1.0 - 0.2 * eased();
    // Maps alignment -1..1 to the free height. With a window 600 high and a pill of 44, y goes
    // from 556 (touching the bottom edge) to 0.9 * 556 = 500.4.
    const qreal y = (1 + alignY) / 2 * (height() - h);
    return {(width() - w) / 2, y, w, h};
}

void ToastWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity());
    const QRectF pill = pillRect();
    QPainterPath path;
    path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    p.fillPath(path, QColor(0xFF212121u));
    const VXTextFit fit = vxFitText(_text, VXFonts::font(kTextPixels), textWidthLimit());
    const qreal icon = VXSize::sr(kIcon), gap = VXSize::sw(kGap), padding = VXSize::sw(kPadding);
    const qreal contentWidth = icon + gap + fit.width;
    // Centres icon and text as one block, but never starts closer to the left edge than the
    // padding.
    const qreal x = pill.left() + std::max(padding, (pill.width() - contentWidth) / 2);
    VXArtwork::paint(p, QRectF(x, pill.center().y() - icon / 2, icon, icon), Toast::iconFor(_type), VXColors::appMain());
    // Ends one padding before the pill's right edge; the clamp avoids a negative width in a very
    // narrow window.
    const QRectF textArea(x + icon + gap, pill.top(), std::max<qreal>(0, pill.right() - padding - (x + icon + gap)), pill.height());
    vxDrawFittedText(p, textArea, fit, Qt::AlignLeft | Qt::AlignVCenter, QColor(0xFFFFFFFFu));
}
