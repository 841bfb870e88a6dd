/*
 * Builds the global EQ page and keeps it in step with the controller: a control row, a graph with
 * draggable handles over the curves, and a column of a button and sliders for each filter. Input
 * goes to the controller, and its changed() signal leads to refresh(), which reads the values back
 * from the model and pushes them into the widgets. Placing is separate: layoutPage() first hands
 * the scaled page size to the controller, because the curves and handles compute from it, then
 * sets the geometry. A handle being dragged is exempt from placing until its release.
 */
#include "Views/Global/eq/vx_global_eq_page.h"

#include "Views/Global/eq/vx_global_eq_controller.h"
#include "Widgets/eq/eq_slider_widget.h"
#include "Widgets/image_button.h"
#include "Widgets/settings_rows/global_widges.h"
#include "model/VXGlobalEQModel.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QMouseEvent>
#include <QPainter>
#include "Widgets/common/vx_scroll_style.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGrey(0x66, 0x66, 0x66);
const QColor kLight(0xCC, 0xCC, 0xCC);

// Labels let the mouse through, so a press on one reaches the widget below it instead of ending at
// the text.
VXText* label(const QString& text, QColor colour, Qt::Alignment alignment, QWidget* parent)
{
    auto* t = new VXText(text, parent);
    t->setFontSize(12);
    t->setColor(colour);
    t->setAlignment(alignment);
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    return t;
}

// A framed box with a picture and an optional text: the master switch and the reset.
class BoxButton : public QWidget {
public:
    BoxButton(QString image, double imageSize, bool imageByHeight, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), _image(std::move(image)), _imageSize(imageSize), _byHeight(imageByHeight), _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }
    // The frame colour is also handed to the picture when painting, so one call switches the look
    // of the whole box.
    void set(const QString& text, QColor frame, QColor textColour)
    {
        _text = text;
        _frame = frame;
        _textColour = textColour;
        update();
    }
    QString text() const { return _text; }
    QColor frame() const { return _frame; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_frame, 1));
        // Half a pixel inwards puts the 1 px pen on pixel centres, which keeps the frame sharp and
        // inside the widget.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const double s = _byHeight ? VXSize::sh(_imageSize) : VXSize::sw(_imageSize);
        const double textWidth = _text.isEmpty() ? 0 : QFontMetricsF(VXFonts::font(VXSize::sp(14))).horizontalAdvance(_text);
        // Picture, gap and text are centred as one group; the gap counts only with a text.
        // Unscaled, a 22 px picture and a 30 px text make 22 + 6 + 30 = 58, so in a 100 px box the
        // picture starts at 21.
        const double total = s + (textWidth > 0 ? VXSize::sw(6) + textWidth : 0);
        const double x0 = (width() - total) / 2;
        VXArtwork::paint(p, QRectF(x0, (height() - s) / 2, s, s), _image, _frame);
        if (!_text.isEmpty()) {
            p.setFont(VXFonts::font(VXSize::sp(14)));
            p.setPen(_textColour);
            p.drawText(QRectF(x0 + s + VXSize::sw(6), 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, _text);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The tap counts on release inside the box, so sliding off before letting go cancels it.
        if (rect().contains(e->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    QString _image;
    double _imageSize;
    bool _byHeight;
    std::function<void()> _onTap;
    QString _text;
    QColor _frame = kGrey;
    QColor _textColour = kGrey;
};

// A picture of the artwork resolver stretched over the widget.
class ArtBox : public QWidget {
public:
    ArtBox(QString path, QWidget* parent) : QWidget(parent), _path(std::move(path))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        VXArtwork::paint(p, QRectF(rect()), _path);
    }

private:
    QString _path;
};

// One slider row of a filter column. The position in kSliders is the slider number that
// setFilterValue() switches on, and the ranges equal the limits it clamps to, so both places must
// change together.
struct SliderSpec {
    const char* caption;
    double min, max, step;
    const char* format;
};
constexpr SliderSpec kSliders[3] = {
    {"Freq", 20, 20000, 1, "ValToStr_072"},
    {"Q", 0.1, 10, 0.01, "ValToStr_071"},
    {"Gain", -20, 20, 1, "ValToStr_140"},
};

} // namespace

// ---- curves -----------------------------------------------------------------------------------

VXGlobalEQCurves::VXGlobalEQCurves(const VXGlobalEQController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller)
{
    // The curves cover the graph, so without this they could take presses meant for widgets
    // beneath them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VXGlobalEQCurves::paintEvent(QPaintEvent*)
{
    ++_paints;
    QPainter p(this);
    // The painter gets the whole page's size, not this widget's, and the parameters are read
    // afresh at each paint, so an update() is enough to show new values.
    const QSizeF page = _controller.pageSize();
    VXGlobalEQPainter(page.width(), page.height()).paint(p, _controller.model().params(), VXColors::appMain());
}

// ---- handles ----------------------------------------------------------------------------------

VXGlobalEQHandle::VXGlobalEQHandle(VXGlobalEQController& controller, int filter, QWidget* layer)
    : QWidget(layer), _controller(controller), _filter(filter)
{
    setCursor(Qt::SizeAllCursor);
}

// Resizes at once but leaves the position alone during a drag. Each move stores values in the
// model, and a refresh coming from that would otherwise set the handle back to the place computed
// from them, under the user's pointer.
void VXGlobalEQHandle::place()
{
    const QSizeF s = _controller.handleSize();
    resize(int(std::round(s.width())), int(std::round(s.height())));
    if (_dragging)
        return;
    const QPointF at = _controller.handlePosition(_filter);
    move(int(std::round(at.x())), int(std::round(at.y())));
}

void VXGlobalEQHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    VXArtwork::paint(p, QRectF(rect()), QString::fromUtf8(vxEQFilters()[size_t(_filter)].handle));
}

void VXGlobalEQHandle::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    _dragging = true;
    // The offset from the handle's place to the global pointer stays fixed for the drag. Pressed
    // at (500, 300) with the handle at (100, 50) it is (400, 250), so a pointer at (530, 310) puts
    // the handle at (130, 60).
    _grab = e->globalPosition() - QPointF(pos());
    // Starting from the present place gives a release without any move a valid position to send.
    _last = QPointF(pos());
}

