/*
 * Builds a row of gap, label and framed button, then fills it through refresh(), which also serves
 * later updates. The click handler looks up _config.onPressed when the button is pressed, so a
 * refresh replaces the callback without a new connection, and an empty callback is skipped.
 */
#include "Widgets/settings_rows/vx_text_but_row.h"

#include "Widgets/settings_rows/settings_row_parts.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>

#include <algorithm>

using vxrows::kLight;

VXTextButRow::VXTextButRow(VXTextButConfig config, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _gap = vxrows::gap(config.gap);
    row->addWidget(_gap);
    _label = new VXText;
    row->addWidget(_label);
    row->addWidget(vxrows::gap(16));
    auto* button = new vxrows::FramedTextButton(QString(), {});
    _button = button;
    row->addWidget(button);
    row->addStretch(1);
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (_config.onPressed)
            _config.onPressed(true);
    });
    refresh(std::move(config));
}

QString VXTextButRow::label() const { return _label->text(); }

void VXTextButRow::refresh(const VXTextButConfig& config)
{
    _config = config;
    // A negative gap counts as 0.
    VXScaled::fixedWidth(_gap, std::max(0.0, _config.gap));
    _label->setText(_config.label);
    _label->setFontSize(VXFonts::font_15);
    _label->setColor(kLight);
    // The cast relies on the constructor having stored a FramedTextButton in _button.
    static_cast<vxrows::FramedTextButton*>(_button)->setLook(
        _config.buttonText, {kLight, QColor(0x99, 0x99, 0x99), Qt::transparent, VXFonts::font_15, 32});
}
