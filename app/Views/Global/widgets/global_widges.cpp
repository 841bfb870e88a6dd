/*
 * Builds labelled setting rows out of custom-painted buttons, drop-downs and sliders, plus a modal
 * progress alert. A row's constructor lays out the child widgets, and refresh() then stores a
 * whole new config and pushes it into them. User input travels the other way: the handlers look up
 * the callback in the stored config when they fire, so a refreshed callback takes effect without
 * reconnecting, while the sliders receive theirs inside their own config. The painted helper
 * classes only show the state they are given, so what a row displays follows the owner's next
 * refresh and not the click. The builders at the end pack their arguments into the config structs
 * by position. The progress alert differs in that it follows an observable value by itself.
 */
#include "Views/Global/widgets/global_widges.h"

#include "Widgets/slider/vx_slider_app.h"
#include "dialog/vx_AlertWidget.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "res/vx_functions.h"
#include "vx_components_package/vx_divider.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A fixed gap of design points.
QWidget* gap(double width)
{
    // The widget starts without a parent; adding it to a layout hands it to the layout's widget,
    // which then deletes it.
    auto* w = new QWidget;
    // A negative width becomes 0, so a gap of -5 takes no room.
    VXScaled::fixedWidth(w, std::max(0.0, width));
    return w;
}

// The result has no parent, so the caller has to add it to a layout or take care of deleting it.
VXText* text(const QString& t, double px, QColor colour)
{
    auto* w = new VXText(t);
    w->setFontSize(px);
    w->setColor(colour);
    return w;
}

const QColor kLight(0xCC, 0xCC, 0xCC);

