// The community's side of the patch list's menu as far as uploads go: the sign-in check and the
// patch upload form, opened over the window of the list, and the import from the downloads store
// once its opener is handed in (greyed until then).
#pragma once

#include "Views/Editor/preset_list_controller/vx_preset_list_operations.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "provider/upload/preset_upload_controller.h"

#include <QPointer>
#include <functional>
#include <QWidget>

class UserInfoSharedInstance;

class VXPatchListUpload : public VXPatchListCommunity {
public:
    // `context`: a widget of the window the form opens in.
    VXPatchListUpload(const VXPresetUploadServices& services, UserInfoSharedInstance& signInGate, QWidget* context);

    using DownloadsOpener = std::function<void(const QList<int>& selection, int row)>;
    void setDownloadsOpener(DownloadsOpener opener) { _openDownloads = std::move(opener); }

    void openDownloadedPatchImport(const QList<int>& selection, int row) override;
    bool canImportDownloads() const override { return bool(_openDownloads); }
    bool checkLogin() override;
    void openPatchUpload(const QList<int>& patches) override;

private:
    VXPresetUploadServices _services;
    UserInfoSharedInstance& _signInGate;
    QPointer<QWidget> _context;
    VXOverlayRef _form;
    DownloadsOpener _openDownloads;
};
