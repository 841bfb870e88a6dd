/*
 * Builds a small form in a dialog column and hands the user's entries to a callback. The drop-down
 * writes a pick into _position at once, while the name stays in the line edit and is read when the
 * confirm button is clicked. show() creates the dialog, opens it through DialogHelper and then
 * moves the focus to the name field.
 */
#include "dialog/save_template_dialog.h"
#include "dialog/vx_dialog_dropdown.h"

#include "dialog/vx_name_filter.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_button.h"
#include "vx_components_package/vx_divider.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A row takes 100 + 220 = 320 points. The 370 wide panel less its padding of 20 at each side
// leaves 330, so the stretch at the row's end gets the last 10.
constexpr int kLabelWidth = 100;
constexpr int kControlWidth = 220;
constexpr int kControlHeight = 40;

VXDialogPanel::Style panelStyle()
{
    VXDialogPanel::Style s;
    s.width = 370;
    s.background = QColor(0xFF181819u);
    s.radius = 4;
    s.shadow = false;
    return s;
}

QHBoxLayout* labelledRow(const QString& label, QWidget* control)
{
    auto* text = new VXText(label);
    text->setFontSize(VXFonts::font_14);
    text->setColor(QColor(0xFFCCCCCCu));
    text->setMaxLines(1);
    VXScaled::fixedWidth(text, kLabelWidth);
    VXScaled::fixedSize(control, kControlWidth, kControlHeight);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(text);
    row->addWidget(control);
    row->addStretch(1);
    return row;
}

} // namespace

QString SaveTemplateDialog::positionText(int position)
{
    // The 2 is a minimum width filled with zeros: position 2 becomes 3 and prints as "03". The
    // range is not checked here.
    return QStringLiteral("%1").arg(position + 1, 2, 10, QLatin1Char('0'));
}

// The clamp keeps the starting position among the listed items: 7 becomes 4 and -1 becomes 0.
SaveTemplateDialog::SaveTemplateDialog(std::function<void(int, const QString&)> onSave, int position,
                                       const QString& name)
    : VXDialog(panelStyle()), _onSave(std::move(onSave)), _position(std::clamp(position, 0, kPositions - 1))
{
    auto* title = new VXText(vxTr(QStringLiteral("Save Template")));
    title->setFontSize(VXFonts::font_16);
    title->setColor(QColor(0xFFCCCCCCu));
    title->setMaxLines(2);
    column()->addWidget(title);
    VXScaled::addSpacing(column(), 12);
    column()->addWidget(new VxDivider(QColor(0xFF666666u)));
    VXScaled::addSpacing(column(), 20);

    // This list has to match kPositions, because the clamp above relies on 4 being its last item.
    DropdownSearch<int>::Config c;
    c.items = QList<int>{0, 1, 2, 3, 4};
    c.selectedItem = _position;
    c.itemAsString = [](const int& p) { return positionText(p); };
    // A cleared selection leaves _position at its last value, so there is a position to report.
    c.onChanged = [this](const std::optional<int>& picked) {
        if (picked)
            _position = *picked;
    };
    VXDialogParts::styleDropdown(c);
    _positions = new DropdownSearch<int>(std::move(c));
    column()->addLayout(labelledRow(vxTr(QStringLiteral("Position")), _positions));
    VXScaled::addSpacing(column(), 12);

    _field = new VXNameField(VXNameFilter::kTemplateNameLimit);
    VXDialogParts::styleField(_field, VXFonts::font_14, QColor(0xFFCCCCCCu));
    _field->setText(name);
    column()->addLayout(labelledRow(vxTr(QStringLiteral("Name")),
                                    new VXFieldBox(_field, kControlHeight, QColor(0xFF333438u), 5)));
    VXScaled::addSpacing(column(), 30);

    _cancel = new CancelButton(140, [this] { closeSelf(); });
    _ok = new ConfirmButton(140, QString(), [this] {
        // The caller decides what an empty name means and closes the dialog itself.
        if (_onSave)
            _onSave(_position, _field->text());
    });
    column()->addLayout(VXDialogParts::buttonRow({_cancel, _ok}));
    // Enter goes through the button's click, so both ways of confirming run the same handler.
    connect(_field, &QLineEdit::returnPressed, _ok, &QAbstractButton::click);
}

QString SaveTemplateDialog::name() const { return _field->text(); }

VXOverlayRef SaveTemplateDialog::show(std::function<void(int, const QString&)> onSave, int position,
                                      const QString& name, QWidget* context)
{
    VXLayerOptions o;
    o.barrierColor = QColor(0, 0, 0, 138); // the usual dialog barrier, black 54 %
    o.barrierDismissible = true;
    auto* dialog = new SaveTemplateDialog(std::move(onSave), position, name);
    VXOverlayRef handle = DialogHelper::open(context, dialog, o);
    if (handle->isOpen())
        dialog->_field->setFocus();
    return handle;
}
