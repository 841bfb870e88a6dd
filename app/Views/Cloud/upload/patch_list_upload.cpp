/*
 * Carries the patch list's community actions to the sign-in gate, the downloads opener and the
 * upload form; an action whose target is absent does nothing.
 */
#include "Views/Cloud/upload/patch_list_upload.h"

#include "Views/Cloud/upload/preset_upload_page.h"
#include "provider/user_menu_controller.h"

VXPatchListUpload::VXPatchListUpload(const VXPresetUploadServices& services, UserInfoSharedInstance& signInGate,
                                     QWidget* context)
    : _services(services), _signInGate(signInGate), _context(context)
{
}

void VXPatchListUpload::openDownloadedPatchImport(const QList<int>& selection, int row)
{
    if (_openDownloads)
        _openDownloads(selection, row);
}

bool VXPatchListUpload::checkLogin() { return _signInGate.checkLogin(); }

void VXPatchListUpload::openPatchUpload(const QList<int>& patches)
{
    // An open form blocks a second one, and `_context` reads as null once its widget is gone.
    if (!_context || patches.isEmpty() || (_form && _form->isOpen()))
        return;
    _form = VXPresetUploadPage::open(_context, _services, patches);
}
