/*
 * Turns one VXKnobControl description into a widget of the matching kind. The converter functions
 * at the top translate the description into the config of each inner control; build() creates that
 * control from it, and refresh() hands a new config to the control already there as long as the
 * kind stays the same. Both end in apply() and layoutInner(), which read the stored _control, so
 * it has to be assigned before either of them runs. vxRefreshKnobControls() does the same for a
 * whole list, matching old widgets to new controls by position.
 */
#include "Widgets/knobFactory/vx_knob_control_widget.h"

#include "Widgets/common/vx_control_artwork.h"
#include "Widgets/dropdown/dropdown_search.h"
#include "Widgets/eq/vx_eq_slider.h"
#include "Widgets/knob/vx_knob_circle.h"
#include "Widgets/slider/slider_widget.h"
#include "Widgets/slider/switch_button.h"
#include "res/VXArtwork.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QPainter>

#include <cmath>

namespace {

// Both heights are design units; layoutInner() scales them with VXSize::h() at the moment of use.
constexpr int kLabelHeight = 24;
constexpr int kFieldHeight = 32;

class CabinetPicture : public QWidget {
public:
    CabinetPicture() { VXScaled::fixedSize(this, VXKnobControlWidget::kCabinetPicture, VXKnobControlWidget::kCabinetPicture); }
    void setPath(const QString& path)
    {
        // An unchanged path ends here, so refreshing the same cabinet neither asks for the artwork
        // again nor repaints.
        if (path == _path)
            return;
        _path = path;
        vxEnsureControlArtwork(_path);
        update();
    }
    QString path() const { return _path; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        VXArtwork::paint(p, QRectF(rect()), _path);
    }

private:
    QString _path;
};

// Takes the display range and the plain value, whereas sliderConfig() reads the separate slider
// fields. No background colour is set, so that optional stays empty.
VXKnobConfig knobConfig(const VXKnobControl& c)
{
    VXKnobConfig k;
    k.kind = c.displayType;
    // An index of -1 means no category: the optional stays unset, which VXKnobConfig tells apart
    // from a name the catalogue does not know.
    if (c.categoryIndex != -1)
        k.category = c.categoryName;
    k.name = c.name;
    k.min = c.displayMin;
    k.max = c.displayMax;
    k.value = c.value;
    k.step = c.step;
    k.id = c.id;
    k.codeing = c.codeing;
    k.color = VXKnobControlWidget::labelColour(c);
    k.onChanged = c.changeValue;
    // A callable with an empty body instead of an unset std::function, which would throw when
    // called. Presses and releases on the face therefore go no further.
    k.onTouch = [](bool, double, int) {};
    return k;
}

// The pressed look uses the off picture, so a switch that is on shows the off state while it is
// held down.
SwitchButtonConfig switchConfig(const VXKnobControl& c)
{
    SwitchButtonConfig s;
    s.onImage = c.onPicture;
    s.pressedImage = c.offPicture;
    s.offImage = c.offPicture;
    s.name = c.name;
    s.onChanged = c.changeSwitch;
    s.value = c.switchOn;
    s.color = VXKnobControlWidget::labelColour(c);
    return s;
}

VxEQSliderConfig bandConfig(const VXKnobControl& c)
{
    VxEQSliderConfig b;
    b.min = c.displayMin;
    b.max = c.displayMax;
    b.value = c.value;
    b.name = c.name;
    b.onChanged = c.changeValue;
    return b;
}

// The range and value come from the slider fields, yet changes go to the same changeValue as those
// of the knob and the band. The widths are computed here once, so they are stale after a window
// resize until a new config is made.
SliderWidgetConfig sliderConfig(const VXKnobControl& c, const QColor& accent)
{
    SliderWidgetConfig s;
    s.id = c.id;
    s.label = c.name;
    s.labelWidth = VXSize::screenWidth(0.2);
    s.sliderWidth = VXSize::screenWidth(0.6);
    s.min = c.sliderMin;
    s.max = c.sliderMax;
    s.value = c.sliderValue;
    s.onChanged = c.changeValue;
    s.accent = accent;
    return s;
}

DropdownSearch<QString>::Config listConfig(const VXKnobControl& c, const QColor& accent)
{
    DropdownSearch<QString>::Config d;
    d.items = c.items;
    d.selectedItem = c.selectedText;
    // Copied out of c, because the lambda outlives this call and the control passed by reference
    // may be gone when the user picks an entry.
    const auto choose = c.chooseText;
    d.onChanged = [choose](const std::optional<QString>& text) {
        // A cleared selection (no text) and a control without a callback are both ignored.
        if (text && choose)
            choose(*text);
    };
    d.popupColor = QColor(0x18, 0x18, 0x19);
    d.dropDownButton = VXDropdownButton{c.buttonPicture, QSizeF(16, 16), QColor(0x66, 0x66, 0x66)};
    d.dfTextStyle = VXTextStyle{VXFonts::font_14, QColor(0xCC, 0xCC, 0xCC)};
    d.menuTextStyle = VXTextStyle{VXFonts::font_14, QColor(0xCE, 0xCE, 0xCE)};
    d.decoration.contentPadding = QMarginsF(8, 0, 0, 0);
    d.decoration.fill = QColor(0x03, 0x03, 0x03);
    d.decoration.border = QColor(0x3B, 0x3C, 0x3D);
    d.decoration.focusedBorder = accent;
    return d;
}

// True while the user is working with the inner control. vxRefreshKnobControls() asks this before
// it lets a change of kind rebuild the widget in place.
bool busy(QWidget* inner)
{
    if (!inner)
        return false;
    // focusWidget() names the child that last asked for focus, even if the focus is elsewhere by
    // now; hasFocus() narrows it to the present moment.
    if (QWidget* f = inner->focusWidget(); f && f->hasFocus())
        return true;
    // A drag on a knob's face is asked for separately, since the focus test does not tell of it.
    if (auto* k = dynamic_cast<VXknobCircle*>(inner))
        return k->face()->isDragging();
    return false;
}

} // namespace

