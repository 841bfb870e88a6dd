// The user IR import dialog: "Import IR", "Select Location (n / m)", a bordered list of the
// processor's user IR slots with a box each, "All Select", "Cancel" and "Import" (dimmed until as
// many slots as files are ticked). It binds to its controller and closes when the controller says
// so; the import's progress and prompts come through the interactions port.
#pragma once

#include "Views/Editor/ir_manager_page/ir_import_dialog_controller.h"
#include "dialog/vx_AlertWidget.h"

#include <QList>
#include <QStringList>

#include <functional>

class List_checkBox;
class QAbstractButton;
class QScrollArea;
class VXText;

// Opens the system's file picker (several files, `nameFilter`) without a nested event loop;
// `done` runs once, with no paths when the user cancelled or a picker is open already.
using VXFilePicker = std::function<void(QWidget* context, const QString& nameFilter,
                                        std::function<void(const QStringList&)> done)>;
// The system's file dialog, window-modal over `context`.
void vxPickFiles(QWidget* context, const QString& nameFilter, std::function<void(const QStringList&)> done);

class VXIRImportDialog : public VXAlertBox {
    Q_OBJECT
public:
    static constexpr int kWidth = 450;
    static constexpr int kRowHeight = 40;

    // Takes the controller (it lives as long as the dialog).
    VXIRImportDialog(IRImportDialogController* controller, const VXAlertStyle& style);

    static VXAlertStyle style();
    // Shows the dialog for a controller that took its files.
    static VXOverlayRef show(QWidget* context, IRImportDialogController* controller);
    // The whole road: the picker, the checks, then the dialog.
    static void pickAndShow(QWidget* context, IRImportDialogController::Services services,
                            const VXFilePicker& picker = vxPickFiles);

    IRImportDialogController* controller() const { return _controller; }
    QList<List_checkBox*> rows() const { return _rows; }
    QString countText() const;
    QWidget* selectAll() const { return _selectAll; }
    QAbstractButton* cancelButton() const { return _cancel; }
    QAbstractButton* importButton() const { return _import; }
    QScrollArea* list() const { return _scroll; }

private:
    void refresh();

    IRImportDialogController* _controller;
    QScrollArea* _scroll = nullptr;
    QList<List_checkBox*> _rows;
    VXText* _count = nullptr;
    QWidget* _selectAll = nullptr;
    QAbstractButton* _cancel = nullptr;
    QAbstractButton* _import = nullptr;
};