void VXGlobalEQHandle::mouseMoveEvent(QMouseEvent* e)
{
    if (!_dragging)
        return;
    QWidget* layer = parentWidget();
    if (!layer || layer->width() <= 0 || layer->height() <= 0 || width() <= 0)
        return;
    QPointF at = e->globalPosition() - _grab;
    // The handle stays wholly inside its layer: 892 px wide with a 20 px handle allows x from 0 to
    // 872. The max with 0 keeps the bounds in order, as std::clamp requires, when the layer is
    // smaller than the handle.
    at.setX(std::clamp(at.x(), 0.0, std::max(0.0, double(layer->width() - width()))));
    at.setY(std::clamp(at.y(), 0.0, std::max(0.0, double(layer->height() - height()))));
    // The fractional place is kept for the release, while the widget itself moves to whole pixels.
    _last = at;
    move(at.toPoint());
    // The values follow the drag on the page; nothing is written before the release.
    _controller.setHandlePosition(_filter, at, false);
}

void VXGlobalEQHandle::mouseReleaseEvent(QMouseEvent* e)
{
    if (!_dragging || e->button() != Qt::LeftButton)
        return;
    // Must be cleared before the values are sent and place() runs, since place() does not move a
    // handle that is still being dragged.
    _dragging = false;
    _controller.setHandlePosition(_filter, _last, true);
    // Seats the handle where the model's values put it, even if no changed() signal arrived.
    place();
}

// ---- page -------------------------------------------------------------------------------------