QColor VXKnobControlWidget::labelColour(const VXKnobControl& control)
{
    if (!control.labelInCategoryColour)
        return QColor::fromRgba(VXKnobControl::kGreyLabel);
    // A category without colours gives an empty list; value() then returns the light grey instead
    // of reading past the end.
    return getProgressColor(control.categoryName).value(0, QColor(0xCC, 0xCC, 0xCC));
}

VXKnobControlWidget::VXKnobControlWidget(const VXKnobControl& control, const QColor& accent, QWidget* parent)
    : QWidget(parent), _control(control), _accent(accent)
{
    // Comes before the scale binding, so the inner control, label and picture exist whenever the
    // callback runs.
    build();
    VXScaled::bind(this, this, [this] {
        fixSize();
        // The slider's two widths are fractions of the window, taken when its config is made.
        if (_control.kind == VXKnobControl::Kind::slider && _inner)
            static_cast<SliderWidget*>(_inner.data())->refresh(sliderConfig(_control, _accent));
        layoutInner();
    });
}

QSize VXKnobControlWidget::sizeHint() const
{
    switch (_control.kind) {
    case VXKnobControl::Kind::rotaryKnob: return {VXSize::w(VXknobCircle::kWidth), VXSize::h(VXknobCircle::kHeight)};
    case VXKnobControl::Kind::switchButton:
    case VXKnobControl::Kind::dropDown: return {VXSize::w(kBoxWidth), VXSize::h(kBoxHeight)};
    // The 300 is just a preferred height: fixSize() leaves the band free to grow or shrink with
    // its parent.
    case VXKnobControl::Kind::eqBandSlider: return {VXSize::w(kBandWidth), VXSize::h(300)};
    case VXKnobControl::Kind::slider:
    default:
        return {int(std::round(VXSize::screenWidth())), int(std::round(VXSize::screenHeight(0.36)))};
    }
}