// A text button in a frame: label, border, fill and height as the row wants.
class FramedTextButton : public QAbstractButton {
public:
    // Callers fill this by position (text, border, fill, font size, height), so reordering the
    // fields silently changes their meaning. With an empty initialiser the text and border colours
    // are invalid QColors, which is why the rows call setLook() before they are shown.
    struct Look {
        QColor text;
        QColor border;
        QColor fill{Qt::transparent};
        double fontSize = 15;
        int height = 32;
    };
    FramedTextButton(QString label, Look look) : _look(look)
    {
        // The label is kept in the base class's text property; fit() measures it and paintEvent()
        // draws it from there.
        setText(std::move(label));
        setCursor(Qt::PointingHandCursor);
        // Strong focus lets the Tab key reach the button as well as a click, and QAbstractButton
        // then presses it on Space.
        setFocusPolicy(Qt::StrongFocus);
        VXScaled::bind(this, this, [this] { fit(); });
    }
    void setLook(QString label, Look look)
    {
        setText(std::move(label));
        _look = look;
        // The size depends on both the label and the font size, so it is measured after both are
        // stored. The update() is still needed, because a new colour or a label of equal width
        // leaves the size as it was and would cause no repaint.
        fit();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double pen = VXSize::sr(1);
        p.setPen(QPen(_look.border, pen));
        // The fill is lightened while the button is held down. lighter() keeps the alpha, so a
        // fully transparent fill looks the same in both states.
        p.setBrush(isDown() ? _look.fill.lighter(130) : _look.fill);
        // A pen is drawn centred on its path, so the rectangle is pulled in by half the pen width
        // on each side. With a pen 2 wide the inset is 1, and the whole border stays inside the
        // widget instead of being cut at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), VXSize::sr(4), VXSize::sr(4));
        p.setPen(_look.text);
        p.setFont(VXFonts::font(_look.fontSize));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    void fit()
    {
        // The text width is rounded up so the last glyph is not cut, then 28 scaled units are
        // added, half on each side because the text is centred. At a scale of 1, a label 61.2 wide
        // gives 62 + 28 = 90.
        const int w = int(std::ceil(QFontMetricsF(VXFonts::font(_look.fontSize)).horizontalAdvance(text()))) + VXSize::w(28);
        setFixedSize(w, VXSize::h(_look.height));
    }
    Look _look;
};

// A picture of the artwork resolver, tinted, that reports taps.
class PictureButton : public QAbstractButton {
public:
    PictureButton(QString path, QSize size) : _path(std::move(path))
    {
        VXScaled::fixedSize(this, size.width(), size.height());
        setCursor(Qt::PointingHandCursor);
    }
    void setTint(QColor tint)
    {
        _tint = tint;
        update();
    }
    QColor tint() const { return _tint; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        VXArtwork::paint(p, QRectF(rect()), _path, _tint);
    }

private:
    QString _path;
    // An invalid QColor until the first setTint(); VXTextImageButRow sets one during its
    // construction, through refresh().
    QColor _tint;
};

// A square of one colour that remembers its packed ARGB value, so that VXColorRow can compare it
// with the current colour. A click does not change the mark; only setMarked() does.
class Swatch : public QAbstractButton {
public:
    explicit Swatch(uint32_t argb) : _argb(argb)
    {
        VXScaled::fixedSize(this, 30, 30);
        setCursor(Qt::PointingHandCursor);
    }
    uint32_t argb() const { return _argb; }
    void setMarked(bool marked)
    {
        _marked = marked;
        update();
    }
    bool marked() const { return _marked; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // fromRgba() keeps the alpha byte, whereas building a QColor straight from the packed
        // value would ignore it and paint the swatch opaque.
        p.setBrush(QColor::fromRgba(_argb));
        p.drawRoundedRect(QRectF(rect()), VXSize::sr(4), VXSize::sr(4));
        if (_marked) {
            QPainterPath tick;
            // The points are in the 30 x 30 design space of the swatch: down from (8, 15.5) to
            // (13, 20.5), then up to (22, 10). Each coordinate is scaled separately, so a change
            // of the swatch size above needs new points here.
            tick.moveTo(VXSize::sw(8), VXSize::sh(15.5));
            tick.lineTo(VXSize::sw(13), VXSize::sh(20.5));
            tick.lineTo(VXSize::sw(22), VXSize::sh(10));
            p.setPen(QPen(QColor(0x08, 0x08, 0x08), VXSize::sr(2.6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // Without this the brush of the square would still be active, and drawPath() would
            // fill the open tick as if it were a closed triangle.
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
    }

private:
    uint32_t _argb;
    bool _marked = false;
};

// A painted radio button that is not checkable in the Qt sense: a click only emits clicked(), and
// the dot appears when the owner calls setOn(). Do not rely on isChecked(); the state is in
// isOn().
class Radio : public QAbstractButton {
public:
    Radio()
    {
        VXScaled::fixedSize(this, 22, 22); // a compact tap target
        setCursor(Qt::PointingHandCursor);
    }
    void setOn(bool on)
    {
        _on = on;
        update();
    }
    bool isOn() const { return _on; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = _on ? VXColors::appMain() : QColor(0x66, 0x66, 0x66);
        // The centre is taken from the floating point rectangle. For a widget 22 pixels wide this
        // gives 11.0, while the integer QRect::center() would give 10 and draw the ring off
        // centre.
        const QPointF centre = QRectF(rect()).center();
        p.setPen(QPen(c, VXSize::sr(2)));
        p.setBrush(Qt::NoBrush);
        // The ring reaches 8 plus half the pen, 9 in all, so it spans 18 of the 22 units and is
        // not clipped. Its inner edge is at 7, which leaves 2.5 between it and the dot of radius
        // 4.5.
        p.drawEllipse(centre, VXSize::sr(8), VXSize::sr(8));
        if (_on) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(centre, VXSize::sr(4.5), VXSize::sr(4.5));
        }
    }

private:
    bool _on = false;
};

// A plain widget and not a button, so it has no clicked signal; the image is painted without a
// tint.
class Picture : public QWidget {
public:
    Picture(QString path, QSize size) : _path(std::move(path)) { VXScaled::fixedSize(this, size.width(), size.height()); }
    void setPath(QString path)
    {
        _path = std::move(path);
        update();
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

} // namespace

// ---- getDownbox -----------------------------------------------------------------------------------

VXDownboxRow::VXDownboxRow(VXDownboxConfig config, QWidget* parent) : QWidget(parent), _config(std::move(config))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _gap = gap(_config.leftGap);
    row->addWidget(_gap);
    _title = new VXText;
    VXScaled::fixedWidth(_title, 150);
    row->addWidget(_title);
    // The offered list has to be filled before the field is created, because fieldConfig() takes
    // its items and its selection from _offered and not from the raw texts.
    _offered.clear();
    for (const QString& t : _config.texts)
        if (!t.isEmpty())
            _offered << t;
    _field = new DropdownSearch<QString>(fieldConfig());
    row->addWidget(_field);
    row->addStretch(1);
    // Sets the title, the sizes and the visibility, which the lines above leave open. It also
    // rebuilds the offered list, with the same result as just before.
    apply();
}

QString VXDownboxRow::shownText() const { return _field->fieldText(); }

// Builds the complete drop-down config from _config and _offered, for creation and for each
// refresh alike. _offered must already match _config when this runs.
DropdownSearch<QString>::Config VXDownboxRow::fieldConfig() const
{
    DropdownSearch<QString>::Config c;
    c.items = _offered;
    // An index outside the offered list shows the first text; with nothing offered, nothing.
    if (!_offered.isEmpty()) {
        // The index counts in the list without empty texts. Given "A", "" and "B", the offered
        // list is "A", "B": index 1 shows "B", and index 2 is out of range and shows "A".
        const int at = _config.selectedIndex >= 0 && _config.selectedIndex < _offered.size() ? _config.selectedIndex : 0;
        c.selectedItem = _offered.at(at);
    }
    c.onChanged = [this](const std::optional<QString>& picked) {
        if (!picked)
            return;
        // The drop-down reports a text, so the position is looked up again. indexOf() finds the
        // first match: with "Off" offered twice, picking the second one reports 0.
        const int at = int(_offered.indexOf(*picked));
        if (at >= 0 && _config.onChanged)
            _config.onChanged(at);
    };
    c.popupColor = QColor(0x18, 0x18, 0x19);
    c.dropDownButton = VXDropdownButton{QStringLiteral("assets/image/global/global_settings_icon_global_eq_drop_down.png"),
                                        QSizeF(14, 8), QColor(0x99, 0x99, 0x99)};
    c.menuTextStyle = VXTextStyle{VXFonts::font_14, QColor(0xCE, 0xCE, 0xCE)};
    c.dfTextStyle = VXTextStyle{VXFonts::font_15, kLight};
    c.maxHeight = 150;
    c.dropdownSearchBaseStyle = VXTextStyle{VXFonts::font_12, Qt::white};
    c.decoration.contentPadding = QMarginsF(12, 0, 0, 0);
    c.decoration.fill = Qt::transparent;
    c.decoration.border = _config.borderColor;
    c.decoration.borderRadius = 5;
    c.decoration.focusedBorder = VXColors::appMain();
    c.decoration.focusedRadius = 5;
    return c;
}

// The new config replaces the held one entirely. A field the caller leaves out goes back to its
// default, so a config without onChanged makes later picks silent.
void VXDownboxRow::refresh(const VXDownboxConfig& config)
{
    _config = config;
    apply();
}

void VXDownboxRow::apply()
{
    // Rebuilt first, since the call to fieldConfig() further down reads it; in the other order the
    // field would show the previous texts.
    _offered.clear();
    for (const QString& t : _config.texts)
        if (!t.isEmpty())
            _offered << t;
    VXScaled::fixedWidth(_gap, std::max(0.0, _config.leftGap));
    _title->setText(_config.title);
    _title->setFontSize(VXFonts::font_14);
    _title->setColor(kLight);
    // A hidden widget takes no room in the layout, so without a title the drop-down moves left to
    // the end of the gap. The title already has a parent here; showing a widget without one would
    // open it as a separate window.
    _title->setVisible(!_config.title.isEmpty());
    VXScaled::fixedSize(_field, _config.fieldWidth, 35);
    _field->refresh(fieldConfig());
    VXScaled::fixedHeight(this, 35);
}

// ---- getDownboxMap --------------------------------------------------------------------------------

VXDownboxMapRow::VXDownboxMapRow(VXDownboxMapConfig config, QWidget* parent) : QWidget(parent), _config(std::move(config))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _gap = gap(_config.leftGap);
    row->addWidget(_gap);
    _title = new VXText;
    row->addWidget(_title);
    _field = new DropdownSearch<QString>(fieldConfig());
    row->addWidget(_field);
    row->addStretch(1);
    apply();
}

// Unlike in VXDownboxRow, the filtered list is local, because a pick is translated through the map
// and not through a position.
DropdownSearch<QString>::Config VXDownboxMapRow::fieldConfig() const
{
    DropdownSearch<QString>::Config c;
    QStringList offered;
    for (const QString& t : _config.texts)
        if (!t.isEmpty())
            offered << t;
    c.items = offered;
    c.selectedItem = _config.currentText; // shown whether or not it is offered
    // QMap::value() returns 0 for a missing key, which the owner could not tell from a real 0,
    // hence the contains() test. With "Low" mapped to 3, picking "Low" calls onChanged(3).
    c.onChanged = [this](const std::optional<QString>& picked) {
        // A text the map lacks has no value to report.
        if (!picked || !_config.map.contains(*picked))
            return;
        if (_config.onChanged)
            _config.onChanged(_config.map.value(*picked));
    };
    c.popupColor = QColor(0x18, 0x18, 0x19);
    c.dropDownButton = VXDropdownButton{QStringLiteral("assets/image/global/global_settings_icon_global_eq_drop_down.png"),
                                        QSizeF(14, 8), QColor(0x99, 0x99, 0x99)};
    c.menuTextStyle = VXTextStyle{VXFonts::font_14, kLight};
    c.dfTextStyle = VXTextStyle{VXFonts::font_14, kLight};
    c.maxHeight = 150;
    c.dropdownSearchBaseStyle = VXTextStyle{VXFonts::font_12, Qt::white};
    c.decoration.contentPadding = QMarginsF(12, 0, 0, 0);
    c.decoration.fill = Qt::transparent;
    c.decoration.border = QColor(0x66, 0x66, 0x66);
    c.decoration.borderRadius = 5;
    c.decoration.focusedBorder = VXColors::appMain();
    c.decoration.focusedRadius = 5;
    return c;
}

void VXDownboxMapRow::refresh(const VXDownboxMapConfig& config)
{
    _config = config;
    apply();
}

void VXDownboxMapRow::apply()
{
    VXScaled::fixedWidth(_gap, std::max(0.0, _config.leftGap));
    _title->setText(_config.title);
    _title->setFontSize(VXFonts::font_15);
    _title->setColor(kLight);
    // The title width belongs to the config here, so it is set again on each refresh; the plain
    // drop-down row sets its fixed 150 once, in the constructor.
    VXScaled::fixedWidth(_title, std::max(0.0, _config.titleWidth));
    _title->setVisible(!_config.title.isEmpty());
    VXScaled::fixedSize(_field, _config.fieldWidth, 35);
    _field->refresh(fieldConfig());
    VXScaled::fixedHeight(this, 35);
}

// ---- getParameSlider ------------------------------------------------------------------------------

VXParameSliderRow::VXParameSliderRow(VXParameSliderConfig config, QWidget* parent)
    : QWidget(parent), _config(std::move(config))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(gap(10));
    _title = new VXText;
    VXScaled::fixedWidth(_title, 150);
    row->addWidget(_title);
    // This box has no layout of its own. The slider inside is a direct child that apply() places
    // by hand, which makes it easy to replace without touching the row's layout.
    _box = new QWidget;
    VXScaled::fixedWidth(_box, 280);
    row->addWidget(_box, 0, Qt::AlignVCenter);
    row->addStretch(1);
    apply(true);
}

void VXParameSliderRow::refresh(const VXParameSliderConfig& config)
{
    // The titles must be compared before _config is overwritten; afterwards they would always be
    // equal and the slider would never start over.
    const bool titleChanged = config.title != _config.title;
    _config = config;
    apply(titleChanged);
}

void VXParameSliderRow::apply(bool freshSlider)
{
    _title->setText(_config.title);
    _title->setFontSize(VXFonts::font_14);
    _title->setColor(kLight);
    VxSliderAppConfig c;
    c.max = _config.max;
    c.min = _config.min;
    c.value = _config.value;
    // The slider gets its own copy of the callback, so a new callback reaches it only by passing
    // this config on through refresh().
    c.onChanged = _config.onChanged;
    c.lessMidValueIgnoreNegative = _config.texts.lessMidValueIgnoreNegative;
    c.lessThanPrefix = _config.texts.lessThanPrefix;
    c.maxString = _config.texts.maxString;
    c.midString = _config.texts.midString;
    c.minString = _config.texts.minString;
    c.moreThanPrefix = _config.texts.moreThanPrefix;
    c.valueSuffix = _config.texts.valueSuffix;
    c.height = 16;
    c.trackHeight = 8;
    // One row with the value box after the track: the value words ("Mute", "L20", ...) are what
    // the row is read by, and the box takes typed values.
    c.topCentre = false;
    c.gap = 10;
    // The null test covers the first call, when there is no slider to refresh. Deleting a null
    // pointer does nothing, so both cases share this branch.
    if (freshSlider || !_slider) {
        // Another title is another setting: its slider starts over.
        delete _slider;
        // This is a new object, so a pointer obtained from slider() must be fetched again after a
        // refresh that changes the title.
        _slider = new VxSliderApp(c, _box);
    } else {
        _slider->refresh(c);
    }
    // A child created under a parent that is already visible stays hidden until it is shown, which
    // is the case when a title change replaces the slider on screen.
    _slider->show();
    // The lambda reaches the slider through the member and not through a captured pointer, so it
    // finds the current one after a replacement.
    VXScaled::bind(this, this, [this] {
        const int h = _slider->sizeHint().height();
        // The width repeats the 280 given to the box in the constructor; change the two together,
        // or the slider will be cut off or leave a margin.
        _slider->setGeometry(0, 0, VXSize::w(280), h);
        _box->setFixedHeight(h);
        // The row is as high as the taller of the slider and one line of title text. With a slider
        // hint of 16 and a font height of 19.3 the row gets 20.
        setFixedHeight(std::max(h, int(std::ceil(QFontMetricsF(VXFonts::font(VXFonts::font_14)).height()))));
    });
}

// ---- getTextImageButWidget ------------------------------------------------------------------------

VXTextImageButRow::VXTextImageButRow(VXTextImageButConfig config, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(gap(50));
    auto* column = new QVBoxLayout;
    VXScaled::spacing(column, 2);
    _title = new VXText;
    VXScaled::fixedWidth(_title, 310);
    _subtitle = new VXText;
    VXScaled::fixedWidth(_subtitle, 310);
    column->addWidget(_title);
    column->addWidget(_subtitle);
    row->addLayout(column);
    auto* sw = new PictureButton(QStringLiteral("assets/image/global/global_settings_btn_global_eq_switch.png"), QSize(40, 30));
    _switch = sw;
    row->addWidget(sw);
    row->addStretch(1);
    connect(sw, &QAbstractButton::clicked, this, [this] {
        // The held value is switched before the callback runs, so a refresh() made by the owner
        // inside onTap has the last word. A value other than 1 counts as off: from 5, a tap
        // reports 1. The tint is left alone here.
        _held = _held == 1 ? 0 : 1;
        if (_config.onTap)
            _config.onTap(_held);
    });
    // Must come after the children exist, as refresh() uses them without a null test. It also
    // stores the config, so the click handler has no callback before this point.
    refresh(std::move(config));
}

void VXTextImageButRow::refresh(const VXTextImageButConfig& config)
{
    _config = config;
    // The owner's value overrides what the taps have toggled. If a tap reported 1 and the owner
    // refreshes with 0, the next tap reports 1 again.
    _held = _config.value;
    _title->setText(_config.title);
    _title->setFontSize(VXFonts::font_14);
    _title->setColor(kLight);
    _subtitle->setText(_config.subtitle);
    _subtitle->setFontSize(VXFonts::font_14);
    _subtitle->setColor(QColor(0x66, 0x66, 0x66));
    // The header can only declare _switch as QAbstractButton, because PictureButton is local to
    // this source. The cast is valid since the constructor stores nothing else in it.
    static_cast<PictureButton*>(_switch)->setTint(_config.value == 1 ? VXColors::appMain() : kLight);
}

QColor VXTextImageButRow::switchTint() const { return static_cast<PictureButton*>(_switch)->tint(); }

// ---- getColorWidget -------------------------------------------------------------------------------

VXColorRow::VXColorRow(VXColorRowConfig config, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(gap(20));
    _title = new VXText;
    VXScaled::fixedWidth(_title, 150);
    row->addWidget(_title);
    bool first = true;
    // The palette is read once, at construction. refresh() only moves the mark and does not add or
    // remove swatches.
    for (uint32_t argb : vx_bgColors()) {
        if (!first)
            row->addWidget(gap(20));
        first = false;
        auto* s = new Swatch(argb);
        connect(s, &QAbstractButton::clicked, this, [this, argb] {
            // Widening from an unsigned 32-bit value keeps the number positive: 0xFF112233 is
            // reported as 4279312947, not as a negative number.
            if (_config.onPick)
                _config.onPick(int64_t(argb));
        });
        _swatches << s;
        row->addWidget(s);
    }
    row->addStretch(1);
    refresh(std::move(config));
}

void VXColorRow::refresh(const VXColorRowConfig& config)
{
    _config = config;
    _title->setText(_config.title);
    _title->setFontSize(VXFonts::font_15);
    _title->setColor(kLight);
    for (QAbstractButton* b : _swatches) {
        auto* s = static_cast<Swatch*>(b);
        // The mask keeps the low 32 bits, so a colour that arrives as a sign-extended 32-bit
        // integer still matches: -15654349 becomes 4279312947, which is 0xFF112233. The alpha byte
        // takes part in the comparison, so 0x00112233 would not match that swatch.
        s->setMarked(int64_t(s->argb()) == (_config.currentColor & 0xFFFFFFFFll));
    }
}

int VXColorRow::markedSwatch() const
{
    // If the palette holds the same colour twice, refresh() marks both and the lower index is
    // returned.
    for (int i = 0; i < _swatches.size(); ++i)
        if (static_cast<Swatch*>(_swatches[i])->marked())
            return i;
    return -1;
}

// ---- getselectImageMode ---------------------------------------------------------------------------

VXSelectImageRow::VXSelectImageRow(VXSelectImageConfig config, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(column, 6);
    _picture = new Picture(config.picture, QSize(163, 100));
    column->addWidget(_picture);
    auto* row = new QHBoxLayout;
    VXScaled::spacing(row, 4);
    auto* radio = new Radio;
    _radio = radio;
    row->addWidget(radio);
    _caption = new VXText;
    row->addWidget(_caption, 1);
    column->addLayout(row);
    // A click reports the own value, even when the radio is already on, and does not turn it on.
    // The rows of a group do not know each other, so the owner has to refresh each of them with
    // the new group value. With own value 2 and group value 1, a click calls onChanged(2), and the
    // dot appears once a refresh brings group value 2.
    connect(radio, &QAbstractButton::clicked, this, [this] {
        if (_config.onChanged)
            _config.onChanged(_config.ownValue);
    });
    refresh(std::move(config));
}

void VXSelectImageRow::refresh(const VXSelectImageConfig& config)
{
    _config = config;
    static_cast<Picture*>(_picture)->setPath(_config.picture);
    static_cast<Radio*>(_radio)->setOn(_config.groupValue == _config.ownValue);
    _caption->setText(_config.caption);
    _caption->setFontSize(VXFonts::font_13);
    _caption->setColor(kLight);
}

// ---- button rows ----------------------------------------------------------------------------------

VXTextButRow::VXTextButRow(VXTextButConfig config, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _gap = gap(config.gap);
    row->addWidget(_gap);
    _label = new VXText;
    row->addWidget(_label);
    row->addWidget(gap(16));
    // The empty label and look are placeholders; the refresh() at the end of this constructor
    // supplies the real ones and resizes the button.
    auto* button = new FramedTextButton(QString(), {});
    _button = button;
    row->addWidget(button);
    row->addStretch(1);
    // The argument is true on each click and carries no state.
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (_config.onPressed)
            _config.onPressed(true);
    });
    refresh(std::move(config));
}

