// The patch upload form (620 x 560 on the window's overlay host; a tap outside does not close it):
// the title with its close control, the rows in a scrolling area (the chosen patch files, the
// product, styles, name, instrument, description, song, band, artist, tags, cover, demo links,
// privacy), the upload button, and the overlay while the files go up. Everything it does goes
// through its controller, which it owns: the form closes when the controller asks, and its staging
// folder goes with it.
#pragma once

#include "Views/Cloud/upload/upload_rows.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "provider/upload/preset_upload_controller.h"
#include "provider/upload/upload_fields.h"

#include <QWidget>

class QAbstractButton;
class DropdownSearchBase;
class VXText;
class VXUploadCoverRow;
class VXUploadLinkRows;
class VXUploadOverlay;
class VXUploadTagsRow;
class VXUploadTextRow;

class VXPresetUploadPage : public VXUploadPanel {
    Q_OBJECT
public:
    VXPresetUploadPage(const VXPresetUploadServices& services, QList<int> patches,
                       VXUploadTiming timing = VXUploadTiming(), QWidget* parent = nullptr);
    ~VXPresetUploadPage() override;

    // Opens the form over the window of `context` and starts it; a closed handle when there is no
    // window.
    static VXOverlayRef open(QWidget* context, const VXPresetUploadServices& services, QList<int> patches);

    VXPresetUploadController& controller() const { return *_controller; }
    QAbstractButton* closeButton() const { return _close; }
    QAbstractButton* uploadButton() const { return _upload; }
    VXUploadTextRow* textRow(VXUploadText field) const { return _texts[int(field)]; }
    VXUploadTagsRow* tagsRow() const { return _tags; }
    VXUploadLinkRows* linkRows(VXLinkList list) const { return list == VXLinkList::audio ? _audio : _video; }
    VXUploadCoverRow* coverRow() const { return _cover; }
    DropdownSearchBase* stylesBox() const { return _styles; }
    DropdownSearchBase* instrumentBox() const { return _instrument; }
    DropdownSearchBase* privacyBox() const { return _privacy; }
    VXText* stylesCounter() const { return _stylesCounter; }
    VXUploadOverlay* overlay() const { return _overlay; }
    QWidget* rowsArea() const { return _rowsArea; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refreshCatalogue();

    VXPresetUploadController* _controller;
    QAbstractButton* _close = nullptr;
    QAbstractButton* _upload = nullptr;
    VXUploadTextRow* _texts[5] = {};
    VXUploadTagsRow* _tags = nullptr;
    VXUploadLinkRows* _audio = nullptr;
    VXUploadLinkRows* _video = nullptr;
    VXUploadCoverRow* _cover = nullptr;
    DropdownSearchBase* _styles = nullptr;
    DropdownSearchBase* _instrument = nullptr;
    DropdownSearchBase* _privacy = nullptr;
    VXText* _stylesCounter = nullptr;
    VXUploadOverlay* _overlay = nullptr;
    QWidget* _rowsArea = nullptr;
};
