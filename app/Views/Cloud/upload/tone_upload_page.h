// The capture upload form (620 x 560 on the window's overlay host; a tap outside does not close
// it): the title with its close control, the rows in a scrolling area (the chosen capture files,
// the product, category, style, name, instrument, description, tags, cover, demo links, privacy),
// the upload button, and the overlay while the files go up. The capture manager opens it with
// open(); everything it does goes through its controller, which it owns.
#pragma once

#include "Views/Cloud/upload/upload_rows.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "provider/upload/tone_upload_controller.h"

#include <QWidget>

class QAbstractButton;
class DropdownSearchBase;
class VXUploadOverlay;

class VXToneUploadPage : public VXUploadPanel {
    Q_OBJECT
public:
    VXToneUploadPage(const VXToneUploadServices& services, QList<int> slots, VXUploadTiming timing = VXUploadTiming(),
                     QWidget* parent = nullptr);
    ~VXToneUploadPage() override;

    // Opens the form over the window of `context` for the capture slots `slots` (in the manager's
    // order, never empty) and starts it; a closed handle when there is no window.
    static VXOverlayRef open(QWidget* context, const VXToneUploadServices& services, QList<int> slots);

    VXToneUploadController& controller() const { return *_controller; }
    QAbstractButton* closeButton() const { return _close; }
    QAbstractButton* uploadButton() const { return _upload; }
    DropdownSearchBase* choiceBox(VXToneUploadController::Choice choice) const { return _boxes[int(choice)]; }
    VXUploadOverlay* overlay() const { return _overlay; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refreshCatalogue();

    VXToneUploadController* _controller;
    QAbstractButton* _close = nullptr;
    QAbstractButton* _upload = nullptr;
    DropdownSearchBase* _boxes[3] = {};
    VXUploadOverlay* _overlay = nullptr;
};
