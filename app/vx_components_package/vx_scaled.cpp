/*
 * Keeps a table of small functions that set sizes, grouped by the widget or layout they belong to,
 * and runs them when bind() records them and again at each rescale(). The sizing helpers end in
 * bind() with a key and a function that reads the current factors from VXSize as it runs, so the
 * stored values stay in design points and rounding never adds up. An owner's entry leaves the
 * table when the owner is destroyed. The table has no lock, so it belongs to the GUI thread.
 */
#include "vx_components_package/vx_scaled.h"

#include "res/font.h"
#include "vx_components_package/vx_size.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSpacerItem>
#include <QWidget>

namespace {

struct Binding {
    const void* key;
    std::function<void()> apply;
};

// Owner -> its bindings, in the order they were first made.
QHash<QObject*, QList<Binding>>& bindings()
{
    static QHash<QObject*, QList<Binding>> table;
    return table;
}

// One address per kind of binding (a binding's key when no object of its own names it).
const char kWidth = 0, kHeight = 0, kMinWidth = 0, kMinHeight = 0, kMaxWidth = 0, kMaxHeight = 0, kMargins = 0,
           kSpacing = 0, kFont = 0;

bool horizontal(const QBoxLayout* layout)
{
    return layout->direction() == QBoxLayout::LeftToRight || layout->direction() == QBoxLayout::RightToLeft;
}

// A box layout's gap, kept at its scaled size while the gap is in the layout.
void bindSpacer(QBoxLayout* layout, QSpacerItem* spacer, double size)
{
    if (!spacer)
        return;
    QPointer<QBoxLayout> guard(layout);
    // The spacer itself is the key, so one layout can hold many gaps, each with its own binding.
    VXScaled::bind(layout, spacer, [guard, spacer, size] {
        if (!guard)
            return;
        // indexOf() only compares pointers, so the spacer is not read before it is known to be in
        // the layout.
        if (guard->indexOf(spacer) < 0) {
            // Taken out of the layout (and maybe deleted): nothing to keep any more.
            VXScaled::unbind(guard, spacer);
            return;
        }
        // In a row with a width factor of 1.5 a gap of 10 becomes 15 wide and 0 high; in a column
        // the height factor sets the height instead.
        const bool row = horizontal(guard);
        const int v = row ? VXSize::w(size) : VXSize::h(size);
        spacer->changeSize(row ? v : 0, row ? 0 : v, row ? QSizePolicy::Fixed : QSizePolicy::Minimum,
                           row ? QSizePolicy::Minimum : QSizePolicy::Fixed);
        // changeSize() does not tell the layout, which would keep its old positions without this.
        guard->invalidate();
    });
}

} // namespace

void VXScaled::bind(QObject* owner, const void* key, std::function<void()> apply)
{
    if (!owner || !apply)
        return;
    auto& table = bindings();
    auto it = table.find(owner);
    if (it == table.end()) {
        it = table.insert(owner, {});
        // Connected once, with the owner's first binding; without it rescale() would run functions
        // on a destroyed widget.
        QObject::connect(owner, &QObject::destroyed, [owner] { bindings().remove(owner); });
    }
    bool replaced = false;
    for (Binding& b : *it)
        if (b.key == key) {
            b.apply = apply;
            replaced = true;
            break;
        }
    if (!replaced)
        it->append({key, apply});
    // Run last and through the local copy: the function may itself bind or unbind, which can move
    // or drop the stored one.
    apply();
}

void VXScaled::unbind(QObject* owner, const void* key)
{
    auto it = bindings().find(owner);
    if (it == bindings().end())
        return;
    // The owner's entry stays even with no bindings left, so a later bind() does not connect to
    // destroyed() again.
    it->removeIf([key](const Binding& b) { return b.key == key; });
}

void VXScaled::fixedWidth(QWidget* widget, double width)
{
    bind(widget, &kWidth, [widget, width] { widget->setFixedWidth(VXSize::w(width)); });
}

