/*
 * Turns drags, wheel steps and typed numbers into one band value and passes it to the owner. Each
 * of these paths sets _value, lets showValue bring the track and the entry into line with it, and
 * ends in report. The owner's settings enter through refresh and take effect in apply, which does
 * not call report; during a drag they wait in _pending until the touch ends.
 */
#include "Widgets/eq/vx_eq_slider.h"

#include "Widgets/common/vx_entry_field.h"
#include "Widgets/slider/vx_slider_track.h"
#include "res/VXKnobValueFormat.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"

#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Design points, scaled by VXSize::h where used. relayout and paintEvent share kNameHeight, so the
// track ends above the painted name.
constexpr int kEntryHeight = 24;
constexpr int kEntryGap = 10;
constexpr int kNameGap = 8;
constexpr int kNameHeight = 18;
const QColor kCyan(0x53, 0xDE, 0xDA);
} // namespace

VxEQSlider::VxEQSlider(VxEQSliderConfig config, QWidget* parent) : QWidget(parent)
{
    VXScaled::minimumWidth(this, kWidth);
    _entry = new VXEntryField(this);
    _entry->setAllowedCharacters(QStringLiteral("0-9.\\-"));
    _entry->setTextColor(kCyan);
    _entry->setPixelSize(13);
    _entry->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; "
                                         "selection-background-color: #53DEDA; selection-color: black; }"));
    _entry->onFocusLost = [this] { commit(); };
    _track = new VXSliderTrack(VXSliderTrack::Shape::Band, Qt::Vertical, this);
    _track->setTrackHeight(kTrackHeight);
    _track->setColours(QColor(0x53, 0xDF, 0xDB), Qt::transparent);
    _track->onChanged = [this](double v) { trackChanged(v); };
    _track->onTouch = [this](bool down) {
        if (!down && _pending) {
            // Copied out and cleared first, so the next release finds nothing old to apply.
            const VxEQSliderConfig pending = *_pending;
            _pending.reset();
            apply(pending);
        }
    };
    // Comes last because apply writes to both the entry and the track.
    apply(std::move(config));
}

int VxEQSlider::entryLimit() const
{
    // The upper end's length plus one for a minus sign when the range goes below zero: -12..12
    // gives 2 + 1 = 3.
    return int(VXKnobValueFormat::shortestText(_config.max).size()) + (_config.min < 0 ? 1 : 0);
}

void VxEQSlider::refresh(const VxEQSliderConfig& config)
{
    if (_track->isDragging()) {
        _pending = config;
        // The rest of the drag reports to the newest callback, while range, value and name wait.
        _config.onChanged = config.onChanged;
        return;
    }
    apply(config);
}

void VxEQSlider::apply(const VxEQSliderConfig& config)
{
    _config = config;
    _value = _config.value;
    _entry->setLimit(entryLimit());
    _track->setRange(_config.min, _config.max);
    showValue();
    update();
}

void VxEQSlider::showValue()
{
    _track->setValue(_value);
    _entry->showText(QString::number(static_cast<qint64>(std::round(_value))));
}

void VxEQSlider::relayout()
{
    _entry->setGeometry(0, 0, width(), VXSize::h(kEntryHeight));
    const int top = VXSize::h(kEntryHeight) + VXSize::h(kEntryGap);
    // At scale 1 and height 300 the track runs from 34 to 274. Below a height of 60 the difference
    // turns negative, hence the floor of 0.
    const int bottom = height() - VXSize::h(kNameGap) - VXSize::h(kNameHeight);
    _track->setGeometry(0, top, width(), std::max(0, bottom - top));
}

void VxEQSlider::resizeEvent(QResizeEvent*) { relayout(); }

void VxEQSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFont font = VXFonts::font(12);
    p.setFont(font);
    p.setPen(QColor(0xCC, 0xCC, 0xCC));
    const QString name = QFontMetrics(font).elidedText(_config.name, Qt::ElideRight, width());
    const double nameHeight = VXSize::h(kNameHeight);
    p.drawText(QRectF(0, height() - nameHeight, width(), nameHeight), Qt::AlignCenter, name);
}

void VxEQSlider::report(double v)
{
    if (_config.onChanged)
        _config.onChanged(v);
}

void VxEQSlider::trackChanged(double v)
{
    // The slider keeps whole numbers and reports what it shows, once per change.
    const double whole = std::clamp(std::round(v), std::min(_config.min, _config.max), std::max(_config.min, _config.max));
    // From 3, a move to 3.4 rounds back to 3 and ends here, unreported.
    if (whole == _value)
        return;
    _value = whole;
    showValue();
    report(_value);
}

void VxEQSlider::wheelEvent(QWheelEvent* event)
{
    const double sy = VXWheel::verticalPixels(event);
    if (sy == 0) {
        event->ignore();
        return;
    }
    event->accept();
    // One event moves the value by 1 however large sy is. At an end the event stays accepted, but
    // nothing is reported.
    if (sy < 0 && _value < _config.max)
        _value = std::min(_value + 1, _config.max);
    else if (sy > 0 && _value > _config.min)
        _value = std::max(_value - 1, _config.min);
    else
        return;
    showValue();
    report(std::round(_value));
}

void VxEQSlider::commit()
{
    const QString text = _entry->text().trimmed();
    double n = 0;
    // Empty text counts as 0 and is then clamped like typed numbers: in -12..12, 20 becomes 12.
    if (!text.isEmpty()) {
        const auto whole = VXKnobValueFormat::readInteger(text);
        if (!whole) {
            showValue(); // "1.5", "-": nothing changes, and the field says so
            return;
        }
        n = double(*whole);
    }
    if (n < _config.min)
        n = _config.min;
    else if (n > _config.max)
        n = _config.max;
    _value = n;
    showValue();
    report(_value);
}