void VXTextButRow::refresh(const VXTextButConfig& config)
{
    _config = config;
    VXScaled::fixedWidth(_gap, std::max(0.0, _config.gap));
    _label->setText(_config.label);
    _label->setFontSize(VXFonts::font_15);
    _label->setColor(kLight);
    // The button resizes itself to the new label, and since the text before it has no fixed width
    // either, the button's position shifts with the length of that text.
    static_cast<FramedTextButton*>(_button)->setLook(
        _config.buttonText, {kLight, QColor(0x99, 0x99, 0x99), Qt::transparent, VXFonts::font_15, 32});
}

namespace {
// The two-colour text: plain, then the highlighted part in the accent colour.
class RichText : public QLabel {
public:
    RichText()
    {
        setWordWrap(true);
        // The format is forced because the default makes QLabel guess from the content whether it
        // holds markup.
        setTextFormat(Qt::RichText);
    }
};
} // namespace

VXRichTextButRow::VXRichTextButRow(VXRichTextButConfig config, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(gap(40));
    _text = new RichText;
    VXScaled::fixedWidth(_text, 480);
    row->addWidget(_text);
    auto* button = new FramedTextButton(QString(), {});
    _button = button;
    row->addWidget(button);
    row->addStretch(1);
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (_config.onPressed)
            _config.onPressed(true);
    });
    refresh(std::move(config));
}

