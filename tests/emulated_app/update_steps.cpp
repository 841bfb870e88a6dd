// Steps of the update roads: the firmware and software pages' "Check Update", the progress of a
// firmware update as the library reports it, and the processor's wish for a newer wireless driver.
#include "steps.h"

#include "Views/Global/pages/other_pages.h"
#include "Views/Global/update/firmware_page.h"
#include "Widgets/settings_rows/vx_text_but_row.h"
#include "model/VXAppModel.h"
#include "model/VXDeviceSession.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

namespace {

// Stores the reason through `call.error` and returns `failed`, so a step can leave with a single
// `return fail(...)`. The pointer is written without a test: whoever runs the step must have set
// it.
EmuStepStatus fail(EmuStepCall& call, const QString& why)
{
    *call.error = why;
    return EmuStepStatus::failed;
}

// Sends a left press and release straight to the widget, at its centre. `sendEvent` delivers at
// once, so directly connected handlers have run by the time this returns. `w` must not be null.
void click(QWidget* w)
{
    const QPointF local(w->rect().center()), global(w->mapToGlobal(w->rect().center()));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The buttons argument is the state after the event: the left button is down for the press,
    // and nothing is held any more for the release.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

VX_EMU_STEP("fw-check", "fw-check   clicks \"Check Update\" of the Firmware Settings page (global 9 first)")
{
    auto* page = ctx.window->findChild<FirmwarePage*>();
    // A page that is missing or still hidden gives `pending`, so the runner calls again: at 2999
    // ms the step still waits, from 3000 ms on it fails.
    if (!page || !page->isVisible())
        return call.elapsedMs < 3000 ? EmuStepStatus::pending : fail(call, QStringLiteral("no firmware page"));
    click(page->checkButton());
    return EmuStepStatus::done;
}

VX_EMU_STEP("sw-check", "sw-check   clicks \"Check Update\" of the Software Settings page (global 8 first)")
{
    auto* page = ctx.window->findChild<SoftwareSettingsPage*>();
    if (!page || !page->isVisible())
        return call.elapsedMs < 3000 ? EmuStepStatus::pending : fail(call, QStringLiteral("no software page"));
    // The cast gives null both for a missing row and for one of another type, so the test below
    // covers the two.
    auto* row = qobject_cast<VXTextButRow*>(page->versionRow());
    if (!row)
        return fail(call, QStringLiteral("no version row"));
    click(row->button());
    return EmuStepStatus::done;
}

VX_EMU_STEP("update-progress", "update-progress N   the library reports a firmware update at N of 100 blocks (-1: it failed)")
{
    bool ok = false;
    // With no argument `value(0)` is an empty string, which `toInt` refuses, so a missing number
    // fails just like a word.
    const int n = call.args.value(0).toInt(&ok);
    if (!ok)
        return fail(call, QStringLiteral("update-progress takes a number"));
    VXMessageProcessEvent e;
    e.source = 2;
    // A negative N becomes phase -1 with `done` held at 0, while N = 40 gives phase 1 with 40 of
    // 100.
    e.phase = n < 0 ? -1 : 1;
    e.done = std::max(n, 0);
    e.total = 100;
    VXAppModel::current().eventBus().fire(std::move(e));
    return EmuStepStatus::done;
}

VX_EMU_STEP("wireless-prompt", "wireless-prompt   the device information says the wireless driver is older than the last firmware's")
{
    // Emits the session's own signal from outside, so its listeners react without any device
    // information having arrived.
    Q_EMIT VXAppModel::current().deviceSession().wirelessDriverUpdateNeeded();
    return EmuStepStatus::done;
}
