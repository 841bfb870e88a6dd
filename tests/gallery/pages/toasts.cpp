// Toasts: each kind, a long text cut to one line, an empty text, and a toast over a dialog.
#include "gallery.h"

#include "Widgets/toasat.h"
#include "dialog/dialog_helper.h"
#include "res/VXLocalizations.h"
#include "vx_components_package/vx_button.h"

// Raises toasts through ExToast for gallery shots, from callbacks handed to afterShow instead of
// while the page is built. The first page also has a button that raises a toast on each tap.
VX_GALLERY_PAGE(f_toast_ok, "Toast (ok)")
{
    stage.add(QStringLiteral("tap for a success toast"),
              new ConfirmButton(140, QString(), [] { ExToast::showSuccessToast(vxTr(QStringLiteral("Save Success"))); }));
    stage.afterShow([] { ExToast::showToast(vxTr(QStringLiteral("Copy Success"))); });
}

VX_GALLERY_PAGE(f_toast_error_long, "Toast (error, text shrunk to 12 and cut)")
{
    stage.afterShow([] {
        QString text;
        // Six copies of an already long message, parted by spaces, so the text cannot fit on one
        // line even when shrunk.
        for (int i = 0; i < 6; ++i)
            text += vxTr(QStringLiteral("IR file error. Please check the IR file and try again. (Supports 44.1kHz, 24-bit wav files)")) +
                    QLatin1Char(' ');
        ExToast::showErrorToast(text);
    });
}

VX_GALLERY_PAGE(f_toast_hint_empty, "Toast (hint, empty text: the icon alone)")
{
    stage.afterShow([] { ExToast::showHintToast(QString()); });
}

VX_GALLERY_PAGE(f_toast_over_dialog, "Toast over a dialog")
{
    stage.afterShow([&stage] {
        // The dialog is opened before the toast, so the shot shows whether a later toast lies
        // above it.
        DialogHelper::textPromptDialog(stage.logger(QStringLiteral("confirm")),
                                       vxTr(QStringLiteral("Are you sure to overwrite the selected patch?")),
                                       vxTr(QStringLiteral("Warning")));
        ExToast::showSuccessToast(vxTr(QStringLiteral("Save Success")));
    });
}