// Returns the markup as set by refresh(), including the span tags and the escaped characters, not
// the plain words on screen.
QString VXRichTextButRow::richText() const { return static_cast<QLabel*>(_text)->text(); }

void VXRichTextButRow::refresh(const VXRichTextButConfig& config)
{
    _config = config;
    auto* label = static_cast<QLabel*>(_text);
    VXScaled::font(label, VXFonts::font_15);
    // The four values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a "%3" inside the caller's text would be taken for a marker. Escaping turns
    // "A<B" into "A&lt;B", so it shows as typed and not as a tag; a line break in the text shows
    // as a space.
    label->setText(QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:%3\">%4</span>")
                       .arg(kLight.name(), _config.text.toHtmlEscaped(), VXColors::appMain().name(),
                            _config.highlighted.toHtmlEscaped()));
    QColor fill = VXColors::appMain();
    // An alpha of 20 out of 255 leaves about 8 percent of the accent colour, so the
    // accent-coloured label stays readable on it.
    fill.setAlpha(20);
    static_cast<FramedTextButton*>(_button)->setLook(
        _config.buttonText, {VXColors::appMain(), QColor(0, 0, 0), fill, VXFonts::font_15, 35});
}

// ---- the builders ---------------------------------------------------------------------------------

GlobalWidgets& GlobalWidgets::_getInstance()
{
    // Created on the first call, with initialisation that C++ guarantees to run once even with
    // several threads. The object has no fields, so the builders share no state through it.
    static GlobalWidgets instance;
    return instance;
}

