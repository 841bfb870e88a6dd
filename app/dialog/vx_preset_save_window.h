// The "Save As" window of the patch list: a patch-number drop-down ("A02-3" ..., as the
// processor's model numbers its patches) over the patches it is handed (every patch of the
// processor while there is a current patch, none without), and a name field (16 characters, the name
// filter). "OK" with a name reports (chosen index, name) and closes; "OK" on an empty field does
// nothing; "Cancel" closes. VXAlertWidget::getPresetSaveWindow builds it; the caller shows it
// with VXAlertWidget::showAlertBox and the default style.
#pragma once

#include "Widgets/dropdown/dropdown_search.h"
#include "dialog/vx_AlertWidget.h"

#include <functional>

class VXPresetSaveWindow : public VXAlertBox {
    Q_OBJECT
public:
    static constexpr int kPatchCount = 300;

    VXPresetSaveWindow(const QString& title, const QString& initialName, int selectedIndex, VXDeviceModel model,
                       int patchCount, std::function<void(int index, const QString& name)> onConfirm);

    int selectedIndex() const { return _selected; }
    DropdownSearch<int>* numberField() const { return _numbers; }
    VXNameField* nameField() const { return _field; }
    VXDialogButton* okButton() const { return _ok; }
    VXDialogButton* cancelButton() const { return _cancel; }

private:
    std::function<void(int, const QString&)> _onConfirm;
    int _selected;
    DropdownSearch<int>* _numbers;
    VXNameField* _field;
    VXDialogButton* _ok;
    VXDialogButton* _cancel;
};
