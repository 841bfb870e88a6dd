/*
 * Builds the slot picker once from the controller's slot names and then only mirrors the
 * controller's state. Ticks and button presses go to the controller, its changed() signal comes
 * back to refresh(), and its closeRequested() signal closes the dialog; no widget here decides the
 * selection itself. The file picker at the top is independent of the dialog: it answers through a
 * callback, once per request, whether files were chosen, the user cancelled or another picker was
 * open.
 */
#include "Views/Editor/ir_manager_page/vx_slot_pick_dialog.h"

#include "Views/Editor/ir_manager_page/slot_selection.h"
#include "Widgets/list_checkBox.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "dialog/vx_dialog_panel.h"
#include "dialog/vx_select_parts.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A horizontal rule of the dialog's content width.
QWidget* rule()
{
    auto* line = new QWidget;
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, QColor(0xFF333333u));
    line->setPalette(pal);
    VXScaled::fixedSize(line, VXSlotPickDialog::kWidth - 40, 1);
    return line;
}

} // namespace

void vxPickFiles(QWidget* context, const QString& nameFilter, std::function<void(const QStringList&)> done)
{
    // One picker at a time: a second request while one is open ends as if cancelled.
    static bool picking = false;
    if (picking) {
        done({});
        return;
    }
    // Set before the dialog exists and cleared by both handlers below, so neither ending leaves
    // later requests refused.
    picking = true;
    auto* dialog = new QFileDialog(context ? context->window() : nullptr);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(nameFilter);
    // Closing deletes the dialog, and the destroyed handler below depends on that to report a
    // cancel.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared by both handlers, because the dialog is destroyed after a choice as well and must not
    // answer a second time.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [done, answered](const QStringList& files) {
        *answered = true;
        // Cleared before the callback runs, so `done` may itself open another picker.
        picking = false;
        done(files);
    });
    // Reached on every ending. After a choice `answered` is true and only the flag is cleared;
    // after a cancel, or when the parent window takes the dialog down with it, the empty list is
    // delivered here.
    QObject::connect(dialog, &QObject::destroyed, [done, answered] {
        picking = false;
        if (!*answered)
            done({});
    });
    dialog->open();
}

VXAlertStyle VXSlotPickDialog::style()
{
    // The box's own close button and dismissal by a tap outside are off, and show() turns Escape
    // off too, so closing is left to the controller.
    VXAlertStyle s;
    s.background = QColor(0xFF212225u);
    s.isCloseButton = false;
    s.isOverlayTapDismiss = false;
    return s;
}

