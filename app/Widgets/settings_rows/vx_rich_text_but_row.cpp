/*
 * Shows two coloured texts in one rich-text label beside a framed button. The constructor wires
 * the widgets and hands over to refresh(), which stores the config and writes what depends on it.
 * The click handler reads _config when it runs, so it calls the callback from the latest refresh.
 */
#include "Widgets/settings_rows/vx_rich_text_but_row.h"

#include "Widgets/settings_rows/settings_row_parts.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"

#include <QHBoxLayout>
#include <QLabel>

VXRichTextButRow::VXRichTextButRow(VXRichTextButConfig config, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(vxrows::gap(40));
    auto* label = new QLabel;
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    _text = label;
    VXScaled::fixedWidth(_text, 480);
    row->addWidget(_text);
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

// Returns the label's markup, span tags and escapes included, not the plain words.
QString VXRichTextButRow::richText() const { return static_cast<QLabel*>(_text)->text(); }

void VXRichTextButRow::refresh(const VXRichTextButConfig& config)
{
    _config = config;
    auto* label = static_cast<QLabel*>(_text);
    VXScaled::font(label, VXFonts::font_15);
    // Escaping lets "a < b" show as typed. One arg() call fills the four markers together; chained
    // calls could also replace a "%1" inside the text.
    label->setText(QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:%3\">%4</span>")
                       .arg(vxrows::kLight.name(), _config.text.toHtmlEscaped(), VXColors::appMain().name(),
                            _config.highlighted.toHtmlEscaped()));
    QColor fill = VXColors::appMain();
    fill.setAlpha(20);
    static_cast<vxrows::FramedTextButton*>(_button)->setLook(
        _config.buttonText, {VXColors::appMain(), QColor(0, 0, 0), fill, VXFonts::font_15, 35});
}