VXGlobalEQ::VXGlobalEQ(VXGlobalEQController& controller, double height, double width, QWidget* parent)
    : QWidget(parent), _controller(controller), _designHeight(height), _designWidth(width)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // An unfilled viewport lets the page's background show through.
    scroll->viewport()->setAutoFillBackground(false);
    vxStyleScrollArea(scroll, 4);
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("globalEQContent"));
    // The scroll area's style sheet would paint the page white: the content stays see-through.
    _content->setStyleSheet(QStringLiteral("#globalEQContent { background: transparent; }"));
    // The scroll area takes ownership of the content, which was created without a parent.
    scroll->setWidget(_content);
    outer->addWidget(scroll);

    // The control row.
    if (_controller.showsOutput()) {
        // The label and the drop-down exist as a pair or not at all; layoutPage() and refresh()
        // test _output for both.
        _for = label(vxTr(QStringLiteral("FOR")), kLight, Qt::AlignLeft | Qt::AlignVCenter, _content);
        _output = GlobalWidgets::getDownbox(QString(), 200, VXGlobalEQController::outputNames(), _controller.shownOutput(),
                                            [this](int i) { _controller.chooseOutput(i); }, kGrey, 0);
        _output->setParent(_content);
    }
    _volIcon = new ArtBox(QStringLiteral("assets/image/global/global_settings_icon_global_eq_vol.png"), _content);
    _level = GlobalWidgets::getSliderWidget(EQSliderAlignment::LeftAndRight, 250, 30, 0, 100, 1,
                                            _controller.model().eqLevel(), 1, QStringLiteral("ValToStr_000000"),
                                            VXColors::appMain(), true, [this](double v) { _controller.setLevel(v); },
                                            QColor(0x21, 0x22, 0x25), 10);
    _level->setParent(_content);
    _switch = new BoxButton(QStringLiteral("assets/image/global/global_settings_btn_global_eq_switch.png"), 22, false,
                            [this] { _controller.toggleSwitch(); }, _content);
    _reset = new BoxButton(QStringLiteral("assets/image/global/global_settings_btn_global_eq_reset.png"), 26, true,
                           [this] { _controller.askReset(); }, _content);

    // The graph, its labels and the handle layers.
    _graph = new ArtBox(QStringLiteral("assets/image/global/globalEQ.png"), _content);
    _curves = new VXGlobalEQCurves(_controller, _content);
    // The order is fixed by layoutPage(), which computes the level of label i as 25 - 5 * i and
    // takes the frequencies from an array in the same order as the texts below.
    for (const char* t : {"25", "20", "15", "10", "5", "0", "-5", "-10", "-15", "-20", "-25"})
        _levelLabels << label(QString::fromLatin1(t), kGrey, Qt::AlignRight | Qt::AlignVCenter, _content);
    for (const char* t : {"20", "50", "100", "200", "500", "1.0k", "2.0k", "5.0k", "10.0k", "20.0k"})
        _freqLabels << label(QString::fromLatin1(t), kGrey, Qt::AlignCenter, _content);
    // Handles are children of their layer, so their positions count from the layer's corner, as
    // handlePosition() returns them.
    _cutLayer = new QWidget(_content);
    _gainLayer = new QWidget(_content);
    for (int i = 0; i < kEQFilterCount; ++i)
        _handles << new VXGlobalEQHandle(_controller, i, vxEQFilters()[size_t(i)].isCut() ? _cutLayer : _gainLayer);
    // High Shelf lies over the bands, and so on: later filters on top.
    for (VXGlobalEQHandle* h : _handles)
        h->raise();

    // The filter columns.
    for (const SliderSpec& s : kSliders)
        _captions << label(vxTr(QString::fromUtf8(s.caption)), kLight, Qt::AlignLeft | Qt::AlignVCenter, _content);
    const QStringList names = VXGlobalEQController::filterNames();
    for (int i = 0; i < kEQFilterCount; ++i) {
        const VXEQFilter& f = vxEQFilters()[size_t(i)];
        auto* button = new ImageButton(QString::fromUtf8(f.button), names[i], 100,
                                       [this](bool, int index) { _controller.toggleFilter(index); }, _controller.filterOn(i),
                                       i, _content);
        _buttons << button;
        // Every filter adds three sliders, also a cut filter, so the slider of filter i and row k
        // is at i * 3 + k. Band 1 is filter 2, and its Q slider is at 7.
        for (int k = 0; k < 3; ++k) {
            const SliderSpec& s = kSliders[k];
            auto* slider = GlobalWidgets::getSliderWidget(
                EQSliderAlignment::UpAndDown, 100, 30, s.min, s.max, s.step, 0, k, QString::fromUtf8(s.format),
                QColor::fromRgba(f.colour), false, [this, i, k](double v) { _controller.setFilterValue(i, k, v); },
                QColor(0x21, 0x22, 0x25), 10);
            slider->setParent(_content);
            // Hidden explicitly, so it stays hidden when the page is shown, yet keeps its slot in
            // the list.
            if (k == 2 && f.isCut())
                slider->hide();
            _sliders << slider;
        }
    }

    VXScaled::bind(this, this, [this] { layoutPage(); });
    // The order matters: connected first, so that no answer to the opening request is missed, then
    // filled from the model, since the filter sliders were built with a placeholder 0, and last
    // the request itself.
    connect(&_controller, &VXGlobalEQController::changed, this, &VXGlobalEQ::refresh);
    refresh();
    _controller.start();
}