VXSlotPickDialog::VXSlotPickDialog(VXSlotPickController* controller, const VXAlertStyle& style, bool closeCross)
    : VXAlertBox(style), _controller(controller)
{
    // Ownership passes to the dialog here: the controller is deleted with it, which is why the
    // lambdas below may keep using the pointer.
    _controller->setParent(this);
    VXScaled::fixedWidth(this, kWidth);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    auto* title = new VXText(_controller->title());
    title->setFontSize(VXFonts::font_16, 700);
    title->setColor(Qt::white);
    head->addWidget(title, 1);
    if (closeCross) {
        // Without `closeCross` the member stays null, so closeCross() has to be checked by its
        // callers.
        _cross = new VXCloseIcon(24, QColor(0xFF8E8E8Eu), [this] { _controller->cancel(); });
        head->addWidget(_cross, 0, Qt::AlignTop);
    }
    column()->addLayout(head);
    _count = new VXText;
    _count->setFontSize(VXFonts::font_14);
    _count->setColor(QColor(0xFF999999u));
    VXScaled::fixedHeight(_count, 36);
    column()->addWidget(_count);
    column()->addWidget(rule());
    VXScaled::addSpacing(column(), 10);

    // Half the window's height.
    const QSizeF listSize(kWidth - 40, VXSize::designHeight / 2);
    auto* frame = new vxpicker::ListFrame(listSize);
    _scroll = new QScrollArea(frame);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    vxStylePopupScrollBar(_scroll, 24);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _scroll->setWidgetResizable(true);
    // The scroll area sits in the frame without a layout, so its geometry is worked out here from
    // design points. At a scale of one the 410-point list leaves 410 - 2 = 408 for the scroll
    // area.
    VXScaled::bind(_scroll, _scroll, [scroll = _scroll, listSize] {
        // Inside the frame's 1-point border.
        const int x = VXSize::w(1), y = VXSize::h(1);
        scroll->setGeometry(x, y, VXSize::w(listSize.width()) - 2 * x, VXSize::h(listSize.height()) - 2 * y);
    });
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QStringList& names = _controller->slotNames();
    // The row index is the slot index: tick() receives it and refresh() reads isTicked() with it,
    // so rows must stay in the order of slotNames(). The rows are made once; a later change of the
    // names would not reach them.
    for (int i = 0; i < names.size(); ++i) {
        auto* row = new List_checkBox(false, [this, i](bool v) { _controller->tick(i, v); }, names[i]);
        _rows << row;
        rows->addWidget(row);
    }
    rows->addStretch(1);
    _scroll->setWidget(list);
    column()->addWidget(frame, 0, Qt::AlignLeft);
    VXScaled::addSpacing(column(), 20);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    // The box and its text report separately: the box passes the wanted value, the text only that
    // it was tapped.
    _selectAll = new vxpicker::SelectAllBox([this](bool v) { _controller->setAllSelect(v); },
                                            [this] { _controller->tapAllSelectText(); });
    bottom->addWidget(_selectAll);
    bottom->addStretch(1);
    auto* cancel = new vxpicker::PictureButton(QStringLiteral("assets/image/Button/window_bg_cancel.png"), QSize(86, 40),
                                               [this] { _controller->cancel(); });
    cancel->setLook(vxTr(QStringLiteral("Cancel")), QColor(0xFFCCCCCCu), std::nullopt);
    _cancel = cancel;
    bottom->addWidget(_cancel);
    VXScaled::addSpacing(bottom, 10);
    _import = new vxpicker::PictureButton(QStringLiteral("assets/image/Button/window_bg_ok.png"), QSize(90, 40),
                                          [this] { _controller->import(); });
    bottom->addWidget(_import);
    column()->addLayout(bottom);

    connect(_controller, &VXSlotPickController::changed, this, &VXSlotPickDialog::refresh);
    connect(_controller, &VXSlotPickController::closeRequested, this, [this] { closeSelf(); });
    // Must come last, since refresh() uses the count, the select-all box and the import button
    // without null checks.
    refresh();
}

QString VXSlotPickDialog::countText() const { return _count->text(); }

void VXSlotPickDialog::refresh()
{
    // May be null; then every row and the select-all box read unticked and the import button is
    // disabled.
    const VXSlotSelection* s = _controller->selection();
    for (int i = 0; i < _rows.size(); ++i)
        _rows[i]->setValue(s && s->isTicked(i));
    _count->setText(_controller->countText());
    // The member is held as a plain QWidget; the cast is valid because the constructor creates no
    // other type for it, and the same goes for the import button below.
    static_cast<vxpicker::SelectAllBox*>(_selectAll)->setValue(s && s->allSelect());
    const bool can = s && s->canImport();
    static_cast<vxpicker::PictureButton*>(_import)->setLook(
        vxTr(QStringLiteral("Import")), can ? VXColors::appMain() : QColor(0xFF666666u),
        can ? std::nullopt : std::optional<QColor>(QColor(0, 0, 0, 128)));
    // Uses the same flag as the look above, so a dimmed button cannot be pressed.
    _import->setEnabled(can);
}

VXOverlayRef VXSlotPickDialog::show(QWidget* context, VXSlotPickDialog* dialog)
{
    return VXAlertWidget::showAlertBox(context, dialog, style(), /*escapeCloses=*/false);
}