void VXScaled::fixedHeight(QWidget* widget, double height)
{
    bind(widget, &kHeight, [widget, height] { widget->setFixedHeight(VXSize::h(height)); });
}

void VXScaled::fixedSize(QWidget* widget, double width, double height)
{
    // Recorded under the keys of the two single calls, so a later fixedWidth() replaces just the
    // width.
    fixedWidth(widget, width);
    fixedHeight(widget, height);
}

void VXScaled::minimumWidth(QWidget* widget, double width)
{
    bind(widget, &kMinWidth, [widget, width] { widget->setMinimumWidth(VXSize::w(width)); });
}

void VXScaled::minimumHeight(QWidget* widget, double height)
{
    bind(widget, &kMinHeight, [widget, height] { widget->setMinimumHeight(VXSize::h(height)); });
}

void VXScaled::minimumSize(QWidget* widget, double width, double height)
{
    minimumWidth(widget, width);
    minimumHeight(widget, height);
}

void VXScaled::maximumWidth(QWidget* widget, double width)
{
    bind(widget, &kMaxWidth, [widget, width] { widget->setMaximumWidth(VXSize::w(width)); });
}

void VXScaled::maximumHeight(QWidget* widget, double height)
{
    bind(widget, &kMaxHeight, [widget, height] { widget->setMaximumHeight(VXSize::h(height)); });
}

void VXScaled::margins(QLayout* layout, double left, double top, double right, double bottom)
{
    bind(layout, &kMargins, [layout, left, top, right, bottom] {
        layout->setContentsMargins(VXSize::w(left), VXSize::h(top), VXSize::w(right), VXSize::h(bottom));
    });
}

void VXScaled::spacing(QBoxLayout* layout, double spacing)
{
    // The direction is read at each run, so a layout that was turned gets the right factor at the
    // next rescale.
    bind(layout, &kSpacing, [layout, spacing] {
        layout->setSpacing(horizontal(layout) ? VXSize::w(spacing) : VXSize::h(spacing));
    });
}

void VXScaled::spacing(QGridLayout* layout, double horizontalSpacing, double verticalSpacing)
{
    bind(layout, &kSpacing, [layout, horizontalSpacing, verticalSpacing] {
        layout->setHorizontalSpacing(VXSize::w(horizontalSpacing));
        layout->setVerticalSpacing(VXSize::h(verticalSpacing));
    });
}

QSpacerItem* VXScaled::addSpacing(QBoxLayout* layout, double size)
{
    return insertSpacing(layout, -1, size);
}

QSpacerItem* VXScaled::insertSpacing(QBoxLayout* layout, int index, double size)
{
    // An append is turned into its real index, since itemAt() below needs it; bindSpacer()
    // replaces the size of 0 at once.
    const int at = index < 0 ? layout->count() : index;
    layout->insertSpacing(at, 0);
    QLayoutItem* item = layout->itemAt(at);
    QSpacerItem* spacer = item ? item->spacerItem() : nullptr;
    bindSpacer(layout, spacer, size);
    return spacer;
}

void VXScaled::font(QWidget* widget, double designPixelSize, int weight)
{
    bind(widget, &kFont, [widget, designPixelSize, weight] { widget->setFont(VXFonts::font(designPixelSize, weight)); });
}

void VXScaled::rescale()
{
    // Owners made or destroyed by an apply step are taken as they come: each owner is looked up
    // again before its bindings run.
    const QList<QObject*> owners = bindings().keys();
    for (QObject* owner : owners) {
        const auto it = bindings().constFind(owner);
        if (it == bindings().constEnd())
            continue;
        // A copy, as a gap's function can unbind itself and so change the stored list while this
        // loop runs.
        const QList<Binding> list = *it;
        for (const Binding& b : list)
            b.apply();
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    for (QWidget* w : QApplication::allWidgets()) {
        w->updateGeometry();
        w->update();
    }
}

int VXScaled::ownerCount() { return int(bindings().size()); }