// Gives null for an index out of range. For a cut filter's gain it gives the hidden slider, not
// null.
EQSliderWidget* VXGlobalEQ::filterSlider(int filter, int slider) const
{
    return filter >= 0 && filter < kEQFilterCount && slider >= 0 && slider < 3 ? _sliders.value(filter * 3 + slider) : nullptr;
}

void VXGlobalEQ::layoutPage()
{
    const double W = VXSize::sw(_designWidth), H = VXSize::sh(_designHeight);
    // Comes before any placing: the handles at the end of this method and the curves' painting
    // both scale by this size.
    _controller.setPageSize({W, H});
    _content->setFixedSize(int(std::ceil(W)), int(std::ceil(H)));
    auto rect = [](QWidget* w, double x, double y, double width, double height) {
        w->setGeometry(int(std::round(x)), int(std::round(y)), int(std::round(width)), int(std::round(height)));
    };
    const double rowH = VXSize::sh(36);
    if (_output) {
        rect(_for, VXSize::sw(10), 0, VXSize::sw(40), rowH);
        rect(_output, VXSize::sw(50), (rowH - VXSize::sh(35)) / 2, VXSize::sw(210), VXSize::sh(35));
    }
    rect(_volIcon, VXSize::sw(290), (rowH - VXSize::sw(20)) / 2, VXSize::sw(20), VXSize::sw(20));
    const QSize levelHint = _level->sizeHint();
    rect(_level, VXSize::sw(318), (rowH - levelHint.height()) / 2, levelHint.width(), levelHint.height());
    rect(_switch, VXSize::sw(640), 0, VXSize::sw(100), rowH);
    rect(_reset, VXSize::sw(760), 0, VXSize::sw(80), rowH);

    const double top = rowH + VXSize::sh(20);
    const double graphTop = top + VXSize::sp(3);
    rect(_graph, 0, graphTop, 0.99 * W, 0.45 * H);
    const double curveLeft = 0.062 * W, curveTop = graphTop + 0.011 * H;
    rect(_curves, curveLeft, curveTop, 0.91 * W, 0.398 * H);
    const double painterH = 0.397 * H, painterW = 0.91 * W;
    for (int i = 0; i < _levelLabels.size(); ++i) {
        const double db = 25 - 5 * i;
        // Spreads 50 dB from top to bottom: 25 dB gives the curve's top edge, 0 dB half of
        // painterH, -25 dB all of it. Half the label's height is then taken off to centre it on
        // its line.
        const double y = curveTop + (1 - (db + 25) / 50) * painterH;
        rect(_levelLabels[i], 0, y - 0.031 * H / 2, 0.055 * W, 0.031 * H);
    }
    const double freqs[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    for (int i = 0; i < _freqLabels.size(); ++i) {
        // The same logarithmic scale as the handles: 200 Hz is one decade above 20 Hz and sits a
        // third of the way across.
        const double x = curveLeft + std::log10(freqs[i] / 20) / 3 * painterW;
        rect(_freqLabels[i], x - 0.03 * W, top + 0.42 * H, 0.06 * W, VXSize::sh(20));
    }
    const double band = 0.43 * H;
    const double cutH = VXSize::sp(20), gainH = 0.36 * H;
    // The left edge lies about half a handle before the curves, so a handle's centre meets the
    // curve's frequency: at W = 954 with a 20 px handle, 48.7 + 10 = 58.7 against a curveLeft of
    // 59.1.
    rect(_cutLayer, 0.051 * W, top + (band - cutH) / 2, 0.935 * W, cutH);
    rect(_gainLayer, 0.051 * W, top + (band - gainH) / 2, 0.935 * W, gainH);
    _cutLayer->raise();
    _gainLayer->raise();

    const double columnsTop = top + 0.45 * H + VXSize::sh(12);
    const double captionW = VXSize::sw(70), columnW = VXSize::sw(100);
    const double sliderTop = columnsTop + VXSize::sh(ImageButton::kHeight + 12);
    const double sliderPitch = VXSize::sh(55);
    for (int k = 0; k < 3; ++k)
        rect(_captions[k], VXSize::sw(10), sliderTop + k * sliderPitch, captionW, VXSize::sh(30));
    for (int i = 0; i < kEQFilterCount; ++i) {
        // Columns follow the caption column: unscaled, filter 0 starts at 10 + 70 = 80 and filter
        // 7 at 780.
        const double x = VXSize::sw(10) + captionW + i * columnW;
        rect(_buttons[i], x, columnsTop, columnW, VXSize::sh(ImageButton::kHeight));
        for (int k = 0; k < 3; ++k) {
            EQSliderWidget* s = _sliders[i * 3 + k];
            const QSize hint = s->sizeHint();
            rect(s, x + (columnW - hint.width()) / 2, sliderTop + k * sliderPitch, hint.width(), hint.height());
        }
    }
    // Last, because the handles need both the new page size and their layers' new geometry.
    for (VXGlobalEQHandle* h : _handles)
        h->place();
    update();
}

// Safe to call at any time after construction, because it changes the existing widgets in place
// and creates none.
void VXGlobalEQ::refresh()
{
    ++_refreshes;
    const VXGlobalEQModel& m = _controller.model();
    if (_output)
        _output->refresh({QString(), 200, VXGlobalEQController::outputNames(), _controller.shownOutput(),
                          [this](int i) { _controller.chooseOutput(i); }, kGrey, 0});
    const bool on = m.eqSwitch() == 1;
    // The cast relies on the constructor having made both boxes as BoxButton.
    static_cast<BoxButton*>(_switch)->set(vxTr(on ? QStringLiteral("ON ") : QStringLiteral("OFF ")),
                                          on ? VXColors::appMain() : kGrey, on ? kLight : kGrey);
    static_cast<BoxButton*>(_reset)->set(QString(), kGrey, kGrey);
    // The level's own slider shows the user's moves; a report of the processor moves it here.
    EQSliderWidgetConfig level = _level->config();
    // NaN needs its own test: every comparison with it is false, so std::clamp would pass it
    // through.
    level.value = std::isfinite(m.eqLevel()) ? std::clamp(m.eqLevel(), 0.0, 100.0) : 0.0;
    level.activeColor = VXColors::appMain();
    _level->refresh(level);
    for (int i = 0; i < kEQFilterCount; ++i) {
        const VXEQFilter& f = vxEQFilters()[size_t(i)];
        const bool filterOn = _controller.filterOn(i);
        _handles[i]->setVisible(filterOn);
        _handles[i]->place();
        _buttons[i]->setOn(filterOn);
        // The -1 makes the loop below skip the gain slider of a cut filter.
        const int params[3] = {f.freqParam, f.qParam, f.isCut() ? -1 : f.gainParam};
        for (int k = 0; k < 3; ++k) {
            if (params[k] < 0)
                continue;
            EQSliderWidget* s = _sliders[i * 3 + k];
            EQSliderWidgetConfig c = s->config();
            const double v = m.eqValue(params[k]);
            // What is shown is limited to the slider's own range while the model keeps its value;
            // a value that is not finite shows as the minimum.
            c.value = std::isfinite(v) ? std::clamp(v, c.min, c.max) : c.min;
            c.active = filterOn;
            s->refresh(c);
        }
    }
    // Schedules a repaint, so several refreshes in one pass of the event loop can share a single
    // painting.
    _curves->update();
}

// Qt passes a press on to the parent when a child does not accept it, which is how presses beside
// the controls arrive here.
void VXGlobalEQ::mousePressEvent(QMouseEvent* e)
{
    // A tap beside the controls completes a typed entry.
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
    QWidget::mousePressEvent(e);
}
