/*
 * Pairs a label with a drop-down of texts and reports a pick as the number mapped to that text.
 * The constructor builds the widgets once, then apply, which refresh also uses, brings them in
 * line with _config. A pick doesn't change _config, so the owner passes the new currentText
 * through refresh.
 */
#include "Widgets/settings_rows/vx_downbox_map_row.h"

#include "Widgets/settings_rows/settings_row_parts.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>

#include <algorithm>

using vxrows::kLight;

VXDownboxMapRow::VXDownboxMapRow(VXDownboxMapConfig config, QWidget* parent) : QWidget(parent), _config(std::move(config))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _gap = vxrows::gap(_config.leftGap);
    row->addWidget(_gap);
    _title = new VXText;
    row->addWidget(_title);
    _field = new DropdownSearch<QString>(fieldConfig());
    row->addWidget(_field);
    row->addStretch(1);
    apply();
}

QString VXDownboxMapRow::title() const { return _title->text(); }

DropdownSearch<QString>::Config VXDownboxMapRow::fieldConfig() const
{
    DropdownSearch<QString>::Config c;
    QStringList offered;
    // Empty texts are left out of the list, so "A", "", "B" offers two entries.
    for (const QString& t : _config.texts)
        if (!t.isEmpty())
            offered << t;
    c.items = offered;
    c.selectedItem = _config.currentText; // shown whether or not it is offered
    c.onChanged = [this](const std::optional<QString>& picked) {
        // A text the map lacks has no value to report.
        if (!picked || !_config.map.contains(*picked))
            return;
        // The contains check above matters because value() gives 0 for a missing key, which would
        // look like a real pick of 0.
        if (_config.onChanged)
            _config.onChanged(_config.map.value(*picked));
    };
    vxrows::styleDropdown(c, QColor(0x66, 0x66, 0x66), VXTextStyle{VXFonts::font_14, kLight},
                          VXTextStyle{VXFonts::font_14, kLight});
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
    VXScaled::fixedWidth(_title, std::max(0.0, _config.titleWidth));
    // A hidden widget takes no room in the layout, so without a title the field moves left,
    // straight after the gap.
    _title->setVisible(!_config.title.isEmpty());
    VXScaled::fixedSize(_field, _config.fieldWidth, 35);
    _field->refresh(fieldConfig());
    VXScaled::fixedHeight(this, 35);
}
