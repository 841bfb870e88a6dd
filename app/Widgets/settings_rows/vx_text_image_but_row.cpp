/*
 * Shows a title, an optional subtitle and a picture that switches between 0 and 1. Two values are
 * kept: _config.value is what the owner last passed and sets the tint, while _held is what the
 * next tap toggles from. A tap changes and reports _held, and refresh() brings the two together
 * again.
 */
#include "Widgets/settings_rows/vx_text_image_but_row.h"

#include "Widgets/settings_rows/settings_row_parts.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using vxrows::kLight;

VXTextImageButRow::VXTextImageButRow(VXTextImageButConfig config, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(vxrows::gap(50));
    auto* column = new QVBoxLayout;
    VXScaled::spacing(column, 2);
    _title = new VXText;
    VXScaled::fixedWidth(_title, 310);
    _subtitle = new VXText;
    VXScaled::fixedWidth(_subtitle, 310);
    column->addWidget(_title);
    column->addWidget(_subtitle);
    row->addLayout(column);
    auto* sw = new vxrows::PictureButton(QStringLiteral("assets/image/global/global_settings_btn_global_eq_switch.png"),
                                         QSize(40, 30));
    _switch = sw;
    row->addWidget(sw);
    row->addStretch(1);
    connect(sw, &QAbstractButton::clicked, this, [this] {
        // A value other than 1 counts as off, so 0 and 5 both go to 1. _held is set before the
        // callback, so a refresh() made inside it has the last word.
        _held = _held == 1 ? 0 : 1;
        if (_config.onTap)
            _config.onTap(_held);
    });
    refresh(std::move(config));
}

QString VXTextImageButRow::title() const { return _title->text(); }

void VXTextImageButRow::refresh(const VXTextImageButConfig& config)
{
    _config = config;
    _held = _config.value;
    _title->setText(_config.title);
    _title->setFontSize(VXFonts::font_14);
    _title->setColor(kLight);
    _subtitle->setText(_config.subtitle);
    _subtitle->setFontSize(VXFonts::font_14);
    _subtitle->setColor(QColor(0x66, 0x66, 0x66));
    // A hidden subtitle takes no space in the layout.
    _subtitle->setVisible(!_config.subtitle.isEmpty());
    static_cast<vxrows::PictureButton*>(_switch)->setTint(_config.value == 1 ? VXColors::appMain() : kLight);
}

QColor VXTextImageButRow::switchTint() const { return static_cast<vxrows::PictureButton*>(_switch)->tint(); }
