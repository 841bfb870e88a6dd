/*
 * Puts a VxSliderApp beside a title and maps the row's config onto the slider's. The constructor
 * builds the layout but leaves the slider to apply(), which creates it on the first run and later
 * refreshes it, or replaces it when refresh() sees a new title. The slider's box has no layout, so
 * a function bound through VXScaled sets the slider's geometry and the row's height by hand.
 */
#include "Widgets/settings_rows/vx_parame_slider_row.h"

#include "Widgets/settings_rows/settings_row_parts.h"
#include "Widgets/slider/vx_slider_app.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

VXParameSliderRow::VXParameSliderRow(VXParameSliderConfig config, QWidget* parent)
    : QWidget(parent), _config(std::move(config))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(vxrows::gap(10));
    _title = new VXText;
    VXScaled::fixedWidth(_title, 150);
    row->addWidget(_title);
    _box = new QWidget;
    VXScaled::fixedWidth(_box, 280);
    row->addWidget(_box, 0, Qt::AlignVCenter);
    row->addStretch(1);
    apply(true);
}

void VXParameSliderRow::refresh(const VXParameSliderConfig& config)
{
    // Compared before _config is overwritten; afterwards the two titles would be equal.
    const bool titleChanged = config.title != _config.title;
    _config = config;
    apply(titleChanged);
}

void VXParameSliderRow::apply(bool freshSlider)
{
    _title->setText(_config.title);
    _title->setFontSize(VXFonts::font_14);
    _title->setColor(vxrows::kLight);
    VxSliderAppConfig c;
    c.max = _config.max;
    c.min = _config.min;
    c.value = _config.value;
    c.onChanged = _config.onChanged;
    c.lessMidValueIgnoreNegative = _config.texts.lessMidValueIgnoreNegative;
    c.lessThanPrefix = _config.texts.lessThanPrefix;
    c.maxString = _config.texts.maxString;
    c.midString = _config.texts.midString;
    c.minString = _config.texts.minString;
    c.moreThanPrefix = _config.texts.moreThanPrefix;
    c.valueSuffix = _config.texts.valueSuffix;
    c.accent = _config.accent;
    c.height = 16;
    c.trackHeight = 8;
    // One row with the value box after the track: the value words ("Mute", "L20", ...) are what
    // the row is read by, and the box takes typed values.
    c.topCentre = false;
    c.gap = 10;
    if (freshSlider || !_slider) {
        // Another title is another setting: its slider starts over.
        delete _slider;
        // _box owns the slider as its parent. A pointer taken earlier from slider() dangles once a
        // new title has replaced it.
        _slider = new VxSliderApp(c, _box);
    } else {
        _slider->refresh(c);
    }
    // A child created under a parent that is already visible stays hidden until it is shown, as
    // happens with a replaced slider.
    _slider->show();
    VXScaled::bind(this, this, [this] {
        const int h = _slider->sizeHint().height();
        _slider->setGeometry(0, 0, VXSize::w(280), h);
        _box->setFixedHeight(h);
        // The taller of slider and title font sets the height: 16 and 18.2 give 19.
        setFixedHeight(std::max(h, int(std::ceil(QFontMetricsF(VXFonts::font(VXFonts::font_14)).height()))));
    });
}
