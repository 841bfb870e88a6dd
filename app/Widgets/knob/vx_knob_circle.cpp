#include "Widgets/knob/vx_knob_circle.h"

#include "Widgets/common/vx_control_artwork.h"

#include "Widgets/common/vx_app_flags.h"
#include "Widgets/common/vx_entry_field.h"
#include "res/VXKnobValueFormat.h"
#include "res/VXArtwork.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

double clampTo(double v, double lo, double hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

} // namespace

// ---- the face -----------------------------------------------------------------------------------

RotateContainer::RotateContainer(QWidget* parent) : QWidget(parent)
{
    // The face is round: one factor for both sides.
    VXScaled::bind(this, this, [this] {
        setFixedSize(VXSize::r(kSize), VXSize::r(kSize));
        loadPictures();
        update();
    });
    setMouseTracking(false);
    _stepTimer.setSingleShot(true);
    _stepTimer.setInterval(kStepLockMs);
    connect(&_stepTimer, &QTimer::timeout, this, [this] { _stepLock = false; });
}

RotateContainer::~RotateContainer()
{
    // A face that goes away under the pointer must not leave the panels thinking it is hovered.
    setHover(false);
}

QString RotateContainer::pointerImageFor(const std::optional<QString>& category)
{
    if (!category)
        return QStringLiteral("assets/image/Module/knob_pointer.png");
    QString name = *category;
    return QStringLiteral("assets/image/Module/edit_knob_pointer_") + name.toLower().replace(QLatin1Char(' '), QLatin1Char('_'))
        + QStringLiteral(".png");
}

void RotateContainer::setup(double min, double max, double step, int kind, const std::optional<QString>& category,
                            std::optional<QColor> backgroundColor)
{
    _min = min;
    _max = max;
    _step = step;
    _kind = kind;
    _background = backgroundColor;
    const bool first = _backgroundPicture.isNull();
    if (first)
        vxEnsureControlArtwork(QStringLiteral("assets/image/Module/knob_bg.png"));
    const QString pointer = pointerImageFor(category);
    const bool newPointer = pointer != _pointerPath;
    if (newPointer) {
        _pointerPath = pointer;
        vxEnsureControlArtwork(_pointerPath);
    }
    if (first || newPointer)
        loadPictures();
    update();
}

void RotateContainer::loadPictures()
{
    if (_pointerPath.isEmpty())
        return; // not set up yet
    const qreal dpr = devicePixelRatioF();
    const int background = VXSize::r(60), pointer = VXSize::r(80);
    _backgroundPicture = VXArtwork::pixmap(QStringLiteral("assets/image/Module/knob_bg.png"), QSize(background, background),
                                           std::nullopt, dpr);
    _pointerPicture = VXArtwork::pixmap(_pointerPath, QSize(pointer, pointer), std::nullopt, dpr);
}

void RotateContainer::restart(double value)
{
    _liveValue = value;
    _stepLock = false;
    _stepTimer.stop();
    update();
}

double RotateContainer::pointerAngle() const
{
    if (!(_max > _min))
        return 0;
    return (clampTo(_liveValue, _min, _max) - _min) / (_max - _min) * angleRange;
}

void RotateContainer::newUpdateKnobValue(double delta, bool isMouseSide)
{
    double move;
    if (!isMouseSide) {
        move = (_max - _min) * 0.01 * -delta;
    } else if (_max <= 300) {
        const double c = std::clamp(delta, -0.1, 0.1);
        move = std::abs(c) < _step ? (delta >= 0 ? _step : -_step) : c;
    } else {
        move = (_max - _min) * 0.01 * std::clamp(delta, -10.0, 10.0);
    }
    _liveValue = clampTo(_liveValue + move, _min, _max);
    update();
}

void RotateContainer::dragBy(double dy)
{
    if (dy == 0)
        return; // a sideways move is the face's, and does nothing
    if (_kind == 0) {
        newUpdateKnobValue(dy);
    } else {
        // A stepping face moves one whole unit, then waits 200 ms, however fast the hand goes.
        if (_stepLock)
            return;
        _stepLock = true;
        _stepTimer.start();
        if (dy < 0 && _liveValue < _max)
            _liveValue += 1;
        else if (dy > 0 && _liveValue > _min)
            _liveValue -= 1;
        _liveValue = clampTo(std::round(_liveValue), _min, _max);
        update();
    }
    if (onChanged)
        onChanged(_liveValue);
}

