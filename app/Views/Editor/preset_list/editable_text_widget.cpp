/*
 * Builds the right-click style menu of a patch row and paints the row's name. openMenu asks the
 * operations object for the entries and turns each into a VXPatchMenuItem, whose tap leads either
 * to choose or, through openSubmenu, to a second overlay whose items also end in choose. choose
 * closes both overlays and passes the action to the operations object, so nothing here changes a
 * patch directly. The two overlay handles are the only state the cell keeps between calls.
 */
#include "Views/Editor/preset_list/editable_text_widget.h"

#include "Widgets/contextmenu/context_menu.h"
#include "res/font.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kWhite(0xFFFFFFFFu);
const QColor kInactive(0xFF666666u);
const QColor kWarning(0xFFE5484Du);
const QColor kHover(0xFF2B2C2Eu);
} // namespace

// ---- one entry -------------------------------------------------------------------------------------

VXPatchMenuItem::VXPatchMenuItem(const QString& text, bool enabled, bool warning, bool submenu,
                                 std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _text(text), _enabled(enabled), _warning(warning), _submenu(submenu), _onTap(std::move(onTap))
{
    setAttribute(Qt::WA_Hover);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize VXPatchMenuItem::sizeHint() const
{
    return QSize(qRound(VXSize::sw(kWidth)), qRound(VXSize::sh(kHeight)));
}

void VXPatchMenuItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The face is centred at its scaled 150 width when the menu stretches the item. At scale 1 a
    // 200 wide item gives an inset of 25; a 120 wide item gives -15, which is clamped to 0 so the
    // face fills the item.
    const double inset = (width() - VXSize::sw(kWidth)) / 2;
    const QRectF face(std::max(0.0, inset), 0, std::min<double>(width(), VXSize::sw(kWidth)), height());
    // _hover is tracked for inactive entries too, so the highlight must also test _enabled.
    if (_hover && _enabled) {
        p.setPen(Qt::NoPen);
        p.setBrush(kHover);
        p.drawRoundedRect(face, 4, 4);
    }
    // Inactive wins over warning: a disabled warning entry is grey, not red.
    const QColor colour = !_enabled ? kInactive : _warning ? kWarning : kWhite;
    // The right margin grows from 8 to 22 for a sub-menu entry, which keeps long text clear of the
    // arrow drawn 14 from the right edge.
    const QRectF text = face.adjusted(VXSize::sw(12), 0, -VXSize::sw(_submenu ? 22 : 8), 0);
    const VXTextFit fit = vxFitText(_text, VXFonts::font(VXSize::sp(VXFonts::font_14)), text.width(), 1, 10);
    vxDrawFittedText(p, text, fit, Qt::AlignLeft | Qt::AlignVCenter, colour);
    if (_submenu) {
        // A small arrow: the sub-menu opens at the side.
        const double x = face.right() - VXSize::sw(14), y = face.center().y(), s = VXSize::sh(4);
        QPainterPath arrow;
        arrow.moveTo(x, y - s);
        arrow.lineTo(x + s, y);
        arrow.lineTo(x, y + s);
        p.setPen(QPen(colour, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arrow);
    }
}

void VXPatchMenuItem::enterEvent(QEnterEvent*)
{
    _hover = true;
    update();
}

void VXPatchMenuItem::leaveEvent(QEvent*)
{
    _hover = false;
    update();
}

void VXPatchMenuItem::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must end inside the item, so dragging off it before letting go cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !_enabled)
        return;
    if (_onTap)
        _onTap();
}

// ---- the cell ---------------------------------------------------------------------------------------

EditableTextWidget::EditableTextWidget(VXPresetListOperations& operations, QObject* parent)
    : QObject(parent), _operations(operations)
{
}

void EditableTextWidget::paintName(QPainter& painter, const QRectF& box, const QString& text, const QColor& colour,
                                   double pixelSize)
{
    const QRectF area = box.adjusted(5, 0, -5, 0);
    const VXTextFit fit = vxFitText(text, VXFonts::font(pixelSize), area.width(), 1, 12);
    vxDrawFittedText(painter, area, fit, Qt::AlignCenter, colour);
}

ContextMenu* EditableTextWidget::menu() const
{
    // The handle can outlast an overlay that has closed, so being non-null is not enough; isOpen
    // decides.
    return _menu && _menu->isOpen() ? qobject_cast<ContextMenu*>(_menu->content()) : nullptr;
}

ContextMenu* EditableTextWidget::submenu() const
{
    return _submenu && _submenu->isOpen() ? qobject_cast<ContextMenu*>(_submenu->content()) : nullptr;
}

