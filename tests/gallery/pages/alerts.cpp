// The shared alert set.
#include "gallery.h"

#include "dialog/dialog_helper.h"
#include "dialog/vx_AlertWidget.h"
#include "res/VXLocalizations.h"

// The body becomes the page's build function and runs again on each visit. The lambdas can hold
// the stage by reference because it lives in main() for the whole run.
VX_GALLERY_PAGE(j_alert_tip, "Tip alert")
{
    // The alert opens by itself once the page is shown, and again when the button is tapped. A
    // callback with true logs "onOk(1)", one with false "onOk(0)".
    stage.opener(QStringLiteral("open tip"), [&stage] {
        VXAlertWidget::getTipAlert(
            nullptr, vxTr(QStringLiteral("Reset Global")),
            vxTr(QStringLiteral("This operation will reset global settings to factory defaults. Do you want to continue?")),
            [&stage](bool v) { stage.log(QStringLiteral("onOk(%1)").arg(v)); }, true,
            [&stage](bool v) { stage.log(QStringLiteral("cancelChange(%1)").arg(v)); });
    });
}

// The flag after the callback is false here and true on the page before, and no second callback is
// passed.
VX_GALLERY_PAGE(j_alert_tip_ok_only, "Tip alert without Cancel")
{
    stage.opener(QStringLiteral("open tip"), [&stage] {
        VXAlertWidget::getTipAlert(
            nullptr, vxTr(QStringLiteral("Firmware Update")),
            vxTr(QStringLiteral("Note: The device will reboot once. A \"Device Disconnected\" message will occur after reboot, which is normal. Please wait for a few seconds.")),
            [&stage](bool v) { stage.log(QStringLiteral("onOk(%1)").arg(v)); }, false);
    });
}

// A single callback takes the answer, so the status line tells the outcomes apart by value:
// "result(1)" or "result(0)".
VX_GALLERY_PAGE(j_alert_delete, "Delete alert")
{
    stage.opener(QStringLiteral("open delete"), [&stage] {
        VXAlertWidget::getDeleteAlert(nullptr, vxTr(QStringLiteral("Delete Patch")),
                                                     vxTr(QStringLiteral("Are you sure to delete the selected patch?")),
                                                     [&stage](bool v) { stage.log(QStringLiteral("result(%1)").arg(v)); });
    });
}

// This callback receives text instead of a bool. The quotes around it in the status line make
// leading or trailing spaces visible.
VX_GALLERY_PAGE(j_alert_rename, "Rename alert")
{
    stage.opener(QStringLiteral("open rename"), [&stage] {
        VXAlertWidget::getReName(nullptr, vxTr(QStringLiteral("New Name")), vxTr(QStringLiteral("Rename")),
                                                QStringLiteral("Velvet Crunch"),
                                                [&stage](const QString& t) { stage.log(QStringLiteral("confirm \"%1\"").arg(t)); });
    });
}

VX_GALLERY_PAGE(k_lock, "Lock overlay")
{
    // The page's own alert set holds its lock (a window's interactions port holds the app's).
    stage.afterShow([alerts = std::make_shared<VXAlertWidget>()] { alerts->showShowLockAlert(nullptr, true); });
}

// A std::function must be copyable, so the alert set is held by a shared_ptr; a unique_ptr would
// not compile. The capture is evaluated when the page is built, giving a new set on each visit.
VX_GALLERY_PAGE(k_lock_internet_with_prompt, "Lock overlay (internet) with a prompt above it")
{
    stage.afterShow([&stage, alerts = std::make_shared<VXAlertWidget>()] {
        // The lock goes up before the prompt, which has to lie above it.
        alerts->showShowLockAlert(nullptr, true, vxTr(QStringLiteral("Internet function is in progress.")));
        DialogHelper::textPromptDialog(stage.logger(QStringLiteral("confirm")),
                                       vxTr(QStringLiteral("Wireless driver version low, Please update")),
                                       vxTr(QStringLiteral("Update")));
    });
}