QString VXKnobControlWidget::cabinetPicture() const
{
    // isHidden() reports the widget's own flag, so the path is also returned while the surrounding
    // panel is not on screen. Kinds without a picture have a null pointer here and give an empty
    // string.
    auto* p = static_cast<CabinetPicture*>(_picture);
    return p && !p->isHidden() ? p->path() : QString();
}

void VXKnobControlWidget::build()
{
    // _inner is a QPointer and clears itself, but the label and picture are raw pointers and must
    // be reset by hand: apply() takes a non-null _label as the sign of a drop-down.
    delete _inner;
    delete _label;
    delete _picture;
    _label = nullptr;
    _picture = nullptr;
    switch (_control.kind) {
    case VXKnobControl::Kind::rotaryKnob: _inner = new VXknobCircle(knobConfig(_control), this); break;
    case VXKnobControl::Kind::switchButton: _inner = new SwitchButton(switchConfig(_control), this); break;
    case VXKnobControl::Kind::eqBandSlider:
        _inner = new VxEQSlider(bandConfig(_control), this);
        // Works together with the open maximum height in fixSize(): the layout may stretch the
        // band vertically.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        break;
    case VXKnobControl::Kind::slider: _inner = new SliderWidget(sliderConfig(_control, _accent), this); break;
    case VXKnobControl::Kind::dropDown:
        _label = new VXText(QString(), this);
        _label->setAlignment(Qt::AlignCenter);
        _picture = new CabinetPicture;
        _picture->setParent(this);
        _inner = new DropdownSearch<QString>(listConfig(_control, _accent), this);
        break;
    }
    // The size comes first, because layoutInner(), reached through apply(), reads width() and
    // height() for the slider and the band.
    fixSize();
    // A child added to a parent that is already visible stays hidden until it is shown, as happens
    // when refresh() rebuilds.
    _inner->show();
    apply();
}

void VXKnobControlWidget::fixSize()
{
    if (_control.kind == VXKnobControl::Kind::eqBandSlider) {
        setFixedWidth(VXSize::w(kBandWidth));
        setMinimumHeight(VXSize::h(120));
        // Also lifts the fixed height that an earlier kind left behind, for example the 120 of a
        // switch.
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        setFixedSize(sizeHint());
    }
}

void VXKnobControlWidget::apply()
{
    if (_label) {
        _label->setText(_control.name);
        _label->setFontSize(VXFonts::font_14);
        _label->setColor(labelColour(_control));
        auto* picture = static_cast<CabinetPicture*>(_picture);
        picture->setPath(_control.cabinetPicture);
        // Must be set before layoutInner(), which decides by this flag where the list goes.
        picture->setVisible(!_control.cabinetPicture.isEmpty());
    }
    layoutInner();
}

void VXKnobControlWidget::refresh(const VXKnobControl& control)
{
    // The casts below rely on this test: with an equal kind, _inner has the type that build()
    // created for it.
    if (control.kind != _control.kind || !_inner) {
        _control = control;
        build();
        return;
    }
    _control = control;
    switch (_control.kind) {
    case VXKnobControl::Kind::rotaryKnob: static_cast<VXknobCircle*>(_inner.data())->refresh(knobConfig(_control)); break;
    case VXKnobControl::Kind::switchButton: static_cast<SwitchButton*>(_inner.data())->refresh(switchConfig(_control)); break;
    case VXKnobControl::Kind::eqBandSlider: static_cast<VxEQSlider*>(_inner.data())->refresh(bandConfig(_control)); break;
    case VXKnobControl::Kind::slider: static_cast<SliderWidget*>(_inner.data())->refresh(sliderConfig(_control, _accent)); break;
    case VXKnobControl::Kind::dropDown:
        static_cast<DropdownSearch<QString>*>(_inner.data())->refresh(listConfig(_control, _accent));
        break;
    }
    apply();
}

