// What both upload forms' controllers share while an attempt runs: the overlay over the form with
// its bar and text, the progress dialog of an export, and the form's end (once, with its notice).
// Each change is announced once, and not when it leaves the value as it was.
#pragma once

#include "main/vx_interactions.h"

#include <QObject>
#include <QString>

class VXUploadFlow : public QObject {
    Q_OBJECT
public:
    explicit VXUploadFlow(VXInteractions& interactions, QObject* parent = nullptr);
    ~VXUploadFlow() override;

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

    VXInteractions& _interactions;

private:
    VXProgressRef _dialog;
    bool _overlay = false;
    double _progress = 0;
    QString _progressText;
    bool _closed = false;
};
