/*
 * Shows one number as a slider track and as an editable text, and keeps the two in step. A drag
 * arrives through trackChanged and typed text through commit; both limit and round the value,
 * store it in _value, show it in both places and report it. Configurations from the owner go
 * through apply, but one that comes during a drag is parked in _pending until the release. All
 * geometry is worked out from the configured width and height, with the text either below the
 * track or to its right.
 */
#include "Widgets/eq/eq_slider_widget.h"

#include "Widgets/common/vx_entry_field.h"
#include "Widgets/slider/vx_slider_track.h"
#include "res/VXKnobValueFormat.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

EQSliderWidget::EQSliderWidget(EQSliderWidgetConfig config, QWidget* parent) : QWidget(parent)
{
    _title = new VXText(QString(), this);
    _track = new VXSliderTrack(VXSliderTrack::Shape::Rounded, Qt::Horizontal, this);
    _track->onChanged = [this](double v) { trackChanged(v); };
    _track->onTouch = [this](bool down) {
        // The owner hears of the release first, with the dragged value and the id in force during
        // the drag; only then may a parked configuration replace them.
        if (_config.onTouch)
            _config.onTouch(down, _value, _config.id);
        if (!down && _pending) {
            // Copied out because reset() destroys the stored object, which apply() would otherwise
            // still be reading. The parked value then replaces the dragged one.
            const EQSliderWidgetConfig pending = *_pending;
            _pending.reset();
            apply(pending);
        }
    };
    _entry = new VXEntryField(this);
    _entry->setAllowedCharacters(QStringLiteral("0-9.\\-"));
    _entry->onFocusLost = [this] { commit(); };
    apply(std::move(config));
    // Placed after the first apply(), since the sizes are computed from the configuration.
    VXScaled::bind(this, this, [this] {
        setFixedSize(sizeHint());
        relayout();
    });
}

double EQSliderWidget::scaledWidth() const { return VXSize::sw(_config.width); }
double EQSliderWidget::scaledHeight() const { return VXSize::sh(_config.height); }

QSize EQSliderWidget::sizeHint() const { return {int(std::ceil(scaledWidth())), int(std::ceil(scaledHeight()))}; }

double EQSliderWidget::roundToStep(double v) const
{
    // Rounds by writing the number as text with _decimals places and reading it back, so it keeps
    // to the step's precision, not to multiples of the step. If the text can't be read, the value
    // stays as it was.
    return VXKnobValueFormat::readNumber(VXKnobValueFormat::plainNumber(v, _decimals)).value_or(v);
}

QString EQSliderWidget::valueText(double value) const
{
    return VXKnobValueFormat::valueToText(_config.codeing, value, _decimals);
}

int EQSliderWidget::entryLimit() const
{
    // The longer of the two ends, so "-19.5" fits a range of -20..20.
    return int(std::max(VXKnobValueFormat::shortestText(_config.min).size(),
                        VXKnobValueFormat::shortestText(_config.max).size()));
}

void EQSliderWidget::refresh(const EQSliderWidgetConfig& config)
{
    if (_track->isDragging()) {
        // Keeps the range and value from changing under the pointer. A later refresh overwrites an
        // earlier one, so just the last is applied, while the callbacks are renewed at once so the
        // drag reports to the current owner code.
        _pending = config;
        _config.onChanged = config.onChanged;
        _config.onTouch = config.onTouch;
        return;
    }
    apply(config);
}

void EQSliderWidget::apply(const EQSliderWidgetConfig& config)
{
    _config = config;
    // Must be set before showValue(), whose text uses it. The value itself is taken as given,
    // neither limited nor rounded.
    _decimals = VXKnobValueFormat::precisionOfStep(_config.step);
    _value = _config.value;
    setFixedSize(sizeHint());
    _title->setVisible(_config.title.has_value());
    _title->setText(_config.title.value_or(QString()));
    _title->setFontSize(_config.fontSize);
    _title->setColor(QColor(0xCC, 0xCC, 0xCC));
    _track->setRange(_config.min, _config.max);
    _track->setTrackHeight(_config.trackHeight);
    _track->setColours(_config.activeColor, _config.backgroundColor);
    // Dragging needs both flags, while typing depends on enabled alone: an inactive but enabled
    // bar has grey text that can still be edited.
    _track->setInteractive(_config.active && _config.enabled);
    _entry->setPixelSize(_config.fontSize);
    _entry->setTextColor(_config.active ? QColor(0xCC, 0xCC, 0xCC) : QColor(0x66, 0x66, 0x66));
    _entry->setAlignment(_config.title ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter);
    _entry->setLimit(entryLimit());
    // A read-only bar (the progress alerts) takes no typing.
    _entry->setReadOnly(!_config.enabled);
    _entry->setFocusPolicy(_config.enabled ? Qt::StrongFocus : Qt::NoFocus);
    showValue();
    relayout();
    update();
}