VXDownboxRow* GlobalWidgets::getDownbox(const QString& title, double fieldWidth, const QStringList& texts,
                                        int selectedIndex, std::function<void(int)> onChanged, QColor borderColor,
                                        double leftGap) const
{
    // The values must stand in the field order of VXDownboxConfig. The row is returned without a
    // parent, as in the other row builders, so the caller has to place it in a layout or delete
    // it.
    return new VXDownboxRow({title, fieldWidth, texts, selectedIndex, std::move(onChanged), borderColor, leftGap});
}

VXDownboxMapRow* GlobalWidgets::getDownboxMap(const QString& title, double titleWidth, double fieldWidth,
                                              const QStringList& texts, const QMap<QString, int>& map,
                                              const QString& currentText, std::function<void(int)> onChanged,
                                              double leftGap) const
{
    // The title width and the field width are neighbours of the same type, so swapping them would
    // compile without a warning.
    return new VXDownboxMapRow({title, titleWidth, fieldWidth, texts, map, currentText, std::move(onChanged), leftGap});
}

// Kept apart from getSliderWidget() and static, so an owner can build an equivalent config to
// refresh a slider it already has.
EQSliderWidgetConfig GlobalWidgets::sliderWidgetConfig(EQSliderAlignment alignment, double width, double height,
                                                       double min, double max, double step, double value, int id,
                                                       const QString& codeing, QColor activeColor, bool active,
                                                       std::function<void(double)> onChanged, QColor backgroundColor,
                                                       double trackHeight, double sizeBoxHeight, double textFont,
                                                       std::optional<QString> title)
{
    EQSliderWidgetConfig c;
    c.alignment = alignment;
    c.width = width;
    c.height = height;
    c.min = min;
    c.max = max;
    c.step = step;
    c.value = value;
    c.id = id;
    c.codeing = codeing;
    c.activeColor = activeColor;
    c.active = active;
    c.onChanged = std::move(onChanged);
    // A callable that does nothing, not an unset std::function, which would throw if it were
    // invoked.
    c.onTouch = [](bool, double, int) {};
    c.backgroundColor = backgroundColor;
    c.trackHeight = trackHeight;
    c.sizeBoxHeight = sizeBoxHeight;
    c.fontSize = textFont;
    c.title = std::move(title);
    c.enabled = true;
    return c;
}

