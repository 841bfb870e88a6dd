// "Save Template": the editor tool bar's dialog that stores the current routing as one of the five
// user templates. A position drop-down ("01" to "05") and a name field (11 characters, the name
// filter). "OK" reports (position, name) and leaves the dialog open: the caller ignores an empty
// name and closes the dialog itself once the template is sent. "Cancel" closes.
#pragma once

#include "Widgets/dropdown/dropdown_search.h"
#include "dialog/dialog_helper.h"

#include <functional>

class SaveTemplateDialog : public VXDialog {
    Q_OBJECT
public:
    static constexpr int kPositions = 5;

    SaveTemplateDialog(std::function<void(int position, const QString& name)> onSave, int position,
                       const QString& name);

    // Opens the dialog in the overlay host of `context`'s window (the current host when none).
    static VXOverlayRef show(std::function<void(int, const QString&)> onSave, int position, const QString& name,
                             QWidget* context = nullptr);

    // "01" to "05" for the positions 0 to 4.
    static QString positionText(int position);

    int position() const { return _position; }
    QString name() const;
    DropdownSearch<int>* positionField() const { return _positions; }
    VXNameField* nameField() const { return _field; }
    VXDialogButton* okButton() const { return _ok; }
    VXDialogButton* cancelButton() const { return _cancel; }

private:
    std::function<void(int, const QString&)> _onSave;
    int _position;
    DropdownSearch<int>* _positions;
    VXNameField* _field;
    VXDialogButton* _ok;
    VXDialogButton* _cancel;
};