void RotateContainer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(rect());
    if (_background)
        p.fillRect(rect(), *_background);
    const QPointF centre = QRectF(rect()).center();
    const double background = VXSize::r(60), pointer = VXSize::r(80);
    p.drawPixmap(QRectF(centre.x() - background / 2, centre.y() - background / 2, background, background),
                 _backgroundPicture, _backgroundPicture.rect());
    p.translate(centre);
    p.rotate(pointerAngle());
    p.drawPixmap(QRectF(-pointer / 2, -pointer / 2, pointer, pointer), _pointerPicture, _pointerPicture.rect());
}

void RotateContainer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    _dragging = true;
    _lastY = event->globalPosition().y();
    event->accept();
    if (onTouch)
        onTouch(true);
}

void RotateContainer::mouseMoveEvent(QMouseEvent* event)
{
    if (!_dragging)
        return;
    const double y = event->globalPosition().y();
    const double dy = y - _lastY;
    _lastY = y;
    dragBy(dy);
}

void RotateContainer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !_dragging)
        return;
    _dragging = false;
    if (onTouch)
        onTouch(false);
}

void RotateContainer::wheelEvent(QWheelEvent* event)
{
    const double sy = VXWheel::verticalPixels(event);
    if (sy == 0) {
        event->ignore(); // a sideways scroll belongs to whatever scrolls sideways
        return;
    }
    event->accept();
    newUpdateKnobValue(-sy, true);
    if (onChanged)
        onChanged(_liveValue);
}

void RotateContainer::enterEvent(QEnterEvent*) { setHover(true); }
void RotateContainer::leaveEvent(QEvent*) { setHover(false); }

void RotateContainer::setHover(bool hover)
{
    if (hover == _hovered)
        return;
    _hovered = hover;
    knobHover().setValue(hover);
}

// ---- the knob -----------------------------------------------------------------------------------

VXknobCircle::VXknobCircle(VXKnobConfig config, QWidget* parent) : QWidget(parent)
{
    _name = new VXText(QString(), this);
    _name->setAlignment(Qt::AlignCenter);
    _face = new RotateContainer(this);
    _entry = new VXEntryField(this);
    VXScaled::bind(this, this, [this] {
        // The name, 6 free, the face, the entry: a column of design points. (Sizes come from the
        // factors, not from the face, whose own size may be applied after this.)
        const int width = VXSize::w(kWidth), face = VXSize::r(RotateContainer::kSize);
        setFixedSize(width, VXSize::h(kHeight));
        _name->setGeometry(0, 0, width, VXSize::h(24));
        _face->move((width - face) / 2, VXSize::h(30));
        _entry->setGeometry(0, VXSize::h(30) + face, width, VXSize::h(26));
    });
    _entry->setAllowedCharacters(QStringLiteral("0-9.\\-"));

    _face->onChanged = [this](double r) { faceChanged(r); };
    _face->onTouch = [this](bool down) {
        if (_config.onTouch)
            _config.onTouch(down, _value, _config.id);
        if (!down && _pending) {
            // What the owner said while the hand was on the face.
            const VXKnobConfig pending = *_pending;
            _pending.reset();
            apply(pending);
        }
    };
    new VXLongPress(_face, [this](QPointF) { _entry->setFocus(Qt::OtherFocusReason); });
    _entry->onFocusLost = [this] { commitEntry(); };
    apply(std::move(config));
}

QString VXknobCircle::nameText() const { return _config.name; }

double VXknobCircle::roundToStep(double value) const
{
    return VXKnobValueFormat::readNumber(VXKnobValueFormat::plainNumber(value, _decimals)).value_or(value);
}

double VXknobCircle::intoRange(double value) const
{
    // A value outside the range shows as the nearer end.
    if (std::isnan(value))
        return _config.min;
    return clampTo(value, _config.min, _config.max);
}

QString VXknobCircle::valueText(double value) const
{
    return VXKnobValueFormat::valueToText(_config.codeing, value, _decimals);
}

