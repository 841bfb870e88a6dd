/*
 * Builds the window that asks for a patch number and a name and hands both to a callback. The
 * dropdown writes each pick into the stored index, the name stays in its field, and OK reads the
 * two together. An empty name keeps the window open; otherwise the callback runs and the window
 * closes, while Cancel closes it without a report. The factory at the end only builds the window,
 * so the caller must still show it.
 */
#include "dialog/vx_preset_save_window.h"
#include "dialog/vx_dialog_dropdown.h"

#include "dialog/vx_name_filter.h"
#include "model/VXDeviceModel.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_button.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLabelWidth = 100;
constexpr int kControlWidth = 200;
constexpr int kControlHeight = 40;

// Forces the control to 200 by 40 scaled units, so the controls of both rows line up; the stretch
// takes the remaining space.
QHBoxLayout* labelledRow(const QString& label, QWidget* control)
{
    auto* text = new VXText(label);
    text->setFontSize(VXFonts::font_14);
    text->setColor(QColor(0xFFCCCCCCu));
    text->setMaxLines(2);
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

VXPresetSaveWindow::VXPresetSaveWindow(const QString& title, const QString& initialName, int selectedIndex,
                                       VXDeviceModel model, int patchCount,
                                       std::function<void(int, const QString&)> onConfirm)
    : VXAlertBox(VXAlertWidget::getAppDefaultStyle()), _onConfirm(std::move(onConfirm)), _selected(selectedIndex)
{
    VXScaled::addSpacing(column(), 20);
    auto* heading = new VXText(title);
    heading->setFontSize(16, 700);
    heading->setColor(Qt::white);
    heading->setMaxLines(2);
    column()->addWidget(heading);
    VXScaled::addSpacing(column(), 10);

    // Patch numbers exist only while the processor's patches are known.
    QList<int> indices;
    // With 3 known patches the list is 0, 1, 2; a count of zero or less leaves it empty, and
    // larger counts stop at kPatchCount.
    for (int i = 0; i < std::min(patchCount, int(kPatchCount)); ++i)
        indices << i;
    DropdownSearch<int>::Config c;
    c.items = indices;
    // An index outside the list is not preselected, yet _selected still holds it and OK reports it
    // unless the user picks another.
    if (indices.contains(selectedIndex))
        c.selectedItem = selectedIndex;
    c.itemAsString = [model](const int& i) { return vxPresetBankName(model, i); };
    // An empty pick leaves the last index in place.
    c.onChanged = [this](const std::optional<int>& picked) {
        if (picked)
            _selected = *picked;
    };
    VXDialogParts::styleDropdown(c);
    _numbers = new DropdownSearch<int>(std::move(c));
    column()->addLayout(labelledRow(vxTr(QStringLiteral("Patch Num")), _numbers));
    VXScaled::addSpacing(column(), 10);

    _field = new VXNameField(VXNameFilter::kPatchNameLimit);
    VXDialogParts::styleField(_field, VXFonts::font_16, QColor(0xFFCCCCCCu));
    // QLineEdit cuts a longer name to the limit set above.
    _field->setText(initialName);
    column()->addLayout(labelledRow(vxTr(QStringLiteral("Patch Name")),
                                    new VXFieldBox(_field, kControlHeight, QColor(0xFF333438u), 5)));
    VXScaled::addSpacing(column(), 0.03 * VXSize::designHeight); // 3 % of the window's height

    _cancel = new CancelButton(140, [this] { closeSelf(); });
    _ok = new ConfirmButton(140, QString(), [this] {
        const QString name = _field->text();
        if (name.isEmpty())
            return;
        if (_onConfirm)
            _onConfirm(_selected, name);
        closeSelf();
    });
    column()->addLayout(VXDialogParts::buttonRow({_cancel, _ok}));
    // Return goes through the button, so the empty-name check applies to it too.
    connect(_field, &QLineEdit::returnPressed, _ok, &QAbstractButton::click);
}

VXPresetSaveWindow* VXAlertWidget::getPresetSaveWindow(QWidget*, const QString& title, const QString& initialName,
                                                       int selectedIndex, VXDeviceModel model, int patchCount,
                                                       std::function<void(int, const QString&)> onConfirm)
{
    return new VXPresetSaveWindow(title, initialName, selectedIndex, model, patchCount, std::move(onConfirm));
}