EQSliderWidget* GlobalWidgets::getSliderWidget(EQSliderAlignment alignment, double width, double height, double min,
                                               double max, double step, double value, int id, const QString& codeing,
                                               QColor activeColor, bool active, std::function<void(double)> onChanged,
                                               QColor backgroundColor, double trackHeight, double sizeBoxHeight,
                                               double textFont, std::optional<QString> title) const
{
    return new EQSliderWidget(sliderWidgetConfig(alignment, width, height, min, max, step, value, id, codeing,
                                                 activeColor, active, std::move(onChanged), backgroundColor, trackHeight,
                                                 sizeBoxHeight, textFont, std::move(title)));
}

VXParameSliderRow* GlobalWidgets::getParameSlider(double max, double min, std::function<void(double)> onChanged,
                                                  const QString& title, double value, VXParameSliderTexts texts) const
{
    // The maximum comes before the minimum here, the reverse of getSliderWidget(); both are
    // doubles, so a mix-up is not caught by the compiler.
    return new VXParameSliderRow({max, min, std::move(onChanged), title, value, std::move(texts)});
}

VXTextImageButRow* GlobalWidgets::getTextImageButWidget(const QString& title, const QString& subtitle, int value,
                                                        std::function<void(int)> onTap) const
{
    return new VXTextImageButRow({title, subtitle, value, std::move(onTap)});
}

