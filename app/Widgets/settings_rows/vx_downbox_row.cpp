/*
 * Builds a labelled drop-down row once and rewrites its contents on each refresh. The constructor
 * makes the gap, the title and the field, then apply() sets widths, texts and colours from the
 * stored config, so a new row and a refreshed one pass through the same code. fieldConfig() turns
 * _offered and _config into the field's settings, so _offered has to be filled before it is
 * called.
 */
#include "Widgets/settings_rows/vx_downbox_row.h"

#include "Widgets/settings_rows/settings_row_parts.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>

#include <algorithm>

using vxrows::kLight;

VXDownboxRow::VXDownboxRow(VXDownboxConfig config, QWidget* parent) : QWidget(parent), _config(std::move(config))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _gap = vxrows::gap(_config.leftGap);
    row->addWidget(_gap);
    _title = new VXText;
    VXScaled::fixedWidth(_title, 150);
    row->addWidget(_title);
    // The field's constructor already reads _offered through fieldConfig(), so the list is filled
    // here too; apply() clears and refills it.
    for (const QString& t : _config.texts)
        if (!t.isEmpty())
            _offered << t;
    _field = new DropdownSearch<QString>(fieldConfig());
    row->addWidget(_field);
    row->addStretch(1);
    apply();
}

QString VXDownboxRow::shownText() const { return _field->fieldText(); }

QString VXDownboxRow::title() const { return _title->text(); }

DropdownSearch<QString>::Config VXDownboxRow::fieldConfig() const
{
    DropdownSearch<QString>::Config c;
    c.items = _offered;
    // An index outside the offered list shows the first text; with nothing offered, nothing.
    if (!_offered.isEmpty()) {
        // With three offered texts, 2 selects the third, while -1 and 3 fall back to the first.
        const int at = _config.selectedIndex >= 0 && _config.selectedIndex < _offered.size() ? _config.selectedIndex : 0;
        c.selectedItem = _offered.at(at);
    }
    c.onChanged = [this](const std::optional<QString>& picked) {
        if (!picked)
            return;
        // The lookup uses _offered as it is at pick time. With A, B, A offered, picking the last A
        // reports 0.
        const int at = int(_offered.indexOf(*picked));
        if (at >= 0 && _config.onChanged)
            _config.onChanged(at);
    };
    vxrows::styleDropdown(c, _config.borderColor, VXTextStyle{VXFonts::font_14, QColor(0xCE, 0xCE, 0xCE)},
                          VXTextStyle{VXFonts::font_15, kLight});
    return c;
}

void VXDownboxRow::refresh(const VXDownboxConfig& config)
{
    _config = config;
    apply();
}

void VXDownboxRow::apply()
{
    _offered.clear();
    for (const QString& t : _config.texts)
        if (!t.isEmpty())
            _offered << t;
    // A negative leftGap counts as 0.
    VXScaled::fixedWidth(_gap, std::max(0.0, _config.leftGap));
    _title->setText(_config.title);
    _title->setFontSize(VXFonts::font_14);
    _title->setColor(kLight);
    _title->setVisible(!_config.title.isEmpty());
    VXScaled::fixedSize(_field, _config.fieldWidth, 35);
    _field->refresh(fieldConfig());
    VXScaled::fixedHeight(this, 35);
}
