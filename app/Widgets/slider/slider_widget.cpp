/*
 * Joins a label, a slider track and an entry box around one whole number, _value. Drags come in
 * through trackChanged() and typed text through commit(); both clamp to the range, store _value,
 * call showValue() to bring track, bubble and entry into line, and then report. The owner's
 * configs come in through refresh() and are written by apply().
 */
#include "Widgets/slider/slider_widget.h"

#include "Widgets/common/vx_entry_field.h"
#include "Widgets/slider/vx_slider_track.h"
#include "res/VXKnobValueFormat.h"
#include "res/font.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QPainter>

#include <cmath>

namespace {
// Takes 64 bits so that a large number is clamped before it is narrowed: 3000000000 with an upper
// limit of 100 gives 100, not a wrapped int.
int clampInt(qint64 v, int lo, int hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return int(v);
}
} // namespace

SliderWidget::SliderWidget(SliderWidgetConfig config, QWidget* parent) : QWidget(parent)
{
    _label = new VXText(QString(), this);
    _track = new VXSliderTrack(VXSliderTrack::Shape::Material, Qt::Horizontal, this);
    _track->setDivisions(100);
    _track->onChanged = [this](double v) { trackChanged(v); };
    _track->onTouch = [this](bool down) {
        if (!down && _pending) {
            // Copied out and cleared before apply() runs, so the config is applied once and
            // apply() doesn't hold a reference into the emptied optional.
            const SliderWidgetConfig pending = *_pending;
            _pending.reset();
            apply(pending);
        }
    };
    _entry = new VXEntryField(this);
    _entry->setAllowedCharacters(QStringLiteral("0-9.\\-"));
    _entry->onFocusLost = [this] { commit(); };
    apply(std::move(config));
}

QSize SliderWidget::sizeHint() const
{
    return {int(VXSize::screenWidth()), int(std::round(VXSize::screenHeight(0.06)))};
}

int SliderWidget::entryLimit() const
{
    // With a max of 100 and a min of -60 the limit is 3 + 1 = 4 characters, the extra one for the
    // minus sign.
    return int(QString::number(_config.max).size()) + (_config.min < 0 ? 1 : 0);
}

void SliderWidget::refresh(const SliderWidgetConfig& config)
{
    if (_track->isDragging()) {
        // Another refresh in the same drag overwrites _pending, so the release applies the last
        // one. The callback is swapped at once, and the rest of the drag reports to it.
        _pending = config;
        _config.onChanged = config.onChanged;
        return;
    }
    apply(config);
}

void SliderWidget::apply(const SliderWidgetConfig& config)
{
    _config = config;
    _value = _config.value;
    _label->setText(_config.label);
    _label->setFontSize(VXFonts::font_14);
    _label->setColor(QColor(0xCC, 0xCC, 0xCC));
    _track->setRange(_config.min, _config.max);
    _track->setColours(_config.accent, QColor(0x9E, 0x9E, 0x9E));
    _track->setTrackHeight(4);
    _track->setThumbRadius(15);
    _entry->setTextColor(QColor(0x8B, 0x8E, 0x94));
    _entry->setPixelSize(VXFonts::font_25b);
    _entry->setLimit(entryLimit());
    showValue();
    updateGeometry();
    relayout();
}

void SliderWidget::showValue()
{
    _track->setValue(_value);
    _track->setBubbleText(QString::number(_value));
    // The word stands in the entry only; the bubble still shows -61.
    _entry->showText(_value == kMuteValue ? QStringLiteral("Mute") : QString::number(_value));
}

void SliderWidget::relayout()
{
    // With a screen width of 1000, a labelWidth of 200 and a sliderWidth of 600, the label starts
    // at 20, the track at 200 and the entry at 820, 80 wide.
    const double sw = VXSize::screenWidth();
    const int h = height();
    _label->setGeometry(QRectF(0.02 * sw, 0, _config.labelWidth, h).toAlignedRect());
    // The slider is 4 % of the screen high; its thumb overhangs that, so the track widget takes
    // the bar's height and draws the track in its middle.
    _track->setGeometry(QRectF(_config.labelWidth, 0, _config.sliderWidth, h).toAlignedRect());
    _entry->setGeometry(QRectF(_config.labelWidth + _config.sliderWidth + 0.02 * sw, 0, 0.08 * sw, h).toAlignedRect());
}

void SliderWidget::resizeEvent(QResizeEvent*) { relayout(); }

void SliderWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0x42, 0x42, 0x42));
    // The groove behind the slider.
    const double sh = VXSize::screenHeight();
    const double grooveHeight = 0.025 * sh;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 66));
    p.drawRoundedRect(QRectF(_config.labelWidth, (height() - grooveHeight) / 2, _config.sliderWidth, grooveHeight),
                      VXSize::sr(15), VXSize::sr(15));
}

// Truncation goes towards zero: 7.9 becomes 7 and -7.9 becomes -7. Moves within one whole number
// end at the comparison and report nothing.
void SliderWidget::trackChanged(double v)
{
    // The number shown is what is reported, once per change (not the raw grid position).
    const int shown = clampInt(static_cast<qint64>(std::trunc(v)), _config.min, _config.max);
    if (shown == _value)
        return;
    _value = shown;
    showValue();
    if (_config.onChanged)
        _config.onChanged(_value);
}

void SliderWidget::commit()
{
    const QString text = _entry->text().trimmed();
    // An empty entry counts as 0 and is then clamped, so a range of 10 to 50 turns it into 10.
    qint64 n = 0;
    if (!text.isEmpty()) {
        const auto whole = VXKnobValueFormat::readInteger(text);
        if (!whole) {
            showValue(); // "Mute", "1.5", "-": nothing changes, and the field says so
            return;
        }
        n = *whole;
    }
    _value = clampInt(n, _config.min, _config.max);
    showValue();
    if (_config.onChanged)
        _config.onChanged(_value);
}