VXColorRow* GlobalWidgets::getColorWidget(const QString& title, int64_t currentColor,
                                          std::function<void(int64_t)> onPick) const
{
    return new VXColorRow({title, currentColor, std::move(onPick)});
}

VXSelectImageRow* GlobalWidgets::getselectImageMode(const QString& picture, const QString& caption,
                                                    std::function<void(int)> onChanged, int groupValue,
                                                    int ownValue) const
{
    // The group value comes before the own value. Swapping them would still light the right radio,
    // since only equality is tested, but a click would report the wrong number.
    return new VXSelectImageRow({picture, caption, std::move(onChanged), groupValue, ownValue});
}

QWidget* GlobalWidgets::getLine() const
{
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(gap(40));
    auto* line = new VxDivider(QColor(0x33, 0x33, 0x33));
    VXScaled::fixedWidth(line, 880);
    box->addWidget(line);
    // The line starts at 40 and ends at 920 design points; the stretch takes up whatever width is
    // left.
    box->addStretch(1);
    VXScaled::fixedHeight(row, 1);
    return row;
}

VXTextButRow* GlobalWidgets::getTextButWidget(double gapWidth, const QString& label, const QString& buttonText,
                                              std::function<void(bool)> onPressed) const
{
    return new VXTextButRow({gapWidth, label, buttonText, std::move(onPressed)});
}

