// The rows of the patch list, painted: the "All Patch" list (every shown patch, a drag handle on
// each row) or the "Style" list (the ten style groups, each with its patches when open). A row is
// the patch number, the name cell and, in the All Patch list, the drag handle; a click selects or
// adds to the multi-selection, a secondary click on the name opens the row's menu, the handle
// drags the row to another place, and the arrow keys step on release.
//
// Rows are drawn from the list state at paint time, so a change of the rows or the selection
// repaints in place; a drag in progress survives any change. Sizes are design points scaled to
// the window.
#pragma once

#include "Views/Editor/preset_list_controller/vx_preset_list_state.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>

class QVariantAnimation;
class VXPresetListOperations;
class EditableTextWidget;

class VXPresetRowsView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 30;
    static constexpr double kNumberWidth = 50;
    static constexpr double kNameWidth = 160;
    static constexpr double kHandleWidth = 18;
    static constexpr double kGroupRowWidth = 220;
    static constexpr int kScrollMs = 500;

    enum class Mode { all, style };

    VXPresetRowsView(Mode mode, VXPresetListState& state, VXPresetListOperations& operations,
                     QWidget* parent = nullptr);
    ~VXPresetRowsView() override;

    Mode mode() const { return _mode; }

    // One line of the list: a style group's header or a patch row.
    struct Line {
        bool header = false;
        int group = -1;        // style groups
        int index = -1;        // the patch of a row
        int displayIndex = -1; // its position in the All Patch list or in its group
    };
    const QList<Line>& lines() const { return _lines; }
    // Where line `n` is drawn, in viewport coordinates (tests click there).
    QRect lineRect(int n) const;
    // The line of patch `index` (the first), or -1.
    int lineOfPatch(int index) const;
    // The parts of a row's line, in viewport coordinates.
    QRect nameRect(int n) const;
    QRect handleRect(int n) const;
    double rowHeight() const;
    // A drag in progress: the row taken and the slot it would drop into.
    bool isDragging() const { return _dragFrom >= 0; }
    int dropSlot() const { return _dropSlot; }
    // The row's menu, while it is open.
    QPointer<QObject> openMenuOwner() const;

    // Brings the row at `position` (All Patch) into view as the list's stepping rule says.
    void reveal(int position);
    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int lineAt(QPoint viewportPosition) const;
    int slotAt(int y) const;
    void updateScrollRange();
    void paintRow(QPainter& p, const QRectF& r, const Line& line);
    void paintHeader(QPainter& p, const QRectF& r, const Line& line);
    void openMenu(const Line& line, QPoint viewportPosition);

    Mode _mode;
    VXPresetListState& _state;
    VXPresetListOperations& _operations;
    QList<Line> _lines;
    int _pressedLine = -1;
    int _dragFrom = -1; // the dragged row's position, while dragging
    int _dropSlot = -1;
    int _dragY = 0;
    QPointer<QVariantAnimation> _scroll;
    EditableTextWidget* _cell; // the name cell's menu and rename
};
