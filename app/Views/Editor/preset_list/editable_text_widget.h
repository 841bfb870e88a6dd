// The name cell of a patch row: the patch's name (with " *" on the selected patch while it has
// unsaved changes), one line, centred, shrinking down to 12 points when long; and the row's menu,
// which reports every choice to the list's operations:
//   "Import Patch" > "Choose Dowloaded" / "Choose Local", "Export Patch", "Rename", "Copy",
//   "Paste", "select Style" > the ten styles, "Upload Cloud", "Delete Patch" (in red).
// A greyed entry does nothing; a choice closes the whole menu (a sub-menu too) before it acts.
#pragma once

#include "Views/Editor/preset_list_controller/vx_preset_list_operations.h"
#include "Widgets/overlay/VXOverlayHost.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class ContextMenu;
class QPainter;

// One entry of the menu: 150 wide, its text white, grey while inactive or red for a warning,
// with an arrow when it opens a sub-menu; the action runs on a release inside it.
class VXPatchMenuItem : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 150;
    static constexpr double kHeight = 32;

    VXPatchMenuItem(const QString& text, bool enabled, bool warning, bool submenu, std::function<void()> onTap,
                    QWidget* parent = nullptr);
    const QString& text() const { return _text; }
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
    bool isActive() const { return _enabled; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString _text;
    bool _enabled;
    bool _warning;
    bool _submenu;
    bool _hover = false;
    std::function<void()> _onTap;
};

class EditableTextWidget : public QObject {
    Q_OBJECT
public:
    explicit EditableTextWidget(VXPresetListOperations& operations, QObject* parent = nullptr);

    // Draws a name in its box: one line, centred, shrinking in steps of 1 point down to 12.
    static void paintName(QPainter& painter, const QRectF& box, const QString& text, const QColor& colour,
                          double pixelSize);

    // Opens the menu of the row of patch `patchIndex` at `windowPosition` of the window holding
    // `context`; `styleRow` leaves out Copy, Paste and Delete Patch.
    void openMenu(QWidget* context, QPoint windowPosition, int patchIndex, bool styleRow);
    // The open menu (and sub-menu), or null.
    ContextMenu* menu() const;
    ContextMenu* submenu() const;
    void closeMenus();

private:
    void choose(const VXPatchMenuEntry& entry, int patchIndex, int submenuIndex);
    void openSubmenu(QWidget* context, QWidget* item, const VXPatchMenuEntry& entry, int patchIndex);

    VXPresetListOperations& _operations;
    VXOverlayRef _menu;
    VXOverlayRef _submenu;
};