VXRichTextButRow* GlobalWidgets::getRichTextButWidget(const QString& textPart, const QString& highlighted,
                                                      const QString& buttonText,
                                                      std::function<void(bool)> onPressed) const
{
    return new VXRichTextButRow({textPart, highlighted, buttonText, std::move(onPressed)});
}

// Assembles heading, divider, message, bar and waiting text from top to bottom, then ties the bar
// to the observable, so the owner only has to change the value.
VXOverlayRef GlobalWidgets::getProgressAlert(QWidget* context, const QString& title, const QString& textPart,
                                             std::shared_ptr<VXProgressPercent> progress) const
{
    VXAlertStyle style;
    style.background = QColor(0x21, 0x22, 0x25);
    style.borderWidth = 1;
    style.borderColour = Qt::transparent;
    style.isCloseButton = false;
    style.isOverlayTapDismiss = false;
    auto* box = new VXAlertBox(style);
    auto* column = box->column();
    auto* heading = text(title, 16, kLight);
    column->addWidget(heading);
    VXScaled::addSpacing(column, 20);
    column->addWidget(new VxDivider(QColor(0x66, 0x66, 0x66)));
    VXScaled::addSpacing(column, 20);
    auto* body = text(textPart, 14, QColor(0x8B, 0x8E, 0x93));
    body->setMaxLines(0);
    column->addWidget(body);
    VXScaled::addSpacing(column, 20);
    // Without an observable the bar stays at 0, and the connection further down is skipped.
    const double value = progress ? progress->value() : 0;
    // refresh() of the bar takes a whole config, so this lambda produces the same one each time
    // with only the value changed. The value is not clamped here to the range from 0 to 100.
    auto makeConfig = [](double v) {
        EQSliderWidgetConfig c;
        c.alignment = EQSliderAlignment::UpAndDown;
        c.width = 300; // scaled as text: the width factor
        c.height = 40;
        c.min = 0;
        c.max = 100;
        c.step = 1;
        c.value = v;
        c.codeing = QStringLiteral("ValToStr_000000");
        c.symbol = QStringLiteral("%");
        c.activeColor = VXColors::appMain();
        c.backgroundColor = QColor(0x21, 0x22, 0x25);
        c.fontSize = VXFonts::font_12;
        c.id = 1;
        c.active = true;
        c.enabled = false; // read-only: no dragging, no typing
        c.onChanged = [](double) {};
        c.onTouch = [](bool, double, int) {};
        return c;
    };
    auto* bar = new EQSliderWidget(makeConfig(value));
    bar->setObjectName(QStringLiteral("progressBar"));
    column->addWidget(bar);
    VXScaled::addSpacing(column, 10);
    // Translated here, unlike the title and the message, which the caller passes already
    // translated.
    column->addWidget(text(vxTr(QStringLiteral("Please wait and do not operate the device...")), 14, QColor(0x8B, 0x8E, 0x93)));
    if (progress) {
        // Using the bar as context object ends the connection when the bar is destroyed, so a late
        // change cannot reach a deleted widget. The captured shared pointer keeps the observable
        // alive while the bar exists, even if the owner lets go of it; the end of the connection
        // releases it. Setting the value to 42 rebuilds the config with 42 and refreshes the bar.
        QObject::connect(progress.get(), &VXNotifier::changed, bar, [bar, progress, makeConfig] {
            bar->refresh(makeConfig(progress->value()));
        });
    }
    // Escape is turned off here and the tap outside in the style above; both are needed to keep
    // the alert open until the owner closes it through the returned handle.
    return VXAlertWidget::showAlertBox(context, box, style, /*escapeCloses=*/false);
}
