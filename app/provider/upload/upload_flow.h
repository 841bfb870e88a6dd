// What both upload forms' controllers share: the form's fields, cover, staging folder and file
// uploader, and while an attempt runs the overlay over the form with its bar and text, the
// progress dialog of an export, the submission and the form's end (once, with its notice). Each
// change is announced once, and not when it leaves the value as it was.
#pragma once

#include "main/vx_interactions.h"
#include "provider/upload/upload_links.h"
#include "provider/upload/upload_requests.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class HttpRequestUtil;
class VXNetworkStatus;
class VXUploadCover;
class VXUploadFields;
class VXUploadStaging;

class VXUploadFlow : public QObject {
    Q_OBJECT
public:
    // `coverKeepsUrl`: the cover's address is kept (the capture form sends it).
    VXUploadFlow(HttpRequestUtil& requests, const VXNetworkStatus& connectivity, VXInteractions& interactions,
                 bool coverKeepsUrl, VXDemoLinkHosts hosts, QObject* parent = nullptr);
    ~VXUploadFlow() override;

    VXUploadFields& fields() const { return *_fields; }
    VXUploadCover& cover() const { return *_cover; }
    // The staging folder of this form (removed with the controller).
    QString stagingFolder() const;
    // What the last attempt uploaded, in upload order.
    const QStringList& fileAddresses() const { return _fileUrls; }

    bool isOverlayShown() const { return _overlay; }
    // The overlay's bar, 0 to 1.
    double progress() const { return _progress; }
    QString progressText() const { return _progressText; }
    bool isClosed() const { return _closed; }

Q_SIGNALS:
    void overlayChanged(bool shown);
    void progressChanged(double value);
    void progressTextChanged(const QString& text);
    // The form is to close (after a submission, a failed upload, a missing network).
    void closeRequested();
    // An attempt ended without closing the form (tests wait for it).
    void attemptEnded();

protected:
    // An attempt is on its way (an export's dialog or the overlay): the upload button waits.
    bool isBusy() const;
    void setOverlay(bool shown);
    void setProgress(double value);
    void setProgressText(const QString& text);
    // The export's progress dialog (the user cannot close it).
    VXProgressInteraction* openProgressDialog(const QString& title);
    VXProgressInteraction* progressDialog() const { return _dialog.get(); }
    void closeProgressDialog();
    // Closes the form once: the dialog and the overlay go, then the notice (when there is one).
    void closeForm(const QString& toast, VXToastKind kind = VXToastKind::error);
    void endAttempt() { Q_EMIT attemptEnded(); }
    // When offline, the form closes with the notice as soon as the event loop runs (the form has
    // just opened); returns whether it is offline.
    bool closeSoonWhenOffline();
    // The overlay comes up at 0 with "Uploading".
    void showUploading();
    // Posts the submission to `endpoint`; `done` runs with the reply read unless the form closed or
    // the call was cancelled first.
    void submitTo(VXDirectEndpoint endpoint, const QByteArray& contentType, QByteArray body,
                  std::function<void(const std::optional<VXUploadReply>&)> done);
    // The form closes on a submission's reply: "Upload successful." on code 200, else the reply's
    // message, or the time-out when there was no reply.
    void closeOnReply(const std::optional<VXUploadReply>& reply);

    HttpRequestUtil& _requests;
    const VXNetworkStatus& _connectivity;
    VXInteractions& _interactions;
    std::unique_ptr<VXUploadStaging> _staging;
    VXUploadFields* _fields;
    VXUploadCover* _cover;
    VXFileUploader* _uploader;
    QStringList _fileUrls;
    QStringList _queue; // files still to upload

private:
    VXProgressRef _dialog;
    bool _overlay = false;
    double _progress = 0;
    QString _progressText;
    bool _closed = false;
};
