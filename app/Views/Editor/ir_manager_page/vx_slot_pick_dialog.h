// The destination picker of the import dialogs (user IRs, captures): the title, "Select Location
// (n / m)", a bordered list of the processor's slots with a box each, "All Select", "Cancel" and
// "Import" (dimmed until as many slots as files are ticked), and where the dialog has one a close
// cross that cancels like "Cancel". It binds to its controller and closes when the controller says
// so; the import's progress and prompts come through the interactions port.
#pragma once

#include "Views/Editor/ir_manager_page/slot_pick_controller.h"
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

class VXSlotPickDialog : public VXAlertBox {
    Q_OBJECT
public:
    static constexpr int kWidth = 450;
    static constexpr int kRowHeight = 40;

    // Takes the controller (it lives as long as the dialog). `closeCross`: a cross at the top
    // right that cancels.
    VXSlotPickDialog(VXSlotPickController* controller, const VXAlertStyle& style, bool closeCross = false);

    static VXAlertStyle style();
    // Shows a dialog built for the port's overlay host.
    static VXOverlayRef show(QWidget* context, VXSlotPickDialog* dialog);

    VXSlotPickController* pickController() const { return _controller; }
    QList<List_checkBox*> rows() const { return _rows; }
    QString countText() const;
    QWidget* selectAll() const { return _selectAll; }
    QAbstractButton* cancelButton() const { return _cancel; }
    QAbstractButton* importButton() const { return _import; }
    QAbstractButton* closeCross() const { return _cross; }
    QScrollArea* list() const { return _scroll; }

private:
    void refresh();

    VXSlotPickController* _controller;
    QScrollArea* _scroll = nullptr;
    QList<List_checkBox*> _rows;
    VXText* _count = nullptr;
    QWidget* _selectAll = nullptr;
    QAbstractButton* _cancel = nullptr;
    QAbstractButton* _import = nullptr;
    QAbstractButton* _cross = nullptr;
};