int VXknobCircle::entryLimit() const
{
    // The longer of the two ends, so a negative value of a range like -20..20 can be typed.
    return int(std::max(VXKnobValueFormat::shortestText(_config.min).size(),
                        VXKnobValueFormat::shortestText(_config.max).size()));
}

void VXknobCircle::refresh(const VXKnobConfig& config)
{
    if (_face->isDragging()) {
        // The face stays under the hand; the callbacks are the owner's newest.
        _pending = config;
        _config.onChanged = config.onChanged;
        _config.onTouch = config.onTouch;
        return;
    }
    apply(config);
}

void VXknobCircle::apply(const VXKnobConfig& config)
{
    _config = config;
    _decimals = VXKnobValueFormat::precisionOfStep(_config.step);
    _value = intoRange(_config.value);
    _config.value = _value;
    _lastReported = _value;

    _name->setFontSize(VXFonts::font_14);
    _name->setColor(_config.color);
    _name->setText(_config.name); // shrinks to fit down to 12, then an ellipsis

    _entry->setTextColor(_config.color);
    _entry->setPixelSize(VXFonts::font_14);
    _entry->setLimit(entryLimit());
    _entry->showText(valueText(_value));

    _face->setup(_config.min, _config.max, _config.step, _config.kind, _config.category, _config.backgroundColor);
    _face->restart(_value);
}

void VXknobCircle::faceChanged(double unrounded)
{
    if (_entry->hasFocus()) {
        // Typing ends when the hand takes the face: the typed value is committed first and the
        // face goes on from it.
        _entry->clearFocus();
        return;
    }
    // Rounding can step over an end that is not on the grid (9.5 -> 10 in 0..9.5): kept inside.
    _value = intoRange(roundToStep(unrounded));
    // Compared with the last value reported (not the last event), with a tolerance for the
    // doubles, so small moves add up and 0.2 -> 0.3 counts as a step of 0.1.
    const double step = _config.step;
    const double moved = std::abs(_value - _lastReported);
    if (step > 0 ? moved < step * (1 - 1e-9) : moved == 0)
        return;
    _lastReported = _value;
    _entry->showText(valueText(_value));
    if (_config.onChanged)
        _config.onChanged(_value);
}

void VXknobCircle::commitEntry()
{
    double n = VXKnobValueFormat::textToValue(_config.codeing, _entry->text());
    if (!std::isfinite(n))
        n = 0;
    if (n < _config.min)
        _value = _config.min;
    else if (n > _config.max)
        _value = _config.max;
    else
        _value = intoRange(roundToStep(n));
    _lastReported = _value;
    _entry->showText(valueText(_value));
    // The knob rebuilds from the committed value; a drag that started while typing goes on from it.
    _face->restart(_value);
    if (_config.onChanged)
        _config.onChanged(_value);
}

// ---- the scale ----------------------------------------------------------------------------------

void RulerPainter::paint(QPainter& canvas, const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x33, 0x33, 0x33), VXSize::sr(2));
    canvas.setPen(pen);
    const QFont font = VXFonts::font(VXFonts::font_12);
    const QFontMetricsF fm(font);
    const double tick = VXSize::sw(7.5);
    for (int o = -50; o <= 50; o += 10) {
        const double y = tickY(h, o);
        if (o % 50 != 0) {
            canvas.setPen(pen);
            canvas.drawLine(QPointF(w, y), QPointF(w + tick, y));
            continue;
        }
        canvas.setPen(pen);
        canvas.drawLine(QPointF(w - tick, y), QPointF(w + tick, y));
        const QString label = o > 0 ? QStringLiteral("+%1").arg(o) : QString::number(o);
        const double x = w - VXSize::sw(o == 0 ? 22.5 : 37.5);
        canvas.setFont(font);
        canvas.setPen(QColor(0xCC, 0xCC, 0xCC));
        canvas.drawText(QRectF(x, y - fm.height() / 2, fm.horizontalAdvance(label) + VXSize::sw(2), fm.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    canvas.restore();
}

VXRuler::VXRuler(QWidget* parent) : QWidget(parent)
{
    VXScaled::fixedWidth(this, kColumn + 8);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VXRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    RulerPainter::paint(p, QSizeF(VXSize::sw(kColumn), height()));
}
