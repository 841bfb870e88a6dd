#include "provider/upload/upload_flow.h"

#include <utility>

VXUploadFlow::VXUploadFlow(VXInteractions& interactions, QObject* parent) : QObject(parent), _interactions(interactions) {}

VXUploadFlow::~VXUploadFlow() { closeProgressDialog(); }

bool VXUploadFlow::isBusy() const { return _closed || _overlay || (_dialog && _dialog->isOpen()); }

void VXUploadFlow::setOverlay(bool shown)
{
    if (_overlay == shown)
        return;
    _overlay = shown;
    Q_EMIT overlayChanged(shown);
}

void VXUploadFlow::setProgress(double value)
{
    if (_progress == value)
        return;
    _progress = value;
    Q_EMIT progressChanged(value);
}

void VXUploadFlow::setProgressText(const QString& text)
{
    if (_progressText == text)
        return;
    _progressText = text;
    Q_EMIT progressTextChanged(text);
}

VXProgressInteraction* VXUploadFlow::openProgressDialog(const QString& title)
{
    closeProgressDialog();
    _dialog = _interactions.progress(title);
    return _dialog.get();
}

void VXUploadFlow::closeProgressDialog()
{
    if (auto dialog = std::exchange(_dialog, nullptr))
        dialog->close();
}

void VXUploadFlow::closeForm(const QString& toast, VXToastKind kind)
{
    if (_closed)
        return;
    _closed = true;
    closeProgressDialog();
    setOverlay(false);
    if (!toast.isEmpty())
        _interactions.toast(toast, kind);
    Q_EMIT closeRequested();
}
