/*
 * Combines a track, a title and a value box that is a label until it is clicked and an entry field
 * while it is edited. Label and track are set from _config.value; drags and typed numbers are
 * reported through onChanged and show there once the owner calls refresh(), while a wheel step up
 * also changes _config.value itself. apply() pushes the config into the child widgets, relayout()
 * places them, and sliderBox() gives both the track's geometry and the painted frame. Hovering
 * sets the shared flag behind sliderMouseOnScroll().
 */
#include "Widgets/slider/vx_slider_app.h"

#include "Widgets/common/vx_app_flags.h"
#include "Widgets/common/vx_entry_field.h"
#include "Widgets/slider/vx_slider_track.h"
#include "res/VXKnobValueFormat.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace {

QString wholeText(double v)
{
    // NaN and the infinities have no integer form, and casting them is undefined, so they read
    // "0". For other values the cast drops the fraction: -2.7 gives "-2".
    if (!std::isfinite(v))
        return QStringLiteral("0");
    return QString::number(static_cast<qint64>(v));
}

void styleLabel(VXText* label, const QColor& colour)
{
    label->setFontSize(VXFonts::font_14);
    label->setColor(colour);
}

} // namespace

VxSliderApp::VxSliderApp(VxSliderAppConfig config, QWidget* parent) : QWidget(parent), _config(std::move(config))
{
    _title = new VXText(QString(), this);
    _valueLabel = new VXText(QString(), this);
    _valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _valueLabel->installEventFilter(this);
    _valueLabel->setCursor(Qt::IBeamCursor);
    _entry = new VXEntryField(this);
    _entry->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _entry->setPattern(QRegularExpression(QStringLiteral("-?[0-9]*")));
    _entry->hide();
    // Editing starts from the bare whole number, without prefix, suffix or words: a value of -20
    // labelled "L20" opens as "-20".
    _entry->onFocusGained = [this] { _entry->setShownText(wholeText(_config.value)); };
    _entry->onFocusLost = [this] { commit(); };
    _track = new VXSliderTrack(VXSliderTrack::Shape::Rounded, Qt::Horizontal, this);
    _track->onChanged = [this](double v) { trackChanged(v); };
    apply();
    VXScaled::bind(this, this, [this] { relayout(); });
}

VxSliderApp::~VxSliderApp()
{
    // A widget destroyed under the pointer may get no leave event, so the shared flag is cleared
    // here. A slider that isn't hovered leaves it alone, since another one may have set it.
    if (_hovered)
        sliderMouseOnScroll().setValue(false);
}

void VxSliderApp::refresh(const VxSliderAppConfig& config)
{
    _config = config;
    apply();
}

// The box is left out in one case, topCentre without a title, where the slider stands alone.
bool VxSliderApp::hasValueBox() const { return !_config.topCentre || _config.title.has_value(); }

QWidget* VxSliderApp::valueBox() const
{
    if (!hasValueBox())
        return nullptr;
    return _editing ? static_cast<QWidget*>(_entry) : _valueLabel;
}

// The first matching rule wins: the code, the words for min, max and middle, the prefixes, then
// the number with its suffix. With a range of -50 to 50 and the prefixes "L" and "R", -20 gives
// "L20" if the sign is dropped, else "L-20", and 20 gives "R20".
QString VxSliderApp::valueText() const
{
    const double value = _config.value;
    const double c = std::ceil(value);
    if (!_config.code.isEmpty())
        return VXKnobValueFormat::valueToText(_config.code, c);
    const double mid = (_config.min + _config.max) / 2;
    // The words need an exact match of the unrounded value: with a min of 0, a value of 0.4 misses
    // minString and goes on as 1.
    if (value == _config.min && _config.minString)
        return *_config.minString;
    if (value == _config.max && _config.maxString)
        return *_config.maxString;
    if (value == mid && _config.midString)
        return *_config.midString;
    if (value < mid && _config.lessThanPrefix) {
        // Below zero both roundings agree: -20.5 gives 20 with the flag and -20 without it.
        const QString number = _config.lessMidValueIgnoreNegative ? wholeText(std::abs(std::trunc(value))) : wholeText(c);
        return *_config.lessThanPrefix + number;
    }
    if (value > mid && _config.moreThanPrefix)
        return *_config.moreThanPrefix + wholeText(c);
    return wholeText(c) + _config.valueSuffix.value_or(QString());
}

