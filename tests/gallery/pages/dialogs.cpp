// The modal dialogs of the kit.
#include "gallery.h"

#include "dialog/dialog_helper.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_text.h"

#include <memory>

// The confirm callback is an argument of its own, while the cancel callback travels in the
// options. Each logs its own name, so the status line shows which button was wired to what.
VX_GALLERY_PAGE(g_prompt, "Prompt: Cancel and OK")
{
    stage.opener(QStringLiteral("open prompt"), [&stage] {
        VXPromptOptions o;
        o.onCancel = stage.logger(QStringLiteral("onCancel"));
        DialogHelper::textPromptDialog(stage.logger(QStringLiteral("onConfirm")),
                                       vxTr(QStringLiteral("Previous patch has been changed, do you want to save the patch?")),
                                       vxTr(QStringLiteral("Save Patch")), o);
    });
}

VX_GALLERY_PAGE(g_prompt_exp, "Prompt with the extra button (three buttons, 90 wide)")
{
    // Mind the order of the callbacks: cancel comes before confirm here, whereas
    // textPromptDialog() takes confirm first. Swapping them would still compile, because they have
    // the same type.
    stage.opener(QStringLiteral("open prompt"), [&stage] {
        DialogHelper::textPromptDialogExp(QStringLiteral("Export"), stage.logger(QStringLiteral("onCancel")),
                                          stage.logger(QStringLiteral("onConfirm")), stage.logger(QStringLiteral("onExp")),
                                          vxTr(QStringLiteral("The patches you selected contain clone files, do you want to export them at the same time?")),
                                          vxTr(QStringLiteral("Export Patch")));
    });
}

VX_GALLERY_PAGE(g_prompt_ok_only, "Prompt with OK alone, long title")
{
    stage.opener(QStringLiteral("open prompt"), [&stage] {
        VXPromptOptions o;
        // With no cancel button there is no cancel callback to set. The first text is the message
        // and the second the title, both long here to show how the dialog copes with wrapping.
        o.ifCancelBtn = false;
        DialogHelper::textPromptDialog(stage.logger(QStringLiteral("onConfirm")),
                                       vxTr(QStringLiteral("If you set MIDI IN Source to TRS Only, the connection will be LOST and your unit will NOT be recognized by your computer.\n\nAre you sure to continue?")),
                                       vxTr(QStringLiteral("Note: The firmware file directory may be unrecognizable if it contains special characters or Chinese characters. If it cannot be recognized, modify the firmware file directory.")),
                                       o);
    });
}

VX_GALLERY_PAGE(g_prompt_widgets, "Prompt of two ready-made controls")
{
    stage.opener(QStringLiteral("open prompt"), [&stage] {
        // Both texts are made inside the lambda because it runs once after the page is shown and
        // again on each tap, and a widget can sit in only one dialog at a time. The body is passed
        // before the title.
        auto* title = new VXText(vxTr(QStringLiteral("CAUTION")));
        title->setFontSize(VXFonts::font_16, 700);
        title->setColor(VXColors::appMain());
        auto* body = new VXText(vxTr(QStringLiteral("System overload !\n Please try to reorganize your effect chain !")));
        body->setFontSize(VXFonts::font_14);
        body->setMaxLines(0);
        DialogHelper::widgetTextPromptDialog(stage.logger(QStringLiteral("onConfirm")), body, title,
                                             stage.logger(QStringLiteral("onCancel")));
    });
}

VX_GALLERY_PAGE(h_single_input, "Name input (16 characters)")
{
    // The starting text "Velvet Crunch" has 13 characters, so three more can be typed before the
    // limit of 16.
    stage.opener(QStringLiteral("open input"), [&stage] {
        DialogHelper::sinlgeInputDialog(QStringLiteral("Please type in Patch name"),
                                        [&stage](const QString& t) { stage.log(QStringLiteral("confirm \"%1\"").arg(t)); },
                                        QStringLiteral("Velvet Crunch"), vxTr(QStringLiteral("Rename")));
    });
}

VX_GALLERY_PAGE(h_label_input, "Label input (7 characters)")
{
    // The callback comes first here, not second as in the name input. "Verse" uses 5 of the 7
    // characters.
    stage.opener(QStringLiteral("open input"), [&stage] {
        DialogHelper::textFieldDialog2([&stage](const QString& t) { stage.log(QStringLiteral("save \"%1\"").arg(t)); },
                                       vxTr(QStringLiteral("Name")), vxTr(QStringLiteral("Scene Rename")), QStringLiteral("Verse"));
    });
}

VX_GALLERY_PAGE(i_progress, "Progress dialog")
{
    // The values are shared so that they outlive this function, which returns before the dialog
    // opens. They agree with each other, 5/12 being about 0.42, and nothing on this page changes
    // them, so the picture stays still.
    auto progress = std::make_shared<VXProgressValue>(0.42);
    auto status = std::make_shared<VXStatusText>(vxTr(QStringLiteral("Importing patches")) + QStringLiteral(" 5/12"));
    stage.afterShow([&stage, progress, status] {
        DialogHelper::linearProgressDialog(progress, status, vxTr(QStringLiteral("Import Patch")),
                                           stage.logger(QStringLiteral("onFinish")));
    });
}

VX_GALLERY_PAGE(i_loading, "showLoading (180 x 300)")
{
    // Nothing is captured, because the call takes no stage, text or callback. Running it through
    // afterShow() lets the page beneath be laid out first.
    stage.afterShow([] { DialogHelper::showLoading(); });
}

VX_GALLERY_PAGE(i_busy_overlay, "Busy overlay of the handshake")
{
    // Queued directly and not through opener(), so the page has no button and the overlay is
    // requested once per visit.
    stage.afterShow([] { DialogHelper::showBusyOverlay(); });
}
