// Steps of the Global Settings tab: a menu row tapped, and a global EQ filter switched with its
// button. They click the controls with mouse events, as a user would.
#include "steps.h"

#include "Views/Global/eq/vx_global_eq_page.h"
#include "Views/Global/global_settings_screen.h"
#include "Widgets/image_button.h"
#include "Widgets/settings_rows/listViewCell.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

// Sets the message and returns failed in one expression, so a step can use it in a return or as
// one branch of a conditional.
EmuStepStatus fail(EmuStepCall& call, const QString& why)
{
    *call.error = why;
    return EmuStepStatus::failed;
}

void globalClick(QWidget* w, QPoint at)
{
    // A mouse event carries the point twice, in the widget's coordinates and in screen
    // coordinates, so both are worked out from the one local point.
    const QPointF local(at), global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The last button argument is the state after the event: left is held after the press, nothing
    // after the release. sendEvent delivers at once, so the widget has handled both events when
    // globalClick returns.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

VX_EMU_STEP("global", "global N   taps row N of the Global Settings menu (0 Input/Output ... 9 Firmware Settings)")
{
    auto* screen = ctx.window->findChild<GlobalControllerWidget*>();
    if (!screen || !screen->isVisible())
        return call.elapsedMs < 3000 ? EmuStepStatus::pending : fail(call, QStringLiteral("no Global Settings screen"));
    bool ok = false;
    const int row = call.args.value(0).toInt(&ok);
    // ok is needed because toInt gives 0 for text that is no number, which would otherwise tap row
    // 0.
    if (!ok || row < 0 || row >= screen->cells().size())
        return fail(call, QStringLiteral("no menu row %1").arg(call.args.value(0)));
    ListViewCell* cell = screen->cells()[row];
    // Aims at the centre of cellRect, the area the cell itself reports, not at the centre of the
    // whole widget.
    globalClick(cell, cell->cellRect().center().toPoint());
    return EmuStepStatus::done;
}

VX_EMU_STEP("eq-filter", "eq-filter N   taps the on/off button of global EQ filter N (0 Low Cut ... 7 High Cut)")
{
    auto* page = ctx.window->findChild<VXGlobalEQ*>();
    if (!page || !page->isVisible())
        return call.elapsedMs < 3000 ? EmuStepStatus::pending : fail(call, QStringLiteral("no Global EQ page"));
    ImageButton* button = page->filterButton(call.args.value(0).toInt());
    if (!button)
        return fail(call, QStringLiteral("no filter %1").arg(call.args.value(0)));
    globalClick(button, button->rect().center());
    return EmuStepStatus::done;
}