void VxSliderApp::apply()
{
    styleLabel(_title, _config.dtextColor);
    styleLabel(_valueLabel, _config.dtextColor);
    _title->setText(_config.title.value_or(QString()));
    _title->setVisible(_config.title.has_value() || !_config.topCentre);
    _valueLabel->setText(valueText());
    _entry->setTextColor(_config.dtextColor);
    _entry->setPixelSize(VXFonts::font_14);
    // _editing outlives a refresh, so an owner's update during typing keeps the entry open while
    // there is a value box, and apply() doesn't set its text.
    _valueLabel->setVisible(hasValueBox() && !_editing);
    _entry->setVisible(hasValueBox() && _editing);
    _track->setRange(_config.min, _config.max);
    _track->setValue(_config.value);
    _track->setTrackHeight(_config.trackHeight);
    _track->setColours(_config.accent, _config.backgroundColor);
    relayout();
    updateGeometry();
    update();
}

QSize VxSliderApp::sizeHint() const
{
    const int line = QFontMetrics(VXFonts::font(VXFonts::font_14)).height();
    // With topCentre the title line stands above the slider and the heights add up: 18 + 10 + 16 =
    // 44 at scale 1. Otherwise they share a line and the taller one counts.
    const double height = VXSize::sh(_config.height);
    if (_config.topCentre)
        return {VXSize::w(280), int(std::ceil(height + (_config.title ? line + VXSize::sh(_config.gap) : 0)))};
    return {VXSize::w(360), int(std::ceil(std::max<double>(height, line)))};
}

QRectF VxSliderApp::sliderBox() const
{
    const double line = QFontMetrics(VXFonts::font(VXFonts::font_14)).height();
    const double boxHeight = VXSize::sh(_config.height);
    if (_config.topCentre) {
        const double top = _config.title ? line + VXSize::sh(_config.gap) : 0;
        return QRectF(0, top, width(), boxHeight);
    }
    // On one line the slider gets what the title and the value box leave. At scale 1, a width of
    // 280 with no title, a valueWidth of 60 and a gap of 10 gives 0 to 210. In a narrow widget the
    // width stops at 0 instead of going negative.
    const double titleWidth = _config.title ? _title->sizeHint().width() : 0;
    const double gap = _config.title ? VXSize::sw(_config.gap) : 0;
    const double left = titleWidth + gap;
    const double right = width() - VXSize::sw(_config.valueWidth) - VXSize::sw(_config.gap);
    return QRectF(left, (height() - boxHeight) / 2, std::max(0.0, right - left), boxHeight);
}

void VxSliderApp::relayout()
{
    const int line = QFontMetrics(VXFonts::font(VXFonts::font_14)).height();
    const QRectF box = sliderBox();
    _track->setGeometry(box.toAlignedRect());
    const int valueWidth = int(VXSize::sw(_config.valueWidth));
    QRect valueRect;
    if (_config.topCentre) {
        _title->setGeometry(0, 0, std::max(0, width() - valueWidth), line);
        valueRect = QRect(width() - valueWidth, 0, valueWidth, line);
    } else {
        _title->setGeometry(0, (height() - line) / 2, _config.title ? _title->sizeHint().width() : 0, line);
        valueRect = QRect(width() - valueWidth, (height() - line) / 2, valueWidth, line);
    }
    // Label and entry share one rectangle, so the value stays in place when editing starts.
    _valueLabel->setGeometry(valueRect);
    _entry->setGeometry(valueRect);
}

void VxSliderApp::resizeEvent(QResizeEvent*) { relayout(); }