void EditableTextWidget::closeMenus()
{
    // Each member is emptied before close() runs, so code reached from the closing already sees no
    // open menu. The sub-menu goes first because it belongs to an entry of the main menu.
    if (auto sub = std::exchange(_submenu, nullptr))
        sub->close();
    if (auto menu = std::exchange(_menu, nullptr))
        menu->close();
}

void EditableTextWidget::openMenu(QWidget* context, QPoint windowPosition, int patchIndex, bool styleRow)
{
    closeMenus();
    const QList<VXPatchMenuEntry> entries = _operations.menuEntries(styleRow);
    // The builder holds its own copy of the entries, and a guarded pointer to the row's widget
    // that turns null if the widget is deleted while the menu is open.
    QPointer<QWidget> owner = context;
    _menu = showContextMenu(windowPosition, context, [this, entries, patchIndex, owner](ContextMenu&) {
        QList<QWidget*> items;
        for (const VXPatchMenuEntry& entry : entries) {
            // The item starts without a tap action because the sub-menu action below needs a
            // pointer to the finished item.
            auto* item = new VXPatchMenuItem(entry.text, entry.enabled, entry.warning, !entry.submenu.isEmpty(), {});
            if (entry.submenu.isEmpty()) {
                // The -1 stands for "no sub-menu position"; the actions that read the index come
                // from sub-menu entries.
                item->setOnTap([this, entry, patchIndex] { choose(entry, patchIndex, -1); });
            } else {
                // The sub-menu opens beside its entry.
                QPointer<VXPatchMenuItem> self = item;
                // Both widgets are checked at tap time, since the item supplies the position and
                // the row's widget the context of the new overlay.
                item->setOnTap([this, self, owner, entry, patchIndex] {
                    if (self && owner)
                        openSubmenu(owner, self, entry, patchIndex);
                });
            }
            items << item;
        }
        return items;
    });
}

void EditableTextWidget::openSubmenu(QWidget* context, QWidget* item, const VXPatchMenuEntry& entry, int patchIndex)
{
    // Tapping another sub-menu entry replaces the open sub-menu while the main menu stays.
    if (_submenu)
        _submenu->close();
    QWidget* window = item->window();
    // This is the item's top right corner in window coordinates: an item 150 wide at (40, 64)
    // opens its sub-menu at (190, 64).
    const QPoint at = item->mapTo(window, QPoint(item->width(), 0));
    _submenu = showContextMenu(at, context, [this, entry, patchIndex](ContextMenu&) {
        QList<QWidget*> items;
        for (int i = 0; i < entry.submenu.size(); ++i) {
            // A position past the end of submenuEnabled counts as enabled. With three texts and a
            // list holding just one false, the first is grey and the other two can be tapped.
            const bool enabled = entry.submenuEnabled.value(i, true);
            items << new VXPatchMenuItem(entry.submenu.at(i), enabled, false, false,
                                         [this, entry, patchIndex, i] { choose(entry, patchIndex, i); });
        }
        return items;
    });
}

void EditableTextWidget::choose(const VXPatchMenuEntry& entry, int patchIndex, int submenuIndex)
{
    // The whole menu closes first; then the choice acts.
    closeMenus();
    using A = VXPatchMenuEntry::Action;
    // Most actions pass the patch index twice; importFrom and style are the ones that use the
    // sub-menu position.
    switch (entry.action) {
    case A::importFrom:
        // Position 0 is the downloaded choice and gives true; the local choice at position 1 gives
        // false.
        _operations.importPatches(submenuIndex == 0, patchIndex);
        return;
    case A::exportPatch:
        _operations.operate(PsOperate::ExportPreset, patchIndex, patchIndex);
        return;
    case A::rename:
        _operations.askRename(patchIndex);
        return;
    case A::copy:
        _operations.operate(PsOperate::copyPreset, patchIndex, patchIndex);
        return;
    case A::paste:
        _operations.operate(PsOperate::pastePreset, patchIndex, patchIndex);
        return;
    case A::style:
        // Here the first argument is the chosen style's position and the second the patch that
        // receives it, so the order matters.
        _operations.operate(PsOperate::catePreset, submenuIndex, patchIndex);
        return;
    case A::upload:
        _operations.operate(PsOperate::UploadPreset, patchIndex, patchIndex);
        return;
    case A::clear:
        _operations.operate(PsOperate::DeletePreset, patchIndex, patchIndex);
        return;
    }
}