void EQSliderWidget::showValue()
{
    _track->setValue(_value);
    _entry->showText(valueText(_value) + _config.symbol.value_or(QString()));
}

QRectF EQSliderWidget::frameRect() const
{
    const double W = scaledWidth();
    const double H = scaledHeight();
    const double one = VXSize::sw(1);
    // At scale 1 and a width of 100, the frame starts at 1 and is 96 wide with the text below, or
    // 78 wide with the text beside it.
    return QRectF(one, 0, (upAndDown() ? W - 2 * one : 0.8 * W) - 2 * one, upAndDown() ? H / 2 : H);
}

void EQSliderWidget::relayout()
{
    const double W = scaledWidth();
    const double H = scaledHeight();
    const bool ud = upAndDown();
    const double stackWidth = ud ? W : 0.8 * W;
    const double stackHeight = ud ? H / 2 : H;
    // Starts 2 in and is 6 narrower, so the track ends 4 before the right edge of its area.
    _track->setGeometry(QRectF(VXSize::sw(2), 0, stackWidth - VXSize::sw(6), stackHeight).toAlignedRect());
    const double entryWidth = ud ? (_config.title ? 0.3 * W : W) : W / 5;
    if (ud) {
        const double top = stackHeight + VXSize::sh(_config.sizeBoxHeight);
        // At scale 1, a height of 40 with a gap of 4 gives a track of 20 and a text row of 16 from
        // 24 down. A gap too large for the height leaves 0, not a negative row.
        const double rowHeight = std::max(0.0, H - top);
        double x = 0;
        if (_config.title) {
            _title->setGeometry(QRectF(0, top, 0.7 * W, rowHeight).toAlignedRect());
            x = 0.7 * W;
        }
        _entry->setGeometry(QRectF(x, top, entryWidth, rowHeight).toAlignedRect());
    } else {
        double x = stackWidth;
        if (_config.title) {
            _title->setGeometry(QRectF(x, 0, 0.7 * W, H).toAlignedRect());
            x += 0.7 * W;
        }
        _entry->setGeometry(QRectF(x, 0, entryWidth, H).toAlignedRect());
    }
}

void EQSliderWidget::resizeEvent(QResizeEvent*) { relayout(); }

void EQSliderWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = scaledWidth();
    const double H = scaledHeight();
    const bool ud = upAndDown();
    const QRectF frame = frameRect();
    const double pen = VXSize::sr(1);
    p.setPen(QPen(_config.activeColor, pen));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), H / 3, H / 3);
    const double stackWidth = ud ? W : 0.8 * W;
    const double barWidth = stackWidth;
    const double barHeight = ud ? H / 4 : H / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(_config.backgroundColor);
    // The inner bar, clipped to the frame so its ends stay inside the rounded border.
    QPainterPath clip;
    // Drawn in by the full pen width, to the inner edge of the border stroke.
    clip.addRoundedRect(frame.adjusted(pen, pen, -pen, -pen), H / 3, H / 3);
    p.setClipPath(clip);
    // The track is a child widget, so it is painted over this bar. Beside the text the bar is
    // centred: a height of 40 puts it from 10 to 30.
    p.drawRect(QRectF((stackWidth - barWidth) / 2, ud ? H / 7 : H / 4, barWidth, barHeight));
}

void EQSliderWidget::trackChanged(double v)
{
    if (!(_config.active && _config.enabled))
        return;
    // Sorting the ends first lets a range be given as 10 to -10; std::clamp requires the lower
    // bound first.
    v = std::clamp(v, std::min(_config.min, _config.max), std::max(_config.min, _config.max));
    _value = roundToStep(v);
    // Also sends the rounded value back to the track, so the handle settles on the number shown.
    showValue();
    if (_config.onChanged)
        _config.onChanged(_value);
}

void EQSliderWidget::commit()
{
    if (!_config.enabled)
        return;
    double n = VXKnobValueFormat::textToValue(_config.codeing, _entry->text());
    // Must come before the range tests, since NaN fails both comparisons. The 0 is then limited
    // too: in a range of 20 to 100 it becomes 20.
    if (!std::isfinite(n))
        n = 0;
    // Out-of-range input takes the end exactly as configured, without rounding: 25 in a range of
    // -20 to 20 gives 20.
    if (n < _config.min)
        _value = _config.min;
    else if (n > _config.max)
        _value = _config.max;
    else
        _value = roundToStep(n);
    showValue();
    // Reports at each loss of focus on an enabled bar, even if the value is the same as before.
    if (_config.onChanged)
        _config.onChanged(_value);
}