void VxSliderApp::paintEvent(QPaintEvent*)
{
    // The slider box: an accent frame and, inside, a bar in the background colour.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = sliderBox();
    const double pen = VXSize::sr(1);
    p.setPen(QPen(_config.accent, pen));
    p.setBrush(Qt::NoBrush);
    // Moved in by half the pen, so the whole stroke stays inside the box.
    p.drawRoundedRect(box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), VXSize::sr(3), VXSize::sr(3));
    // A height of 16 leaves a bar of 4 before scaling; 12 or less leaves none.
    const double barHeight = std::max(0.0, VXSize::sh(_config.height - 12));
    const double inset = VXSize::sw(1);
    p.setPen(Qt::NoPen);
    p.setBrush(_config.backgroundColor);
    p.drawRect(QRectF(box.left() + inset, box.center().y() - barHeight / 2, box.width() - 2 * inset, barHeight));
}

void VxSliderApp::report(double v)
{
    if (_config.onChanged)
        _config.onChanged(v);
}

void VxSliderApp::trackChanged(double v)
{
    const double span = _config.max - _config.min;
    // With isCeil, a range of 0 to 1 has no steps between its ends: 0.5 reports 1 and 0.4 reports
    // 0.
    if (span <= 1 && _config.isCeil) {
        // Two positions: the nearer end by half the span.
        const double end = v >= span / 2 ? _config.max : _config.min;
        _entry->showText(wholeText(end));
        report(end);
        return;
    }
    _entry->showText(wholeText(std::trunc(v)));
    // With isCeil, 3.2 is reported as 4, without it as 3.2. _config.value is not touched, so the
    // label waits for the owner's refresh.
    report(_config.isCeil ? std::ceil(v) : v);
}

void VxSliderApp::wheelEvent(QWheelEvent* event)
{
    const double sy = VXWheel::verticalPixels(event);
    if (sy == 0) {
        event->ignore();
        return;
    }
    // Accepted even when the value is already at its limit, so the scroll doesn't pass on to a
    // parent.
    event->accept();
    // A negative sy raises the value and a positive one lowers it, by 1 and no further than the
    // end: 9.5 with a max of 10 goes to 10.
    if (sy < 0 && _config.value < _config.max) {
        // Up: the slider moves at once (never past max).
        _config.value = std::min(_config.value + 1, _config.max);
        apply();
        report(_config.value);
    } else if (sy > 0 && _config.value > _config.min) {
        // A step down is reported only, 5 as 4, and the slider moves when the owner refreshes.
        report(std::max(_config.value - 1, _config.min));
    }
    // Comes after the report, so a refresh() made inside the callback is already in _config.value.
    _entry->showText(VXKnobValueFormat::shortestText(_config.value));
}

void VxSliderApp::enterEvent(QEnterEvent*)
{
    // Remembers that this slider set the shared flag, which the destructor relies on.
    _hovered = true;
    sliderMouseOnScroll().setValue(true);
}

void VxSliderApp::leaveEvent(QEvent*)
{
    _hovered = false;
    sliderMouseOnScroll().setValue(false);
}

bool VxSliderApp::eventFilter(QObject* watched, QEvent* event)
{
    // The press is taken before the label sees it, and returning true ends it there; other buttons
    // and events go their usual way.
    if (watched == _valueLabel && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        startEditing();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void VxSliderApp::startEditing()
{
    if (_editing)
        return;
    _editing = true;
    _valueLabel->hide();
    _entry->show();
    // _entry is the timer's context, so the call is dropped if the entry is destroyed during the
    // delay.
    QTimer::singleShot(kFocusDelayMs, _entry, [entry = _entry] { entry->setFocus(Qt::OtherFocusReason); });
}

void VxSliderApp::commit()
{
    // Editing ends before the text is judged, so the early returns below leave the label with its
    // old value.
    _editing = false;
    const QString text = _entry->text();
    _entry->hide();
    _valueLabel->setVisible(hasValueBox());
    if (text.isEmpty())
        return;
    const auto number = VXKnobValueFormat::readNumber(text);
    if (!number)
        return; // "-" alone
    const double n = std::trunc(*number);
    // Opening the box at 20 and leaving it unchanged reports nothing.
    if (n == _config.value)
        return;
    // Numbers outside the range go to the nearer end: with 0 to 100, 250 reports 100 and -5
    // reports 0.
    if (n < _config.min) {
        _entry->setShownText(wholeText(_config.min));
        report(_config.min);
    } else if (n > _config.max) {
        _entry->setShownText(wholeText(_config.max));
        report(_config.max);
    } else {
        report(n);
    }
}