void VXKnobControlWidget::setAccent(const QColor& accent)
{
    if (accent == _accent)
        return;
    _accent = accent;
    // Passes the member to itself; the kind is equal by definition, so the inner control stays and
    // just receives a config with the new accent.
    if (_inner)
        refresh(_control);
}

void VXKnobControlWidget::resizeEvent(QResizeEvent*) { layoutInner(); }

void VXKnobControlWidget::layoutInner()
{
    if (!_inner)
        return;
    switch (_control.kind) {
    case VXKnobControl::Kind::rotaryKnob:
        _inner->setGeometry(0, 0, VXSize::w(VXknobCircle::kWidth), VXSize::h(VXknobCircle::kHeight));
        break;
    case VXKnobControl::Kind::switchButton: _inner->setGeometry(0, 0, VXSize::w(kBoxWidth), VXSize::h(kBoxHeight)); break;
    case VXKnobControl::Kind::eqBandSlider: _inner->setGeometry(0, 0, VXSize::w(kBandWidth), height()); break;
    case VXKnobControl::Kind::slider:
        // The slider bar (6 % of the screen high) at the top of its box.
        _inner->setGeometry(0, 0, width(), _inner->sizeHint().height());
        break;
    case VXKnobControl::Kind::dropDown: {
        // At scale 1 the label takes 0 to 24 and y starts at 30. With a picture, that sits at x =
        // (110 - 50) / 2 = 30 and the list at 30 + 50 + 6 = 86. Without one the list starts at 30
        // + (88 - 32) / 2 = 58, the middle of a knob face that begins at 30.
        const int box = VXSize::w(kBoxWidth);
        _label->setGeometry(0, 0, box, VXSize::h(kLabelHeight));
        int y = VXSize::h(kLabelHeight) + VXSize::h(6);
        if (!_picture->isHidden()) {
            _picture->move((box - VXSize::w(kCabinetPicture)) / 2, y);
            y += VXSize::h(kCabinetPicture) + VXSize::h(6);
        } else {
            // Level with a knob face beside it.
            y = VXSize::h(30) + (VXSize::r(RotateContainer::kSize) - VXSize::h(kFieldHeight)) / 2;
        }
        _inner->setGeometry(0, y, box, VXSize::h(kFieldHeight));
        break;
    }
    }
}

// The caller has to replace its list by the returned one, since dropped widgets are about to be
// deleted. Adding new widgets to a layout is left to the caller as well.
QList<VXKnobControlWidget*> vxRefreshKnobControls(const QList<VXKnobControlWidget*>& widgets,
                                                  const QList<VXKnobControl>& controls, const QColor& accent,
                                                  QWidget* parent)
{
    QList<VXKnobControlWidget*> out;
    for (int i = 0; i < controls.size(); ++i) {
        VXKnobControlWidget* w = i < widgets.size() ? widgets[i] : nullptr;
        const VXKnobControl& c = controls[i];
        // The same parameter: same id, name and category (another model in the slot is not).
        const bool same = w && w->parameterId() == c.id && w->control().name == c.name
            && w->control().categoryIndex == c.categoryIndex;
        // With another kind, refresh() would delete the inner control at once. If the user is
        // holding it, the whole widget is replaced instead, and deleteLater() leaves the old one
        // alive until control is back in the event loop.
        if (same && (w->kind() == c.kind || !busy(w->inner()))) {
            // The accent goes first, so that refresh() builds the final config with it.
            w->setAccent(accent);
            w->refresh(c);
            out << w;
            continue;
        }
        if (w)
            w->deleteLater();
        auto* fresh = new VXKnobControlWidget(c, accent, parent);
        fresh->show();
        out << fresh;
    }
    // With five widgets and three controls, the widgets at 3 and 4 go.
    for (int i = int(controls.size()); i < widgets.size(); ++i)
        widgets[i]->deleteLater();
    return out;
}
